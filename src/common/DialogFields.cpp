/*
 * Lays out, checks and converts the values of dialog fields built from numeric kind codes.
 * DialogFieldKindOf turns a code into a kind and DialogControlSize gives its control's size.
 * TDialogLayout::Add places each field below or beside the one before it, and Arrange then lines
 * up every row's first control in one column; Clear resets the layout before a new dialog.
 * CheckRequiredFields finds the first field that blocks a save. The Read and Text functions
 * convert stored texts, and the user colours file is read and written in "#rrggbb" form.
 */
#include "common/DialogFields.h"

#include "common/Files.h"

#include <QRegularExpression>

const QString kDialogCreateCaption = QStringLiteral("Создание диалога");
const QString kDialogTooManyText = QStringLiteral("Количество создаваемых объектов перевышено.");
const QString kDialogNoMemoryText = QStringLiteral("Недостаточно памяти для создания объекта.");
const QString kFieldNeedsValueText = QStringLiteral("Поле повинно мати значення.");
const QString kFieldNeedsChoiceText = QStringLiteral("Значення поля повинно бути вибрано з списку.");
const QString kFieldCheckTitle = QStringLiteral("Попереждення");
const QString kFontSampleText = QStringLiteral("Приклад тексту");
const QString kAllFilesFilter = QStringLiteral("Усі файли|*.*");
const QString kUserColoursFile = QStringLiteral("usercolors.dat");

namespace {
constexpr int kEditHeight = 21;
constexpr int kMultiLineHeight = 100;
} // namespace

// Only the listed codes are kinds; any other code, such as 5, gives no kind.
std::optional<TDialogFieldKind> DialogFieldKindOf(int code) {
    switch (code) {
    case -1:
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 7:
    case 14:
    case 15:
    case 16:
    case 17:
        return static_cast<TDialogFieldKind>(code);
    default:
        return std::nullopt;
    }
}

QSize DialogControlSize(TDialogFieldKind kind, int width) {
    switch (kind) {
    case TDialogFieldKind::Caption:
        return {0, 0};
    case TDialogFieldKind::YesNo:
        return {20, 17};
    case TDialogFieldKind::Colour:
        return {130, kEditHeight};
    case TDialogFieldKind::Font:
        return {200, kEditHeight};
    case TDialogFieldKind::OpenFile:
    case TDialogFieldKind::SaveFile:
        // File fields are at least 200 wide, so a narrow width still leaves room for a path.
        return {qMax(width, 200), kEditHeight};
    case TDialogFieldKind::LongText:
    case TDialogFieldKind::List:
        return {width, kMultiLineHeight};
    default:
        return {width, kEditHeight};
    }
}

bool DialogKindHasPicker(TDialogFieldKind kind) {
    return kind == TDialogFieldKind::Colour || kind == TDialogFieldKind::Font ||
           kind == TDialogFieldKind::OpenFile || kind == TDialogFieldKind::SaveFile;
}

int TFieldGeometry::Right() const {
    if (!Button.isNull()) return Button.x() + Button.width();
    if (!Control.isNull()) return Control.x() + Control.width();
    return Label.x() + Label.width();
}

void TDialogLayout::Clear() {
    NextRowTop = 10;
    RowGap = 8;
    Width = 350;
    Height = 90;
    Fields.clear();
}

const TFieldGeometry& TDialogLayout::Add(TDialogFieldKind kind, QSize labelSize, QSize controlSize,
                                         bool sameRow, int workAreaHeight) {
    TFieldGeometry g;
    // A same-row field with no field before it starts a new row.
    g.SameRow = sameRow && !Fields.isEmpty();
    if (g.SameRow) {
        const TFieldGeometry& previous = Fields.last();
        // Placed 10 px right of the previous field's rightmost edge (its button, control or
        // label), at the same top.
        g.Label = QRect(previous.Right() + 10, previous.Label.y(), labelSize.width(), labelSize.height());
    } else {
        g.Label = QRect(8, NextRowTop, labelSize.width(), labelSize.height());
    }

    int rowHeight;
    if (kind == TDialogFieldKind::Caption)
        // A wrapped caption of several lines keeps its lines clear of the next row.
        rowHeight = labelSize.height() > 18 ? labelSize.height() + 4 : 18;
    else if (kind == TDialogFieldKind::LongText)
        rowHeight = controlSize.height();
    else if (kind == TDialogFieldKind::List)
        rowHeight = controlSize.height() + 4;
    else
        rowHeight = labelSize.height() > 25 ? labelSize.height() + 4 : 25;

    int right = g.Label.x() + g.Label.width() + 8;
    if (kind != TDialogFieldKind::Caption) {
        // The control starts 8 px right of its label and 2 px above it.
        g.Control = QRect(g.Label.x() + g.Label.width() + 8, g.Label.y() - 2, controlSize.width(),
                          controlSize.height());
        right = g.Control.x() + g.Control.width() + 8;
        if (DialogKindHasPicker(kind)) {
            g.Button = QRect(g.Control.x() + g.Control.width(), g.Control.y(), kPickerButtonWidth,
                             controlSize.height());
            right += kPickerButtonWidth;
        }
    }

    if (right > Width) Width = right;
    if (!g.SameRow) {
        NextRowTop += rowHeight + RowGap;
        // Height follows the rows only while they, the button row and 100 px more fit the work
        // area; past that it keeps its last value.
        if (NextRowTop + ButtonRowHeight + 100 <= workAreaHeight) Height = NextRowTop + ButtonRowHeight + 35;
    }
    Width += 20;
    Fields.append(g);
    return Fields.last();
}

void TDialogLayout::Arrange() {
    // The column is the rightmost x of the controls that start rows.
    int left = 0;
    for (const TFieldGeometry& g : Fields)
        if (!g.SameRow && !g.Control.isNull()) left = qMax(left, g.Control.x());
    int offset = 0; // of the current row
    int rightmost = 0;
    for (TFieldGeometry& g : Fields) {
        // Each row is shifted so that its first control starts at that column: with row controls
        // at x 100 and 140, the first row moves 40 px. Caption rows have no control and stay put.
        if (!g.SameRow) offset = g.Control.isNull() ? 0 : left - g.Control.x();
        if (g.SameRow) g.Label.translate(offset, 0);
        if (!g.Control.isNull()) g.Control.translate(offset, 0);
        if (!g.Button.isNull()) g.Button.translate(offset, 0);
        rightmost = qMax(rightmost, g.Right());
    }
    // The width Add built up is replaced by the rightmost edge plus 30, at least 250; the height
    // is capped at 600.
    Width = qMax(rightmost + 30, 250);
    Height = qMin(Height, 600);
}

std::optional<TFieldFailure> CheckRequiredFields(const QList<TFieldCheck>& fields) {
    for (int i = 0; i < fields.size(); ++i) {
        const TFieldCheck& f = fields[i];
        // A disabled field cannot be corrected by the user, so it is never held against the save.
        if (!f.Required || !f.Enabled) continue;
        switch (f.Kind) {
        case TDialogFieldKind::Text:
        case TDialogFieldKind::LongText:
        case TDialogFieldKind::OpenFile:
        case TDialogFieldKind::SaveFile:
            if (f.Text.isEmpty()) return TFieldFailure{i, kFieldNeedsValueText};
            break;
        case TDialogFieldKind::DropDown:
            // The text must equal one of the items exactly, so a typed value that is not in the
            // list fails.
            if (!f.Items.contains(f.Text)) return TFieldFailure{i, kFieldNeedsChoiceText};
            break;
        case TDialogFieldKind::List:
            if (f.CurrentRow < 0 || f.CurrentRow >= f.Items.size())
                return TFieldFailure{i, kFieldNeedsChoiceText};
            break;
        default:
            break;
        }
    }
    return std::nullopt;
}

bool ReadYesNoValue(const QString& text) {
    const QString t = text.trimmed().toLower();
    // Case and surrounding spaces are ignored; "-1" counts as yes as well as "1".
    return t == QLatin1String("1") || t == QLatin1String("-1") || t == QLatin1String("true") ||
           t == QStringLiteral("так") || t == QLatin1String("yes");
}

QString YesNoValueText(bool on) {
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

unsigned ReadColourValue(const QString& text) {
    const QString t = text.trimmed();
    bool ok = false;
    if (t.startsWith('#') && t.size() == 7) {
        const unsigned rgb = t.mid(1).toUInt(&ok, 16);
        // "#rrggbb" has its first and last bytes swapped: "#FF0000" gives 0x0000FF. A "#" text
        // that is not hex gives 0.
        if (ok) return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
        return 0;
    }
    if (t.startsWith('$')) {
        const unsigned v = t.mid(1).toUInt(&ok, 16);
        // The "$" and decimal forms are taken as they are, if they fit in 24 bits; anything else
        // gives 0.
        return ok && v <= 0xFFFFFF ? v : 0;
    }
    const qint64 v = t.toLongLong(&ok);
    return ok && v >= 0 && v <= 0xFFFFFF ? unsigned(v) : 0;
}

QString ColourValueText(unsigned rgb) {
    return QString::number(rgb & 0xFFFFFF);
}

std::optional<TDateParts> ReadDateValue(const QString& text) {
    // Month and day may have one or two digits, so "2021-3-7" and "7.3.2021" are both read.
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    static const QRegularExpression ua(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
    const QString t = text.trimmed();
    TDateParts d;
    if (auto m = iso.match(t); m.hasMatch()) {
        d = {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()};
    } else if (auto m2 = ua.match(t); m2.hasMatch()) {
        d = {m2.captured(3).toInt(), m2.captured(2).toInt(), m2.captured(1).toInt()};
    } else {
        return std::nullopt;
    }
    // February allows 29 here; the leap check below then rejects 29.02.1900 (divisible by 100, not
    // by 400) and accepts 29.02.2000.
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (d.Month < 1 || d.Month > 12 || d.Day < 1 || d.Day > days[d.Month - 1]) return std::nullopt;
    const bool leap = (d.Year % 4 == 0 && d.Year % 100 != 0) || d.Year % 400 == 0;
    if (d.Month == 2 && d.Day == 29 && !leap) return std::nullopt;
    return d;
}

// "Усі файли|*.*" gives "Усі файли (*.*)"; semicolons between patterns become spaces, an odd
// trailing part is dropped, and no pairs give "(*)".
QString FileDialogFilter(const QString& pipes) {
    const QStringList parts = pipes.split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        filters << parts[i] + QStringLiteral(" (") + patterns + QStringLiteral(")");
    }
    if (filters.isEmpty()) return QStringLiteral("(*)");
    return filters.join(QStringLiteral(";;"));
}

// Only the first entry of a semicolon-separated list, trimmed.
QString FirstFileName(const QString& text) {
    return text.section(';', 0, 0).trimmed();
}

QList<unsigned> ReadUserColours(const QString& path) {
    bool ok = false;
    const QByteArray bytes = ReadFileBytes(path, &ok);
    QList<unsigned> colours;
    // A file that cannot be read gives an empty list.
    if (!ok) return colours;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        // Only lines of "#" and six hex digits count; every other line is skipped.
        if (line.size() != 7 || !line.startsWith('#')) continue;
        bool hex = false;
        line.mid(1).toUInt(&hex, 16);
        if (hex) colours << ReadColourValue(line);
    }
    return colours;
}

bool WriteUserColours(const QString& path, const QList<unsigned>& colours) {
    QByteArray bytes;
    for (unsigned c : colours) {
        // The reverse of ReadColourValue's byte swap, so reading the file gives the same values
        // back.
        const unsigned rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
        bytes += '#' + QByteArray::number(rgb, 16).rightJustified(6, '0') + "\r\n";
    }
    return WriteFileAtomic(path, bytes);
}
