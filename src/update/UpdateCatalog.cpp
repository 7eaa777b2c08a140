/*
 * Turns an update server's directory listing into one installer to offer. ListingFileName pulls
 * the name of each plain file from a Unix or DOS listing line. IsSafeRemoteName drops names unfit
 * for a local path, and InstallerVersion keeps the names shaped product + "_" + version + suffix.
 * NewestCandidate picks the highest of these through CompareVersions, and CompareWithCurrent sets
 * that version against the running one. The functions keep no state besides their compiled
 * patterns.
 */
#include "update/UpdateCatalog.h"

#include <QRegularExpression>

namespace {

QStringList Fields(const QString& line, int count, QString* rest) {
    // The first count blank-separated fields; rest gets the text after them (leading blanks removed).
    QStringList out;
    int i = 0;
    const int n = line.size();
    // Stops early when the line runs out, so fewer than count fields can come back; callers check
    // the size.
    while (out.size() < count) {
        while (i < n && line[i].isSpace())
            ++i;
        if (i >= n) break;
        int start = i;
        while (i < n && !line[i].isSpace())
            ++i;
        out << line.mid(start, i - start);
    }
    // Only spaces and tabs are skipped here, so a name with inner blanks stays whole: in "...
    // 10:22 my setup.run" rest is "my setup.run".
    while (i < n && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    *rest = line.mid(i);
    return out;
}

} // namespace

QString ListingFileName(const QString& rawLine) {
    QString line = rawLine;
    // Trailing CR and LF are cut so that a CRLF listing split on '\n' leaves no '\r' at the end of
    // the name.
    while (line.endsWith('\r') || line.endsWith('\n'))
        line.chop(1);
    static const QRegularExpression unixMode(QStringLiteral("^[-dlbcps][-rwxsStT]{9}[+@.]?$"));
    static const QRegularExpression dosDate(QStringLiteral("^\\d{2}-\\d{2}-\\d{2,4}$"));
    static const QRegularExpression dosTime(QStringLiteral("^\\d{1,2}:\\d{2}(AM|PM|am|pm)?$"));
    QString rest;
    const QStringList head = Fields(line, 1, &rest);
    if (head.isEmpty()) return {};
    if (unixMode.match(head[0]).hasMatch()) {
        if (head[0][0] != '-') return {}; // only plain files
        // mode links owner group size month day time-or-year name
        QStringList f = Fields(line, 8, &rest);
        if (f.size() < 8) {
            // Some servers leave out the group.
            return {};
        }
        // A number in the fifth field means the group column is there: "-rw-r--r-- 1 u g 123 Dec
        // 13 10:22 name" gives f[4] "123". Without a group f[4] is "Dec", and the line is read
        // again with the size in the fourth field.
        bool sizeOk = false;
        f[4].toLongLong(&sizeOk);
        if (!sizeOk) {
            // mode links owner size month day time name (no group column)
            f = Fields(line, 7, &rest);
            if (f.size() < 7 || (f[3].toLongLong(&sizeOk), !sizeOk)) return {};
        }
        return rest;
    }
    if (dosDate.match(head[0]).hasMatch()) {
        // Date, time and size (or <DIR>) come first, and rest is the name.
        QStringList f = Fields(line, 3, &rest);
        if (f.size() < 3 || !dosTime.match(f[1]).hasMatch()) return {};
        if (f[2].compare(QLatin1String("<DIR>"), Qt::CaseInsensitive) == 0) return {};
        bool sizeOk = false;
        f[2].toLongLong(&sizeOk);
        return sizeOk ? rest : QString();
    }
    return {};
}

bool IsSafeRemoteName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String(".."))) return false;
    for (const QChar c : name)
        if (c == '/' || c == '\\' || c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
    return true;
}

int CompareVersions(const QString& a, const QString& b) {
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    auto parts = [](const QString& v) {
        QStringList out;
        for (auto it = digits.globalMatch(v); it.hasNext();) {
            QString p = it.next().captured();
            // Leading zeros go so that "007" and "7" compare equal; a run of zeros alone stays
            // "0".
            while (p.size() > 1 && p.startsWith('0'))
                p.remove(0, 1);
            out << p;
        }
        return out;
    };
    const QStringList pa = parts(a), pb = parts(b);
    // Parts stay digit strings, so no run can overflow. "1.1.99" against "1.1.260527" meets "99"
    // and "260527" at the third part and returns -1. Text between the digits is ignored, so
    // "1.2-beta" equals "1.2".
    for (int i = 0; i < qMax(pa.size(), pb.size()); ++i) {
        const QString x = i < pa.size() ? pa[i] : QStringLiteral("0");
        const QString y = i < pb.size() ? pb[i] : QStringLiteral("0");
        // Numbers of any length: the longer digit run is the larger number.
        if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
        if (const int c = x.compare(y); c != 0) return c < 0 ? -1 : 1;
    }
    return 0;
}

QString InstallerFileName(const QString& product, const QString& version, const QString& suffix) {
    return product + '_' + version + suffix;
}

QString InstallerVersion(const QString& fileName, const QString& product, const QString& suffix) {
    const QString head = product + '_';
    // The name must be longer than the prefix and suffix together, so the version between them is
    // never empty. "zemlyar_1.2.3_upd.run" with product "zemlyar" and suffix "_upd.run" yields
    // "1.2.3".
    if (fileName.size() <= head.size() + suffix.size()) return {};
    if (!fileName.startsWith(head, Qt::CaseInsensitive) || !fileName.endsWith(suffix, Qt::CaseInsensitive))
        return {};
    const QString v = fileName.mid(head.size(), fileName.size() - head.size() - suffix.size());
    static const QRegularExpression digit(QStringLiteral("\\d"));
    return v.contains(digit) ? v : QString();
}

QStringList InstallerCandidates(const QString& listing, const QString& product, const QString& suffix) {
    QStringList out;
    for (const QString& line : listing.split('\n')) {
        const QString name = ListingFileName(line);
        if (!IsSafeRemoteName(name)) continue;
        if (!InstallerVersion(name, product, suffix).isEmpty()) out << name;
    }
    return out;
}

QString NewestCandidate(const QStringList& candidates, const QString& product, const QString& suffix) {
    QString best;
    for (const QString& c : candidates) {
        // Only a strictly higher version replaces best, so among equal versions the earliest in
        // the list wins.
        if (best.isEmpty() || CompareVersions(InstallerVersion(c, product, suffix),
                                              InstallerVersion(best, product, suffix)) > 0)
            best = c;
    }
    return best;
}

TVersionOutcome CompareWithCurrent(const QString& current, const QString& offered) {
    const int c = CompareVersions(current, offered);
    // A positive result means the running version is ahead of the server's; a negative one means
    // an update is offered.
    return c == 0 ? TVersionOutcome::Latest : c > 0 ? TVersionOutcome::Newer : TVersionOutcome::Available;
}
