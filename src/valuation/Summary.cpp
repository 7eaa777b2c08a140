/*
 * Builds the ordered list of summary fields, fills a TSummary from the general data, the valuation
 * results and the agro table, and runs the checks of the two output buttons. SummaryText resolves
 * a field either through its pointer-to-member or, when Member is null, through the coefficient's
 * slot in Files, so fixed texts and coefficient values are handled alike. FirstMissingSummaryField
 * walks SummaryFields in page order, and both checks report the first empty edit it finds.
 * Coefficient numbers pass through NormaliseSummaryNumber, whose results are cached per thread.
 */
#include "valuation/Summary.h"

#include "common/Dates.h"
#include "common/Memo.h"
#include "common/Messages.h"
#include "common/NumberFormat.h"
#include "valuation/CoefficientRules.h"
#include "valuation/Coefficients.h"
#include "valuation/LandCategory.h"

#include <QDate>
#include <QHash>

// Built once, on the first call, and then returned by reference. Its order is the order in which
// FirstMissingSummaryField reports gaps. Coefficient entries carry a null Member, so SummaryText
// reads them from Files.
const QList<TSummaryField>& SummaryFields() {
    static const QList<TSummaryField> fields = [] {
        QList<TSummaryField> f{
            {QStringLiteral("Площа оціненої ділянки"), TSummaryNeed::Always, &TSummary::FileSq},
            {QStringLiteral("Область"), TSummaryNeed::Always, &TSummary::FileObl},
            {QStringLiteral("Район"), TSummaryNeed::Always, &TSummary::FileRaion},
            {QStringLiteral("Рада, ОТГ"), TSummaryNeed::Always, &TSummary::FileRada},
            {QStringLiteral("Код зони"), TSummaryNeed::Always, &TSummary::FileTerrCode},
            {QStringLiteral("ID зони"), TSummaryNeed::Always, &TSummary::FileTerrID},
            {QStringLiteral("Коатуу"), TSummaryNeed::Always, &TSummary::FileKoatuu},
            {QStringLiteral("Рік оц."), TSummaryNeed::Always, &TSummary::FileYear},
            {QStringLiteral("Кіл.нас."), TSummaryNeed::Always, &TSummary::FilePopul},
        };
        // The coefficients of the valuation block, then those of its valuation district.
        for (const TCoefficientInfo& c : Coefficients())
            if (c.Summarised()) f.append({c.SummaryHint, c.SummaryNeed, nullptr, c.Id});
        // These three are ForNewFile, so CheckUpdateXml, which asks for Always, passes them by.
        f += QList<TSummaryField>{
            {QStringLiteral("№ ПСГ района"), TSummaryNeed::ForNewFile, &TSummary::FilePsgNo},
            {QStringLiteral("Назва ПСГ района"), TSummaryNeed::ForNewFile, &TSummary::FilePsgName},
            {QStringLiteral("Код агрогрупи"), TSummaryNeed::ForNewFile, &TSummary::FileAgroCod},
        };
        return f;
    }();
    return fields;
}

namespace {

QString NormaliseSummaryNumberOnce(const QString& text, const QString& pattern) {
    QString s = text.trimmed();
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = ParseNumber(s, &ok);
    if (!ok || v < 0) return {};
    return FormatFloatPattern(pattern, v);
}

} // namespace

QString NormaliseSummaryNumber(const QString& text, const QString& pattern) {
    // The same few values of the tables, plot after plot: each is formatted once.
    thread_local QHash<QString, QString> known;
    // The 0x1F separator keeps pattern and text apart in the key, so pattern "a" with text "bc"
    // and pattern "ab" with text "c" do not share an entry. Because the cache is thread_local,
    // each thread has its own and no locking is needed.
    return Memoised(known, pattern + QChar(0x1F) + text,
                    [&] { return NormaliseSummaryNumberOnce(text, pattern); });
}

void FillSummary(TSummary& s, const TGeneralData& d, const TValuationResults& b,
                 const TCoefficientTable& agro) {
    s.FileSq = NormaliseSummaryNumber(d.AreaText);
    s.FileObl = d.RegionName;
    s.FileRaion = d.DistrictName;
    s.FileRada = d.CouncilName;
    // A settlement without parentheses is joined with a comma, giving "Rada, Settlement". One with
    // "(" is joined by a space only.
    if (!d.SettlementName.isEmpty()) {
        if (!d.SettlementName.contains(QLatin1Char('('))) s.FileRada += QLatin1Char(',');
        s.FileRada += QLatin1Char(' ') + d.SettlementName;
    }
    s.FileKoatuu = d.KoatuuCode;
    s.FileYear = QString::number(d.YearOfValuation);
    // A count of zero or less leaves the text empty, so the check flags it whenever PopulNeeded is
    // set.
    s.FilePopul = d.PopulationCount > 0 ? QString::number(d.PopulationCount) : QString();
    s.KlsNeeded = IsLandCategory(d.CategoryCode, TLandCategory::Forest);
    s.PopulNeeded = PopulationNeeded(d.CategoryCode, d.LocationKind);
    for (const TCoefficientInfo& c : Coefficients()) {
        if (!c.Summarised()) continue;
        // When the coefficient has no summary pattern, its page value is copied unchanged.
        const QString& value = b[c.Id].Value;
        s.Files[c.Id] = c.SummaryPattern.isEmpty() ? value : NormaliseSummaryNumber(value, c.SummaryPattern);
    }
    // The district counts as chosen only when the Psr result has a row. Otherwise both PSG texts
    // are cleared.
    const bool districtChosen = !b[TCoefficient::Psr].Row.isEmpty();
    s.FilePsgNo = districtChosen ? b[TCoefficient::Psr].Number : QString();
    s.FilePsgName = districtChosen ? b[TCoefficient::Psr].Value : QString();
    // The code comes from column 1 of the agro table's first row. An empty table leaves it empty,
    // which is required only for a new file.
    s.FileAgroCod = agro.RowCount() > 0 ? agro.Cell(0, 1) : QString();
}

bool AgroGroupLeftOpen(const TSummary& summary) {
    // Blanks around the dash are trimmed first, so " - " also counts as left open.
    return summary.FileAgroCod.trimmed() == QLatin1String("-");
}

const TSummaryField& AgroGroupField() {
    for (const TSummaryField& f : SummaryFields())
        if (f.Member == &TSummary::FileAgroCod) return f;
    // SummaryFields always contains the FileAgroCod entry, so the loop always returns before this
    // point.
    Q_UNREACHABLE();
}

const QString& SummaryText(const TSummary& summary, const TSummaryField& field) {
    return field.Member ? summary.*field.Member : summary.Files[field.Coefficient];
}

QString& SummaryText(TSummary& summary, const TSummaryField& field) {
    return field.Member ? summary.*field.Member : summary.Files[field.Coefficient];
}

const TSummaryField* FirstMissingSummaryField(const TSummary& summary, TSummaryNeed least) {
    for (const TSummaryField& f : SummaryFields()) {
        // Клс and the population are skipped when FillSummary marked them as not needed for this
        // category.
        if (f.Coefficient == TCoefficient::Kls && !summary.KlsNeeded) continue;
        if (f.Member == &TSummary::FilePopul && !summary.PopulNeeded) continue;
        // The comparison relies on the enum order Optional < ForNewFile < Always. Asking for
        // ForNewFile therefore also checks the Always fields.
        if (f.Need >= least && SummaryText(summary, f).isEmpty()) return &f;
    }
    return nullptr;
}

// The checks run in a fixed order: missing fields, then the organisation (only when it comes from
// the database), then the approval date. The approval date is checked only when the block is
// written and the date is non-empty. Only the first failure sets *focus.
bool CheckCreateXml(const TSummary& s, TSummaryItem* focus) {
    if (const TSummaryField* f = FirstMissingSummaryField(s, TSummaryNeed::ForNewFile)) {
        ShowWarning(QStringLiteral("Не визначені необхідні дані.\rПоле: ") + f->Hint);
        if (focus) *focus = f->Item();
        return false;
    }
    if (s.OrganFromDB && s.Organisation.trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("Не обрано організацію."));
        if (focus) *focus = {&TSummary::Organisation};
        return false;
    }
    if (s.BlockCreateApprove && !s.ApproveDt.trimmed().isEmpty() &&
        !UaTextToDate(s.ApproveDt.trimmed()).isValid()) {
        ShowWarning(QStringLiteral("Вказана некоректна дата затв.док."));
        if (focus) *focus = {&TSummary::ApproveDt};
        return false;
    }
    return true;
}

bool CheckUpdateXml(const TSummary& s, TSummaryItem* focus) {
    if (const TSummaryField* f = FirstMissingSummaryField(s, TSummaryNeed::Always)) {
        ShowWarning(QStringLiteral("Відсутні необхідні дані.\rПоле: ") + f->Hint);
        if (focus) *focus = f->Item();
        return false;
    }
    return true;
}
