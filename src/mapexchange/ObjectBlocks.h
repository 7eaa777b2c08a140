#pragma once
// Changing the blocks of the open file in place: the valuation wizard writes back the address and the
// coefficients, the map view adds a valuation district or an agro group, updates an object's area, deletes
// an object's block. Objects are named by their map layer and their 1-based number (agro groups within
// their natural-agricultural district). Every failure is shown at once; a failed operation leaves the
// working copy on disk as it was.
#include "exchange/OpenExchangeFile.h"
#include "exchange/ValuationHandOver.h"

#include <QMap>
#include <QString>

#include <functional>

// The wizard's texts written back into the file, as they stand in its fields.
struct TWizardFileTexts {
    QString TerrID, TerrCode;         // EFileTerrID, EFileTerrCode
    QString Obl, Koatuu, Raion, Rada; // EFileObl, EFileKoatuu, EFileRaion, EFileRada
    QString Popul, Year;              // EFilePopul, EFileYear
    // The coefficients by their element of the valuation block (ValuationBlockCoefficients); one not
    // given counts as empty.
    QMap<QString, QString> Coefficients;
};

// What is told when the file changed: the navigator is rebuilt from the document.
using TDocumentChanged = std::function<void(const ExchangeDocument&)>;

// The address and coefficients from the wizard. A value is written into its element; an optional element
// the file lacks is created in the place the exchange schema gives it, and an empty value leaves an optional
// element out (removing one that was there). A required element that is gone is reported ("Втрата вузла
// ...") and nothing is written: the file stays unchanged. True when saved.
bool UpdateFromWizard(TOpenExchangeFile& file, const TWizardFileTexts& texts,
                      const TDocumentChanged& changed);

// The values of a new block.
struct TNewBlockValues {
    QString AgroCode, AgroArea;     // agro group
    QString Klk, Km4, Number, Area; // valuation district
};

// Appends a valuation district ("Оціночний район") or an agro group ("Агрогрупа грунтів", to the
// natural-agricultural district `district`) copied from the first one of its kind or from the template
// catalogue, writes the values and saves the working copy. newNumber receives the 1-based number of the new
// element among its siblings (0 when nothing was added). False on failure (shown).
bool AddObjectBlock(TOpenExchangeFile& file, const QString& layer, int district, int* newNumber,
                    const TNewBlockValues& values, const TDocumentChanged& changed);

// The element path ("\" between names, from below the document element) of an object's area.
QString ObjectAreaPath(const QString& layer, int number, int district);

// Writes the area text of the object and saves the working copy. True when written (and for the
// territorial zone, which has no area); false when the element is missing or the save failed (the working
// copy then stays as it was).
bool UpdateObjectArea(TOpenExchangeFile& file, const QString& layer, int number, const QString& area,
                      int district);

// Removes the object's block from the document in memory (loaded first when it is not); the caller writes
// it. Succeeds when done or there is nothing to do; fails when refused: the last valuation district, the
// last natural-agricultural district and the last agro group of a district always stay (the reason, from
// LastObjectRefusal). A working copy that cannot be read fails without a reason (the load has shown it).
TStatus DeleteObjectBlock(TOpenExchangeFile& file, const QString& layer, int number, int district);
// Why the only object of the layer (of its district, for agro groups) is not deleted, and what to do
// instead; empty for a layer whose last object may go.
QString LastObjectRefusal(const QString& layer);
