/*
 * Builds the hand-over record for the XML export. It copies the summary's file fields, coefficient
 * texts and approval fields, then turns the district table and the agro-group table into plain
 * rows of cell texts. HandOverOf only gathers the summary, district table, district result's row
 * and agro table from a session and passes them here, so both ways of calling fill the record the
 * same way.
 */
#include "valuation/HandOver.h"

#include "valuation/Coefficients.h"
#include "valuation/ValuationSession.h"

TValuationHandOver HandOverFromSummary(const TSummary& s, const TCoefficientTable& psr,
                                       const QString& psrRowText, const TCoefficientTable& agro,
                                       bool sourceIsValuation) {
    TValuationHandOver h;
    h.EFileTerrCode = s.FileTerrCode;
    h.EFileTerrID = s.FileTerrID;
    h.EFileObl = s.FileObl;
    h.EFileKoatuu = s.FileKoatuu;
    h.EFileRaion = s.FileRaion;
    h.EFileRada = s.FileRada;
    h.EFileSq = s.FileSq;
    h.EFileCadnum = s.FileCadnum;
    h.EFileYear = s.FileYear;
    h.EFilePopul = s.FilePopul;
    // BlockCoefficientTexts receives a lambda that returns the summary's text for each
    // coefficient, looked up by its id.
    h.Coefficients = BlockCoefficientTexts([&s](const TCoefficientInfo& c) { return s.Files[c.Id]; });
    h.EFileRaNo = s.Files[TCoefficient::District];
    h.EFileRaKm4 = s.Files[TCoefficient::Km4];
    h.EFileRaKlk = s.Files[TCoefficient::Klk];
    h.EFileApproveBy = s.ApproveBy;
    h.EFileApproveDt = s.ApproveDt;
    h.EFileApproveNo = s.ApproveNo;
    h.CBBlockCreateApprove = s.BlockCreateApprove;
    h.CBBlockCreateTerrZona = s.BlockCreateTerrZona;
    QList<QStringList> psrRows;
    for (int r = 0; r < psr.RowCount(); ++r)
        psrRows << psr.RowCells(r);
    h.EPSRNdx = psrRowText;
    // The row text is kept as given in EPSRNdx, while PsrRow receives the district-table row that
    // RowByNumberText picks by that text from all rows.
    h.PsrRow = RowByNumberText(psrRows, psrRowText);
    for (int r = 0; r < agro.RowCount(); ++r)
        h.AgroRows << agro.RowCells(r);
    h.RBOrganFromDB = s.OrganFromDB;
    h.EDefLicenziat = s.Organisation;
    // The two source check boxes are always opposite, so exactly one of them is set.
    h.CBSrcZemXML = !sourceIsValuation;
    h.CBSrcNGOXML = sourceIsValuation;
    return h;
}

TValuationHandOver HandOverOf(const TValuationSession& session, bool sourceIsValuation) {
    return HandOverFromSummary(session.Summary, session.Tables.Psr, session.Results[TCoefficient::Psr].Row,
                               session.Agro, sourceIsValuation);
}
