#pragma once
// Кні: the product of the yearly indexation coefficients from the base year up to the year before the
// year of valuation.
#include <QList>
#include <QString>
#include <QStringList>

struct TKni {
    double Product = 1.0;
    QString Value;   // the product, "0.000"
    QString Factors; // the factors, "0.0##" each, joined by " x "
    // Why Кні cannot be computed: a year of the range is missing, empty, not a number or given twice.
    // Value and Factors are empty then and Product is 0.
    QString Fault;
};

// A coefficient of the list: a decimal number with "." only (no "," and no exponent) from 0.5 to 2.0 (a
// yearly price index outside that range is a typo: 1051 for 1.051).
bool IsIndexationValue(const QString& text, double* value = nullptr);

// The first line of a list that is not "year=value" with an integer year and a value that is empty or a
// coefficient (IsIndexationValue), as "<where>, рядок N: "<line>" - <reason>"; empty when every line is
// sound. numbers: the line numbers of the lines in their file (ReadRefLines); empty: the row in the list.
QString IndexationListFault(const QStringList& list, const QString& where, const QList<int>& numbers = {});

// list: "year=value" lines. The base year must not be after the year of valuation and must have a line in
// the list (its value may be empty when it is the year of valuation: Кні is then 1.000); every year Y with
// baseYear <= Y < yearOfValuation must stand in the list once with a coefficient. Otherwise Fault names the
// value and where it came from (where: the file or the list; the base year is read from NGO.dat). Lines
// outside that range are not looked at (an empty value is allowed there), nor are lines whose year is not
// an integer.
TKni ComputeKni(const QStringList& list, int baseYear, int yearOfValuation, const QString& where = QString());
