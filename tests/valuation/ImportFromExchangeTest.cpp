/*
 * Exercises ImportGeneralData, which reads a cadastral exchange document and returns a
 * TImportResult. The result holds text rows keyed by TGeneralDataInput members, summary fields
 * keyed by TSummary members, and, in compare mode, the previous valuation coefficients. Documents
 * come either from test data files through LoadSourceDocument or from inline XML through
 * LoadFromBytes. TImportOptions picks the source kind, the valuation mode and the POPUL.dat file,
 * a tab-separated list searched by council name for the population and the centre. A missing
 * required block stops the import with a message and no rows.
 */
#include "valuation/ImportFromExchange.h"

#include "common/CodePage.h"
#include "exchange/ExchangeDocument.h"
#include "support/TestSupport.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

// A file that fails to load is recorded as a test failure, yet the import still runs on whatever
// the document holds.
TImportResult ImportFile(const QString& name, const TImportOptions& options) {
    ExchangeDocument doc;
    EXPECT_EQ(LoadSourceDocument(doc, TestDataPath("valuation/" + name)), "");
    return ImportGeneralData(doc, options);
}

// Inline XML is handed over as UTF-8 bytes. A parse failure is recorded, but the import still
// runs.
TImportResult ImportText(const QString& xml, const TImportOptions& options) {
    ExchangeDocument doc;
    EXPECT_TRUE(doc.LoadFromBytes(xml.toUtf8()));
    return ImportGeneralData(doc, options);
}

TEST(ImportFromExchange, LandManagementFileFillsTheGeneralDataAndEndPage) {
    TTestProgramDir dir;
    // POPUL.dat rows hold council, population and centre, separated by tabs, in Windows-1251 with
    // CRLF endings. The first row names another council, so a match must go by name rather than by
    // position.
    WriteBytes(dir.File("POPUL.dat"),
               ToCp1251(QStringLiteral("Інша рада\t10\tс. Інше\r\n"
                                       "Борівська сільська рада\t2140\tс. Борова\r\n")));
    TImportOptions o;
    o.PopulPath = dir.File("POPUL.dat");
    const TImportResult r = ImportFile("parcel-6-vertices.xml", o);
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    // This list is the whole row set: the size check after the loop fails on any extra row. The
    // settlement keeps its brackets, the year is the current one, and the water and forest types
    // come out empty.
    const QList<QPair<TGeneralDataMember, QString>> rows = {
        {&TGeneralDataInput::Koatuu, "3224980400"}, // no KOATUU: the cadastral zone number, ten characters
        {&TGeneralDataInput::Area, "0.1079"},
        {&TGeneralDataInput::Region, "Київська область"},
        {&TGeneralDataInput::District, "Фастівський район"},
        {&TGeneralDataInput::Council, "Борівська сільська рада"},
        {&TGeneralDataInput::Settlement, "(с. Борова)"},
        {&TGeneralDataInput::Centre, "с. Борова"},
        {&TGeneralDataInput::Population, "2140"},
        {&TGeneralDataInput::Location, "В межах"},
        {&TGeneralDataInput::Category, "200"},
        {&TGeneralDataInput::Purpose, "02.01"},
        {&TGeneralDataInput::Year, QString::number(QDate::currentDate().year())},
        {&TGeneralDataInput::AgriLandType, "несільськогосподарські угіддя"},
        {&TGeneralDataInput::WaterObjectType, ""},
        {&TGeneralDataInput::ForestType, ""},
    };
    for (const auto& [row, value] : rows) {
        EXPECT_TRUE(r.HasRow(row)) << value.toStdString();
        EXPECT_EQ(r.Row(row), value) << value.toStdString();
    }
    EXPECT_EQ(r.Rows.size(), rows.size());
    // The summary keeps the full cadastral number and the territorial zone code, leaves the zone
    // ID empty, and turns the approval date into day.month.year.
    EXPECT_EQ(r.Field(&TSummary::FileCadnum), "3224980400:05:017:0008");
    EXPECT_EQ(r.Field(&TSummary::FileTerrCode), "021");
    EXPECT_EQ(r.Field(&TSummary::FileTerrID), "");
    EXPECT_EQ(r.Field(&TSummary::ApproveBy), "Борівська сільська рада");
    EXPECT_EQ(r.Field(&TSummary::ApproveDt), "20.05.2025");
    EXPECT_EQ(r.Field(&TSummary::ApproveNo), "838-55-VIII");
    EXPECT_FALSE(r.HasPrevious);
}

TEST(ImportFromExchange, RuralWindows1251FileAndACouncilNotRemembered) {
    TTestProgramDir dir;
    TImportOptions o;
    o.PopulPath = dir.File("POPUL.dat"); // missing
    // With no POPUL.dat, the population is "-" and the centre a single space. The Windows-1251
    // file still yields readable Cyrillic names, the settlement is a blank, and the location is
    // "За межами".
    const TImportResult r = ImportFile("parcel-with-hole-cp1251.xml", o);
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    EXPECT_EQ(r.Row(&TGeneralDataInput::Region), "Львівська область");
    EXPECT_EQ(r.Row(&TGeneralDataInput::Council), "Ралівська сільська рада");
    EXPECT_EQ(r.Row(&TGeneralDataInput::Settlement), " ");
    EXPECT_EQ(r.Row(&TGeneralDataInput::Location), "За межами");
    EXPECT_EQ(r.Row(&TGeneralDataInput::Population), "-");
    EXPECT_EQ(r.Row(&TGeneralDataInput::Centre), " ");
    EXPECT_EQ(r.Row(&TGeneralDataInput::Category), "100");
    EXPECT_EQ(r.Row(&TGeneralDataInput::Area), "5.0906");
    EXPECT_EQ(r.Field(&TSummary::FileCadnum), "4624280900:01:020:0017");
}

TEST(ImportFromExchange, RealSampleWithoutApprovalOrBracketedSettlement) {
    TImportOptions o;
    // With default options and no bracketed settlement, the council row holds "с. Воля-Блажівська"
    // and the settlement row a single space. Area keeps four decimals, and with no approval data
    // ApproveBy is empty.
    const TImportResult r = ImportFile("land-management-urban-4624280900.xml", o);
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    EXPECT_EQ(r.Row(&TGeneralDataInput::Koatuu), "4624280900");
    EXPECT_EQ(r.Row(&TGeneralDataInput::Council), "с. Воля-Блажівська");
    EXPECT_EQ(r.Row(&TGeneralDataInput::Settlement), " ");
    EXPECT_EQ(r.Row(&TGeneralDataInput::Area), "0.2500");
    EXPECT_EQ(r.Field(&TSummary::FileCadnum), "4624280900:02:007:0000");
    EXPECT_EQ(r.Field(&TSummary::ApproveBy), "");
}

// Each case adds one more required block, so the message names the first missing one in the order
// executor, metric info, parcel. A valuation source asks for NormativValuation in place of the
// parcel.
TEST(ImportFromExchange, MissingBlocksStopInOrder) {
    const QString executor = "<AdditionalPart><InfoLandWork><Executor/></InfoLandWork></AdditionalPart>";
    const QString metric = "<InfoPart><MetricInfo/></InfoPart>";
    const QString parcel =
        "<InfoPart><MetricInfo/><CadastralZoneInfo><CadastralQuarters><CadastralQuarterInfo>"
        "<Parcels><ParcelInfo/></Parcels></CadastralQuarterInfo></CadastralQuarters>"
        "</CadastralZoneInfo></InfoPart>";
    struct Case {
        QString body;
        TSourceKind kind;
        QString message;
    };
    const QString root = "UkrainianCadastralExchangeFile";
    // A body of only metric info still reports the executor, which shows the executor is checked
    // before metric info. A failed import must carry no rows.
    for (const Case& c : {
             Case{"", TSourceKind::LandManagement,
                  "Зчитування файлу: Відсутній блок Виконавця AdditionalPart/InfoLandWork/Executor"},
             Case{metric, TSourceKind::LandManagement,
                  "Зчитування файлу: Відсутній блок Виконавця AdditionalPart/InfoLandWork/Executor"},
             Case{executor, TSourceKind::LandManagement,
                  "Зчитування файлу: Відсутній блок Метричних InfoPart/MetricInfo"},
             Case{executor + metric, TSourceKind::LandManagement,
                  "Зчитування файлу: Відсутній блок Ділянки ParcelInfo"},
             Case{executor + metric, TSourceKind::Valuation,
                  "Зчитування файлу: Відсутній блок НГО NormativValuation"},
             Case{executor + parcel, TSourceKind::LandManagement, ""},
         }) {
        SCOPED_TRACE(c.message.toStdString());
        TImportOptions o;
        o.Kind = c.kind;
        const TImportResult r = ImportText("<" + root + ">" + c.body + "</" + root + ">", o);
        EXPECT_EQ(r.Message, c.message);
        EXPECT_EQ(r.Ok, c.message.isEmpty());
        if (!r.Ok) {
            EXPECT_TRUE(r.Rows.isEmpty());
        }
    }
    // A document that was never loaded has no root element and fails before any block check.
    const ExchangeDocument empty;
    const TImportResult none = ImportGeneralData(empty, {});
    EXPECT_EQ(none.Message, "Зчитування файлу: Відсутній блок Початку DocumentElement");
}

TEST(ImportFromExchange, ValuationFileInCompareModeReadsThePreviousValues) {
    // In compare mode, a valuation file fills the general rows from NormativValuation and also
    // returns the previous coefficients. Normal mode with the same file is checked at the end.
    const QString xml = R"(<UkrainianCadastralExchangeFile>
<AdditionalPart><InfoLandWork><Executor/></InfoLandWork></AdditionalPart>
<InfoPart><MetricInfo/>
<CadastralZoneInfo><CadastralZoneNumber>3224980400:05:017:0008</CadastralZoneNumber></CadastralZoneInfo>
<TerritorialZoneInfo>
 <TerritorialZoneNumber><TerritorialZoneID>064411</TerritorialZoneID><TerritorialZoneCode>021</TerritorialZoneCode></TerritorialZoneNumber>
 <DocumentationApproval><ApprovedBy>Рада</ApprovedBy><ApprovalDate>2024-01-02</ApprovalDate></DocumentationApproval>
 <Objects><Lands><NormativValuation>
  <DescriptionOfTerritory><Region><Name>Київська область</Name></Region><District>Фастівський район</District>
   <Rada>Борівська сільська рада, с. Борова</Rada></DescriptionOfTerritory>
  <AreaTerritory><Size>0.12345</Size></AreaTerritory>
  <Population>2140</Population><ValuationYear>2024</ValuationYear>
  <Nrd>27500</Nrd><Km1>1.2</Km1><Km2>1.0</Km2><Km3>1.0</Km3><Kmc1>1.5</Kmc1><KmcIndustry>1.1</KmcIndustry>
  <KmcHealth>1.3</KmcHealth><KmcNatureReserve>1.4</KmcNatureReserve><Kls>1.05</Kls>
  <ValuationDistricts>
   <ValuationDistrict><DistrictNumber>1</DistrictNumber><Km4>1.0</Km4><Klk>1.2</Klk></ValuationDistrict>
   <ValuationDistrict><DistrictNumber>2</DistrictNumber><Km4>1.1</Km4><Klk>1.3</Klk></ValuationDistrict>
  </ValuationDistricts>
  <NaturalAgriculturalsDistrict><AgrDistrictNumber>7</AgrDistrictNumber><AgrDistrictName>Лісостеп</AgrDistrictName>
   <Kpsgr><Arable>1.1</Arable><PerennialPlants>1.2</PerennialPlants><Grasslands>1.3</Grasslands><Pasture>1.4</Pasture><Nsg>1.5</Nsg></Kpsgr>
   <Bpsgr><Arable>50</Arable><PerennialPlants>51</PerennialPlants><Grasslands>52</Grasslands><Pasture>53</Pasture></Bpsgr>
   <AgroGroups><AgroGroup><CodeAgroGroup>49</CodeAgroGroup><AgroGroupArea><Size>0.1</Size></AgroGroupArea>
    <Bagr><Arable>40</Arable><PerennialPlants>41</PerennialPlants><Grasslands>42</Grasslands><Pasture>43</Pasture></Bagr>
   </AgroGroup></AgroGroups>
  </NaturalAgriculturalsDistrict>
 </NormativValuation></Lands></Objects>
</TerritorialZoneInfo></InfoPart></UkrainianCadastralExchangeFile>)";
    TImportOptions o;
    o.Kind = TSourceKind::Valuation;
    o.Mode = TValuationMode::Compare;
    const TImportResult r = ImportText(xml, o);
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    // Area 0.12345 is rounded to four decimals, giving "0.1235". Rada "council, settlement" is
    // split at the comma into the council and settlement rows, and with a settlement present the
    // location is "В межах".
    EXPECT_EQ(r.Row(&TGeneralDataInput::Koatuu), "3224980400");
    EXPECT_EQ(r.Row(&TGeneralDataInput::Area), "0.1235");
    EXPECT_EQ(r.Row(&TGeneralDataInput::Council), "Борівська сільська рада");
    EXPECT_EQ(r.Row(&TGeneralDataInput::Settlement), "с. Борова");
    EXPECT_EQ(r.Row(&TGeneralDataInput::Location), "В межах");
    EXPECT_EQ(r.Row(&TGeneralDataInput::Population), "2140");
    // No centre row is produced and the category is a blank. The year comes from ValuationYear,
    // while the cadastral number and approval stay empty in this mode.
    EXPECT_FALSE(r.HasRow(&TGeneralDataInput::Centre));
    EXPECT_EQ(r.Row(&TGeneralDataInput::Category), " ");
    EXPECT_EQ(r.Row(&TGeneralDataInput::Year), "2024");
    EXPECT_EQ(r.Field(&TSummary::FileCadnum), "");
    EXPECT_EQ(r.Field(&TSummary::ApproveBy), ""); // approval fields only for a new valuation
    ASSERT_TRUE(r.HasPrevious);
    const TPreviousValues& p = r.Previous;
    // KmcN takes KmcNatureReserve. District numbers, Km4 and Klk of every ValuationDistrict block
    // are joined with commas in document order, so districts 1 and 2 give "1,2".
    EXPECT_EQ(p.Value(TCoefficient::Nrd), "27500");
    EXPECT_EQ(p.Value(TCoefficient::KmcN), "1.4");
    EXPECT_EQ(p.Value(TCoefficient::District), "1,2");
    EXPECT_EQ(p.Value(TCoefficient::Km4), "1.0,1.1");
    EXPECT_EQ(p.Value(TCoefficient::Klk), "1.2,1.3");
    ASSERT_EQ(p.PsrRows.size(), 1);
    // A PSR row holds an empty first cell, the region name, the agricultural district number and
    // name, the five Kpsgr values and then the four Bpsgr values.
    EXPECT_EQ(p.PsrRows[0], (QStringList{"", "Київська область", "7", "Лісостеп", "1.1", "1.2", "1.3", "1.4",
                                         "1.5", "50", "51", "52", "53"}));
    ASSERT_EQ(p.AgroRows.size(), 1);
    // An agro row holds "1", the group code, its area and the four Bagr values.
    EXPECT_EQ(p.AgroRows[0], (QStringList{"1", "49", "0.1", "40", "41", "42", "43"}));
    EXPECT_EQ(p.TerritorialZoneId, "064411");
    EXPECT_EQ(p.TerritorialZoneCode, "021");

    // The same file opened for a new valuation: this year, the approval, and no location without a
    // settlement.
    o.Mode = TValuationMode::Normal;
    // Dropping the settlement from Rada turns the location to "За межами". Normal mode uses the
    // current year, reads the approval with its date as day.month.year, and returns no previous
    // values.
    QString plain = xml;
    plain.replace("Борівська сільська рада, с. Борова", "Борівська сільська рада");
    const TImportResult n = ImportText(plain, o);
    EXPECT_EQ(n.Row(&TGeneralDataInput::Year), QString::number(QDate::currentDate().year()));
    EXPECT_EQ(n.Row(&TGeneralDataInput::Location), "За межами");
    EXPECT_EQ(n.Field(&TSummary::ApproveBy), "Рада");
    EXPECT_EQ(n.Field(&TSummary::ApproveDt), "02.01.2024");
    EXPECT_FALSE(n.HasPrevious);
}

// A KOATUU longer than ten characters keeps its first ten. The location stays a blank, and a
// missing cadastral number comes out as zeros in the 10:2:3:4 layout.
TEST(ImportFromExchange, LongKoatuuIsCutToTenCharacters) {
    const QString xml =
        "<UkrainianCadastralExchangeFile><AdditionalPart><InfoLandWork><Executor/></InfoLandWork>"
        "</AdditionalPart><InfoPart><MetricInfo/><CadastralZoneInfo><KOATUU>3224980400123</KOATUU>"
        "<CadastralQuarters><CadastralQuarterInfo><Parcels><ParcelInfo/></Parcels>"
        "</CadastralQuarterInfo></CadastralQuarters></CadastralZoneInfo></InfoPart>"
        "</UkrainianCadastralExchangeFile>";
    const TImportResult r = ImportText(xml, {});
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Row(&TGeneralDataInput::Koatuu), "3224980400");
    EXPECT_EQ(r.Row(&TGeneralDataInput::Location), " ");
    EXPECT_EQ(r.Field(&TSummary::FileCadnum), "0000000000:00:000:0000");
}

} // namespace
