#pragma once
// Qt's own texts (the standard file dialogs, the buttons of standard dialogs, the context menus of edit
// boxes) in Ukrainian: Qt's translation files from the program folder's "translations" or from the system,
// and underneath them the program's own words for the standard buttons, used wherever a translation file
// lacks one or is not installed.
#include <QString>

#include <memory>

class QTranslator;

class TQtTranslations {
public:
    TQtTranslations();
    ~TQtTranslations(); // removes what it installed
    TQtTranslations(const TQtTranslations&) = delete;
    TQtTranslations& operator=(const TQtTranslations&) = delete;

    enum TSources { QtAndOwnTexts, OwnTextsOnly };
    // Installs the translators into the running application. Returns the folder Qt's Ukrainian translation
    // was loaded from; empty when only the program's own button texts are in force.
    QString Install(const QString& programDir, TSources sources = QtAndOwnTexts);

private:
    std::unique_ptr<QTranslator> own_;
    std::unique_ptr<QTranslator> qt_;
};
