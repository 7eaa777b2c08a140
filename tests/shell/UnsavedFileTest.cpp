// A file that was never saved, or has changes, is not thrown away without a question: closing the program and
// opening another file ask whether to save it ("Так" saves through "Зберегти як", "Ні" discards, "Скасувати"
// keeps everything as it was).
#include "common/GlobalVar.h"
#include "common/RecordingSink.h"
#include "common/ui/ShellPorts.h"
#include "shell/TFormXMLMain.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

struct TQuietMap : TMapViewPort {
    bool IsMapVisible() const override { return false; }
    void ShowMap() override {}
    void CloseMap() override {}
    bool PrepareMapForFile(const QString&) override { return true; }
    void ClearLayers() override {}
    void RefreshMap() override {}
    void SelectMapObject(const QString&, int, int) override {}
    bool BuildMapObjects(ExchangeDocument&) override { return true; }
};

enum class TState { New, Opened, ChangedOnDisk, ChangedOnMap };

class UnsavedFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.CopyFromProgram(QStringLiteral("IN4XMLSchema.xml")));
        first = dir.File(QStringLiteral("перша.xml"));
        second = dir.File(QStringLiteral("друга.xml"));
        ASSERT_TRUE(QFile::copy(TestDataPath(QStringLiteral("shell/valuation-full.xml")), first));
        ASSERT_TRUE(QFile::copy(TestDataPath(QStringLiteral("shell/valuation-full.xml")), second));
        w.SetMapViewPort(&map);
        w.SetSaveAsOperation([this] {
            ++saves;
            return saveSucceeds;
        });
    }

    // The main window holding a file in the given state.
    void Prepare(TState state) {
        w.MarkFileSaved(); // whatever the previous case left goes without a question
        w.File.OpenedFile = first;
        ASSERT_TRUE(w.OpenChosenFile()) << sink.LastText().toStdString();
        switch (state) {
        case TState::New:
            // As the writer of new valuations leaves it: no opened file, a working copy never saved.
            w.File.OpenedFile.clear();
            w.SetFileCaption(QStringLiteral("  Новий файл (не збережений)"));
            w.MarkNewFile();
            break;
        case TState::Opened:
            break;
        case TState::ChangedOnDisk:
            WriteBytes(w.File.WorkingCopy, ReadBytes(w.File.WorkingCopy) + "\n<!-- змінено -->\n");
            break;
        case TState::ChangedOnMap:
            w.MarkFileChanged();
            break;
        }
        sink.Clear();
    }

    TTestProgramDir dir;
    TRecordingSink sink;
    TFormXMLMain w;
    TQuietMap map;
    QString first, second;
    int saves = 0;
    bool saveSucceeds = true;
};

struct TCloseCase {
    const char* name;
    TState state;
    QList<TMsgButton> answers;
    bool saveSucceeds;
    bool asked;
    int saves;
    bool closed;
};

TEST_F(UnsavedFile, ClosingTheProgramAsksFirst) {
    const QList<TCloseCase> cases = {
        {"new, Так, saved", TState::New, {TMsgButton::Yes}, true, true, 1, true},
        {"new, Так, save cancelled or failed", TState::New, {TMsgButton::Yes}, false, true, 1, false},
        {"new, Ні", TState::New, {TMsgButton::No}, true, true, 0, true},
        {"new, Скасувати", TState::New, {TMsgButton::Cancel}, true, true, 0, false},
        {"opened and unchanged", TState::Opened, {}, true, false, 0, true},
        {"working copy changed", TState::ChangedOnDisk, {TMsgButton::Cancel}, true, true, 0, false},
        {"objects moved on the map", TState::ChangedOnMap, {TMsgButton::No}, true, true, 0, true},
    };
    for (const TCloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare(c.state);
        if (HasFatalFailure()) return;
        const QString workingCopy = w.File.WorkingCopy;
        const QString caption = w.FileCaption();
        saves = 0;
        saveSucceeds = c.saveSucceeds;
        sink.answers = c.answers;
        w.show();
        EXPECT_EQ(w.close(), c.closed);
        EXPECT_EQ(saves, c.saves);
        EXPECT_EQ(sink.questions.size(), c.asked ? 1 : 0);
        if (c.asked && !sink.questions.isEmpty()) {
            EXPECT_TRUE(sink.questions.first().contains(
                c.state == TState::New ? QStringLiteral("не збережений") : QStringLiteral("перша.xml")))
                << sink.questions.first().toStdString();
        }
        // Closed: the working folder goes. Kept: everything stays as it was.
        EXPECT_EQ(QFileInfo::exists(workingCopy), !c.closed);
        if (!c.closed) {
            EXPECT_EQ(w.File.WorkingCopy, workingCopy);
            EXPECT_EQ(w.FileCaption(), caption);
            EXPECT_TRUE(w.isVisible());
        }
    }
}

TEST_F(UnsavedFile, SavingClearsTheQuestion) {
    Prepare(TState::New);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(w.HasUnsavedChanges());
    EXPECT_TRUE(w.SaveFileAs());
    EXPECT_FALSE(w.HasUnsavedChanges());
    // Bytes that parse to the same content are no change; a later change of the content is a change again.
    WriteBytes(w.File.WorkingCopy, ReadBytes(w.File.WorkingCopy) + "\n");
    EXPECT_FALSE(w.HasUnsavedChanges());
    QByteArray changed = ReadBytes(w.File.WorkingCopy);
    const qsizetype end = changed.lastIndexOf("</");
    ASSERT_GT(end, 0);
    changed.insert(end, "<Added/>");
    WriteBytes(w.File.WorkingCopy, changed);
    EXPECT_TRUE(w.HasUnsavedChanges());
    // A save that did not happen leaves it unsaved.
    saveSucceeds = false;
    EXPECT_FALSE(w.SaveFileAs());
    EXPECT_TRUE(w.HasUnsavedChanges());
}

struct TOpenCase {
    const char* name;
    TMsgButton answer;
    bool opened;
    int saves;
};

TEST_F(UnsavedFile, OpeningAnotherFileAsksFirst) {
    const QList<TOpenCase> cases = {
        {"Так", TMsgButton::Yes, true, 1},
        {"Ні", TMsgButton::No, true, 0},
        {"Скасувати", TMsgButton::Cancel, false, 0},
    };
    for (const TOpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare(TState::New);
        if (HasFatalFailure()) return;
        const QString workingCopy = w.File.WorkingCopy;
        const QStringList folders =
            QDir(GlobalVar().Settings.TempDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        saves = 0;
        sink.answers = {c.answer};
        w.File.OpenedFile = second;
        EXPECT_EQ(w.OpenChosenFile(), c.opened);
        EXPECT_EQ(sink.questions.size(), 1);
        EXPECT_EQ(saves, c.saves);
        if (c.opened) {
            EXPECT_EQ(w.File.OpenedFile, second);
            EXPECT_FALSE(QFileInfo::exists(workingCopy));
            EXPECT_FALSE(w.HasUnsavedChanges());
        } else {
            // Nothing of the new file was touched, and no folder was made for the other one.
            EXPECT_EQ(w.File.OpenedFile, QString());
            EXPECT_EQ(w.File.WorkingCopy, workingCopy);
            EXPECT_TRUE(QFileInfo::exists(workingCopy));
            EXPECT_EQ(w.FileCaption(), QStringLiteral("  Новий файл (не збережений)"));
            EXPECT_EQ(QDir(GlobalVar().Settings.TempDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                      folders);
            EXPECT_TRUE(w.HasUnsavedChanges());
        }
    }
}

} // namespace
