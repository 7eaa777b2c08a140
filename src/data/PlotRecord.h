#pragma once
// One plot of the plot database as the program works with it: every value the plot window shows and the
// table dilanky stores, one named member each. Values are kept as the text the engineer typed or the table
// holds (numbers with their own decimals, dates "yyyy-mm-dd"), so that every file, row and document shows
// them exactly as they were typed or stored. The values that are numbers or dates are read through the typed
// accessors below, never by parsing the member's text at the place that needs it.
#include "data/SqlDialect.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

#include <initializer_list>
#include <optional>
#include <utility>

// The fields of a plot, in the order of the plot window's rows: the one place where a field is named. The
// record's members, the columns of dilanky, the keys of ADDR.dat and умолчания, the rows of the plot window
// and the length limits are all taken from here. Columns, keys and captions are what users' databases and
// files hold: never rename one, and give a new field the next free column place.
//   member      the member of TPlotRecord
//   place       the column's place in dilanky (its order of creation; 0 is id); data/PlotSchema.cpp lists
//               the columns of no field, and every place is taken exactly once
//   column      the column of dilanky
//   size        characters of a text column; 0: a memo column (kMaxMemoLength)
//   key         the key of ADDR.dat lines and умолчания codes, and the object name of the window's row
//   row         how the plot window takes the value (TPlotRowKind)
//   remembered  whether the window remembers typed values in ADDR.dat
//   caption     the row's caption in the plot window and the plot list, and how messages name the field
// clang-format off
#define ZEMLYAR_PLOT_FIELDS(X) \
    X(Title,                     1,  "назва",                  0,   "NxItemNazva",                 Text, false, "Назва об'єкта") \
    X(Cadnum,                    3,  "діл_каднум",             50,  "NxItemCadnum",                Text, false, "Кадастровий номер") \
    X(Area,                      4,  "діл_площа",              50,  "NxItemSQ",                    Text, false, "Площа, га") \
    X(Category,                  14, "діл_категорія",          50,  "NxItemCategory",              List, false, "Код категорії земель") \
    X(Purpose,                   15, "діл_цільове_код",        50,  "NxItemCileve",                List, false, "Код цільового призначення") \
    X(Function,                  16, "діл_функціональне",      0,   "NxItemFunk",                  List, true,  "Функціональне призначення") \
    X(Ownership,                 20, "діл_власність",          50,  "NxItemVlasnist",              List, false, "Власність") \
    X(Right,                     21, "діл_право",              50,  "NxItemPravo",                 List, false, "Право") \
    X(AgriLandType,              17, "діл_тип_угіддя",         50,  "NxItemVydSilhoz",             List, false, "Вид с/г угідь") \
    X(WaterObjectType,           18, "діл_тип_водного",        50,  "NxItemVydVodnogo",            List, false, "Вид водного об'єкта") \
    X(ForestType,                19, "діл_тип_лісного",        50,  "NxItemVydLisnogo",            List, false, "Вид лісового об'єкта") \
    X(Owner,                     29, "діл_власник",            0,   "NxItemVlasnyk",               List, true,  "Власник") \
    X(OwnedBy,                   30, "діл_у_власника",         0,   "NxItemUVlasnyka",             List, true,  "У власності (кого?)") \
    X(User,                      31, "діл_землекористувач",    0,   "NxItemKorystuvach",           List, true,  "Користувач/орендар (при наявн.)") \
    X(UsedBy,                    32, "діл_у_землекористувача", 0,   "NxItemUKorystuvacha",         List, true,  "У користуванні/оренді у") \
    X(Region,                    8,  "діл_адреса_обл",         100, "NxItemAddrObl",               List, true,  "Область") \
    X(District,                  9,  "діл_адреса_район",       200, "NxItemAddrRaion",             List, true,  "Район") \
    X(Council,                   10, "діл_адреса_рада",        250, "NxItemAddrRada",              List, true,  "Рада/ОТГ (без \"на тер...\")") \
    X(Settlement,                11, "діл_адреса_нп_вул",      250, "NxItemAddrNP",                List, true,  "Нп, Вул (при наявності)") \
    X(Location,                  12, "діл_адреса_вмежах",      50,  "NxItemVMezhah",               List, false, "В межах/За межами") \
    X(Address,                   13, "діл_адреса_розташована", 0,   "NxItemRoztashovana",          List, true,  "Діл.розташована (вся адреса)") \
    X(Centre,                    34, "оцінка_центр_тг",        50,  "NxItemCenterTG",              List, true,  "Центр/Найб./Поточний НП ТГ") \
    X(Population,                35, "оцінка_населення",       50,  "NxItemPopul",                 List, true,  "Кількість населення, чол.") \
    X(ValuationYear,             36, "оцінка_рік",             50,  "NxItemOcYear",                List, false, "Рік оцінки") \
    X(ValuationDate,             37, "оцінка_дата",            50,  "NxItemOcDate",                Date, false, "Дата оцінки") \
    X(Nrd,                       38, "оцінка_нрд",             50,  "NxItemOcNdr",                 Text, false, "Нрд, грн, за 1 кв.м. або га") \
    X(Km1,                       39, "оцінка_км1",             50,  "NxItemOcKm1",                 Text, false, "Км1") \
    X(Km2,                       40, "оцінка_км2",             50,  "NxItemOcKm2",                 Text, false, "Км2") \
    X(Km3,                       41, "оцінка_км3",             50,  "NxItemOcKm3",                 Text, false, "Км3") \
    X(Kcp,                       42, "оцінка_кцп",             50,  "NxItemOcKcp",                 Text, false, "Кцп") \
    X(Kls,                       48, "оцінка_клс",             50,  "NxItemOcKls",                 Text, false, "Клс") \
    X(Kmc1,                      44, "оцінка_кмц1",            50,  "NxItemOcKmc1",                Text, false, "Кмц1") \
    X(KmcI,                      45, "оцінка_кмц_пром",        50,  "NxItemOcKmcI",                Text, false, "Кмц Пром") \
    X(KmcH,                      46, "оцінка_кмц_озд",         50,  "NxItemOcKmcH",                Text, false, "Кмц Озд") \
    X(KmcN,                      47, "оцінка_кмц_іст",         50,  "NxItemOcKmcN",                Text, false, "Кмц Іст") \
    X(Kmc,                       43, "оцінка_кмц",             50,  "NxItemOcKmc",                 Text, false, "Кмц після розрахунка") \
    X(DistrictNumber,            49, "оцінка_оцра_номер",      50,  "NxItemOcRaNo",                Text, false, "Оц.район, №") \
    X(Km4,                       50, "оцінка_км4",             50,  "NxItemOcKm4",                 Text, false, "Оц.район, Км4") \
    X(Klk,                       51, "оцінка_клк",             50,  "NxItemOcKlk",                 Text, false, "Оц.район, Клк") \
    X(PsrNumber,                 52, "оцінка_псг_номер",       50,  "NxItemOcPsrNo",               Text, false, "ПСГ район, №") \
    X(PsrName,                   53, "оцінка_псг_назва",       150, "NxItemOcPsrNazva",            Text, false, "ПСГ район, назва") \
    X(Kpsgp,                     54, "оцінка_псг_кпсгп",       50,  "NxItemOcPsrKpsgp",            Text, false, "ПСГ район, кпсгп") \
    X(AgroGroup,                 55, "оцінка_псг_агрогрупа",   50,  "NxItemOcPsrArgoShifr",        Text, false, "ПСГ район, агрогрупа") \
    X(Kni,                       56, "оцінка_кні",             50,  "NxItemOcKni",                 Text, false, "Кні + (формула)") \
    X(Amount,                    57, "оцінка_значення",        50,  "NxItemOcValue",               Text, false, "Значення, грн") \
    X(CustomerKind,              58, "замовник_тип",           50,  "NxItemZamovTip",              List, false, "Тип") \
    X(Customer,                  59, "замовник_назва",         200, "NxItemZamovNazva",            List, true,  "Назва/ПІБ") \
    X(CustomerSignature,         63, "замовник_підпис",        150, "NxItemZamovPidpys",           List, true,  "ПІБ для підпису") \
    X(CustomerRepresentative,    61, "замовник_представник",   150, "NxItemZamovPrepstavnyk",      List, true,  "Представник") \
    X(CustomerPost,              62, "замовник_посада",        150, "NxItemZamovPosada",           List, true,  "Посада") \
    X(CustomerActingThrough,     60, "замовник_в_особі",       0,   "NxItemZamovVosobi",           List, true,  "В особі") \
    X(ContractNumber,            66, "договір_номер",          50,  "NxItemDogovirNom",            Text, false, "№ договору") \
    X(ContractDate,              67, "договір_дата",           50,  "NxItemDogovirData",           Date, false, "Дата договору") \
    X(Organisation,              68, "організ_назва",          200, "NxItemOrganNazva",            List, true,  "Назва, повна") \
    X(OrganisationShort,         69, "організ_назва_коротко",  200, "NxItemOrganNazvaShort",       List, true,  "Назва, коротко") \
    X(OrganisationDetails,       71, "організ_реквізити",      250, "NxItemOrganRekv",             List, true,  "Реквізити") \
    X(OrganisationHeadPost,      72, "організ_посада",         100, "NxItemOrganPosada",           List, true,  "Посада керівника") \
    X(OrganisationHeadSignature, 73, "організ_підпис",         50,  "NxItemOrganPidpys",           List, true,  "Підпис керівника") \
    X(Engineer,                  74, "організ_інженер_піб",    150, "NxItemOrganInzhener",         List, true,  "Піб інженера") \
    X(DoneBy,                    75, "організ_виконано_ким",   150, "NxItemOrganVykonanoKym",      List, true,  "Виконано (ПІБ) ким ") \
    X(DocCity,                   76, "тд_місто",               50,  "NxItemTehdocMisto",           List, true,  "Місто складання ТД") \
    X(DocYear,                   77, "тд_рік",                 50,  "NxItemTehdocYear",            List, true,  "Рік складання ТД") \
    X(DocOrderedBy,              78, "тд_на_замовлення",       200, "NxItemTehdocNaZamovlenie",    List, true,  "На замовлення (кого?)") \
    X(DocApprovedBy,             79, "тд_на_затвердження",     200, "NxItemTehdocNaZatverdzhenia", List, true,  "Затвердження (ким?)") \
    X(CadastreExtract,           33, "діл_каднум_згідно",      0,   "NxItemTehdocVytagCadnomer",   Memo, false, "Витяг про кад№") \
    X(RealEstate,                23, "діл_має_нерухомість",    0,   "NxItemTehdocNeruhomist",      Memo, false, "Нерухомость") \
    X(CulturalHeritage,          25, "діл_має_памятники",      0,   "NxItemTehdocKultura",         Memo, false, "Культурна спадщина") \
    X(Reserves,                  26, "діл_має_заповідники",    0,   "NxItemTehdocZapovidnyky",     Memo, false, "Заповідники") \
    X(Pollution,                 27, "діл_має_забруднення",    0,   "NxItemTehdocZabrudnena",      Memo, false, "Забруднення") \
    X(Restrictions,              28, "діл_має_обмеження",      0,   "NxItemTehdocObmezhenia",      Memo, false, "Обмеження") \
    X(File,                      2,  "файл",                   0,   "NxItemFile",                  File, false, "Файл з координатами") \
    X(ZoneCode,                  5,  "діл_код_тер",            50,  "NxItemCodTerr",               Text, false, "Код тер. TerritorialZoneCode") \
    X(ZoneId,                    6,  "діл_id_тер",             50,  "NxItemIDTerr",                Text, false, "ID тер. TerritorialZoneID") \
    X(Koatuu,                    7,  "діл_коатуу",             50,  "NxItemKoatuu",                List, true,  "КОАТУУ")
// clang-format on

// How the plot window takes a value.
enum class TPlotRowKind {
    Header, // group heading, no column
    Text,   // one line
    List,   // drop-down list that also takes free text
    Date,   // stored "yyyy-mm-dd" (or empty), shown "dd.mm.yyyy"
    Memo,   // several lines
    File,   // a path with the button "Відкрити"
};

struct TPlotRecord;
// A member of the record: how tables (columns, window rows, stored keys) name one value.
using TPlotMember = QString TPlotRecord::*;

struct TPlotRecord {
    TPlotRecord() = default;
    // A record with these values set and every other one empty.
    TPlotRecord(std::initializer_list<std::pair<TPlotMember, QString>> values);

#define ZEMLYAR_PLOT_MEMBER(member, ...) QString member;
    ZEMLYAR_PLOT_FIELDS(ZEMLYAR_PLOT_MEMBER)
#undef ZEMLYAR_PLOT_MEMBER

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

// One field of the plot (a line of ZEMLYAR_PLOT_FIELDS).
struct TPlotField {
    TPlotMember Member;
    int Place;
    QString Column;
    TFieldKind Type; // Text or Memo
    int Size;        // characters of a text column, 0 for a memo column
    QString Key;
    TPlotRowKind Row;
    bool Remembered;
    QString Caption;
};

// Every field, in the order of the plot window's rows.
const QList<TPlotField>& PlotFieldList();
// The field of a member (never null for a member of the record).
const TPlotField* FindPlotField(TPlotMember member);
// The column of a member's field.
QString PlotColumnOf(TPlotMember member);
