// The pages the wizard's flow hides stay out of reach of the keyboard and the mouse, the output commands of
// hidden pages refuse to act, and Escape asks as the window's close button does.
#include "valuation/ui/TFormNGOMain.h"

#include "common/CodePage.h"
#include "common/RecordingSink.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kFlowRefusal =
    QStringLiteral("Дані ділянки ще не застосовані: відкрийте файл ділянки і натисніть "
                   "\"2) Застосувати і розрахувати\". Нічого не записано.");
const QString kCloseQuestion =
    QStringLiteral("Закрити вікно оцінки?\rЗначення, введені та вибрані вручну, не будуть записані у файл.");

class WizardFlowGuard : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.CopyFromProgram("NGO.dat"));
        WriteBytes(dir_.File("POPUL.dat"),
                   ToCp1251(QStringLiteral("Борівська сільська рада\t2140\tс. Борова\r\n")));
    }
    // The fixture with its third line pointing at a line the file does not have.
    QString BrokenFile() {
        QString text = QString::fromUtf8(ReadBytes(TestDataPath("valuation/parcel-6-vertices.xml")));
        const QString line = QStringLiteral("<ULID>3</ULID><FP>3</FP><TP>6</TP>");
        EXPECT_TRUE(text.contains(line));
        text.replace(line, QStringLiteral("<ULID>33</ULID><FP>3</FP><TP>6</TP>"));
        const QString path = dir_.File("broken.xml");
        WriteBytes(path, text.toUtf8());
        return path;
    }
    // A first plot imported and applied, then a second file whose import fails.
    void AppliedThenFailedImport(TFormNGOMain& w) {
        w.InitializeWizard();
        ASSERT_TRUE(
            w.ImportChosenFile(TSourceKind::LandManagement, TestDataPath("valuation/parcel-6-vertices.xml")));
        ASSERT_TRUE(w.ApplyGeneralData()) << sink_.LastText().toStdString();
        w.ShowPage(TNgoPage::End);
        ASSERT_FALSE(w.ImportChosenFile(TSourceKind::LandManagement, BrokenFile()));
    }
    TTestProgramDir dir_;
    TRecordingSink sink_;
};

void Settle() {
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
}

// Every page Ctrl+Tab and Ctrl+Shift+Tab reach from the current one, twice round.
QList<TNgoPage> PagesReachedByKeys(TFormNGOMain& w) {
    QList<TNgoPage> reached;
    for (const Qt::KeyboardModifiers mods :
         {Qt::KeyboardModifiers(Qt::ControlModifier),
          Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)}) {
        for (int i = 0; i < 2 * kNgoPageCount; ++i) {
            QWidget* target = w.PageControl()->currentWidget();
            QTest::keyClick(target ? target : w.PageControl(),
                            mods & Qt::ShiftModifier ? Qt::Key_Backtab : Qt::Key_Tab, mods);
            reached << w.CurrentPage();
        }
    }
    return reached;
}

TEST_F(WizardFlowGuard, HiddenPagesCannotBeShownByKeysOrClicks) {
    const struct {
        const char* state;
        std::function<void(TFormNGOMain&)> prepare;
    } cases[] = {
        {"before any import", [](TFormNGOMain& w) { w.InitializeWizard(); }},
        {"after a failed second import", [this](TFormNGOMain& w) { AppliedThenFailedImport(w); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        TFormNGOMain w;
        c.prepare(w);
        w.show();
        Settle();
        for (const TNgoPage page : PagesReachedByKeys(w))
            EXPECT_TRUE(w.Flow().PageVisible(page)) << NgoPageInfo(page).Caption.toStdString();
        // A click where a hidden page's tab would be, and on every tab there is.
        QTabBar* bar = w.PageControl()->tabBar();
        for (int i = 0; i < kNgoPageCount; ++i) {
            const QRect r = bar->tabRect(i);
            if (r.isValid()) QTest::mouseClick(bar, Qt::LeftButton, {}, r.center());
            EXPECT_TRUE(w.Flow().PageVisible(w.CurrentPage())) << i;
        }
        EXPECT_EQ(w.CurrentPage(), TNgoPage::Start);
        w.hide();
    }
}

// The valuation file's check ("compare"): the map page is hidden after Apply and stays out of reach.
TEST_F(WizardFlowGuard, TheMapPageOfTheCheckIsOutOfReach) {
    const QString path = dir_.File("valuation нго.xml");
    ASSERT_TRUE(QFile::copy(TestDataPath("valuation/compare-two-districts.xml"), path));
    TFormNGOMain w;
    ASSERT_TRUE(w.PrepareCompare(path)) << sink_.LastText().toStdString();
    w.Pages().Start->SetRowValue("NxItemCategory", "200-землі житлової та громадської забудови");
    w.Pages().Start->SetRowValue("NxItemCileve", "02.01");
    ASSERT_TRUE(w.ApplyGeneralData()) << sink_.LastText().toStdString();
    w.show();
    Settle();
    const QList<TNgoPage> reached = PagesReachedByKeys(w);
    EXPECT_FALSE(reached.contains(TNgoPage::Map));
    EXPECT_TRUE(reached.contains(TNgoPage::End));
    w.hide();
}

// After a failed second import the previous plot's end and indexation pages are hidden; their commands, if
// reached at all, refuse instead of acting for the broken file.
TEST_F(WizardFlowGuard, OutputCommandsOfHiddenPagesRefuse) {
    TFormNGOMain w;
    AppliedThenFailedImport(w);
    w.show();
    Settle();
    const struct {
        QPushButton* button;
        std::function<void()> command;
    } commands[] = {
        {w.Pages().End->BCreateFile, [&w] { w.CreateFileCommand(); }},
        {w.Pages().End->BUpdateFile, [&w] { w.UpdateFileCommand(); }},
        {w.Pages().End->BCreateDoc, [&w] { w.CreateDocCommand(); }},
        {w.Pages().Kni->BSaveYearsKni, [&w] { w.Pages().Kni->SaveIndexationList(); }},
        {w.Pages().Kni->BRecalcKni, [&w] { w.Pages().Kni->RecomputeKni(); }},
    };
    for (const auto& [button, command] : commands) {
        SCOPED_TRACE(button->objectName().toStdString());
        // The button cannot be pressed on its hidden page; the command refuses whoever calls it.
        EXPECT_FALSE(button->isEnabled());
        sink_.Clear();
        w.setResult(0);
        command();
        Settle();
        EXPECT_EQ(sink_.Texts(), QStringList{kFlowRefusal});
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.result(), 0);
    }
    EXPECT_FALSE(QFile::exists(dir_.File("YEARS.dat")));
    w.hide();
}

// Escape is the close button: once a plot is in the wizard both ask, "Ні" keeps the wizard open; before any
// import there is nothing to lose and nothing is asked.
TEST_F(WizardFlowGuard, EscapeAsksAsTheCloseButtonDoes) {
    const struct {
        const char* how;
        bool imported;
        TMsgButton answer;
        bool stays;
    } cases[] = {
        {"Escape", true, TMsgButton::No, true},     {"close", true, TMsgButton::No, true},
        {"Escape", true, TMsgButton::Yes, false},   {"close", true, TMsgButton::Yes, false},
        {"Escape", false, TMsgButton::None, false}, {"close", false, TMsgButton::None, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.how) + (c.imported ? " imported" : " empty"));
        TFormNGOMain w;
        w.InitializeWizard();
        if (c.imported) {
            ASSERT_TRUE(w.ImportChosenFile(TSourceKind::LandManagement,
                                           TestDataPath("valuation/parcel-6-vertices.xml")));
        }
        w.show();
        Settle();
        sink_.Clear();
        sink_.answers = {c.answer};
        if (QString::fromLatin1(c.how) == "Escape")
            QTest::keyClick(&w, Qt::Key_Escape);
        else
            w.close();
        Settle();
        EXPECT_EQ(sink_.questions, c.imported ? QStringList{kCloseQuestion} : QStringList{});
        EXPECT_EQ(w.isVisible(), c.stays);
        w.hide();
    }
}

} // namespace
