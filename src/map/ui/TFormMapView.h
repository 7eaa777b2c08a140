#pragma once
#include "common/ui/CommandRegistry.h"

#include "common/ui/ShellPorts.h"
#include "map/MapControl.h"
#include "map/MapEditing.h"
#include "map/MapTables.h"
#include "map/MapTools.h"
#include "map/ui/MapNavigation.h"
#include "map/ui/TMapLayerList.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QFrame;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class QTimer;
class QToolBar;
class TMapCanvas;
class TMapImageryCommands;
class QUndoStack;
class TFeatureKeyAliases;
class TCheckedMapCommand;

// The map view ("Перегляд меж"): the boundaries of the open exchange file on a map, with
// the layer list, the nodes and attributes of the selected object, node editing across the
// thematic layers, snapping, drawing of temporary objects, the ruler, the label layers,
// standard scales and extra map tables. Created once at start-up.
class TFormMapView : public QMainWindow, public TMapViewPort {
    Q_OBJECT
public:
    explicit TFormMapView(QWidget* parent = nullptr);
    ~TFormMapView() override;

    TMapCanvas* Canvas() const { return Map1; }
    TMap& Map();
    // What part of the map the canvas shows.
    TMapView& View();

    // ---- operations for the main window and other windows
    bool IsMapVisible() const override;
    void ShowMap() override;
    void CloseMap() override;
    // Lays the map out anew (layOut removes and creates its layers and sets their roles): the history of
    // edits is forgotten, node editing ends, the selection tool is taken and the grids are emptied. A
    // refusal of the map (TMapError) is thrown on with its text in LastErrorText.
    bool LayOutMap(const std::function<bool(TMap&)>& layOut);
    // Empties the layers the geometry of a file is built into.
    void ClearStandardLayers();
    void ClearLayers() override { ClearStandardLayers(); }
    void RefreshMap() override;
    // Selects the object of the layer (number counted from 1; agro groups within their
    // district) without telling the main window back.
    void SelectMapObject(const QString& layer, int number, int district) override;
    // BuildMapObjects: the map view of an exchange file (mapexchange/ui/TFormMapFileView.h) reads the
    // geometry. Log lines of the reading go to LogLine.
    std::function<void(const QString&)> LogLine;
    TMapLayer* FindLayer(const QString& name) const;
    // Builds the label layers (numbering, distances, nodes) that are empty and visible;
    // with rebuild they are emptied first. A failure is shown after failurePrefix (empty: the
    // prefix of the map's set-up) and stops the remaining builders.
    void BuildLabelLayers(bool rebuild, const QString& failurePrefix = {});
    // Opens map tables as visible layers and adds them to the recent list; the first
    // failure is shown and stops. Returns the number opened.
    int OpenTableFiles(const QStringList& paths);
    // The precision class (2, 3 or 4) of the plane coordinates a file is laid out in; empty: the settings'
    // choice.
    std::function<int()> PrecisionClass;
    // Told when the selection picks one object of a thematic layer: layer, ordinal, parent.
    std::function<void(const QString&, int, int)> NavigatorLink;
    // Told after nodes were moved, added or deleted: the open file then has changes to save.
    std::function<void()> GeometryEdited;
    // Commands whose dialogs live elsewhere (cmdObjNew, cmdObjDel, cmdObjCopyTo, cmdObjGeo,
    // cmdLayerInfo, the coordinate imports).
    void SetCommandHandler(const QString& actionName, std::function<void()> handler);
    QAction* Action(const QString& name) const { return actions_.value(name); }

    // ---- state, for the other windows and tests
    const TMapPoints& DrawingPoints() const { return drawPoints_; }
    TMapPoint LastMousePoint() const { return lastMouse_; }
    TMapFeatureRef SelectedFeature() const { return selected_; }
    QString SelectedLayerName() const { return selectedLayer_; }
    int SelectedOrdinal() const { return selectedOrdinal_; }
    bool NodeEditing() const { return nodeEditing_; }
    double RulerDistance() const { return rulerDistance_; }
    TRecentMaps& RecentMaps() { return recent_; }
    // The imagery menu's commands.
    TMapImageryCommands* Imagery() const { return imagery_; }

    // ---- commands (also reachable through their actions)
    void SetTool(int tool);
    void SetNodeEditing(bool on);
    void DeleteSelectedNode();
    void SnapToNode();
    void SetStandardScale(int factor);
    void ZoomToLayer(const QString& name);

    // ---- undo and redo of the edits on the map ("Скасувати ..." / "Повторити ...", Ctrl+Z, Ctrl+Shift+Z)
    QUndoStack* UndoStack() const { return undo_; }
    // The saved state follows the history: undone back to it, the map holds no change.
    bool TracksEdits() const override { return true; }
    bool HasEditsSinceSaved() const override;
    void MarkEditsSaved() override;
    // Does the edit and keeps what it changed on the layers as one command named by the text; an edit that
    // changed nothing keeps nothing.
    void RecordMapEdit(const QString& text, const QStringList& layers, const std::function<void()>& edit);
    // Keeps an edit that was already done and changed more than the map (a block command and its file). Its
    // refusals are shown; one that stands for good, or one met in the middle of an undo, forgets the history.
    void PushCheckedEdit(std::unique_ptr<TCheckedMapCommand> command);
    // Where the features put back by undo and redo are now (shared by every command of the stack).
    std::shared_ptr<TFeatureKeyAliases> KeyAliases() const { return aliases_; }
    // The edits kept so far can no longer be undone (the map was built again from a file it was not opened
    // with); with a reason, a log line says so.
    void ForgetMapEdits(const QString& reason = QString());
    // Undo and redo as the menu entries and keys do them: a command that may not be undone (redone) now says
    // why and stays where it is.
    void UndoMapEdit();
    void RedoMapEdit();
    // While it lives, the objects built again from the file keep the history: a block command rebuilds them
    // and keeps the layers before and after itself.
    class TKeepMapEdits {
    public:
        explicit TKeepMapEdits(TFormMapView& view) : view_(view) { ++view_.keepEdits_; }
        ~TKeepMapEdits() { --view_.keepEdits_; }
        TKeepMapEdits(const TKeepMapEdits&) = delete;
        TKeepMapEdits& operator=(const TKeepMapEdits&) = delete;

    private:
        TFormMapView& view_;
    };

    // Components by their names.
    TMapCanvas* Map1 = nullptr;
    QToolBar* ToolBarCMD = nullptr;
    QFrame* PanelTable = nullptr;
    TMapLayerList* ListMapLayers = nullptr;
    QTabWidget* PageControl = nullptr;
    QTableWidget* GridCords = nullptr;
    QTableWidget* GridFields = nullptr;
    QLabel* LabelMapStatus = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QFrame* ErrorPanel = nullptr;
    QLabel* ErrorPanelMsg = nullptr;
    QPushButton* BErrorPanelClose = nullptr;
    QTimer* TimerSelectLayer = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    // A resize of the map while it shows the whole plot fits the plot into the new size.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The view the plot was last fitted into (zoom and centre); the map still shows the whole plot while
    // the view is that one.
    struct TPlotFit {
        bool Valid = false;
        double Zoom = 0, X = 0, Y = 0;
    };
    bool ShowsWholePlot() const;
    TPlotFit plotFit_;
    QAction* MakeAction(const QString& name, const QString& text, bool checkable = false);
    void BuildActions();
    void BuildToolBar();
    void BuildPanels();
    void RefreshLayerList();
    void SelectionChanged();
    // Takes the one selected object of the visible layers (its layer, parent and ordinal) and
    // fills the grids; false when there is no such object (the grids are then empty).
    bool ReadSelection();
    void FillGrids();
    void GridCordsChanged(int row, int column);
    void ToolUsed(const TToolClick& click);
    void RulerStepped(const TPolylineStep& step);
    void MouseDown(Qt::MouseButton button, double x, double y);
    void MouseMove(double x, double y);
    void KeyDown(int key);
    void AddDrawingPoint(const TMapPoint& p);
    void FinishDrawing();
    void CancelDrawing();
    void NodeDragged(const TNodeHit& node, const TMapPoint& to);
    void NodeAddRequested(const TNodeHit& side, const TMapPoint& at);
    void AfterGeometryEdit();
    void LayerShown(TMapLayer* layer, bool visible);
    TMapLayer* CurrentListLayer() const;
    void LayerClose();
    void LayerClear();
    void OpenTableDialog();
    // The layer settings name coordinate systems from the catalogue beside the program.
    void LoadProjectionNames();
    // "Зберегти шар як таблицю": the chosen layer's table under another name.
    void SaveLayerTable();
    void RebuildRecentMenu();
    void OpenRecent(int index);
    void PaintOverlay(class QPainter& p);
    void ClearCosmetic();

    QHash<QString, QAction*> actions_;
    // Commands whose dialogs live in other modules; without a handler they say they are not available yet.
    TCommandRegistry commands_;
    QActionGroup* toolGroup_ = nullptr;
    QMenu* openMenu_ = nullptr;
    TMapNavigationActions navigation_;
    QMenu* layerMenu_ = nullptr;
    QMenu* mapMenu_ = nullptr;
    QString iniFile_;
    TMapImageryCommands* imagery_ = nullptr;

    int currentTool_ = ToolSelect;
    TMapPoints drawPoints_;
    bool drawing_ = false;
    TMapPoint lastMouse_;
    TMapFeatureRef selected_;
    QString selectedLayer_;
    QString selectedParent_;
    int selectedOrdinal_ = -1;
    bool nodeEditing_ = false;
    bool syncing_ = false;
    bool fillingGrid_ = false;
    bool fillingList_ = false;
    double rulerDistance_ = 0;
    TRecentMaps recent_;
    std::optional<TMapPoint> snapCircleCentre_;
    double snapCircleRadius_ = 0;
    // The program's windows minimised with the map, restored with it.
    QList<QPointer<QWidget>> minimizedWithMap_;
    QUndoStack* undo_ = nullptr;
    // Edits since the saved state were forgotten with the history: the map stays changed until saved.
    bool editsForgotten_ = false;
    std::shared_ptr<TFeatureKeyAliases> aliases_;
    int keepEdits_ = 0;
};
