// The plan section of the technical documentation: the documents of generated plots (one ring, a hole,
// several parts, a valuation file with neighbours and districts) carry the plan as SVG with a PNG fallback
// and a coordinate catalogue whose coordinates and side lengths agree with the generators' manifests to the
// centimetre; a plot whose exchange file cannot be reached gets a sentence that says why; LibreOffice
// converts the document and shows the drawing.
#include "documents/PlanSection.h"
#include "common/Messages.h"
#include "documents/Generation.h"
#include "documents/Office.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTransform>
#include <QXmlStreamReader>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

const QString kTemplates = QStringLiteral(ZEMLYAR_PROGRAM_DIR "/Templ");

QString PlanSectionPath() {
    for (const QString& path : ListSectionFiles(kTemplates))
        if (QFileInfo(path).fileName().startsWith(S("Розділ 3.1 "))) return path;
    return {};
}

// The documentation of the plot with only the plan section, written to a file of the folder.
TGenerationResult BuildPlanDocument(const TPlotRecord& plot, const QString& out,
                                    const TXmlStyles& styles = BuiltInXmlStyles()) {
    TGenerationJob job;
    job.Plot = plot;
    job.PlanStyles = styles;
    job.Lists = DefaultDocumentLists();
    job.TemplatesDir = kTemplates;
    job.Sections = {PlanSectionPath()};
    TSilentProgress progress;
    return BuildTechnicalDocumentation(job, out, progress);
}

using TRing = std::vector<std::pair<double, double>>; // [X northing, Y easting]

TRing ManifestRing(const QJsonArray& vertices) {
    TRing r;
    for (const QJsonValue& v : vertices)
        r.emplace_back(v.toArray()[0].toDouble(), v.toArray()[1].toDouble());
    return r;
}

double RingLength(const TRing& ring) {
    double sum = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const auto& a = ring[i];
        const auto& b = ring[(i + 1) % ring.size()];
        sum += std::hypot(b.first - a.first, b.second - a.second);
    }
    return sum;
}

QString CellText(const pugi::xml_node& cell) {
    QString text;
    for (pugi::xml_node p : cell.children("text:p")) {
        std::function<void(pugi::xml_node)> walk = [&](pugi::xml_node n) {
            for (pugi::xml_node c : n.children())
                if (c.type() == pugi::node_pcdata)
                    text += QString::fromUtf8(c.value());
                else
                    walk(c);
        };
        walk(p);
    }
    return text;
}

double Number(const QString& text) {
    bool ok = false;
    const double v = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    EXPECT_TRUE(ok) << text.toStdString();
    return v;
}

// The catalogue as the document holds it: per ring its nodes (X, Y, side) and the ring's total row.
struct TPrintedRing {
    QString Title;
    std::vector<std::array<double, 3>> Nodes;
    QStringList Lines; // "1–2"
    QStringList Sides; // "21,69", as printed
    QString TotalTitle;
    double Total = -1;
};

std::vector<TPrintedRing> PrintedCatalogue(const QByteArray& content) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_buffer(content.constData(), static_cast<size_t>(content.size())));
    pugi::xml_node table;
    for (pugi::xpath_node t : doc.select_nodes("//table:table"))
        if (std::strncmp(t.node().attribute("table:name").value(), "Catalogue", 9) == 0) table = t.node();
    EXPECT_TRUE(table) << "no catalogue table";
    std::vector<TPrintedRing> rings(1);
    for (pugi::xml_node row : table.children("table:table-row")) {
        QStringList cells;
        for (pugi::xml_node c : row.children("table:table-cell"))
            cells << CellText(c);
        if (cells.size() == 1) {
            rings.back().Title = cells.at(0);
        } else if (cells.size() == 5) {
            rings.back().Nodes.push_back({Number(cells.at(1)), Number(cells.at(2)), Number(cells.at(4))});
            rings.back().Lines << cells.at(3);
            rings.back().Sides << cells.at(4);
        } else if (cells.size() == 2) {
            rings.back().TotalTitle = cells.at(0);
            rings.back().Total = Number(cells.at(1));
            rings.emplace_back();
        } else {
            ADD_FAILURE() << "a row of " << cells.size() << " cells";
        }
    }
    rings.pop_back();
    return rings;
}

// The catalogue's column heads.
QStringList CatalogueHeads(const QByteArray& content) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_buffer(content.constData(), static_cast<size_t>(content.size())));
    QStringList heads;
    for (pugi::xpath_node t : doc.select_nodes("//table:table"))
        if (std::strncmp(t.node().attribute("table:name").value(), "Catalogue", 9) == 0)
            for (pugi::xml_node c : t.node()
                                        .child("table:table-header-rows")
                                        .child("table:table-row")
                                        .children("table:table-cell"))
                heads << CellText(c);
    return heads;
}

// three-neighbours.xml with the third parcel's boundary added to the first one's: a plot of two parts.
QByteArray TwoPartPlot() {
    pugi::xml_document doc;
    const QByteArray bytes = ReadBytes(TestDataPath(S("exchange/three-neighbours.xml")));
    EXPECT_TRUE(doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size())));
    const pugi::xpath_node_set parcels = doc.select_nodes("//ParcelInfo/ParcelMetricInfo/Externals");
    EXPECT_EQ(parcels.size(), 3u);
    parcels[0].node().append_copy(parcels[2].node().child("Boundary"));
    std::ostringstream out;
    doc.save(out);
    return QByteArray::fromStdString(out.str());
}

// The texts of an SVG drawn inside the rectangle (the drawing's own units): each <text> element's content,
// placed by the transform of the groups around it.
QStringList SvgTextsInside(const QByteArray& svg, const QRectF& area) {
    QStringList out;
    QXmlStreamReader xml(svg);
    std::vector<QTransform> groups{QTransform()};
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("g")) {
            QTransform t;
            const QString m = xml.attributes().value(QLatin1String("transform")).toString();
            if (m.startsWith(S("matrix(")) && m.endsWith(QLatin1Char(')'))) {
                const QStringList v = m.mid(7, m.size() - 8).split(QLatin1Char(','));
                if (v.size() == 6)
                    t = QTransform(v[0].toDouble(), v[1].toDouble(), v[2].toDouble(), v[3].toDouble(),
                                   v[4].toDouble(), v[5].toDouble());
            }
            groups.push_back(t * groups.back());
        } else if (xml.isEndElement() && xml.name() == QLatin1String("g") && groups.size() > 1) {
            groups.pop_back();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("text")) {
            const QPointF at(xml.attributes().value(QLatin1String("x")).toDouble(),
                             xml.attributes().value(QLatin1String("y")).toDouble());
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            if (area.contains(groups.back().map(at))) out << text;
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return out;
}

} // namespace

TEST(PlanSection, DocumentsOfGeneratedPlotsCarryThePlanAndACatalogueThatAgreesWithTheManifest) {
    ASSERT_FALSE(PlanSectionPath().isEmpty());
    QTemporaryDir dir;
    WriteBytes(dir.filePath(S("two-parts.xml")), TwoPartPlot());
    const struct {
        const char* name;
        QString file;
        const char* manifest;
        const char* cadnum;
        std::vector<int> parcels; // the manifest's parcels that make the plot's outer rings
        int scale;
    } cases[] = {
        {"one ring",
         TestDataPath(S("exchange/parcel-6-vertices.xml")),
         "exchange/parcel-6-vertices.json",
         "3224980400:05:017:0008",
         {0},
         500},
        {"a hole",
         TestDataPath(S("exchange/parcel-with-hole-cp1251.xml")),
         "exchange/parcel-with-hole-cp1251.json",
         "4624280900:01:020:0017",
         {0},
         5000},
        {"several parts",
         dir.filePath(S("two-parts.xml")),
         "exchange/three-neighbours.json",
         "3211900000:05:013:0011",
         {0, 2},
         1000},
        {"the middle parcel of three",
         TestDataPath(S("exchange/three-neighbours.xml")),
         "exchange/three-neighbours.json",
         "3211900000:05:013:0012",
         {1},
         500},
        {"a valuation file with neighbours and districts",
         TestDataPath(S("map/canvas/three-neighbours-valuation.xml")),
         "exchange/three-neighbours.json",
         "",
         {0},
         500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TPlotRecord plot{{&TPlotRecord::File, c.file}, {&TPlotRecord::Cadnum, S(c.cadnum)}};
        const QString out = dir.filePath(S("ТД.odt"));
        const TGenerationResult built = BuildPlanDocument(plot, out);
        ASSERT_EQ(built.kind, TGenerationResult::Done) << built.Message.toStdString();
        EXPECT_EQ(built.Message, S("Завершено підготовку."));
        EXPECT_TRUE(built.PlanProblems.isEmpty());

        TOdfDocument doc;
        const TStatus loaded = doc.Load(out);
        ASSERT_TRUE(loaded) << loaded.Error().toStdString();
        // The drawing first, its raster copy after it, both in the package and its manifest.
        const QString content = QString::fromUtf8(doc.EntryBytes(S("content.xml")));
        const qsizetype frame = content.indexOf(S("<draw:frame "));
        ASSERT_GE(frame, 0);
        const qsizetype svgAt = content.indexOf(S("xlink:href=\"Pictures/plan.svg\""), frame);
        const qsizetype pngAt = content.indexOf(S("xlink:href=\"Pictures/plan.png\""), frame);
        const qsizetype frameEnd = content.indexOf(S("</draw:frame>"), frame);
        EXPECT_TRUE(svgAt > frame && pngAt > svgAt && frameEnd > pngAt);
        EXPECT_TRUE(
            content.mid(frame, svgAt - frame).contains(S("svg:width=\"170.0mm\" svg:height=\"240.0mm\"")));
        const QString manifest = QString::fromUtf8(doc.EntryBytes(S("META-INF/manifest.xml")));
        EXPECT_TRUE(manifest.contains(
            S("manifest:full-path=\"Pictures/plan.svg\" manifest:media-type=\"image/svg+xml\"")));
        EXPECT_TRUE(manifest.contains(
            S("manifest:full-path=\"Pictures/plan.png\" manifest:media-type=\"image/png\"")));
        const QString svg = QString::fromUtf8(doc.EntryBytes(kPlanSvgEntry));
        EXPECT_TRUE(svg.contains(S("<svg")));
        EXPECT_TRUE(svg.contains(QStringLiteral("1:%1").arg(c.scale))) << "the scale on the drawing";
        QImage png;
        ASSERT_TRUE(png.loadFromData(doc.EntryBytes(kPlanPngEntry), "PNG"));
        EXPECT_NEAR(png.dotsPerMeterX() * 0.0254, 300, 0.5);
        EXPECT_NEAR(png.width(), 170 / 25.4 * 300, 1);
        EXPECT_NEAR(png.height(), 240 / 25.4 * 300, 1);

        // The catalogue: the manifest's outer rings (each parcel's), then its holes.
        const QJsonArray parcels =
            QJsonDocument::fromJson(ReadBytes(TestDataPath(S(c.manifest)))).object()[S("parcels")].toArray();
        std::vector<TRing> rings;
        std::vector<double> perimeters;
        for (int p : c.parcels) {
            rings.push_back(ManifestRing(parcels[p].toObject()[S("vertices")].toArray()));
            perimeters.push_back(parcels[p].toObject()[S("perimeter_m")].toDouble());
        }
        for (int p : c.parcels)
            for (const QJsonValue& h : parcels[p].toObject()[S("holes")].toArray()) {
                rings.push_back(ManifestRing(h.toObject()[S("vertices")].toArray()));
                perimeters.push_back(RingLength(rings.back()));
            }
        const std::vector<TPrintedRing> printed = PrintedCatalogue(doc.EntryBytes(S("content.xml")));
        // X is the northing, Y the easting (the nodes below are checked against them), and the heads say so.
        EXPECT_EQ(CatalogueHeads(doc.EntryBytes(S("content.xml"))),
                  (QStringList{S("Номер точки"), S("X (північ), м"), S("Y (схід), м"), S("Лінія"),
                               S("Довжина лінії, м")}));
        ASSERT_EQ(printed.size(), rings.size());
        for (size_t r = 0; r < rings.size(); ++r) {
            SCOPED_TRACE(testing::Message() << "ring " << r);
            const TRing& ring = rings[r];
            ASSERT_EQ(printed[r].Nodes.size(), ring.size());
            double sum = 0;
            for (size_t i = 0; i < ring.size(); ++i) {
                const auto& next = ring[(i + 1) % ring.size()];
                const double side = std::hypot(next.first - ring[i].first, next.second - ring[i].second);
                EXPECT_NEAR(printed[r].Nodes[i][0], ring[i].first, 0.0051);
                EXPECT_NEAR(printed[r].Nodes[i][1], ring[i].second, 0.0051);
                EXPECT_NEAR(printed[r].Nodes[i][2], side, 0.0051) << "side " << i;
                sum += printed[r].Nodes[i][2];
            }
            // The ring's length as printed against the manifest's figure; the printed sides added up (each
            // rounded to the centimetre) within a centimetre of it.
            EXPECT_NEAR(printed[r].Total, perimeters[r], 0.0051);
            EXPECT_NEAR(sum, perimeters[r], 0.01 + 1e-6);
            std::printf("%s, ring %zu: printed %.2f, sides added %.2f, manifest %.4f\n", c.name, r,
                        printed[r].Total, sum, perimeters[r]);
            const bool outer = r < c.parcels.size();
            EXPECT_EQ(printed[r].TotalTitle, outer ? S("Периметр") : S("Довжина внутрішньої межі"));
        }
        if (rings.size() == 1) {
            EXPECT_TRUE(printed[0].Title.isEmpty());
        }
        if (c.parcels.size() == 2) {
            EXPECT_EQ(printed[0].Title, S("Частина 1, зовнішня межа"));
            EXPECT_EQ(printed[1].Title, S("Частина 2, зовнішня межа"));
        }
        if (rings.size() > c.parcels.size()) {
            EXPECT_EQ(printed[0].Title, S("Зовнішня межа"));
            EXPECT_EQ(printed.back().Title, S("Внутрішня межа"));
        }
        // Lines run to the next node of the same ring; the last one closes the ring.
        const int first = printed.back().Lines.first().section(QChar(u'–'), 0, 0).toInt();
        EXPECT_EQ(printed.back().Lines.last().section(QChar(u'–'), 1, 1).toInt(), first);

        // The drawing, checked against the catalogue beside it: inside its frame a text for every node
        // number and one for every side length, as the catalogue prints them.
        const QRectF frameMm = PlanSheetForPage(QSizeF(kPlanPictureWidthMm, kPlanPictureHeightMm)).FrameMm;
        const double pxPerMm = 96 / 25.4;
        const QStringList drawn = SvgTextsInside(
            doc.EntryBytes(kPlanSvgEntry), QRectF(frameMm.topLeft() * pxPerMm, frameMm.size() * pxPerMm));
        QStringList wanted;
        for (const TPrintedRing& ring : printed) {
            for (const QString& line : ring.Lines) {
                const QString node = line.section(QChar(u'–'), 0, 0);
                if (!wanted.contains(node)) wanted << node;
            }
            wanted << ring.Sides;
        }
        for (const QString& text : wanted)
            EXPECT_GE(drawn.count(text), wanted.count(text))
                << "\"" << text.toStdString()
                << "\" on the plan; drawn: " << drawn.join(S(" | ")).toStdString();
        QFile::remove(out);
    }
}

// The plan cannot be drawn: the document is still written, right in everything else, and says why where
// the plan would be; the final message says it too.
TEST(PlanSection, APlotWhoseExchangeFileCannotBeReachedGetsTheReasonInItsPlace) {
    QTemporaryDir dir;
    WriteBytes(dir.filePath(S("broken.xml")), "<UkrainianCadastralExchangeFile><InfoPart>");
    WriteBytes(dir.filePath(S("other.xml")), "<?xml version=\"1.0\"?><Other/>");
    const struct {
        const char* name;
        QString file;
        const char* reason;
    } cases[] = {
        {"no file", QString(), "у даних ділянки не вказано файл обміну"},
        {"a file that is gone", dir.filePath(S("gone.xml")), "не знайдено"},
        {"not XML", dir.filePath(S("broken.xml")), "не прочитано"},
        {"another document", dir.filePath(S("other.xml")), "UkrainianCadastralExchangeFile"},
        {"a file of three parcels without the plot's", TestDataPath(S("exchange/three-neighbours.xml")),
         "кілька ділянок, і жодна не має кадастрового номера ділянки \"0521010100:01:001:0123\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TPlotRecord plot{{&TPlotRecord::File, c.file},
                               {&TPlotRecord::Cadnum, S("0521010100:01:001:0123")}};
        const QString out = dir.filePath(S("ТД.odt"));
        const TGenerationResult r = BuildPlanDocument(plot, out);
        ASSERT_EQ(r.kind, TGenerationResult::Done) << r.Message.toStdString();
        ASSERT_EQ(r.PlanProblems.size(), 1);
        EXPECT_TRUE(r.PlanProblems.first().startsWith(S("План ділянки не побудовано: ")));
        EXPECT_TRUE(r.PlanProblems.first().contains(S(c.reason))) << r.PlanProblems.first().toStdString();
        EXPECT_EQ(r.Message, S("Завершено підготовку.\r") + r.PlanProblems.first());

        TOdfDocument doc;
        ASSERT_TRUE(doc.Load(out));
        const QString text = doc.PlainText(true);
        EXPECT_TRUE(text.contains(r.PlanProblems.first())) << text.toStdString();
        EXPECT_FALSE(text.contains(kPlanMarker) || text.contains(kCatalogueMarker));
        EXPECT_TRUE(text.contains(S("0521010100:01:001:0123"))); // the section's own placeholders
        EXPECT_FALSE(doc.EntryNames().contains(kPlanSvgEntry));
        EXPECT_FALSE(doc.EntryNames().contains(kPlanPngEntry));
        QFile::remove(out);
    }
}

// The exchange file's own texts go into the catalogue: one that spells a marker is printed as it is, once,
// and the section is still finished (the markers are counted before anything is put in their place).
TEST(PlanSection, AMarkerSpelledByTheExchangeFileIsPrintedNotFilled) {
    QTemporaryDir dir;
    QByteArray xml = ReadBytes(TestDataPath(S("exchange/parcel-6-vertices.xml")));
    const QByteArray sc63 = "<SC63>\n          <X/>\n        </SC63>";
    ASSERT_TRUE(xml.contains(sc63));
    xml.replace(sc63, S("<Local>{КАТАЛОГ_КООРДИНАТ} {ПЛАН_ДІЛЯНКИ}</Local>").toUtf8());
    const QString file = dir.filePath(S("local.xml"));
    WriteBytes(file, xml);
    const QString out = dir.filePath(S("ТД.odt"));
    const TGenerationResult r = BuildPlanDocument(TPlotRecord{{&TPlotRecord::File, file}}, out);
    ASSERT_EQ(r.kind, TGenerationResult::Done) << r.Message.toStdString();
    EXPECT_TRUE(r.PlanProblems.isEmpty()) << r.PlanProblems.join(u'\n').toStdString();
    TOdfDocument doc;
    ASSERT_TRUE(doc.Load(out));
    const QString text = doc.PlainText(true);
    EXPECT_EQ(text.count(S("Система координат: місцева ({КАТАЛОГ_КООРДИНАТ} {ПЛАН_ДІЛЯНКИ})")), 1)
        << text.toStdString();
    EXPECT_EQ(text.count(S("Довжина лінії, м")), 1);
}

// The program draws the documentation's plan in the map's styles of its settings file, as its map and the
// plan it exports from the map.
TEST(PlanSection, ThePlanIsDrawnInTheStylesOfTheJob) {
    QTemporaryDir dir;
    const TPlotRecord plot{{&TPlotRecord::File, TestDataPath(S("exchange/parcel-6-vertices.xml"))}};
    TXmlStyles styles = BuiltInXmlStyles();
    styles.StyleOcDilanka.RegionBorderColor = MapRgb(1, 2, 3);
    for (const bool own : {false, true}) {
        SCOPED_TRACE(own ? "styles of the settings" : "built-in styles");
        const QString out = dir.filePath(own ? S("own.odt") : S("built-in.odt"));
        const TGenerationResult r = own ? BuildPlanDocument(plot, out, styles) : BuildPlanDocument(plot, out);
        ASSERT_EQ(r.kind, TGenerationResult::Done) << r.Message.toStdString();
        TOdfDocument doc;
        ASSERT_TRUE(doc.Load(out));
        const QByteArray svg = doc.EntryBytes(S("Pictures/plan.svg"));
        ASSERT_FALSE(svg.isEmpty());
        EXPECT_EQ(svg.contains("#010203"), own);
    }
}

TEST(PlanSection, CatalogueRowsNameTheRingsAndCloseEachRing) {
    // Two parts and a hole: the outer rings come first, then the inner one.
    std::vector<TCatalogueRow> rows;
    auto add = [&](int ring, bool inner, int node, double x, double y, double side) {
        rows.push_back({ring, inner, node, x, y, side});
    };
    add(0, false, 1, 10, 20, 3.004);
    add(0, false, 2, 13, 20, 4.0);
    add(0, false, 3, 13, 24, 5.0);
    add(1, false, 4, 100, 200, 1.005);
    add(1, false, 5, 101, 200, 1.0);
    add(1, false, 1, 101, 201, 1.414); // a node shared with the first part keeps its number
    add(2, true, 6, -0.001, 5, 2);
    add(2, true, 7, 2, 5, 2);
    const std::vector<TCatalogueLine> lines = CatalogueLines(rows);
    QStringList shown;
    for (const TCatalogueLine& l : lines)
        shown << (l.kind == TCatalogueLine::NodeRow
                      ? l.Node + S(" ") + l.X + S(" ") + l.Y + S(" ") + l.Line + S(" ") + l.Length
                      : l.Title + S(" ") + l.Length);
    EXPECT_EQ(shown,
              (QStringList{S("Частина 1, зовнішня межа "), S("1 10,00 20,00 1–2 3,00"),
                           S("2 13,00 20,00 2–3 4,00"), S("3 13,00 24,00 3–1 5,00"), S("Периметр 12,00"),
                           S("Частина 2, зовнішня межа "), S("4 100,00 200,00 4–5 1,00"),
                           S("5 101,00 200,00 5–1 1,00"), S("1 101,00 201,00 1–4 1,41"), S("Периметр 3,42"),
                           S("Внутрішня межа "), S("6 0,00 5,00 6–7 2,00"), S("7 2,00 5,00 7–6 2,00"),
                           S("Довжина внутрішньої межі 4,00")}))
        << shown.join(S(" | ")).toStdString();
}

// LibreOffice opens the document with the plan and shows the drawing: the first page of the PDF of a
// document of the plan section alone has the boundary's red on it; the text holds the catalogue.
TEST(PlanSection, LibreOfficeConvertsTheDocumentWithThePlan) {
    if (FindOfficeProgram().isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir dir;
    const TPlotRecord plot{{&TPlotRecord::File, TestDataPath(S("exchange/parcel-with-hole-cp1251.xml"))},
                           {&TPlotRecord::Cadnum, S("4624280900:01:020:0017")}};
    const QString odt = dir.filePath(S("plan.odt"));
    const TGenerationResult r = BuildPlanDocument(plot, odt);
    ASSERT_EQ(r.kind, TGenerationResult::Done) << r.Message.toStdString();

    QString error;
    const QString pdf = ConvertDocument(odt, S("pdf"), dir.path(), &error);
    ASSERT_FALSE(pdf.isEmpty()) << error.toStdString();
    EXPECT_TRUE(ReadBytes(pdf).startsWith("%PDF"));
    const QString txt = ConvertDocument(odt, S("txt:Text (encoded):UTF8"), dir.path(), &error);
    ASSERT_FALSE(txt.isEmpty()) << error.toStdString();
    const QString text = QString::fromUtf8(ReadBytes(txt));
    EXPECT_TRUE(text.contains(S("КАТАЛОГ КООРДИНАТ")));
    EXPECT_TRUE(text.contains(S("5433372,84"))) << text.toStdString(); // the first node's X

    // The PDF's first page as a picture (poppler's pdftoppm).
    const QString pdftoppm = QStandardPaths::findExecutable(S("pdftoppm"));
    if (pdftoppm.isEmpty()) GTEST_SKIP() << "pdftoppm is not installed: the page is not looked at";
    QProcess render;
    render.start(pdftoppm, {S("-f"), S("1"), S("-l"), S("1"), S("-r"), S("50"), S("-png"), pdf,
                            dir.filePath(S("page"))});
    ASSERT_TRUE(render.waitForFinished(60000));
    const QStringList pages = QDir(dir.path()).entryList({S("page*.png")}, QDir::Files);
    ASSERT_EQ(pages.size(), 1);
    const QString png = dir.filePath(pages.first());
    QImage page(png);
    ASSERT_FALSE(page.isNull());
    int red = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 100 && c.blue() < 100) ++red;
        }
    EXPECT_GT(red, 50) << "the plot's boundary on the first page";
}
