// Qt's standard dialogs and buttons in Ukrainian: Qt's own translation where it is installed, the program's
// words for the standard buttons where a translation is missing.
#include "app/Translations.h"

#include "support/TestSupport.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Builds a box with only this standard button and returns its caption with the '&' mnemonic
// markers removed, so "&Так" compares as "Так".
QString ButtonText(QDialogButtonBox::StandardButton which) {
    QDialogButtonBox box(which);
    return box.button(which)->text().remove(QLatin1Char('&'));
}

TEST(QtTranslations, StandardButtonsAndTheFileDialogSpeakUkrainian) {
    TTestProgramDir dir;
    // Read before installing, so it can be compared once the translations object has been
    // destroyed at the end of the block.
    const QString before = ButtonText(QDialogButtonBox::Cancel);
    {
        TQtTranslations translations;
        // Returns the folder in which Qt's own translation was found; an empty result means none
        // was loaded.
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
        // Qt's own widgets are required, because the labels and buttons are found as its child
        // objects.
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

// The detail view of the file dialog: Qt writes sizes, kinds and dates with the system locale (the tests run
// under LC_ALL=C.UTF-8, as on a machine with an English or C locale) and words its translation lacks.
TEST(QtTranslations, FileDialogColumnsAreUkrainianUnderAnyLocale) {
    // The file gets 2048 bytes and a fixed modification time, so its size and date columns have
    // known texts to compare.
    TTestProgramDir dir;
    TQtTranslations translations;
    translations.Install(dir.Path());
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Ділянки")));
    WriteBytes(folder.filePath(QStringLiteral("ділянка.xml")), QByteArray(2048, 'x'));
    {
        QFile file(folder.filePath(QStringLiteral("ділянка.xml")));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 12, 14), QTime(9, 30)),
                                     QFileDevice::FileModificationTime));
    }

    QFileDialog dialog(nullptr, QStringLiteral("Відкрити файл"), folder.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    // Shown, so that the file system model starts filling the view.
    dialog.show();
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    QAbstractItemModel* model = view->model();
    const QModelIndex root = view->rootIndex();
    // Returns the texts of the first four columns of the row with this name, or an empty list
    // while that row has not been loaded yet.
    auto row = [&](const QString& name) {
        QStringList texts;
        for (int r = 0; r < model->rowCount(root); ++r)
            if (model->index(r, 0, root).data().toString() == name)
                for (int c = 0; c < 4; ++c)
                    texts << model->index(r, c, root).data().toString();
        return texts;
    };
    // The model fills asynchronously, so the test waits until the file's row is there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return row(QStringLiteral("ділянка.xml")).size() == 4; }));
    const struct {
        const char* name;
        QStringList columns;
    } cases[] = {
        {"ділянка.xml", {"ділянка.xml", "2.0 КБ", "Файл XML", "14.12.2026 09:30"}},
        {"Ділянки", {"Ділянки", "", "Папка"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QTest::qWaitFor([&] { return row(QString::fromUtf8(c.name)).size() == 4; }));
        const QStringList shown = row(QString::fromUtf8(c.name));
        // Only as many columns as a case lists are compared; the folder case gives three, leaving
        // its date unchecked.
        EXPECT_EQ(shown.mid(0, c.columns.size()), c.columns);
    }
    QStringList headers;
    for (int c = 0; c < 4; ++c)
        headers << model->headerData(c, Qt::Horizontal).toString();
    // None of the column headers may stay in English.
    for (const char* english : {"Name", "Size", "Type", "Date Modified", "Kind"})
        EXPECT_FALSE(headers.contains(QString::fromLatin1(english))) << headers.join('|').toStdString();
    dialog.close();
}

TEST(QtTranslations, TheProgramsOwnWordsStandInWithoutQtsTranslation) {
    TTestProgramDir dir;
    TQtTranslations translations;
    // With OwnTextsOnly, no Qt translation folder is used, and the result is empty. The captions
    // below then come from the program's own words, and Ok stays "OK".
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
