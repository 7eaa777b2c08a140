// The whole program as it starts, driven by its own commands: the plot plan exported from the map after every
// way a file reaches the map, the map's messages kept above the structure check's findings, and edits undone
// back to the saved state asking nothing when the program ends.
#include "app/ui/AppWindows.h"
#include "app/ui/Startup.h"
#include "common/CodePage.h"
#include "common/GlobalVar.h"
#include "common/RecordingSink.h"
#include "common/ui/TFormLogDlg.h"
#include "documents/DocumentFolder.h"
#include "exchange/ExchangePaths.h"
#include "exchange/XmlEditorRows.h"
#include "exchange/ui/TFormEditXML.h"
#include "map/ui/TMapCanvas.h"
#include "mapexchange/ExchangeLayers.h"
#include "mapexchange/ui/TFormMapFileView.h"
#include "shell/MapSaveCommands.h"
#include "shell/TFormXMLMain.h"
#include "support/TestSupport.h"
#include "valuation/ui/ModalScript.h"
#include "valuation/ui/TFormNGOMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kPlotFile = QStringLiteral("map/canvas/three-neighbours-valuation.xml");
const QString kSourceFile = QStringLiteral("valuation/parcel-6-vertices.xml");

void Settle(int ms = 50) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Runs the event loop until the script has run and no modal window is left (at most 60 s).
void RunScript(TModalScript& script) {
    script.Start();
    QElapsedTimer t;
    t.start();
    while ((!script.Done() || QApplication::activeModalWidget()) && t.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    Settle();
}

class MapOfTheOpenFile : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"ref.db", "IN4XMLSchema.xml", "IN4XMLSchema.names", "IN4XMLSchemaD.names",
                                 "IN4XMLSchema.xsd", "testerxml", "NGO.dat"})
            ASSERT_TRUE(dir.CopyFromProgram(QString::fromLatin1(name))) << name;
        QFile::setPermissions(dir.File("testerxml"),
                              QFile::permissions(dir.File("testerxml")) | QFile::ExeOwner);
        WriteBytes(dir.File("POPUL.dat"),
                   ToCp1251(QStringLiteral("Борівська сільська рада\t2140\tс. Борова\r\n")));
        auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        ASSERT_TRUE(RunStartup(*app, dir.File("zemlyar"), windows));
        sink = std::make_unique<TRecordingSink>(); // after the start-up, which installs the message boxes
        main = windows.FormXMLMain;
        view = qobject_cast<TFormMapFileView*>(windows.FormMapView);
        ASSERT_NE(view, nullptr);
        view->PrecisionClass = [] { return 4; };
        main->show();
    }
    void TearDown() override {
        sink.reset();
        ShutdownWindows(windows);
    }

    // A copy of a fixture in the test's folder (opened files get their working folders beside the program).
    QString Copy(const QString& fixture, const QString& name) {
        const QString path = dir.File(name);
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(TestDataPath(fixture), path));
        return path;
    }

    // "Відкрити XML з НГО" (Ctrl+O) with the file chosen in its dialog; then whatever else the script holds.
    void OpenWithTheDialog(const QString& path, TModalScript& script) {
        AnswerTheOpenDialog(path, script);
        RunOpenCommand(script);
    }
    // The open dialog's step of a script: the file chosen.
    static void AnswerTheOpenDialog(const QString& path, TModalScript& script) {
        script.On("OpenDialogXML", [path](QWidget* top) {
            auto* dlg = qobject_cast<QFileDialog*>(top);
            ASSERT_NE(dlg, nullptr);
            // The dialog leaves the name box as it is while the box has the focus, which it gets as soon as
            // the dialog is activated: take the focus away so that the chosen file is the one opened.
            if (QWidget* focus = dlg->focusWidget()) focus->clearFocus();
            dlg->selectFile(path);
            ASSERT_EQ(dlg->selectedFiles(), QStringList{path});
            static_cast<QDialog*>(dlg)->accept();
        });
    }
    void RunOpenCommand(TModalScript& script) {
        QTimer::singleShot(0, main, [this] { main->Action(QStringLiteral("ACT_OPEN_FILE_NGO"))->trigger(); });
        RunScript(script);
    }

    // The wizard's part of a new valuation: the source imported (unless the command did it), applied, the
    // end page filled and "Створити XML" pressed.
    void CreateInTheWizard(TModalScript& script) {
        script.On("TFormNGOMain", [this](QWidget* top) {
            auto* w = qobject_cast<TFormNGOMain*>(top);
            ASSERT_NE(w, nullptr);
            if (!w->Flow().ApplyEnabled()) {
                ASSERT_TRUE(w->ImportChosenFile(TSourceKind::LandManagement, TestDataPath(kSourceFile)))
                    << sink->LastText().toStdString();
            }
            ASSERT_TRUE(w->ApplyGeneralData()) << sink->LastText().toStdString();
            w->Session.Agro.SetCell(0, 1, QStringLiteral("49")); // the agro group, as chosen on its page
            w->ShowPage(TNgoPage::End);
            w->Pages().End->EFileTerrID->setText(QStringLiteral("UA32060050000030591"));
            w->Pages().End->EFileApproveBy->setText(QStringLiteral("Фастівська районна рада"));
            w->Pages().End->EFileApproveNo->setText(QStringLiteral("17"));
            w->findChild<QCheckBox*>("CBBlockCreateTerrZona")->setChecked(false);
            Later([w] { w->Pages().End->BCreateFile->click(); });
        });
    }

    // "Експорт плану…" of the map view to a PDF: whether it was written, and the path it proposed.
    bool ExportPlan(const QString& out, QString* proposed) {
        view->AskPlanFile = [&](const QString& p) {
            *proposed = p;
            return out;
        };
        view->AskPlanScale = [] { return std::optional<int>(0); };
        QAction* act = view->findChild<QAction*>(QStringLiteral("cmdExportPlan"));
        if (!act) return false;
        act->trigger();
        return QFile::exists(out) && ReadBytes(out).startsWith("%PDF-");
    }

    TTestProgramDir dir;
    std::unique_ptr<TRecordingSink> sink;
    TAppWindows windows;
    TFormXMLMain* main = nullptr;
    TFormMapFileView* view = nullptr;
};

// After each way the map gets a file, "Експорт плану…" writes that file's plan and proposes its name from
// the cadastral number in the documents folder.
TEST_F(MapOfTheOpenFile, ThePlanIsExportedAfterEveryWayTheMapIsFilled) {
    const QString plot = Copy(kPlotFile, QStringLiteral("ділянка нго.xml"));
    const QString source = Copy(kSourceFile, QStringLiteral("земельна.xml"));
    const QString saved = dir.File(QStringLiteral("збережена нго.xml"));
    main->SetSaveAsOperation(
        [this, saved] { return SaveAsCommand(*main, *view, [saved](const QString&) { return saved; }); });
    const QString plotName = QStringLiteral("План 3211900000-05-013-0011.pdf");
    // A new valuation file holds no cadastral number (the wizard keeps it for the plot database only).
    const QString sourceName = QStringLiteral("План ділянки.pdf");
    const struct {
        const char* way;
        std::function<void()> open;
        QString proposedName;
    } cases[] = {
        {"a valuation file with the open dialog",
         [&] {
             TModalScript script;
             OpenWithTheDialog(plot, script);
         },
         plotName},
        {"a valuation file named on the command line", [&] { main->OpenDroppedFiles({plot}); }, plotName},
        {"a new valuation from the wizard",
         [&] {
             sink->answers = {TMsgButton::No}; // the file open before is dropped
             TModalScript script;
             CreateInTheWizard(script);
             QTimer::singleShot(0, main, [this] { main->Action(QStringLiteral("ACT_NEW_NGO"))->trigger(); });
             RunScript(script);
         },
         sourceName},
        {"the new valuation after \"Зберегти як\"",
         [&] { main->Action(QStringLiteral("ACT_SAVE_XML_NGO"))->trigger(); }, sourceName},
        {"a land-management file opened and taken to the wizard",
         [&] {
             sink->answers = {TMsgButton::Yes}; // start a valuation from it
             // The open dialog comes first; the wizard starts after the open command has returned.
             TModalScript script;
             AnswerTheOpenDialog(source, script);
             CreateInTheWizard(script);
             RunOpenCommand(script);
             // A new valuation, not the file saved before.
             EXPECT_EQ(main->FileOnDisk(), QString());
         },
         sourceName},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        c.open();
        ASSERT_TRUE(main->HasWorkingCopy(true)) << sink->Texts().join("\n").toStdString();
        sink->Clear();
        const QString out = dir.File(QStringLiteral("план %1.pdf").arg(++n));
        QString proposed;
        EXPECT_TRUE(ExportPlan(out, &proposed)) << sink->Texts().join("\n").toStdString();
        EXPECT_TRUE(sink->messages.isEmpty()) << sink->Texts().join("\n").toStdString();
        EXPECT_EQ(proposed, QDir(DocumentationFolder(GlobalVar().Settings.IniFile)).filePath(c.proposedName));
        // Whatever answers a case left unused do not reach the next one.
        sink->answers.clear();
    }
    EXPECT_TRUE(QFile::exists(saved));
}

// A district whose line the Polyline block lacks: opening logs why its boundary is missing, the structure
// check adds its findings below with the count just above them, and a finding still jumps to its line.
TEST_F(MapOfTheOpenFile, OpeningKeepsTheMapsMessagesAboveTheFindings) {
    QByteArray text = ReadBytes(TestDataPath(kPlotFile));
    const qsizetype district = text.indexOf("<DistrictNumber>1</DistrictNumber>");
    ASSERT_GE(district, 0);
    const qsizetype ulid = text.indexOf("<ULID>", district);
    const qsizetype end = text.indexOf("</ULID>", ulid);
    ASSERT_GT(end, ulid);
    text.replace(ulid, end - ulid, "<ULID>999");
    const int ulidLine = int(text.left(ulid).count('\n')) + 1;
    const QString path = dir.File(QStringLiteral("без лінії нго.xml"));
    WriteBytes(path, text);

    TModalScript script;
    OpenWithTheDialog(path, script);
    ASSERT_TRUE(main->HasWorkingCopy(true));
    const QStringList lines = windows.FormLogDlg->Lines();
    const QString geometry =
        QStringLiteral("Неможливо створити межі (Блок Оц.район)Не знайдено лінію ULID=999 у блоці Polyline");
    const qsizetype geometryRow = lines.indexOf(geometry);
    qsizetype countRow = -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(QStringLiteral("Знайдено помилок: "))) countRow = i;
    ASSERT_GE(geometryRow, 0) << lines.join("\n").toStdString();
    ASSERT_GT(countRow, geometryRow) << lines.join("\n").toStdString();
    EXPECT_EQ(lines[countRow], QStringLiteral("Знайдено помилок: %1").arg(lines.size() - countRow - 1));
    const QString finding =
        QStringLiteral("Стр№ %1: Елемент 'ULID': лінію ULID=999 не знайдено у блоці Polyline.").arg(ulidLine);
    const qsizetype findingRow = lines.indexOf(finding);
    ASSERT_GT(findingRow, countRow) << lines.join("\n").toStdString();

    // The opening's message and the count are no findings; the finding opens the editor at its element.
    sink->Clear();
    for (const qsizetype row : {geometryRow, countRow}) {
        windows.FormLogDlg->SelectRow(int(row));
        windows.FormLogDlg->FindSelectedInEditor();
        EXPECT_FALSE(windows.FormEditXML->isVisible()) << row;
    }
    windows.FormLogDlg->SelectRow(int(findingRow));
    windows.FormLogDlg->FindSelectedInEditor();
    ASSERT_TRUE(windows.FormEditXML->isVisible());
    const TNodeRec* rec = windows.FormEditXML->Model()->Record(windows.FormEditXML->SelectedIndex());
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(ElementPathOf(rec->Node).last(), QStringLiteral("ULID"));
    EXPECT_TRUE(sink->messages.isEmpty()) << sink->Texts().join("\n").toStdString();
}

// A node moved on the map or a value changed in the XML editor and saved, then undone: the file is as it was
// and quitting asks nothing; left in place, quitting asks.
TEST_F(MapOfTheOpenFile, AnEditUndoneAsksNothingOnQuit) {
    auto moveNode = [this] {
        view->resize(1000, 700);
        view->ShowMap();
        Settle();
        view->ZoomToLayer(kLayerOcRaion);
        Settle();
        TMapLayer* plotLayer = view->FindLayer(kLayerOcDilanka);
        ASSERT_TRUE(plotLayer && plotLayer->FeatureCount() > 0);
        TMapCanvas* canvas = view->Canvas();
        view->SetNodeEditing(true);
        const QPointF from = canvas->MapToScreen(plotLayer->FeatureAt(0).Parts[0][0]);
        const QPointF to = from + QPointF(15, 10);
        for (const auto& [type, at, button, buttons] :
             {std::tuple{QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::MouseButtons(Qt::LeftButton)},
              std::tuple{QEvent::MouseMove, from + QPointF(5, 5), Qt::NoButton,
                         Qt::MouseButtons(Qt::LeftButton)},
              std::tuple{QEvent::MouseMove, to, Qt::NoButton, Qt::MouseButtons(Qt::LeftButton)},
              std::tuple{QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::MouseButtons(Qt::NoButton)}}) {
            QMouseEvent e(type, at, canvas->mapToGlobal(at), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(canvas, &e);
        }
        view->SetNodeEditing(false);
        ASSERT_EQ(view->UndoStack()->count(), 1) << "the node was not moved";
    };
    auto undoOnMap = [this] { view->Action(QStringLiteral("cmdUndo"))->trigger(); };
    auto editAndSave = [this] {
        TFormEditXML* editor = windows.FormEditXML;
        const QString date = QStringLiteral("AdditionalPart\\ServiceInfo\\FileID\\FileDate");
        ASSERT_TRUE(main->ShowInEditor(date));
        ASSERT_TRUE(editor->SelectElementPath(SplitPath(date)));
        editor->SelectIndex(editor->Model()->index(0, 0, editor->SelectedIndex()), false);
        editor->ValueEdit()->setText(QStringLiteral("08.03.2024"));
        ASSERT_TRUE(editor->SaveEnabled());
        editor->SaveCommand();
    };
    auto undoInEditorAndSave = [this] {
        TFormEditXML* editor = windows.FormEditXML;
        editor->UndoAction()->trigger();
        ASSERT_TRUE(editor->SaveEnabled());
        editor->SaveCommand();
    };
    const struct {
        const char* what;
        std::function<void()> edit, undo;
        bool asked;
    } cases[] = {
        {"a node moved and undone", moveNode, undoOnMap, false},
        {"a node moved", moveNode, [] {}, true},
        {"a value saved from the editor, undone and saved", editAndSave, undoInEditorAndSave, false},
        {"a value saved from the editor", editAndSave, [] {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = Copy(kPlotFile, QStringLiteral("ділянка нго.xml"));
        sink->answers = {TMsgButton::No};
        ASSERT_EQ(main->OpenDroppedFiles({path}), path);
        ASSERT_TRUE(main->HasWorkingCopy(true));
        c.edit();
        c.undo();
        if (HasFatalFailure()) return;
        sink->Clear();
        sink->answers = {TMsgButton::Cancel};
        main->Action(QStringLiteral("ACT_EXIT"))->trigger();
        Settle();
        EXPECT_EQ(sink->questions.size(), c.asked ? 1 : 0) << sink->questions.join("\n").toStdString();
        EXPECT_EQ(main->isVisible(), c.asked);
        main->show();
        sink->answers.clear();
        windows.FormEditXML->SetSaveEnabled(false);
        windows.FormEditXML->close();
    }
}

} // namespace
