#pragma once
// Before the documentation is built: the particulars it prints that are empty (executor, engineer and
// certificate, customer, contract), and taking the executor over from the plot's exchange file into the
// organisation table.
#include "data/PlotRecord.h"

#include <QString>
#include <QStringList>

class TDataQuery;

// The names of the empty particulars, in this order: "виконавець", "інженер", "сертифікат інженера",
// "замовник", "договір". The certificate counts as empty when the engineer's executor line has none.
QStringList MissingParticulars(const TPlotRecord& plot, const QStringList& engineerChoices);
// Whether the executor (organisation, engineer or certificate) is among the missing ones.
bool ExecutorMissing(const QStringList& missing);

// The question shown before the documentation: what is empty, and what "Так" (take the executor from the
// exchange file; only when canTakeExecutor), "Ні" / "OK" (build with the blanks) and "Скасувати" (fill
// them first) do.
QString MissingParticularsQuestion(const QStringList& missing, bool canTakeExecutor,
                                   const QString& exchangeFile);

// The executor block of the exchange file as an organisation: added to ліцензіати (unless an organisation
// with the same full name and engineer is there already), and the empty organisation values of the plot
// filled from it (full and short name, head's position, engineer). False with the message to show.
bool TakeExecutorFromExchangeFile(const QString& exchangeFile, TDataQuery& reference, TPlotRecord& plot,
                                  QString* message);
