#include "documents/CalculationParts.h"

#include "common/TextHelpers.h"
#include "valuation/Calculation.h"
#include "valuation/Coefficients.h"
#include "valuation/LandCategory.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// The part of the documentation that explains Кмц from one row of a coefficient's table: its file and basis.
struct TKmcPart {
    TCoefficient Coefficient;
    QString File;
    QString Basis;
};

// Only a coefficient-sourced Кмц of KmcI, KmcH or KmcN has a part here. The pointer refers to a
// static array and stays valid for the whole run.
const TKmcPart* KmcPartOf(const TCategoryKmc& kmc) {
    if (kmc.Source != TKmcSource::Coefficient) return nullptr;
    static const QString basis12 =
        QStringLiteral("Згідно з додатком 12 Методики проведення оцінки земель, затвердженої "
                       "Постановою КМУ від 03.11.2021р. №1147");
    static const TKmcPart parts[] = {
        {TCoefficient::KmcI, QStringLiteral("Розрахунок Кмц(900за).odt"),
         QStringLiteral("Згідно з додатком 11 Методики проведення оцінки земель, затвердженої Постановою "
                        "КМУ від 03.11.2021р. №1147")},
        {TCoefficient::KmcH, QStringLiteral("Розрахунок Кмц(400).odt"), basis12},
        {TCoefficient::KmcN, QStringLiteral("Розрахунок Кмц(600).odt"), basis12},
    };
    for (const TKmcPart& part : parts)
        if (part.Coefficient == kmc.Coefficient) return &part;
    return nullptr;
}

// " 3 " gives 3, while "0", "-2" or "abc" give 0.
int PositiveInt(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && n > 0 ? n : 0;
}

// "r x c" -> r, c (0 when not positive numbers).
QPair<int, int> RowAndColumn(const QString& field) {
    // "3x5" or "3X5" give {3,5}. "3" or "3x5x1" give {0,0}, because the split must produce exactly
    // two parts.
    const QStringList parts = field.toLower().split(QLatin1Char('x'));
    if (parts.size() != 2) return {0, 0};
    return {PositiveInt(parts.at(0)), PositiveInt(parts.at(1))};
}

// A table value as the document shows it: a decimal number with the comma; names, codes and anything
// else as it stands.
QString TableValueText(const QString& text) {
    // Digits must stand on both sides of a single point, so "12.50" becomes "12,50" while "12.",
    // ".5" and "1.2.3" stay as they are. The match is tested on the trimmed text, but the comma
    // goes into the untrimmed original.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?\\d+\\.\\d+$"));
    return decimal.match(text.trimmed()).hasMatch()
               ? QString(text).replace(QLatin1Char('.'), QLatin1Char(','))
               : text;
}

} // namespace

QString StoredTableCell(const TCoefficientTable& table, const QString& storedRow, int column) {
    // Stored rows count from 1 and Cell counts from 0. "1" reads Cell(0, column), while "0", "" or
    // a non-number give an empty text.
    const int row = PositiveInt(storedRow);
    if (row <= 0) return {};
    return table.Cell(row - 1, column);
}

// Codes match as exact two-character strings, and "04" and "05" share one section. Any other
// value, including "16" or "", falls to the last section.
QPair<QString, QString> PurposeSection(const QString& twoDigits) {
    static const QList<std::pair<QStringList, QPair<QString, QString>>> sections = {
        {{QStringLiteral("01")},
         {QStringLiteral("Секція A"), QStringLiteral("Землі сільськогосподарського призначення")}},
        {{QStringLiteral("02")},
         {QStringLiteral("Секція B"), QStringLiteral("Землі житлової та громадської забудови")}},
        {{QStringLiteral("03")}, {QStringLiteral("Секція B"), QStringLiteral("Землі громадської забудови")}},
        {{QStringLiteral("04"), QStringLiteral("05")},
         {QStringLiteral("Секція C"), QStringLiteral("Землі природно-заповідного фонду")}},
        {{QStringLiteral("06")},
         {QStringLiteral("Секція D"), QStringLiteral("Землі оздоровчого призначення")}},
        {{QStringLiteral("07")},
         {QStringLiteral("Секція E"), QStringLiteral("Землі рекреаційного призначення")}},
        {{QStringLiteral("08")},
         {QStringLiteral("Секція G"), QStringLiteral("Землі історико-культурного призначення")}},
        {{QStringLiteral("09")},
         {QStringLiteral("Секція H"), QStringLiteral("Землі лісогосподарського призначення")}},
        {{QStringLiteral("10")}, {QStringLiteral("Секція I"), QStringLiteral("Землі водного фонду")}},
        {{QStringLiteral("11")}, {QStringLiteral("Секція J"), QStringLiteral("Землі промисловості")}},
        {{QStringLiteral("12")}, {QStringLiteral("Секція J"), QStringLiteral("Землі транспорту")}},
        {{QStringLiteral("13")},
         {QStringLiteral("Секція J"), QStringLiteral("Землі електронних комунікацій")}},
        {{QStringLiteral("14")}, {QStringLiteral("Секція J"), QStringLiteral("Землі енергетики")}},
        {{QStringLiteral("15")}, {QStringLiteral("Секція J"), QStringLiteral("Землі оборони")}},
    };
    for (const auto& s : sections)
        if (s.first.contains(twoDigits)) return s.second;
    return {QStringLiteral("Секція K"),
            QStringLiteral("Землі запасу, резервного фонду та загального користування")};
}

// Builds one TCalcStep per factor for a single plot. It always returns eight steps in this order:
// Нрд, Км1, Км2, Км3, Км4, Кцп, Кмц, Кні. A step whose case matches nothing keeps an empty
// PartFile and Basis. Values come from the plot's stored coefficient rows, the NGO tables, and the
// common replacements.
QList<TCalcStep> CalculationSteps(const TPlotRecord& plot, const TNgoTables& tables,
                                  const TReplacements& common) {
    auto value = [&](const char* placeholder) {
        return PlaceholderValue(common, QString::fromUtf8(placeholder));
    };
    const QString category = CodeOf(plot.Category.trimmed());
    const QString location = plot.Location.trimmed();
    // The suffix is appended to the categories only in the Нрд step and the Кмц1 table part.
    const QString suffix = LocationSuffix(category, location);
    const QString categories = value("{КАТЕГОРІЇ}");
    auto pair = [](const char* p, const QString& v) { return qMakePair(QString::fromUtf8(p), v); };
    auto common1 = [&](const char* p) { return pair(p, value(p)); };
    QList<TCalcStep> steps;

    // Нрд
    {
        const TNrd nrd = NrdOf(plot.Nrd.trimmed());
        const bool second = nrd.Appendix == QStringLiteral("дод.2");
        // The appendix chooses the table, the part file and the basis together.
        const TCoefficientTable& t = second ? tables.Nrd2 : tables.Nrd;
        TCalcStep s;
        s.Factor = QStringLiteral("Нрд");
        s.Marker = QStringLiteral("{ЧАСТИНА_НРД}");
        s.PartFile =
            second ? QStringLiteral("Розрахунок Нрд(дод2).odt") : QStringLiteral("Розрахунок Нрд(дод1).odt");
        s.Basis = second
                      ? QStringLiteral("Згідно з додатком 2 Методики проведення оцінки земель, затвердженої "
                                       "Постановою КМУ від 03.11.2021р. №1147")
                      : QStringLiteral("Згідно з додатком 1 Методики проведення оцінки земель, затвердженої "
                                       "Постановою КМУ від 03.11.2021р. №1147");
        QString v1 = TableValueText(StoredTableCell(t, nrd.Row, 1));
        // The appendix 2 row begins with the category code ("100 - землі ..."): the text after it.
        if (second) {
            // Example: "100 - землі" loses its first four characters, giving "- землі". The loop
            // then strips the dash, leaving "землі".
            v1 = v1.mid(4).trimmed();
            while (v1.startsWith(QLatin1Char('-')))
                v1 = v1.mid(1).trimmed();
        }
        s.Placeholders = {common1("{НРД}"), pair("{КАТЕГОРІЇ}", categories + suffix), pair("{Value1}", v1),
                          pair("{Value2}", TableValueText(StoredTableCell(t, nrd.Row, 2)))};
        steps.append(s);
    }

    // Км1, Км2, Км3
    struct TKm {
        const char* factor;
        TPlotMember field;
        const char* placeholder;
        const char* marker;
        const TCoefficientTable* table;
        int columns;
        QString yes, no, basisYes, basisNo;
    };
    const QList<TKm> kms = {
        {"Км1", &TPlotRecord::Km1, "{КМ1}", "{ЧАСТИНА_КМ1}", &tables.Km1, 3,
         QStringLiteral("Розрахунок Км1(є).odt"), QStringLiteral("Розрахунок Км1(ні).odt"),
         QStringLiteral(
             "Згідно з додатком 3 Методики проведення оцінки земель, затвердженої Постановою КМУ від "
             "03.11.2021р. №1147"),
         QStringLiteral(
             "Відповідно пункту 6 Методики проведення оцінки земель, затвердженої Постановою КМУ від "
             "03.11.2021р. №1147")},
        {"Км2", &TPlotRecord::Km2, "{КМ2}", "{ЧАСТИНА_КМ2}", &tables.Km2, 2,
         QStringLiteral("Розрахунок Км2(є).odt"), QStringLiteral("Розрахунок Км2(ні).odt"),
         QStringLiteral(
             "Згідно з додатком 4 Методики проведення оцінки земель, затвердженої Постановою КМУ від "
             "03.11.2021р. №1147"),
         QStringLiteral(
             "Відповідно пункту 7 Методики проведення оцінки земель, затвердженої Постановою КМУ від "
             "03.11.2021р. №1147")},
        {"Км3", &TPlotRecord::Km3, "{КМ3}", "{ЧАСТИНА_КМ3}", &tables.Km3, 2,
         QStringLiteral("Розрахунок Км3(є).odt"), QStringLiteral("Розрахунок Км3(ні).odt"),
         QStringLiteral(
             "Згідно з додатком 5 Методики проведення оцінки земель, затвердженої Постановою КМУ від "
             "03.11.2021р. №1147"),
         QStringLiteral(
             "Відповідно пункту 8 Методики проведення оцінки земель, затвердженої Постановою КМУ від "
             "03.11.2021р. №1147")},
    };
    for (const TKm& km : kms) {
        const QString storedRow = StoredCoefficientRow((plot.*km.field).trimmed()).trimmed();
        bool isNumber = false;
        const int row = storedRow.toInt(&isNumber);
        // A stored row of 1 or a non-numeric row chooses the "ні" part with no table cells.
        // Example: "3" chooses the "є" part.
        const bool applies = isNumber && row > 1;
        TCalcStep s;
        s.Factor = QString::fromUtf8(km.factor);
        s.Marker = QString::fromUtf8(km.marker);
        s.PartFile = applies ? km.yes : km.no;
        s.Basis = applies ? km.basisYes : km.basisNo;
        s.Placeholders = {common1(km.placeholder)};
        // Км1 adds the council, Км3 adds the council and the centre, and Км2 adds neither.
        if (applies && s.Factor == QStringLiteral("Км1"))
            s.Placeholders.append(pair("{РАДА}", plot.Council.trimmed()));
        if (applies && s.Factor == QStringLiteral("Км3")) {
            s.Placeholders.append(pair("{РАДА}", plot.Council.trimmed()));
            s.Placeholders.append(common1("{ЦЕНТР}"));
        }
        s.Placeholders.append(pair("{КАТЕГОРІЇ}", categories));
        // Columns 1 to km.columns of the stored row are copied, each tagged with row 2 and its
        // column number.
        if (applies)
            for (int c = 1; c <= km.columns; ++c)
                s.Cells.append({2, c, TableValueText(StoredTableCell(*km.table, storedRow, c))});
        steps.append(s);
    }

    // Км4
    {
        TCalcStep s;
        s.Factor = QStringLiteral("Км4");
        s.Marker = QStringLiteral("{ЧАСТИНА_КМ4}");
        const QString basis10 =
            QStringLiteral("Відповідно пункту 10 Методики проведення оцінки земель, затвердженої "
                           "Постановою КМУ від 03.11.2021р. №1147");
        const TLandCategoryInfo* land = FindLandCategory(category);
        // An unknown land category leaves this step with only Factor and Marker. A non-fixed Км4
        // counts as one when its value lies within 1e-9 of 1.0.
        if (land && !land->Km4Fixed) {
            const bool one = std::fabs(FactorValue(plot.Km4.trimmed()) - 1.0) < 1e-9;
            if (one) {
                s.PartFile = QStringLiteral("Розрахунок Км4(=1).odt");
                s.Basis = QStringLiteral(
                    "Відповідно пункту 10 та 19 Методики проведення оцінки земель, затвердженої "
                    "Постановою КМУ від 03.11.2021р. №1147");
                s.Placeholders = {common1("{КМ4}"), common1("{КАТЕГОРІЯ}"), pair("{КАТЕГОРІЇ}", categories)};
            } else {
                s.PartFile = QStringLiteral("Розрахунок Км4(єоцра).odt");
                s.Basis = basis10;
                s.Placeholders = {common1("{КМ4}"), pair("{ОЦРАЙОН}", plot.DistrictNumber.trimmed()),
                                  pair("{КАТЕГОРІЇ}", categories)};
            }
        } else if (land) {
            s.PartFile = QStringLiteral("Розрахунок Км4(100).odt");
            s.Basis = basis10;
            s.Placeholders = {common1("{КМ4}"), pair("{КАТЕГОРІЇ}", categories)};
        }
        steps.append(s);
    }

    // Кцп
    {
        const QString purpose = CodeOf(plot.Purpose.trimmed());
        // Only the first two characters of the purpose code choose the section.
        const QString digits = purpose.left(2);
        const auto section = PurposeSection(digits);
        const QString kcpRow = StoredCoefficientRow(plot.Kcp.trimmed());
        TCalcStep s;
        s.Factor = QStringLiteral("Кцп");
        s.Marker = QStringLiteral("{ЧАСТИНА_КЦП}");
        s.PartFile = QStringLiteral("Розрахунок Кцп.odt");
        s.Basis = QStringLiteral(
            "Згідно з додатком 11 Методики проведення оцінки земель, затвердженої Постановою КМУ "
            "від 03.11.2021р. №1147");
        s.Placeholders = {common1("{КЦП}"),
                          pair("{Value1}", section.first),
                          pair("{Value2}", section.second),
                          pair("{Value3}", digits),
                          pair("{Value4}", purpose),
                          pair("{Value5}", TableValueText(StoredTableCell(tables.Kcp, kcpRow, 2))),
                          pair("{Value6}", TableValueText(StoredTableCell(tables.Kcp, kcpRow, 3)))};
        steps.append(s);
    }

    // Кмц: the conditions in turn, the first that holds chooses the part.
    {
        TCalcStep s;
        s.Factor = QStringLiteral("Кмц");
        s.Marker = QStringLiteral("{ЧАСТИНА_КМЦ}");
        const TLandCategoryInfo* land = FindLandCategory(category);
        const TCategoryKmc kmc = land ? land->Kmc(location) : TCategoryKmc{};
        // Used by the coefficient parts: Кмц plus columns 1 and 2 of the plot's stored row in the
        // given table.
        auto unitRow = [&](const TCoefficientTable& t, TPlotMember field) {
            const QString r = StoredCoefficientRow((plot.*field).trimmed());
            return TReplacements{common1("{КМЦ}"), pair("{Value1}", TableValueText(StoredTableCell(t, r, 1))),
                                 pair("{Value2}", TableValueText(StoredTableCell(t, r, 2)))};
        };
        // The branches are tested in order and the first match wins. Kmc1 is handled before
        // KmcPartOf, whose list does not contain it.
        if (kmc.Source == TKmcSource::Kpsgr) {
            s.PartFile = QStringLiteral("Розрахунок Кмц(100).odt");
            s.Basis = QStringLiteral(
                "Згідно з пунктом 12 та додатком 9 Методики проведення оцінки земель, затвердженої "
                "Постановою КМУ від 03.11.2021р. №1147");
            s.Placeholders = {common1("{КМЦ}"),
                              pair("{ПСГ№}", StoredCoefficientValue(plot.PsrNumber.trimmed()).trimmed()),
                              pair("{ПСГНАЗВА}", plot.PsrName.trimmed())};
        } else if (kmc.Source == TKmcSource::Coefficient && kmc.Coefficient == TCoefficient::Kmc1) {
            s.PartFile = QStringLiteral("Розрахунок Кмц(табл).odt");
            s.Basis = QStringLiteral(
                "Згідно з додатком 10 Методики проведення оцінки земель, затвердженої Постановою "
                "КМУ від 03.11.2021р. №1147");
            // Kmc1 is stored as "row x column". Example: "2x3" reads the name at table row index 1
            // and the value at column 3, plus the caption of column 3.
            const auto rc = RowAndColumn(StoredCoefficientRow(plot.Kmc1.trimmed()));
            QString v1, v2, v3;
            if (rc.first > 0 && rc.second > 0) {
                v1 = TableValueText(tables.Kmc1.Cell(rc.first - 1, NgoColumns::kKmc1Name));
                v2 = TableValueText(tables.Kmc1.Cell(rc.first - 1, rc.second));
                v3 = tables.Kmc1.Caption(rc.second);
                // "\r\n" is replaced first so that each pair becomes one space rather than two.
                v3.replace(QLatin1String("\r\n"), QLatin1String(" "));
                v3.replace(QLatin1Char('\r'), QLatin1Char(' '));
                v3.replace(QLatin1Char('\n'), QLatin1Char(' '));
            }
            s.Placeholders = {common1("{КМЦ}"), pair("{КАТЕГОРІЇ}", categories + suffix),
                              pair("{Value1}", v1), pair("{Value2}", v2), pair("{Value3}", v3)};
        } else if (kmc.Source == TKmcSource::ByPurpose) {
            s.PartFile = QStringLiteral("Розрахунок Кмц(300).odt");
            s.Basis = QStringLiteral(
                "Відповідно пункту 15 Методики проведення оцінки земель, затвердженої Постановою "
                "КМУ від 03.11.2021р. №1147");
            s.Placeholders = {common1("{КМЦ}"), pair("{КАТЕГОРІЇ}", categories), common1("{ЦІ_КОД}")};
        } else if (const TKmcPart* part = KmcPartOf(kmc)) {
            // Кмц from one row of the coefficient's table.
            const TCoefficientInfo& coefficient = CoefficientInfo(kmc.Coefficient);
            s.PartFile = part->File;
            s.Basis = part->Basis;
            // coefficient.Table picks the table inside tables, and coefficient.Plot picks the plot
            // field that holds its stored row.
            s.Placeholders = unitRow(tables.*coefficient.Table, coefficient.Plot);
        } else if (kmc.Source == TKmcSource::KlkTimesKls) {
            s.PartFile = QStringLiteral("Розрахунок Кмц(700).odt");
            s.Basis =
                QStringLiteral("Згідно з додатком 13 та 14 Методики проведення оцінки земель, затвердженої "
                               "Постановою КМУ від 03.11.2021р. №1147");
            const auto rc = RowAndColumn(StoredCoefficientRow(plot.Klk.trimmed()));
            QString v1, v2;
            if (rc.first > 0 && rc.second > 0) {
                v1 = TableValueText(tables.Klk.Cell(rc.first - 1, NgoColumns::kKlkName));
                v2 = TableValueText(tables.Klk.Cell(rc.first - 1, rc.second));
            }
            QString forest = plot.ForestType.trimmed();
            // Only this exact type is widened to the longer list of forest kinds. Any other type
            // is passed through trimmed.
            if (forest == QStringLiteral("інші ліси"))
                forest =
                    QStringLiteral("ліси природоохоронного, наукового, історико-культурного призначення; "
                                   "рекреаційно-оздоровчі ліси; захисні ліси");
            const QString klsRow = StoredCoefficientRow(plot.Kls.trimmed());
            s.Placeholders = {common1("{КМЦ}"),
                              pair("{КЛС}", WithComma(StoredCoefficientValue(plot.Kls.trimmed()).trimmed())),
                              pair("{КЛК}", WithComma(StoredCoefficientValue(plot.Klk.trimmed()).trimmed())),
                              pair("{Value1}", v1),
                              pair("{Value2}", v2),
                              pair("{Value3}", forest),
                              pair("{Value4}", TableValueText(StoredTableCell(tables.Kls, klsRow, 1))),
                              pair("{Value5}", TableValueText(StoredTableCell(tables.Kls, klsRow, 2)))};
        } else if (kmc.Source == TKmcSource::ByWaterKind) {
            s.PartFile = QStringLiteral("Розрахунок Кмц(800).odt");
            s.Basis = QStringLiteral(
                "Відповідно пункту 17 Методики проведення оцінки земель, затвердженої Постановою "
                "КМУ від 03.11.2021р. №1147");
            s.Placeholders = {common1("{КМЦ}")};
        }
        steps.append(s);
    }

    // Кні and the result.
    {
        TCalcStep s;
        s.Factor = QStringLiteral("Кні");
        s.Marker = QStringLiteral("{ЧАСТИНА_ОЦІНКА}");
        s.PartFile = QStringLiteral("Розрахунок КніОцінка.odt");
        const QString kniRow = plot.Kni.trimmed();
        // Takes the text between the first "(" and the next ")". Example: "2 (1.2*1.1)" gives
        // "1,2*1,1" after WithComma. With no ")" the rest of the text is taken, and with no "("
        // the result is empty.
        const int open = kniRow.indexOf(QLatin1Char('('));
        const int close = kniRow.indexOf(QLatin1Char(')'), open + 1);
        const QString kniFormula =
            open >= 0 ? WithComma(kniRow.mid(open + 1, close > open ? close - open - 1 : -1).trimmed())
                      : QString();
        QStringList factors;
        // The factors are joined with " x " in this fixed order: area, Нрд, Км1 to Км4, Кцп, Кмц,
        // Кні.
        for (const char* p :
             {"{ПЛОЩА_М2}", "{НРД}", "{КМ1}", "{КМ2}", "{КМ3}", "{КМ4}", "{КЦП}", "{КМЦ}", "{КНІ}"})
            factors << value(p);
        s.Placeholders = {common1("{КНІ}"), pair("{КНІФ}", kniFormula),
                          pair("{ОЦФ}", factors.join(QStringLiteral(" x "))), common1("{ОЦГРН}"),
                          common1("{ОЦРІК}")};
        steps.append(s);
    }
    return steps;
}

// Maps each of seven factors to its basis placeholder. When several steps share a factor, the last
// one wins, and a missing factor gives an empty basis. Кні has no entry here.
TReplacements BasisPlaceholders(const QList<TCalcStep>& steps) {
    static const QList<QPair<QString, QString>> names = {
        {QStringLiteral("Нрд"), QStringLiteral("{НРД_ЗГІДНО}")},
        {QStringLiteral("Км1"), QStringLiteral("{КМ1_ЗГІДНО}")},
        {QStringLiteral("Км2"), QStringLiteral("{КМ2_ЗГІДНО}")},
        {QStringLiteral("Км3"), QStringLiteral("{КМ3_ЗГІДНО}")},
        {QStringLiteral("Км4"), QStringLiteral("{КМ4_ЗГІДНО}")},
        {QStringLiteral("Кцп"), QStringLiteral("{КЦП_ЗГІДНО}")},
        {QStringLiteral("Кмц"), QStringLiteral("{КМЦ_ЗГІДНО}")},
    };
    TReplacements out;
    for (const auto& n : names) {
        QString basis;
        for (const TCalcStep& s : steps)
            if (s.Factor == n.first) basis = s.Basis;
        out.append({n.second, basis});
    }
    return out;
}
