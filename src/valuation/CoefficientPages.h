#pragma once
// What the coefficient and district pages choose: the automatic choice a page shows, and the agro-group
// list of the agro-group grid. How the pages look is valuation/ui/CoefficientViews.h's.
#include "valuation/CoefficientRules.h"
#include "valuation/WizardFlow.h"

#include <QList>
#include <QString>
#include <QStringList>

struct TRefFiles;

// The automatic choice the page shows after Apply; nullptr for "Агро гр." and pages without tables.
const TChoice* PageChoiceOf(const TAutoChoices& choices, TNgoPage page);

// The agro-production groups of soils of the agro-group grid's code column: the 84 codes in list order.
QStringList AgroGroupCodes();
// The column's drop-down list: "-", then every group as code, "-", name where the name is known, and as
// the code alone otherwise. Read from AGRO.dat in the reference folder, so that the names can be completed
// there (duplicate codes and lines without a code are passed over; at most kAgroGroupEntriesMax groups);
// without that file, or with none usable in it, the built-in list of AgroGroupCodes (85 entries).
QStringList AgroGroupEntries(const TRefFiles& files);
QStringList BuiltInAgroGroupEntries();
inline constexpr int kAgroGroupEntriesMax = 1000;
