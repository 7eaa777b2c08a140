/*
 * Checks the numbers typed in the label and layer dialogs, and supplies the expression builder's
 * lists and the text each entry inserts. The checks normalise the caller's strings in place: a
 * field that is empty or holds only spaces becomes "0". They stop at the first refused field and
 * return its index, title and message. List entries read "pattern - description", and
 * QueryInsertion cuts an entry at " - " before turning it into text and a caret position.
 * LayerInfoLines assembles the information box from the layer's name, table kind, projection,
 * feature count and file.
 */
#include "map/LayerSettings.h"

#include "common/NumberFormat.h"
#include "map/MapLayer.h"

namespace {

// The refusal text used by every negative zoom and offset field.
const QString kNotBelowZero = QStringLiteral("Значення не може бути меншим за 0.");
const QString kWarningTitle = QStringLiteral("Попередження");

// Empty becomes "0"; the value as a number (a text that is no number counts as 0).
double Normalised(QString& text) {
    // The trimmed text is written back to the caller's string. A field of spaces therefore also
    // turns into "0".
    text = text.trimmed();
    if (text.isEmpty()) text = QStringLiteral("0");
    bool ok = false;
    // A text that does not parse counts as 0 but stays as typed. "abc" passes the range checks as
    // 0 and still reads "abc" in the field.
    const double v = ParseNumber(text, &ok);
    return ok ? v : 0.0;
}

// Only a negative value is acted on. While the range is used it is refused under the given field
// index. Otherwise it is quietly reset to "0", so an unused range never keeps a negative.
std::optional<TFieldProblem> CheckZoom(bool used, QString& text, int field) {
    if (Normalised(text) < 0) {
        if (used) return TFieldProblem{field, kWarningTitle, kNotBelowZero};
        text = QStringLiteral("0");
    }
    return std::nullopt;
}

} // namespace

// The order is zoom minimum, zoom maximum, label maximum, then offset, and the first failure
// returns at once. For example, ZoomMin "-1" with ZoomUsed set returns LabelFieldZoomMin, and
// LabelMax and Offset are left unnormalised.
std::optional<TFieldProblem> CheckLabelRanges(TLabelRangeTexts& t) {
    if (auto p = CheckZoom(t.ZoomUsed, t.ZoomMin, LabelFieldZoomMin)) return p;
    if (auto p = CheckZoom(t.ZoomUsed, t.ZoomMax, LabelFieldZoomMax)) return p;
    // An empty maximum has already become "0", so the next test refuses it: this field must be
    // filled.
    const double max = Normalised(t.LabelMax);
    if (max <= 0)
        return TFieldProblem{LabelFieldMax, kWarningTitle,
                             QStringLiteral("Значення не може бути меншим або рівним 0.")};
    // A value above 32767 is refused with its own title and message, for example "40000".
    if (max > 32767)
        return TFieldProblem{LabelFieldMax, QStringLiteral("Предупреждение"),
                             QStringLiteral("Значение не может превышать 32767.")};
    const double offset = Normalised(t.Offset);
    if (offset < 0) return TFieldProblem{LabelFieldOffset, kWarningTitle, kNotBelowZero};
    // The offset range includes both ends: "50" passes, "50.5" is refused here.
    if (offset > 50)
        return TFieldProblem{LabelFieldOffset, kWarningTitle,
                             QStringLiteral("Значення не може перевищувати 50.")};
    return std::nullopt;
}

// The field indexes 0 and 1 are fixed here. A problem in the minimum returns before the maximum
// text is normalised.
std::optional<TFieldProblem> CheckLayerZoomRange(bool used, QString& minText, QString& maxText) {
    if (auto p = CheckZoom(used, minText, 0)) return p;
    return CheckZoom(used, maxText, 1);
}

const QStringList& QueryFunctionEntries() {
    // Each list is built once on first call and returned by reference, so the reference stays
    // valid for the program's life. The last entry is the new-line marker that QueryInsertion
    // turns into Chr$(13).
    static const QStringList kEntries{
        QStringLiteral("Abs(число) - абсолютное значение"),
        QStringLiteral("Acos(число) - арккосинус"),
        QStringLiteral("Area(объект, ед.изм.) - площадь"),
        QStringLiteral("Asin(число) - арксинус"),
        QStringLiteral("Atn(число) - арктангенс"),
        QStringLiteral("CentroidX(объект) - X центроида"),
        QStringLiteral("CentroidY(объект) - Y центроида"),
        QStringLiteral("Chr$(код) - символ по коду"),
        QStringLiteral("Cos(число) - косинус"),
        QStringLiteral("CurDate() - текущая дата"),
        QStringLiteral("Day(дата) - день месяца"),
        QStringLiteral("Exp(число) - экспонента"),
        QStringLiteral("Fix(число) - целая часть"),
        QStringLiteral("Format$(число, шаблон) - число по шаблону"),
        QStringLiteral("FormatDate$(дата) - дата строкой"),
        QStringLiteral("FormatNumber$(число) - число с разделителями"),
        QStringLiteral("InStr(начало, строка, подстрока) - позиция подстроки"),
        QStringLiteral("Int(число) - целое с округлением вниз"),
        QStringLiteral("LCase$(строка) - в нижний регистр"),
        QStringLiteral("Left$(строка, кол-во) - начало строки"),
        QStringLiteral("Log(число) - натуральный логарифм"),
        QStringLiteral("LTrim$(строка) - без пробелов слева"),
        QStringLiteral("Maximum(значение, значение) - большее"),
        QStringLiteral("Mid$(строка, начало, кол-во) - подстрока"),
        QStringLiteral("Minimum(значение, значение) - меньшее"),
        QStringLiteral("Month(дата) - месяц"),
        QStringLiteral("ObjectLen(объект, ед.изм.) - длина"),
        QStringLiteral("ObjectType(объект) - тип объекта"),
        QStringLiteral("Perimeter(объект, ед.изм.) - периметр"),
        QStringLiteral("Proper$(строка) - каждое слово с большой буквы"),
        QStringLiteral("Right$(строка, кол-во) - конец строки"),
        QStringLiteral("Round(число, шаг) - округление"),
        QStringLiteral("RTrim$(строка) - без пробелов справа"),
        QStringLiteral("Sgn(число) - знак числа"),
        QStringLiteral("Sin(число) - синус"),
        QStringLiteral("Space$(кол-во) - строка из пробелов"),
        QStringLiteral("Sqr(число) - квадратный корень"),
        QStringLiteral("StringCompare(строка, строка) - сравнение строк"),
        QStringLiteral("StringToDate(строка) - дата из строки"),
        QStringLiteral("Str$(значение) - строка"),
        QStringLiteral("Tan(число) - тангенс"),
        QStringLiteral("UCase$(строка) - в верхний регистр"),
        QStringLiteral("Weekday(дата) - день недели"),
        QStringLiteral("Year(дата) - год"),
        QStringLiteral("Selection - выделенные объекты карты"),
        QStringLiteral("Obj - текущий объект"),
        QStringLiteral("НОВАЯ_СТРОКА"),
    };
    return kEntries;
}

const QStringList& QueryOperatorEntries() {
    // Entries without "(" are inserted just as they read up to " - ", e.g. "CONTAINS ENTIRE".
    static const QStringList kEntries{
        QStringLiteral("="),
        QStringLiteral("<>"),
        QStringLiteral("<"),
        QStringLiteral("<="),
        QStringLiteral(">"),
        QStringLiteral(">="),
        QStringLiteral("+"),
        QStringLiteral("-"),
        QStringLiteral("*"),
        QStringLiteral("/"),
        QStringLiteral("\\"),
        QStringLiteral("^"),
        QStringLiteral("()"),
        QStringLiteral("AND - и"),
        QStringLiteral("OR - или"),
        QStringLiteral("NOT - нет"),
        QStringLiteral("LIKE - похоже"),
        QStringLiteral("CONTAINS - содержит (центроид)"),
        QStringLiteral("CONTAINS ENTIRE - содержит полностью"),
        QStringLiteral("CONTAINS PART - содержит часть"),
        QStringLiteral("ENTIRELY WITHIN - целиком внутри"),
        QStringLiteral("INTERSECTS - пересекается"),
        QStringLiteral("PARTLY WITHIN - частично внутри"),
        QStringLiteral("WITHIN - внутри (центроид)"),
        QStringLiteral("НОВАЯ_СТРОКА"),
    };
    return kEntries;
}

const QStringList& QueryUnitEntries() {
    // The empty entry separates the length units from the area units. Choosing it inserts nothing,
    // with the caret at 0.
    static const QStringList kEntries{
        QStringLiteral("\"ch\""),
        QStringLiteral("\"cm\""),
        QStringLiteral("\"ft\""),
        QStringLiteral("\"in\""),
        QStringLiteral("\"km\""),
        QStringLiteral("\"li\""),
        QStringLiteral("\"m\""),
        QStringLiteral("\"mi\""),
        QStringLiteral("\"mm\""),
        QStringLiteral("\"nmi\""),
        QStringLiteral("\"rd\""),
        QStringLiteral("\"survey ft\""),
        QStringLiteral("\"yd\""),
        QString(),
        QStringLiteral("\"acre\""),
        QStringLiteral("\"hectare\""),
        QStringLiteral("\"perch\""),
        QStringLiteral("\"rood\""),
        QStringLiteral("\"sq ch\""),
        QStringLiteral("\"sq cm\""),
        QStringLiteral("\"sq ft\""),
        QStringLiteral("\"sq in\""),
        QStringLiteral("\"sq km\""),
        QStringLiteral("\"sq li\""),
        QStringLiteral("\"sq m\""),
        QStringLiteral("\"sq mi\""),
        QStringLiteral("\"sq mm\""),
        QStringLiteral("\"sq rd\""),
        QStringLiteral("\"sq survey ft\""),
        QStringLiteral("\"sq yd\""),
    };
    return kEntries;
}

TQueryInsertion QueryInsertion(const QString& entry) {
    // Templates pre-fill the arguments of these functions. They are matched by the exact name
    // before "(", case-sensitively.
    static const QList<QPair<QString, QString>> kTemplates{
        {QStringLiteral("Area"), QStringLiteral("Area(obj, \"sq m\")")},
        {QStringLiteral("Buffer"), QStringLiteral("Buffer(obj, 32, 1, \"m\")")},
        {QStringLiteral("Centroid"), QStringLiteral("Centroid(obj)")},
        {QStringLiteral("CentroidX"), QStringLiteral("CentroidX(obj)")},
        {QStringLiteral("CentroidY"), QStringLiteral("CentroidY(obj)")},
        {QStringLiteral("Distance"), QStringLiteral("Distance(,,,, \"m\")")},
        {QStringLiteral("MBR"), QStringLiteral("MBR(obj)")},
        {QStringLiteral("ObjectLen"), QStringLiteral("ObjectLen(obj, \"m\")")},
        {QStringLiteral("ObjectType"), QStringLiteral("ObjectType(obj)")},
        {QStringLiteral("Perimeter"), QStringLiteral("Perimeter(obj, \"m\")")},
    };
    QString text = entry;
    // Only the call pattern before " - " is kept. An entry with no description, such as "<=",
    // stays whole.
    const int dash = text.indexOf(QLatin1String(" - "));
    if (dash >= 0) text = text.left(dash);
    // Both spellings of the new-line marker insert Chr$(13), with the caret after its 8
    // characters.
    if (text == QStringLiteral("НОВАЯ_СТРОКА") || text == QStringLiteral("НОВИЙ_РЯДОК"))
        return {QStringLiteral("Chr$(13)"), 8};
    // The commas of the pattern give the argument slots. "InStr(начало, строка, подстрока)" has
    // two, so it inserts "InStr(,,)" with the caret at 6, just after "(".
    const int commas = static_cast<int>(text.count(','));
    const int open = text.indexOf('(');
    // Text without "(" goes in whole with the caret at its end, e.g. "AND" with caret 3.
    if (open < 0) return {text, static_cast<int>(text.size())};
    const QString name = text.left(open);
    for (const auto& [n, t] : kTemplates)
        if (n == name) return {t, static_cast<int>(t.size())};
    return {name + '(' + QString(commas, ',') + ')', static_cast<int>(name.size()) + 1};
}

QString QueryExpressionText(const QString& editorText) {
    // Only carriage returns go; line feeds stay, so "a\r\nb" becomes "a\nb".
    QString t = editorText;
    t.remove('\r');
    return t;
}

QString LayerTableTypeText(int kind) {
    // Kinds other than 0, 2, 4 and 5 give an empty string.
    switch (kind) {
    case 0:
        return QStringLiteral("Звичайна");
    case 2:
        return QStringLiteral("Растр");
    case 4:
        return QStringLiteral("Зшита");
    case 5:
        return QStringLiteral("Невідомо");
    default:
        return {};
    }
}

QStringList LayerInfoLines(const TMapLayer& layer, const QString& projection) {
    // The lines come in a fixed order: name, table type, projection, the object count (for Normal
    // layers only), then the file. A layer with no file name shows "(ТИМЧАСОВИЙ)".
    QStringList lines;
    lines << QStringLiteral("Ім'я: ") + layer.Name;
    lines << QStringLiteral("Тип таблиці: ") + LayerTableTypeText(static_cast<int>(layer.Kind));
    lines << QStringLiteral("Проекція: ") + projection;
    if (layer.Kind == TLayerKind::Normal)
        lines << QStringLiteral("Кіл-ть об'єктів: ") + QString::number(layer.FeatureCount());
    lines << QStringLiteral("Файл: ") +
                 (layer.FileName.isEmpty() ? QStringLiteral("(ТИМЧАСОВИЙ)") : layer.FileName);
    return lines;
}
