/*
 * Exercises the reference-table editing layer on each database engine the suite is instantiated
 * with, and a few helpers that need no engine. Each parameterised test first calls Prepare.
 * Prepare opens the databases, builds the small reference database and adds three licensees; the
 * test then returns early if the fixture was skipped or failed. The tests read a table's columns
 * from the catalogue, run parameter-bound insert, update and delete statements, reload a
 * TReferenceTable, and check its rows, search, filter and display text. The plain tests cover how
 * declared SQL types map to column kinds and sizes, default column widths, and the per-table
 * column layout file.
 */
#include "valuation/ReferenceTable.h"
#include "data/DataQuery.h"
#include "data/EngineFixture.h"
#include "data/SqlHelpers.h"
#include "valuation/LicenseeImport.h"

#include "support/StatusAssert.h"
#include <gtest/gtest.h>

namespace {

// Fixture whose accessors reach the module's reference connection and query; every test must call
// Prepare before using them.
class ReferenceTableTest : public TEngineFixture {
protected:
    // The small reference database with three organisations.
    void Prepare() {
        // The check below stops Prepare when the engine was skipped or opening failed, since
        // building tables would then fail on a missing connection.
        OpenDatabases(false);
        if (IsSkipped() || HasFatalFailure()) return;
        BuildSmallReference();
        // The tests below expect these three rows to hold keys 1, 2 and 3 in this order, so that
        // key 2 is "Кадастр-Плюс" and the next free key is 4.
        for (const char* name : {"Геосервіс", "Кадастр-Плюс", "ТОВ Земля"})
            ASSERT_TRUE(Succeeded(
                RunSql(module_->ADOQueryRef, "INSERT INTO ліцензіати (назва, повна_назва) VALUES (?, ?)",
                       {QString::fromUtf8(name), QString::fromUtf8(name) + " повна"}, false, false)));
    }
    // Both accessors return references into the module; the test owns neither the connection nor
    // the query.
    TDataConnection& Ref() { return module_->ADOConnectionRef; }
    TDataQuery& Query() { return module_->ADOQueryRef; }
};

// The licensee table has 29 columns: the key "id" first, then exactly the columns
// LicenseeColumnNames lists, in the same order. Text columns carry their declared length as Size,
// while a Memo column has Size 0, meaning no limit.
TEST_P(ReferenceTableTest, ColumnsComeFromTheCatalogue) {
    Prepare();
    if (IsSkipped() || HasFatalFailure()) return;
    // ValueOr({}) turns a failed read into an empty list, so the size assertion stops the test
    // before any element is indexed.
    const QList<TRefColumn> licensees = ReadTableColumns(Ref(), kLicenseeTable).ValueOr({});
    ASSERT_EQ(licensees.size(), 29);
    EXPECT_EQ(licensees[0].Name, "id");
    EXPECT_EQ(licensees[0].Kind, TRefColumnKind::Integer);
    EXPECT_EQ(licensees[1].Name, "назва");
    EXPECT_EQ(licensees[1].Kind, TRefColumnKind::Text);
    EXPECT_EQ(licensees[1].Size, 150);
    EXPECT_EQ(licensees[6].Size, 10); // адреса_індекс
    QStringList names;
    for (int i = 1; i < licensees.size(); ++i)
        names << licensees[i].Name;
    EXPECT_EQ(names, LicenseeColumnNames());

    const QList<TRefColumn> codes = ReadTableColumns(Ref(), "категорія_земель").ValueOr({});
    ASSERT_EQ(codes.size(), 3);
    EXPECT_EQ(codes[2].Kind, TRefColumnKind::Memo);
    EXPECT_EQ(codes[2].Size, 0) << "no limit";

    // An unknown table is an error result, not an empty list, and its message names the table.
    const TResult<QList<TRefColumn>> missing = ReadTableColumns(Ref(), "немає_такої");
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.Error(), QStringLiteral("Таблиця немає_такої не знайдена в базі довідників."));
}

// Values with apostrophes, a string shaped to close a quoted literal, and a trailing backslash
// must come back unchanged through insert, update and delete. This only holds if they are bound as
// parameters.
TEST_P(ReferenceTableTest, ApostrophesRoundTripThroughAddEditAndDelete) {
    Prepare();
    if (IsSkipped() || HasFatalFailure()) return;
    const QList<TRefColumn> columns = ReadTableColumns(Ref(), kLicenseeTable).ValueOr({});
    const QString town = QStringLiteral("Кам'янець-Подільський");
    const QString crafted = QStringLiteral("x', назва='зламано"); // would rewrite every column if spliced in
    const QString backslash = QStringLiteral("C:\\шлях\\");

    qint64 key = 0;
    // The key tried is the largest id plus one: with keys 1 to 3 that is 4, and the key actually
    // used is written through the last argument. Only the first two data columns receive values.
    ASSERT_TRUE(
        Succeeded(InsertWithFreeKey(Query(), kLicenseeTable, columns,
                                    SelectMax(Query(), kLicenseeTable, "id") + 1, {town, crafted}, &key)));
    EXPECT_EQ(key, 4);

    TReferenceTable table;
    ASSERT_TRUE(Succeeded(table.Load(Ref(), kLicenseeTable, "id")));
    int row = table.RowOfKey(key);
    ASSERT_GE(row, 0);
    EXPECT_EQ(table.CellText(row, "назва"), town);
    EXPECT_EQ(table.CellText(row, "повна_назва"), crafted);
    EXPECT_EQ(table.CellText(row, "інн"), "") << "columns not given are stored empty";

    // The update statement carries its SQL and bound values separately and changes only the named
    // columns of the row with this key, as the check on row 1 below confirms.
    const TRefStatement update =
        BuildUpdateStatement(Ref().Dialect(), kLicenseeTable, columns,
                             {{"назва", crafted}, {"адреса_наспункт", town}, {"емайл", backslash}}, key);
    ASSERT_TRUE(Succeeded(RunSql(Query(), update.Sql, update.Values, false, false)));
    // Load reads a snapshot, so the table must be reloaded after each statement to see its effect.
    ASSERT_TRUE(table.Load(Ref(), kLicenseeTable, "id"));
    row = table.RowOfKey(key);
    EXPECT_EQ(table.CellText(row, "назва"), crafted);
    EXPECT_EQ(table.CellText(row, "адреса_наспункт"), town);
    EXPECT_EQ(table.CellText(row, "емайл"), backslash) << "a bound value keeps its final backslash";
    EXPECT_EQ(table.CellText(table.RowOfKey(1), "назва"), "Геосервіс") << "other rows untouched";

    const TRefStatement remove = BuildDeleteStatement(Ref().Dialect(), kLicenseeTable, "id", key);
    ASSERT_TRUE(Succeeded(RunSql(Query(), remove.Sql, remove.Values, false, false)));
    ASSERT_TRUE(table.Load(Ref(), kLicenseeTable, "id"));
    EXPECT_EQ(table.RowOfKey(key), -1);
    // After the delete, only the three rows from Prepare are left.
    EXPECT_EQ(table.RowCountShown(), 3);
}

TEST_P(ReferenceTableTest, AKeyTakenMeanwhileMovesToTheNextFreeOne) {
    Prepare();
    if (IsSkipped() || HasFatalFailure()) return;
    const QList<TRefColumn> columns = ReadTableColumns(Ref(), kLicenseeTable).ValueOr({});
    // Another copy of the program added keys 2 and 3 after this one read the largest key as 1.
    qint64 key = 0;
    // InsertWithFreeKey is told to try key 2 although keys 2 and 3 are taken; on a key clash it
    // moves to the next key until the insert succeeds, here at 4, without touching the existing
    // rows.
    ASSERT_TRUE(
        Succeeded(InsertWithFreeKey(Query(), kLicenseeTable, columns, 2, {QStringLiteral("Нова")}, &key)));
    EXPECT_EQ(key, 4);
    TReferenceTable table;
    ASSERT_TRUE(table.Load(Ref(), kLicenseeTable, "id"));
    EXPECT_EQ(table.CellText(table.RowOfKey(2), "назва"), "Кадастр-Плюс") << "nothing overwritten";
    EXPECT_EQ(table.CellText(table.RowOfKey(4), "назва"), "Нова");

    // A failure that is no key clash stops at once with the engine's reason.
    QList<TRefColumn> bad = columns;
    // A column missing from the table makes the engine refuse the insert for a reason other than a
    // key clash. The call then returns at once with the engine's error text and adds no row.
    bad.append({"немає_стовпця", TRefColumnKind::Text, 0});
    // One value for each column after the key column, which takes the key itself.
    QStringList values(bad.size() - 1, QStringLiteral("x"));
    const TStatus refused = InsertWithFreeKey(Query(), kLicenseeTable, bad, 10, values, &key);
    EXPECT_FALSE(refused);
    EXPECT_TRUE(refused.Error().contains("немає_стовпця")) << refused.Error().toStdString();
    ASSERT_TRUE(table.Load(Ref(), kLicenseeTable, "id"));
    EXPECT_EQ(table.RowCountShown(), 4);
}

// Search ignores case, matches text inside any column including the code column, and returns a row
// at or after the start index. It returns -1 when nothing matches, and also for an empty query.
TEST_P(ReferenceTableTest, SearchAndFilterOverTheCodifier) {
    Prepare();
    if (IsSkipped() || HasFatalFailure()) return;
    TReferenceTable table;
    ASSERT_TRUE(Succeeded(table.Load(Ref(), kCodifierTable, "id")));
    ASSERT_GT(table.RowCountShown(), 5);
    const int all = table.RowCountShown();
    const int simferopol = table.Search(QStringLiteral("сімферопольський"), 0);
    ASSERT_GE(simferopol, 0);
    EXPECT_EQ(table.CellText(simferopol, "title"), QStringLiteral("Сімферопольський"));

    struct Case {
        const char* text;
        int from;
        bool found;
    };
    const Case searches[] = {
        {"СІМФЕРОПОЛЬСЬКИЙ", 0, true}, // any case
        {"ua0116", 0, true},           // a code column counts too
        {"нема такого", 0, false},
        {"", 0, false},
    };
    for (const Case& c : searches) {
        SCOPED_TRACE(c.text);
        const int row = table.Search(QString::fromUtf8(c.text), c.from);
        EXPECT_EQ(row >= 0, c.found);
    }
    // The next search step starts after the row found.
    const int first = table.Search(QStringLiteral("UA01"), 0);
    const int second = table.Search(QStringLiteral("UA01"), first + 1);
    EXPECT_GT(second, first);
    // Search does not wrap back to rows before the start, so a row found from 0 is missed from 1.
    EXPECT_EQ(table.Search(QStringLiteral("Автономна"), 1), -1) << "rows before the start are not visited";

    // Filter: rows in which any cell contains the text; the search then runs over them.
    ASSERT_TRUE(table.ApplyFilter(QStringLiteral("сімферопол")));
    EXPECT_LT(table.RowCountShown(), all);
    for (int row = 0; row < table.RowCountShown(); ++row)
        EXPECT_TRUE(table.RowTexts(row).join('|').toLower().contains(QStringLiteral("сімферопол")));
    const qint64 kept = table.KeyAt(0);
    EXPECT_EQ(table.RowOfKey(kept), 0);
    EXPECT_EQ(table.RowOfKey(1), -1) << "a row outside the filter is not shown";
    EXPECT_FALSE(table.ApplyFilter(QStringLiteral("нема такого")));
    EXPECT_EQ(table.FilterText(), QStringLiteral("сімферопол")) << "a filter without rows changes nothing";
    ASSERT_TRUE(table.ApplyFilter(QString()));
    EXPECT_EQ(table.RowCountShown(), all);

    // Positioning: the key, else the result column.
    EXPECT_EQ(table.KeyAt(table.RowOfValue("3", "title")), 3);
    EXPECT_EQ(table.CellText(table.RowOfValue(QStringLiteral("Сімферопольський"), "title"), "title"),
              QStringLiteral("Сімферопольський"));
    EXPECT_EQ(table.RowOfValue(QStringLiteral("нема"), "title"), -1);
}

// For display, a memo cell turns both a real line break and the two characters backslash-n into a
// space, so the value fits on one grid line. CellText still returns the stored text.
TEST_P(ReferenceTableTest, MemoCellsShowOnOneLine) {
    Prepare();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(RunSql(Query(), "INSERT INTO категорія_земель (code, title) VALUES (?, ?)",
                       {"999", QStringLiteral("перший\\nдругий\nтретій")}, false, false));
    TReferenceTable table;
    ASSERT_TRUE(table.Load(Ref(), "категорія_земель", "id"));
    const int row = table.RowOfValue("999", "code");
    ASSERT_GE(row, 0);
    const int title = table.ColumnIndex("title");
    EXPECT_EQ(table.data(table.index(row, title), Qt::DisplayRole).toString(),
              QStringLiteral("перший другий третій"));
    EXPECT_EQ(table.CellText(row, title), QStringLiteral("перший\\nдругий\nтретій"))
        << "the value itself is kept";
}

// Each parameterised test runs once on SQLite and once on PostgreSQL, named by EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, ReferenceTableTest, ::testing::Values(TEngine::Sqlite, TEngine::Postgres),
                         [](const auto& p) { return EngineName(p.param); });

// Varying character types become Text with their declared length, or 0 without one. "text" becomes
// Memo, integer and floating names become Integer and Float regardless of case, other types such
// as date become Other, and an empty declaration falls back to Text.
TEST(ReferenceTableColumns, DeclaredTypes) {
    struct Case {
        const char* declared;
        TRefColumnKind kind;
        int size;
    };
    const Case cases[] = {
        {"character varying (150)", TRefColumnKind::Text, 150},
        {"VARCHAR(20)", TRefColumnKind::Text, 20},
        {"character varying", TRefColumnKind::Text, 0},
        {"text", TRefColumnKind::Memo, 0},
        {"INTEGER", TRefColumnKind::Integer, 0},
        {"int", TRefColumnKind::Integer, 0},
        {"float", TRefColumnKind::Float, 0},
        {"double precision", TRefColumnKind::Float, 0},
        {"date", TRefColumnKind::Other, 0},
        {"", TRefColumnKind::Text, 0},
    };
    for (const Case& c : cases) {
        const TRefColumn column = ColumnFromDeclaredType("c", QString::fromUtf8(c.declared));
        EXPECT_EQ(column.Kind, c.kind) << c.declared;
        EXPECT_EQ(column.Size, c.size) << c.declared;
    }
}

// The widths pin DefaultColumnWidth for an integer key, a memo, a 150-character text and a
// one-character text at different positions.
TEST(ReferenceTableColumns, WidthsAndLayoutFile) {
    EXPECT_EQ(DefaultColumnWidth({"id", TRefColumnKind::Integer, 0}, 0, 7), 30);
    EXPECT_EQ(DefaultColumnWidth({"title", TRefColumnKind::Memo, 0}, 2, 7), 400);
    EXPECT_EQ(DefaultColumnWidth({"назва", TRefColumnKind::Text, 150}, 1, 7), 300);
    EXPECT_EQ(DefaultColumnWidth({"cat", TRefColumnKind::Text, 1}, 6, 7), 15);

    TTestProgramDir dir;
    // The layout file name is built from the table name; a file that does not exist yet reads as
    // an empty layout.
    const QString path = dir.File(ColumnLayoutFileName(QStringLiteral("ліцензіати")));
    EXPECT_TRUE(path.endsWith(QStringLiteral("columns_ліцензіати.dat")));
    EXPECT_TRUE(ReadColumnLayout(path).isEmpty());
    const QList<QPair<QString, int>> layout = {{"назва", 120}, {"id", 30}, {"інн", 80}};
    ASSERT_TRUE(WriteColumnLayout(path, layout));
    EXPECT_EQ(ReadColumnLayout(path), layout);
    // A line whose width is not a number is dropped and an empty line is skipped, so only the
    // well-formed pair survives.
    WriteBytes(path, "назва\tшироко\nid\t30\n\n");
    EXPECT_EQ(ReadColumnLayout(path), (QList<QPair<QString, int>>{{"id", 30}}));
}

} // namespace
