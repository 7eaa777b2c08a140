/*
 * Builds the plot's key tables from PlotFieldList: a member/key list made once on first use, and
 * two linear searches, one by member and one by key.
 */
#include "data/PlotKeys.h"

const QString kPlotKeyPrefix = QStringLiteral("NxItem");

const QList<TPlotKey>& PlotKeys() {
    static const QList<TPlotKey> keys = [] {
        QList<TPlotKey> k;
        for (const TPlotField& f : PlotFieldList())
            k.append({f.Member, f.Key});
        return k;
    }();
    return keys;
}

QString PlotKeyOf(TPlotMember member) {
    const TPlotField* f = FindPlotField(member);
    return f ? f->Key : QString();
}

TPlotMember PlotMemberOfKey(const QString& key) {
    for (const TPlotField& f : PlotFieldList())
        if (f.Key == key) return f.Member;
    return nullptr;
}
