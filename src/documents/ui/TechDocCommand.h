#pragma once
// "Підготувати ТД": the empty particulars offered to be taken from the exchange file or left, the sections
// chosen in "Вибрати", the documentation built under the wait window into a new file of the documentation
// folder ("ТД <cadastral number> (id N).odt", never over a file that is there), the finished document
// opened with LibreOffice or the desktop's default application, and the final message with the path and
// the question whether to open its folder. No word processor runs while the document is built.
#include "plots/Recalculation.h"

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;
class TFormWait;

// For the plot open in the plot window, after its indexation step and recalculation: plot is the window's
// record, engineerChoices the choice list of its engineer row. wait: the wait window (null: the program's).
// Returns the path written, or empty when nothing was built (cancelled, stopped or failed: the message has
// been shown).
// id: the plot's id (0 for a plot not saved yet). changedPlot (optional) receives the record when the user
// had the executor taken from the exchange file (it is the record the document was built from).
// valuationFault: why the recalculation gave no amount (TPlotEditor::ValuationFault); such a plot gets no
// documentation, and the message names the reason.
QString PrepareTechnicalDocumentation(QWidget* parent, const TPlotRecord& plot,
                                      const QStringList& engineerChoices, qint64 id,
                                      TFormWait* wait = nullptr,
                                      std::optional<TPlotRecord>* changedPlot = nullptr,
                                      const QString& valuationFault = QString());

// For a stored plot: reads its row from the plot database, runs the indexation step and the recalculation,
// takes the executor lines of the reference database, then as above.
QString PrepareTechnicalDocumentationForPlot(QWidget* parent, qint64 id, TFormWait* wait = nullptr);

// Makes the plot window's "Підготувати ТД" live: the open plot's rows (recalculated by the window) and the
// choices of its engineer row go to PrepareTechnicalDocumentation.
void RegisterDocumentCommands();
