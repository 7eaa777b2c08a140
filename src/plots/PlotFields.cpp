#include "plots/PlotFields.h"

#include "data/PlotSchema.h"
#include "valuation/GeneralData.h"

const QList<TPlotFieldSpec>& PlotFieldSpecs() {
    static const QList<TPlotFieldSpec> fields = {
        {&TPlotRecord::Title, QStringLiteral("назва"), QStringLiteral("Назва об'єкта"), TPlotRowKind::Text, false, {}, {}, 0, false, false},
        {&TPlotRecord::Cadnum, QStringLiteral("діл_каднум"), QStringLiteral("Кадастровий номер"), TPlotRowKind::Text, false, {}, {}, 0, false, false},
        {&TPlotRecord::Area, QStringLiteral("діл_площа"), QStringLiteral("Площа, га"), TPlotRowKind::Text, false, {}, {}, 0, false, false},
        {&TPlotRecord::Category, QStringLiteral("діл_категорія"), QStringLiteral("Код категорії земель"), TPlotRowKind::List, false, CategoryList(), {}, 0, true, false},
        {&TPlotRecord::Purpose, QStringLiteral("діл_цільове_код"), QStringLiteral("Код цільового призначення"), TPlotRowKind::List, false, {}, {}, 0, true, false},
        {&TPlotRecord::Function, QStringLiteral("діл_функціональне"), QStringLiteral("Функціональне призначення"), TPlotRowKind::List, true, {}, {}, 0, false, false},
        {&TPlotRecord::Ownership, QStringLiteral("діл_власність"), QStringLiteral("Власність"), TPlotRowKind::List, false, {QStringLiteral("Приватна"), QStringLiteral("Комунальна"), QStringLiteral("Державна")}, QStringLiteral("Комунальна"), 0, false, false},
        {&TPlotRecord::Right, QStringLiteral("діл_право"), QStringLiteral("Право"), TPlotRowKind::List, false, {QStringLiteral("Приватна"), QStringLiteral("Оренди"), QStringLiteral("Постійного користування")}, {}, 0, false, false},
        {&TPlotRecord::AgriLandType, QStringLiteral("діл_тип_угіддя"), QStringLiteral("Вид с/г угідь"), TPlotRowKind::List, false, {QStringLiteral("рілля, перелоги"), QStringLiteral("багаторічні насадження"), QStringLiteral("сіножаті"), QStringLiteral("пасовища"), QStringLiteral("несільськогосподарські угіддя")}, {}, 0, false, false},
        {&TPlotRecord::WaterObjectType, QStringLiteral("діл_тип_водного"), QStringLiteral("Вид водного об'єкта"), TPlotRowKind::List, false, {QStringLiteral("загальнодержавного значення"), QStringLiteral("інше значення")}, {}, 0, false, false},
        {&TPlotRecord::ForestType, QStringLiteral("діл_тип_лісного"), QStringLiteral("Вид лісового об'єкта"), TPlotRowKind::List, false, {QStringLiteral("експлуатаційні ліси"), QStringLiteral("інші ліси")}, {}, 0, false, false},
        {&TPlotRecord::Owner, QStringLiteral("діл_власник"), QStringLiteral("Власник"), TPlotRowKind::List, true, {}, {}, 0, false, false},
        {&TPlotRecord::OwnedBy, QStringLiteral("діл_у_власника"), QStringLiteral("У власності (кого?)"), TPlotRowKind::List, true, {}, {}, 0, false, false},
        {&TPlotRecord::User, QStringLiteral("діл_землекористувач"), QStringLiteral("Користувач/орендар (при наявн.)"), TPlotRowKind::List, true, {}, {}, 0, false, false},
        {&TPlotRecord::UsedBy, QStringLiteral("діл_у_землекористувача"), QStringLiteral("У користуванні/оренді у"), TPlotRowKind::List, true, {}, {}, 0, false, false},
        {&TPlotRecord::Region, QStringLiteral("діл_адреса_обл"), QStringLiteral("Область"), TPlotRowKind::List, true, {}, {}, 0, false, false},
        {&TPlotRecord::District, QStringLiteral("діл_адреса_район"), QStringLiteral("Район"), TPlotRowKind::List, true, {}, {}, 0, false, false},
        {&TPlotRecord::Council, QStringLiteral("діл_адреса_рада"), QStringLiteral("Рада/ОТГ (без \"на тер...\")"), TPlotRowKind::List, true, {}, {}, 0, false, false},
        {&TPlotRecord::Settlement, QStringLiteral("діл_адреса_нп_вул"), QStringLiteral("Нп, Вул (при наявності)"), TPlotRowKind::List, true, {}, {}, 0, false, false},
        {&TPlotRecord::Location, QStringLiteral("діл_адреса_вмежах"), QStringLiteral("В межах/За межами"), TPlotRowKind::List, false, {QStringLiteral("В межах"), QStringLiteral("За межами")}, {}, 0, false, false},
        {&TPlotRecord::Address, QStringLiteral("діл_адреса_розташована"), QStringLiteral("Діл.розташована (вся адреса)"), TPlotRowKind::List, true, {}, {}, 0, false, false},
        {&TPlotRecord::Centre, QStringLiteral("оцінка_центр_тг"), QStringLiteral("Центр/Найб./Поточний НП ТГ"), TPlotRowKind::List, true, {}, {}, 0, false, false},
        {&TPlotRecord::Population, QStringLiteral("оцінка_населення"), QStringLiteral("Кількість населення, чол."), TPlotRowKind::List, true, {}, {}, 0, false, false},
        {&TPlotRecord::ValuationYear, QStringLiteral("оцінка_рік"), QStringLiteral("Рік оцінки"), TPlotRowKind::List, false, YearList(), {}, 0, false, false},
        {&TPlotRecord::ValuationDate, QStringLiteral("оцінка_дата"), QStringLiteral("Дата оцінки"), TPlotRowKind::Date, false, {}, {}, 0, false, false},
        {&TPlotRecord::Nrd, QStringLiteral("оцінка_нрд"), QStringLiteral("Нрд, грн, за 1 кв.м. або га"), TPlotRowKind::Text, false, {}, {}, 0, false, false},
        {&TPlotRecord::Km1, QStringLiteral("оцінка_км1"), QStringLiteral("Км1"), TPlotRowKind::Text, false, {}, {}, 0, false, false},
        {&TPlotRecord::Km2, QStringLiteral("оцінка_км2"), QStringLiteral("Км2"), TPlotRowKind::Text, false, {}, {}, 0, false, false},
        {&TPlotRecord::Km3, QStringLiteral("оцінка_км3"), QStringLiteral("Км3"), TPlotRowKind::Text, false, {}, {}, 0, false, false},
        {&TPlotRecord::Kcp, QStringLiteral("оцінка_кцп"), QStringLiteral("Кцп"), TPlotRowKind::Text, false, {}, {}, 0, false, false},
        {&TPlotRecord::Kls, QStringLiteral("оцінка_клс"), QStringLiteral("Клс"), TPlotRowKind::Text, false, {}, {}, 0, false, false},
        {&TPlotRecord::Kmc1, QStringLiteral("оцінка_кмц1"), QStringLiteral("Кмц1"), TPlotRowKind::Text, false, {}, {}, 0, false, false},
        {&TPlotRecord::KmcI, QStringLiteral("оцінка_кмц_пром"), QStringLiteral("Кмц Пром"), TPlotRowKind::Text, false, {}, {}, 0, false, false},
        {&TPlotRecord::KmcH, QStringLiteral("оцінка_кмц_озд"), QStringLiteral("Кмц Озд"), TPlotRowKind::Text, false, {}, {}, 0, false, false},
        {&TPlotRecord::KmcN, QStringLiteral("оцінка_кмц_іст"), QStringLiteral("Кмц Іст"), TPlotRowKind::Text, false, {}, {}, 0, false, false},
        {&TPlotRecord::Kmc, QStringLiteral("оцінка_кмц"), QStringLiteral("Кмц після розрахунка"), TPlotRowKind::Text, false, {}, {}, 0, false, false},
        {&TPlotRecord::DistrictNumber, QStringLiteral("оцінка_оцра_номер"), QStringLiteral("Оц.район, №"), TPlotRowKind::Text, false, {}, {}, 0, false, false},
        {&TPlotRecord::Km4, QStringLiteral("оцінка_км4"), QStringLiteral("Оц.район, Км4"), TPlotRowKind::Text, false, {}, {}, 0, false, false},
        {&TPlotRecord::Klk, QStringLiteral("оцінка_клк"), QStringLiteral("Оц.район, Клк"), TPlotRowKind::Text, false, {}, {}, 0, false, false},
        {&TPlotRecord::PsrNumber, QStringLiteral("оцінка_псг_номер"), QStringLiteral("ПСГ район, №"), TPlotRowKind::Text, false, {}, {}, 0, false, false},
        {&TPlotRecord::PsrName, QStringLiteral("оцінка_псг_назва"), QStringLiteral("ПСГ район, назва"), TPlotRowKind::Text, false, {}, {}, 0, false, false},
        {&TPlotRecord::Kpsgp, QStringLiteral("оцінка_псг_кпсгп"), QStringLiteral("ПСГ район, кпсгп"), TPlotRowKind::Text, false, {}, {}, 0, false, false},
        {&TPlotRecord::AgroGroup, QStringLiteral("оцінка_псг_агрогрупа"), QStringLiteral("ПСГ район, агрогрупа"), TPlotRowKind::Text, false, {}, {}, 0, false, false},
        {&TPlotRecord::Kni, QStringLiteral("оцінка_кні"), QStringLiteral("Кні + (формула)"), TPlotRowKind::Text, false, {}, {}, 0, false, false},
        {&TPlotRecord::Amount, QStringLiteral("оцінка_значення"), QStringLiteral("Значення, грн"), TPlotRowKind::Text, false, {}, {}, 0, false, false},
        {&TPlotRecord::CustomerKind, QStringLiteral("замовник_тип"), QStringLiteral("Тип"), TPlotRowKind::List, false, {QStringLiteral("фізособа"), QStringLiteral("юрособа"), QStringLiteral("рада")}, {}, 0, false, false},
        {&TPlotRecord::Customer, QStringLiteral("замовник_назва"), QStringLiteral("Назва/ПІБ"), TPlotRowKind::List, true, {}, {}, 0, false, false},
        {&TPlotRecord::CustomerSignature, QStringLiteral("замовник_підпис"), QStringLiteral("ПІБ для підпису"), TPlotRowKind::List, true, {}, {}, 0, false, false},
        {&TPlotRecord::CustomerRepresentative, QStringLiteral("замовник_представник"), QStringLiteral("Представник"), TPlotRowKind::List, true, {QStringLiteral("Міський голова"), QStringLiteral("Сільський голова")}, {}, 0, false, false},
        {&TPlotRecord::CustomerPost, QStringLiteral("замовник_посада"), QStringLiteral("Посада"), TPlotRowKind::List, true, {}, {}, 0, false, false},
        {&TPlotRecord::CustomerActingThrough, QStringLiteral("замовник_в_особі"), QStringLiteral("В особі"), TPlotRowKind::List, true, {}, {}, 0, false, false},
        {&TPlotRecord::ContractNumber, QStringLiteral("договір_номер"), QStringLiteral("№ договору"), TPlotRowKind::Text, false, {}, {}, 0, false, false},
        {&TPlotRecord::ContractDate, QStringLiteral("договір_дата"), QStringLiteral("Дата договору"), TPlotRowKind::Date, false, {}, {}, 0, false, false},
        {&TPlotRecord::Organisation, QStringLiteral("організ_назва"), QStringLiteral("Назва, повна"), TPlotRowKind::List, true, {}, {}, 0, false, false},
        {&TPlotRecord::OrganisationShort, QStringLiteral("організ_назва_коротко"), QStringLiteral("Назва, коротко"), TPlotRowKind::List, true, {}, {}, 0, false, false},
        {&TPlotRecord::OrganisationDetails, QStringLiteral("організ_реквізити"), QStringLiteral("Реквізити"), TPlotRowKind::List, true, {}, {}, 0, false, false},
        {&TPlotRecord::OrganisationHeadPost, QStringLiteral("організ_посада"), QStringLiteral("Посада керівника"), TPlotRowKind::List, true, {}, {}, 0, false, false},
        {&TPlotRecord::OrganisationHeadSignature, QStringLiteral("організ_підпис"), QStringLiteral("Підпис керівника"), TPlotRowKind::List, true, {}, {}, 0, false, false},
        {&TPlotRecord::Engineer, QStringLiteral("організ_інженер_піб"), QStringLiteral("Піб інженера"), TPlotRowKind::List, true, {}, {}, 0, false, true},
        {&TPlotRecord::DoneBy, QStringLiteral("організ_виконано_ким"), QStringLiteral("Виконано (ПІБ) ким "), TPlotRowKind::List, true, {}, {}, 0, false, false},
        {&TPlotRecord::DocCity, QStringLiteral("тд_місто"), QStringLiteral("Місто складання ТД"), TPlotRowKind::List, true, {}, {}, 0, false, false},
        {&TPlotRecord::DocYear, QStringLiteral("тд_рік"), QStringLiteral("Рік складання ТД"), TPlotRowKind::List, true, {}, {}, 0, false, false},
        {&TPlotRecord::DocOrderedBy, QStringLiteral("тд_на_замовлення"), QStringLiteral("На замовлення (кого?)"), TPlotRowKind::List, true, {}, {}, 0, false, false},
        {&TPlotRecord::DocApprovedBy, QStringLiteral("тд_на_затвердження"), QStringLiteral("Затвердження (ким?)"), TPlotRowKind::List, true, {}, {}, 0, false, false},
        {&TPlotRecord::CadastreExtract, QStringLiteral("діл_каднум_згідно"), QStringLiteral("Витяг про кад№"), TPlotRowKind::Memo, false, {}, {}, 1, false, false},
        {&TPlotRecord::RealEstate, QStringLiteral("діл_має_нерухомість"), QStringLiteral("Нерухомость"), TPlotRowKind::Memo, false, {}, {}, 2, false, false},
        {&TPlotRecord::CulturalHeritage, QStringLiteral("діл_має_памятники"), QStringLiteral("Культурна спадщина"), TPlotRowKind::Memo, false, {}, {}, 3, false, false},
        {&TPlotRecord::Reserves, QStringLiteral("діл_має_заповідники"), QStringLiteral("Заповідники"), TPlotRowKind::Memo, false, {}, {}, 4, false, false},
        {&TPlotRecord::Pollution, QStringLiteral("діл_має_забруднення"), QStringLiteral("Забруднення"), TPlotRowKind::Memo, false, {}, {}, 5, false, false},
        {&TPlotRecord::Restrictions, QStringLiteral("діл_має_обмеження"), QStringLiteral("Обмеження"), TPlotRowKind::Memo, false, {}, {}, 6, false, false},
        {&TPlotRecord::File, QStringLiteral("файл"), QStringLiteral("Файл з координатами"), TPlotRowKind::File, false, {}, {}, 0, false, false},
        {&TPlotRecord::ZoneCode, QStringLiteral("діл_код_тер"), QStringLiteral("Код тер. TerritorialZoneCode"), TPlotRowKind::Text, false, {}, {}, 0, false, false},
        {&TPlotRecord::ZoneId, QStringLiteral("діл_id_тер"), QStringLiteral("ID тер. TerritorialZoneID"), TPlotRowKind::Text, false, {}, {}, 0, false, false},
        {&TPlotRecord::Koatuu, QStringLiteral("діл_коатуу"), QStringLiteral("КОАТУУ"), TPlotRowKind::List, true, {}, {}, 0, false, false},
    };
    return fields;
}

const TPlotFieldSpec* PlotFieldSpec(TPlotMember member) {
    for (const TPlotFieldSpec& s : PlotFieldSpecs())
        if (s.Member == member) return &s;
    return nullptr;
}

const TPlotFieldSpec* PlotFieldOfColumn(const QString& column) {
    if (column.isEmpty()) return nullptr;
    for (const TPlotFieldSpec& s : PlotFieldSpecs())
        if (s.Column == column) return &s;
    return nullptr;
}

int PlotRowInputLimit(const TPlotFieldSpec& spec) {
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

const QList<TPlotMember>& StoredDefaultRows() {
    static const QList<TPlotMember> rows = {
        &TPlotRecord::Ownership, &TPlotRecord::Right,
        &TPlotRecord::Organisation, &TPlotRecord::OrganisationShort,
        &TPlotRecord::OrganisationDetails, &TPlotRecord::OrganisationHeadPost,
        &TPlotRecord::OrganisationHeadSignature, &TPlotRecord::Engineer,
        &TPlotRecord::DoneBy, &TPlotRecord::DocCity,
        &TPlotRecord::CadastreExtract, &TPlotRecord::RealEstate,
        &TPlotRecord::CulturalHeritage, &TPlotRecord::Reserves,
        &TPlotRecord::Pollution, &TPlotRecord::Restrictions};
    return rows;
}

const QList<TPlotMember>& NewPlotDefaultRows() {
    static const QList<TPlotMember> rows = StoredDefaultRows().mid(0, 10);
    return rows;
}
