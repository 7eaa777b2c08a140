#pragma once

#include "map/MapFeature.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

// The expressions of computed fields and labels: field names, number and text literals,
// + - * / \ (whole division) ^, the comparisons = <> < <= > >=, LIKE ("%" and "_"), AND, OR,
// NOT and brackets, and the functions of the expression builder: Abs, Acos, Area, Asin, Atn,
// CentroidX, CentroidY, Chr$, Cos, CurDate, Day, Exp, Fix, Format$, FormatDate$,
// FormatNumber$, InStr, Int, LCase$, Left$, Log, LTrim$, Maximum, Mid$, Minimum, Month,
// ObjectLen, ObjectType, Perimeter, Proper$, Right$, Round, RTrim$, Sgn, Sin, Space$, Sqr,
// StringCompare, StringToDate, Str$, Tan, UCase$, Weekday, Year (the geometry functions take
// obj and an optional unit such as "sq m" or "m"). The spatial comparisons CONTAINS, CONTAINS
// ENTIRE, CONTAINS PART, ENTIRELY WITHIN, INTERSECTS, PARTLY WITHIN and WITHIN compare two
// objects: obj (also written Obj or object), the feature itself, and Selection, the objects
// selected on the map (true when any of them answers). Names are not case-sensitive. "+" adds
// numbers and joins texts (a number joined to a text is written in the general form).
// Evaluation refuses what has no value (a division by zero, the logarithm of 0, a text that
// is no date) with TMapError.
class TMapExpression {
public:
    struct Node;

    // Parses the text. fieldIndex maps a field name to its index (-1 when there is
    // no such field). Anything outside the language is refused with TMapError.
    static std::shared_ptr<const TMapExpression> Parse(const QString& text,
                                                       const std::function<int(const QString&)>& fieldIndex);

    // The features Selection stands for.
    using TSelectionSource = std::function<std::vector<const TMapFeature*>()>;

    // The value for one feature: a double, a QString, a QDate or a bool. fieldValue gives
    // the value of the field with the given index; selection the selected objects (none
    // when empty).
    QVariant Evaluate(const TMapFeature& feature, const std::function<QVariant(int)>& fieldValue,
                      const TSelectionSource& selection = {}) const;

    const QString& Text() const { return text_; }

private:
    QString text_;
    std::shared_ptr<Node> root_;
};
