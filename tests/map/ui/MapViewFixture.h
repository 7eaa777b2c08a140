#pragma once
// Helpers of the map view's widget tests: a left click on a widget, and a map view showing the three
// neighbouring parcels of tests/data/map/canvas/three-neighbours-ngo.xml.
#include "map/ui/TFormMapView.h"
#include "mapexchange/MapObjectsFromExchange.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <pugixml.hpp>

#include <gtest/gtest.h>

inline void ClickAt(QWidget* w, const QPointF& pos) {
    QMouseEvent press(QEvent::MouseButtonPress, pos, w->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, w->mapToGlobal(pos), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// Prepares the view for the file and builds its objects (precision class 4). Use with
// ASSERT_NO_FATAL_FAILURE.
inline void LoadThreeNeighbours(TFormMapView& view) {
    view.PrecisionClass = [] { return 4; };
    const QString file = TestDataPath(QStringLiteral("map/canvas/three-neighbours-ngo.xml"));
    ASSERT_TRUE(view.PrepareMapForFile(file));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(file.toUtf8().constData()));
    BuildMapObjectsFromExchangeFile(view.Map(), doc, [](const QString&) {});
}
