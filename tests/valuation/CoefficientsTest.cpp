// The catalogue of the coefficients: every descriptor complete and unique, bound to the tables and the
// exchange file's valuation block, and every coefficient that the file holds coming back from a written
// valuation file as it went in.
#include "valuation/Coefficients.h"
#include "common/GlobalVar.h"

#include "common/RecordingSink.h"
#include "exchange/ExchangeDocument.h"
#include "mapexchange/ValuationFileWriter.h"
#include "support/TestSupport.h"
#include "valuation/HandOver.h"
#include "valuation/ImportFromExchange.h"
#include "valuation/NgoCommandLine.h"

#include <QSet>

#include <gtest/gtest.h>

TEST(Coefficients, EveryDescriptorIsCompleteAndUnique) {
    TNgoTables tables;
    QSet<QString> names, columns, elements;
    QSet<int> commandPlaces;
    QSet<QPair<int, int>> pagePlaces;
    QSet<int> plotPlaces;
    int index = 0;
    for (const TCoefficientInfo& c : Coefficients()) {
        SCOPED_TRACE(c.Name.toStdString());
        EXPECT_EQ(static_cast<int>(c.Id), index++) << "in the order of the enumeration";
        EXPECT_EQ(&CoefficientInfo(c.Id), &c);
        EXPECT_FALSE(c.Name.isEmpty());
        EXPECT_FALSE(names.contains(c.Name.toLower())) << "names are told apart without case";
        names.insert(c.Name.toLower());
        EXPECT_EQ(CoefficientByName(c.Name.toUpper()), &c);
        EXPECT_TRUE(c.Choose != nullptr);
        EXPECT_FALSE(commandPlaces.contains(c.CommandPlace));
        commandPlaces.insert(c.CommandPlace);
        EXPECT_FALSE(pagePlaces.contains({static_cast<int>(c.Page), c.PagePlace}));
        pagePlaces.insert({static_cast<int>(c.Page), c.PagePlace});
        EXPECT_NE(c.Page, TNgoPage::Start);
        // The plot window's rows: one place each, 10 is the calculated Кмц's.
        EXPECT_NE(c.PlotPlace, 10);
        EXPECT_FALSE(plotPlaces.contains(c.PlotPlace));
        plotPlaces.insert(c.PlotPlace);
        EXPECT_FALSE(c.PlotCaption.isEmpty());
        EXPECT_FALSE(c.PlotColumn.isEmpty());
        EXPECT_FALSE(columns.contains(c.PlotColumn));
        columns.insert(c.PlotColumn);

        // Bound to its table: the table knows it back, its kind and columns that the table has.
        if (c.Table) {
            const TCoefficientTable& t = tables.*c.Table;
            EXPECT_EQ(CoefficientOfTable(t.Id()), &c);
            if (c.SecondTable) {
                EXPECT_EQ(CoefficientOfTable((tables.*c.SecondTable).Id()), &c);
            }
            EXPECT_EQ(t.IsCheckBoxTable(), !c.CellTable);
            EXPECT_GT(c.ValueColumn, 0);
            EXPECT_LT(c.ValueColumn, t.ColumnCount());
            EXPECT_LT(c.FilterColumn, t.ColumnCount());
            EXPECT_TRUE(c.HasRowBox) << "a row of a table is shown";
        } else {
            EXPECT_EQ(c.SecondTable, nullptr);
            EXPECT_FALSE(c.HasRowBox);
        }

        // On "Завершення" exactly when the file holds it.
        EXPECT_EQ(c.SummaryHint.isEmpty(), !c.Summarised());
        if (c.Summarised()) {
            EXPECT_NE(c.SummaryNeed, TSummaryNeed::Optional);
            bool listed = false;
            for (const TSummaryField& f : SummaryFields())
                if (!f.Member && f.Coefficient == c.Id)
                    listed = f.Hint == c.SummaryHint && f.Need == c.SummaryNeed;
            EXPECT_TRUE(listed) << "the summary's required fields name it as the catalogue does";
        }
        if (!c.Element.isEmpty() && !c.InDistrict) elements.insert(c.Element);
    }
    EXPECT_EQ(index, kCoefficientCount);
    for (int place = 0; place < kCoefficientCount; ++place)
        EXPECT_TRUE(commandPlaces.contains(place)) << place;
    // The elements of the valuation block are those the exchange file's writer writes.
    QSet<QString> written;
    for (const TBlockElement& e : ValuationBlockCoefficients())
        written.insert(e.Name);
    EXPECT_EQ(elements, written);
    EXPECT_EQ(CoefficientByName(QStringLiteral("Kmc")), nullptr);
    for (TTableId own : {TTableId::PsrPrev, TTableId::Agro, TTableId::AgroPrev})
        EXPECT_EQ(CoefficientOfTable(own), nullptr);
}

// From the wizard's value boxes through the summary and the hand-over into a new valuation file, and back
// as the earlier valuation's values of that file: a coefficient bound to the wrong box, summary field or
// element comes back under another name or not at all.
TEST(Coefficients, EveryValueOfTheFileComesBackFromAWrittenValuationFile) {
    TTestProgramDir dir;
    ASSERT_TRUE(dir.CopyFromProgram(QStringLiteral("IN4XMLSchema.xml")));
    TRecordingSink sink;
    TValuationResults boxes;
    QMap<TCoefficient, QString> expected;
    int n = 0;
    for (const TCoefficientInfo& c : Coefficients()) {
        ++n;
        // Numbers that every pattern writes as they are (no trailing zero), each another; the district
        // number as typed.
        const QString value =
            c.SummaryPattern.isEmpty() ? QString::number(n) : QStringLiteral("1.%1").arg(2 * n + 1);
        boxes[c.Id].Value = value;
        if (!c.Element.isEmpty()) expected.insert(c.Id, value);
    }
    TGeneralData data;
    data.AreaText = QStringLiteral("0.1");
    TSummary summary;
    TCoefficientTable agro(TTableId::Agro, TTableKind::Cell, AgroCaptions());
    FillSummary(summary, data, boxes, agro);
    TCoefficientTable psr(TTableId::Psr, TTableKind::CheckBox, PsrCaptions());
    const TValuationHandOver handOver = HandOverFromSummary(summary, psr, QString(), agro, false);

    TOpenExchangeFile file(GlobalVar().Settings);
    const QString source = TestDataPath(QStringLiteral("exchange/parcel-6-vertices.xml"));
    const QString workingCopy = NewWorkingCopyPath(file.TempDir, source);
    TCreateHooks hooks;
    hooks.BuildMapObjects = [](ExchangeDocument&) { return true; };
    ASSERT_TRUE(CreateValuationFile(file, source, workingCopy, handOver, hooks));
    ExchangeDocument written;
    ASSERT_TRUE(written.LoadFromFile(workingCopy));
    const TPreviousValues back = ReadPreviousValues(written.DocumentElement());
    for (const TCoefficientInfo& c : Coefficients()) {
        SCOPED_TRACE(c.Name.toStdString());
        EXPECT_EQ(back.Value(c.Id), expected.value(c.Id));
    }
}

TEST(Coefficients, CommandLineListsEveryCoefficientOnceInItsOrder) {
    const QStringList names = NgoCoefficientNames();
    EXPECT_EQ(names, (QStringList{"Nrd", "Km1", "Km2", "Km3", "Km4", "Kcp", "Kmc1", "KmcI", "KmcH", "KmcN",
                                  "Kls", "Klk", "PSR", "District"}));
    EXPECT_TRUE(NgoHelpText().contains(
        "Вибір коефіцієнтів (НАЗВА: Nrd, Km1, Km2, Km3, Km4, Kcp, Kmc1, KmcI, KmcH, KmcN, Kls,\n"
        "Klk, PSR, District):\n"));
}
