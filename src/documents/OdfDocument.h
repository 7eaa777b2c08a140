#pragma once
// An OpenDocument text in memory: the package (.odt / .ott, read and written with libzip) or its flat XML
// form (.fodt, read only). The operations are the ones document generation needs from a word processor:
// replace a text everywhere, set a cell of the first table, append a part, put a part in place of a marker
// paragraph, and set the font of the whole document. Package entries that no operation touched are written
// back byte for byte.
#include "common/Result.h"
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>

#include <memory>

// Replace: exactly the file named. NextFree: the name, or the first of "name (2).ext", "name (3).ext", ...
// that is free; an existing file is never written over.
enum class TSaveMode { Replace, NextFree };

// "name (2).ext" for number 2 and up; the path itself for 1.
QString NumberedPath(const QString& path, int number);

using TReplacements = QList<QPair<QString, QString>>; // placeholder, replacement, in the order applied

extern const QString kOdfTextMime;     // "application/vnd.oasis.opendocument.text"
extern const QString kOdfTemplateMime; // "application/vnd.oasis.opendocument.text-template"

// A marker wrapped in two noncharacters that no replacement value keeps (they are dropped from values).
QString GuardedMarker(const QString& marker);

class TOdfDocument {
public:
    TOdfDocument();
    ~TOdfDocument();
    TOdfDocument(const TOdfDocument&) = delete;
    TOdfDocument& operator=(const TOdfDocument&) = delete;

    // Reads a package or a flat XML document (chosen by the content, not the name).
    TStatus Load(const QString& path);
    TStatus LoadBytes(const QByteArray& bytes);

    // The package with the media type of the name's extension (".ott" a template, anything else a text),
    // written through a temporary file, read back and checked (CheckPackage) before it takes its name.
    // NextFree also passes over a name whose base name is taken with one of siblingExtensions ("pdf").
    // *written gets the path. On failure nothing is left behind.
    TStatus Save(const QString& path, TSaveMode mode = TSaveMode::Replace, QString* written = nullptr,
                 const QStringList& siblingExtensions = {});
    // Whether package bytes unpack within the bounds and their content.xml and styles.xml are well-formed
    // XML 1.0 in UTF-8. False with the reason.
    static bool CheckPackage(const QByteArray& bytes, QString* reason);
    QByteArray PackageBytes(const QString& mimeType);

    // Every occurrence of each text, not case-sensitive, also when the text is split across spans, marks
    // or soft hyphens; the replacement takes the style of the run where the occurrence starts. CR LF, CR or
    // LF in a replacement becomes a line break, a tab a tab stop, repeated spaces stay. The body, frames,
    // tables, lists, notes, headers and footers are searched. Returns the number of replacements.
    // All pairs are replaced in one pass over the document's text: a replacement is never searched again,
    // so a value that holds a placeholder goes in as it is.
    int ReplaceAll(const QString& what, const QString& with);
    int ReplaceAll(const TReplacements& pairs);
    // Every occurrence of the markers in the document's own text becomes GuardedMarker(marker), before
    // any value is put in; InsertPartAtMarker(part, GuardedMarker(marker)) then finds only those.
    int GuardMarkers(const QStringList& markers);

    // The text of a cell of the first table of the body (1-based row and column, repeated cells counted
    // one by one). False when there is no table or no such cell.
    bool SetCell(int row, int column, const QString& text);

    // The whole body of the part at the end of this document, with a page break before it when asked.
    // Styles, fonts, list styles and pictures of the part come along under names that do not clash.
    bool AppendPart(const TOdfDocument& part, bool pageBreak);
    // The part's body in place of the first body paragraph that holds the marker (a paragraph that holds
    // only the marker is removed, otherwise only the marker text). False when no paragraph holds it.
    bool InsertPartAtMarker(const TOdfDocument& part, const QString& marker);

    // A paragraph of plain text as the first (atStart) or the last block of the body, in the style of the
    // body's first or last paragraph. False when the document has no body.
    bool AddParagraph(const QString& text, bool atStart);

    // A file of the package, such as a picture the body names by this path, with its media type in the
    // manifest (an entry of that name is replaced). False for a name that is not a plain relative path.
    bool AddEntry(const QString& name, const QByteArray& bytes, const QString& mediaType);

    // The font of every style of the document (default style included) becomes this one.
    void SetDocumentFont(const QString& fontName);

    // The text of the body paragraphs (and headers and footers when asked), one line per paragraph.
    QString PlainText(bool withHeadersFooters = false) const;
    // Current bytes of a package entry (content.xml, styles.xml, ...); empty when there is none.
    QByteArray EntryBytes(const QString& name) const;
    QStringList EntryNames() const;
    QString MimeType() const { return mime_; }

    struct TImpl;

private:
    std::unique_ptr<TImpl> d;
    QString mime_;
    int merged_ = 0; // parts merged so far: the suffix of renamed names
    bool MergePart(const TOdfDocument& part, QList<pugi::xml_node>* blocks, pugi::xml_node parent,
                   pugi::xml_node before);
};
