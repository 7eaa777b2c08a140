#include "documents/PlotRecord.h"

#include "common/Dates.h"
#include "data/DataQuery.h"
#include "data/SqlHelpers.h"

const QList<QPair<QString, QString>>& PlotRowBindings() {
    static const QList<QPair<QString, QString>> bindings = {
        {QStringLiteral("NxItemNazva"), QStringLiteral("назва")},
        {QStringLiteral("NxItemCadnum"), QStringLiteral("діл_каднум")},
        {QStringLiteral("NxItemSQ"), QStringLiteral("діл_площа")},
        {QStringLiteral("NxItemCategory"), QStringLiteral("діл_категорія")},
        {QStringLiteral("NxItemCileve"), QStringLiteral("діл_цільове_код")},
        {QStringLiteral("NxItemFunk"), QStringLiteral("діл_функціональне")},
        {QStringLiteral("NxItemVlasnist"), QStringLiteral("діл_власність")},
        {QStringLiteral("NxItemPravo"), QStringLiteral("діл_право")},
        {QStringLiteral("NxItemVydSilhoz"), QStringLiteral("діл_тип_угіддя")},
        {QStringLiteral("NxItemVydVodnogo"), QStringLiteral("діл_тип_водного")},
        {QStringLiteral("NxItemVydLisnogo"), QStringLiteral("діл_тип_лісного")},
        {QStringLiteral("NxItemVlasnyk"), QStringLiteral("діл_власник")},
        {QStringLiteral("NxItemUVlasnyka"), QStringLiteral("діл_у_власника")},
        {QStringLiteral("NxItemKorystuvach"), QStringLiteral("діл_землекористувач")},
        {QStringLiteral("NxItemUKorystuvacha"), QStringLiteral("діл_у_землекористувача")},
        {QStringLiteral("NxItemAddrObl"), QStringLiteral("діл_адреса_обл")},
        {QStringLiteral("NxItemAddrRaion"), QStringLiteral("діл_адреса_район")},
        {QStringLiteral("NxItemAddrRada"), QStringLiteral("діл_адреса_рада")},
        {QStringLiteral("NxItemAddrNP"), QStringLiteral("діл_адреса_нп_вул")},
        {QStringLiteral("NxItemVMezhah"), QStringLiteral("діл_адреса_вмежах")},
        {QStringLiteral("NxItemRoztashovana"), QStringLiteral("діл_адреса_розташована")},
        {QStringLiteral("NxItemCenterTG"), QStringLiteral("оцінка_центр_тг")},
        {QStringLiteral("NxItemPopul"), QStringLiteral("оцінка_населення")},
        {QStringLiteral("NxItemOcYear"), QStringLiteral("оцінка_рік")},
        {QStringLiteral("NxItemOcDate"), QStringLiteral("оцінка_дата")},
        {QStringLiteral("NxItemOcNdr"), QStringLiteral("оцінка_нрд")},
        {QStringLiteral("NxItemOcKm1"), QStringLiteral("оцінка_км1")},
        {QStringLiteral("NxItemOcKm2"), QStringLiteral("оцінка_км2")},
        {QStringLiteral("NxItemOcKm3"), QStringLiteral("оцінка_км3")},
        {QStringLiteral("NxItemOcKcp"), QStringLiteral("оцінка_кцп")},
        {QStringLiteral("NxItemOcKls"), QStringLiteral("оцінка_клс")},
        {QStringLiteral("NxItemOcKmc1"), QStringLiteral("оцінка_кмц1")},
        {QStringLiteral("NxItemOcKmcI"), QStringLiteral("оцінка_кмц_пром")},
        {QStringLiteral("NxItemOcKmcH"), QStringLiteral("оцінка_кмц_озд")},
        {QStringLiteral("NxItemOcKmcN"), QStringLiteral("оцінка_кмц_іст")},
        {QStringLiteral("NxItemOcKmc"), QStringLiteral("оцінка_кмц")},
        {QStringLiteral("NxItemOcRaNo"), QStringLiteral("оцінка_оцра_номер")},
        {QStringLiteral("NxItemOcKm4"), QStringLiteral("оцінка_км4")},
        {QStringLiteral("NxItemOcKlk"), QStringLiteral("оцінка_клк")},
        {QStringLiteral("NxItemOcPsrNo"), QStringLiteral("оцінка_псг_номер")},
        {QStringLiteral("NxItemOcPsrNazva"), QStringLiteral("оцінка_псг_назва")},
        {QStringLiteral("NxItemOcPsrKpsgp"), QStringLiteral("оцінка_псг_кпсгп")},
        {QStringLiteral("NxItemOcPsrArgoShifr"), QStringLiteral("оцінка_псг_агрогрупа")},
        {QStringLiteral("NxItemOcKni"), QStringLiteral("оцінка_кні")},
        {QStringLiteral("NxItemOcValue"), QStringLiteral("оцінка_значення")},
        {QStringLiteral("NxItemZamovTip"), QStringLiteral("замовник_тип")},
        {QStringLiteral("NxItemZamovNazva"), QStringLiteral("замовник_назва")},
        {QStringLiteral("NxItemZamovPidpys"), QStringLiteral("замовник_підпис")},
        {QStringLiteral("NxItemZamovPrepstavnyk"), QStringLiteral("замовник_представник")},
        {QStringLiteral("NxItemZamovPosada"), QStringLiteral("замовник_посада")},
        {QStringLiteral("NxItemZamovVosobi"), QStringLiteral("замовник_в_особі")},
        {QStringLiteral("NxItemDogovirNom"), QStringLiteral("договір_номер")},
        {QStringLiteral("NxItemDogovirData"), QStringLiteral("договір_дата")},
        {QStringLiteral("NxItemOrganNazva"), QStringLiteral("організ_назва")},
        {QStringLiteral("NxItemOrganNazvaShort"), QStringLiteral("організ_назва_коротко")},
        {QStringLiteral("NxItemOrganRekv"), QStringLiteral("організ_реквізити")},
        {QStringLiteral("NxItemOrganPosada"), QStringLiteral("організ_посада")},
        {QStringLiteral("NxItemOrganPidpys"), QStringLiteral("організ_підпис")},
        {QStringLiteral("NxItemOrganInzhener"), QStringLiteral("організ_інженер_піб")},
        {QStringLiteral("NxItemOrganVykonanoKym"), QStringLiteral("організ_виконано_ким")},
        {QStringLiteral("NxItemTehdocMisto"), QStringLiteral("тд_місто")},
        {QStringLiteral("NxItemTehdocYear"), QStringLiteral("тд_рік")},
        {QStringLiteral("NxItemTehdocNaZamovlenie"), QStringLiteral("тд_на_замовлення")},
        {QStringLiteral("NxItemTehdocNaZatverdzhenia"), QStringLiteral("тд_на_затвердження")},
        {QStringLiteral("NxItemTehdocVytagCadnomer"), QStringLiteral("діл_каднум_згідно")},
        {QStringLiteral("NxItemTehdocNeruhomist"), QStringLiteral("діл_має_нерухомість")},
        {QStringLiteral("NxItemTehdocKultura"), QStringLiteral("діл_має_памятники")},
        {QStringLiteral("NxItemTehdocZapovidnyky"), QStringLiteral("діл_має_заповідники")},
        {QStringLiteral("NxItemTehdocZabrudnena"), QStringLiteral("діл_має_забруднення")},
        {QStringLiteral("NxItemTehdocObmezhenia"), QStringLiteral("діл_має_обмеження")},
        {QStringLiteral("NxItemFile"), QStringLiteral("файл")},
        {QStringLiteral("NxItemCodTerr"), QStringLiteral("діл_код_тер")},
        {QStringLiteral("NxItemIDTerr"), QStringLiteral("діл_id_тер")},
        {QStringLiteral("NxItemKoatuu"), QStringLiteral("діл_коатуу")},
    };
    return bindings;
}

TPlotRows PlotRowsFromFields(const TFieldValues& fields) {
    TPlotRows rows;
    for (const auto& b : PlotRowBindings())
        for (const auto& f : fields)
            if (f.first == b.second) rows.insert(b.first, f.second);
    return rows;
}

bool ReadPlotRows(TDataQuery& query, qint64 id, TPlotRows* rows) {
    if (!ReadPlotRow(query, id)) return false;
    *rows = PlotRowsFromFields(CurrentRowValues(query));
    return true;
}

QStringList ExecutorLines(TDataQuery& refQuery) {
    QStringList lines;
    if (!RunSql(refQuery, QStringLiteral("SELECT * FROM ліцензіати ORDER BY id"), true, true)) return lines;
    while (!refQuery.Eof()) {
        const QString line = refQuery.FieldText(QStringLiteral("виконавець_прізвище")) + QLatin1Char(' ') +
                             refQuery.FieldText(QStringLiteral("виконавець_імя")) + QLatin1Char(' ') +
                             refQuery.FieldText(QStringLiteral("виконавець_побатькові")) +
                             QStringLiteral("/ сертифікат №") +
                             refQuery.FieldText(QStringLiteral("виконавець_сертиф_номер")) + QStringLiteral(" від ") +
                             IsoDateToUa(refQuery.FieldText(QStringLiteral("виконавець_сертиф_дата"))) +
                             QStringLiteral("р.");
        if (!lines.contains(line)) lines << line;
        refQuery.Next();
    }
    return lines;
}
