#pragma once
// The keys under which plot values are kept outside the plot table: the "key=value" lines of ADDR.dat (the
// remembered choices of the plot window and the wizard's address history) and the codes of the table
// умолчания (the stored defaults). Files and databases written by every earlier version use these very keys,
// so a key is never renamed; they are spelt in the list of the plot's fields (data/PlotRecord.h).
#include "data/PlotRecord.h"

#include <QList>
#include <QString>

struct TPlotKey {
    TPlotMember Member;
    QString Key;
};

// Every member of the plot record with its key.
const QList<TPlotKey>& PlotKeys();
// The key of a member ("" for a member without one: never for a member of the record).
QString PlotKeyOf(TPlotMember member);
// The member of a key; nullptr when no member has that key.
TPlotMember PlotMemberOfKey(const QString& key);
// What every key begins with: умолчания rows of the plot are read by it.
extern const QString kPlotKeyPrefix;
