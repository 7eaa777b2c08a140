#pragma once
// The rows of the plot editor ("Дані ділянки та дії") as data: each row's name, caption, kind, the column of
// dilanky it is bound to, whether it remembers what was typed (ADDR.dat), its fixed choices, hint and
// default. The window builds its property list from this table; the core reads and writes plots by it.
#include <QList>
#include <QString>
#include <QStringList>

enum class TPlotRowKind {
    Header, // group heading, no column
    Text,   // one line
    List,   // drop-down list that also takes free text
    Date,   // stored "yyyy-mm-dd" (or empty), shown "dd.mm.yyyy"
    Memo,   // several lines
    File,   // a path with the button "Відкрити"
};

struct TPlotRowSpec {
    QString Name;    // NxItem...
    QString Caption;
    TPlotRowKind Kind;
    QString Column;  // empty for headers
    bool Remembered; // keeps what was typed in ADDR.dat
    QStringList Choices;
    QString Hint;
    QString Default;
    int StandardText;     // 1..6: the memo's standard text; 0 none
    bool CodeBeforeDash;  // only the code before "-" is stored
    bool PartBeforeSlash; // only the part before "/" is stored
};

// Every row in display order.
const QList<TPlotRowSpec>& PlotRowSpecs();
// The row of that name, or null.
const TPlotRowSpec* PlotRowSpec(const QString& name);
// The row bound to that column (exact name), or null.
const TPlotRowSpec* PlotRowOfColumn(const QString& column);
// The input limit of the row: the character size of its text column, 0 for memo columns and headers.
int PlotRowInputLimit(const TPlotRowSpec& spec);

// The six standard texts of the memo rows (1-based StandardText).
const QStringList& StandardMemoTexts();
// The sixteen rows whose value is kept in умолчания after every save.
const QStringList& StoredDefaultRows();
// The rows of a new plot that take their default value.
const QStringList& NewPlotDefaultRows();
