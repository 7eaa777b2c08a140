/*
 * Reads the listed rows of dilanky through one query and writes them as a single region layer with
 * WriteGisFile, each row one feature whose attributes are all the row's columns in the query's
 * order. Each feature's geometry comes from PlotBoundary, which loads the exchange file named in
 * the row's file column and builds the plan of the parcel with the row's cadastral number into one
 * TMap shared by all rows. A row whose file is missing or yields no parcel is still written,
 * without geometry, and counted. PlotGisResultText turns the counts into the message.
 */
#include "plots/PlotGisExport.h"

#include "common/Files.h"
#include "data/DataQuery.h"
#include "data/PlotRecord.h"
#include "data/SqlHelpers.h"
#include "exchange/ExchangeDocument.h"
#include "map/MapControl.h"
#include "mapexchange/PlotPlan.h"

#include <QDir>
#include <QFileInfo>

const QString kPlotGisLayer = QStringLiteral("Ділянки");

namespace {

// The plot's boundary from its exchange file: the valuation block of a valuation file, else the parcel with
// the plot's cadastral number (the only parcel of a file of one). Empty when the file cannot be read or has
// no such boundary.
std::vector<TMapPoints> PlotBoundary(TMap& map, const QString& file, const QString& cadastralNumber) {
    // An empty or missing path gives no geometry rather than an error, so the export goes on with
    // the next plot.
    if (file.trimmed().isEmpty() || !QFileInfo(file).isFile()) return {};
    bool ok = false;
    const QByteArray bytes = ReadFileBytes(file, &ok);
    if (!ok) return {};
    ExchangeDocument doc;
    if (!doc.LoadFromBytes(bytes, file)) return {};
    const pugi::xml_node root = doc.DocumentElement();
    // A negative index means no parcel of the file matched the number, so the feature stays
    // without geometry.
    const int parcel = PlanParcelIndex(root, cadastralNumber);
    if (parcel < 0) return {};
    TPlotPlanData data;
    // Only the rings of the plan data are kept; the same map object is passed in for every row.
    if (!BuildPlanMap(map, root, parcel, &data, nullptr)) return {};
    return data.Rings;
}

} // namespace

bool WritePlotDatabaseGis(TDataQuery& query, const QString& path, TGisFormat format, const TGisCrs& crs,
                          TPlotGisResult* result, QString* error) {
    TPlotGisResult r;
    // The plots the list shows: a registration that was never completed has a uid.
    if (!RunSql(query, QStringLiteral("SELECT * FROM dilanky WHERE (uid='') OR (uid IS NULL) ORDER BY id"),
                true, false)) {
        if (error) *error = QStringLiteral("Не вдалося прочитати базу ділянок.\rПомилка: ") + query.Error();
        return false;
    }
    std::vector<TGisLayer> layers(1);
    TGisLayer& layer = layers.front();
    layer.Name = kPlotGisLayer;
    layer.Kind = TGisKind::Region;
    // Both stay -1 when the table has no such column: without the file column no feature gets
    // geometry, and without the number column the parcel is looked up with an empty number.
    int fileColumn = -1, numberColumn = -1;
    for (int i = 0; i < query.FieldCount(); ++i) {
        layer.Fields << query.FieldName(i);
        if (query.FieldName(i) == PlotColumnOf(&TPlotRecord::File)) fileColumn = i;
        if (query.FieldName(i) == PlotColumnOf(&TPlotRecord::Cadnum)) numberColumn = i;
    }
    TMap map;
    // Values are read by position, which lines up with layer.Fields because both come from the
    // columns of this same query.
    for (bool row = query.Active() && !query.Eof(); row; row = query.Next()) {
        TGisFeature f;
        f.Type = TFeatureType::Region;
        for (int i = 0; i < layer.Fields.size(); ++i)
            f.Values << query.FieldText(i);
        if (fileColumn >= 0)
            f.Parts = PlotBoundary(map, f.Values[fileColumn],
                                   numberColumn >= 0 ? f.Values[numberColumn] : QString());
        // Counted before the move, while the feature's parts are still readable.
        if (f.Parts.empty()) ++r.WithoutBoundary;
        layer.Features.push_back(std::move(f));
        ++r.Plots;
    }
    query.Close();
    // On a failed write the caller's result is left untouched, so only a written file reports
    // counts.
    if (!WriteGisFile(path, format, layers, crs, error)) return false;
    if (result) *result = r;
    return true;
}

QString PlotGisResultText(const QString& path, const TPlotGisResult& result) {
    QString text = QStringLiteral("Записано ділянок: %1 у файл \"%2\".")
                       .arg(result.Plots)
                       .arg(QDir::toNativeSeparators(path));
    if (result.WithoutBoundary > 0)
        text += QStringLiteral("\rБез межі (файл відсутній або не має межі ділянки): %1.")
                    .arg(result.WithoutBoundary);
    return text;
}
