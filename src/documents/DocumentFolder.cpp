/*
 * Works out where generated documents are saved and what each one is named, and builds the two
 * messages shown after writing. DocumentationFolder reads the settings file on every call and
 * falls back to DefaultDocumentationFolder when nothing is kept there. SetDocumentationFolder
 * writes to the same entry and then reads it back. DocumentBaseName turns a cadastral number into
 * a file-name stem with no extension.
 */
#include "documents/DocumentFolder.h"

#include "common/Ini.h"
#include "common/Settings.h"

#include <QDir>
#include <QStandardPaths>

const QString kDocumentationFolderName = QStringLiteral("Zemlyar");
const QString kDocumentationFolderKey = QStringLiteral("DocumentsFolder");

QString DefaultDocumentationFolder() {
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // When the platform reports no documents location, the folder is placed in the home folder
    // instead.
    if (documents.isEmpty()) documents = QDir::homePath();
    return QDir(documents).filePath(kDocumentationFolderName);
}

QString DocumentationFolder(const QString& iniFile) {
    const QString kept =
        IniReadString(iniFile, IniKeys::kInterface, kDocumentationFolderKey, QString()).trimmed();
    return kept.isEmpty() ? DefaultDocumentationFolder() : QDir::cleanPath(kept);
}

bool SetDocumentationFolder(const QString& iniFile, const QString& folder) {
    // The path is made absolute and cleaned before it is written, so the value read back can be
    // compared with it as plain text.
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    if (!IniWriteString(iniFile, IniKeys::kInterface, kDocumentationFolderKey, clean)) return false;
    // The settings file keeps one code page: a name it cannot hold is not kept.
    return DocumentationFolder(iniFile) == clean;
}

QString DocumentBaseName(const QString& cadastralNumber, qint64 id) {
    static const QString forbidden = QStringLiteral("<>\"/\\|?*");
    QString number;
    // Example: " 12:34:5 " is trimmed and each ":" becomes "-", giving "12-34-5"; with id 7 the
    // name is "ТД 12-34-5 (id 7)".
    for (const QChar c : cadastralNumber.trimmed()) {
        if (c == QLatin1Char(':'))
            number += QLatin1Char('-');
        else if (c.unicode() < 32 || c.unicode() == 127 || forbidden.contains(c) || c.isSurrogate() ||
                 c.category() == QChar::Other_Format)
            number += QLatin1Char('_');
        else
            number += c;
    }
    number = number.left(100).trimmed();
    // Trailing dots are dropped after the cut because Windows does not keep a dot at the end of a
    // name.
    while (number.endsWith(QLatin1Char('.')))
        number.chop(1);
    QString name = QStringLiteral("ТД");
    if (!number.isEmpty()) name += QLatin1Char(' ') + number;
    if (id > 0) name += QStringLiteral(" (id %1)").arg(id);
    return name;
}

QString FolderNotOpenedText(const QString& folder) {
    return QStringLiteral("Не вдалося відкрити папку: у системі немає програми для перегляду папок "
                          "(файлового менеджера).\rПапка з документом: ") +
           QDir::toNativeSeparators(folder);
}

QString DocumentWrittenText(const QString& doneText, const QString& path) {
    return doneText + QStringLiteral("\rДокумент записано у файл:\r") + QDir::toNativeSeparators(path) +
           QStringLiteral("\r\rВідкрити папку з документом?");
}
