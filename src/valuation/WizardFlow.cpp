/*
 * Derives the wizard's page and button rules from the mode, the page and the land category, and
 * keeps the per-page visibility flags and the Apply switch in TWizardFlow. The expected order is
 * Initialize or FileChosen (only "Старт" shown, Apply off), then ImportSucceeded (Apply on), then
 * Applied (all pages shown, "Карта" by the session rule). NextVisiblePage reads the flags for
 * "Далі".
 */
#include "valuation/WizardFlow.h"

#include "valuation/CoefficientRules.h"
#include "valuation/Coefficients.h"
#include "valuation/LandCategory.h"

// The heading comes first, then the formula, then one line for each factor in the formula's order.
QStringList NgoFormulaLines() {
    return {
        QStringLiteral("Нормативна грошова оцінка земельної ділянки (після 2022р) (Цн) визначається за такою "
                       "формулою:"),
        QStringLiteral("Цн = Пд х Нрд х Км1 х Км2 х Км3 х Км4 х Кцп х Кмц х Кні, де "),
        QStringLiteral("Пд - площа земельної ділянки, квадратних метрів;"),
        QStringLiteral(
            "Нрд - норматив капіталізованого рентного доходу за одиницю площі згідно з додатком 1;"),
        QStringLiteral(
            "Км1 - коефіцієнт, який враховує розташування території територіальної громади в межах "
            "зони впливу великих міст;"),
        QStringLiteral("Км2 - коефіцієнт, який враховує курортно-рекреаційне значення населених пунктів;"),
        QStringLiteral("Км3 - коефіцієнт, який враховує розташування населеного пункту в межах зон "
                       "радіаційного забруднення;"),
        QStringLiteral("Км4 - коефіцієнт, який характеризує зональні фактори місця розташування земельної "
                       "ділянки;"),
        QStringLiteral("Кцп - коефіцієнт, який враховує цільове призначення земельної ділянки відповідно до "
                       "відомостей Державного земельного кадастру;"),
        QStringLiteral("Кмц - коефіцієнт, який враховує особливості використання земельної ділянки в межах "
                       "категорії земель за основним цільовим призначенням;"),
        QStringLiteral("Кні - добуток коефіцієнтів індексації нормативної грошової оцінки земель  за період "
                       "від затвердження нормативу капіталізованого рентного доходу до дати проведення "
                       "оцінки."),
    };
}

// Normal leaves the switch by break and takes the Apply after it, as would any value the switch
// does not name.
TApplyButton ApplyButtonOfMode(TValuationMode mode) {
    switch (mode) {
    case TValuationMode::Compare:
        return TApplyButton::Compare;
    case TValuationMode::Again:
        return TApplyButton::Again;
    case TValuationMode::Normal:
        break;
    }
    return TApplyButton::Apply;
}

QList<TCoefficient> PageCoefficients(TNgoPage page) {
    QList<TCoefficient> list;
    for (const TCoefficientInfo* c : CoefficientsOnPage(page))
        list << c->Id;
    return list;
}

// Kls is kept only when the category code is forest land; every other coefficient of the page
// passes whatever the category.
QList<TCoefficient> PageCoefficients(TNgoPage page, const QString& categoryCode) {
    QList<TCoefficient> list;
    for (const TCoefficientInfo* c : CoefficientsOnPage(page))
        if (c->Id != TCoefficient::Kls || IsLandCategory(categoryCode, TLandCategory::Forest)) list << c->Id;
    return list;
}

// Stops at the first value not chosen; an empty list gives false, so a page with no coefficients
// is never red.
bool PageCaptionRed(const QStringList& values) {
    for (const QString& v : values)
        if (!IsValueChosen(v)) return true;
    return false;
}

// All pages start visible until Initialize runs; visible_ is indexed by the integer value of
// TNgoPage.
TWizardFlow::TWizardFlow() : visible_(kNgoPageCount, true) {}

void TWizardFlow::Initialize() {
    // Hiding everything first and then showing Start leaves exactly one page visible.
    visible_.fill(false);
    visible_[static_cast<int>(TNgoPage::Start)] = true;
    applyEnabled_ = false;
}

void TWizardFlow::FileChosen() {
    Initialize();
}

void TWizardFlow::ImportSucceeded() {
    applyEnabled_ = true;
}

void TWizardFlow::Applied(TApplyButton button) {
    visible_.fill(true);
    // Set after the fill, so the Map flag alone follows MapPageVisibleAfter; applyEnabled_ is left
    // as it was.
    visible_[static_cast<int>(TNgoPage::Map)] = TValuationSession::MapPageVisibleAfter(button);
}

TNgoPage TWizardFlow::NextVisiblePage(TNgoPage from) const {
    // Only pages after from are scanned; with just Start visible, NextVisiblePage(Start) returns
    // Start.
    for (int i = static_cast<int>(from) + 1; i < kNgoPageCount; ++i)
        if (visible_[i]) return static_cast<TNgoPage>(i);
    return from;
}
