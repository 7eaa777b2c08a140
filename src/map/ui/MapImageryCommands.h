#pragma once

#include "map/MapTools.h"
#include "map/MapTypes.h"

#include <QObject>
#include <QString>

#include <functional>

class QMenu;
class TFormMapView;
class TMapLayer;

// The imagery menu of the map view ("Відкрити карту Google (в межах вікна)"): a tile-service
// image of the window's area at a chosen scale, opened as the layer "google" under the map;
// "Змістити знімок" (two clicks give the shift) and "Зберегти як" (the raster table with its
// image). The service comes from the settings file (Imagery.h); without one the fetch commands
// say how to set it up.
class TMapImageryCommands : public QObject {
    Q_OBJECT
public:
    explicit TMapImageryCommands(TFormMapView* view);

    // Fills the menu: "Завантажити знімок:" with the scales, "Супутник" / "Гібрид", "Дії зі
    // знімком:" with "Зберегти як" and "Змістити знімок", "Джерело знімків…" (cmdImagerySource),
    // "Параметри СК-WGS84" (given, bound elsewhere) and "Інформація про модуль".
    void FillMenu(QMenu* menu, class QAction* sk63Params);

    // Loads the image of the window's centre at 1:scale. False when nothing was loaded (the
    // reason was shown).
    bool Fetch(int scale);
    bool Hybrid() const { return hybrid_; }
    void SetHybrid(bool on);
    // Starts the shift: the next two clicks on the map give the vector.
    void StartShift();
    // Moves the layer "google" (and its table) by the vector and reports it.
    bool ShiftBy(double dx, double dy);
    // "Зберегти як" for the layer "google".
    bool SaveAs();
    void ShowModuleInfo();
    // "Джерело знімків…": the dialog of the tile service; true when it was saved.
    bool EditSource();

    // The layer "google" on the map, or null.
    TMapLayer* ImageLayer() const;

    static constexpr int ShiftTool = 3;

private:
    void ShiftToolUsed(const TPolylineStep& step);

    TFormMapView* view_;
    bool hybrid_ = false;
    class QAction* satellite_ = nullptr;
    class QAction* hybridAction_ = nullptr;
};
