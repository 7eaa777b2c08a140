#include "plots/PlotFields.h"

#include "data/PlotSchema.h"
#include "valuation/GeneralData.h"

const QList<TPlotRowSpec>& PlotRowSpecs() {
    static const QList<TPlotRowSpec> rows = {
        {QStringLiteral("NxItemNazva"), QStringLiteral("Назва об'єкта"), TPlotRowKind::Text, QStringLiteral("назва"), false, {}, QStringLiteral("Приклад: Заправка, промисл., комун, оренда, без орендаря"), {}, 0, false, false},
        {QStringLiteral("NxItemID"), QStringLiteral("Характеристика ділянки:"), TPlotRowKind::Header, {}, false, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemCadnum"), QStringLiteral("Кадастровий номер"), TPlotRowKind::Text, QStringLiteral("діл_каднум"), false, {}, QStringLiteral("Формат: 0000000000:00:000:0000"), {}, 0, false, false},
        {QStringLiteral("NxItemSQ"), QStringLiteral("Площа, га"), TPlotRowKind::Text, QStringLiteral("діл_площа"), false, {}, QStringLiteral("Приклад: 0.25"), {}, 0, false, false},
        {QStringLiteral("NxItemCategory"), QStringLiteral("Код категорії земель"), TPlotRowKind::List, QStringLiteral("діл_категорія"), false, CategoryList(), {}, {}, 0, true, false},
        {QStringLiteral("NxItemCileve"), QStringLiteral("Код цільового призначення"), TPlotRowKind::List, QStringLiteral("діл_цільове_код"), false, {}, {}, {}, 0, true, false},
        {QStringLiteral("NxItemFunk"), QStringLiteral("Функціональне призначення"), TPlotRowKind::List, QStringLiteral("діл_функціональне"), true, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemVlasnist"), QStringLiteral("Власність"), TPlotRowKind::List, QStringLiteral("діл_власність"), false, {QStringLiteral("Приватна"), QStringLiteral("Комунальна"), QStringLiteral("Державна")}, {}, QStringLiteral("Комунальна"), 0, false, false},
        {QStringLiteral("NxItemPravo"), QStringLiteral("Право"), TPlotRowKind::List, QStringLiteral("діл_право"), false, {QStringLiteral("Приватна"), QStringLiteral("Оренди"), QStringLiteral("Постійного користування")}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemVydSilhoz"), QStringLiteral("Вид с/г угідь"), TPlotRowKind::List, QStringLiteral("діл_тип_угіддя"), false, {QStringLiteral("рілля, перелоги"), QStringLiteral("багаторічні насадження"), QStringLiteral("сіножаті"), QStringLiteral("пасовища"), QStringLiteral("несільськогосподарські угіддя")}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemVydVodnogo"), QStringLiteral("Вид водного об'єкта"), TPlotRowKind::List, QStringLiteral("діл_тип_водного"), false, {QStringLiteral("загальнодержавного значення"), QStringLiteral("інше значення")}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemVydLisnogo"), QStringLiteral("Вид лісового об'єкта"), TPlotRowKind::List, QStringLiteral("діл_тип_лісного"), false, {QStringLiteral("експлуатаційні ліси"), QStringLiteral("інші ліси")}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemVlasnyk"), QStringLiteral("Власник"), TPlotRowKind::List, QStringLiteral("діл_власник"), true, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemUVlasnyka"), QStringLiteral("У власності (кого?)"), TPlotRowKind::List, QStringLiteral("діл_у_власника"), true, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemKorystuvach"), QStringLiteral("Користувач/орендар (при наявн.)"), TPlotRowKind::List, QStringLiteral("діл_землекористувач"), true, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemUKorystuvacha"), QStringLiteral("У користуванні/оренді у"), TPlotRowKind::List, QStringLiteral("діл_у_землекористувача"), true, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemAddr"), QStringLiteral("Адреса ділянки:"), TPlotRowKind::Header, {}, false, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemAddrObl"), QStringLiteral("Область"), TPlotRowKind::List, QStringLiteral("діл_адреса_обл"), true, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemAddrRaion"), QStringLiteral("Район"), TPlotRowKind::List, QStringLiteral("діл_адреса_район"), true, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemAddrRada"), QStringLiteral("Рада/ОТГ (без \"на тер...\")"), TPlotRowKind::List, QStringLiteral("діл_адреса_рада"), true, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemAddrNP"), QStringLiteral("Нп, Вул (при наявності)"), TPlotRowKind::List, QStringLiteral("діл_адреса_нп_вул"), true, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemVMezhah"), QStringLiteral("В межах/За межами"), TPlotRowKind::List, QStringLiteral("діл_адреса_вмежах"), false, {QStringLiteral("В межах"), QStringLiteral("За межами")}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemRoztashovana"), QStringLiteral("Діл.розташована (вся адреса)"), TPlotRowKind::List, QStringLiteral("діл_адреса_розташована"), true, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemOcinka"), QStringLiteral("Оцінка:"), TPlotRowKind::Header, {}, false, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemCenterTG"), QStringLiteral("Центр/Найб./Поточний НП ТГ"), TPlotRowKind::List, QStringLiteral("оцінка_центр_тг"), true, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemPopul"), QStringLiteral("Кількість населення, чол."), TPlotRowKind::List, QStringLiteral("оцінка_населення"), true, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemOcYear"), QStringLiteral("Рік оцінки"), TPlotRowKind::List, QStringLiteral("оцінка_рік"), false, YearList(), {}, {}, 0, false, false},
        {QStringLiteral("NxItemOcDate"), QStringLiteral("Дата оцінки"), TPlotRowKind::Date, QStringLiteral("оцінка_дата"), false, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemOcNdr"), QStringLiteral("Нрд, грн, за 1 кв.м. або га"), TPlotRowKind::Text, QStringLiteral("оцінка_нрд"), false, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemOcKm1"), QStringLiteral("Км1"), TPlotRowKind::Text, QStringLiteral("оцінка_км1"), false, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemOcKm2"), QStringLiteral("Км2"), TPlotRowKind::Text, QStringLiteral("оцінка_км2"), false, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemOcKm3"), QStringLiteral("Км3"), TPlotRowKind::Text, QStringLiteral("оцінка_км3"), false, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemOcKcp"), QStringLiteral("Кцп"), TPlotRowKind::Text, QStringLiteral("оцінка_кцп"), false, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemOcKls"), QStringLiteral("Клс"), TPlotRowKind::Text, QStringLiteral("оцінка_клс"), false, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemOcKmc1"), QStringLiteral("Кмц1"), TPlotRowKind::Text, QStringLiteral("оцінка_кмц1"), false, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemOcKmcI"), QStringLiteral("Кмц Пром"), TPlotRowKind::Text, QStringLiteral("оцінка_кмц_пром"), false, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemOcKmcH"), QStringLiteral("Кмц Озд"), TPlotRowKind::Text, QStringLiteral("оцінка_кмц_озд"), false, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemOcKmcN"), QStringLiteral("Кмц Іст"), TPlotRowKind::Text, QStringLiteral("оцінка_кмц_іст"), false, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemOcKmc"), QStringLiteral("Кмц після розрахунка"), TPlotRowKind::Text, QStringLiteral("оцінка_кмц"), false, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemOcRaNo"), QStringLiteral("Оц.район, №"), TPlotRowKind::Text, QStringLiteral("оцінка_оцра_номер"), false, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemOcKm4"), QStringLiteral("Оц.район, Км4"), TPlotRowKind::Text, QStringLiteral("оцінка_км4"), false, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemOcKlk"), QStringLiteral("Оц.район, Клк"), TPlotRowKind::Text, QStringLiteral("оцінка_клк"), false, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemOcPsrNo"), QStringLiteral("ПСГ район, №"), TPlotRowKind::Text, QStringLiteral("оцінка_псг_номер"), false, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemOcPsrNazva"), QStringLiteral("ПСГ район, назва"), TPlotRowKind::Text, QStringLiteral("оцінка_псг_назва"), false, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemOcPsrKpsgp"), QStringLiteral("ПСГ район, кпсгп"), TPlotRowKind::Text, QStringLiteral("оцінка_псг_кпсгп"), false, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemOcPsrArgoShifr"), QStringLiteral("ПСГ район, агрогрупа"), TPlotRowKind::Text, QStringLiteral("оцінка_псг_агрогрупа"), false, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemOcKni"), QStringLiteral("Кні + (формула)"), TPlotRowKind::Text, QStringLiteral("оцінка_кні"), false, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemOcValue"), QStringLiteral("Значення, грн"), TPlotRowKind::Text, QStringLiteral("оцінка_значення"), false, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemZamovn"), QStringLiteral("Замовник:"), TPlotRowKind::Header, {}, false, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemZamovTip"), QStringLiteral("Тип"), TPlotRowKind::List, QStringLiteral("замовник_тип"), false, {QStringLiteral("фізособа"), QStringLiteral("юрособа"), QStringLiteral("рада")}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemZamovNazva"), QStringLiteral("Назва/ПІБ"), TPlotRowKind::List, QStringLiteral("замовник_назва"), true, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemZamovPidpys"), QStringLiteral("ПІБ для підпису"), TPlotRowKind::List, QStringLiteral("замовник_підпис"), true, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemZamovPrepstavnyk"), QStringLiteral("Представник"), TPlotRowKind::List, QStringLiteral("замовник_представник"), true, {QStringLiteral("Міський голова"), QStringLiteral("Сільський голова")}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemZamovPosada"), QStringLiteral("Посада"), TPlotRowKind::List, QStringLiteral("замовник_посада"), true, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemZamovVosobi"), QStringLiteral("В особі"), TPlotRowKind::List, QStringLiteral("замовник_в_особі"), true, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemDogovirNom"), QStringLiteral("№ договору"), TPlotRowKind::Text, QStringLiteral("договір_номер"), false, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemDogovirData"), QStringLiteral("Дата договору"), TPlotRowKind::Date, QStringLiteral("договір_дата"), false, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemOrgan"), QStringLiteral("Організація-виконавець:"), TPlotRowKind::Header, {}, false, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemOrganNazva"), QStringLiteral("Назва, повна"), TPlotRowKind::List, QStringLiteral("організ_назва"), true, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemOrganNazvaShort"), QStringLiteral("Назва, коротко"), TPlotRowKind::List, QStringLiteral("організ_назва_коротко"), true, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemOrganRekv"), QStringLiteral("Реквізити"), TPlotRowKind::List, QStringLiteral("організ_реквізити"), true, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemOrganPosada"), QStringLiteral("Посада керівника"), TPlotRowKind::List, QStringLiteral("організ_посада"), true, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemOrganPidpys"), QStringLiteral("Підпис керівника"), TPlotRowKind::List, QStringLiteral("організ_підпис"), true, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemOrganInzhener"), QStringLiteral("Піб інженера"), TPlotRowKind::List, QStringLiteral("організ_інженер_піб"), true, {}, {}, {}, 0, false, true},
        {QStringLiteral("NxItemOrganVykonanoKym"), QStringLiteral("Виконано (ПІБ) ким "), TPlotRowKind::List, QStringLiteral("організ_виконано_ким"), true, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemTehdoc"), QStringLiteral("Техдокументація:"), TPlotRowKind::Header, {}, false, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemTehdocMisto"), QStringLiteral("Місто складання ТД"), TPlotRowKind::List, QStringLiteral("тд_місто"), true, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemTehdocYear"), QStringLiteral("Рік складання ТД"), TPlotRowKind::List, QStringLiteral("тд_рік"), true, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemTehdocNaZamovlenie"), QStringLiteral("На замовлення (кого?)"), TPlotRowKind::List, QStringLiteral("тд_на_замовлення"), true, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemTehdocNaZatverdzhenia"), QStringLiteral("Затвердження (ким?)"), TPlotRowKind::List, QStringLiteral("тд_на_затвердження"), true, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemTehdocVytagCadnomer"), QStringLiteral("Витяг про кад№"), TPlotRowKind::Memo, QStringLiteral("діл_каднум_згідно"), false, {}, {}, {}, 1, false, false},
        {QStringLiteral("NxItemTehdocNeruhomist"), QStringLiteral("Нерухомость"), TPlotRowKind::Memo, QStringLiteral("діл_має_нерухомість"), false, {}, {}, {}, 2, false, false},
        {QStringLiteral("NxItemTehdocKultura"), QStringLiteral("Культурна спадщина"), TPlotRowKind::Memo, QStringLiteral("діл_має_памятники"), false, {}, {}, {}, 3, false, false},
        {QStringLiteral("NxItemTehdocZapovidnyky"), QStringLiteral("Заповідники"), TPlotRowKind::Memo, QStringLiteral("діл_має_заповідники"), false, {}, {}, {}, 4, false, false},
        {QStringLiteral("NxItemTehdocZabrudnena"), QStringLiteral("Забруднення"), TPlotRowKind::Memo, QStringLiteral("діл_має_забруднення"), false, {}, {}, {}, 5, false, false},
        {QStringLiteral("NxItemTehdocObmezhenia"), QStringLiteral("Обмеження"), TPlotRowKind::Memo, QStringLiteral("діл_має_обмеження"), false, {}, {}, {}, 6, false, false},
        {QStringLiteral("NxItemXML"), QStringLiteral("XML:"), TPlotRowKind::Header, {}, false, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemFile"), QStringLiteral("Файл з координатами"), TPlotRowKind::File, QStringLiteral("файл"), false, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemCodTerr"), QStringLiteral("Код тер. TerritorialZoneCode"), TPlotRowKind::Text, QStringLiteral("діл_код_тер"), false, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemIDTerr"), QStringLiteral("ID тер. TerritorialZoneID"), TPlotRowKind::Text, QStringLiteral("діл_id_тер"), false, {}, {}, {}, 0, false, false},
        {QStringLiteral("NxItemKoatuu"), QStringLiteral("КОАТУУ"), TPlotRowKind::List, QStringLiteral("діл_коатуу"), true, {}, {}, {}, 0, false, false},
    };
    return rows;
}

const TPlotRowSpec* PlotRowSpec(const QString& name) {
    for (const TPlotRowSpec& s : PlotRowSpecs())
        if (s.Name == name) return &s;
    return nullptr;
}

const TPlotRowSpec* PlotRowOfColumn(const QString& column) {
    if (column.isEmpty()) return nullptr;
    for (const TPlotRowSpec& s : PlotRowSpecs())
        if (s.Column == column) return &s;
    return nullptr;
}

int PlotRowInputLimit(const TPlotRowSpec& spec) {
    const TColumnSpec* c = PlotColumn(spec.Column);
    return c && c->Kind == TFieldKind::Text ? c->Size : 0;
}

const QStringList& StandardMemoTexts() {
    static const QStringList texts = {
        QStringLiteral("згідно витягу з Державного земельного кадастру про земельну ділянку, № витягу __ від __р."),
        QStringLiteral("знаходяться об'єкти нежитлової нерухомості (Витяг з державного реєстру прав на нерухоме майно про реєстрацію прав власності від __р., індексний номер витягу __)"),
        QStringLiteral("Об'єкти культурної спадщини та пам'ятки історії не виявлені."),
        QStringLiteral("Земельна ділянка не відноситься до земель природо-заповідного фонду."),
        QStringLiteral("Не відноситься до земель зарезервованих до заповідання, до порушених, деградованих, техногенно-забруднених та малопродуктивних земель, які потребують консервації."),
        QStringLiteral("Відомості про обмеження у використанні земельної ділянки, встановлені Порядком ведення Державного земельного кадастру, затвердженого Постановою Кабінету міністрів України № 1051 від 17.10.2012, не зареєстровані.")};
    return texts;
}

const QStringList& StoredDefaultRows() {
    static const QStringList rows = {
        QStringLiteral("NxItemVlasnist"),          QStringLiteral("NxItemPravo"),
        QStringLiteral("NxItemOrganNazva"),        QStringLiteral("NxItemOrganNazvaShort"),
        QStringLiteral("NxItemOrganRekv"),         QStringLiteral("NxItemOrganPosada"),
        QStringLiteral("NxItemOrganPidpys"),       QStringLiteral("NxItemOrganInzhener"),
        QStringLiteral("NxItemOrganVykonanoKym"),  QStringLiteral("NxItemTehdocMisto"),
        QStringLiteral("NxItemTehdocVytagCadnomer"), QStringLiteral("NxItemTehdocNeruhomist"),
        QStringLiteral("NxItemTehdocKultura"),     QStringLiteral("NxItemTehdocZapovidnyky"),
        QStringLiteral("NxItemTehdocZabrudnena"),  QStringLiteral("NxItemTehdocObmezhenia")};
    return rows;
}

const QStringList& NewPlotDefaultRows() {
    static const QStringList rows = StoredDefaultRows().mid(0, 10);
    return rows;
}
