/*
 * Puts two translators into the running Qt application: a fixed table of Ukrainian texts for
 * standard buttons, file dialog labels and file kinds, and Qt's own qtbase Ukrainian translation
 * file when one can be found. The table is keyed by context and source text, and it answers with
 * an empty string for anything it lacks, which Qt treats as no translation. Install adds the table
 * first and Qt's file after it, so the file is asked first and the table fills its gaps. The
 * destructor takes both back out of the application before they are freed.
 */
#include "app/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// The program's words for what Qt shows on standard buttons and in its file dialog.
class TOwnButtonTexts final : public QTranslator {
public:
    TOwnButtonTexts() {
        const QList<std::pair<const char*, const char*>> buttons = {
            {"OK", "OK"},
            {"Save", "Зберегти"},
            {"Save All", "Зберегти все"},
            {"Open", "Відкрити"},
            {"&Yes", "&Так"},
            {"Yes to &All", "Так для &всіх"},
            {"&No", "&Ні"},
            {"N&o to All", "Н&і для всіх"},
            {"Abort", "Перервати"},
            {"Retry", "Повторити"},
            {"Ignore", "Ігнорувати"},
            {"Close", "Закрити"},
            {"Cancel", "Скасувати"},
            {"Discard", "Не зберігати"},
            {"Help", "Довідка"},
            {"Apply", "Застосувати"},
            {"Reset", "Скинути"},
            {"Restore Defaults", "Відновити типові"},
        };
        for (const auto& [source, text] : buttons)
            texts_.insert(Key("QPlatformTheme", source), QString::fromUtf8(text));
        const QList<std::pair<const char*, const char*>> dialog = {
            {"Look in:", "Папка:"},
            {"File &name:", "&Ім'я файлу:"},
            {"Files of type:", "Тип файлів:"},
            {"&Open", "&Відкрити"},
            {"&Save", "&Зберегти"},
            {"Cancel", "Скасувати"},
            {"&Choose", "&Обрати"},
            {"Back", "Назад"},
            {"Forward", "Вперед"},
            {"Parent Directory", "Батьківська папка"},
            {"Create New Folder", "Створити папку"},
            {"List View", "Список"},
            {"Detail View", "Подробиці"},
            {"Open", "Відкрити"},
            {"Save As", "Зберегти як"},
        };
        for (const auto& [source, text] : dialog)
            texts_.insert(Key("QFileDialog", source), QString::fromUtf8(text));
        // Qt 6 names file kinds in a context its Debian 6.4 translation does not have yet.
        const QList<std::pair<const char*, const char*>> kinds = {
            {"Folder", "Папка"},    {"Drive", "Диск"},       {"Shortcut", "Ярлик"},
            {"Alias", "Псевдонім"}, {"Unknown", "Невідомо"}, {"File", "Файл"},
        };
        for (const auto& [source, text] : kinds)
            texts_.insert(Key("QAbstractFileIconProvider", source), QString::fromUtf8(text));
    }

    // Nothing is loaded into the base QTranslator, which would otherwise report itself empty.
    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char*, int) const override {
        return texts_.value(Key(context, sourceText));
    }

private:
    // The unit separator keeps context and text apart, so "Open" under QPlatformTheme and "Open"
    // under QFileDialog are two keys.
    static QString Key(const char* context, const char* source) {
        return QString::fromLatin1(context) + QLatin1Char('\x1f') + QString::fromUtf8(source);
    }
    QHash<QString, QString> texts_;
};

} // namespace

TQtTranslations::TQtTranslations() = default;

TQtTranslations::~TQtTranslations() {
    // Each translator is removed from the application here, before its unique_ptr frees it after
    // this body.
    if (qt_) QCoreApplication::removeTranslator(qt_.get());
    if (own_) QCoreApplication::removeTranslator(own_.get());
}

QString TQtTranslations::Install(const QString& programDir, TSources sources) {
    // Translators installed later are asked first: Qt's file goes over the program's own button texts.
    if (!own_) {
        own_ = std::make_unique<TOwnButtonTexts>();
        QCoreApplication::installTranslator(own_.get());
    }
    // A call made after Qt's file is already in place returns empty, as does a call with
    // OwnTextsOnly.
    if (qt_ || sources == OwnTextsOnly) return {};
    const QLocale ukrainian(QLocale::Ukrainian, QLocale::Ukraine);
    const QStringList folders = {QDir(programDir).filePath(QStringLiteral("translations")),
                                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    // The program folder's translations come before the system's; the first folder where a qtbase
    // file loads for uk_UA wins, and a translator that fails to load is dropped at continue.
    for (const QString& folder : folders) {
        auto qt = std::make_unique<QTranslator>();
        if (!qt->load(ukrainian, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) continue;
        qt_ = std::move(qt);
        QCoreApplication::installTranslator(qt_.get());
        return folder;
    }
    return {};
}
