#pragma once
// How the wizard shows the valuation: the presentation entry of every coefficient (its page, label, value,
// row and previous-value boxes, its grid with memo, filter panel and widths, its edit on "Завершення"),
// the pages' object names and tab captions, the grids' names and the edits of the summary. The core
// (valuation/Coefficients.h, valuation/Summary.h) knows none of these names; the widgets are named and
// found only through this table.
#include "valuation/CoefficientId.h"
#include "valuation/CoefficientRules.h"
#include "valuation/CoefficientTable.h"
#include "valuation/Coefficients.h"
#include "valuation/NgoPage.h"
#include "valuation/Summary.h"
#include "valuation/ValuationSession.h"

#include <QList>
#include <QString>
#include <QStringList>

inline const QString kShowAllCaption = QStringLiteral("Показати всі значення  (інші категорії)");
inline const QString kNotApplicableWarning = QStringLiteral("Не застосовується згідно категорії");
inline const QString kFilterCaption = QStringLiteral("Фільтр");
inline const QString kFilterByName = QStringLiteral("Введіть назву");
inline const QString kFilterByCode = QStringLiteral("Введіть код");
inline const QString kSaveKlsCaption = QStringLiteral("Зберегти вибір");
inline const QString kSaveKlsHint = QStringLiteral("Зберегти значення як за замовчування");
// The second memo line of the district and agro-group pages.
inline const QString kOneObjectLater = QStringLiteral(
    "Відкоригувати межі і створити інші об'єкти  можно буде після створення файлу у вікні Карти.");

struct TCoefficientView {
    TCoefficient Id = TCoefficient::Count;
    // The page's object name and tab caption, held by the first coefficient of the page; empty for the
    // others.
    QString PageName{};
    QString PageCaption{};
    QString Label{}; // the text before the value box ("Кмц=")
    QString After{}; // the text after the value box (a unit, or the element it goes to)
    // The result boxes are "E" + BoxStem + "Value", "Ndx" (the table row) and "ValuePrev".
    QString BoxStem{};
    // What the page shows with the table: the memo above it (the methodology's appendix and what the
    // table holds), the text column that takes the width the others leave (-1: none) and its least width,
    // the filter panel's label (empty: no filter), "Показати всі значення  (інші категорії)", the warning
    // that it does not apply to the category, "Зберегти вибір".
    QStringList Memo{};
    int WideColumn = -1;
    int WideMinimum = 0;
    QString FilterLabel{};
    bool ShowAll = false;
    bool NotApplicableLabel = false;
    bool SaveChoice = false;
    // The memo of the second table (Нрд of appendix 2, in the panel PanelNrd2).
    QStringList SecondMemo{};
    // Its edit on "Завершення" (summarised coefficients only) and the edit's caption.
    QString SummaryEdit{};
    QString SummaryCaption{};
};

// Every coefficient's entry, in the order of TCoefficient.
const TCoefficientView& CoefficientView(TCoefficient id);
// The value box, row box and previous-value box of a coefficient ("" for a box it has not).
QString ValueBoxName(const TCoefficientInfo& c);
QString RowBoxName(const TCoefficientInfo& c);
QString PrevBoxName(const TCoefficientInfo& c);
QString ValueBoxName(TCoefficient id);

// The object name of the grid that shows a table (NextGridKm1, ..., NextGridAgroPrev).
QString GridName(TTableId table);

struct TNgoPageInfo {
    QString Name;    // object name of the page (NxTabSheet01Start ...)
    QString Caption; // tab caption
};
// In the order of the tabs.
const QList<TNgoPageInfo>& NgoPages();
const TNgoPageInfo& NgoPageInfo(TNgoPage page);

// The edit of "Завершення" that shows a text of the summary (EFileSq, ..., EDefLicenziat); "" for none.
QString SummaryEditName(const TSummaryItem& item);
QString SummaryEditName(const TSummaryField& field);

// What the coefficient and district pages show above their result panels: the memo lines, the grids (each
// bound to the session table it shows), the filter panel and the page's own buttons. TCoefPage builds its
// widgets from these descriptions.
struct TPageGrid {
    TTableId Table = TTableId::Nrd; // the session table it shows
    QString TableName;              // object name of the grid (NextGridNrd, ..., NextGridAgro)
    QStringList MemoLines;          // the read-only memo above the grid; empty: none
    int WideColumn = -1;            // the text column that takes the width the other columns leave
    int WideMinimum = 0;            // its least width in pixels
};

struct TPageLayout {
    TNgoPage Page = TNgoPage::Start;
    QString Stem;           // part of the names of the page's own widgets: EFilterKm1, BFilterKm1, ...
    QList<TPageGrid> Grids; // "Нрд" has two, the second in the appendix-2 panel PanelNrd2
    QString FilterLabel{};  // "Введіть назву" / "Введіть код"; empty: no filter panel
    bool ShowAll = false;   // "Показати всі значення  (інші категорії)"
    bool NotApplicableLabel = false; // "Не застосовується згідно категорії" (the Кмц pages)
    bool SaveKls = false; // "Зберегти вибір"
};

// Every page with tables: the ten coefficient pages and "Оц.р-ни", "ПСГ р-н", "Агро гр.", in tab order.
const QList<TPageLayout>& PageLayouts();
// nullptr for the pages without tables ("Старт", "Кні+Оцінка", "Карта", "Завершення").
const TPageLayout* PageLayoutOf(TNgoPage page);
