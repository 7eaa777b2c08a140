#pragma once
// The kinds of land (land cover) of a parcel as its exchange file lists them (LandsParcel/LandParcelInfo:
// a land-cover code and its area), and the land type of the valuation they give ("Вид с/г угідь"), which
// for agricultural land (category 100) chooses the column of Кпсгр.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>

struct TLandCoverPart {
    QString Code;     // "001.01"
    QString LandType; // the land type it gives; empty when the code gives none
    QString AreaText; // hectares as the file writes them; empty when the part has no area
};

struct TLandCover {
    QList<TLandCoverPart> Parts; // in file order
    bool HasData() const { return !Parts.isEmpty(); }
    // The codes that give no land type, each once, in file order.
    QStringList UnmappedCodes() const;
    // The land types of the mapped parts, each once in order of first appearance, with the sum of their
    // areas in hectares.
    QList<QPair<QString, double>> Types() const;
};

// The title of a code of the land-cover classifier; empty for a code not in it.
QString LandCoverTitle(const QString& code);
// The land type a land-cover code gives: 001.01 and 001.02 "рілля, перелоги", 002.01 "сіножаті", 002.02
// "пасовища", 002.03 "багаторічні насадження", the codes of groups 003 to 015 "несільськогосподарські
// угіддя". Empty for the others (001.03 greenhouses, 002.00, codes not in the classifier): the engineer
// decides.
QString LandTypeForCode(const QString& code);

// The land cover of a parcel block (ParcelInfo): every LandParcelInfo of its LandsParcel.
TLandCover ReadLandCover(pugi::xml_node parcel);

// How the land type of an imported plot was found.
enum class TLandTypeSource {
    File,     // every part of the file's land cover gives the one land type
    Several,  // the parts give several land types: the engineer chooses
    Unmapped, // a part has a code that gives no land type: the engineer decides
    NoData,   // the file has no land cover: a stored plot or the default decides
};

struct TLandTypeFromFile {
    TLandTypeSource Source = TLandTypeSource::NoData;
    QString LandType; // Source File: the land type
    // Several: the types with their areas; Unmapped: the codes (with their titles when known).
    QString Detail;
};
TLandTypeFromFile LandTypeFromCover(const TLandCover& cover);

// The land type used when nothing else gives one.
extern const QString kDefaultLandType; // "несільськогосподарські угіддя"

// For the engineer and the tool's output: what the file's land cover says and what must be done about it.
// Several: "Ділянка має декілька видів угідь: ..."; Unmapped: "Код угідь ... не визначає вид с/г угідь ...".
QString LandTypeProblemText(const TLandTypeFromFile& found);
