/*
 * Builds the reference database from text sources. ReadCodifierSource and ReadCodeListSource turn
 * the UTF-8 codifier file and every .tsv list into rows. BuildReferenceDatabase derives the
 * council and district tables from the codifier rows, then creates and fills every table through
 * CreateAndFill inside one transaction. BuildReferenceDatabaseFile runs that build into a
 * temporary SQLite file and moves it over the target only when the build succeeded. The column
 * lists are function-local statics, built on first use and shared by table creation and inserts.
 */
#include "data/ReferenceDatabase.h"

#include "common/Files.h"
#include "common/GlobalVar.h"
#include "common/Messages.h"
#include "data/DataConnection.h"
#include "data/DataQuery.h"
#include "data/SqlHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>

#include <filesystem>

const QString kCodifierTable = QStringLiteral("кодифікатор");
const QString kCodifierSourceFile = QStringLiteral("кодифікатор.csv");

namespace {

// Decodes the name from UTF-8 so the Cyrillic column names below keep their letters; the size
// matters only to text kinds in ColumnDef.
TColumnSpec Col(const char* name, TFieldKind kind, int size = 0) {
    return {QString::fromUtf8(name), kind, size};
}

// Prefers the driver's own message and falls back to the combined text only when the driver gave
// none.
QString EngineText(const QSqlError& e) {
    const QString db = e.databaseText().trimmed();
    return db.isEmpty() ? e.text().trimmed() : db;
}

// Reads the whole file and rejects it when any byte sequence is not valid UTF-8; *lines is left
// untouched on every failure. A file ending in a newline yields a last empty element, which both
// callers skip.
bool ReadUtf8Lines(const QString& path, QStringList* lines, QString* error) {
    bool ok = false;
    const QByteArray bytes = ReadFileBytes(path, &ok);
    if (!ok) {
        if (error) *error = QStringLiteral("Файл не читається: ") + QDir::toNativeSeparators(path);
        return false;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError()) {
        if (error) *error = QStringLiteral("Файл не в кодуванні UTF-8: ") + QDir::toNativeSeparators(path);
        return false;
    }
    // A leading byte-order mark would otherwise stick to the first header field.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    // CRLF is replaced first: replacing lone CR first would turn each CRLF into two breaks and add
    // an empty line between them.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n');
    *lines = text.split('\n');
    return true;
}

// Creates the table and inserts the rows with one prepared statement.
bool CreateAndFill(QSqlQuery& q, TSqlDialect dialect, const QString& table, const QList<TColumnSpec>& columns,
                   const QList<QStringList>& rows, QString* error) {
    // The dialect decides the column syntax, so the same column list works on every engine.
    if (!q.exec(CreateTableStatement(dialect, table, columns))) {
        if (error) *error = table + QStringLiteral(": ") + EngineText(q.lastError());
        return false;
    }
    // An empty row list still leaves the created, empty table, which is how the licensee and
    // умолчания tables are made.
    if (rows.isEmpty()) return true;
    QStringList names;
    QStringList marks;
    // Cell 0 of a row therefore binds to column 1; under CodeListColumns a row {code, title} fills
    // code and title.
    for (int i = 1; i < columns.size(); ++i) { // the key column fills itself
        names << columns[i].Name;
        marks << QStringLiteral("?");
    }
    if (!q.prepare(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(',') +
                   QStringLiteral(") VALUES (") + marks.join(',') + QStringLiteral(")"))) {
        if (error) *error = table + QStringLiteral(": ") + EngineText(q.lastError());
        return false;
    }
    for (const QStringList& row : rows) {
        // Rows shorter than the column list bind empty strings for the missing cells, and extra
        // cells are ignored; a two-cell district row under CodeListColumns puts the district title
        // in code and the region title in title.
        for (int i = 0; i < names.size(); ++i)
            q.bindValue(i, i < row.size() ? row[i] : QString());
        // The first failing row ends the fill with its error prefixed by the table name; the
        // caller runs all fills in one transaction.
        if (!q.exec()) {
            if (error) *error = table + QStringLiteral(": ") + EngineText(q.lastError());
            return false;
        }
    }
    return true;
}

} // namespace

// Shared by every .tsv list, райони_обл and умолчания; column 0 must stay the key because
// CreateAndFill skips it when inserting.
const QList<TColumnSpec>& CodeListColumns() {
    static const QList<TColumnSpec> c = {Col("id", TFieldKind::AutoIncrement),
                                         Col("code", TFieldKind::Text, 255), Col("title", TFieldKind::Memo)};
    return c;
}

// The order matches the seven cells built per codifier row in BuildReferenceDatabase: five codes,
// cat, then title.
const QList<TColumnSpec>& CodifierColumns() {
    static const QList<TColumnSpec> c = {
        Col("id", TFieldKind::AutoIncrement), Col("code1", TFieldKind::Text, 19),
        Col("code2", TFieldKind::Text, 19),   Col("code3", TFieldKind::Text, 19),
        Col("code4", TFieldKind::Text, 19),   Col("code5", TFieldKind::Text, 19),
        Col("cat", TFieldKind::Text, 1),      Col("title", TFieldKind::Text, 255)};
    return c;
}

const QList<TColumnSpec>& LicenseeColumns() {
    static const QList<TColumnSpec> c = {
        Col("id", TFieldKind::AutoIncrement),
        Col("назва", TFieldKind::Text, 150),
        Col("повна_назва", TFieldKind::Text, 250),
        Col("інн", TFieldKind::Text, 20),
        Col("едрпо", TFieldKind::Text, 20),
        Col("адреса_код", TFieldKind::Text, 20),
        Col("адреса_індекс", TFieldKind::Text, 10),
        Col("адреса_область", TFieldKind::Text, 100),
        Col("адреса_район", TFieldKind::Text, 100),
        Col("адреса_наспункт", TFieldKind::Text, 100),
        Col("адреса_вулиця", TFieldKind::Text, 150),
        Col("адреса_будинок", TFieldKind::Text, 20),
        Col("адреса_корпус", TFieldKind::Text, 20),
        Col("адреса_квартира", TFieldKind::Text, 20),
        Col("телефон1", TFieldKind::Text, 50),
        Col("факс", TFieldKind::Text, 50),
        Col("емайл", TFieldKind::Text, 100),
        Col("відповідальна_посада", TFieldKind::Text, 150),
        Col("відповідальна_прізвище", TFieldKind::Text, 50),
        Col("відповідальна_імя", TFieldKind::Text, 50),
        Col("відповідальна_побатькові", TFieldKind::Text, 50),
        Col("відповідальна_сертиф_номер", TFieldKind::Text, 50),
        Col("відповідальна_сертиф_дата", TFieldKind::Text, 20),
        Col("виконавець_посада", TFieldKind::Text, 150),
        Col("виконавець_прізвище", TFieldKind::Text, 50),
        Col("виконавець_імя", TFieldKind::Text, 50),
        Col("виконавець_побатькові", TFieldKind::Text, 50),
        Col("виконавець_сертиф_номер", TFieldKind::Text, 50),
        Col("виконавець_сертиф_дата", TFieldKind::Text, 20),
    };
    return c;
}

// Filled from codifier rows with cat "H": code receives the council title, title its code3, and
// title2 and title3 the district and region titles.
const QList<TColumnSpec>& CouncilColumns() {
    static const QList<TColumnSpec> c = {Col("id", TFieldKind::AutoIncrement),
                                         Col("code", TFieldKind::Text, 255), Col("title", TFieldKind::Memo),
                                         Col("title2", TFieldKind::Memo), Col("title3", TFieldKind::Memo)};
    return c;
}

// Each of the five characters is replaced in turn by U+2019, so "a'b" and "a`b" both become "a’b"
// and compare equal afterwards.
QString UnifyApostrophes(const QString& text) {
    QString s = text;
    for (const QChar c : {QChar('\''), QChar(0x02BC), QChar(0x2018), QChar('`'), QChar(0x00B4)})
        s.replace(c, QChar(0x2019));
    return s;
}

bool ReadCodifierSource(const QString& path, QList<TCodifierRow>* rows, QString* error) {
    QStringList lines;
    if (!ReadUtf8Lines(path, &lines, error)) return false;
    rows->clear();
    for (int n = 1; n < lines.size(); ++n) { // line 0 is the header
        if (lines[n].trimmed().isEmpty()) continue;
        // Splitting follows no quoting rule, so a title containing ";" changes the field count and
        // fails the whole file; n + 1 reports the line as counted from one.
        const QStringList f = lines[n].split(';');
        if (f.size() != 7) {
            if (error)
                *error = QDir::toNativeSeparators(path) + QStringLiteral(", рядок ") +
                         QString::number(n + 1) + QStringLiteral(": очікується 7 полів");
            return false;
        }
        TCodifierRow r;
        for (int i = 0; i < 5; ++i)
            r.Code[i] = f[i].trimmed();
        r.Cat = f[5].trimmed();
        r.Title = UnifyApostrophes(f[6].trimmed());
        rows->append(r);
    }
    return true;
}

// Unlike the codifier, a line without a tab yields a row with an empty title, and a line with a
// blank code is skipped instead of failing; the title keeps any further tabs.
bool ReadCodeListSource(const QString& path, QList<QPair<QString, QString>>* rows, QString* error) {
    QStringList lines;
    if (!ReadUtf8Lines(path, &lines, error)) return false;
    rows->clear();
    for (int n = 1; n < lines.size(); ++n) {
        const QString& line = lines[n];
        const qsizetype tab = line.indexOf('\t');
        const QString code = (tab < 0 ? line : line.left(tab)).trimmed();
        if (code.isEmpty()) continue;
        rows->append({code, tab < 0 ? QString() : UnifyApostrophes(line.mid(tab + 1).trimmed())});
    }
    return true;
}

// Every source is read before the database is touched, so a bad file fails the build with no table
// created.
bool BuildReferenceDatabase(TDataQuery& query, const QString& sourcesDir, QString* error) {
    QList<TCodifierRow> codifier;
    if (!ReadCodifierSource(sourcesDir + '/' + kCodifierSourceFile, &codifier, error)) return false;
    QList<QPair<QString, QList<QStringList>>> lists;
    // The lists are taken in name order, and each becomes a table named by its completeBaseName,
    // so "a.b.tsv" makes table "a.b".
    const QStringList tsv = QDir(sourcesDir).entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name);
    for (const QString& name : tsv) {
        QList<QPair<QString, QString>> rows;
        if (!ReadCodeListSource(sourcesDir + '/' + name, &rows, error)) return false;
        QList<QStringList> cells;
        for (const auto& [code, title] : rows)
            cells.append({code, title});
        lists.append({QFileInfo(name).completeBaseName(), cells});
    }

    // Councils (communities) and districts of regions, named as the codifier names them.
    QList<QStringList> codifierCells, councils, districts;
    // Region titles are keyed by code1 and district titles by code2; a title is found only when
    // its "O" or "P" row comes earlier in the file, otherwise QHash::value gives an empty string.
    QHash<QString, QString> regionTitle, districtTitle;
    for (const TCodifierRow& r : codifier) {
        codifierCells.append({r.Code[0], r.Code[1], r.Code[2], r.Code[3], r.Code[4], r.Cat, r.Title});
        if (r.Cat == QLatin1String("O")) regionTitle.insert(r.Code[0], r.Title);
        if (r.Cat == QLatin1String("P")) {
            districtTitle.insert(r.Code[1], r.Title);
            districts.append({r.Title, regionTitle.value(r.Code[0])});
        }
        if (r.Cat == QLatin1String("H"))
            councils.append(
                {r.Title, r.Code[2], districtTitle.value(r.Code[1]), regionTitle.value(r.Code[0])});
    }

    const TSqlDialect dialect = query.Connection().Dialect();
    QString reason;
    // Each fail() ends the build at the first error with the status carrying reason.
    const TStatus ok = RunInTransaction(query, [&] {
        // reason is captured by reference, so fail reads it when called, after CreateAndFill or
        // the index step has filled it.
        const auto fail = [&reason] { return Failed(reason); };
        QSqlQuery q(query.Connection().Database());
        if (!CreateAndFill(q, dialect, kCodifierTable, CodifierColumns(), codifierCells, &reason))
            return fail();
        const QStringList indexes = {
            QStringLiteral("(cat, title)"), QStringLiteral("(code1, cat)"), QStringLiteral("(code2, cat)"),
            QStringLiteral("(code3, cat)"), QStringLiteral("(code4, cat)"), QStringLiteral("(code3, title)"),
        };
        // Indexes are numbered from one in list order, e.g. the second runs "CREATE INDEX
        // кодифікатор_2 ON кодифікатор (code1, cat)".
        for (int i = 0; i < indexes.size(); ++i) {
            if (!q.exec(QStringLiteral("CREATE INDEX кодифікатор_%1 ON ").arg(i + 1) + kCodifierTable + ' ' +
                        indexes[i])) {
                reason = kCodifierTable + QStringLiteral(": ") + EngineText(q.lastError());
                return fail();
            }
        }
        for (const auto& [table, rows] : lists)
            if (!CreateAndFill(q, dialect, table, CodeListColumns(), rows, &reason)) return fail();
        if (!CreateAndFill(q, dialect, QStringLiteral("ради"), CouncilColumns(), councils, &reason))
            return fail();
        if (!CreateAndFill(q, dialect, QStringLiteral("райони_обл"), CodeListColumns(), districts, &reason))
            return fail();
        if (!CreateAndFill(q, dialect, QStringLiteral("ліцензіати"), LicenseeColumns(), {}, &reason))
            return fail();
        if (!CreateAndFill(q, dialect, QStringLiteral("умолчания"), CodeListColumns(), {}, &reason))
            return fail();
        return TStatus();
    });
    // *error is written only on failure.
    if (!ok && error) *error = ok.Error();
    return ok.Ok();
}

// A successful build is copied nowhere until it is complete: the database goes to target.part, and
// an existing file at outFile stays as it was until the final rename.
bool BuildReferenceDatabaseFile(const QString& sourcesDir, const QString& outFile, QString* error) {
    const QString target = QFileInfo(outFile).absoluteFilePath();
    const QString temp = target + QStringLiteral(".part");
    // A leftover .part file would otherwise make the build meet existing tables.
    QFile::remove(temp);
    bool ok;
    {
        TDataConnection connection(QStringLiteral("build"));
        if (const TStatus opened =
                connection.Open(QStringLiteral("Provider=QSQLITE;Data Source=") + temp, false, TSettings());
            !opened) {
            if (error) *error = opened.Error();
            return false;
        }
        TDataQuery query(connection);
        ok = BuildReferenceDatabase(query, sourcesDir, error);
        query.Close();
        connection.Close();
    }
    if (!ok) {
        QFile::remove(temp);
        return false;
    }
    // The UTF-16 paths keep non-Latin names intact; the error_code form reports failure instead of
    // throwing, and rename replaces an existing target file.
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(temp.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), ec);
    if (ec) {
        if (error) *error = QStringLiteral("Не вдалося записати ") + QDir::toNativeSeparators(target);
        QFile::remove(temp);
        return false;
    }
    return true;
}
