/*
 * Defines the columns of the ліцензіати table and reads an organisation record from an exchange
 * file's executor block. LicenseeImportMap ties each column to a path below the executor element
 * and the leaf read there. ImportLicenseeFromFile loads the file, finds its document element and
 * then AdditionalPart/InfoLandWork/Executor, and reads one text per map entry. Each failure stops
 * at the first missing step and sets *message to one of the three texts below. Results are
 * gathered in a local hash and copied to *values only at the end.
 */
#include "valuation/LicenseeImport.h"

#include "common/Messages.h"
#include "exchange/ExchangeDocument.h"
#include "exchange/ExchangePaths.h"

const QString kLicenseeTable = QStringLiteral("ліцензіати");
const QString kLicenseeShortColumn = QStringLiteral("назва");
// Followed directly by the loader's own error text, with nothing in between.
const QString kLoadFailurePrefix = QStringLiteral("Помилка завантаження файлу: ");
const QString kNoDocumentElementText =
    QStringLiteral("Зчитування файлу: Відсутній блок Початку DocumentElement");
const QString kNoExecutorText =
    QStringLiteral("Зчитування файлу: Відсутній блок Виконавця AdditionalPart/InfoLandWork/Executor");

// The list is built once as a function-local static and returned by value. It has 28 names, one
// more than the import map, because адреса_квартира has no entry there.
QStringList LicenseeColumnNames() {
    static const QStringList names = {
        QStringLiteral("назва"),
        QStringLiteral("повна_назва"),
        QStringLiteral("інн"),
        QStringLiteral("едрпо"),
        QStringLiteral("адреса_код"),
        QStringLiteral("адреса_індекс"),
        QStringLiteral("адреса_область"),
        QStringLiteral("адреса_район"),
        QStringLiteral("адреса_наспункт"),
        QStringLiteral("адреса_вулиця"),
        QStringLiteral("адреса_будинок"),
        QStringLiteral("адреса_корпус"),
        QStringLiteral("адреса_квартира"),
        QStringLiteral("телефон1"),
        QStringLiteral("факс"),
        QStringLiteral("емайл"),
        QStringLiteral("відповідальна_посада"),
        QStringLiteral("відповідальна_прізвище"),
        QStringLiteral("відповідальна_імя"),
        QStringLiteral("відповідальна_побатькові"),
        QStringLiteral("відповідальна_сертиф_номер"),
        QStringLiteral("відповідальна_сертиф_дата"),
        QStringLiteral("виконавець_посада"),
        QStringLiteral("виконавець_прізвище"),
        QStringLiteral("виконавець_імя"),
        QStringLiteral("виконавець_побатькові"),
        QStringLiteral("виконавець_сертиф_номер"),
        QStringLiteral("виконавець_сертиф_дата"),
    };
    return names;
}

// Built once and returned by reference, so callers share one list. Order does not matter to the
// import because entries go into a hash keyed by column. Both назва and повна_назва read
// CompanyName on the executor element itself, so both get the same text. A "\" in Path separates
// element names below the executor.
const QList<TLicenseeLeaf>& LicenseeImportMap() {
    static const QList<TLicenseeLeaf> map = {
        {QStringLiteral("назва"), QStringLiteral(""), QStringLiteral("CompanyName")},
        {QStringLiteral("повна_назва"), QStringLiteral(""), QStringLiteral("CompanyName")},
        {QStringLiteral("інн"), QStringLiteral(""), QStringLiteral("TaxNumber")},
        {QStringLiteral("едрпо"), QStringLiteral(""), QStringLiteral("EDRPOU")},
        {QStringLiteral("адреса_код"), QStringLiteral("Address"), QStringLiteral("Country")},
        {QStringLiteral("адреса_індекс"), QStringLiteral("Address"), QStringLiteral("ZIP")},
        {QStringLiteral("адреса_область"), QStringLiteral("Address"), QStringLiteral("Region")},
        {QStringLiteral("адреса_район"), QStringLiteral("Address"), QStringLiteral("District")},
        {QStringLiteral("адреса_наспункт"), QStringLiteral("Address"), QStringLiteral("Settlement")},
        {QStringLiteral("адреса_вулиця"), QStringLiteral("Address"), QStringLiteral("Street")},
        {QStringLiteral("адреса_будинок"), QStringLiteral("Address"), QStringLiteral("Building")},
        {QStringLiteral("адреса_корпус"), QStringLiteral("Address"), QStringLiteral("BuildingUnit")},
        {QStringLiteral("відповідальна_прізвище"), QStringLiteral("Chief\\ChiefName"),
         QStringLiteral("LastName")},
        {QStringLiteral("відповідальна_імя"), QStringLiteral("Chief\\ChiefName"),
         QStringLiteral("FirstName")},
        {QStringLiteral("відповідальна_побатькові"), QStringLiteral("Chief\\ChiefName"),
         QStringLiteral("MiddleName")},
        {QStringLiteral("відповідальна_посада"), QStringLiteral("Chief"), QStringLiteral("ChiefPosition")},
        {QStringLiteral("відповідальна_сертиф_номер"), QStringLiteral("Chief\\Qualification"),
         QStringLiteral("QualificationNumber")},
        {QStringLiteral("відповідальна_сертиф_дата"), QStringLiteral("Chief\\Qualification"),
         QStringLiteral("QualificationDate")},
        {QStringLiteral("виконавець_прізвище"), QStringLiteral("Executor\\ExecutorName"),
         QStringLiteral("LastName")},
        {QStringLiteral("виконавець_імя"), QStringLiteral("Executor\\ExecutorName"),
         QStringLiteral("FirstName")},
        {QStringLiteral("виконавець_побатькові"), QStringLiteral("Executor\\ExecutorName"),
         QStringLiteral("MiddleName")},
        {QStringLiteral("виконавець_посада"), QStringLiteral("Executor"), QStringLiteral("ExecutorPosition")},
        {QStringLiteral("виконавець_сертиф_номер"), QStringLiteral("Executor\\Qualification"),
         QStringLiteral("QualificationNumber")},
        {QStringLiteral("виконавець_сертиф_дата"), QStringLiteral("Executor\\Qualification"),
         QStringLiteral("QualificationDate")},
        {QStringLiteral("телефон1"), QStringLiteral("Executor\\ContactInfo"), QStringLiteral("Phone")},
        {QStringLiteral("факс"), QStringLiteral("Executor\\ContactInfo"), QStringLiteral("Fax")},
        {QStringLiteral("емайл"), QStringLiteral("Executor\\ContactInfo"), QStringLiteral("Email")},
    };
    return map;
}
bool ImportLicenseeFromFile(const QString& path, QHash<QString, QString>* values, QString* message) {
    ExchangeDocument document;
    // The status lives only inside this if. Its bool conversion is false on failure, and its
    // Error() text is shown after the prefix.
    if (const TStatus loaded = document.LoadFromFile(path); !loaded) {
        *message = kLoadFailurePrefix + loaded.Error();
        return false;
    }
    // A pugi node converts to false when it is null. This happens when the loaded document has no
    // root element.
    const pugi::xml_node root = document.DocumentElement();
    if (!root) {
        *message = kNoDocumentElementText;
        return false;
    }
    // The three names are walked downward from the root. A null result means any one of them is
    // absent.
    const pugi::xml_node executor = FindNodeAtPath(
        root, {},
        {QStringLiteral("AdditionalPart"), QStringLiteral("InfoLandWork"), QStringLiteral("Executor")});
    if (!executor) {
        *message = kNoExecutorText;
        return false;
    }
    // Values collect here so that *values is assigned only after every leaf has been read. No
    // early return can leave it half filled.
    QHash<QString, QString> read;
    // Columns in the map are unique, so each insert adds a new key. The result therefore has
    // exactly one entry per map row.
    for (const TLicenseeLeaf& leaf : LicenseeImportMap())
        read.insert(leaf.Column,
                    ReadValuesAtPath(executor, {}, SplitPath(leaf.Path), {leaf.Leaf}, QString(), false));
    *values = read;
    return true;
}
