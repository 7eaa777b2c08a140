// Qt's standard dialogs and buttons in Ukrainian: Qt's own translation where it is installed, the program's
// words for the standard buttons where a translation is missing.
#include "app/Translations.h"

#include "support/TestSupport.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

QString ButtonText(QDialogButtonBox::StandardButton which) {
    QDialogButtonBox box(which);
    return box.button(which)->text().remove(QLatin1Char('&'));
}

TEST(QtTranslations, StandardButtonsAndTheFileDialogSpeakUkrainian) {
    TTestProgramDir dir;
    const QString before = ButtonText(QDialogButtonBox::Cancel);
    {
        TQtTranslations translations;
        const QString folder = translations.Install(dir.Path());
        // scripts/setup installs Qt's Ukrainian translation; the program uses it.
        EXPECT_FALSE(folder.isEmpty());
        const struct {
            QDialogButtonBox::StandardButton button;
            const char* text;
        } cases[] = {
            {QDialogButtonBox::Cancel, "Скасувати"},
            {QDialogButtonBox::Yes, "Так"},
            {QDialogButtonBox::No, "Ні"},
            {QDialogButtonBox::Save, "Зберегти"},
            {QDialogButtonBox::Open, "Відкрити"},
        };
        for (const auto& c : cases)
            EXPECT_EQ(ButtonText(c.button), QString::fromUtf8(c.text)) << c.text;

        // The file dialog of the program (Qt's own widgets, not the system's).
        QFileDialog dialog(nullptr, QStringLiteral("Відкрити файл"), dir.Path());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        QStringList labels;
        for (const QLabel* l : dialog.findChildren<QLabel*>())
            labels << l->text();
        EXPECT_FALSE(labels.contains(QStringLiteral("Look in:"))) << labels.join('|').toStdString();
        EXPECT_FALSE(labels.contains(QStringLiteral("Files of type:"))) << labels.join('|').toStdString();
        QStringList buttons;
        for (const QPushButton* b : dialog.findChildren<QPushButton*>())
            buttons << b->text().remove(QLatin1Char('&'));
        EXPECT_TRUE(buttons.contains(QStringLiteral("Скасувати"))) << buttons.join('|').toStdString();
    }
    // Removed with the object: the other tests see Qt as it was.
    EXPECT_EQ(ButtonText(QDialogButtonBox::Cancel), before);
}

TEST(QtTranslations, TheProgramsOwnWordsStandInWithoutQtsTranslation) {
    TTestProgramDir dir;
    TQtTranslations translations;
    EXPECT_EQ(translations.Install(dir.Path(), TQtTranslations::OwnTextsOnly), QString());
    const struct {
        QDialogButtonBox::StandardButton button;
        const char* text;
    } cases[] = {
        {QDialogButtonBox::Cancel, "Скасувати"},
        {QDialogButtonBox::Yes, "Так"},
        {QDialogButtonBox::No, "Ні"},
        {QDialogButtonBox::Close, "Закрити"},
        {QDialogButtonBox::Save, "Зберегти"},
        {QDialogButtonBox::Ok, "OK"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ButtonText(c.button), QString::fromUtf8(c.text)) << c.text;
}

} // namespace
