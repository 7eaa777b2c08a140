/*
 * Builds the plot plan and the coordinate catalogue as small flat ODF documents and inserts them
 * wherever a section carries their markers. FillPlanSection looks for each marker in the section
 * text and draws the plan once through DrawPlanForPlot. Only after that does it build PlanPart
 * and/or CataloguePart from the same TPlanImages, so both show the same parcel and scale.
 * CatalogueLines turns the catalogue rows into printable rows grouped by ring. On any failure, one
 * explanatory sentence replaces the markers instead of the parts.
 */
#include "documents/PlanSection.h"

#include "documents/OdfDocument.h"
#include "exchange/ExchangeDocument.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

const QString kPlanMarker = QStringLiteral("{ПЛАН_ДІЛЯНКИ}");
const QString kCatalogueMarker = QStringLiteral("{КАТАЛОГ_КООРДИНАТ}");
// The plan part's image hrefs and its AddEntry calls use these same paths, so the frame's
// references resolve to the embedded pictures.
const QString kPlanSvgEntry = QStringLiteral("Pictures/plan.svg");
const QString kPlanPngEntry = QStringLiteral("Pictures/plan.png");

namespace {

// Text for an XML text node or attribute: markup characters escaped, characters XML 1.0 forbids left out.
QString Xml(const QString& text) {
    // Characters below U+0020 other than tab are dropped, which removes newlines and carriage
    // returns too. toHtmlEscaped then escapes &, <, > and double quotes.
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text)
        if (c.unicode() >= 0x20 || c == QLatin1Char('\t')) clean += c;
    return clean.toHtmlEscaped();
}

// Every part starts from this head, so each part declares the namespaces its style and body markup
// use; each part closes the office:document element itself.
const char* const kFlatHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
    "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
    "office:version=\"1.3\" office:mimetype=\"application/vnd.oasis.opendocument.text\">\n";

// Prints one decimal followed by the unit: 170 gives "170.0mm".
QString Mm(double mm) {
    return QString::number(mm, 'f', 1) + QStringLiteral("mm");
}

} // namespace

// Each failure writes a reason to error and returns false before anything is drawn. The checks run
// in this order: blank path, missing file, unreadable file, no matching parcel.
bool DrawPlanForPlot(const TPlotRecord& plot, TPlanImages* images, QString* error, const TXmlStyles& styles) {
    const QString file = plot.File.trimmed();
    if (file.isEmpty()) {
        *error = QStringLiteral("у даних ділянки не вказано файл обміну з її координатами.");
        return false;
    }
    if (!QFileInfo(file).isFile()) {
        *error = QStringLiteral("файл обміну \"%1\" не знайдено.").arg(QDir::toNativeSeparators(file));
        return false;
    }
    ExchangeDocument doc;
    if (const TStatus loaded = doc.LoadFromFile(file); !loaded) {
        *error = QStringLiteral("файл обміну \"%1\" не прочитано: %2")
                     .arg(QDir::toNativeSeparators(file), loaded.Error());
        return false;
    }
    const pugi::xml_node root = doc.DocumentElement();
    // A negative index is reported as a file with several parcels, none of which has the plot's
    // cadastral number.
    const int parcel = PlanParcelIndex(root, plot.Cadnum);
    if (parcel < 0) {
        *error = QStringLiteral("у файлі обміну \"%1\" кілька ділянок, і жодна не має кадастрового номера "
                                "ділянки \"%2\".")
                     .arg(QDir::toNativeSeparators(file), plot.Cadnum.trimmed());
        return false;
    }
    QString why;
    // The sheet is laid out for the fixed 170 × 240 mm picture area. The images carry that sheet,
    // and PlanPart and CataloguePart later read its page size and scale.
    if (!DrawPlotPlanImages(root, parcel, PlanSheetForPage(QSizeF(kPlanPictureWidthMm, kPlanPictureHeightMm)),
                            0, images, &why, styles)) {
        *error = QStringLiteral("%1 (файл \"%2\")").arg(why, QDir::toNativeSeparators(file));
        return false;
    }
    return true;
}

// A ring is a run of consecutive rows with the same Ring value, and the ring's kind is taken from
// its first row. The first pass counts all rings, outer rings and inner rings, so that titles get
// numbers only when there is more than one ring of that kind.
std::vector<TCatalogueLine> CatalogueLines(const std::vector<TCatalogueRow>& rows) {
    std::vector<TCatalogueLine> out;
    int rings = 0, outers = 0, inners = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        if (i == 0 || rows[i].Ring != rows[i - 1].Ring) {
            ++rings;
            ++(rows[i].Inner ? inners : outers);
        }
    int outer = 0, inner = 0;
    for (size_t i = 0; i < rows.size();) {
        size_t end = i;
        while (end < rows.size() && rows[end].Ring == rows[i].Ring)
            ++end;
        const bool isInner = rows[i].Inner;
        // Title rows appear only when there is more than one ring. For example, two outer rings
        // and one inner ring give "Частина 1, зовнішня межа", "Частина 2, зовнішня межа" and
        // "Внутрішня межа"; a single ring gets no title row.
        if (rings > 1) {
            TCatalogueLine title;
            title.kind = TCatalogueLine::TitleRow;
            if (isInner)
                title.Title = inners > 1 ? QStringLiteral("Внутрішня межа %1").arg(++inner)
                                         : QStringLiteral("Внутрішня межа");
            else
                title.Title = outers > 1 ? QStringLiteral("Частина %1, зовнішня межа").arg(++outer)
                                         : QStringLiteral("Зовнішня межа");
            out.push_back(title);
        }
        double length = 0;
        for (size_t k = i; k < end; ++k) {
            const TCatalogueRow& r = rows[k];
            const TCatalogueRow& next = rows[k + 1 < end ? k + 1 : i];
            TCatalogueLine line;
            line.Node = QString::number(r.Node);
            line.X = CatalogueNumber(r.X);
            line.Y = CatalogueNumber(r.Y);
            line.Line = QStringLiteral("%1–%2").arg(r.Node).arg(next.Node);
            // Each row prints its own side. The ring total adds up the unrounded sides and is
            // formatted once, so it can differ from the sum of the printed lengths.
            line.Length = CatalogueNumber(r.Side);
            length += r.Side;
            out.push_back(line);
        }
        TCatalogueLine total;
        total.kind = TCatalogueLine::LengthRow;
        // Outer rings close with a Периметр row; inner rings close with the inner boundary's
        // length.
        total.Title = isInner ? QStringLiteral("Довжина внутрішньої межі") : QStringLiteral("Периметр");
        total.Length = CatalogueNumber(length);
        out.push_back(total);
        i = end;
    }
    return out;
}

// The frame is sized to the sheet's page in millimetres and anchored as a character inside a
// centred paragraph with zero margins.
TStatus PlanPart(const TPlanImages& images, TOdfDocument* part) {
    const QString width = Mm(images.Sheet.PageMm.width()), height = Mm(images.Sheet.PageMm.height());
    QString xml = QString::fromUtf8(kFlatHead);
    xml += QStringLiteral(
        "<office:automatic-styles>"
        "<style:style style:name=\"PlanP\" style:family=\"paragraph\">"
        "<style:paragraph-properties fo:text-align=\"center\" fo:margin-top=\"0mm\" fo:margin-bottom=\"0mm\" "
        "fo:line-height=\"100%\"/></style:style>"
        "<style:style style:name=\"PlanF\" style:family=\"graphic\">"
        "<style:graphic-properties style:vertical-pos=\"top\" style:vertical-rel=\"baseline\" "
        "fo:border=\"none\" fo:padding=\"0mm\" style:mirror=\"none\"/></style:style>"
        "</office:automatic-styles><office:body><office:text>");
    xml += QStringLiteral("<text:p text:style-name=\"PlanP\"><draw:frame draw:style-name=\"PlanF\" "
                          "draw:name=\"PlotPlan\" text:anchor-type=\"as-char\" svg:width=\"%1\" "
                          "svg:height=\"%2\" draw:z-index=\"0\">")
               .arg(width, height);
    // The first picture a reader can show is shown: the drawing, else its raster copy.
    for (const auto& [entry, type] : {std::pair{kPlanSvgEntry, QStringLiteral("image/svg+xml")},
                                      std::pair{kPlanPngEntry, QStringLiteral("image/png")}})
        xml += QStringLiteral("<draw:image xlink:href=\"%1\" xlink:type=\"simple\" xlink:show=\"embed\" "
                              "xlink:actuate=\"onLoad\" draw:mime-type=\"%2\"/>")
                   .arg(entry, type);
    xml += QStringLiteral("</draw:frame></text:p></office:text></office:body></office:document>");
    // The XML has to load before any picture entry is added. A failed AddEntry returns a failure
    // with no text.
    if (TStatus loaded = part->LoadBytes(xml.toUtf8()); !loaded) return loaded;
    if (!part->AddEntry(kPlanSvgEntry, images.Svg, QStringLiteral("image/svg+xml")) ||
        !part->AddEntry(kPlanPngEntry, images.Png, QStringLiteral("image/png")))
        return Failed(QString());
    return {};
}

// The layout is fixed at five columns, and the column styles Cat.A to Cat.E take their widths from
// the array by index.
TStatus CataloguePart(const TPlanImages& images, TOdfDocument* part) {
    // Columns: node, X, Y, line, length; 16.5 cm together, the shipped templates' table width.
    const double widths[] = {2.3, 3.6, 3.6, 2.8, 4.2};
    QString xml = QString::fromUtf8(kFlatHead);
    xml += QStringLiteral(
        "<office:automatic-styles>"
        "<style:style style:name=\"Cat\" style:family=\"table\"><style:table-properties "
        "style:width=\"16.5cm\" "
        "table:align=\"margins\" fo:margin-top=\"0.1cm\" fo:margin-bottom=\"0.2cm\"/></style:style>");
    // QChar(u'A' + c) names the styles Cat.A through Cat.E, and each width is printed with one
    // decimal, for example "2.3cm".
    for (int c = 0; c < 5; ++c)
        xml += QStringLiteral("<style:style style:name=\"Cat.%1\" style:family=\"table-column\">"
                              "<style:table-column-properties style:column-width=\"%2cm\"/></style:style>")
                   .arg(QChar(u'A' + c))
                   .arg(widths[c], 0, 'f', 1);
    xml += QStringLiteral(
        "<style:style style:name=\"Cat.Cell\" style:family=\"table-cell\"><style:table-cell-properties "
        "fo:padding=\"0.05cm\" fo:border=\"0.5pt solid #000000\"/></style:style>"
        "<style:style style:name=\"CatHead\" style:family=\"paragraph\"><style:paragraph-properties "
        "fo:text-align=\"center\" fo:margin-top=\"0cm\" fo:margin-bottom=\"0cm\"/>"
        "<style:text-properties fo:font-size=\"11pt\" fo:font-weight=\"bold\"/></style:style>"
        "<style:style style:name=\"CatNum\" style:family=\"paragraph\"><style:paragraph-properties "
        "fo:text-align=\"center\" fo:margin-top=\"0cm\" fo:margin-bottom=\"0cm\"/>"
        "<style:text-properties fo:font-size=\"11pt\"/></style:style>"
        "<style:style style:name=\"CatRing\" style:family=\"paragraph\"><style:paragraph-properties "
        "fo:text-align=\"start\" fo:margin-top=\"0cm\" fo:margin-bottom=\"0cm\"/>"
        "<style:text-properties fo:font-size=\"11pt\" fo:font-weight=\"bold\"/></style:style>"
        "<style:style style:name=\"CatNote\" style:family=\"paragraph\"><style:paragraph-properties "
        "fo:text-align=\"start\" fo:margin-top=\"0cm\" fo:margin-bottom=\"0.1cm\"/></style:style>"
        "</office:automatic-styles><office:body><office:text>");
    // The area's decimal point is turned into a comma to match the table's numbers. Coordinate
    // system and area pass through Xml because they are text taken from the exchange file.
    xml += QStringLiteral("<text:p text:style-name=\"CatNote\">Система координат: %1. Площа: %2. Масштаб "
                          "плану 1:%3.</text:p>")
               .arg(Xml(images.Data.CoordSystemName),
                    Xml(QString(images.Data.AreaText).replace(QLatin1Char('.'), QLatin1Char(','))))
               .arg(images.Sheet.Scale);
    xml += QStringLiteral("<table:table table:name=\"Catalogue\" table:style-name=\"Cat\">");
    for (int c = 0; c < 5; ++c)
        xml += QStringLiteral("<table:table-column table:style-name=\"Cat.%1\"/>").arg(QChar(u'A' + c));
    // A cell spanning n columns is followed by n−1 covered cells, which keeps every row at five
    // columns. A title row spans all 5; a length row spans 4 and adds one value cell.
    auto cell = [](const QString& style, const QString& text, int span = 1) {
        QString c =
            QStringLiteral("<table:table-cell table:style-name=\"Cat.Cell\" office:value-type=\"string\"");
        if (span > 1) c += QStringLiteral(" table:number-columns-spanned=\"%1\"").arg(span);
        c += QStringLiteral("><text:p text:style-name=\"%1\">%2</text:p></table:table-cell>")
                 .arg(style, Xml(text));
        for (int k = 1; k < span; ++k)
            c += QStringLiteral("<table:covered-table-cell/>");
        return c;
    };
    xml += QStringLiteral("<table:table-header-rows><table:table-row>");
    // X is the northing and Y the easting, as Ukrainian geodesy writes them; the heads say so.
    for (const QString& head :
         {QStringLiteral("Номер точки"), QStringLiteral("X (північ), м"), QStringLiteral("Y (схід), м"),
          QStringLiteral("Лінія"), QStringLiteral("Довжина лінії, м")})
        xml += cell(QStringLiteral("CatHead"), head);
    xml += QStringLiteral("</table:table-row></table:table-header-rows>");
    // The rows come from the same drawing data as the plan, so the catalogue lists the nodes of
    // the parcel that was drawn.
    for (const TCatalogueLine& l : CatalogueLines(CoordinateCatalogue(images.Data))) {
        xml += QStringLiteral("<table:table-row>");
        switch (l.kind) {
        case TCatalogueLine::TitleRow:
            xml += cell(QStringLiteral("CatRing"), l.Title, 5);
            break;
        case TCatalogueLine::NodeRow:
            // The five values go in the same order as the header cells.
            for (const QString* v : {&l.Node, &l.X, &l.Y, &l.Line, &l.Length})
                xml += cell(QStringLiteral("CatNum"), *v);
            break;
        case TCatalogueLine::LengthRow:
            xml += cell(QStringLiteral("CatRing"), l.Title, 4);
            xml += cell(QStringLiteral("CatHead"), l.Length);
            break;
        }
        xml += QStringLiteral("</table:table-row>");
    }
    xml += QStringLiteral("</table:table></office:text></office:body></office:document>");
    return part->LoadBytes(xml.toUtf8());
}

// Matching ignores case, because both the section text and the guarded markers are lowercased. The
// function returns an empty string both when the section has no markers and when it succeeds.
QString FillPlanSection(TOdfDocument& section, const TPlotRecord& plot, const TXmlStyles& styles) {
    // The generator has set the section's own markers apart from its values (GuardedMarker).
    const QString planMarker = GuardedMarker(kPlanMarker);
    const QString catalogueMarker = GuardedMarker(kCatalogueMarker);
    const QString text = section.PlainText().toLower();
    const bool wantsPlan = text.contains(planMarker.toLower());
    const bool wantsCatalogue = text.contains(catalogueMarker.toLower());
    if (!wantsPlan && !wantsCatalogue) return {};
    TPlanImages images;
    QString why;
    // The plan is drawn even when only the catalogue is wanted, since the catalogue rows come from
    // the drawing data.
    bool ok = DrawPlanForPlot(plot, &images, &why, styles);
    TOdfDocument plan, catalogue;
    // Both parts are built before anything is replaced, so if either part fails, every marker
    // receives the error sentence below instead of a half-filled section.
    if (ok && wantsPlan) {
        if (const TStatus made = PlanPart(images, &plan); !made) {
            ok = false;
            why = QStringLiteral("план не вставлено: ") + made.Error();
        }
    }
    if (ok && wantsCatalogue) {
        if (const TStatus made = CataloguePart(images, &catalogue); !made) {
            ok = false;
            why = QStringLiteral("каталог координат не складено: ") + made.Error();
        }
    }
    if (!ok) {
        const QString problem = QStringLiteral("План ділянки не побудовано: ") + why;
        // The sentence stands where the plan would be (or the catalogue, when the section has no plan).
        section.ReplaceAll(wantsPlan ? TReplacements{{planMarker, problem}, {catalogueMarker, QString()}}
                                     : TReplacements{{catalogueMarker, problem}});
        return problem;
    }
    // Every marker of the section gets its copy. The markers are counted first (the catalogue carries texts
    // of the exchange file, which never hold the guards, so they are not counted).
    const auto insertAll = [&](const TOdfDocument& part, const QString& marker) {
        // The count is taken from the original text, which limits the loop no matter what the
        // inserted content holds. A false return from InsertPartAtMarker ends the loop early.
        for (qsizetype n = text.count(marker.toLower()); n > 0 && section.InsertPartAtMarker(part, marker);
             --n) {
        }
    };
    if (wantsPlan) insertAll(plan, planMarker);
    if (wantsCatalogue) insertAll(catalogue, catalogueMarker);
    return {};
}
