#include "documents/DocumentValues.h"

#include "common/Dates.h"
#include "common/NumberFormat.h"
#include "common/TextHelpers.h"
#include "common/Words.h"
#include "valuation/Calculation.h"
#include "valuation/GeneralData.h"

namespace {

const QString kRowSeparator = QStringLiteral(", рядок в табл. № ");

QString DateText(const QString& text) {
    const QString t = text.trimmed();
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
    lists.CategoryChoices = CategoryList();
    return lists;
}

QString RowText(const TPlotRows& rows, const QString& name) {
    return rows.value(name).trimmed();
}

QString WithComma(const QString& text) {
    QString t = text;
    return t.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString OrganisationFullName(const QString& name) {
    QString t = name;
    t.replace(QStringLiteral("ФОП "), QStringLiteral("ФІЗИЧНА ОСОБА - ПІДПРИЄМЕЦЬ\r\n"));
    t.replace(QStringLiteral("ТОВ "), QStringLiteral("ТОВАРИСТВО З ОБМЕЖЕНОЮ ВІДПОВІДАЛЬНІСТЮ\r\n"));
    return t;
}

QString OwnershipForm(const QString& ownership, const QString& ending) {
    QString t = (ownership + QLatin1Char(' ')).toLower();
    t.replace(QStringLiteral("на "), ending);
    return t.trimmed();
}

QString CouncilDecisionGenitive(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("кою "), QStringLiteral("кої "));
    t.replace(QStringLiteral("радою"), QStringLiteral("ради"));
    t.replace(QStringLiteral("ною "), QStringLiteral("ної "));
    t.replace(QStringLiteral("вою "), QStringLiteral("вої "));
    t.replace(QStringLiteral("адміністрацією "), QStringLiteral("адміністрації"));
    return t;
}

QString RightPhrase(const TPlotRows& rows, bool withThat) {
    const QString right = RowText(rows, QStringLiteral("NxItemPravo"));
    const QString user = RowText(rows, QStringLiteral("NxItemUKorystuvacha"));
    const QString owner = RowText(rows, QStringLiteral("NxItemUVlasnyka"));
    const QString head = withThat ? QStringLiteral(", що перебуває ") : QStringLiteral(", перебуває ");
    if (right == QStringLiteral("Оренди") && !user.isEmpty()) return head + QStringLiteral("в оренді ") + user;
    if (right == QStringLiteral("Постійного користування") && !user.isEmpty())
        return head + QStringLiteral("в користуванні ") + user;
    if (right == QStringLiteral("Приватна") && !owner.isEmpty()) return head + QStringLiteral("у власності ") + owner;
    return {};
}

QString CertificateText(const QStringList& engineerChoices, const QString& engineerName) {
    const QString name = engineerName.trimmed();
    // An empty name would begin every line and bring another engineer's certificate.
    if (name.isEmpty()) return {};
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
        return line.mid(c.size() + 1).trimmed().toLower();
    }
    return {};
}

QString AreaSquareMetres(const QString& hectares) {
    return WithComma(FormatGeneral(RoundDecimal(Number(hectares) * 10000.0, 6)));
}

QString LocationSuffix(const QString& category, const QString& location) {
    if (category.trimmed() != QStringLiteral("400")) return {};
    if (location.trimmed() == QStringLiteral("В межах")) return QStringLiteral(" (в межах населених пунктів)");
    if (location.trimmed() == QStringLiteral("За межами")) return QStringLiteral(" (за межами населених пунктів)");
    return {};
}

QString EngineerName(const TPlotRows& rows) {
    return RowText(rows, QStringLiteral("NxItemOrganInzhener")).section(QLatin1Char('/'), 0, 0).trimmed();
}

QString SurnameWithInitials(const QString& name) {
    const QString n = name.trimmed();
    if (n.contains(QLatin1Char('.'))) return n;
    const QStringList f = n.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (f.isEmpty()) return {};
    QString r = f.at(0);
    if (f.size() > 1) r += QLatin1Char(' ') + f.at(1).left(1) + QLatin1Char('.');
    if (f.size() > 2) r += f.at(2).left(1) + QLatin1Char('.');
    return r;
}

QString CodeOf(const QString& text) {
    return text.section(QLatin1Char('-'), 0, 0).trimmed();
}

TNrd NrdOf(const QString& rowText) {
    TNrd n;
    const QString value = StoredCoefficientValue(rowText).trimmed();
    QString row = StoredCoefficientRow(rowText);
    n.Appendix = row.contains(QStringLiteral("дод.2")) ? QStringLiteral("дод.2") : QStringLiteral("дод.1");
    row.replace(QStringLiteral("(") + n.Appendix + QStringLiteral(")"), QString());
    n.Row = row.trimmed();
    if (n.Appendix == QStringLiteral("дод.2") && !value.isEmpty())
        n.Value = FormatGeneral(RoundDecimal(Number(value) / 10000.0, 10));
    else
        n.Value = value;
    return n;
}

TReplacements CommonPlaceholders(const TPlotRows& rows, const TDocumentLists& lists) {
    auto row = [&](const char* name) { return RowText(rows, QString::fromLatin1(name)); };
    const QString category = CodeOf(row("NxItemCategory"));
    const QString engineer = EngineerName(rows);
    const QString title = CategoryTitle(lists.CategoryChoices, category);
    QString titleGenitive = title;
    titleGenitive.replace(QStringLiteral("землі"), QStringLiteral("земель"));
    QString kni = row("NxItemOcKni");
    kni = kni.section(QLatin1Char('('), 0, 0).trimmed();
    QString vykonano = row("NxItemOrganVykonanoKym");
    if (vykonano.isEmpty()) vykonano = SurnameWithInitials(engineer);
    auto coefficient = [&](const char* name) {
        return WithComma(StoredCoefficientValue(row(name)).trimmed());
    };

    return {
        {QStringLiteral("{ОРГАНІЗ_НАЗВА}"), OrganisationFullName(row("NxItemOrganNazva"))},
        {QStringLiteral("{ОРГАНІЗ_КОРОТКО}"), row("NxItemOrganNazvaShort")},
        {QStringLiteral("{ОРГАНІЗ_РЕКВІЗИТИ}"), row("NxItemOrganRekv")},
        {QStringLiteral("{ВЛАСНОСТІ}"), OwnershipForm(row("NxItemVlasnist"), QStringLiteral("ної"))},
        {QStringLiteral("{ПЛОЩА}"), WithComma(row("NxItemSQ"))},
        {QStringLiteral("{ПРИЗНАЧЕННЯ}"), category == QStringLiteral("100") ? QStringLiteral("сільськогосподарського")
                                                                          : QStringLiteral("несільськогосподарського")},
        {QStringLiteral("{ЦІЛЬОВЕ}"), row("NxItemFunk").toLower()},
        {QStringLiteral("{КАДНОМЕР}"), row("NxItemCadnum")},
        {QStringLiteral("{ЩО_В_ОР_АБО_КОР}"), RightPhrase(rows, true)},
        {QStringLiteral("{РОЗТАШУВАННЯ}"), row("NxItemRoztashovana")},
        {QStringLiteral("{ВИКОНАВ_ПІДПИС}"), engineer.isEmpty() ? QString() : ShortPersonName(engineer)},
        {QStringLiteral("{СЕРТИФІКАТ}"), CertificateText(lists.EngineerChoices, engineer)},
        {QStringLiteral("{ОРГАНІЗ_ПОСАДА}"), row("NxItemOrganPosada")},
        {QStringLiteral("{ОРГАНІЗ_ПІДПИС}"), row("NxItemOrganPidpys")},
        {QStringLiteral("{ДОГОВІР_НОМЕР}"), row("NxItemDogovirNom")},
        {QStringLiteral("{ДОГОВІР_ДАТА}"), DateText(row("NxItemDogovirData"))},
        {QStringLiteral("{МІСТО}"), row("NxItemTehdocMisto")},
        {QStringLiteral("{РІК}"), row("NxItemTehdocYear")},
        {QStringLiteral("{ЗАМОВНИК}"), row("NxItemZamovNazva")},
        {QStringLiteral("{ПРЕДСТАВНИК}"), row("NxItemZamovPrepstavnyk")},
        {QStringLiteral("{ЗАМОВНИК_ПІДПИС}"), row("NxItemZamovPidpys")},
        {QStringLiteral("{ЗАМОВНИК_ВОСОБІ}"), row("NxItemZamovVosobi")},
        {QStringLiteral("{ЗАМОВНИК_ПОСАДА}"), row("NxItemZamovPosada")},
        {QStringLiteral("{РІШЕННЯРАДИ}"), CouncilDecisionGenitive(row("NxItemTehdocNaZatverdzhenia"))},
        {QStringLiteral("{ОРГАНІЗ_КИМ}"), row("NxItemOrganNazvaShort")},
        {QStringLiteral("{ВИКОНАВ_ПІБ_КИМ}"), vykonano},
        {QStringLiteral("{НА_ЗАМОВЛЕННЯ}"), row("NxItemTehdocNaZamovlenie")},
        {QStringLiteral("{ЗАТВЕРДЖУЄТЬСЯ}"), row("NxItemTehdocNaZatverdzhenia")},
        {QStringLiteral("{УВЛАСНОСТІ}"), OwnershipForm(row("NxItemVlasnist"), QStringLiteral("ній"))},
        {QStringLiteral("{УВЛАСНИКА}"), row("NxItemUVlasnyka")},
        {QStringLiteral("{ВЛАСНИК}"), row("NxItemVlasnyk")},
        {QStringLiteral("{В_ОР_АБО_КОР}"), RightPhrase(rows, false)},
        {QStringLiteral("{ВИТЯГ_КАДНОМЕР}"), row("NxItemTehdocVytagCadnomer")},
        {QStringLiteral("{ЦЕНТР}"), row("NxItemCenterTG")},
        {QStringLiteral("{КІЛЬКІСТЬ_НАС}"), row("NxItemPopul")},
        {QStringLiteral("{КАТЕГОРІЯ}"), title},
        {QStringLiteral("{КАТЕГОРІЇ}"), titleGenitive},
        {QStringLiteral("{ПЛОЩА_М2}"), AreaSquareMetres(row("NxItemSQ"))},
        {QStringLiteral("{ЦІ_КОД}"), CodeOf(row("NxItemCileve"))},
        {QStringLiteral("{ВЛАСНОСТЬ}"), row("NxItemVlasnist").toLower()},
        {QStringLiteral("{ОЦДАТА}"), DateText(row("NxItemOcDate"))},
        {QStringLiteral("{ОЦРІК}"), row("NxItemOcYear")},
        {QStringLiteral("{НЕРУХОМІСТЬ}"), MemoText(rows.value(QStringLiteral("NxItemTehdocNeruhomist")))},
        {QStringLiteral("{КУЛЬТУРНІ}"), MemoText(rows.value(QStringLiteral("NxItemTehdocKultura")))},
        {QStringLiteral("{ЗАПОВІДНИКИ}"), MemoText(rows.value(QStringLiteral("NxItemTehdocZapovidnyky")))},
        {QStringLiteral("{ЗАБРУДНЕННЯ}"), MemoText(rows.value(QStringLiteral("NxItemTehdocZabrudnena")))},
        {QStringLiteral("{ОБМЕЖЕННЯ}"), MemoText(rows.value(QStringLiteral("NxItemTehdocObmezhenia")))},
        {QStringLiteral("{НРД}"), WithComma(NrdOf(row("NxItemOcNdr")).Value)},
        {QStringLiteral("{КМ1}"), coefficient("NxItemOcKm1")},
        {QStringLiteral("{КМ2}"), coefficient("NxItemOcKm2")},
        {QStringLiteral("{КМ3}"), coefficient("NxItemOcKm3")},
        {QStringLiteral("{КМ4}"), WithComma(row("NxItemOcKm4"))},
        {QStringLiteral("{КЦП}"), coefficient("NxItemOcKcp")},
        {QStringLiteral("{КМЦ}"), WithComma(row("NxItemOcKmc"))},
        {QStringLiteral("{КНІ}"), WithComma(kni)},
        {QStringLiteral("{ОЦГРН}"), WithComma(row("NxItemOcValue"))},
    };
}

QString PlaceholderValue(const TReplacements& pairs, const QString& placeholder) {
    for (const auto& p : pairs)
        if (p.first == placeholder) return p.second;
    return {};
}

QList<int> CommonPlaceholderBatches() {
    return {19, 33, 47, 56};
}
