// The plot database, ADDR.dat and the stored defaults (умолчания) as earlier versions of the program wrote
// them (tests/data/plots/old-keys): every column and line reaches the same field of the plot record, and what
// the program writes back keeps the columns and keys the files and rows were written with.
#include "data/PlotKeys.h"
#include "plots/PlotEditor.h"
#include "plots/PlotFields.h"

#include "common/CodePage.h"
#include "data/DataQuery.h"
#include "data/EngineFixture.h"
#include "data/PlotRows.h"
#include "data/PlotSchema.h"
#include "data/SqlHelpers.h"
#include "data/StoredDefaults.h"
#include "support/TestSupport.h"
#include "valuation/Coefficients.h"
#include "valuation/ReferenceStores.h"

#include <QFile>
#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

#include "support/StatusAssert.h"
#include <algorithm>
#include <iterator>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

QString OldKeys(const char* name) {
    return TestDataPath(QStringLiteral("plots/old-keys/") + QLatin1String(name));
}

struct TFieldValue {
    TPlotMember Field;
    const char* Value;
};

// Every field with the column it has been stored in.
const TFieldValue kFieldColumns[] = {
    {&TPlotRecord::Title, "назва"},
    {&TPlotRecord::Cadnum, "діл_каднум"},
    {&TPlotRecord::Area, "діл_площа"},
    {&TPlotRecord::Category, "діл_категорія"},
    {&TPlotRecord::Purpose, "діл_цільове_код"},
    {&TPlotRecord::Function, "діл_функціональне"},
    {&TPlotRecord::Ownership, "діл_власність"},
    {&TPlotRecord::Right, "діл_право"},
    {&TPlotRecord::AgriLandType, "діл_тип_угіддя"},
    {&TPlotRecord::WaterObjectType, "діл_тип_водного"},
    {&TPlotRecord::ForestType, "діл_тип_лісного"},
    {&TPlotRecord::Owner, "діл_власник"},
    {&TPlotRecord::OwnedBy, "діл_у_власника"},
    {&TPlotRecord::User, "діл_землекористувач"},
    {&TPlotRecord::UsedBy, "діл_у_землекористувача"},
    {&TPlotRecord::Region, "діл_адреса_обл"},
    {&TPlotRecord::District, "діл_адреса_район"},
    {&TPlotRecord::Council, "діл_адреса_рада"},
    {&TPlotRecord::Settlement, "діл_адреса_нп_вул"},
    {&TPlotRecord::Location, "діл_адреса_вмежах"},
    {&TPlotRecord::Address, "діл_адреса_розташована"},
    {&TPlotRecord::Centre, "оцінка_центр_тг"},
    {&TPlotRecord::Population, "оцінка_населення"},
    {&TPlotRecord::ValuationYear, "оцінка_рік"},
    {&TPlotRecord::ValuationDate, "оцінка_дата"},
    {&TPlotRecord::Nrd, "оцінка_нрд"},
    {&TPlotRecord::Km1, "оцінка_км1"},
    {&TPlotRecord::Km2, "оцінка_км2"},
    {&TPlotRecord::Km3, "оцінка_км3"},
    {&TPlotRecord::Kcp, "оцінка_кцп"},
    {&TPlotRecord::Kls, "оцінка_клс"},
    {&TPlotRecord::Kmc1, "оцінка_кмц1"},
    {&TPlotRecord::KmcI, "оцінка_кмц_пром"},
    {&TPlotRecord::KmcH, "оцінка_кмц_озд"},
    {&TPlotRecord::KmcN, "оцінка_кмц_іст"},
    {&TPlotRecord::Kmc, "оцінка_кмц"},
    {&TPlotRecord::DistrictNumber, "оцінка_оцра_номер"},
    {&TPlotRecord::Km4, "оцінка_км4"},
    {&TPlotRecord::Klk, "оцінка_клк"},
    {&TPlotRecord::PsrNumber, "оцінка_псг_номер"},
    {&TPlotRecord::PsrName, "оцінка_псг_назва"},
    {&TPlotRecord::Kpsgp, "оцінка_псг_кпсгп"},
    {&TPlotRecord::AgroGroup, "оцінка_псг_агрогрупа"},
    {&TPlotRecord::Kni, "оцінка_кні"},
    {&TPlotRecord::Amount, "оцінка_значення"},
    {&TPlotRecord::CustomerKind, "замовник_тип"},
    {&TPlotRecord::Customer, "замовник_назва"},
    {&TPlotRecord::CustomerSignature, "замовник_підпис"},
    {&TPlotRecord::CustomerRepresentative, "замовник_представник"},
    {&TPlotRecord::CustomerPost, "замовник_посада"},
    {&TPlotRecord::CustomerActingThrough, "замовник_в_особі"},
    {&TPlotRecord::ContractNumber, "договір_номер"},
    {&TPlotRecord::ContractDate, "договір_дата"},
    {&TPlotRecord::Organisation, "організ_назва"},
    {&TPlotRecord::OrganisationShort, "організ_назва_коротко"},
    {&TPlotRecord::OrganisationDetails, "організ_реквізити"},
    {&TPlotRecord::OrganisationHeadPost, "організ_посада"},
    {&TPlotRecord::OrganisationHeadSignature, "організ_підпис"},
    {&TPlotRecord::Engineer, "організ_інженер_піб"},
    {&TPlotRecord::DoneBy, "організ_виконано_ким"},
    {&TPlotRecord::DocCity, "тд_місто"},
    {&TPlotRecord::DocYear, "тд_рік"},
    {&TPlotRecord::DocOrderedBy, "тд_на_замовлення"},
    {&TPlotRecord::DocApprovedBy, "тд_на_затвердження"},
    {&TPlotRecord::CadastreExtract, "діл_каднум_згідно"},
    {&TPlotRecord::RealEstate, "діл_має_нерухомість"},
    {&TPlotRecord::CulturalHeritage, "діл_має_памятники"},
    {&TPlotRecord::Reserves, "діл_має_заповідники"},
    {&TPlotRecord::Pollution, "діл_має_забруднення"},
    {&TPlotRecord::Restrictions, "діл_має_обмеження"},
    {&TPlotRecord::File, "файл"},
    {&TPlotRecord::ZoneCode, "діл_код_тер"},
    {&TPlotRecord::ZoneId, "діл_id_тер"},
    {&TPlotRecord::Koatuu, "діл_коатуу"},
};

// The value the row of old-keys/data.db holds for the field: the name of its column, but for the dates and
// the file.
QString OldRowValue(const TFieldValue& f) {
    if (f.Field == &TPlotRecord::ValuationDate) return S("2026-03-02");
    if (f.Field == &TPlotRecord::ContractDate) return S("2026-02-16");
    if (f.Field == &TPlotRecord::File) return S("/файл");
    return S(f.Value);
}

QMap<QString, QString> RowOf(TDataQuery& q, qint64 id) {
    QMap<QString, QString> row;
    if (!ReadPlotRow(q, id)) return row;
    for (const auto& [column, value] : CurrentRowValues(q))
        row.insert(column, value);
    q.Close();
    return row;
}

} // namespace

// A field added to the record without its own key would be lost from ADDR.dat and умолчания.
TEST(PlotKeys, EveryFieldHasItsOwnKey) {
    QSet<QString> keys;
    for (const TPlotFieldSpec& f : PlotFieldSpecs()) {
        const QString key = PlotKeyOf(f.Member);
        EXPECT_TRUE(key.startsWith(kPlotKeyPrefix)) << f.Column.toStdString();
        EXPECT_FALSE(keys.contains(key)) << key.toStdString();
        keys.insert(key);
        EXPECT_EQ(PlotMemberOfKey(key), f.Member) << key.toStdString();
    }
    EXPECT_EQ(PlotKeys().size(), PlotFieldSpecs().size());
    // Every member of the record is a field of the table.
    EXPECT_EQ(PlotFieldSpecs().size() * sizeof(QString), sizeof(TPlotRecord));
    EXPECT_EQ(PlotMemberOfKey(QStringLiteral("NxItemNoSuchRow")), nullptr);
}

// Each coefficient is stored in the member of the plot record whose column and caption the catalogue names.
TEST(PlotKeys, EveryCoefficientIsStoredInTheColumnOfItsMember) {
    QSet<QString> columns;
    for (const TCoefficientInfo& c : Coefficients()) {
        const TPlotFieldSpec* field = PlotFieldSpec(c.Plot);
        ASSERT_NE(field, nullptr) << c.Name.toStdString();
        EXPECT_EQ(field->Column, c.PlotColumn) << c.Name.toStdString();
        EXPECT_EQ(field->Caption, c.PlotCaption) << c.Name.toStdString();
        EXPECT_FALSE(columns.contains(field->Column)) << c.Name.toStdString();
        columns.insert(field->Column);
    }
}

// old-keys/data.db holds the plot table as the program created it, with one row whose every column holds its
// own name (the dates and the file aside).
TEST(PlotKeys, PlotDatabaseOfEarlierVersionsReadsIntoTheSameFields) {
    TTestDatabases db(TEngine::Sqlite);
    ZEMLYAR_REQUIRE_ENGINE(db);
    const QString path = db.ProgramDir().File(QStringLiteral("data.db"));
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(OldKeys("data.db"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    db.WriteConnectionFiles();
    TFormMain module{GlobalVar().Settings};
    ASSERT_TRUE(Succeeded(module.OpenReferenceDatabase()));
    ASSERT_TRUE(Succeeded(module.OpenPlotDatabase()));
    ASSERT_TRUE(Succeeded(module.CreatePlotTableIfMissing()));
    TDataQuery& q = module.ADOQueryMain;

    // The table this version creates is the one earlier versions created: names, order, kinds and sizes.
    ASSERT_TRUE(Succeeded(
        RunSql(q, QStringLiteral("SELECT sql FROM sqlite_master WHERE name='dilanky'"), true, true)));
    EXPECT_EQ(q.FieldText(0), CreatePlotTableStatement(TSqlDialect::Sqlite));
    q.Close();

    // Every column is read into its field.
    const QMap<QString, QString> before = RowOf(q, 1);
    ASSERT_FALSE(before.isEmpty()) << q.Error().toStdString();
    TPlotEditor e;
    ASSERT_TRUE(e.Load(q, 1));
    for (const TFieldValue& f : kFieldColumns)
        EXPECT_EQ(e.Values.*f.Field, OldRowValue(f)) << f.Value;
    for (const TPlotFieldSpec& s : PlotFieldSpecs()) {
        const bool listed = std::any_of(std::begin(kFieldColumns), std::end(kFieldColumns),
                                        [&](const TFieldValue& f) { return f.Field == s.Member; });
        EXPECT_TRUE(listed) << s.Column.toStdString();
    }

    // Saved unchanged, the row stays as it was; every field written anew goes into its own column, and the
    // columns of no field keep what they held.
    QString reason;
    ASSERT_EQ(e.Save(q, TPlotSaveMode::Update, &reason), TPlotSaveResult::Saved) << reason.toStdString();
    EXPECT_EQ(RowOf(q, 1), before);
    for (const TFieldValue& f : kFieldColumns)
        if (OldRowValue(f) == S(f.Value)) e.Values.*f.Field = S("новий ") + S(f.Value);
    ASSERT_EQ(e.Save(q, TPlotSaveMode::Update, &reason), TPlotSaveResult::Saved) << reason.toStdString();
    QMap<QString, QString> expected = before;
    for (const TFieldValue& f : kFieldColumns)
        if (OldRowValue(f) == S(f.Value)) expected[S(f.Value)] = S("новий ") + S(f.Value);
    EXPECT_EQ(RowOf(q, 1), expected);
}

TEST(PlotKeys, AddrDatOfEarlierVersionsReadsIntoTheSameFields) {
    TTestProgramDir dir;
    const QString path = dir.File(QStringLiteral("ADDR.dat"));
    ASSERT_TRUE(QFile::copy(OldKeys("ADDR.dat"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray before = ReadBytes(path);

    TPlotEditor e;
    e.LoadRememberedLists(path);
    const TFieldValue lists[] = {
        {&TPlotRecord::Function, "для будівництва та обслуговування будівель торгівлі"},
        {&TPlotRecord::Owner, "Кам'янець-Подільська міська рада"},
        {&TPlotRecord::OwnedBy, "Кам'янець-Подільської міської ради"},
        {&TPlotRecord::User, "ТОВ \"Дев'ятка\""},
        {&TPlotRecord::UsedBy, "ТОВ \"Дев'ятка\" (оренда)"},
        {&TPlotRecord::Region, "Хмельницька область"},
        {&TPlotRecord::District, "Кам'янець-Подільський район"},
        {&TPlotRecord::Council, "Кам'янець-Подільська міська рада"},
        {&TPlotRecord::Settlement, "м. Кам'янець-Подільський, вул. Дев'ята"},
        {&TPlotRecord::Address, "м. Кам'янець-Подільський, вул. Дев'ята, 9"},
        {&TPlotRecord::Centre, "м. Кам'янець-Подільський"},
        {&TPlotRecord::Population, "98000"},
        {&TPlotRecord::Customer, "Дев'ятко Марія Іванівна"},
        {&TPlotRecord::CustomerSignature, "М.І. Дев'ятко"},
        {&TPlotRecord::CustomerPost, "директор"},
        {&TPlotRecord::CustomerActingThrough, "в особі директора"},
        {&TPlotRecord::Organisation, "ТОВ \"Кам'янець-Геодезія\""},
        {&TPlotRecord::OrganisationShort, "Кам'янець-Геодезія"},
        {&TPlotRecord::OrganisationDetails, "код 12345678"},
        {&TPlotRecord::OrganisationHeadPost, "Директор"},
        {&TPlotRecord::OrganisationHeadSignature, "О.М. Петренко"},
        {&TPlotRecord::Engineer, "Петренко Олег Миколайович/ сертифікат №16915 від 10.04.2013р."},
        {&TPlotRecord::DoneBy, "Петренко О.М."},
        {&TPlotRecord::DocCity, "м. Кам'янець-Подільський"},
        {&TPlotRecord::DocYear, "2026"},
        {&TPlotRecord::DocOrderedBy, "Кам'янець-Подільської міської ради"},
        {&TPlotRecord::DocApprovedBy, "Кам'янець-Подільською міською радою"},
        {&TPlotRecord::Koatuu, "6810400000"},
        // List rows that the window does not remember still take a line of the file.
        {&TPlotRecord::Purpose, "03.07-Для будівництва та обслуговування будівель торгівлі"},
        {&TPlotRecord::ValuationYear, "2025"},
    };
    for (const TFieldValue& l : lists)
        EXPECT_TRUE(e.Choices(l.Field).contains(S(l.Value))) << l.Value;
    EXPECT_EQ(e.Choices(&TPlotRecord::CustomerRepresentative),
              (QStringList{S("Міський голова"), S("Сільський голова")}));
    EXPECT_TRUE(e.Choices(&TPlotRecord::Area).isEmpty()); // a line of a row that is no list

    // The wizard's address history reads the same lines.
    TAddressHistory history;
    history.Load(path);
    for (const TFieldValue& l : lists) {
        const QString key = PlotKeyOf(l.Field);
        if (TAddressHistory::RowNames().contains(key)) {
            EXPECT_EQ(history.List(key), QStringList{S(l.Value)}) << l.Value;
        }
    }
    EXPECT_EQ(TAddressHistory::RowNames().size(), 7);

    // Nothing new to remember: the file stays byte for byte as the earlier version wrote it; a new value is
    // appended under the key of its field.
    e.SaveRememberedLists(path);
    EXPECT_EQ(ReadBytes(path), before);
    e.SetValue(&TPlotRecord::DocCity, S("м. Дунаївці"));
    e.SaveRememberedLists(path);
    EXPECT_EQ(ReadBytes(path), before + ToCp1251(S("NxItemTehdocMisto=м. Дунаївці\r\n")));
}

class StoredDefaultKeys : public TEngineFixture {};

TEST_P(StoredDefaultKeys, StoredDefaultsOfEarlierVersionsReadIntoTheSameFields) {
    OpenDatabases(false);
    if (IsSkipped() || HasFatalFailure()) return;
    BuildSmallReference();
    if (HasFatalFailure()) return;
    TDataQuery& q = module_->ADOQueryRef;
    QFile file(OldKeys("stored-defaults.tsv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QSet<QString> codes;
    for (const QString& line :
         QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString code = line.section(QLatin1Char('\t'), 0, 0);
        ASSERT_TRUE(Succeeded(WriteStoredDefault(q, code, line.section(QLatin1Char('\t'), 1))));
        codes.insert(code);
    }

    TPlotEditor e;
    e.LoadStoredDefaults(q);
    const TFieldValue defaults[] = {
        {&TPlotRecord::Ownership, "Приватна"},
        {&TPlotRecord::Right, "Оренди"},
        {&TPlotRecord::Organisation, "ТОВ \"Кам'янець-Геодезія\""},
        {&TPlotRecord::OrganisationShort, "Кам'янець-Геодезія"},
        {&TPlotRecord::OrganisationDetails, "код 12345678"},
        {&TPlotRecord::OrganisationHeadPost, "Директор"},
        {&TPlotRecord::OrganisationHeadSignature, "О.М. Петренко"},
        {&TPlotRecord::Engineer, "Петренко Олег Миколайович"},
        {&TPlotRecord::DoneBy, "Петренко О.М."},
        {&TPlotRecord::DocCity, "м. Кам'янець-Подільський"},
        {&TPlotRecord::CadastreExtract, "згідно витягу № 9 від 01.03.2026р."},
        {&TPlotRecord::RealEstate, "нерухомості немає"},
        {&TPlotRecord::CulturalHeritage, "пам'яток немає"},
        {&TPlotRecord::Reserves, "заповідників немає"},
        {&TPlotRecord::Pollution, "забруднення немає"},
        {&TPlotRecord::Restrictions, "обмежень немає"},
        {&TPlotRecord::CustomerKind, "юрособа"},
    };
    for (const TFieldValue& d : defaults)
        EXPECT_EQ(e.DefaultOf(d.Field), S(d.Value)) << d.Value;
    // A new plot takes them: the first ten rows and the six memo texts.
    e.NewPlot();
    EXPECT_EQ(e.Values.Right, S("Оренди"));
    EXPECT_EQ(e.Values.DocCity, S("м. Кам'янець-Подільський"));
    EXPECT_EQ(e.Values.Restrictions, S("обмежень немає"));
    EXPECT_EQ(e.Values.CustomerKind, QString());

    // Stored again, the defaults keep their codes: no row is added under another name.
    e.StoreDefaults(q);
    QSet<QString> stored;
    for (const auto& [code, title] : ReadInspectorDefaults(q))
        stored.insert(code);
    EXPECT_EQ(stored, codes);
}

INSTANTIATE_TEST_SUITE_P(Engines, StoredDefaultKeys, ::testing::Values(TEngine::Sqlite, TEngine::Postgres),
                         [](const auto& p) { return EngineName(p.param); });
