// ADDR.dat and the stored defaults (умолчания) as earlier versions of the program wrote them
// (tests/data/plots/old-keys): every line reaches the same field of the plot record, and what the program
// writes back keeps the keys the files and rows were written with.
#include "data/PlotKeys.h"
#include "plots/PlotEditor.h"
#include "plots/PlotFields.h"

#include "common/CodePage.h"
#include "data/EngineFixture.h"
#include "data/StoredDefaults.h"
#include "support/TestSupport.h"
#include "valuation/Coefficients.h"
#include "valuation/ReferenceStores.h"

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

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

// Each coefficient is stored in the member of the plot record whose column the catalogue names.
TEST(PlotKeys, EveryCoefficientIsStoredInTheColumnOfItsMember) {
    QSet<QString> columns;
    for (const TCoefficientInfo& c : Coefficients()) {
        const TPlotFieldSpec* field = PlotFieldSpec(c.Plot);
        ASSERT_NE(field, nullptr) << c.Name.toStdString();
        EXPECT_EQ(field->Column, c.PlotColumn) << c.Name.toStdString();
        EXPECT_FALSE(columns.contains(field->Column)) << c.Name.toStdString();
        columns.insert(field->Column);
    }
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
        ASSERT_TRUE(WriteStoredDefault(q, code, line.section(QLatin1Char('\t'), 1)))
            << LastErrorText.toStdString();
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
