/*
 * Maps a connection provider string to one of four SQL dialects and writes dialect-specific SQL
 * text: column definitions for CREATE TABLE and quoted identifiers. AdaptStatement also rewrites
 * statements, replacing the Mid$ function and the %JET_LIMIT%/%PG_LIMIT% markers. It scans for
 * quoted pieces with QuotedEnd, copies them verbatim, and passes only the text between them to
 * AdaptPlainText.
 */
#include "data/SqlDialect.h"

// The checks run in order and the first match wins; a provider naming none of the three parts, an
// empty one included, is OpenServer.
TSqlDialect DialectOfProvider(const QString& provider) {
    if (provider.contains(QStringLiteral("SQLOLEDB"), Qt::CaseInsensitive)) return TSqlDialect::Server;
    if (provider.contains(QStringLiteral("Microsoft.Jet.OLEDB"), Qt::CaseInsensitive))
        return TSqlDialect::Embedded;
    if (provider.contains(QStringLiteral("SQLITE"), Qt::CaseInsensitive)) return TSqlDialect::Sqlite;
    return TSqlDialect::OpenServer;
}

// noDefault drops the DEFAULT clause on text and memo columns only; other kinds never get one. On
// Sqlite, column "назва" of kind Text and size 150 gives "\"назва\" character varying (150)
// DEFAULT ''".
QString ColumnDef(TSqlDialect dialect, const QString& name, TFieldKind kind, int size, bool noDefault) {
    const QString n = QString::number(size);
    auto withDefault = [noDefault](const QString& clause, const QString& def) {
        return noDefault ? clause : clause + def;
    };
    switch (dialect) {
    // Server and Embedded write the name unquoted, and every date or time kind maps to date.
    case TSqlDialect::Server:
        switch (kind) {
        case TFieldKind::Text:
        case TFieldKind::WideText:
            return withDefault(name + QStringLiteral(" [nvarchar] (") + n + QStringLiteral(") "),
                               QStringLiteral("DEFAULT (N'')"));
        case TFieldKind::Integer:
            return name + QStringLiteral(" [int] ");
        case TFieldKind::Float:
            return name + QStringLiteral(" [float] ");
        case TFieldKind::Date:
        case TFieldKind::Time:
        case TFieldKind::DateTime:
            return name + QStringLiteral(" [date] ");
        case TFieldKind::AutoIncrement:
            return name + QStringLiteral(" [AUTOINCREMENT]");
        case TFieldKind::Memo:
            return withDefault(name + QStringLiteral(" [ntext] "), QStringLiteral("DEFAULT (N'')"));
        }
        break;
    case TSqlDialect::Embedded:
        switch (kind) {
        case TFieldKind::Text:
        case TFieldKind::WideText:
            return withDefault(name + QStringLiteral(" nvarchar (") + n + QStringLiteral(") "),
                               QStringLiteral("DEFAULT \"\""));
        case TFieldKind::Integer:
            return name + QStringLiteral(" int ");
        case TFieldKind::Float:
            return name + QStringLiteral(" float ");
        case TFieldKind::Date:
        case TFieldKind::Time:
        case TFieldKind::DateTime:
            return name + QStringLiteral(" date ");
        case TFieldKind::AutoIncrement:
            return name + QStringLiteral(" AUTOINCREMENT");
        case TFieldKind::Memo:
            return withDefault(name + QStringLiteral(" ntext "), QStringLiteral("DEFAULT \"\""));
        }
        break;
    case TSqlDialect::Sqlite:
    case TSqlDialect::OpenServer: {
        // Both quote the name; SQLite has its own auto-increment key and keeps the declared sizes as text
        // affinity.
        const QString q = QuoteIdentifier(dialect, name);
        const bool lite = dialect == TSqlDialect::Sqlite;
        switch (kind) {
        case TFieldKind::Text:
        case TFieldKind::WideText:
            return withDefault(q + QStringLiteral(" character varying (") + n + QStringLiteral(") "),
                               QStringLiteral("DEFAULT ''"));
        case TFieldKind::Integer:
            return q + QStringLiteral(" int ");
        case TFieldKind::Float:
            return q + QStringLiteral(" float ");
        case TFieldKind::Date:
        case TFieldKind::Time:
        case TFieldKind::DateTime:
            return q + QStringLiteral(" date ");
        case TFieldKind::AutoIncrement:
            return lite ? q + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT")
                        : q + QStringLiteral(" serial");
        case TFieldKind::Memo:
            return withDefault(q + QStringLiteral(" text "), QStringLiteral("DEFAULT ''"));
        }
        break;
    }
    }
    // Reached only for a dialect or kind value none of the cases above handles; then only the bare
    // name is returned.
    return name;
}

namespace {

// The substitutions of the dialect on a piece of statement text outside every quoted literal and name.
void AdaptPlainText(TSqlDialect dialect, QString& s) {
    // Embedded keeps Mid$; Server gets SUBSTRING and the others substr. Both markers are always
    // replaced or removed, so "SELECT %JET_LIMIT% x FROM t %PG_LIMIT%" becomes "SELECT TOP 1 x
    // FROM t " on Server and "SELECT  x FROM t LIMIT 1" on Sqlite.
    const bool topDialect = dialect == TSqlDialect::Server || dialect == TSqlDialect::Embedded;
    if (dialect == TSqlDialect::Server)
        s.replace(QStringLiteral("Mid$"), QStringLiteral("SUBSTRING"));
    else if (dialect != TSqlDialect::Embedded)
        s.replace(QStringLiteral("Mid$"), QStringLiteral("substr"));
    // "TOP 1" only means something to the first two dialects; the others take "LIMIT 1" at the end.
    s.replace(QStringLiteral("%JET_LIMIT%"), topDialect ? QStringLiteral("TOP 1") : QString());
    s.replace(QStringLiteral("%PG_LIMIT%"), topDialect ? QString() : QStringLiteral("LIMIT 1"));
}

// The end (one past the closing quote) of a quoted piece starting at i; a doubled closing character stands
// for itself. An unclosed piece runs to the end of the statement.
qsizetype QuotedEnd(const QString& s, qsizetype i, QChar close) {
    // For 'it''s' starting at 0, the doubled quote at 3 and 4 is stepped over, and the result is
    // 7, one past the final quote.
    qsizetype j = i + 1;
    while (j < s.size()) {
        if (s[j] == close) {
            if (j + 1 < s.size() && s[j + 1] == close) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return s.size();
}

} // namespace

// The statement is walked once, and a Mid$ inside a quoted value such as 'Mid$' stays as it is.
QString AdaptStatement(TSqlDialect dialect, const QString& statement) {
    // Values spliced into the statement ('...') and quoted names ("..." or [...]) reach the engine as they
    // are: only the statement's own text is adapted.
    QString out;
    out.reserve(statement.size() + 8);
    // plainStart marks where the current unquoted stretch began; each opening quote flushes that
    // stretch through AdaptPlainText before the quoted piece is copied.
    qsizetype plainStart = 0;
    qsizetype i = 0;
    // An empty stretch, as between two adjacent quoted pieces, is skipped.
    auto flushPlain = [&](qsizetype end) {
        if (end <= plainStart) return;
        QString piece = statement.mid(plainStart, end - plainStart);
        AdaptPlainText(dialect, piece);
        out += piece;
    };
    while (i < statement.size()) {
        const QChar c = statement[i];
        QChar close;
        if (c == '\'')
            close = '\'';
        else if (c == '"')
            close = '"';
        else if (c == '[')
            close = ']';
        if (close.isNull()) {
            ++i;
            continue;
        }
        flushPlain(i);
        const qsizetype end = QuotedEnd(statement, i, close);
        out += QStringView(statement).mid(i, end - i);
        i = end;
        plainStart = end;
    }
    // Adapts the text after the last quoted piece, or the whole statement when it has none.
    flushPlain(statement.size());
    return out;
}

// The closing character is doubled inside the name so it cannot end the quoting early; on Server
// "a]b" becomes "[a]]b]".
QString QuoteIdentifier(TSqlDialect dialect, const QString& name) {
    if (dialect == TSqlDialect::Server || dialect == TSqlDialect::Embedded)
        return '[' + QString(name).replace(']', QStringLiteral("]]")) + ']';
    return '"' + QString(name).replace('"', QStringLiteral("\"\"")) + '"';
}
