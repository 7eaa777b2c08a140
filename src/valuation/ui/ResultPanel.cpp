// The result panel under a coefficient or district page of the valuation wizard.
#include "valuation/ui/WizardPages.h"

#include "common/Messages.h"
#include "valuation/CoefficientPages.h"
#include "valuation/Coefficients.h"
#include "valuation/ui/TCoefPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Tooltip of the previous-value boxes, which show values read from the opened file.
const QString kHintFromFile = QStringLiteral("З файлу");

// The object name is how the box is later found and named; read-only boxes only display session
// values.
QLineEdit* AddBox(QWidget* parent, const QString& name, bool readOnly) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    return e;
}

// The page's name without "NxTabSheet" ("02Nrd"): the stem of its buttons' names.
QString PageStem(TNgoPage page) {
    return NgoPageInfo(page).Name.mid(QStringLiteral("NxTabSheet").size());
}

} // namespace

// Example: page "NxTabSheet02Nrd" gives "BAutoChoice02Nrd".
QString AutoChoiceButtonName(TNgoPage page) {
    return QStringLiteral("BAutoChoice") + PageStem(page);
}

// Callers write nothing when this returns false; the warning has already been shown.
bool FlowAllows(const TWizardFlow& flow, TNgoPage page) {
    if (flow.PageVisible(page)) return true;
    ShowWarning(QStringLiteral("Дані ділянки ще не застосовані: відкрийте файл ділянки і натисніть \"2) "
                               "Застосувати і розрахувати\". Нічого не записано."));
    return false;
}

// Body takes all extra height, keeping the result row at the bottom of the page. Only the district
// pages (Psr, Agro) get the previous-values grid, and it starts hidden.
TResultPanel::TResultPanel(QWidget* p, TNgoPage page, TValuationSession& session)
    : QObject(p), page_(page), session_(session) {
    auto* lay = new QVBoxLayout(p);
    Body = new QWidget(p);
    Body->setObjectName(NgoPageInfo(page).Name + QStringLiteral("Body"));
    lay->addWidget(Body, 1);
    if (page == TNgoPage::Psr || page == TNgoPage::Agro) {
        auto* bodyLay = new QVBoxLayout(Body);
        auto* prev = new QTableView(Body);
        const bool psr = page == TNgoPage::Psr;
        prev->setObjectName(psr ? QStringLiteral("NextGridPSRPrev") : QStringLiteral("NextGridAgroPrev"));
        // Every district row of the earlier valuation was its choice.
        if (psr)
            prev->setModel(new TChoiceCheckLook(
                &session_.PsrPrev, nullptr, [](int) { return true; }, prev));
        else
            prev->setModel(&session_.AgroPrev);
        // The grid only displays the earlier valuation; its rows cannot be edited here.
        prev->setEditTriggers(QAbstractItemView::NoEditTriggers);
        prev->setToolTip(QStringLiteral("Попередні значення"));
        prev->setMaximumHeight(120);
        prev->setVisible(false);
        bodyLay->addWidget(prev);
        PreviousGrid = prev;
    }
    auto* panel = new QHBoxLayout();
    lay->addLayout(panel);
    // textChanged fires for every change, including ShowSession's setText, and reaches
    // ValueChanged. textEdited fires only for typing: it alone writes into the session target and
    // emits Edited. So showing session values never writes them back.
    auto addValue = [this, p, panel](const QString& label, const QString& name, QString* target) {
        panel->addWidget(new QLabel(label, p));
        QLineEdit* value = AddBox(p, name, false);
        connect(value, &QLineEdit::textChanged, this, &TResultPanel::ValueChanged);
        connect(value, &QLineEdit::textEdited, this, [this, target](const QString& text) {
            *target = text;
            emit Edited();
        });
        panel->addWidget(value);
        return value;
    };
    for (const TCoefficientInfo* c : CoefficientsOnPage(page)) {
        const TCoefficientView& view = CoefficientView(c->Id);
        // The value box edits this coefficient's result in the session directly through the
        // pointer passed to addValue.
        TCoefficientResult& box = session_.Results[c->Id];
        TBoxes boxes{c->Id};
        boxes.Value = addValue(view.Label, ValueBoxName(*c), &box.Value);
        if (!view.After.isEmpty()) panel->addWidget(new QLabel(view.After, p));
        // Row and previous boxes exist only when their names are non-empty; both are read-only,
        // and Prev stays hidden until ShowSession finds a previous value.
        if (const QString row = RowBoxName(*c); !row.isEmpty()) {
            boxes.Row = AddBox(p, row, true);
            boxes.Row->setMaximumWidth(70);
            panel->addWidget(boxes.Row);
        }
        if (const QString prev = PrevBoxName(*c); !prev.isEmpty()) {
            boxes.Prev = AddBox(p, prev, true);
            boxes.Prev->setToolTip(kHintFromFile);
            boxes.Prev->setVisible(false);
            panel->addWidget(boxes.Prev);
        }
        // boxes_ keeps the order of CoefficientsOnPage; lookups below search it.
        boxes_ << boxes;
    }
    // The natural-agricultural district also shows its number.
    if (page == TNgoPage::Psr)
        EPSRValue2 = addValue(QStringLiteral("№="), QStringLiteral("EPSRValue2"),
                              &session_.Results[TCoefficient::Psr].Number);
    // Read-only appendix box of the Nrd page; null on every other page.
    if (page == TNgoPage::Nrd) {
        ENrdDodatok = AddBox(p, QStringLiteral("ENrdDodatok"), true);
        ENrdDodatok->setMaximumWidth(70);
        panel->addWidget(ENrdDodatok);
    }
    panel->addStretch(1);
    // The button is made only for pages that PageChoiceOf gives a choice for. It starts disabled
    // until RefreshAutoChoice enables it.
    if (PageChoiceOf(TAutoChoices{}, page)) {
        // No undo in the wizard: a value chosen or typed by hand goes back to Apply's choice here.
        AutoChoiceButton = new QPushButton(kAutoChoiceCaption, p);
        AutoChoiceButton->setObjectName(AutoChoiceButtonName(page));
        AutoChoiceButton->setToolTip(kAutoChoiceHint);
        AutoChoiceButton->setEnabled(false);
        panel->addWidget(AutoChoiceButton);
    }
    NextButton = new QPushButton(QStringLiteral("Далі"), p);
    NextButton->setObjectName(QStringLiteral("BNext") + PageStem(page));
    panel->addWidget(NextButton);
}

// Linear search; null when the coefficient is not on this page. The accessors below then return
// null, as they also do for a box that was never made.
const TResultPanel::TBoxes* TResultPanel::BoxesOf(TCoefficient c) const {
    for (const TBoxes& b : boxes_)
        if (b.Id == c) return &b;
    return nullptr;
}

QLineEdit* TResultPanel::Value(TCoefficient c) const {
    const TBoxes* b = BoxesOf(c);
    return b ? b->Value : nullptr;
}

QLineEdit* TResultPanel::Row(TCoefficient c) const {
    const TBoxes* b = BoxesOf(c);
    return b ? b->Row : nullptr;
}

QLineEdit* TResultPanel::Prev(TCoefficient c) const {
    const TBoxes* b = BoxesOf(c);
    return b ? b->Prev : nullptr;
}

// Text is set only when it differs, so unchanged boxes fire no textChanged and keep their cursor.
// Null boxes are skipped. Each previous box is visible exactly when its result has a previous
// value.
void TResultPanel::ShowSession() {
    auto show = [](QLineEdit* edit, const QString& text) {
        if (edit && edit->text() != text) edit->setText(text);
    };
    const TValuationResults& s = session_.Results;
    for (const TBoxes& b : boxes_) {
        const TCoefficientResult& box = s[b.Id];
        show(b.Value, box.Value);
        show(b.Row, box.Row);
        show(b.Prev, box.Prev);
        if (b.Prev) b.Prev->setVisible(box.HasPrev);
    }
    show(ENrdDodatok, s[TCoefficient::Nrd].Appendix);
    show(EPSRValue2, s[TCoefficient::Psr].Number);
    RefreshAutoChoice();
}

// Enabled only when the page has an automatic choice and the session is not showing it, that is
// after a hand-made change.
void TResultPanel::RefreshAutoChoice() {
    if (AutoChoiceButton)
        AutoChoiceButton->setEnabled(session_.HasAutomaticChoice(page_) &&
                                     !session_.ShowsAutomaticChoice(page_));
}

// Null when no result panel was built for the page; CoefOf below behaves the same for coefficient
// pages.
TResultPanel* TWizardPages::ResultsOf(TNgoPage page) const {
    for (TResultPanel* r : Results)
        if (r->Page() == page) return r;
    return nullptr;
}

TCoefPage* TWizardPages::CoefOf(TNgoPage page) const {
    for (TCoefPage* coef : Coefs)
        if (coef->Page() == page) return coef;
    return nullptr;
}
