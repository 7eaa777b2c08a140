#pragma once
// The plot values as the documents print them: the common placeholders of every section, in the order
// they are replaced, and the small text rules behind them. Values come from the plot record; every text is
// trimmed.
#include "data/PlotRecord.h"
#include "documents/OdfDocument.h"

#include <QString>
#include <QStringList>

// What the record alone does not hold: the choice lists of two rows of the plot window.
struct TDocumentLists {
    QStringList CategoryChoices; // "100-землі сільськогосподарського призначення", ...
    QStringList EngineerChoices; // "Прізвище Ім'я По-батькові/ сертифікат №... від ...р.", ...
};

// The lists the plot window offers when nothing else is known: the nine categories, no executor lines.
TDocumentLists DefaultDocumentLists();

// Every "." becomes ",".
QString WithComma(const QString& text);
// "ФОП " and "ТОВ " written out in full, each followed by a line break.
QString OrganisationFullName(const QString& name);
// Ownership with "на " turned into the given ending: "ної" (приватна -> приватної), "ній" (-> приватній).
QString OwnershipForm(const QString& ownership, const QString& ending);
// The council's decision from the instrumental into the genitive ("радою" -> "ради", ...).
QString CouncilDecisionGenitive(const QString& text);
// ", що перебуває в оренді ..." (with "що") or ", перебуває в оренді ..." by the right; empty otherwise.
QString RightPhrase(const TPlotRecord& plot, bool withThat);
// The executor line's text after the engineer's name and "/", lower case, without "сертифікат ".
// Empty for an empty name or when no line begins with the name followed by "/".
QString CertificateText(const QStringList& engineerChoices, const QString& engineerName);
// The category title in lower case ("землі сільськогосподарського призначення"); empty for an empty code
// or a code no choice begins with.
QString CategoryTitle(const QStringList& categoryChoices, const QString& code);
// The area in hectares as square metres, shortest form, with comma ("0.25" -> "2500").
QString AreaSquareMetres(const QString& hectares);
// " (в межах населених пунктів)" / " (за межами населених пунктів)" for category 400; empty otherwise.
QString LocationSuffix(const QString& category, const QString& location);
// The part of the engineer row before "/".
QString EngineerName(const TPlotRecord& plot);
// "Прізвище Ім'я По-батькові" -> "Прізвище І.П."; a name with "." stays as it is.
QString SurnameWithInitials(const QString& name);
// The part of a text before the first "-" (category and purpose rows may hold "code-title").
QString CodeOf(const QString& text);

// Нрд of the plot: value (per square metre; a value per hectare from appendix 2 divided by 10000),
// appendix "дод.1" or "дод.2" and the table row.
struct TNrd {
    QString Value;
    QString Appendix;
    QString Row;
};
TNrd NrdOf(const QString& rowText);

// The common placeholders with their values, in the order of replacement.
TReplacements CommonPlaceholders(const TPlotRecord& plot, const TDocumentLists& lists);
// The value of one placeholder in a list ("" when it is not there).
QString PlaceholderValue(const TReplacements& pairs, const QString& placeholder);
// Positions after which the generator looks at the stop button: after "{ЗАМОВНИК}", "{ВИТЯГ_КАДНОМЕР}" and
// "{ОБМЕЖЕННЯ}" (indexes into CommonPlaceholders, exclusive ends of the batches).
QList<int> CommonPlaceholderBatches();
