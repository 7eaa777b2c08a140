/*
 * Holds the presentation entry of every coefficient and derives from it the widget names, the page
 * list and the page layouts the wizard builds its pages from. Views() is the single source:
 * CoefficientView indexes it by the coefficient's enumerator, and the box-name functions join "E",
 * the entry's BoxStem and a suffix. NgoPages places each entry's page name and caption at the page
 * that CoefficientInfo assigns, and PageLayouts turns the first coefficient of each page with a
 * table into that page's grids. Every list is a function-local static built on the first call and
 * returned by reference, so references and pointers into it stay valid until the program exits.
 */
#include "valuation/ui/CoefficientViews.h"

#include "valuation/Coefficients.h"
#include "valuation/WizardFlow.h"

#include <algorithm>
#include <array>

namespace {

// The long-text tables keep at least 420 pixels for their text column.
constexpr int kLongText = 420;

// The array's length is fixed by the return type: std::to_array deduces its size from the
// initializer, so an entry count other than kCoefficientCount fails to compile. The order is not
// checked: CoefficientView finds an entry by the enumerator's value, so entry i must carry the Id
// whose value is i, and a new coefficient must be inserted at its enumerator's position.
const std::array<TCoefficientView, kCoefficientCount>& Views() {
    // Designated initializers leave every unnamed field at its TCoefficientView default: no page,
    // no memo, WideColumn -1, no filter, every flag off. District and Km4 set no PageName, so
    // NgoPages takes no page from them. Only the Nrd entry fills SecondMemo, which PageLayouts
    // reads when the coefficient has a SecondTable.
    static const auto all = std::to_array<TCoefficientView>({
        {.Id = TCoefficient::Nrd,
         .PageName = QStringLiteral("NxTabSheet02Nrd"),
         .PageCaption = QStringLiteral("Нрд"),
         .Label = QStringLiteral("Нрд="),
         .After = QStringLiteral("грн."),
         .BoxStem = QStringLiteral("Nrd"),
         .Memo =
             {QStringLiteral("Додаток 1 до Методики НОРМАТИВИ "),
              QStringLiteral(
                  "капіталізованого рентного доходу для земель житлової та громадської забудови, земель "
                  "рекреаційного призначення, земель оздоровчого призначення (в межах населених пунктів), "
                  "земель "
                  "промисловості, транспорту, електронних комунікацій, енергетики, оборони та іншого "
                  "призначення "
                  "(Нрд), а також для земельних ділянок, які не віднесені до категорії земель за основним "
                  "цільовим призначенням на 1 січня 2020 року")},
         .WideColumn = 1,
         .SecondMemo =
             {QStringLiteral("Додаток 2 до Методики НОРМАТИВИ "),
              QStringLiteral(
                  "капіталізованого рентного доходу для земель сільськогосподарського призначення, земель "
                  "природно-заповідного та іншого природоохо-ронного призначення, земель оздоровчого "
                  "призначення "
                  "(за межами населених пунктів), земель історико-культурного призначення, земель "
                  "лісогосподарського призначення та земель водного фонду (Нрд) на 1 січня 2020 року")},
         .SummaryEdit = QStringLiteral("EFileNrd"),
         .SummaryCaption = QStringLiteral("Нрд")},
        {.Id = TCoefficient::Km1,
         .PageName = QStringLiteral("NxTabSheet03Km1"),
         .PageCaption = QStringLiteral("Км1"),
         .Label = QStringLiteral("Км1="),
         .BoxStem = QStringLiteral("Km1"),
         .Memo = {QStringLiteral("Додаток 3 до Методики КОЕФІЦІЄНТ,"),
                  QStringLiteral(
                      "який враховує розташування території територіальної громади в межах зони впливу "
                      "великих міст (Км1)")},
         .WideColumn = 2,
         .WideMinimum = kLongText,
         .FilterLabel = kFilterByName,
         .ShowAll = true,
         .SummaryEdit = QStringLiteral("EFileKm1"),
         .SummaryCaption = QStringLiteral("Км1")},
        {.Id = TCoefficient::Km2,
         .PageName = QStringLiteral("NxTabSheet04Km2"),
         .PageCaption = QStringLiteral("Км2"),
         .Label = QStringLiteral("Км2="),
         .BoxStem = QStringLiteral("Km2"),
         .Memo = {QStringLiteral("Додаток 4 до Методики КОЕФІЦІЄНТ,"),
                  QStringLiteral("який враховує курортно-рекреаційне значення населених пунктів (Км2)")},
         .WideColumn = 1,
         .WideMinimum = kLongText,
         .FilterLabel = kFilterByName,
         .ShowAll = true,
         .SummaryEdit = QStringLiteral("EFileKm2"),
         .SummaryCaption = QStringLiteral("Км2")},
        {.Id = TCoefficient::Km3,
         .PageName = QStringLiteral("NxTabSheet05Km3"),
         .PageCaption = QStringLiteral("Км3"),
         .Label = QStringLiteral("Км3="),
         .BoxStem = QStringLiteral("Km3"),
         .Memo =
             {QStringLiteral("Додаток 5 до Методики КОЕФІЦІЄНТ,"),
              QStringLiteral(
                  "який враховує розташування населеного пункту в межах зон радіаційного забруднення (Км3)")},
         .WideColumn = 1,
         .ShowAll = true,
         .SummaryEdit = QStringLiteral("EFileKm3"),
         .SummaryCaption = QStringLiteral("Км3")},
        {.Id = TCoefficient::Kcp,
         .PageName = QStringLiteral("NxTabSheet07Kcp"),
         .PageCaption = QStringLiteral("Кцп"),
         .Label = QStringLiteral("Кцп="),
         .After = QStringLiteral("(у файл не заноситься)"),
         .BoxStem = QStringLiteral("Kcp"),
         .Memo = {QStringLiteral("Додаток 8 до Методики КОЕФІЦІЄНТ,"),
                  QStringLiteral("який враховує цільове призначення земельної ділянки (Кцп)")},
         .WideColumn = 2,
         .WideMinimum = kLongText,
         .FilterLabel = kFilterByCode},
        {.Id = TCoefficient::Kmc1,
         .PageName = QStringLiteral("NxTabSheet08Kmc1"),
         .PageCaption = QStringLiteral("Кмц1"),
         .Label = QStringLiteral("Кмц="),
         .After = QStringLiteral("Кmc1"),
         .BoxStem = QStringLiteral("Kmc1"),
         .Memo = {QStringLiteral("Додаток 10 до Методики КОЕФІЦІЄНТ,"),
                  QStringLiteral("який враховує особливості використання земельної ділянки в межах категорії "
                                 "земель за основним "
                                 "цільовим призначенням (Кмц), для земель житлової та громадської забудови, "
                                 "земель рекреаційного "
                                 "призначення, земель оздоровчого призначення (в межах населених пунктів), "
                                 "земель промисловості, "
                                 "транспорту, електронних комунікацій, енергетики, оборони та іншого "
                                 "призначення, а також для "
                                 "земельних ділянок, які не віднесені до категорії земель за основним "
                                 "цільовим призначенням")},
         .WideColumn = 0,
         .FilterLabel = kFilterByName,
         .ShowAll = true,
         .NotApplicableLabel = true,
         .SummaryEdit = QStringLiteral("EFileKmc1"),
         .SummaryCaption = QStringLiteral("Кмц1")},
        {.Id = TCoefficient::KmcI,
         .PageName = QStringLiteral("NxTabSheet09KmcI"),
         .PageCaption = QStringLiteral("Кмц(пром)"),
         .Label = QStringLiteral("Кмц="),
         .After = QStringLiteral("KmcIndustry"),
         .BoxStem = QStringLiteral("KmcI"),
         .Memo = {QStringLiteral("Додаток 11 до Методики КОЕФІЦІЄНТ,"),
                  QStringLiteral("який враховує особливості використання земельної ділянки в межах категорії "
                                 "земель за основним "
                                 "цільовим призначенням (Кмц), для земель промисловості, транспорту, "
                                 "електронних комунікацій, "
                                 "енергетики, оборони та іншого призначення (за межами населених пунктів)")},
         .WideColumn = 1,
         .WideMinimum = kLongText,
         .FilterLabel = kFilterByName,
         .ShowAll = true,
         .NotApplicableLabel = true,
         .SummaryEdit = QStringLiteral("EFileKmcI"),
         .SummaryCaption = QStringLiteral("Кмц Пр.")},
        {.Id = TCoefficient::KmcH,
         .PageName = QStringLiteral("NxTabSheet10KmcH"),
         .PageCaption = QStringLiteral("Кмц(озд)"),
         .Label = QStringLiteral("Кмц="),
         .After = QStringLiteral("KmcHealth"),
         .BoxStem = QStringLiteral("KmcH"),
         .Memo = {QStringLiteral("Додаток 12 до Методики КОЕФІЦІЄНТ,"),
                  QStringLiteral(
                      "який враховує особливості використання земельної ділянки в межах категорії земель "
                      "за основним цільовим призначенням (Кмц), для земель оздоровчого призначення ")},
         .WideColumn = 1,
         .WideMinimum = kLongText,
         .FilterLabel = kFilterByName,
         .ShowAll = true,
         .NotApplicableLabel = true,
         .SummaryEdit = QStringLiteral("EFileKmcH"),
         .SummaryCaption = QStringLiteral("Кмц Озд.")},
        {.Id = TCoefficient::KmcN,
         .PageName = QStringLiteral("NxTabSheet11KmcN"),
         .PageCaption = QStringLiteral("Кмц(іст)"),
         .Label = QStringLiteral("Кмц="),
         .After = QStringLiteral("KmcNatureRe"),
         .BoxStem = QStringLiteral("KmcN"),
         .Memo = {QStringLiteral("Додаток 12 до Методики КОЕФІЦІЄНТ,"),
                  QStringLiteral(
                      "який враховує особливості використання земельної ділянки в межах категорії земель "
                      "за основним цільовим призначенням (Кмц), земель історико- культурного призначення")},
         .WideColumn = 1,
         .WideMinimum = kLongText,
         .FilterLabel = kFilterByName,
         .ShowAll = true,
         .NotApplicableLabel = true,
         .SummaryEdit = QStringLiteral("EFileKmcN"),
         .SummaryCaption = QStringLiteral("Кмц Іст.")},
        {.Id = TCoefficient::Kls,
         .PageName = QStringLiteral("NxTabSheet12Kls"),
         .PageCaption = QStringLiteral("Клс"),
         .Label = QStringLiteral("Клс="),
         .BoxStem = QStringLiteral("Kls"),
         .Memo = {QStringLiteral("Додаток 14 до Методики КОЕФІЦІЄНТ,"),
                  QStringLiteral(
                      "який враховує категорію лісів (Клк) для земель лісогосподарського призначення ")},
         .WideColumn = 1,
         .WideMinimum = kLongText,
         .FilterLabel = kFilterByName,
         .SaveChoice = true,
         .SummaryEdit = QStringLiteral("EFileKls"),
         .SummaryCaption = QStringLiteral("Клс")},
        {.Id = TCoefficient::District,
         .Label = QStringLiteral("№ оц.р.="),
         .BoxStem = QStringLiteral("OcRaNo"),
         .SummaryEdit = QStringLiteral("EFileRaNo"),
         .SummaryCaption = QStringLiteral("№")},
        {.Id = TCoefficient::Km4,
         .Label = QStringLiteral("Км4="),
         .BoxStem = QStringLiteral("Km4"),
         .SummaryEdit = QStringLiteral("EFileRaKm4"),
         .SummaryCaption = QStringLiteral("Км4")},
        {.Id = TCoefficient::Klk,
         .PageName = QStringLiteral("NxTabSheet13OcRa"),
         .PageCaption = QStringLiteral("Оц.р-ни"),
         .Label = QStringLiteral("Клк="),
         .BoxStem = QStringLiteral("Klk"),
         .Memo = {QStringLiteral("В даній версії формується один район, співпадаючий з межею ділянки."),
                  kOneObjectLater},
         .WideColumn = 0,
         .FilterLabel = kFilterByName,
         .SummaryEdit = QStringLiteral("EFileRaKlk"),
         .SummaryCaption = QStringLiteral("Клк")},
        {.Id = TCoefficient::Psr,
         .PageName = QStringLiteral("NxTabSheet17PSR"),
         .PageCaption = QStringLiteral("ПСГ р-н"),
         .Label = QStringLiteral("ПСГ район="),
         .BoxStem = QStringLiteral("PSR"),
         .Memo = {QStringLiteral("Додаток 9 до Методики КОЕФІЦІЄНТ,"),
                  QStringLiteral(
                      "який характеризує зміну нормативної грошової оцінки земель сільськогосподарського "
                      "призначення залежно від природно-сільськогосподарського району (Кпсгр), та бал "
                      "бонітету ґрунтів району за видами угідь (Бпсгр)")},
         .WideColumn = 3,
         .FilterLabel = kFilterByName},
    });
    return all;
}

} // namespace

// Precondition: id must name a real coefficient. The index is not range-checked, so
// TCoefficient::Count is not a valid argument.
const TCoefficientView& CoefficientView(TCoefficient id) {
    return Views()[static_cast<std::size_t>(id)];
}

// For Km1 the stem "Km1" gives "EKm1Value"; unlike the row and previous-value boxes, no flag is
// consulted here.
QString ValueBoxName(TCoefficient id) {
    return QStringLiteral("E") + CoefficientView(id).BoxStem + QStringLiteral("Value");
}

QString ValueBoxName(const TCoefficientInfo& c) {
    return ValueBoxName(c.Id);
}

// Returns an empty string when the coefficient has no row box, so callers can test isEmpty().
// Otherwise it returns the stem with "Ndx", as in "EKm1Ndx" for the stem Km1.
QString RowBoxName(const TCoefficientInfo& c) {
    return c.HasRowBox ? QStringLiteral("E") + CoefficientView(c.Id).BoxStem + QStringLiteral("Ndx")
                       : QString();
}

// Follows the same pattern with the suffix "ValuePrev", gated by HasPrevBox: the stem PSR would
// give "EPSRValuePrev".
QString PrevBoxName(const TCoefficientInfo& c) {
    return c.HasPrevBox ? QStringLiteral("E") + CoefficientView(c.Id).BoxStem + QStringLiteral("ValuePrev")
                        : QString();
}

// Maps each table id to one grid object name, "NextGrid" plus the id's name; Psr keeps the stem's
// upper-case spelling "PSR".
QString GridName(TTableId table) {
    switch (table) {
    case TTableId::Nrd:
        return QStringLiteral("NextGridNrd");
    case TTableId::Nrd2:
        return QStringLiteral("NextGridNrd2");
    case TTableId::Km1:
        return QStringLiteral("NextGridKm1");
    case TTableId::Km2:
        return QStringLiteral("NextGridKm2");
    case TTableId::Km3:
        return QStringLiteral("NextGridKm3");
    case TTableId::Kcp:
        return QStringLiteral("NextGridKcp");
    case TTableId::Psr:
        return QStringLiteral("NextGridPSR");
    case TTableId::Kmc1:
        return QStringLiteral("NextGridKmc1");
    case TTableId::KmcI:
        return QStringLiteral("NextGridKmcI");
    case TTableId::KmcH:
        return QStringLiteral("NextGridKmcH");
    case TTableId::KmcN:
        return QStringLiteral("NextGridKmcN");
    case TTableId::Kls:
        return QStringLiteral("NextGridKls");
    case TTableId::Klk:
        return QStringLiteral("NextGridKlk");
    case TTableId::PsrPrev:
        return QStringLiteral("NextGridPSRPrev");
    case TTableId::Agro:
        return QStringLiteral("NextGridAgro");
    case TTableId::AgroPrev:
        return QStringLiteral("NextGridAgroPrev");
    }
    // Reached only for a value outside the named cases, giving an empty name.
    return {};
}

// The list has one entry per page, indexed by TNgoPage's value, so NgoPageInfo can index it
// directly.
const QList<TNgoPageInfo>& NgoPages() {
    // An immediately invoked lambda builds the list once, on the first call.
    static const QList<TNgoPageInfo> pages = [] {
        // Starts with kNgoPageCount empty entries; a page that no assignment below reaches keeps
        // an empty name and caption.
        QList<TNgoPageInfo> p(kNgoPageCount);
        // These five pages are set by hand; the others come from the coefficient entries in the
        // loop below.
        p[static_cast<int>(TNgoPage::Start)] = {QStringLiteral("NxTabSheet01Start"), QStringLiteral("Старт")};
        p[static_cast<int>(TNgoPage::Agro)] = {QStringLiteral("NxTabSheet16Agro"),
                                               QStringLiteral("Агро гр.")};
        p[static_cast<int>(TNgoPage::Kni)] = {QStringLiteral("NxTabSheet18Kni"),
                                              QStringLiteral("Кні+Оцінка")};
        p[static_cast<int>(TNgoPage::Map)] = {QStringLiteral("NxTabSheet19Map"), QStringLiteral("Карта")};
        p[static_cast<int>(TNgoPage::End)] = {QStringLiteral("NxTabSheet20End"),
                                              QStringLiteral("Завершення")};
        // The pages that choose coefficients.
        for (const TCoefficientView& v : Views())
            if (!v.PageName.isEmpty())
                p[static_cast<int>(CoefficientInfo(v.Id).Page)] = {v.PageName, v.PageCaption};
        // The page index comes from CoefficientInfo, not from the view, so a PageName lands
        // wherever its coefficient is assigned. If two entries named the same page, the later one
        // in Views order would win, since each assignment overwrites.
        return p;
    }();
    return pages;
}

// Same precondition as the list: page must be below kNgoPageCount.
const TNgoPageInfo& NgoPageInfo(TNgoPage page) {
    return NgoPages()[static_cast<int>(page)];
}

// There are two kinds of item. One without Member names a coefficient and takes that entry's
// SummaryEdit, which is empty where the entry sets none. One with Member is matched against the
// member-pointer table below.
QString SummaryEditName(const TSummaryItem& item) {
    // Count is treated as naming no coefficient and yields an empty name, which also keeps it from
    // reaching CoefficientView's unchecked index.
    if (!item.Member)
        return item.Coefficient == TCoefficient::Count ? QString()
                                                       : CoefficientView(item.Coefficient).SummaryEdit;
    // Pairs each TSummary member pointer with its edit's object name; built once, on the first
    // call that has a Member.
    static const QList<QPair<TSummaryMember, QString>> edits{
        {&TSummary::FileSq, QStringLiteral("EFileSq")},
        {&TSummary::FileCadnum, QStringLiteral("EFileCadnum")},
        {&TSummary::Organisation, QStringLiteral("EDefLicenziat")},
        {&TSummary::FileObl, QStringLiteral("EFileObl")},
        {&TSummary::FileRaion, QStringLiteral("EFileRaion")},
        {&TSummary::FileRada, QStringLiteral("EFileRada")},
        {&TSummary::FileTerrCode, QStringLiteral("EFileTerrCode")},
        {&TSummary::FileTerrID, QStringLiteral("EFileTerrID")},
        {&TSummary::FileKoatuu, QStringLiteral("EFileKoatuu")},
        {&TSummary::FileYear, QStringLiteral("EFileYear")},
        {&TSummary::FilePopul, QStringLiteral("EFilePopul")},
        {&TSummary::FilePsgNo, QStringLiteral("EFilePsgNo")},
        {&TSummary::FilePsgName, QStringLiteral("EFilePsgName")},
        {&TSummary::FileAgroCod, QStringLiteral("EFileAgroCod")},
        {&TSummary::ApproveBy, QStringLiteral("EFileApproveBy")},
        {&TSummary::ApproveDt, QStringLiteral("EFileApproveDt")},
        {&TSummary::ApproveNo, QStringLiteral("EFileApproveNo")},
    };
    // Compares member pointers for equality, and the first match wins. Example: an item whose
    // Member is &TSummary::FileSq returns "EFileSq".
    for (const auto& [member, edit] : edits)
        if (member == item.Member) return edit;
    // A member that is not in the table gets an empty name.
    return {};
}

QString SummaryEditName(const TSummaryField& field) {
    return SummaryEditName(field.Item());
}

// Builds one layout per page whose first coefficient has a table, in increasing page order,
// followed by the Agro layout appended after the loop.
const QList<TPageLayout>& PageLayouts() {
    static const QList<TPageLayout> layouts = [] {
        QList<TPageLayout> l;
        // A default-constructed TNgoTables serves only to read each table's Id through the member
        // pointers in TCoefficientInfo.
        const TNgoTables tables;
        // A page that chooses coefficients shows the table of its first one (Оц.р-ни: Клк).
        for (int page = 0; page < kNgoPageCount; ++page) {
            // Only the first coefficient of a page decides its layout; the others on the same page
            // add nothing here.
            const QList<const TCoefficientInfo*> onPage = CoefficientsOnPage(static_cast<TNgoPage>(page));
            // Pages with no coefficients, or whose first coefficient has no table pointer, get no
            // layout, so PageLayoutOf returns nullptr for them.
            if (onPage.isEmpty() || !onPage.first()->Table) continue;
            const TCoefficientInfo& c = *onPage.first();
            const TCoefficientView& v = CoefficientView(c.Id);
            // Applies the pointer-to-member c.Table to the local tables to reach the table object
            // and read its TTableId.
            const TTableId table = (tables.*c.Table).Id();
            // Positional initialization follows TPageLayout's field order: page, stem, grids,
            // filter label, show-all, not-applicable label, then SaveChoice into SaveKls. The
            // first grid takes the entry's Memo.
            TPageLayout p{static_cast<TNgoPage>(page),
                          v.BoxStem,
                          {{table, GridName(table), v.Memo, v.WideColumn, v.WideMinimum}},
                          v.FilterLabel,
                          v.ShowAll,
                          v.NotApplicableLabel,
                          v.SaveChoice};
            // A second table adds a second grid that takes SecondMemo but the same WideColumn and
            // WideMinimum as the first grid.
            if (c.SecondTable) {
                const TTableId second = (tables.*c.SecondTable).Id();
                p.Grids.append({second, GridName(second), v.SecondMemo, v.WideColumn, v.WideMinimum});
            }
            l << p;
        }
        // The agro page is built by hand: stem "Agro" and one Agro grid with no wide column (-1)
        // and least width 0. The remaining fields stay at their defaults, which means no filter
        // panel and no extra buttons.
        TPageLayout agro{
            TNgoPage::Agro, QStringLiteral("Agro"), {{TTableId::Agro, GridName(TTableId::Agro), {}, -1, 0}}};
        // The memo is filled after construction; its second line is the same kOneObjectLater that
        // the Klk entry uses.
        agro.Grids[0].MemoLines = {
            QStringLiteral("В даній версії формується одна агрогрупа грунтів, співпадаюча з межею ділянки."),
            kOneObjectLater};
        // Appended last, so it follows every coefficient page in the list whatever Agro's page
        // index is.
        l << agro;
        return l;
    }();
    return layouts;
}

// Searches linearly by page; the returned pointer points into the static list and stays valid
// until the program exits.
const TPageLayout* PageLayoutOf(TNgoPage page) {
    for (const TPageLayout& l : PageLayouts())
        if (l.Page == page) return &l;
    // Null for a page without a layout.
    return nullptr;
}
