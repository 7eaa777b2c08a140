#pragma once
// The organisation record (a row of ліцензіати) and its import from the executor block of an exchange file.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

extern const QString kLicenseeTable;       // "ліцензіати"
extern const QString kLicenseeShortColumn; // "назва"
extern const QString kLoadFailurePrefix;   // "Помилка завантаження файлу: "
extern const QString kNoDocumentElementText; // "Зчитування файлу: Відсутній блок Початку DocumentElement"
extern const QString kNoExecutorText; // "Зчитування файлу: Відсутній блок Виконавця ..."

// The 28 columns after the key, in table order.
QStringList LicenseeColumnNames();

// One box filled by the import: its column, the path below the executor element ("\" between names, empty
// for the element itself) and the leaf read there.
struct TLicenseeLeaf {
    QString Column;
    QString Path;
    QString Leaf;
};
// Every box the import fills (all columns but адреса_квартира).
const QList<TLicenseeLeaf>& LicenseeImportMap();

// Reads the executor block AdditionalPart\InfoLandWork\Executor of the file: on success *values holds one
// text per column of the map (a missing leaf or path gives an empty text). On failure *message holds the
// text to show and *values is untouched.
bool ImportLicenseeFromFile(const QString& path, QHash<QString, QString>* values, QString* message);
