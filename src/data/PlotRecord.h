#pragma once
// One plot of the plot database as the program works with it: every value the plot window shows and the
// table dilanky stores, one named member each. Values are kept as the text the engineer typed or the table
// holds (numbers with their own decimals, dates "yyyy-mm-dd"), so that every file, row and document shows
// them exactly as they were typed or stored. The values that are numbers or dates are read through the typed
// accessors below, never by parsing the member's text at the place that needs it.
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

#include <initializer_list>
#include <optional>
#include <utility>

struct TPlotRecord;
// A member of the record: how tables (columns, window rows, stored keys) name one value.
using TPlotMember = QString TPlotRecord::*;

struct TPlotRecord {
    TPlotRecord() = default;
    // A record with these values set and every other one empty.
    TPlotRecord(std::initializer_list<std::pair<TPlotMember, QString>> values);

    QString Title;     // назва: Назва об'єкта
    QString Cadnum;    // діл_каднум: Кадастровий номер
    QString Area;      // діл_площа: Площа, га
    QString Category;  // діл_категорія: Код категорії земель
    QString Purpose;   // діл_цільове_код: Код цільового призначення
    QString Function;  // діл_функціональне: Функціональне призначення
    QString Ownership; // діл_власність: Власність
    QString Right;     // діл_право: Право
    QString AgriLandType;    // діл_тип_угіддя: Вид с/г угідь
    QString WaterObjectType; // діл_тип_водного: Вид водного об'єкта
    QString ForestType;      // діл_тип_лісного: Вид лісового об'єкта
    QString Owner;           // діл_власник: Власник
    QString OwnedBy;         // діл_у_власника: У власності (кого?)
    QString User; // діл_землекористувач: Користувач/орендар (при наявн.)
    QString UsedBy; // діл_у_землекористувача: У користуванні/оренді у
    QString Region; // діл_адреса_обл: Область
    QString District;   // діл_адреса_район: Район
    QString Council;    // діл_адреса_рада: Рада/ОТГ (без \"на тер...\")
    QString Settlement; // діл_адреса_нп_вул: Нп, Вул (при наявності)
    QString Location;   // діл_адреса_вмежах: В межах/За межами
    QString Address; // діл_адреса_розташована: Діл.розташована (вся адреса)
    QString Centre;         // оцінка_центр_тг: Центр/Найб./Поточний НП ТГ
    QString Population;     // оцінка_населення: Кількість населення, чол.
    QString ValuationYear;  // оцінка_рік: Рік оцінки
    QString ValuationDate;  // оцінка_дата: Дата оцінки
    QString Nrd;            // оцінка_нрд: Нрд, грн, за 1 кв.м. або га
    QString Km1;            // оцінка_км1: Км1
    QString Km2;            // оцінка_км2: Км2
    QString Km3;            // оцінка_км3: Км3
    QString Kcp;            // оцінка_кцп: Кцп
    QString Kls;            // оцінка_клс: Клс
    QString Kmc1;           // оцінка_кмц1: Кмц1
    QString KmcI;           // оцінка_кмц_пром: Кмц Пром
    QString KmcH;           // оцінка_кмц_озд: Кмц Озд
    QString KmcN;           // оцінка_кмц_іст: Кмц Іст
    QString Kmc;            // оцінка_кмц: Кмц після розрахунка
    QString DistrictNumber; // оцінка_оцра_номер: Оц.район, №
    QString Km4;            // оцінка_км4: Оц.район, Км4
    QString Klk;            // оцінка_клк: Оц.район, Клк
    QString PsrNumber;      // оцінка_псг_номер: ПСГ район, №
    QString PsrName;        // оцінка_псг_назва: ПСГ район, назва
    QString Kpsgp;          // оцінка_псг_кпсгп: ПСГ район, кпсгп
    QString AgroGroup;      // оцінка_псг_агрогрупа: ПСГ район, агрогрупа
    QString Kni;            // оцінка_кні: Кні + (формула)
    QString Amount;         // оцінка_значення: Значення, грн
    QString CustomerKind;   // замовник_тип: Тип
    QString Customer;       // замовник_назва: Назва/ПІБ
    QString CustomerSignature;         // замовник_підпис: ПІБ для підпису
    QString CustomerRepresentative;    // замовник_представник: Представник
    QString CustomerPost;              // замовник_посада: Посада
    QString CustomerActingThrough;     // замовник_в_особі: В особі
    QString ContractNumber;            // договір_номер: № договору
    QString ContractDate;              // договір_дата: Дата договору
    QString Organisation;              // організ_назва: Назва, повна
    QString OrganisationShort;         // організ_назва_коротко: Назва, коротко
    QString OrganisationDetails;       // організ_реквізити: Реквізити
    QString OrganisationHeadPost;      // організ_посада: Посада керівника
    QString OrganisationHeadSignature; // організ_підпис: Підпис керівника
    QString Engineer;                  // організ_інженер_піб: Піб інженера
    QString DoneBy;           // організ_виконано_ким: Виконано (ПІБ) ким
    QString DocCity;          // тд_місто: Місто складання ТД
    QString DocYear;          // тд_рік: Рік складання ТД
    QString DocOrderedBy;     // тд_на_замовлення: На замовлення (кого?)
    QString DocApprovedBy;    // тд_на_затвердження: Затвердження (ким?)
    QString CadastreExtract;  // діл_каднум_згідно: Витяг про кад№
    QString RealEstate;       // діл_має_нерухомість: Нерухомость
    QString CulturalHeritage; // діл_має_памятники: Культурна спадщина
    QString Reserves;         // діл_має_заповідники: Заповідники
    QString Pollution;        // діл_має_забруднення: Забруднення
    QString Restrictions;     // діл_має_обмеження: Обмеження
    QString File;             // файл: Файл з координатами
    QString ZoneCode;         // діл_код_тер: Код тер. TerritorialZoneCode
    QString ZoneId;           // діл_id_тер: ID тер. TerritorialZoneID
    QString Koatuu;           // діл_коатуу: КОАТУУ

    // The numbers and dates of the record; empty (or an invalid date) when the text is not one. Numbers take
    // "," as well as "." for the decimal point and no thousands separators; dates are "yyyy-mm-dd" as stored
    // or "dd.mm.yyyy" as typed.
    std::optional<double> AreaHa() const;
    std::optional<int> ValuationYearNumber() const;
    QDate ValuationDay() const;
    QDate ContractDay() const;
    std::optional<qint64> PopulationCount() const;
    std::optional<double> AmountUah() const;

    bool operator==(const TPlotRecord&) const = default;
};
