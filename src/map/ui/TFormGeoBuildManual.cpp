/*
 * A dialog that collects X/Y text pairs in a two-column grid, typed, imported from a text file or
 * pasted from the clipboard, together with what to build from them and a style. Import and paste
 * both go through FillFromLines, which parses the lines with ReadCoordinateLines and replaces the
 * grid through SetRows. OkCommand turns commas into dots in every cell, checks that each cell is a
 * number and that the row count suits the chosen action, and only then accepts. Pairs turns the
 * rows into map points, swapping X and Y for "Геодезичні". Style is edited by the three style
 * buttons and shown on them as icons by DrawStyleSamples.
 */
#include "map/ui/TFormGeoBuildManual.h"

#include "map/ui/MapStyleEditors.h"

#include "common/Messages.h"
#include "map/CoordinateFormats.h"
#include "map/ui/MapCoordCommands.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {} // namespace

TFormGeoBuildManual::TFormGeoBuildManual(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFormGeoBuildManual"));
    setWindowTitle(QStringLiteral("Побудова за координатами"));
    resize(520, 460);
    // DrawStyleSamples at the end of the constructor draws from this value, so it must be set
    // first.
    Style = DefaultMapStyle();

    auto* top = new QVBoxLayout(this);
    auto* choices = new QGridLayout;
    ComboBoxAction = new QComboBox(this);
    ComboBoxAction->setObjectName(QStringLiteral("ComboBoxAction"));
    ComboBoxAction->addItems(
        {QStringLiteral("Точка"), QStringLiteral("Лінія"), QStringLiteral("Багатокутник")});
    // Action casts the current index straight to TAction, so the order of these items must stay
    // Point, Line, Region; index 2 makes the polygon the default choice.
    ComboBoxAction->setCurrentIndex(ActionRegion);
    ComboBoxCoordType = new QComboBox(this);
    ComboBoxCoordType->setObjectName(QStringLiteral("ComboBoxCoordType"));
    // Pairs tests for index 1 ("Геодезичні") to decide whether to swap the columns.
    ComboBoxCoordType->addItems({QStringLiteral("Математичні"), QStringLiteral("Геодезичні")});
    choices->addWidget(new QLabel(QStringLiteral("Побудувати:"), this), 0, 0);
    choices->addWidget(ComboBoxAction, 0, 1);
    choices->addWidget(new QLabel(QStringLiteral("Координати:"), this), 1, 0);
    choices->addWidget(ComboBoxCoordType, 1, 1);
    choices->addWidget(new QLabel(QStringLiteral("При геодезич.  Х, У міняються"), this), 1, 2);
    choices->setColumnStretch(2, 1);
    top->addLayout(choices);

    auto* middle = new QHBoxLayout;
    auto* gridColumn = new QVBoxLayout;
    gridColumn->addWidget(new QLabel(QStringLiteral("X:                                 Y:"), this));
    // The grid starts with one empty row; SetRows and DeleteAllNodes also keep at least one row.
    ListPolygonXY = new QTableWidget(1, 2, this);
    ListPolygonXY->setObjectName(QStringLiteral("ListPolygonXY"));
    ListPolygonXY->horizontalHeader()->hide();
    ListPolygonXY->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ListPolygonXY->verticalHeader()->setDefaultSectionSize(22);
    gridColumn->addWidget(ListPolygonXY, 1);
    middle->addLayout(gridColumn, 1);

    auto* nodeButtons = new QVBoxLayout;
    // Each node button gets its text as its tooltip and goes into the right-hand column in the
    // order of the calls below.
    auto button = [this, nodeButtons](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(text);
        nodeButtons->addWidget(b);
        return b;
    };
    BAdd = button("BAdd", QStringLiteral("Додати вузол"));
    BDel = button("BDel", QStringLiteral("Видалити вузол"));
    BDelAll = button("BDelAll", QStringLiteral("Видалити всі вузли"));
    BMoveUp = button("BMoveUp", QStringLiteral("Перемістити вгору"));
    BMoveDown = button("BMoveDown", QStringLiteral("Перемістити вниз"));
    nodeButtons->addSpacing(12);
    BImport = button("BImport", QStringLiteral("Імпортувати з текстового файлу"));
    BPasteClipboard = button("BPasteClipboard", QStringLiteral("Вставити з буферу обміну (X,Y)"));
    nodeButtons->addStretch(1);
    middle->addLayout(nodeButtons);
    top->addLayout(middle, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Стиль:"), this));
    // The number passed as which selects the kind in PickStyle: 0 Symbol, 1 Line, anything else
    // Region.
    auto styleButton = [this, bottom](const char* name, int which) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        b->setIconSize(QSize(28, 18));
        b->setFixedSize(40, 28);
        connect(b, &QPushButton::clicked, this, [this, which] { PickStyle(which); });
        bottom->addWidget(b);
        return b;
    };
    BPickStyleSymbol = styleButton("BPickStyleSymbol", 0);
    BPickStyleLine = styleButton("BPickStyleLine", 1);
    BPickStyleRegion = styleButton("BPickStyleRegion", 2);
    bottom->addStretch(1);
    BOk = new QPushButton(QStringLiteral("Ок"), this);
    BOk->setObjectName(QStringLiteral("BOk"));
    BCancel = new QPushButton(QStringLiteral("Скасувати"), this);
    BCancel->setObjectName(QStringLiteral("BCancel"));
    bottom->addWidget(BOk);
    bottom->addWidget(BCancel);
    top->addLayout(bottom);
    // This runs after all three style buttons exist, because it sets their icons.
    DrawStyleSamples();

    connect(BAdd, &QPushButton::clicked, this, &TFormGeoBuildManual::AddNode);
    connect(BDel, &QPushButton::clicked, this, &TFormGeoBuildManual::DeleteNode);
    connect(BDelAll, &QPushButton::clicked, this, &TFormGeoBuildManual::DeleteAllNodes);
    connect(BMoveUp, &QPushButton::clicked, this, [this] { MoveNode(-1); });
    connect(BMoveDown, &QPushButton::clicked, this, [this] { MoveNode(1); });
    connect(BImport, &QPushButton::clicked, this, &TFormGeoBuildManual::ImportCommand);
    connect(BPasteClipboard, &QPushButton::clicked, this, &TFormGeoBuildManual::PasteCommand);
    connect(BOk, &QPushButton::clicked, this, &TFormGeoBuildManual::OkCommand);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFormGeoBuildManual::TAction TFormGeoBuildManual::Action() const {
    return static_cast<TAction>(ComboBoxAction->currentIndex());
}

void TFormGeoBuildManual::SetStyle(const TMapStyle& style) {
    Style = style;
    DrawStyleSamples();
}

void TFormGeoBuildManual::DrawStyleSamples() {
    BPickStyleSymbol->setIcon(StyleSampleIcon(TStyleKind::Symbol, Style));
    BPickStyleLine->setIcon(StyleSampleIcon(TStyleKind::Line, Style));
    BPickStyleRegion->setIcon(StyleSampleIcon(TStyleKind::Region, Style));
}

void TFormGeoBuildManual::PickStyle(int which) {
    const TStyleKind kind = which == 0   ? TStyleKind::Symbol
                            : which == 1 ? TStyleKind::Line
                                         : TStyleKind::Region;
    // EditMapStyle edits Style in place; the icons are redrawn only when it returns true.
    if (EditMapStyle(this, kind, Style)) DrawStyleSamples();
}

void TFormGeoBuildManual::SetRows(const QList<QPair<QString, QString>>& rows) {
    // clearContents deletes the items but keeps the rows, and setRowCount then trims or extends
    // the grid. Three pairs give three filled rows; an empty list leaves one empty row.
    ListPolygonXY->clearContents();
    ListPolygonXY->setRowCount(std::max<int>(1, rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        ListPolygonXY->setItem(r, 0, new QTableWidgetItem(rows[r].first));
        ListPolygonXY->setItem(r, 1, new QTableWidgetItem(rows[r].second));
    }
}

QList<QPair<QString, QString>> TFormGeoBuildManual::Rows() const {
    QList<QPair<QString, QString>> rows;
    for (int r = 0; r < ListPolygonXY->rowCount(); ++r) {
        // Cells that were never typed into have no item and read as an empty string.
        auto text = [&](int c) {
            const QTableWidgetItem* i = ListPolygonXY->item(r, c);
            return i ? i->text() : QString();
        };
        rows << qMakePair(text(0), text(1));
    }
    return rows;
}

void TFormGeoBuildManual::AddNode() {
    // The new row is always appended at the end, whatever the current row is, and its X cell
    // becomes current so typing starts there.
    const int row = ListPolygonXY->rowCount();
    ListPolygonXY->insertRow(row);
    ListPolygonXY->setCurrentCell(row, 0);
}

void TFormGeoBuildManual::DeleteNode() {
    const int row = ListPolygonXY->currentRow();
    if (row < 0) return;
    // The last remaining row is never removed: its cells are emptied instead, so the grid keeps
    // one row.
    if (ListPolygonXY->rowCount() <= 1) {
        ListPolygonXY->clearContents();
        return;
    }
    // currentColumn is -1 when no column is current, so it is clamped to the first column.
    const int column = std::max(0, ListPolygonXY->currentColumn());
    ListPolygonXY->removeRow(row);
    // The selection stays at the same index, or moves to the new last row. Example: with 4 rows,
    // deleting row 3 leaves 3 rows and selects row min(3, 2) = 2.
    ListPolygonXY->setCurrentCell(std::min(row, ListPolygonXY->rowCount() - 1), column);
}

void TFormGeoBuildManual::DeleteAllNodes() {
    ListPolygonXY->clearContents();
    ListPolygonXY->setRowCount(1);
    ListPolygonXY->setCurrentCell(0, 0);
}

void TFormGeoBuildManual::MoveNode(int delta) {
    const int row = ListPolygonXY->currentRow();
    const int other = row + delta;
    // Moving the top row up, moving the bottom row down, or having no current row does nothing.
    if (row < 0 || other < 0 || other >= ListPolygonXY->rowCount()) return;
    for (int c = 0; c < 2; ++c) {
        // takeItem detaches the items without deleting them, so they can be put back swapped;
        // empty cells swap as null.
        QTableWidgetItem* a = ListPolygonXY->takeItem(row, c);
        QTableWidgetItem* b = ListPolygonXY->takeItem(other, c);
        ListPolygonXY->setItem(row, c, b);
        ListPolygonXY->setItem(other, c, a);
    }
    // The selection follows the moved row. Example: row 2 moved with delta -1 ends at row 1, which
    // becomes current.
    ListPolygonXY->setCurrentCell(other, ListPolygonXY->currentColumn());
}

bool TFormGeoBuildManual::FillFromLines(const QStringList& lines, int layout, bool clipboard) {
    std::vector<TCoordTextPair> pairs;
    QString error;
    if (!ReadCoordinateLines(lines, layout, clipboard ? TCoordTextSource::Clipboard : TCoordTextSource::File,
                             &pairs, &error)) {
        // When reading fails, the message is shown and the grid keeps its old rows.
        ShowError(error);
        return false;
    }
    QList<QPair<QString, QString>> rows;
    for (const TCoordTextPair& p : pairs)
        rows << qMakePair(p.XText, p.YText);
    SetRows(rows);
    return true;
}

void TFormGeoBuildManual::ImportCommand() {
    TCoordFileChoice choice;
    // If the file choice is cancelled, nothing changes.
    if (!ChooseCoordinateFile(this, TCoordFileKind::Text, &choice)) return;
    QString text, error;
    if (!ReadCoordinateTextFile(choice.Path, &text, &error)) {
        ShowError(error);
        return;
    }
    // The result is not checked because FillFromLines shows its own error.
    FillFromLines(SplitTextLines(text), choice.Layout, false);
}

void TFormGeoBuildManual::PasteCommand() {
    const QString text = QApplication::clipboard()->text();
    // Text that is empty or only whitespace gives a warning and leaves the grid as it is.
    if (text.trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("Буфер пустий"));
        return;
    }
    // The clipboard has no file choice to supply a layout, so the automatic layout is used.
    FillFromLines(SplitTextLines(text), CoordLayoutAuto, true);
}

std::vector<TMapPoint> TFormGeoBuildManual::Pairs() const {
    std::vector<TMapPoint> pairs;
    const bool geodetic = ComboBoxCoordType->currentIndex() == 1;
    for (const auto& row : Rows()) {
        TMapPoint p;
        // Commas are replaced on copies, so the grid is untouched. The parse results are not
        // checked; the values rely on OkCommand having accepted every cell.
        ParseCoordinateValue(QString(row.first).replace(QLatin1Char(','), QLatin1Char('.')), &p.x, nullptr);
        ParseCoordinateValue(QString(row.second).replace(QLatin1Char(','), QLatin1Char('.')), &p.y, nullptr);
        // For "Геодезичні" the first column becomes y. Example: the row ("5400000", "7300000")
        // gives TMapPoint(7300000, 5400000).
        pairs.push_back(geodetic ? TMapPoint(p.y, p.x) : p);
    }
    return pairs;
}

void TFormGeoBuildManual::OkCommand() {
    // Every cell is checked, empty ones too, so a blank row, including the single empty starting
    // row, fails.
    for (int r = 0; r < ListPolygonXY->rowCount(); ++r)
        for (int c = 0; c < 2; ++c) {
            QTableWidgetItem* item = ListPolygonXY->item(r, c);
            if (!item) {
                // A missing cell gets an item so that the normalized text can be written back and
                // the cell can be selected.
                item = new QTableWidgetItem;
                ListPolygonXY->setItem(r, c, item);
            }
            // The comma-to-dot change is written into the grid, so the user sees it and Pairs
            // later parses the same text.
            item->setText(item->text().replace(QLatin1Char(','), QLatin1Char('.')));
            double v = 0;
            if (!ParseCoordinateValue(item->text(), &v, nullptr)) {
                // Checking stops at the first bad cell, which becomes current and gets the focus
                // before the warning is shown.
                ListPolygonXY->setCurrentCell(r, c);
                ListPolygonXY->setFocus();
                ShowWarning(QStringLiteral("Значення має бути дійсним числом."));
                return;
            }
        }
    const int rows = ListPolygonXY->rowCount();
    // Points have no minimum: one valid row is enough. A line needs 2 rows and a polygon 3.
    if (Action() == ActionLine && rows < 2) {
        ShowWarning(QStringLiteral("Для побудови лінії необхідно не менше двох точок."));
        return;
    }
    if (Action() == ActionRegion && rows < 3) {
        ShowWarning(QStringLiteral("Для побудови багатокутника необхідно не менше трьох точок."));
        return;
    }
    accept();
}
