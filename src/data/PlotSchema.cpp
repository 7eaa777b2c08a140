#include "data/PlotSchema.h"

#include "data/PlotRecord.h"

#include <QStringList>

#include <iterator>

const QString kPlotTable = QStringLiteral("dilanky");

namespace {

// The columns of dilanky that are no field of the plot: the key, the mark of a row being registered, and
// columns earlier versions created and no longer fill (kept, with what earlier versions wrote in them).
// place, column, kind, size
// clang-format off
#define ZEMLYAR_PLOT_OTHER_COLUMNS(X) \
    X(0,  "id",                       AutoIncrement, 0) \
    X(22, "діл_право_згідно",         Memo,          0) \
    X(24, "діл_має_нерухомість_кілк", Text,          50) \
    X(64, "замовник_код",             Text,          50) \
    X(65, "замовник_адреса",          Text,          50) \
    X(70, "організ_назва_ким",        Text,          200) \
    X(80, "uid",                      Text,          50)
// clang-format on

#define ZEMLYAR_FIELD_PLACE(member, place, ...) place,
#define ZEMLYAR_OTHER_PLACE(place, ...) place,
constexpr int kColumnPlaces[] = {ZEMLYAR_PLOT_FIELDS(ZEMLYAR_FIELD_PLACE)
                                     ZEMLYAR_PLOT_OTHER_COLUMNS(ZEMLYAR_OTHER_PLACE)};
#undef ZEMLYAR_FIELD_PLACE
#undef ZEMLYAR_OTHER_PLACE
constexpr int kColumnCount = static_cast<int>(std::size(kColumnPlaces));

// Every place from 0 to the last one is taken by exactly one column.
constexpr bool EveryPlaceTakenOnce() {
    for (int place = 0; place < kColumnCount; ++place) {
        int taken = 0;
        for (const int p : kColumnPlaces)
            taken += p == place;
        if (taken != 1) return false;
    }
    return true;
}
static_assert(EveryPlaceTakenOnce(), "two columns of dilanky at one place, or a place without a column");

} // namespace

const QList<TColumnSpec>& PlotColumns() {
    static const QList<TColumnSpec> columns = [] {
        QList<TColumnSpec> c(kColumnCount);
        for (const TPlotField& f : PlotFieldList())
            c[f.Place] = {f.Column, f.Type, f.Size};
#define ZEMLYAR_OTHER_COLUMN(place, column, kind, size)                                                      \
    c[place] = {QStringLiteral(column), TFieldKind::kind, size};
        ZEMLYAR_PLOT_OTHER_COLUMNS(ZEMLYAR_OTHER_COLUMN)
#undef ZEMLYAR_OTHER_COLUMN
        return c;
    }();
    return columns;
}

const TColumnSpec* PlotColumn(const QString& name) {
    for (const TColumnSpec& c : PlotColumns())
        if (c.Name == name) return &c;
    return nullptr;
}

QString CreateTableStatement(TSqlDialect dialect, const QString& table, const QList<TColumnSpec>& columns) {
    QStringList clauses;
    for (const TColumnSpec& c : columns)
        clauses << ColumnDef(dialect, c.Name, c.Kind, c.Size, false);
    return QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (") +
           clauses.join(QStringLiteral(" , ")) + QStringLiteral(")");
}

QString CreatePlotTableStatement(TSqlDialect dialect) {
    return CreateTableStatement(dialect, kPlotTable, PlotColumns());
}
