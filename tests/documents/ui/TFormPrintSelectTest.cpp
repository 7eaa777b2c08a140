// "Вибрати" and "Підготувати ТД" in the window: the check list of sections, its buttons and messages, and
// the documentation built under the wait window and handed to the opener.
#include "documents/ui/TFormPrintSelect.h"
#include "common/GlobalVar.h"
#include "common/RecordingSink.h"
#include "common/ShellOpener.h"
#include "common/ui/TFormWait.h"
#include "data/SqlHelpers.h"
#include "data/TFormMain.h"
#include "documents/DocumentFolder.h"
#include "documents/Generation.h"
#include "documents/OdfDocument.h"
#include "documents/Office.h"
#include "documents/ui/TechDocCommand.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "support/StatusAssert.h"
#include <sys/stat.h>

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
        out << f.List()->item(i)->text() +
                   (f.List()->item(i)->checkState() == Qt::Checked ? S(" +") : S(" -"));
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
    for (const char* name :
         {"Розділ 2 Б.odt", "Розділ 1 А.odt", "~Розділ 1 А.odt", "Розділ 3 Пояснювальна.odt",
          "Розрахунок Кцп.odt", "Старі/Розділ 9.odt", "Розділ 4.doc"})
        WriteBytes(dir.File(S("Templ/") + S(name)), "x");
    TFormPrintSelect f;
    EXPECT_EQ(f.windowTitle(), S("Вибрати"));
    EXPECT_EQ(Items(f),
              (QStringList{S("Розділ 1 А.odt +"), S("Розділ 2 Б.odt +"), S("Розділ 3 Пояснювальна.odt +")}));
    struct THint {
        const char* button;
        const char* hint;
    };
    for (const THint& h :
         {THint{"bSelView", "Поставити галочки всім"}, THint{"bUnSelView", "Зняти галочки всім"},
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
    EXPECT_EQ(f.CheckedPaths(), (QStringList{dir.File(S("Templ/Розділ 1 А.odt")),
                                             dir.File(S("Templ/Розділ 3 Пояснювальна.odt"))}));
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

// The document goes to the chosen documentation folder under "ТД <number> (id N).odt"; a second run never
// writes over the first (which LibreOffice may still hold open) but takes " (2)"; the final message names
// the file and "Так" opens its folder.
TEST(TFormPrintSelect, PreparedDocumentGoesToTheDocumentationFolderUnderAFreshName) {
    TTestProgramDir dir;
    CopyTemplates(dir);
    TRecordingSink sink;
    QStringList opened;
    SetDocumentOpener([&opened](const QString& path) {
        opened << path;
        return opened.size() == 1 ? TOpenedWith::Office : TOpenedWith::Nothing;
    });
    QStringList shown;
    const TShellOpener previousShell = SetShellOpener([&shown](const QString& path) {
        shown << path;
        return true;
    });
    const QString folder = dir.File(S("Мої документи/Zemlyar"));
    ASSERT_TRUE(SetDocumentationFolder(GlobalVar().Settings.IniFile, folder));
    const TPlotRecord rows = {{&TPlotRecord::Cadnum, S("0521010100:01:001:0123")},
                              {&TPlotRecord::Category, S("200")},
                              {&TPlotRecord::Organisation, S("ТОВ \"Земпроект\"")},
                              {&TPlotRecord::Engineer, S("Петренко Олег Миколайович")},
                              {&TPlotRecord::Customer, S("Вінницька міська рада")},
                              {&TPlotRecord::ContractNumber, S("15/26")},
                              {&TPlotRecord::ContractDate, S("2026-01-10")},
                              {&TPlotRecord::Nrd, S("550, рядок в табл. № 12 (дод.1)")}};
    const QStringList engineers = {S("Петренко Олег Миколайович/ сертифікат №123 від 01.02.2020р.")};
    TFormWait wait;
    const QStringList expected = {QDir(folder).filePath(S("ТД 0521010100-01-001-0123 (id 7).odt")),
                                  QDir(folder).filePath(S("ТД 0521010100-01-001-0123 (id 7) (2).odt"))};
    sink.answers = {TMsgButton::No, TMsgButton::Yes};
    for (int run = 0; run < 2; ++run) {
        QTimer::singleShot(0, [] { Child<QPushButton>(*SharedPrintSelect(), "BOk")->click(); });
        EXPECT_EQ(PrepareTechnicalDocumentation(nullptr, rows, engineers, 7, &wait), expected.at(run));
        EXPECT_EQ(Child<QLineEdit>(*SharedPrintSelect(), "EDocFolder")->text(),
                  QDir::toNativeSeparators(folder));
    }
    EXPECT_EQ(opened, expected);
    // No question about blanks; the final message names the file each time (and why the plot, which has
    // no exchange file, has no plan); "Так" opened the folder.
    const QString done =
        S("Завершено підготовку.\rПлан ділянки не побудовано: у даних ділянки не вказано файл "
          "обміну з її координатами.");
    EXPECT_EQ(sink.questions, (QStringList{DocumentWrittenText(done, expected.at(0)),
                                           DocumentWrittenText(done, expected.at(1))}));
    EXPECT_EQ(shown, QStringList{folder});
    // The second run found nothing to open the document with and says where the file is.
    EXPECT_EQ(sink.LastText(),
              S("Документ записано, але програми, щоб його відкрити, не знайдено.\r") + expected.at(1));
    EXPECT_EQ(wait.ResultCaption(), S("Технічна документація"));
    TOdfDocument doc;
    ASSERT_TRUE(doc.Load(expected.at(0)));
    EXPECT_TRUE(doc.PlainText().contains(S("№123 від 01.02.2020р.")));

    // The document is made for the user like any new file (the umask decides), not for its owner alone.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(QFileInfo(expected.at(0)).permissions().testFlag(QFileDevice::ReadOther),
              (mask & S_IROTH) == 0);
    EXPECT_EQ(QFileInfo(expected.at(0)).permissions().testFlag(QFileDevice::ReadGroup),
              (mask & S_IRGRP) == 0);

    // "Так" on a desktop without a file manager says so and names the folder.
    SetShellOpener([](const QString&) { return false; });
    sink.answers = {TMsgButton::Yes};
    QTimer::singleShot(0, [] { Child<QPushButton>(*SharedPrintSelect(), "BOk")->click(); });
    const QString third = PrepareTechnicalDocumentation(nullptr, rows, engineers, 7, &wait);
    EXPECT_EQ(third, QDir(folder).filePath(S("ТД 0521010100-01-001-0123 (id 7) (3).odt")));
    EXPECT_EQ(sink.messages.last().kind, TMsgKind::Warning);
    EXPECT_EQ(sink.LastText(), FolderNotOpenedText(folder));
    QFile::remove(third);

    // A broken section: the error box names it, nothing is opened or written, the earlier documents stay.
    const QByteArray before = ReadBytes(expected.at(0));
    WriteBytes(dir.File(S("Templ/Розділ 2 Завдання на виконання робіт.odt")), "зіпсовано");
    QTimer::singleShot(0, [] { Child<QPushButton>(*SharedPrintSelect(), "BOk")->click(); });
    EXPECT_EQ(PrepareTechnicalDocumentation(nullptr, rows, engineers, 7, &wait), QString());
    EXPECT_EQ(sink.messages.last().caption, S("Технічна документація"));
    EXPECT_TRUE(sink.LastText().startsWith(
        S("Помилка заповнення розділу \"Розділ 2 Завдання на виконання робіт.odt\".\r")))
        << sink.LastText().toStdString();
    EXPECT_EQ(opened.size(), 3);
    EXPECT_EQ(ReadBytes(expected.at(0)), before);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
    SetDocumentOpener({});
    SetShellOpener(previousShell);
}

// Blank particulars: the user is told which, and decides. "Скасувати" builds nothing; "Так" takes the
// executor from the plot's exchange file into the organisation table and the plot, and the document has it.
TEST(TFormPrintSelect, BlankParticularsAreOfferedFromTheExchangeFile) {
    TTestProgramDir dir;
    CopyTemplates(dir);
    ASSERT_TRUE(dir.CopyFromProgram(S("ref.db")));
    TRecordingSink sink;
    TFormMain data{GlobalVar().Settings};
    ASSERT_TRUE(data.OpenDatabases()) << sink.LastText().toStdString();
    ASSERT_TRUE(Succeeded(RunSql(data.ADOQueryRef, S("DELETE FROM ліцензіати"), false, false)));
    QStringList opened;
    SetDocumentOpener([&opened](const QString& path) {
        opened << path;
        return TOpenedWith::Office;
    });
    ASSERT_TRUE(SetDocumentationFolder(GlobalVar().Settings.IniFile, dir.File(S("Документи"))));
    const QString exchange = TestDataPath(S("valuation/parcel-6-vertices.xml"));
    const TPlotRecord rows = {{&TPlotRecord::Cadnum, S("0521010100:01:001:0123")},
                              {&TPlotRecord::Category, S("200")},
                              {&TPlotRecord::File, exchange},
                              {&TPlotRecord::Nrd, S("550, рядок в табл. № 12 (дод.1)")}};
    TFormWait wait;
    SharedPrintSelect()->UpdateList(); // the shared dialog may still list another test's folder
    QTimer guard;                      // never hang the run when the sections dialog is shown by mistake
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (SharedPrintSelect()->isVisible()) SharedPrintSelect()->reject();
    });
    guard.start(5000);

    sink.answers = {TMsgButton::Cancel};
    EXPECT_EQ(PrepareTechnicalDocumentation(nullptr, rows, {}, 3, &wait), QString());
    ASSERT_EQ(sink.questions.size(), 1);
    EXPECT_TRUE(sink.questions.at(0).startsWith(S("У документації будуть порожні місця: не заповнено "
                                                  "виконавець, інженер, сертифікат інженера, замовник, "
                                                  "договір.")))
        << sink.questions.at(0).toStdString();
    EXPECT_TRUE(sink.questions.at(0).contains(exchange));
    EXPECT_TRUE(opened.isEmpty());

    sink.Clear();
    sink.answers = {TMsgButton::Yes, TMsgButton::No};
    std::optional<TPlotRecord> changed;
    QTimer::singleShot(0, [] { Child<QPushButton>(*SharedPrintSelect(), "BOk")->click(); });
    const QString out = PrepareTechnicalDocumentation(nullptr, rows, {}, 3, &wait, &changed);
    ASSERT_FALSE(out.isEmpty()) << sink.LastText().toStdString();
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->Organisation, S("ТОВ «Умовне землевпорядне бюро»"));
    EXPECT_EQ(changed->Engineer, S("Гончаренко Тетяна Григорівна"));
    EXPECT_EQ(changed->OrganisationHeadPost, S("Директор"));
    ASSERT_TRUE(RunSql(data.ADOQueryRef, S("SELECT * FROM ліцензіати"), true, true));
    EXPECT_EQ(data.ADOQueryRef.FieldText(S("виконавець_сертиф_номер")), S("16915"));
    data.ADOQueryRef.Close();
    TOdfDocument doc;
    ASSERT_TRUE(doc.Load(out));
    const QString text = doc.PlainText(true);
    EXPECT_TRUE(text.contains(S("ТОВАРИСТВО З ОБМЕЖЕНОЮ ВІДПОВІДАЛЬНІСТЮ"))) << text.toStdString();
    EXPECT_TRUE(text.contains(S("№16915 від 10.04.2013р."))) << text.toStdString();

    // The same executor again: not added a second time; a plot without an exchange file is only told.
    sink.Clear();
    sink.answers = {TMsgButton::Yes, TMsgButton::No};
    QTimer::singleShot(0, [] { Child<QPushButton>(*SharedPrintSelect(), "BOk")->click(); });
    EXPECT_FALSE(PrepareTechnicalDocumentation(nullptr, rows, {}, 3, &wait).isEmpty());
    ASSERT_TRUE(RunSql(data.ADOQueryRef, S("SELECT COUNT(*) AS n FROM ліцензіати"), true, true));
    EXPECT_EQ(data.ADOQueryRef.FieldText(S("n")), S("1"));
    data.ADOQueryRef.Close();
    TPlotRecord noFile = rows;
    noFile.File.clear();
    sink.Clear();
    sink.answers = {TMsgButton::Cancel};
    EXPECT_EQ(PrepareTechnicalDocumentation(nullptr, noFile, {}, 3, &wait), QString());
    ASSERT_EQ(sink.questions.size(), 1);
    EXPECT_TRUE(sink.questions.at(0).contains(S("OK — готувати документацію так;")))
        << sink.questions.at(0).toStdString();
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
