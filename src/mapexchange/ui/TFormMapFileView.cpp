#include "mapexchange/ui/TFormMapFileView.h"

#include "common/Messages.h"
#include "exchange/ExchangeDocument.h"
#include "map/MapLayers.h"
#include "mapexchange/MapObjectsFromExchange.h"
#include "mapexchange/PlotPlan.h"
#include "mapexchange/ui/MapGisExportCommands.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QToolBar>

TFormMapFileView::TFormMapFileView(QWidget* parent) : TFormMapView(parent) {
    auto* exportPlan = new QAction(QStringLiteral("Експорт плану…"), this);
    exportPlan->setObjectName(QStringLiteral("cmdExportPlan"));
    ToolBarCMD->addAction(exportPlan);
    connect(exportPlan, &QAction::triggered, this, [this] { ExportPlan(); });
    new TMapGisExportCommands(this, [this] { return document_; });

    AskPlanFile = [this] {
        QString filter = QStringLiteral("PDF (*.pdf)");
        QString path =
            QFileDialog::getSaveFileName(this, QStringLiteral("Експорт плану…"), QString(),
                                         QStringLiteral("PDF (*.pdf);;SVG (*.svg);;PNG (*.png)"), &filter);
        TPlanFormat format;
        if (!path.isEmpty() && !PlanFormatFor(path, &format))
            path += filter.startsWith(QLatin1String("SVG"))   ? QStringLiteral(".svg")
                    : filter.startsWith(QLatin1String("PNG")) ? QStringLiteral(".png")
                                                              : QStringLiteral(".pdf");
        return path;
    };
    AskPlanScale = [this]() -> std::optional<int> {
        QStringList items{QStringLiteral("За розміром аркуша")};
        for (int s : RoundPlanScales())
            items << QStringLiteral("1:%1").arg(s);
        bool ok = false;
        const QString item = QInputDialog::getItem(this, QStringLiteral("Експорт плану…"),
                                                   QStringLiteral("Масштаб плану:"), items, 0, true, &ok);
        if (!ok) return std::nullopt;
        if (item == items.first()) return 0;
        bool number = false;
        const int scale = QString(item).remove(QStringLiteral("1:")).remove(QLatin1Char(' ')).toInt(&number);
        if (!number || scale <= 0) {
            ShowError(QStringLiteral("Масштаб має бути записаний як 1:N, наприклад 1:2000."));
            return std::nullopt;
        }
        return scale;
    };
}

bool TFormMapFileView::ExportPlan() {
    if (!document_ || !document_->IsActive()) {
        ShowError(QStringLiteral("Немає відкритого файлу обміну, з якого будується план."));
        return false;
    }
    const QString path = AskPlanFile ? AskPlanFile() : QString();
    if (path.isEmpty()) return false;
    const std::optional<int> scale = AskPlanScale ? AskPlanScale() : std::optional<int>(0);
    if (!scale) return false;
    QString why;
    TPlanSheet sheet;
    if (!WritePlotPlan(document_->DocumentElement(), path, *scale, &why, &sheet)) {
        ShowError(QStringLiteral("План не записано.\rПомилка: %1").arg(why));
        return false;
    }
    if (LogLine)
        LogLine(QStringLiteral("План ділянки записано: %1 (масштаб 1:%2)")
                    .arg(QDir::toNativeSeparators(path))
                    .arg(sheet.Scale));
    return true;
}

bool TFormMapFileView::BuildMapObjects(ExchangeDocument& document) {
    document_ = &document;
    ClearStandardLayers();
    const TMapObjectsResult r = BuildMapObjectsFromExchangeFile(Map(), document, [this](const QString& line) {
        if (LogLine) LogLine(line);
    });
    if (isVisible()) {
        ZoomToLayer(kLayerOcDilanka);
        BuildLabelLayers(true);
    }
    RefreshMap();
    return r.CoordinatesLoaded;
}
