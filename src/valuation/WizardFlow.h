#pragma once
// The flow of the valuation wizard without its widgets: which of the seventeen pages are shown in each
// state and mode, whether Apply may run, and which coefficients decide that a page's caption is drawn red.
// The pages' widgets and captions are valuation/ui/CoefficientViews.h's.
#include "valuation/NgoPage.h"
#include "valuation/ValuationSession.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

// The eleven lines of the formula memo on "Старт".
QStringList NgoFormulaLines();

// Which of the three apply buttons stands on "Старт" in the mode.
TApplyButton ApplyButtonOfMode(TValuationMode mode);

// The coefficients whose values colour the page's caption; empty for pages that are never red. With a
// category, only those the category needs: Клс counts for forest land alone.
QList<TCoefficient> PageCoefficients(TNgoPage page);
QList<TCoefficient> PageCoefficients(TNgoPage page, const QString& categoryCode);
// Red while any of the page's value texts is empty or "декілька".
bool PageCaptionRed(const QStringList& values);

class TWizardFlow {
public:
    TWizardFlow();

    // Initialisation: only "Старт" shown, Apply disabled.
    void Initialize();
    // A source file was chosen in the open dialog (mode ""). Until its import succeeds nothing of an earlier
    // plot may be applied or written: Apply is disabled and every page after "Старт" is hidden.
    // (The other modes have no open dialog.)
    void FileChosen();
    // The import ended with the plot's contour built: Apply is enabled.
    void ImportSucceeded();
    // A successful Apply: every page of the mode is shown (without "Карта" in the modes "compare" and
    // "again").
    void Applied(TApplyButton button);

    bool ApplyEnabled() const { return applyEnabled_; }
    bool PageVisible(TNgoPage page) const { return visible_[static_cast<int>(page)]; }
    // The next visible page after the given one ("Далі"), or the page itself when none follows.
    TNgoPage NextVisiblePage(TNgoPage from) const;

private:
    bool applyEnabled_ = false;
    QVector<bool> visible_;
};
