// "Вибрати" and "Підготувати ТД" in the window: the check list of sections, its buttons and messages, and
// the documentation built under the wait window and handed to the opener.
#include "app/GlobalVar.h"
#include "common/RecordingSink.h"
#include "documents/Generation.h"
#include "documents/Office.h"
#include "documents/OdfDocument.h"
#include "documents/ui/TFormPrintSelect.h"
#include "documents/ui/TechDocCommand.h"
#include "shell/TFormWait.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QApplication>
#include <QGuiApplication>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

void CopyTemplates(const TTestProgramDir& dir) {
    QDir().mkpath(dir.File(S("Templ")));
    const QDir templates(QStringLiteral(ZEMLYAR_PROGRAM_DIR "/Templ"));
    for (const QString& name : templates.entryList(QDir::Files))
        QFile::copy(templates.filePath(name), dir.File(S("Templ/") + name));
    for (const char* name : {"NGO.dat", "YEARS.dat", "YEARS_SH.dat"})
        dir.CopyFromProgram(QString::fromUtf8(name));
}

QStringList Items(const TFormPrintSelect& f) {
    QStringList out;
    for (int i = 0; i < f.List()->count(); ++i)
        out << f.List()->item(i)->text() + (f.List()->item(i)->checkState() == Qt::Checked ? S(" +") : S(" -"));
    return out;
}

template <typename T> T* Child(const QWidget& w, const char* name) {
    return w.findChild<T*>(QString::fromLatin1(name));
}

} // namespace

TEST(TFormPrintSelect, ListButtonsAndMessages) {
    TTestProgramDir dir;
    TRecordingSink sink;
    QDir().mkpath(dir.File(S("Templ/Старі")));
    for (const char* name : {"Розділ 2 Б.odt", "Розділ 1 А.odt", "~Розділ 1 А.odt", "Розділ 3 Пояснювальна.odt",
                             "Розрахунок Кцп.odt", "Старі/Розділ 9.odt", "Розділ 4.doc"})
        WriteBytes(dir.File(S("Templ/") + S(name)), "x");
    TFormPrintSelect f;
    EXPECT_EQ(f.windowTitle(), S("Вибрати"));
    EXPECT_EQ(Items(f), (QStringList{S("Розділ 1 А.odt +"), S("Розділ 2 Б.odt +"), S("Розділ 3 Пояснювальна.odt +")}));
    struct THint {
        const char* button;
        const char* hint;
    };
    for (const THint& h : {THint{"bSelView", "Поставити галочки всім"}, THint{"bUnSelView", "Зняти галочки всім"},
                           THint{"BUpdate", "Оновити список"}, THint{"BOpenTempl", "Відкрити папку з шаблонами"}}) {
        ASSERT_TRUE(Child<QToolButton>(f, h.button)) << h.button;
        EXPECT_EQ(Child<QToolButton>(f, h.button)->toolTip(), S(h.hint));
    }
    EXPECT_EQ(Child<QPushButton>(f, "BOk")->text(), S("Друк"));
    EXPECT_EQ(Child<QPushButton>(f, "BClose")->text(), S("Скасувати"));

    // Nothing checked: the message, and the dialog stays.
    Child<QToolButton>(f, "bUnSelView")->click();
    EXPECT_TRUE(f.CheckedPaths().isEmpty());
    f.show();
    Child<QPushButton>(f, "BOk")->click();
    EXPECT_EQ(sink.LastText(), S("Не обрано жодного розділу."));
    EXPECT_TRUE(f.isVisible());
    f.List()->item(2)->setCheckState(Qt::Checked);
    f.List()->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(f.CheckedPaths(), (QStringList{dir.File(S("Templ/Розділ 1 А.odt")), dir.File(S("Templ/Розділ 3 Пояснювальна.odt"))}));
    EXPECT_TRUE(HasExplanatory(f.CheckedPaths()));
    Child<QPushButton>(f, "BOk")->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);

    // "Оновити список" reads the folder again, every item checked; the choice is kept between uses.
    WriteBytes(dir.File(S("Templ/Розділ 5 Витяг.odt")), "x");
    Child<QToolButton>(f, "BUpdate")->click();
    EXPECT_EQ(Items(f).size(), 4);
    EXPECT_EQ(Items(f).filter(S(" +")).size(), 4);

    // A double-click on the list accepts as "Друк" does.
    QTimer::singleShot(0, &f, [&f] { emit f.List()->itemDoubleClicked(f.List()->item(1)); });
    QTimer::singleShot(10000, &f, &QDialog::reject); // never hang the run when the list does not react
    QStringList paths;
    bool explanatory = false;
    EXPECT_TRUE(f.Choose(&paths, &explanatory));
    EXPECT_EQ(paths.size(), 4);
    EXPECT_TRUE(explanatory);

    // No section file at all.
    for (const QString& name : QDir(dir.File(S("Templ"))).entryList({S("Розділ*")}, QDir::Files))
        QFile::remove(dir.File(S("Templ/") + name));
    Child<QToolButton>(f, "BUpdate")->click();
    EXPECT_FALSE(f.Choose(&paths, &explanatory));
    EXPECT_EQ(sink.LastText(), S("Розділи не знайдені."));
}

TEST(TFormPrintSelect, PreparedDocumentIsWrittenToTheWorkingFolderAndOpened) {
    TTestProgramDir dir;
    CopyTemplates(dir);
    TRecordingSink sink;
    QStringList opened;
    SetDocumentOpener([&opened](const QString& path) {
        opened << path;
        return opened.size() == 1 ? TOpenedWith::Office : TOpenedWith::Nothing;
    });
    const TPlotRows rows = {{S("NxItemCadnum"), S("0521010100:01:001:0123")},
                            {S("NxItemCategory"), S("200")},
                            {S("NxItemOrganInzhener"), S("Петренко Олег Миколайович")},
                            {S("NxItemOcNdr"), S("550, рядок в табл. № 12 (дод.1)")}};
    const QStringList engineers = {S("Петренко Олег Миколайович/ сертифікат №123 від 01.02.2020р.")};
    TFormWait wait;
    const QString expected = QDir(GlobalVar().Settings.TempDir).filePath(S("ТД 0521010100:01:001:0123.odt"));
    for (int run = 0; run < 2; ++run) {
        QTimer::singleShot(0, [] { Child<QPushButton>(*SharedPrintSelect(), "BOk")->click(); });
        EXPECT_EQ(PrepareTechnicalDocumentation(nullptr, rows, engineers, &wait), expected);
    }
    EXPECT_EQ(opened, (QStringList{expected, expected}));
    // The first run opened it; the second found nothing to open it with and says where the file is.
    EXPECT_EQ(sink.messages.at(0).text, S("Завершено підготовку."));
    EXPECT_EQ(sink.LastText(), S("Документ записано, але програми, щоб його відкрити, не знайдено.\r") + expected);
    EXPECT_EQ(wait.ResultCaption(), S("Технічна документація"));
    TOdfDocument doc;
    ASSERT_TRUE(doc.Load(expected));
    EXPECT_TRUE(doc.PlainText().contains(S("№123 від 01.02.2020р.")));

    // A broken section: the error box names it, nothing is opened, the earlier document stays.
    const QByteArray before = ReadBytes(expected);
    WriteBytes(dir.File(S("Templ/Розділ 2 Завдання на виконання робіт.odt")), "зіпсовано");
    QTimer::singleShot(0, [] { Child<QPushButton>(*SharedPrintSelect(), "BOk")->click(); });
    EXPECT_EQ(PrepareTechnicalDocumentation(nullptr, rows, engineers, &wait), QString());
    EXPECT_EQ(sink.messages.last().caption, S("Технічна документація"));
    EXPECT_TRUE(sink.LastText().startsWith(S("Помилка заповнення розділу \"Розділ 2 Завдання на виконання робіт.odt\".\r")))
        << sink.LastText().toStdString();
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(ReadBytes(expected), before);
    SetDocumentOpener({});
}

// Pictures for docs/screenshots (scripts/screenshots): "Вибрати" and the first pages of a document.
TEST(TFormPrintSelect, Screenshots) {
    const QString shots = qEnvironmentVariable("ZEMLYAR_SCREENSHOT_DIR");
    if (shots.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "screenshots are taken by scripts/screenshots";
    TTestProgramDir dir;
    CopyTemplates(dir);
    TFormPrintSelect f;
    f.List()->item(4)->setCheckState(Qt::Unchecked);
    f.show();
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    EXPECT_TRUE(f.grab().save(shots + S("/print-select.png")));
}
