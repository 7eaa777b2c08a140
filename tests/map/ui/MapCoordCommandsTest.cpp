/*
 * Tests the coordinate commands of a map file view: building objects from typed or pasted pairs,
 * importing text, GeoJSON and IN4 files, undoing and redoing those edits, the transformation
 * dialog with its profiles, and exports that the imports read back. The fixture loads and shows a
 * map, then registers the commands with a TFormCK63. It replaces the file dialog with a lambda
 * that records each folder and filter list and answers with nextPath and nextFilter. A test sets
 * those fields, fires a menu item through Trigger, and reads the result from the temporary layer's
 * selection with Selected. Modal dialogs are driven by callbacks queued through WhenShown before
 * the command that opens them.
 */
#include "map/ui/MapCoordCommands.h"
#include "map/ui/MapStyleEditors.h"

#include "common/CodePage.h"
#include "common/GlobalVar.h"
#include "common/Ini.h"
#include "common/NumberFormat.h"
#include "common/RecordingSink.h"
#include "common/Settings.h"
#include "map/CoordTransform.h"
#include "map/CoordinateFormats.h"
#include "map/ui/MapViewFixture.h"
#include "map/ui/TFormCK63.h"
#include "map/ui/TFormGeoBuildManual.h"
#include "map/ui/TFormMapView.h"
#include "map/ui/TMapCanvas.h"
#include "mapexchange/ExchangeLayers.h"
#include "mapexchange/MapObjectsFromExchange.h"
#include "mapexchange/ui/TFormMapFileView.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <pugixml.hpp>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

// Runs a local event loop for `ms` milliseconds instead of sleeping, so pending paint and layout
// events are handled before a widget is grabbed.
void Wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs `act` on the dialog once it is shown modally.
template <class Dialog> void WhenShown(std::function<void(Dialog*)> act) {
    // A zero-delay timer fires only once an event loop runs again. For a modal dialog that is the
    // dialog's own exec loop, so by then the dialog is the active modal widget. WhenShown must
    // therefore be called before the action that opens the dialog.
    QTimer::singleShot(0, [act] {
        auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!d) {
            ADD_FAILURE() << "no dialog";
            // Closing whatever modal widget is open ends its exec loop, so a wrong dialog fails
            // the test instead of hanging it.
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
            return;
        }
        act(d);
    });
}

// Types into a cell through the grid's own editor, as a user does.
void TypeIntoCell(QTableWidget* grid, int row, int column, const QString& text) {
    grid->setCurrentCell(row, column);
    // editItem needs an item to edit, and an untouched cell has none.
    if (!grid->item(row, column)) grid->setItem(row, column, new QTableWidgetItem);
    grid->editItem(grid->item(row, column));
    // The open editor is found as a visible QLineEdit child of the grid; if several are visible,
    // the last one found is used.
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : grid->findChildren<QLineEdit*>())
        if (e->isVisible()) editor = e;
    // ASSERT inside a void helper only returns from the helper; the calling test goes on.
    ASSERT_NE(editor, nullptr);
    // Selecting all first makes the typed text replace the cell's old value instead of being
    // appended to it.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    // Return commits the editor's text to the item, and processEvents delivers that commit before
    // the caller reads the grid.
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
}

class MapCoordCommands : public ::testing::Test {
protected:
    // The map is loaded and shown before the commands are registered. The TFormCK63 has the view
    // as its Qt parent, so it is destroyed with the view and is never deleted here.
    void SetUp() override {
        view = std::make_unique<TFormMapFileView>();
        ASSERT_NO_FATAL_FAILURE(LoadThreeNeighbours(*view));
        view->resize(1100, 750);
        view->ShowMap();
        QApplication::processEvents();
        ck63 = new TFormCK63(view.get());
        RegisterCoordinateCommands(*view, ck63);
        temp = view->FindLayer(kLayerTemporary);
        ASSERT_NE(temp, nullptr);
        // A point of the plot: inside the map's bounds.
        const TMapLayer* plot = view->FindLayer(kLayerOcDilanka);
        // The first node of the plot's first feature anchors every test coordinate, so offsets of
        // a few tens of units stay inside the map's bounds.
        origin = plot->Feature(plot->KeyAt(0)).Parts[0][0];
        // Each call of the file dialog records its folder and filters. An empty nextPath acts as
        // Cancel. A nextFilter of -1 leaves the filter index as the command set it.
        SetCoordFileDialog(
            [this](QWidget*, const QString& folder, const QStringList& filters, int* index, QString* path) {
                dialogFolders << folder;
                dialogFilters << filters;
                if (nextPath.isEmpty()) return false;
                *path = nextPath;
                if (nextFilter >= 0) *index = nextFilter;
                return true;
            });
    }
    // An empty hook is set back so later tests get the default file dialog.
    void TearDown() override { SetCoordFileDialog({}); }

    // Finds the item by its exact text in the menu of the cmdGetCoord action and fires it. FAIL
    // and ASSERT here only leave Trigger, so the test continues and reports the failure.
    void Trigger(const QString& item) {
        QMenu* menu = view->Action(QStringLiteral("cmdGetCoord"))->menu();
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions())
            if (a->text() == item) {
                a->trigger();
                return;
            }
        FAIL() << "no menu item " << item.toStdString();
    }
    // Formats a point offset from the origin with two decimals. For example, with origin (100,
    // 200), P(50, 0) gives "150.00,200.00".
    QString P(double dx, double dy, QChar sep = ',') const {
        return QString::number(origin.x + dx, 'f', 2) + sep + QString::number(origin.y + dy, 'f', 2);
    }
    // Writes the bytes into the test program folder and returns the full path, usually stored in
    // nextPath for the next import.
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.File(name);
        WriteBytes(path, bytes);
        return path;
    }
    // Copies the features selected on the temporary layer. The tests rely on each command
    // selecting what it added.
    std::vector<TMapFeature> Selected() const {
        std::vector<TMapFeature> f;
        for (TFeatureKey k : temp->Selection())
            f.push_back(temp->Feature(k));
        return f;
    }

    // The members are destroyed in reverse order, so the view goes before the recording sink and
    // the test folder.
    TTestProgramDir dir;
    TRecordingSink sink;
    std::unique_ptr<TFormMapView> view;
    TFormCK63* ck63 = nullptr;
    TMapLayer* temp = nullptr;
    TMapPoint origin;
    QString nextPath;
    int nextFilter = -1;
    QStringList dialogFolders;
    QList<QStringList> dialogFilters;
};

// One run of the dialog goes through three attempts. The first "Ок" hits a cell that is not a
// number, the second has only two points, and the third has three good rows and is accepted.
TEST_F(MapCoordCommands, BuildsAPolygonFromTypedPairsAfterTheChecks) {
    // First "Ок" with two rows: refused, the dialog stays; then a bad cell; then three good rows.
    int round = 0;
    WhenShown<TFormGeoBuildManual>([&](TFormGeoBuildManual* d) {
        EXPECT_EQ(d->windowTitle(), "Побудова за координатами");
        EXPECT_EQ(d->ComboBoxAction->currentText(), "Багатокутник");
        QTableWidget* g = d->ListPolygonXY;
        // The x is typed with "," as its decimal separator to check that the dialog reads it as
        // ".".
        TypeIntoCell(g, 0, 0, QString::number(origin.x + 1, 'f', 2).replace('.', ','));
        TypeIntoCell(g, 0, 1, QString::number(origin.y + 1, 'f', 2));
        QTest::mouseClick(d->BAdd, Qt::LeftButton);
        EXPECT_EQ(g->currentRow(), 1);
        TypeIntoCell(g, 1, 0, QString::number(origin.x + 30, 'f', 2));
        TypeIntoCell(g, 1, 1, "x");
        // A refused "Ок" leaves the dialog open, reports the error and puts the current cell on
        // the bad value, here row 1, column 1.
        QTest::mouseClick(d->BOk, Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(sink.LastText(), "Значення має бути дійсним числом.");
        EXPECT_EQ(g->currentRow(), 1);
        EXPECT_EQ(g->currentColumn(), 1);
        TypeIntoCell(g, 1, 1, QString::number(origin.y + 1, 'f', 2));
        QTest::mouseClick(d->BOk, Qt::LeftButton);
        EXPECT_EQ(sink.LastText(), "Для побудови багатокутника необхідно не менше трьох точок.");
        // round is checked after the command returns, which shows that the callback got as far as
        // the third attempt.
        ++round;
        QTest::mouseClick(d->BAdd, Qt::LeftButton);
        TypeIntoCell(g, 2, 0, QString::number(origin.x + 15, 'f', 2));
        TypeIntoCell(g, 2, 1, QString::number(origin.y + 25, 'f', 2));
        QTest::mouseClick(d->BOk, Qt::LeftButton);
    });
    Trigger("Побудувати по координатам");
    EXPECT_EQ(round, 1);
    const auto features = Selected();
    ASSERT_EQ(features.size(), 1u);
    EXPECT_EQ(features[0].Type, TFeatureType::Region);
    ASSERT_EQ(features[0].Parts.size(), 1u);
    // A closed triangle of four nodes; the typed "," became the decimal point.
    const TMapPoints& ring = features[0].Parts[0];
    // Three typed nodes plus the first one repeated to close the ring.
    ASSERT_EQ(ring.size(), 4u);
    // The expected value goes through the same two-decimal text and back to a double, so exact
    // equality holds.
    EXPECT_EQ(ring[0], TMapPoint(std::stod(QString::number(origin.x + 1, 'f', 2).toStdString()),
                                 std::stod(QString::number(origin.y + 1, 'f', 2).toStdString())));
    EXPECT_EQ(ring[3], ring[0]);
    // The new region lies inside the view's visible bounds.
    EXPECT_TRUE(view->View().Bounds().Contains(features[0].Bounds()));
}

TEST_F(MapCoordCommands, PastesGeodeticPairsAndBuildsAPolygonOrPointsOrALine) {
    TFormGeoBuildManual* d = GeoBuildManualDialog(*view);
    QClipboard* clip = QApplication::clipboard();
    clip->setText(QString());
    QTest::mouseClick(d->BPasteClipboard, Qt::LeftButton);
    EXPECT_EQ(sink.LastText(), "Буфер пустий");
    clip->setText("незрозуміле");
    QTest::mouseClick(d->BPasteClipboard, Qt::LeftButton);
    EXPECT_EQ(sink.LastText(), "Неможливо визначити формат буферу. Приклад: 1000.00,1000.00");
    clip->setText("1,1\n2,2\n1e400,3\n");
    QTest::mouseClick(d->BPasteClipboard, Qt::LeftButton);
    EXPECT_TRUE(sink.LastText().contains("Рядок 3: \"1e400\"")) << sink.LastText().toStdString();

    // Northing first ("Геодезичні"); ";" separated, as in the first line of the clipboard text.
    auto swapped = [this](double dx, double dy) {
        return QString::number(origin.y + dy, 'f', 2) + ";" + QString::number(origin.x + dx, 'f', 2);
    };
    clip->setText(swapped(0, 0) + "\r\n" + swapped(40, 0) + "\r\n" + swapped(40, 40) + "\r\n");
    QTest::mouseClick(d->BPasteClipboard, Qt::LeftButton);
    ASSERT_EQ(d->Rows().size(), 3);
    // Row 1 comes from swapped(40, 0), so its first column is the origin's y with no offset.
    EXPECT_EQ(d->Rows()[1].first, QString::number(origin.y, 'f', 2));
    // The last test comment says the map point takes x from the second column and y from the
    // first; the EXPECTs below check exactly that.
    d->ComboBoxCoordType->setCurrentIndex(1);
    // One case for each action on the same three pasted rows. Points give one object per row,
    // while a region or a line gives one object.
    const struct {
        int action;
        int objects;
        TFeatureType type;
    } cases[] = {{TFormGeoBuildManual::ActionRegion, 1, TFeatureType::Region},
                 {TFormGeoBuildManual::ActionPoint, 3, TFeatureType::Point},
                 {TFormGeoBuildManual::ActionLine, 1, TFeatureType::Line}};
    // The dialog keeps its rows between runs, so each case only changes the action and presses
    // "Ок".
    for (const auto& c : cases) {
        d->ComboBoxAction->setCurrentIndex(c.action);
        WhenShown<TFormGeoBuildManual>(
            [](TFormGeoBuildManual* dlg) { QTest::mouseClick(dlg->BOk, Qt::LeftButton); });
        Trigger("Побудувати по координатам");
        const auto features = Selected();
        ASSERT_EQ(static_cast<int>(features.size()), c.objects) << c.action;
        EXPECT_EQ(features[0].Type, c.type);
        // The map point x = the second column, y = the first.
        EXPECT_EQ(features[0].Parts[0][0].x, std::stod(QString::number(origin.x, 'f', 2).toStdString()));
        EXPECT_EQ(features[0].Parts[0][0].y, std::stod(QString::number(origin.y, 'f', 2).toStdString()));
    }
    // 1 region + 3 points + 1 line = 5. This also shows that the temporary layer started empty.
    EXPECT_EQ(temp->FeatureCount(), 5);

    // A first pair outside the bounds builds nothing.
    d->SetRows({{"1", "1"}, {"2", "1"}, {"2", "2"}});
    d->ComboBoxCoordType->setCurrentIndex(0);
    WhenShown<TFormGeoBuildManual>(
        [](TFormGeoBuildManual* dlg) { QTest::mouseClick(dlg->BOk, Qt::LeftButton); });
    Trigger("Побудувати по координатам");
    EXPECT_EQ(sink.LastText(), kCoordMsgOutOfBounds);
    EXPECT_EQ(temp->FeatureCount(), 5);
}

TEST_F(MapCoordCommands, ImportsTextGeoJsonAndIn4Files) {
    // Text: the chosen layout, two rings, the folder remembered.
    nextPath = Write("ring.txt", (P(0, 0) + "\r\n" + P(50, 0) + "\r\n" + P(50, 50) + "\r\n-99999,0\r\n" +
                                  P(10, 10) + "\r\n" + P(20, 10) + "\r\n" + P(15, 20) + "\r\n")
                                     .toLatin1());
    nextFilter = CoordLayoutXY - 1;
    Trigger("Імпорт з текстового файлу");
    ASSERT_EQ(Selected().size(), 1u) << sink.LastText().toStdString();
    EXPECT_EQ(Selected()[0].Parts.size(), 2u);
    // The text import offers five filters; the chosen one sets the column layout.
    EXPECT_EQ(dialogFilters.last().size(), 5);
    // The folder of the imported file is stored under the import's dialog tag.
    EXPECT_EQ(ReadDialogFolder(kDialogTagTextImport), QFileInfo(nextPath).absolutePath());
    EXPECT_TRUE(view->View().Bounds().Contains(Selected()[0].Bounds())) << "zoomed to the selection";

    // A broken fifth line: nothing more on the map, the line named.
    nextFilter = -1;
    nextPath = Write("broken.txt",
                     (P(0, 0) + "\n" + P(1, 0) + "\n" + P(1, 1) + "\n" + P(0, 1) + "\nNaN,1\n").toLatin1());
    Trigger("Імпорт з текстового файлу");
    EXPECT_TRUE(sink.LastText().startsWith("Операція: Створення нового об'єкту\rПомилка: Рядок 5:"))
        << sink.LastText().toStdString();
    EXPECT_EQ(temp->FeatureCount(), 1);

    // GeoJSON features with their properties in PARAM1, PARAM2.
    const QString json =
        QStringLiteral(
            R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"name":"Ділянка","n":7},)"
            R"("geometry":{"type":"MultiPolygon","coordinates":[[[[%1],[%2],[%3],[%1]]]]}}]})")
            .arg(P(0, 0), P(60, 0), P(60, 60));
    nextPath = Write("a.geojson", json.toUtf8());
    Trigger("Імпорт з JSON");
    ASSERT_EQ(Selected().size(), 1u) << sink.LastText().toStdString();
    const TFeatureKey jsonKey = temp->Selection().front();
    EXPECT_EQ(temp->Dataset().Text(jsonKey, "PARAM1"), "Ділянка");
    EXPECT_EQ(temp->Dataset().Text(jsonKey, "PARAM2"), "7");
    EXPECT_EQ(ReadDialogFolder(kDialogTagJsonImport), QFileInfo(nextPath).absolutePath());

    // IN4 in windows-1251: X is the northing.
    const QString in4 =
        QStringLiteral("BL,DS=\"1234567890\",SD=\"01\"\r\nSR,SC=\"0120034\",AD=\"вул. Садова, 5\"\r\n"
                       "N=1,X=%1,Y=%2\r\nN=2,X=%1,Y=%3\r\nN=3,X=%4,Y=%3\r\n")
            .arg(origin.y, 0, 'f', 2)
            .arg(origin.x, 0, 'f', 2)
            .arg(origin.x + 30, 0, 'f', 2)
            .arg(origin.y + 30, 0, 'f', 2);
    // The IN4 file is written in windows-1251, and the Cyrillic address must come back unchanged.
    nextPath = Write("a.in4", ToCp1251(in4));
    Trigger("Імпорт діл. з IN4");
    ASSERT_EQ(Selected().size(), 1u) << sink.LastText().toStdString();
    const TFeatureKey in4Key = temp->Selection().front();
    // PARAM1 joins DS, SD and SC in that order: "1234567890" + "01" + "0120034".
    EXPECT_EQ(temp->Dataset().Text(in4Key, "PARAM1"), "1234567890010120034");
    EXPECT_EQ(temp->Dataset().Text(in4Key, "PARAM2"), "вул. Садова, 5");
    EXPECT_EQ(temp->Feature(in4Key).Parts[0][1].x,
              std::stod(QString::number(origin.x + 30, 'f', 2).toStdString()));
    // One object each from the text, JSON and IN4 imports.
    EXPECT_EQ(temp->FeatureCount(), 3);

    // A node that cannot be read is skipped, the plot imported and the skip shown after it.
    nextPath = Write("skip.in4", in4.toUtf8() + "N=4,X=abc,Y=1\r\n");
    sink.Clear();
    Trigger("Імпорт діл. з IN4");
    ASSERT_EQ(Selected().size(), 1u) << sink.LastText().toStdString();
    EXPECT_EQ(temp->FeatureCount(), 4);
    EXPECT_EQ(sink.LastText(), "Пропущено вузлів, координати яких не прочитано: 1 (рядки 6).");

    // Nothing in the file; a file that cannot be read.
    nextPath = Write("empty.in4", "# nothing\r\n");
    Trigger("Імпорт діл. з IN4");
    EXPECT_EQ(sink.LastText(), "Об'єкти не знайдено.");
    // A path that does not exist gives an open error quoting the path.
    nextPath = dir.File("missing.json");
    Trigger("Імпорт з JSON");
    EXPECT_EQ(sink.LastText(), "Помилка відкриття файлу \"" + nextPath + "\".");
    // Cancelled: nothing shown.
    nextPath.clear();
    sink.Clear();
    Trigger("Імпорт з JSON");
    EXPECT_TRUE(sink.messages.isEmpty());
    // Every file here was written into the test folder, so the remembered folder handed to the
    // dialog is that folder.
    EXPECT_EQ(dialogFolders.last(), dir.Path()) << "the dialog starts in the remembered folder";
}

// A device or a pipe chosen as a coordinate file is refused at once with its name: neither read without end
// (a device) nor waited on (a pipe nobody writes to), and nothing reaches the map.
TEST_F(MapCoordCommands, DevicesAndPipesAreNoCoordinateFiles) {
    const QString pipe = dir.File("pipe.json");
    // A FIFO with no writer; opening it for reading would block, so a refusal by name is the only
    // way this loop can finish.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const int before = temp->FeatureCount();
    // Three imports times two paths gives six runs. Each must name the path in its message and
    // leave the object count as it was.
    for (const char* item : {"Імпорт з текстового файлу", "Імпорт з JSON", "Імпорт діл. з IN4"})
        for (const QString& path : {QStringLiteral("/dev/zero"), pipe}) {
            SCOPED_TRACE(std::string(item) + " " + path.toStdString());
            nextPath = path;
            sink.Clear();
            Trigger(QString::fromUtf8(item));
            EXPECT_TRUE(sink.LastText().contains(CoordinateFileNotAFile(path)))
                << sink.LastText().toStdString();
            EXPECT_EQ(temp->FeatureCount(), before);
        }
}

// Each import and the construction by coordinates is one edit of the map named in the menu: undone, its
// objects go with their values; redone, they come back as they were.
TEST_F(MapCoordCommands, ImportsAreUndoneAndRedone) {
    QAction* undo = view->Action(QStringLiteral("cmdUndo"));
    QAction* redo = view->Action(QStringLiteral("cmdRedo"));
    // A text snapshot of the temporary layer's objects, used to compare the state before, after
    // undo and after redo, values included.
    auto objects = [this] { return MapLayersState(view->Map(), {kLayerTemporary}); };
    const QString json =
        QStringLiteral(R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"n":7},)"
                       R"("geometry":{"type":"MultiPolygon","coordinates":[[[[%1],[%2],[%3],[%1]]]]}}]})")
            .arg(P(0, 0), P(60, 0), P(60, 60));
    const QString in4 =
        QStringLiteral("BL,DS=\"1234567890\",SD=\"01\"\r\nSR,SC=\"0120034\",AD=\"вул. Садова\"\r\n"
                       "N=1,X=%1,Y=%2\r\nN=2,X=%1,Y=%3\r\nN=3,X=%4,Y=%3\r\n")
            .arg(origin.y, 0, 'f', 2)
            .arg(origin.x, 0, 'f', 2)
            .arg(origin.x + 30, 0, 'f', 2)
            .arg(origin.y + 30, 0, 'f', 2);
    // Each case sets up its input, names the menu item and the undo entry, and gives how many
    // objects it adds. Building two point rows adds 2.
    struct TCase {
        QString item;
        std::function<void()> prepare;
        QString entry;
        int added;
    };
    const std::vector<TCase> cases = {
        {"Імпорт з текстового файлу",
         [&] {
             nextPath =
                 Write("ring.txt", (P(0, 0) + "\r\n" + P(50, 0) + "\r\n" + P(50, 50) + "\r\n").toLatin1());
             nextFilter = CoordLayoutXY - 1;
         },
         "імпорт координат з текстового файлу", 1},
        {"Імпорт з JSON", [&] { nextPath = Write("a.geojson", json.toUtf8()); }, "імпорт координат з JSON",
         1},
        {"Імпорт діл. з IN4", [&] { nextPath = Write("a.in4", ToCp1251(in4)); }, "імпорт ділянки з IN4", 1},
        {"Побудувати по координатам",
         [&] {
             TFormGeoBuildManual* d = GeoBuildManualDialog(*view);
             d->ComboBoxCoordType->setCurrentIndex(0);
             d->ComboBoxAction->setCurrentIndex(TFormGeoBuildManual::ActionPoint);
             d->SetRows({{QString::number(origin.x + 1, 'f', 2), QString::number(origin.y + 1, 'f', 2)},
                         {QString::number(origin.x + 5, 'f', 2), QString::number(origin.y + 2, 'f', 2)}});
             WhenShown<TFormGeoBuildManual>(
                 [](TFormGeoBuildManual* dlg) { QTest::mouseClick(dlg->BOk, Qt::LeftButton); });
         },
         "побудову за координатами", 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.item.toStdString());
        const QStringList before = objects();
        c.prepare();
        Trigger(c.item);
        const QStringList after = objects();
        ASSERT_EQ(after.size(), before.size() + c.added) << sink.LastText().toStdString();
        // The undo action's text is "Скасувати " followed by the entry name; the redo text uses
        // "Повторити " the same way.
        EXPECT_EQ(undo->text(), QStringLiteral("Скасувати ") + c.entry);
        undo->trigger();
        EXPECT_EQ(objects(), before);
        EXPECT_EQ(redo->text(), QStringLiteral("Повторити ") + c.entry);
        redo->trigger();
        EXPECT_EQ(objects(), after);
    }
    // A refused import keeps nothing to undo.
    const int kept = view->UndoStack()->count();
    nextPath = Write("broken.txt", (P(0, 0) + "\n" + P(1, 0) + "\nNaN,1\n").toLatin1());
    Trigger("Імпорт з текстового файлу");
    EXPECT_EQ(view->UndoStack()->count(), kept);
}

TEST_F(MapCoordCommands, TransformationDialogAndItsProfiles) {
    const QString file = ck63->ProfileFile();
    // Created at start-up with both fixed sections.
    TSk63ProfileTexts saved, defaults;
    // At start-up the profile file already holds both fixed sections, with equal values.
    ASSERT_TRUE(ReadSk63Profile(file, "сохраненный профиль", &saved));
    ASSERT_TRUE(ReadSk63Profile(file, "по умолчанию", &defaults));
    EXPECT_EQ(saved, defaults);
    EXPECT_EQ(ck63->windowTitle(), "СК63-WGS84");
    EXPECT_EQ(ck63->CBCKZona->currentText(), "5-я зона");

    // Typing is filtered: "," becomes ".", letters go.
    ck63->EDX->clear();
    // Typed input is filtered on entry: "," becomes "." and the letter is dropped, so "-12,5a"
    // ends up as "-12.5".
    QTest::keyClicks(ck63->EDX, "-12,5a");
    EXPECT_EQ(ck63->EDX->text(), "-12.5");

    // A profile of the user's own; the same name again asks first, and "Ні" keeps the file.
    ck63->AskProfileName = [](QWidget*, const QString&, QString* name) {
        *name = "  Мій  ";
        return true;
    };
    QTest::mouseClick(ck63->BParamsAdd, Qt::LeftButton);
    EXPECT_EQ(ck63->CBParams->currentText(), "Мій");
    TSk63ProfileTexts mine;
    ASSERT_TRUE(ReadSk63Profile(file, "Мій", &mine));
    EXPECT_EQ(mine.DX, "-12.5");
    const QByteArray before = ReadBytes(file);
    ck63->EDY->setText("1");
    // The queued answer "Ні" replies to the question asked when the name already exists. The file
    // bytes must not change.
    sink.answers << TMsgButton::No;
    QTest::mouseClick(ck63->BParamsAdd, Qt::LeftButton);
    EXPECT_EQ(sink.questions.last(), "Оновити збережений профіль?");
    EXPECT_EQ(ReadBytes(file), before);

    // "Параметри СК-WGS84" shows the dialog with the saved profile; "Ок" writes it, a value
    // that is not a number becomes "0", and the conversion takes it.
    QAction* params = nullptr;
    for (QAction* a : view->Action("cmdGoogleOpen")->menu()->actions())
        if (a->text() == "Параметри СК-WGS84") params = a;
    ASSERT_NE(params, nullptr);
    // The dialog reloads the saved profile, so EDX shows its "-10" instead of the "-12.5" typed
    // earlier.
    WhenShown<TFormCK63>([](TFormCK63* d) {
        EXPECT_EQ(d->EDX->text(), "-10") << "the saved profile is reloaded";
        d->CBCKZona->setCurrentText("7-я зона");
        // "abc" is not a number and is written as "0"; the default section keeps its values.
        d->EWZ->setText("abc");
        d->EDX->setText("3.5");
        QTest::mouseClick(d->BOk, Qt::LeftButton);
    });
    params->trigger();
    ASSERT_TRUE(ReadSk63Profile(file, "сохраненный профиль", &saved));
    EXPECT_EQ(saved.WZ, "0");
    EXPECT_EQ(saved.DX, "3.5");
    EXPECT_EQ(saved.Interface_Zona, "7-я зона");
    ASSERT_TRUE(ReadSk63Profile(file, "по умолчанию", &defaults));
    EXPECT_EQ(defaults.DX, "-10") << "never rewritten";
    TGeoPoint g;
    QString error;
    // The dialog's conversion must equal the free function run with the saved DX, WZ and zone.
    // Exact equality needs the same doubles to reach it.
    ASSERT_TRUE(ck63->Sk63ToWgs84(7300057.0, 5000000.0, &g, &error)) << error.toStdString();
    TSk63Params p;
    p.DX = 3.5;
    p.WZ = 0;
    p.Zone = 7;
    const TGeoPoint expected = Sk63ToWgs84(7300057.0, 5000000.0, p);
    EXPECT_EQ(g.Latitude, expected.Latitude);
    EXPECT_EQ(g.Longitude, expected.Longitude);

    // Choosing a profile loads it; "Скасувати" writes nothing.
    ck63->ReloadProfiles();
    ck63->CBParams->setCurrentText("Мій");
    // setCurrentText does not emit activated, which Qt sends only for user choices, so the signal
    // is emitted by hand to load the profile.
    emit ck63->CBParams->activated(ck63->CBParams->currentIndex());
    EXPECT_EQ(ck63->EDX->text(), "-12.5");
    const QByteArray kept = ReadBytes(file);
    // Cancel must leave the profile file byte for byte as it was.
    ck63->BCancel->click();
    EXPECT_EQ(ReadBytes(file), kept);
}

TEST_F(MapCoordCommands, NodeButtonsOfTheConstructionDialog) {
    TFormGeoBuildManual* d = GeoBuildManualDialog(*view);
    QTableWidget* g = d->ListPolygonXY;
    auto firsts = [d] {
        QStringList t;
        for (const auto& r : d->Rows())
            t << r.first;
        return t;
    };
    // Each step sets the current row, clicks a button, and then checks the first column and the
    // new current row. The table shows the edges: moving the top row up or the bottom row down
    // changes nothing. Adding appends an empty row and moves to it, whatever row was current.
    // Deleting all leaves one empty row.
    const struct {
        QPushButton* button;
        int currentBefore;
        QStringList rows;
        int currentAfter;
    } steps[] = {
        {d->BMoveUp, 1, {"B", "A", "C"}, 0},
        {d->BMoveUp, 0, {"B", "A", "C"}, 0},
        {d->BMoveDown, 0, {"A", "B", "C"}, 1},
        {d->BMoveDown, 2, {"A", "B", "C"}, 2},
        {d->BDel, 1, {"A", "C"}, 1},
        {d->BAdd, 0, {"A", "C", ""}, 2},
        {d->BDelAll, 1, {""}, 0},
    };
    d->SetRows({{"A", "1"}, {"B", "2"}, {"C", "3"}});
    for (const auto& step : steps) {
        g->setCurrentCell(step.currentBefore, 0);
        QTest::mouseClick(step.button, Qt::LeftButton);
        EXPECT_EQ(firsts(), step.rows) << step.button->objectName().toStdString();
        EXPECT_EQ(g->currentRow(), step.currentAfter) << step.button->objectName().toStdString();
    }
    // The last row is only emptied.
    d->SetRows({{"A", "1"}});
    g->setCurrentCell(0, 0);
    QTest::mouseClick(d->BDel, Qt::LeftButton);
    EXPECT_EQ(d->Rows(), (QList<QPair<QString, QString>>{{"", ""}}));
    // The style buttons open the style editors on the dialog's style.
    SetMapColourPicker([](QWidget*, const QColor&) { return std::optional<QColor>(QColor(200, 10, 20)); });
    SetMapDialogRunner([](QDialog& editor) {
        EXPECT_EQ(editor.objectName(), "TFormLineStyle");
        editor.findChild<QPushButton*>("BLineColour")->click();
        editor.findChild<QPushButton*>("BSave")->click();
        return editor.result();
    });
    QTest::mouseClick(d->BPickStyleLine, Qt::LeftButton);
    // The hooks are set back before the check so later tests get the real picker and runner.
    SetMapDialogRunner({});
    SetMapColourPicker({});
    EXPECT_EQ(d->Style.LineColor, MapRgb(200, 10, 20));
}

TEST_F(MapCoordCommands, ClipboardAndJsonExportsReadBackByTheImports) {
    // A closed outer triangle and a closed inner one. Exported to JSON, they come back as one
    // region of two rings.
    const std::vector<TMapPoints> parts = {
        {origin, {origin.x + 40, origin.y}, {origin.x + 40, origin.y + 40}, origin},
        {{origin.x + 5, origin.y + 5},
         {origin.x + 9, origin.y + 5},
         {origin.x + 7, origin.y + 9},
         {origin.x + 5, origin.y + 5}}};
    // "(X;Y)" on the clipboard pastes back into the construction dialog.
    CopyCoordinatesToClipboard({parts[0]}, TCoordExport::XSemicolonY);
    TFormGeoBuildManual* d = GeoBuildManualDialog(*view);
    QTest::mouseClick(d->BPasteClipboard, Qt::LeftButton);
    ASSERT_EQ(d->Rows().size(), 4);
    // The expected cell text uses the same rounding to four places and the same number pattern as
    // the clipboard export.
    auto shown = [](double v) { return FormatFloatPattern("0.####", RoundTo4(v)); };
    EXPECT_EQ(d->Rows()[2], qMakePair(shown(origin.x + 40), shown(origin.y + 40)));

    // The JSON file: written, remembered, imported again as one region of two rings.
    QString target = dir.File("export.json");
    SetCoordSaveDialog([&target](QWidget*, const QString&, QString* path) {
        *path = target;
        return true;
    });
    // The save hook answers with target; afterwards the folder of the written file is remembered
    // under the JSON export tag.
    ASSERT_TRUE(ExportCoordinatesToJsonFile(view.get(), parts));
    EXPECT_EQ(ReadDialogFolder(kDialogTagJsonExport), dir.Path());
    nextPath = target;
    Trigger("Імпорт з JSON");
    ASSERT_EQ(Selected().size(), 1u);
    EXPECT_EQ(Selected()[0].Parts.size(), 2u);
    // The exported file carries no field values, so PARAM1 comes back empty.
    EXPECT_EQ(temp->Dataset().Text(temp->Selection().front(), "PARAM1"), "") << "no field values";
    // A folder that does not exist makes the export fail with an access error quoting the path.
    target = dir.File("no/such/folder/export.json");
    EXPECT_FALSE(ExportCoordinatesToJsonFile(view.get(), parts));
    EXPECT_EQ(sink.LastText(), "Помилка доступу до файлу: \"" + target + "\"");
    SetCoordSaveDialog({});
}

// Pictures of the two dialogs:
//   QT_QPA_PLATFORM=xcb ZEMLYAR_SCREENSHOT_DIR=docs/screenshots xvfb-run -a
//     build/tests/zemlyar_ui_tests --gtest_filter='MapCoordCommands.Screenshots'
TEST_F(MapCoordCommands, Screenshots) {
    const QString out = qEnvironmentVariable("ZEMLYAR_SCREENSHOT_DIR");
    // Runs only when an output folder is given in the environment; otherwise the test is skipped.
    if (out.isEmpty()) GTEST_SKIP() << "ZEMLYAR_SCREENSHOT_DIR not set";
    QDir().mkpath(out);
    TFormGeoBuildManual* d = GeoBuildManualDialog(*view);
    d->SetRows({{"4366639.64", "5495963.75"},
                {"4366702.10", "5495963.75"},
                {"4366702.10", "5496011.30"},
                {"4366639.64", "5496011.30"}});
    d->show();
    // The pause lets the shown dialog lay out and paint before it is grabbed; ck63 gets the same
    // pause below.
    Wait(300);
    EXPECT_TRUE(d->grab().save(out + "/geo-build-manual.png"));
    d->hide();
    ck63->show();
    Wait(300);
    EXPECT_TRUE(ck63->grab().save(out + "/ck63-wgs84.png"));
    ck63->hide();
}

} // namespace
