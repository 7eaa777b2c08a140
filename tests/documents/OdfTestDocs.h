/*
 * Builds small OpenDocument texts for the tests as one flat XML file, and reads entries of a
 * loaded TOdfDocument back as pugixml trees. FlatDocument puts the fragments of a TFlatParts into
 * a fixed skeleton, and FlatBody is the case where only the body is filled. BodyXml and ParseEntry
 * parse with parse_ws_pcdata, so text nodes made only of whitespace are kept.
 */
#pragma once
// Small OpenDocument texts for the engine tests, written as flat XML.
#include "documents/OdfDocument.h"

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

// Each field is put into the skeleton as raw markup, not escaped, so it must be well-formed XML
// that uses the prefixes the skeleton declares; an empty field leaves its element empty.
struct TFlatParts {
    QString Body;       // inside office:text
    QString AutoStyles; // inside office:automatic-styles
    QString Styles;     // inside office:styles
    QString Fonts;      // inside office:font-face-decls
    QString MasterPage; // inside style:master-page
};

inline QByteArray FlatDocument(const TFlatParts& p) {
    // The five-string arg fills %1 to %5 in one pass, so a % sequence inside a fragment is not
    // substituted again; the skeleton always provides the Standard paragraph style and the page
    // layout pm1 that its master page names.
    const QString text =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
            "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
            "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
            "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
            "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
            "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
            "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
            "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
            "office:version=\"1.3\" office:mimetype=\"application/vnd.oasis.opendocument.text\">"
            "<office:font-face-decls>%4</office:font-face-decls>"
            "<office:styles><style:style style:name=\"Standard\" "
            "style:family=\"paragraph\"/>%3</office:styles>"
            "<office:automatic-styles>%2<style:page-layout style:name=\"pm1\"/></office:automatic-styles>"
            "<office:master-styles><style:master-page style:name=\"Standard\" "
            "style:page-layout-name=\"pm1\">%5"
            "</style:master-page></office:master-styles>"
            "<office:body><office:text>%1</office:text></office:body></office:document>")
            .arg(p.Body, p.AutoStyles, p.Styles, p.Fonts, p.MasterPage);
    return text.toUtf8();
}

inline QByteArray FlatBody(const QString& body) {
    TFlatParts p;
    p.Body = body;
    return FlatDocument(p);
}

// The office:text element of the current content.xml, serialised without line breaks.
inline QString BodyXml(const TOdfDocument& doc) {
    pugi::xml_document x;
    const QByteArray bytes = doc.EntryBytes(QStringLiteral("content.xml"));
    // Whitespace-only text is kept so that spaces between inline elements appear in the result.
    x.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()),
                  pugi::parse_default | pugi::parse_ws_pcdata);
    struct TWriter : pugi::xml_writer {
        QByteArray b;
        void write(const void* data, size_t size) override {
            b.append(static_cast<const char*>(data), static_cast<qsizetype>(size));
        }
    } w;
    // format_raw with an empty indent writes the subtree with no line breaks or indentation.
    x.document_element().child("office:body").child("office:text").print(w, "", pugi::format_raw);
    return QString::fromUtf8(w.b);
}

inline pugi::xml_document ParseEntry(const TOdfDocument& doc, const QString& name) {
    pugi::xml_document x;
    const QByteArray bytes = doc.EntryBytes(name);
    x.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()),
                  pugi::parse_default | pugi::parse_ws_pcdata);
    return x;
}
