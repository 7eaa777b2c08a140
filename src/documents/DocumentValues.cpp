/*
 * Turns a plot record into the text values that the document templates print. CommonPlaceholders
 * reads each field through a trimming lambda, passes it through the small grammar and format
 * helpers above it, and returns placeholder–value pairs in a fixed order. CommonPlaceholderBatches
 * holds indexes into that order, so the list and the batch ends must change together. The choice
 * lists in TDocumentLists supply what the record lacks: category titles and engineer certificates.
 */
#include "documents/DocumentValues.h"

#include "common/Dates.h"
#include "common/NumberFormat.h"
#include "common/TextHelpers.h"
#include "common/Words.h"
#include "valuation/Calculation.h"
#include "valuation/GeneralData.h"
#include "valuation/LandCategory.h"

namespace {

const QString kRowSeparator = QStringLiteral(", рядок в табл. № ");

QString DateText(const QString& text) {
    const QString t = text.trimmed();
    // Only a ten-character text with "-" at index 4, the ISO year-month-day shape, goes to
    // IsoDateToUa. Any other text, including an empty one, is printed as typed.
    if (t.size() == 10 && t.at(4) == QLatin1Char('-')) return IsoDateToUa(t);
    return t;
}

QString MemoText(const QString& text) {
    return TrimChars(text, QStringLiteral(" \t\r\n\a"));
}

double Number(const QString& text) {
    return FactorValue(text);
}

} // namespace

TDocumentLists DefaultDocumentLists() {
    TDocumentLists lists;
    // EngineerChoices stays empty, so with these lists CertificateText finds no line and
    // {СЕРТИФІКАТ} prints empty.
    lists.CategoryChoices = CategoryList();
    return lists;
}

QString WithComma(const QString& text) {
    QString t = text;
    return t.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString OrganisationFullName(const QString& name) {
    QString t = name;
    // Each replacement acts anywhere in the name, not only at its start, and needs the trailing
    // space, so a bare "ФОП" at the very end stays short.
    t.replace(QStringLiteral("ФОП "), QStringLiteral("ФІЗИЧНА ОСОБА - ПІДПРИЄМЕЦЬ\r\n"));
    t.replace(QStringLiteral("ТОВ "), QStringLiteral("ТОВАРИСТВО З ОБМЕЖЕНОЮ ВІДПОВІДАЛЬНІСТЮ\r\n"));
    return t;
}

QString OwnershipForm(const QString& ownership, const QString& ending) {
    // The appended space lets a final "на" match "на ". Every "на " in the lowered text is
    // changed: "Приватна" becomes "приватна ", then "приватної ", and is trimmed to "приватної".
    QString t = (ownership + QLatin1Char(' ')).toLower();
    t.replace(QStringLiteral("на "), ending);
    return t.trimmed();
}

QString CouncilDecisionGenitive(const QString& text) {
    QString t = text;
    // The replacements act on word endings in this order. For example, "сільською радою" becomes
    // "сільської ради", with the "кою " rule catching the end of "сільською ".
    t.replace(QStringLiteral("кою "), QStringLiteral("кої "));
    t.replace(QStringLiteral("радою"), QStringLiteral("ради"));
    t.replace(QStringLiteral("ною "), QStringLiteral("ної "));
    t.replace(QStringLiteral("вою "), QStringLiteral("вої "));
    t.replace(QStringLiteral("адміністрацією "), QStringLiteral("адміністрації"));
    return t;
}

QString RightPhrase(const TPlotRecord& plot, bool withThat) {
    const QString right = plot.Right.trimmed();
    const QString user = plot.UsedBy.trimmed();
    const QString owner = plot.OwnedBy.trimmed();
    const QString head = withThat ? QStringLiteral(", що перебуває ") : QStringLiteral(", перебуває ");
    // The right must match one of the three texts exactly after trimming, and the named user or
    // owner must be present. Otherwise the placeholder prints empty and leaves no dangling comma.
    if (right == QStringLiteral("Оренди") && !user.isEmpty())
        return head + QStringLiteral("в оренді ") + user;
    if (right == QStringLiteral("Постійного користування") && !user.isEmpty())
        return head + QStringLiteral("в користуванні ") + user;
    if (right == QStringLiteral("Приватна") && !owner.isEmpty())
        return head + QStringLiteral("у власності ") + owner;
    return {};
}

QString CertificateText(const QStringList& engineerChoices, const QString& engineerName) {
    const QString name = engineerName.trimmed();
    // An empty name would begin every line and bring another engineer's certificate.
    if (name.isEmpty()) return {};
    // The first line that begins with the name wins. A longer name that merely starts with it is
    // skipped, because its remainder does not start with "/". Example: "Name/ Сертифікат №5" gives
    // "№5" after lowering and removing "сертифікат ". The text is cut to 200 characters.
    for (const QString& line : engineerChoices) {
        if (!line.startsWith(name)) continue;
        const QString rest = line.mid(name.size()).trimmed();
        if (!rest.startsWith(QLatin1Char('/'))) continue;
        QString t = rest.mid(1).left(200).toLower().trimmed();
        t.replace(QStringLiteral("сертифікат "), QString());
        return t;
    }
    return {};
}

QString CategoryTitle(const QStringList& categoryChoices, const QString& code) {
    const QString c = code.trimmed();
    if (c.isEmpty()) return {};
    for (const QString& line : categoryChoices) {
        if (!line.startsWith(c)) continue;
        // The code must be the whole code of the line: "10" does not begin "100-...".
        if (line.size() > c.size() && line.at(c.size()).isDigit()) continue;
        // The character right after the code is taken as the separator and skipped. The line
        // "100-землі сільськогосподарського призначення" with code "100" gives "землі
        // сільськогосподарського призначення".
        return line.mid(c.size() + 1).trimmed().toLower();
    }
    return {};
}

QString AreaSquareMetres(const QString& hectares) {
    // Rounding to six decimals removes floating-point noise from the multiplication. For example,
    // "1.2" ha gives 11999.999999999998, which rounds to "12000".
    return WithComma(FormatGeneral(RoundDecimal(Number(hectares) * 10000.0, 6)));
}

QString LocationSuffix(const QString& category, const QString& location) {
    // Only the health category gets a suffix, and the location must read exactly "В межах" or "За
    // межами" after trimming.
    if (!IsLandCategory(category, TLandCategory::Health)) return {};
    if (location.trimmed() == QStringLiteral("В межах"))
        return QStringLiteral(" (в межах населених пунктів)");
    if (location.trimmed() == QStringLiteral("За межами"))
        return QStringLiteral(" (за межами населених пунктів)");
    return {};
}

QString EngineerName(const TPlotRecord& plot) {
    return plot.Engineer.trimmed().section(QLatin1Char('/'), 0, 0).trimmed();
}

QString SurnameWithInitials(const QString& name) {
    const QString n = name.trimmed();
    // A name that already contains "." is taken as already shortened. Otherwise it is split on
    // spaces: "A B C" gives "A B.C.", a single word stays as it is, and a fourth or later word is
    // dropped.
    if (n.contains(QLatin1Char('.'))) return n;
    const QStringList f = n.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (f.isEmpty()) return {};
    QString r = f.at(0);
    if (f.size() > 1) r += QLatin1Char(' ') + f.at(1).left(1) + QLatin1Char('.');
    if (f.size() > 2) r += f.at(2).left(1) + QLatin1Char('.');
    return r;
}

QString CodeOf(const QString& text) {
    // With no "-" the whole trimmed text is returned, so a bare code passes through unchanged.
    return text.section(QLatin1Char('-'), 0, 0).trimmed();
}

TNrd NrdOf(const QString& rowText) {
    TNrd n;
    const QString value = StoredCoefficientValue(rowText).trimmed();
    QString row = StoredCoefficientRow(rowText);
    // The appendix is "дод.2" only when the stored row names it, and the bracketed appendix mark
    // is then removed from the row. Appendix-2 values are per hectare: "12345" becomes 1.2345
    // after dividing by 10000 and rounding to ten decimals. An empty value stays empty rather than
    // becoming 0.
    n.Appendix = row.contains(QStringLiteral("дод.2")) ? QStringLiteral("дод.2") : QStringLiteral("дод.1");
    row.replace(QStringLiteral("(") + n.Appendix + QStringLiteral(")"), QString());
    n.Row = row.trimmed();
    if (n.Appendix == QStringLiteral("дод.2") && !value.isEmpty())
        n.Value = FormatGeneral(RoundDecimal(Number(value) / 10000.0, 10));
    else
        n.Value = value;
    return n;
}

TReplacements CommonPlaceholders(const TPlotRecord& plot, const TDocumentLists& lists) {
    // Every record field read through this lambda is trimmed. The memo fields below bypass it and
    // go through MemoText instead.
    auto row = [&](TPlotMember field) { return (plot.*field).trimmed(); };
    const QString category = CodeOf(row(&TPlotRecord::Category));
    const QString engineer = EngineerName(plot);
    const QString title = CategoryTitle(lists.CategoryChoices, category);
    QString titleGenitive = title;
    // The genitive title replaces "землі" with "земель" wherever it occurs.
    titleGenitive.replace(QStringLiteral("землі"), QStringLiteral("земель"));
    QString kni = row(&TPlotRecord::Kni);
    // Only the text before the first "(" is printed as Кні, which drops any bracketed note.
    kni = kni.section(QLatin1Char('('), 0, 0).trimmed();
    QString vykonano = row(&TPlotRecord::DoneBy);
    // Without a "done by" entry, the engineer's name shortened to surname and initials is used.
    if (vykonano.isEmpty()) vykonano = SurnameWithInitials(engineer);
    // StoredCoefficientValue takes only the value from a stored coefficient row. Км4, Кмц and the
    // amount bypass it and are printed as typed, with a comma.
    auto coefficient = [&](TPlotMember field) {
        return WithComma(StoredCoefficientValue(row(field)).trimmed());
    };

    // The order of these 56 pairs is the replacement order, and CommonPlaceholderBatches indexes
    // into it. Inserting or removing a pair shifts the batch ends, and the last end must stay
    // equal to the pair count.
    return {
        {QStringLiteral("{ОРГАНІЗ_НАЗВА}"), OrganisationFullName(row(&TPlotRecord::Organisation))},
        {QStringLiteral("{ОРГАНІЗ_КОРОТКО}"), row(&TPlotRecord::OrganisationShort)},
        {QStringLiteral("{ОРГАНІЗ_РЕКВІЗИТИ}"), row(&TPlotRecord::OrganisationDetails)},
        {QStringLiteral("{ВЛАСНОСТІ}"), OwnershipForm(row(&TPlotRecord::Ownership), QStringLiteral("ної"))},
        {QStringLiteral("{ПЛОЩА}"), WithComma(row(&TPlotRecord::Area))},
        {QStringLiteral("{ПРИЗНАЧЕННЯ}"), IsLandCategory(category, TLandCategory::Agricultural)
                                              ? QStringLiteral("сільськогосподарського")
                                              : QStringLiteral("несільськогосподарського")},
        {QStringLiteral("{ЦІЛЬОВЕ}"), row(&TPlotRecord::Function).toLower()},
        {QStringLiteral("{КАДНОМЕР}"), row(&TPlotRecord::Cadnum)},
        {QStringLiteral("{ЩО_В_ОР_АБО_КОР}"), RightPhrase(plot, true)},
        {QStringLiteral("{РОЗТАШУВАННЯ}"), row(&TPlotRecord::Address)},
        {QStringLiteral("{ВИКОНАВ_ПІДПИС}"), engineer.isEmpty() ? QString() : ShortPersonName(engineer)},
        {QStringLiteral("{СЕРТИФІКАТ}"), CertificateText(lists.EngineerChoices, engineer)},
        {QStringLiteral("{ОРГАНІЗ_ПОСАДА}"), row(&TPlotRecord::OrganisationHeadPost)},
        {QStringLiteral("{ОРГАНІЗ_ПІДПИС}"), row(&TPlotRecord::OrganisationHeadSignature)},
        {QStringLiteral("{ДОГОВІР_НОМЕР}"), row(&TPlotRecord::ContractNumber)},
        {QStringLiteral("{ДОГОВІР_ДАТА}"), DateText(row(&TPlotRecord::ContractDate))},
        {QStringLiteral("{МІСТО}"), row(&TPlotRecord::DocCity)},
        {QStringLiteral("{РІК}"), row(&TPlotRecord::DocYear)},
        {QStringLiteral("{ЗАМОВНИК}"), row(&TPlotRecord::Customer)},
        {QStringLiteral("{ПРЕДСТАВНИК}"), row(&TPlotRecord::CustomerRepresentative)},
        {QStringLiteral("{ЗАМОВНИК_ПІДПИС}"), row(&TPlotRecord::CustomerSignature)},
        {QStringLiteral("{ЗАМОВНИК_ВОСОБІ}"), row(&TPlotRecord::CustomerActingThrough)},
        {QStringLiteral("{ЗАМОВНИК_ПОСАДА}"), row(&TPlotRecord::CustomerPost)},
        {QStringLiteral("{РІШЕННЯРАДИ}"), CouncilDecisionGenitive(row(&TPlotRecord::DocApprovedBy))},
        {QStringLiteral("{ОРГАНІЗ_КИМ}"), row(&TPlotRecord::OrganisationShort)},
        {QStringLiteral("{ВИКОНАВ_ПІБ_КИМ}"), vykonano},
        {QStringLiteral("{НА_ЗАМОВЛЕННЯ}"), row(&TPlotRecord::DocOrderedBy)},
        {QStringLiteral("{ЗАТВЕРДЖУЄТЬСЯ}"), row(&TPlotRecord::DocApprovedBy)},
        {QStringLiteral("{УВЛАСНОСТІ}"), OwnershipForm(row(&TPlotRecord::Ownership), QStringLiteral("ній"))},
        {QStringLiteral("{УВЛАСНИКА}"), row(&TPlotRecord::OwnedBy)},
        {QStringLiteral("{ВЛАСНИК}"), row(&TPlotRecord::Owner)},
        {QStringLiteral("{В_ОР_АБО_КОР}"), RightPhrase(plot, false)},
        {QStringLiteral("{ВИТЯГ_КАДНОМЕР}"), row(&TPlotRecord::CadastreExtract)},
        {QStringLiteral("{ЦЕНТР}"), row(&TPlotRecord::Centre)},
        {QStringLiteral("{КІЛЬКІСТЬ_НАС}"), row(&TPlotRecord::Population)},
        {QStringLiteral("{КАТЕГОРІЯ}"), title},
        {QStringLiteral("{КАТЕГОРІЇ}"), titleGenitive},
        {QStringLiteral("{ПЛОЩА_М2}"), AreaSquareMetres(row(&TPlotRecord::Area))},
        {QStringLiteral("{ЦІ_КОД}"), CodeOf(row(&TPlotRecord::Purpose))},
        {QStringLiteral("{ВЛАСНОСТЬ}"), row(&TPlotRecord::Ownership).toLower()},
        {QStringLiteral("{ОЦДАТА}"), DateText(row(&TPlotRecord::ValuationDate))},
        {QStringLiteral("{ОЦРІК}"), row(&TPlotRecord::ValuationYear)},
        {QStringLiteral("{НЕРУХОМІСТЬ}"), MemoText(plot.RealEstate)},
        {QStringLiteral("{КУЛЬТУРНІ}"), MemoText(plot.CulturalHeritage)},
        {QStringLiteral("{ЗАПОВІДНИКИ}"), MemoText(plot.Reserves)},
        {QStringLiteral("{ЗАБРУДНЕННЯ}"), MemoText(plot.Pollution)},
        {QStringLiteral("{ОБМЕЖЕННЯ}"), MemoText(plot.Restrictions)},
        {QStringLiteral("{НРД}"), WithComma(NrdOf(row(&TPlotRecord::Nrd)).Value)},
        {QStringLiteral("{КМ1}"), coefficient(&TPlotRecord::Km1)},
        {QStringLiteral("{КМ2}"), coefficient(&TPlotRecord::Km2)},
        {QStringLiteral("{КМ3}"), coefficient(&TPlotRecord::Km3)},
        {QStringLiteral("{КМ4}"), WithComma(row(&TPlotRecord::Km4))},
        {QStringLiteral("{КЦП}"), coefficient(&TPlotRecord::Kcp)},
        {QStringLiteral("{КМЦ}"), WithComma(row(&TPlotRecord::Kmc))},
        {QStringLiteral("{КНІ}"), WithComma(kni)},
        {QStringLiteral("{ОЦГРН}"), WithComma(row(&TPlotRecord::Amount))},
    };
}

QString PlaceholderValue(const TReplacements& pairs, const QString& placeholder) {
    // Linear search: if a placeholder occurs twice, the first pair wins.
    for (const auto& p : pairs)
        if (p.first == placeholder) return p.second;
    return {};
}

QList<int> CommonPlaceholderBatches() {
    // The four batches cover indexes 0–18, 19–32, 33–46 and 47–55. The final end, 56, equals the
    // number of pairs CommonPlaceholders returns, so the last batch runs from {НРД} to {ОЦГРН}.
    return {19, 33, 47, 56};
}
