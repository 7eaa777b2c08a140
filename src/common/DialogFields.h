#pragma once
// The data-entry dialog without its widgets: field kinds, the placing of fields row by row, the check of
// required fields on save, the reading of initial values and the custom colours file.
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// The kind codes callers pass to AddField.
enum class TDialogFieldKind : int {
    Caption = -1,  // caption only, word-wrapped within the given width
    Text = 0,      // single-line edit
    DropDown = 1,  // drop-down list that also takes typed text
    Date = 2,      // date picker
    YesNo = 3,     // check box
    Colour = 4,    // read-only edit showing the colour, "..." picker
    Font = 7,      // read-only edit showing a sample in the font, "..." picker
    OpenFile = 14, // file name to open, "..." picker
    SaveFile = 15, // file name to save, "..." picker
    LongText = 16, // multi-line edit
    List = 17,     // list box
};

// A kind from its code; unknown codes are refused.
std::optional<TDialogFieldKind> DialogFieldKindOf(int code);

constexpr int kMaxDialogFields = 51;
extern const QString kDialogCreateCaption; // "Создание диалога"
extern const QString kDialogTooManyText; // "Количество создаваемых объектов перевышено."
extern const QString kDialogNoMemoryText; // "Недостаточно памяти для создания объекта."
extern const QString kFieldNeedsValueText; // "Поле повинно мати значення."
extern const QString kFieldNeedsChoiceText; // "Значення поля повинно бути вибрано з списку."
extern const QString kFieldCheckTitle; // "Попереждення"
extern const QString kFontSampleText;  // "Приклад тексту"
extern const QString kAllFilesFilter;  // "Усі файли|*.*"

// The control's size for a kind and the width the caller asked for (0 x 0 for a caption-only field).
QSize DialogControlSize(TDialogFieldKind kind, int width);
// Whether the kind has a "..." picker button beside its control.
bool DialogKindHasPicker(TDialogFieldKind kind);
constexpr int kPickerButtonWidth = 25;

// Where one field stands in the scrolling body. A null rectangle: the field has no such part.
struct TFieldGeometry {
    QRect Label;
    QRect Control;
    QRect Button;
    bool SameRow = false;
    // The right edge of the rightmost part.
    int Right() const;
};

// The layout state of the dialog: rows placed from the top, the dialog's size following them.
class TDialogLayout {
public:
    // Back to the empty dialog: next row top 10, RowGap 8, 350 x 90.
    void Clear();

    // Places one field and returns its geometry. labelSize is the size the label takes for its text (for a
    // caption-only field: within the given width). sameRow puts it right of the previous field, when there
    // is one. workAreaHeight is the height of the screen's work area.
    const TFieldGeometry& Add(TDialogFieldKind kind, QSize labelSize, QSize controlSize, bool sameRow,
                              int workAreaHeight);

    // Lines the controls of the fields that begin a row up at the largest control left edge (the rest of
    // a row moves with it), then fixes the size: width max(rightmost edge + 30, 250), height at most 600.
    void Arrange();

    int NextRowTop = 10;
    int RowGap = 8;
    int Width = 350;
    int Height = 90;
    int ButtonRowHeight = 41;
    QList<TFieldGeometry> Fields;
};

// The state of one field as the save check sees it.
struct TFieldCheck {
    TDialogFieldKind Kind = TDialogFieldKind::Text;
    bool Required = false;
    bool Enabled = true;
    QString Text;        // what the control shows (drop-down: its edit text)
    QStringList Items;   // drop-down and list items
    int CurrentRow = -1; // list: the selected row
};

// The first required field that fails, with its message; nullopt when every field passes. An empty text
// field fails with "Поле повинно мати значення."; a drop-down whose text is none of its items, or a list
// with no row selected, fails with "Значення поля повинно бути вибрано з списку.".
struct TFieldFailure {
    int Index = -1;
    QString Message;
};
std::optional<TFieldFailure> CheckRequiredFields(const QList<TFieldCheck>& fields);

// Initial values. A yes/no value reads as true for "1", "-1", "true", "так", "yes" (any case); anything else
// is false. A colour is a whole number r + 256 g + 65536 b, "$" + hex of the same number, or "#rrggbb";
// anything else is black.
bool ReadYesNoValue(const QString& text);
QString YesNoValueText(bool on); // "True" / "False"
unsigned ReadColourValue(const QString& text);
QString ColourValueText(unsigned rgb); // the whole number
// A date as "yyyy-mm-dd" or "dd.mm.yyyy"; nullopt when it is neither.
struct TDateParts {
    int Year = 0, Month = 0, Day = 0;
};
std::optional<TDateParts> ReadDateValue(const QString& text);

// "Name|*.a;*.b|Other|*.c" -> "Name (*.a *.b);;Other (*.c)".
QString FileDialogFilter(const QString& pipes);
// The first of the ";"-separated names.
QString FirstFileName(const QString& text);

// Custom colours ("usercolors.dat"): one "#rrggbb" a line. Reading a missing or unreadable file gives an
// empty list; bad lines are skipped.
QList<unsigned> ReadUserColours(const QString& path);
bool WriteUserColours(const QString& path, const QList<unsigned>& colours);
extern const QString kUserColoursFile; // "usercolors.dat"
