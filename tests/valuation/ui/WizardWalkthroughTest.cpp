// The whole wizard as an engineer uses it: a land-management file opened and applied, every page visited
// with "Далі", one coefficient overridden by clicking another row, the calculation following it, the end
// page filled and "Створити XML" handing the valuation to the main window, which writes the new file.
#include "valuation/ui/TFormNGOMain.h"

#include "common/CodePage.h"
#include "common/NumberFormat.h"
#include "common/RecordingSink.h"
#include "common/TextHelpers.h"
#include "exchange/ExchangeDocument.h"
#include "map/ui/TFormMapView.h"
#include "mapexchange/ui/TFormMapFileView.h"
#include "shell/MapSaveCommands.h"
#include "shell/TFormXMLMain.h"
#include "support/TestSupport.h"
#include "valuation/CoefficientRules.h"
#include "valuation/ui/NgoCommands.h"
#include "valuation/ui/TCoefPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Pumps the event queue twenty times so that events posted by a click, such as a page change or a
// recalculation, are handled before the test reads the widgets.
void Settle() {
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
}

// Returns the first push button under the page whose caption is exactly "Далі", or nullptr when
// the page has none; the walk through the pages reports that nullptr with the page's caption.
QPushButton* NextButton(TFormNGOMain& w, TNgoPage page) {
    for (QPushButton* b : w.Page(page)->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Далі")) return b;
    return nullptr;
}

// Typing, as the keyboard sends it (Cyrillic letters included).
void TypeInto(QLineEdit* e, const QString& text) {
    e->setFocus();
    // Selecting everything makes the first typed character replace whatever the wizard already put
    // in the field.
    e->selectAll();
    for (const QChar c : text) {
        // Each character goes as a key press with Qt::Key_unknown and the character as its text,
        // which QLineEdit inserts as typed input, unlike setText; no releases are sent.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(e, &press);
    }
}

// Splits on '\n' only and returns the first line that begins with start; with no such line it
// returns an empty string.
QString LineStartingWith(const QString& text, const QString& start) {
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.startsWith(start)) return line;
    return {};
}

// Returns the text of the first element of that name anywhere in the document (XPath "//name"); a
// missing element gives an empty string, while a file that does not load gives "(unreadable)".
QString ElementText(const QString& file, const QString& name) {
    ExchangeDocument doc;
    if (!doc.LoadFromFile(file)) return QStringLiteral("(unreadable)");
    const std::string n = name.toStdString();
    const pugi::xpath_node found = doc.DocumentElement().select_node(("//" + n).c_str());
    return QString::fromUtf8(found.node().text().get());
}

// Each test gets a program folder with the valuation table, the exchange schema and a one-line
// POPUL.dat written in windows-1251, tab-separated and ending in CR LF.
class WizardWalkthrough : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"NGO.dat", "IN4XMLSchema.xml"})
            ASSERT_TRUE(dir_.CopyFromProgram(QString::fromLatin1(name))) << name;
        WriteBytes(dir_.File("POPUL.dat"), ToCp1251("Борівська сільська рада\t2140\tс. Борова\r\n"));
    }
    // Clears the new-valuation handler after every test, so that no handler set during one test
    // reaches the next.
    void TearDown() override { SetNewValuationHandler({}); }
    TTestProgramDir dir_;
    // Records every message and question; tests read LastText, count questions and preset answers
    // for the questions to come.
    TRecordingSink sink_;
};

TEST_F(WizardWalkthrough, FromTheSourceFileToTheNewValuationFile) {
    TFormXMLMain main;
    TFormMapFileView view;
    view.PrecisionClass = [] { return 4; };
    // The main window gets the map view and the NGO commands, so that NewValuationCommand later
    // turns the wizard's result into the main window's working copy, which the test then checks.
    main.SetMapViewPort(&view);
    RegisterNgoCommands(main);

    TFormNGOMain w;
    w.InitializeWizard();
    w.show();
    Settle();
    ASSERT_TRUE(
        w.ImportChosenFile(TSourceKind::LandManagement, TestDataPath("valuation/parcel-6-vertices.xml")))
        << sink_.LastText().toStdString();
    // Applying the general data must raise no message and must move to the first page after
    // "Старт".
    QTest::mouseClick(w.Pages().Start->BApplyZagalni, Qt::LeftButton);
    Settle();
    ASSERT_TRUE(sink_.messages.isEmpty()) << sink_.LastText().toStdString();
    ASSERT_EQ(w.CurrentPage(), TNgoPage::Nrd);

    // "Далі" from page to page: every page after "Старт", in the order of the tabs.
    QList<TNgoPage> visited{w.CurrentPage()};
    QString calculation;
    // Each step asserts that the page has a "Далі" button and that clicking it changes the page,
    // so a page that goes nowhere fails at once instead of looping forever. The Kni memo is saved
    // on the way for the comparison after the override.
    while (w.CurrentPage() != TNgoPage::End) {
        const TNgoPage here = w.CurrentPage();
        if (here == TNgoPage::Kni) calculation = w.Pages().Kni->MemoCalculation->toPlainText();
        QPushButton* next = NextButton(w, here);
        ASSERT_NE(next, nullptr) << NgoPageInfo(here).Caption.toStdString();
        QTest::mouseClick(next, Qt::LeftButton);
        Settle();
        ASSERT_NE(w.CurrentPage(), here) << NgoPageInfo(here).Caption.toStdString();
        visited << w.CurrentPage();
    }
    // Expects the pages from Nrd to kNgoPageCount - 1 in enum order, with End last; this relies on
    // each tab index equalling its TNgoPage value, as the setCurrentIndex calls below do too.
    QList<TNgoPage> all;
    for (int i = static_cast<int>(TNgoPage::Nrd); i < kNgoPageCount; ++i)
        all << static_cast<TNgoPage>(i);
    EXPECT_EQ(visited, all);
    const QString km2Before = LineStartingWith(calculation, QStringLiteral("Км2="));
    const QString totalBefore = LineStartingWith(calculation, QStringLiteral("ОЦІНКА="));
    // Without a real Km2 line, the inequality checked after the override would prove nothing.
    ASSERT_FALSE(km2Before.isEmpty()) << calculation.toStdString();

    // Back to "Км2" by its tab, and another row with another value chosen by a click on its check box.
    w.PageControl()->setCurrentIndex(static_cast<int>(TNgoPage::Km2));
    Settle();
    TCoefPage* km2 = w.Pages().CoefOf(TNgoPage::Km2);
    ASSERT_NE(km2, nullptr);
    QTableView* grid = km2->Grid();
    const TCoefficientTable& table = *km2->Table();
    const std::optional<TTableCell> chosenCell = w.Session.ChosenCell(table);
    const int chosen = chosenCell ? chosenCell->Row : -1;
    const int valueColumn = ValueColumn(table);
    // Picks the first row, other than the chosen one, that the filter shows and whose value is a
    // number differing from the chosen value; for example, with row 2 chosen at "1.2", a hidden
    // row 0 and row 1 at "1.0", it picks row 1.
    int other = -1;
    for (int r = 0; r < table.RowCount() && other < 0; ++r)
        if (r != chosen && km2->Filter()->IsRowShown(r) &&
            table.Cell(r, valueColumn) != table.Cell(chosen, valueColumn) &&
            IsNumberText(table.Cell(r, valueColumn)))
            other = r;
    ASSERT_GE(other, 0);
    // The grid shows the table through a TChoiceCheckLook model; FromTable maps the table's
    // column-0 index to the grid's index of that row's check box.
    const QModelIndex box = qobject_cast<TChoiceCheckLook*>(grid->model())->FromTable(table.index(other, 0));
    // Scrolling first keeps visualRect inside the viewport, so the click lands on the check box.
    grid->scrollTo(box);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(box).center());
    Settle();
    const QString km2Value = table.Cell(other, valueColumn);
    EXPECT_EQ(w.Pages().ResultsOf(TNgoPage::Km2)->Value(TCoefficient::Km2)->text(), km2Value);
    // The results panel shows the row number starting at 1: a click on row 4 shows "5".
    EXPECT_EQ(w.Pages().ResultsOf(TNgoPage::Km2)->Row(TCoefficient::Km2)->text(), QString::number(other + 1));

    // The calculation follows when its page is shown again.
    w.PageControl()->setCurrentIndex(static_cast<int>(TNgoPage::Kni));
    Settle();
    calculation = w.Pages().Kni->MemoCalculation->toPlainText();
    EXPECT_NE(LineStartingWith(calculation, QStringLiteral("Км2=")), km2Before);
    EXPECT_NE(LineStartingWith(calculation, QStringLiteral("ОЦІНКА=")), totalBefore);

    // "Завершення": the engineer types what the file cannot give and creates the file; the agro group
    // left at "-" is asked for first.
    w.PageControl()->setCurrentIndex(static_cast<int>(TNgoPage::End));
    Settle();
    TypeInto(w.Pages().End->EFileTerrID, QStringLiteral("UA32060050000030591"));
    TypeInto(w.Pages().End->EFileApproveBy, QStringLiteral("Фастівська районна рада"));
    TypeInto(w.Pages().End->EFileApproveNo, QStringLiteral("17"));
    w.findChild<QCheckBox*>("CBBlockCreateTerrZona")->setChecked(false);
    const QString km2InSummary = w.Pages().End->SummaryEdit(TCoefficient::Km2)->text();
    // Compared as numbers because the summary's text and the table cell's text need not be
    // formatted alike.
    EXPECT_EQ(ParseNumber(km2InSummary, nullptr), ParseNumber(km2Value, nullptr));
    QString asked, askedOnStore;
    int pageAsked = -1, pageAskedOnStore = -1;
    // exec() blocks until the wizard closes, so the clicks are queued with a zero timer to run
    // inside its modal loop. With the agro group unset, both "Зберегти діл." and "Створити XML"
    // must name the missing field and switch to the Agro page; the third click, made after cell
    // (0,1) is set, must end exec with WriteFile.
    QTimer::singleShot(0, &w, [&] {
        QTest::mouseClick(w.Pages().End->BCreateDoc, Qt::LeftButton); // "Зберегти діл." asks the same
        askedOnStore = sink_.LastText();
        pageAskedOnStore = w.PageControl()->currentIndex();
        // Cleared so that LastText after the next click holds only what that click said.
        sink_.Clear();
        w.PageControl()->setCurrentIndex(static_cast<int>(TNgoPage::End));
        QTest::mouseClick(w.Pages().End->BCreateFile, Qt::LeftButton);
        asked = sink_.LastText();
        pageAsked = w.PageControl()->currentIndex();
        sink_.Clear();
        w.Session.Agro.SetCell(0, 1, QStringLiteral("49"));
        QTest::mouseClick(w.Pages().End->BCreateFile, Qt::LeftButton);
    });
    ASSERT_EQ(WizardResultOf(w.exec()), TWizardResult::WriteFile) << sink_.LastText().toStdString();
    // The two lines of the message are separated by '\r'.
    EXPECT_EQ(asked, QStringLiteral("Не визначені необхідні дані.\rПоле: Код агрогрупи"));
    EXPECT_EQ(pageAsked, static_cast<int>(TNgoPage::Agro));
    EXPECT_EQ(askedOnStore, asked);
    EXPECT_EQ(pageAskedOnStore, static_cast<int>(TNgoPage::Agro));
    ASSERT_EQ(NewValuationCommand(&w), TWizardResult::WriteFile);

    // The main window holds the new file with the overridden coefficient.
    ASSERT_TRUE(QFileInfo::exists(main.File.WorkingCopy)) << sink_.LastText().toStdString();
    // Compared as text: the file must carry Km2 just as the end page's summary shows it.
    EXPECT_EQ(ElementText(main.File.WorkingCopy, QStringLiteral("Km2")), km2InSummary);
    EXPECT_EQ(ElementText(main.File.WorkingCopy, QStringLiteral("CodeAgroGroup")), QStringLiteral("49"));
    EXPECT_EQ(ElementText(main.File.WorkingCopy, QStringLiteral("TerritorialZoneID")),
              QStringLiteral("UA32060050000030591"));
    EXPECT_FALSE(main.NavigatorLines().isEmpty());
    EXPECT_EQ(main.FileCaption(), QStringLiteral("  Новий файл (не збережений)"));

    // Closing the program with the new file asks first: "Скасувати" keeps it open.
    const QString target = dir_.File(QStringLiteral("збережена нго.xml"));
    // The save-as step is replaced by SaveAsCommand with a chooser that ignores its argument and
    // always returns target, so no dialog opens.
    main.SetSaveAsOperation(
        [&] { return SaveAsCommand(main, view, [&target](const QString&) { return target; }); });
    main.show();
    QString workingCopy = main.File.WorkingCopy;
    sink_.Clear();
    // "Скасувати" on the close question: close() must fail after exactly one question, leaving the
    // working copy and the window.
    sink_.answers = {TMsgButton::Cancel};
    EXPECT_FALSE(main.close());
    EXPECT_EQ(sink_.questions.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(workingCopy));
    EXPECT_TRUE(main.isVisible());

    // Another new valuation over it: "Скасувати" keeps the first file, "Ні" replaces it unsaved.
    sink_.answers = {TMsgButton::Cancel};
    ASSERT_EQ(NewValuationCommand(&w), TWizardResult::WriteFile);
    EXPECT_EQ(sink_.questions.size(), 2);
    EXPECT_EQ(main.File.WorkingCopy, workingCopy);
    EXPECT_TRUE(QFileInfo::exists(workingCopy));
    sink_.answers = {TMsgButton::No};
    ASSERT_EQ(NewValuationCommand(&w), TWizardResult::WriteFile);
    EXPECT_EQ(sink_.questions.size(), 3);
    EXPECT_FALSE(QFileInfo::exists(workingCopy));
    workingCopy = main.File.WorkingCopy;
    ASSERT_TRUE(QFileInfo::exists(workingCopy));
    EXPECT_FALSE(QFileInfo::exists(target));

    // "Так": saved through "Зберегти як", then the program closes and the working folder goes.
    sink_.answers = {TMsgButton::Yes};
    EXPECT_TRUE(main.close());
    EXPECT_EQ(sink_.questions.size(), 4);
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_EQ(ElementText(target, QStringLiteral("Km2")), km2InSummary);
    EXPECT_FALSE(QFileInfo::exists(workingCopy));
}

} // namespace
