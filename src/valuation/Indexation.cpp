/*
 * Checks lists of "year=value" lines and multiplies the yearly indexation coefficients into Кні.
 * IndexationListFault reports the first malformed line of a list. ComputeKni first checks the base
 * year against the year of valuation and the list. It then multiplies the coefficient of every
 * year from the base year up to the year before valuation, or reports the earliest problem year
 * instead of a product. Each thread caches its last result, so a repeated identical request is
 * answered without recomputing.
 */
#include "valuation/Indexation.h"

#include "common/NumberFormat.h"
#include "common/TextHelpers.h"

#include <QMap>

#include <cmath>

namespace {

struct TYearLine {
    QString Year;
    QString Value;
    bool HasEquals = false;
};

// Splits at the first "=" and trims both sides: " 2021 = 1.05 " gives "2021" and "1.05". A line
// without "=" is all year, with an empty value and HasEquals false. "2021=" has HasEquals true and
// an empty value.
TYearLine SplitYearLine(const QString& line) {
    const int eq = line.indexOf(QLatin1Char('='));
    return {(eq < 0 ? line : line.left(eq)).trimmed(), eq < 0 ? QString() : line.mid(eq + 1).trimmed(),
            eq >= 0};
}

// An empty where falls back to a generic name for the list in every message.
QString Where(const QString& where) {
    return where.isEmpty() ? QStringLiteral("список коефіцієнтів індексації") : where;
}

} // namespace

// Accepts only a finite number from 0.5 to 2.0 inclusive, after trimming. *value is written only
// on success, so a rejected text leaves it unchanged.
bool IsIndexationValue(const QString& text, double* value) {
    bool ok = false;
    const double v = ParseNumber(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v) || v < 0.5 || v > 2.0) return false;
    if (value) *value = v;
    return true;
}

// Checks each line in order: the "=", then an integer year, then a non-empty value in range; an
// empty value passes here. The first failing line is reported with its file line number when
// numbers has an entry for it, else with its 1-based position. So the third line of a list without
// numbers is "рядок 3".
QString IndexationListFault(const QStringList& list, const QString& where, const QList<int>& numbers) {
    for (int i = 0; i < list.size(); ++i) {
        const TYearLine y = SplitYearLine(list[i]);
        QString reason;
        if (!y.HasEquals)
            reason = QStringLiteral("немає знака \"=\" між роком і коефіцієнтом");
        else if (!IsIntegerText(y.Year))
            reason = QStringLiteral("рік не є цілим числом");
        else if (!y.Value.isEmpty() && !IsIndexationValue(y.Value))
            reason = QStringLiteral("коефіцієнт має бути числом від 0.5 до 2.0 з крапкою (наприклад, 1.051)");
        if (reason.isEmpty()) continue;
        const int number = i < numbers.size() ? numbers[i] : i + 1;
        return QStringLiteral("%1, рядок %2: \"%3\" - %4").arg(Where(where)).arg(number).arg(list[i], reason);
    }
    return {};
}

namespace {

TKni ComputeKniOnce(const QStringList& list, int baseYear, int yearOfValuation, const QString& where) {
    TKni kni;
    QStringList factors;
    // The base year comes from NGO.dat ([YEAR] on): a later one, or one the list does not know, is a typo
    // there, and a valuation from it would silently leave out the indexation.
    QString baseFault;
    // A base year after the year of valuation fails at once. Otherwise the base year only needs a
    // well-formed line in the list, whatever its value.
    if (baseYear > yearOfValuation)
        baseFault = QStringLiteral("базовий рік %1 (NGO.dat, [YEAR] on) пізніший за рік оцінки %2")
                        .arg(baseYear)
                        .arg(yearOfValuation);
    else {
        bool listed = false;
        for (const QString& line : list) {
            const TYearLine y = SplitYearLine(line);
            if (y.HasEquals && IsIntegerText(y.Year) && TextToIntOrZero(y.Year) == baseYear) listed = true;
        }
        if (!listed)
            baseFault = QStringLiteral("базового року %1 (NGO.dat, [YEAR] on) немає у списку").arg(baseYear);
    }
    if (!baseFault.isEmpty()) {
        kni.Fault = QStringLiteral("Кні не обчислено (") + Where(where) + QStringLiteral("): ") + baseFault +
                    QLatin1Char('.');
        kni.Product = 0;
        return kni;
    }
    // When the base year equals the year of valuation the range is empty, so Product stays 1,
    // Value is "1.000" and Factors is empty.
    if (yearOfValuation != baseYear) {
        // The first problem of each year of the range; a year found with a coefficient counts once.
        QMap<qint64, QString> problems;
        QMap<qint64, int> seen;
        for (const QString& line : list) {
            const TYearLine y = SplitYearLine(line);
            if (!y.HasEquals || !IsIntegerText(y.Year)) continue;
            const qint64 year = TextToIntOrZero(y.Year);
            // Only years in [baseYear, yearOfValuation) count: base 2020 with valuation 2023 takes
            // 2020, 2021 and 2022.
            if (year < baseYear || year >= yearOfValuation) continue;
            // The seen count rises before the value is checked, so any second line of a year, even
            // after an empty or bad one, is counted as a duplicate.
            if (++seen[year] > 1) {
                problems.insert(year, QStringLiteral("коефіцієнт за %1 рік вказано більше одного разу"));
                continue;
            }
            double value = 0;
            if (y.Value.isEmpty()) {
                problems.insert(year, QStringLiteral("порожній коефіцієнт за %1 рік"));
                continue;
            }
            if (!IsIndexationValue(y.Value, &value)) {
                problems.insert(year, QStringLiteral("неприпустимий коефіцієнт за %1 рік: \"") + y.Value +
                                          QStringLiteral("\" (потрібне число від 0.5 до 2.0 з крапкою)"));
                continue;
            }
            kni.Product *= value;
            factors << FormatFloatPattern(QStringLiteral("0.0##"), value);
        }
        // A year of the range missing from the list (a truncated file) would drop its factor.
        for (qint64 year = baseYear; year < yearOfValuation; ++year) {
            if (seen.contains(year)) continue;
            problems.insert(year, QStringLiteral("немає коефіцієнта за %1 рік"));
            break;
        }
        if (!problems.isEmpty()) {
            // QMap keeps its keys in ascending order, so firstKey is the earliest problem year,
            // and %1 in its message is filled with that year.
            const qint64 year = problems.firstKey();
            kni.Fault = QStringLiteral("Кні не обчислено (") + Where(where) + QStringLiteral("): ") +
                        problems.first().arg(year) + QLatin1Char('.');
            kni.Product = 0;
            return kni;
        }
    }
    // For example, factors 1.1 and 1.05 give Product 1.155, Value "1.155" and Factors "1.1 x
    // 1.05".
    kni.Value = FormatFloatPattern(QStringLiteral("0.000"), kni.Product);
    kni.Factors = factors.join(QStringLiteral(" x "));
    return kni;
}

} // namespace

TKni ComputeKni(const QStringList& list, int baseYear, int yearOfValuation, const QString& where) {
    // A batch asks again and again with the same list and years: the last answer is kept.
    struct TLast {
        QStringList List;
        int BaseYear = 0, Year = 0;
        QString Where;
        TKni Kni;
        bool Valid = false;
    };
    // One cache per thread, so concurrent callers never share it. The cached answer, a fault
    // included, is reused only when the list, both years and where all equal those of the previous
    // call on that thread.
    thread_local TLast last;
    if (!last.Valid || last.BaseYear != baseYear || last.Year != yearOfValuation || last.Where != where ||
        last.List != list) {
        last.Kni = ComputeKniOnce(list, baseYear, yearOfValuation, where);
        last.List = list;
        last.BaseYear = baseYear;
        last.Year = yearOfValuation;
        last.Where = where;
        last.Valid = true;
    }
    return last.Kni;
}
