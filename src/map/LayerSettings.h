#pragma once
// The rules of the layer, label and expression-builder dialogs, without widgets.
#include <QString>
#include <QStringList>

#include <optional>

class TMapLayer;

// A refused value: which field (an index the caller gives meaning to), the balloon title and text.
struct TFieldProblem {
    int Field = -1;
    QString Title;
    QString Text;
};

// The numeric fields of the label settings as typed.
struct TLabelRangeTexts {
    bool ZoomUsed = false;
    QString ZoomMin, ZoomMax, LabelMax, Offset;
};
enum TLabelRangeField : int { LabelFieldZoomMin = 0, LabelFieldZoomMax, LabelFieldMax, LabelFieldOffset };
// Empty fields become "0"; negative zoom values are refused while the range is used and reset to
// "0" otherwise; the maximum must be 1..32767 and the offset 0..50. The first problem in this
// order comes back; the texts may change as described.
std::optional<TFieldProblem> CheckLabelRanges(TLabelRangeTexts& texts);

// The zoom range of the layer dialog: empty fields become "0"; a negative value is refused while
// the range is used and reset to "0" otherwise. Field 0 minimum, 1 maximum.
std::optional<TFieldProblem> CheckLayerZoomRange(bool used, QString& minText, QString& maxText);

// ---- expression builder
// The entries of its four lists after their headings.
const QStringList& QueryFunctionEntries();
const QStringList& QueryOperatorEntries();
const QStringList& QueryUnitEntries();
// What choosing an entry inserts at the caret, and where the caret goes (characters from the
// start of the inserted text).
struct TQueryInsertion {
    QString Text;
    int Caret = 0;
};
TQueryInsertion QueryInsertion(const QString& entry);
// The expression of the editor as a field name and expression: carriage returns removed.
QString QueryExpressionText(const QString& editorText);

// ---- layer dialog information
// "Звичайна", "Растр", "Зшита", "Невідомо" or empty for the table kind.
QString LayerTableTypeText(int kind);
// The lines of the information box; projection is the description of the layer's coordinate
// system.
QStringList LayerInfoLines(const TMapLayer& layer, const QString& projection);
