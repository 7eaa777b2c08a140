/*
 * Converts date texts between "yyyy-mm-dd" and "dd.mm.yyyy" by character position, reads them into
 * QDate and keeps today's date. Both the parse memo and the kept day are per thread. IsoTextToDate
 * rearranges its text into the screen form first, so it shares UaTextToDate's memo.
 */
#include "common/Dates.h"

#include "common/Memo.h"

#include <QDateTime>
#include <QHash>

QString IsoDateToUa(const QString& text) {
    if (text.isEmpty()) return {};
    static const QStringList placeholders = {QStringLiteral("————|————"), QStringLiteral("0001-01-01"),
                                             QStringLiteral("1900-01-01"), QStringLiteral("1967-08-13"),
                                             QStringLiteral("0000-01-01")};
    if (placeholders.contains(text)) return {};
    if (!text.contains('-')) return text;
    if (text.size() < 10) return text;
    // Characters are taken by position, so "2021-03-07" gives "07.03.2021"; a longer text has its
    // tail after the day dropped.
    return text.mid(8, 2) + '.' + text.mid(5, 2) + '.' + text.left(4);
}

QString UaDateToIso(const QString& text) {
    if (text.isEmpty() || text.contains('-')) return text;
    if (text.size() < 10) return text;
    return text.mid(6, 4) + '-' + text.mid(3, 2) + '-' + text.left(2);
}

bool IsoTextToDate(const QString& text, QDate* date) {
    if (text.size() < 10) return false;
    // "2021-03-07" becomes "07.03.2021" here; a text that is not a real date gives an invalid
    // QDate and false, and *date is left untouched.
    const QString ua = text.mid(8, 2) + '.' + text.mid(5, 2) + '.' + text.left(4);
    const QDate d = UaTextToDate(ua);
    if (!d.isValid()) return false;
    if (date) *date = d;
    return true;
}

QDate UaTextToDate(const QString& text) {
    // Each thread has its own map, so concurrent readers never share it.
    thread_local QHash<QString, QDate> known;
    return Memoised(known, text, [&text] { return QDate::fromString(text, QStringLiteral("dd.MM.yyyy")); });
}

QDate LocalToday() {
    thread_local QDate day;
    thread_local qint64 from = 0, to = 0; // the local day's bounds, in milliseconds since the epoch
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (!day.isValid() || now < from || now >= to) {
        day = QDate::currentDate();
        from = day.startOfDay().toMSecsSinceEpoch();
        to = day.addDays(1).startOfDay().toMSecsSinceEpoch();
        // A clock changed between the two readings: the bounds are not trusted until the next call.
        if (now < from || now >= to) to = from;
    }
    return day;
}
