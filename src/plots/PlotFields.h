#pragma once
// The values of the plot editor ("Дані ділянки та дії") as data: each field of the plot (data/PlotRecord.h:
// its column, caption, kind, whether it remembers what was typed in ADDR.dat) with its fixed choices,
// default and how it is stored. The core reads and writes plots by this table; the window binds its rows to
// the same members (plots/ui/PlotWindowRows).
#include "data/PlotRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

struct TPlotFieldSpec {
    TPlotMember Member;
    QString Column;    // the column of dilanky
    QString Caption;   // as the window and the plot list show it
    TPlotRowKind Kind; // never Header
    bool Remembered;   // keeps what was typed in ADDR.dat (under its PlotKeys key)
    QStringList Choices;
    QString Default;
    int StandardText;     // 1..6: the memo's standard text; 0 none
    bool CodeBeforeDash;  // only the code before "-" is stored
    bool PartBeforeSlash; // only the part before "/" is stored
};

// Every value of the plot record, in the order of the window's rows.
const QList<TPlotFieldSpec>& PlotFieldSpecs();
// The field of that member (never null for a member of the record).
const TPlotFieldSpec* PlotFieldSpec(TPlotMember member);
// The field bound to that column (exact name), or null.
const TPlotFieldSpec* PlotFieldOfColumn(const QString& column);
// The input limit of the field: the character size of its text column, 0 for memo columns.
int PlotRowInputLimit(const TPlotFieldSpec& spec);

// The six standard texts of the memo rows (1-based StandardText).
const QStringList& StandardMemoTexts();
// The sixteen rows whose value is kept in умолчания after every save.
const QList<TPlotMember>& StoredDefaultRows();
// The rows of a new plot that take their default value.
const QList<TPlotMember>& NewPlotDefaultRows();
