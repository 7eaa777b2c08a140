/*
 * Turns the reference files into lists of non-empty lines and back. ReadRefLines checks the file,
 * decodes its windows-1251 bytes and lets SplitRefLines cut the text, recording each kept line's
 * 1-based number. WriteRefLines encodes each line, ends it with CR LF and hands the bytes to
 * WriteFileAtomic.
 */
#include "valuation/RefFiles.h"

#include "common/CodePage.h"
#include "common/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString TRefFiles::Path(const QString& name) const {
    if (Folder.isEmpty()) return name;
    return QDir(Folder).filePath(name);
}

QStringList SplitRefLines(const QString& text, QList<int>* numbers) {
    QStringList lines;
    if (numbers) numbers->clear();
    int start = 0;
    int number = 1;
    const int n = text.size();
    // Running to i == n keeps a last line that has no terminator. The number grows at every
    // terminator, so skipped empty lines still count: "a\n\nb" gives a and b, numbered 1 and 3.
    for (int i = 0; i <= n; ++i) {
        if (i == n || text[i] == QLatin1Char('\r') || text[i] == QLatin1Char('\n')) {
            if (i > start) {
                lines << text.mid(start, i - start);
                if (numbers) numbers->append(number);
            }
            ++number;
            // CR LF is one terminator, so the LF is stepped over.
            if (i < n && text[i] == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ++i;
            start = i + 1;
        }
    }
    return lines;
}

TRefLines ReadRefLines(const QString& path) {
    TRefLines result;
    const QFileInfo info(path);
    // A missing file keeps Status Missing and no lines.
    if (!info.exists()) return result;
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        result.Status = TReadStatus::Unreadable;
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.Status = TReadStatus::Unreadable;
        return result;
    }
    result.Status = TReadStatus::Ok;
    result.Lines = SplitRefLines(FromCp1251(bytes), &result.Numbers);
    return result;
}

bool WriteRefLines(const QString& path, const QStringList& lines, QString* error) {
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += ToCp1251(line);
        bytes += "\r\n";
    }
    return WriteFileAtomic(path, bytes, error);
}
