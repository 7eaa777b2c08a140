/*
 * Implements a command-line converter for coordinate files. RunCoordTool sends any --plan call to
 * RunPlanCommand and otherwise parses the options with ParseOptions. After help and version, a
 * gpkg or dxf target goes to RunGisExport. Every other input is read by ReadInput into objects and
 * named nodes. With --to-wgs84 each node becomes a line of latitude and longitude; otherwise
 * ExportObjects renders the objects in the chosen layout. The result goes to io.Out or through
 * WriteFileAtomic, and each path returns one of the CoordTool status codes with its text in
 * io.Error.
 */
#include "mapexchange/CoordTool.h"
#include "mapexchange/GisExport.h"
#include "mapexchange/PlotPlan.h"

#include "common/CodePage.h"
#include "common/Files.h"
#include "common/GlobalVar.h"
#include "common/Messages.h"
#include "common/NumberFormat.h"
#include "exchange/ExchangeDocument.h"
#include "exchange/ExchangePaths.h"
#include "map/CoordTransform.h"
#include "map/CoordinateFormats.h"
#include "mapexchange/ExchangeLayers.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Filled by ParseOptions. Zone 0 means the zone is taken from each coordinate, and an empty
// Profile means the saved profile section.
struct TOptions {
    QString From; // auto, xy, nxy, x_y, n_x_y, json, in4, xml
    QString To = QStringLiteral("xy");
    QString Output; // empty: the standard output
    bool ToWgs84 = false;
    QString Profile;
    int Zone = 0;
    QString Profiles;
    QString Input;
    bool Help = false;
    bool Version = false;
};

// Output layouts by --to name. ExportObjects is given o.To lowercased, so "XY" matches "xy".
const struct {
    const char* name;
    TCoordExport layout;
} kLayouts[] = {{"xy", TCoordExport::XSemicolonY},
                {"nxy", TCoordExport::NumberXY},
                {"yx", TCoordExport::YSemicolonX},
                {"zyx", TCoordExport::ZNumberYX},
                {"parts", TCoordExport::PartsNumberXY}};

// Text input layouts by --from name, matched against FormatOf's lowercased result.
const struct {
    const char* name;
    int layout;
} kTextLayouts[] = {{"auto", CoordLayoutAuto},
                    {"xy", CoordLayoutXY},
                    {"nxy", CoordLayoutNameXY},
                    {"x_y", CoordLayoutXSpaceY},
                    {"n_x_y", CoordLayoutNameXSpaceY}};

// Returns the first problem found, or an empty text. An option taking a value consumes the next
// argument. A lone "-" is the input meaning the standard input, and a second input is refused.
// Example: "--zone 3 pts.txt" gives Zone 3 and Input "pts.txt", while "--zone 8" is refused.
QString ParseOptions(const QStringList& args, TOptions* o) {
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args[i];
        // Advancing i here keeps the value from being read as the input file.
        auto value = [&](QString* target) {
            if (i + 1 >= args.size()) return false;
            *target = args[++i];
            return true;
        };
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            o->Help = true;
        } else if (a == QLatin1String("--version")) {
            o->Version = true;
        } else if (a == QLatin1String("--to-wgs84")) {
            o->ToWgs84 = true;
        } else if (a == QLatin1String("--from")) {
            if (!value(&o->From)) return QStringLiteral("Після --from потрібен формат.");
        } else if (a == QLatin1String("--to")) {
            if (!value(&o->To)) return QStringLiteral("Після --to потрібен формат.");
        } else if (a == QLatin1String("-o") || a == QLatin1String("--output")) {
            if (!value(&o->Output)) return QStringLiteral("Після %1 потрібна назва файлу.").arg(a);
        } else if (a == QLatin1String("--profile")) {
            if (!value(&o->Profile)) return QStringLiteral("Після --profile потрібна назва профілю.");
        } else if (a == QLatin1String("--profiles")) {
            if (!value(&o->Profiles)) return QStringLiteral("Після --profiles потрібна назва файлу.");
        } else if (a == QLatin1String("--zone")) {
            QString z;
            if (!value(&z)) return QStringLiteral("Після --zone потрібен номер зони.");
            bool ok = false;
            o->Zone = z.toInt(&ok);
            // Zone must be an integer from 1 to 7; "3a" fails toInt and is refused too.
            if (!ok || o->Zone < 1 || o->Zone > 7)
                return QStringLiteral("Номер зони має бути від 1 до 7: \"%1\".").arg(z);
        } else if (a.startsWith(QLatin1Char('-')) && a != QLatin1String("-")) {
            return QStringLiteral("Невідомий параметр \"%1\". Довідка: zemlyar-coord --help").arg(a);
        } else {
            if (!o->Input.isEmpty()) return QStringLiteral("Потрібен один вхідний файл.");
            o->Input = a;
        }
    }
    // Help and version need no input file.
    if (o->Help || o->Version) return QString();
    if (o->Input.isEmpty())
        return QStringLiteral("Не вказано вхідний файл (або \"-\"). Довідка: zemlyar-coord --help");
    return QString();
}

// A node with its name when the format has one.
struct TNamedNode {
    QString Name;
    TMapPoint Point; // map x = easting, map y = northing
};

struct TInput {
    std::vector<TImportedObject> Objects;
    std::vector<TNamedNode> Nodes; // for the conversion
    QString Note;                  // what the reader skipped, for the standard error stream
};

// An explicit --from wins, lowercased. Otherwise the extension decides: "a.GeoJSON" gives json and
// "a.txt" gives auto. The standard input "-" has no suffix, so it is auto unless --from is given.
QString FormatOf(const TOptions& o) {
    if (!o.From.isEmpty()) return o.From.toLower();
    const QString ext = QFileInfo(o.Input).suffix().toLower();
    if (ext == QLatin1String("json") || ext == QLatin1String("geojson")) return QStringLiteral("json");
    if (ext == QLatin1String("in4")) return QStringLiteral("in4");
    if (ext == QLatin1String("xml")) return QStringLiteral("xml");
    return QStringLiteral("auto");
}

// Every Point under InfoPart\MetricInfo\PointInfo becomes one node of a single point object, with
// its UIDP as the node name. A file without PointInfo succeeds with no objects.
bool ReadExchangePoints(const QByteArray& bytes, const QString& name, TInput* in, QString* error) {
    ExchangeDocument doc;
    if (const TStatus loaded = doc.LoadFromBytes(bytes, name); !loaded) {
        *error = loaded.Error().isEmpty() ? QStringLiteral("Файл не є обмінним файлом XML.") : loaded.Error();
        return false;
    }
    const pugi::xml_node info = FindNodeAtPath(doc.DocumentElement(), {},
                                               SplitPath(QStringLiteral("InfoPart\\MetricInfo\\PointInfo")));
    TImportedObject all;
    all.Type = TFeatureType::Point;
    TMapPoints nodes;
    int position = 0;
    if (info)
        for (pugi::xml_node child : info.children()) {
            if (child.type() != pugi::node_element) continue;
            // position counts every element child, not only Point, so the number in an error is
            // the element's place in the list.
            ++position;
            if (std::strcmp(child.name(), "Point") != 0) continue;
            TNamedNode n;
            QString why;
            n.Name = ElementText(child.child("UIDP")).trimmed();
            // Y is stored as map x (easting) and X as map y (northing).
            if (!ParseCoordinateValue(ElementText(child.child("Y")), &n.Point.x, &why) ||
                !ParseCoordinateValue(ElementText(child.child("X")), &n.Point.y, &why)) {
                *error = kMsgReadPoint + QString::number(position) + QStringLiteral(": ") + why;
                return false;
            }
            in->Nodes.push_back(n);
            nodes.push_back(n.Point);
            all.NodeNames << n.Name;
        }
    if (!nodes.empty()) {
        all.Parts.push_back(nodes);
        in->Objects.push_back(all);
    }
    return true;
}

// Returns CoordToolOk, CoordToolFileError for reading problems, or CoordToolNotUnderstood for
// content problems, with io.Error set. XML input fills in->Nodes itself; every other format fills
// the nodes from the objects at the end.
int ReadInput(const TOptions& o, TCoordToolIo& io, TInput* in) {
    QByteArray bytes;
    const bool fromStdin = o.Input == QLatin1String("-");
    // Coordinate files (not the exchange file, which has a bound of its own) are read whole: at most
    // kGeoJsonMaxBytes. Only a regular file is read by name: a device or a pipe may never end.
    const bool bounded = FormatOf(o) != QLatin1String("xml");
    bool ok = false;
    bool tooLarge = false;
    if (fromStdin) {
        // An io without a ReadInput function counts as a failed read.
        ok = io.ReadInput && io.ReadInput(&bytes);
        tooLarge = ok && bounded && bytes.size() > kGeoJsonMaxBytes;
    } else {
        // The exchange file is read with no bound here.
        const TBoundedRead read =
            ReadRegularFile(o.Input, bounded ? kGeoJsonMaxBytes : std::numeric_limits<qint64>::max(), &bytes);
        if (read == TBoundedRead::NotAFile) {
            io.Error = CoordinateFileNotAFile(o.Input);
            return CoordToolFileError;
        }
        ok = read == TBoundedRead::Ok;
        tooLarge = read == TBoundedRead::TooLarge;
    }
    if (tooLarge) {
        io.Error = CoordinateFileTooLarge(o.Input);
        return CoordToolFileError;
    }
    if (!ok) {
        io.Error =
            (FormatOf(o) == QLatin1String("in4") ? kCoordMsgNoAccess + o.Input + QLatin1Char('"')
                                                 : kCoordMsgCannotOpen + o.Input + QStringLiteral("\"."));
        return CoordToolFileError;
    }
    // The decoder is stateless, so any invalid UTF-8 sequence makes the whole input decode as
    // CP1251 instead.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError()) text = FromCp1251(bytes);
    // A leading byte-order mark is dropped so it cannot stick to the first value.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);

    const QString format = FormatOf(o);
    // Only the XML reader needs the raw bytes; the others read the decoded text.
    if (format != QLatin1String("xml")) bytes = QByteArray(); // read from the text only
    QString error;
    bool read = false;
    if (format == QLatin1String("json")) {
        read = ReadGeoJsonText(text, &in->Objects, &error, &in->Note);
        // The input's name is put into the reader's cannot-open message, where it stands empty
        // between the quotes.
        error.replace(kCoordMsgCannotOpen + QStringLiteral("\""),
                      kCoordMsgCannotOpen + o.Input + QLatin1Char('"'));
    } else if (format == QLatin1String("in4")) {
        read = ReadIn4Text(text, &in->Objects, &error, nullptr, &in->Note);
    } else if (format == QLatin1String("xml")) {
        read = ReadExchangePoints(bytes, o.Input, in, &error);
        // Returns here because ReadExchangePoints has already filled the nodes; the loop at the
        // end would add them a second time.
        if (read) return CoordToolOk;
    } else {
        int layout = -1;
        for (const auto& t : kTextLayouts)
            if (format == QLatin1String(t.name)) layout = t.layout;
        // FormatOf never returns an unknown name from an extension, so this case arises only from
        // --from.
        if (layout < 0) {
            io.Error = QStringLiteral("Невідомий вхідний формат \"%1\".").arg(o.From);
            return CoordToolNotUnderstood;
        }
        std::vector<TCoordTextPair> pairs;
        read = ReadCoordinateLines(SplitTextLines(text), layout, TCoordTextSource::File, &pairs, &error);
        if (read) {
            std::vector<TMapPoint> points;
            for (const TCoordTextPair& p : pairs) {
                points.push_back(p.Point);
                // Pairs whose x is 0 or -99999 still go into the rings but are left out of the
                // nodes for the conversion.
                if (p.Point.x != 0.0 && p.Point.x != -99999.0) in->Nodes.push_back({p.Name, p.Point});
            }
            TImportedObject object;
            QString why;
            // The WGS-84 output uses only the nodes, so no rings are built.
            if (o.ToWgs84) return CoordToolOk; // points only: the rings do not matter
            if (!BuildRingsFromPairs(points, &object.Parts, &why)) {
                io.Error = CommandFailureText(kCoordMsgNewObject, why);
                return CoordToolNotUnderstood;
            }
            // With no parts no object is added, and RunCoordTool then reports that nothing was
            // found.
            if (!object.Parts.empty()) in->Objects.push_back(object);
            return CoordToolOk;
        }
    }
    if (!read) {
        io.Error = error;
        return CoordToolNotUnderstood;
    }
    // k runs across all parts of an object, so names are taken in one sequence; value() gives an
    // empty name past the end. Example: rings of 4 and 3 points use names 0 to 6, and the first
    // node of the second ring takes name 4.
    for (const TImportedObject& obj : in->Objects)
        for (size_t r = 0, k = 0; r < obj.Parts.size(); ++r)
            for (const TMapPoint& p : obj.Parts[r]) {
                in->Nodes.push_back({obj.NodeNames.value(static_cast<int>(k)), p});
                ++k;
            }
    return CoordToolOk;
}

// A JSON string: quote, backslash and every control character escaped.
QByteArray JsonText(const QString& s) {
    QString t;
    t.reserve(s.size() + 2);
    for (const QChar c : s) {
        switch (c.unicode()) {
        case '"':
            t += QStringLiteral("\\\"");
            break;
        case '\\':
            t += QStringLiteral("\\\\");
            break;
        case '\n':
            t += QStringLiteral("\\n");
            break;
        case '\r':
            t += QStringLiteral("\\r");
            break;
        case '\t':
            t += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                t += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                t += c;
        }
    }
    return '"' + t.toUtf8() + '"';
}

// known is false only for a name that is neither json nor in kLayouts. For json, a single object
// becomes its bare geometry. Several objects become a FeatureCollection whose properties list the
// named values, then the plain values as PARAM1, PARAM2, and so on.
QByteArray ExportObjects(const std::vector<TImportedObject>& objects, const QString& to, bool* known) {
    *known = true;
    if (to == QLatin1String("json")) {
        if (objects.size() == 1) return CoordinatesGeoJson(objects.front().Parts);
        QByteArray t = "{\"type\":\"FeatureCollection\",\"features\":[";
        for (size_t i = 0; i < objects.size(); ++i) {
            if (i) t += ',';
            QByteArray geometry = CoordinatesGeoJson(objects[i].Parts);
            t += "{\"type\":\"Feature\",\"geometry\":" + geometry + ",\"properties\":{";
            QList<QPair<QString, QString>> values = objects[i].NamedValues;
            for (int v = 0; v < objects[i].Values.size(); ++v)
                values << qMakePair(QStringLiteral("PARAM%1").arg(v + 1), objects[i].Values[v]);
            for (int v = 0; v < values.size(); ++v)
                t += (v ? "," : "") + JsonText(values[v].first) + ':' + JsonText(values[v].second);
            t += "}}";
        }
        return t + "]}";
    }
    for (const auto& l : kLayouts)
        if (to == QLatin1String(l.name)) {
            // Object by object into one text: a file of millions of nodes is written in memory of the
            // order of its own size.
            QByteArray text;
            for (size_t i = 0; i < objects.size(); ++i) {
                // Objects are separated by CRLF, and the text always ends with one.
                if (i > 0) text += "\r\n";
                text += CoordinatesClipboardBytes(objects[i].Parts, l.layout);
            }
            return text + "\r\n";
        }
    *known = false;
    return {};
}

// --to gpkg|dxf: the map's layers of an exchange file.
int RunGisExport(const TOptions& o, TGisFormat format, TCoordToolIo& io) {
    // The output must be a named file; an empty name or "-" is refused.
    if (o.Output.isEmpty() || o.Output == QLatin1String("-")) {
        io.Error = QStringLiteral("Для --to %1 потрібна назва файлу: -o ФАЙЛ.").arg(o.To.toLower());
        return CoordToolNotUnderstood;
    }
    bool ok = false;
    // The standard input is not read here: "-" leaves ok false, which gives the cannot-open error.
    const QByteArray bytes = o.Input == QLatin1String("-") ? QByteArray() : ReadFileBytes(o.Input, &ok);
    if (!ok) {
        io.Error = kCoordMsgCannotOpen + o.Input + QStringLiteral("\".");
        return CoordToolFileError;
    }
    ExchangeDocument doc;
    if (const TStatus loaded = doc.LoadFromBytes(bytes, o.Input); !loaded) {
        io.Error =
            loaded.Error().isEmpty() ? QStringLiteral("Файл не є обмінним файлом XML.") : loaded.Error();
        return CoordToolNotUnderstood;
    }
    std::vector<TGisLayer> layers;
    QString why;
    if (!GisLayersOfFile(doc.DocumentElement(), &layers, &why)) {
        io.Error = why;
        return CoordToolNotUnderstood;
    }
    TGisCrs crs;
    crs.Wgs84 = o.ToWgs84;
    crs.Zone = o.Zone;
    crs.Profile = DefaultSk63ProfileTexts();
    const QString file = o.Profiles.isEmpty() ? io.ProfileFile : o.Profiles;
    const QString section = o.Profile.isEmpty() ? kProfileSaved : o.Profile;
    // When the profile section cannot be read, the defaults stay and only a profile named by
    // --profile is refused. A missing saved profile is passed over silently.
    if (!ReadSk63Profile(file, section, &crs.Profile) && !o.Profile.isEmpty()) {
        io.Error = QStringLiteral("Профіль \"%1\" відсутній у файлі \"%2\".").arg(o.Profile, file);
        return CoordToolNotUnderstood;
    }
    if (!WriteGisFile(o.Output, format, layers, crs, &why)) {
        io.Error = why;
        return CoordToolFileError;
    }
    // Without --zone, the message shows the zone GisZoneOf finds in the layers; zero is reported
    // as no coordinate system.
    const int zone = crs.Zone > 0 ? crs.Zone : GisZoneOf(layers);
    io.Out = QStringLiteral("Записано: %1 (об'єктів: %2; %3)\n")
                 .arg(o.Output)
                 .arg(GisFeatureCount(layers))
                 .arg(crs.Wgs84 ? QStringLiteral("WGS-84")
                      : zone    ? QStringLiteral("СК-63, зона %1").arg(zone)
                                : QStringLiteral("без системи координат"))
                 .toUtf8();
    return CoordToolOk;
}

} // namespace

QString CoordToolHelpText() {
    return QStringLiteral(
        "zemlyar-coord: перетворення файлів координат.\n"
        "\n"
        "  zemlyar-coord [--from ФОРМАТ] [--to ВИГЛЯД] [-o ФАЙЛ] ФАЙЛ|-\n"
        "  zemlyar-coord --to-wgs84 [--profile НАЗВА] [--zone N] [--profiles ФАЙЛ] ФАЙЛ|-\n"
        "  zemlyar-coord --plan ФАЙЛ.xml --out ПЛАН.svg|.pdf|.png [--scale N]\n"
        "  zemlyar-coord --to gpkg|dxf -o ФАЙЛ [--to-wgs84 [--profile НАЗВА] [--zone N]] ФАЙЛ.xml\n"
        "\n"
        "--to gpkg|dxf: шари карти обмінного файлу (ділянка, суміжники, оціночні райони,\n"
        "природно-сільськогосподарські райони, агрогрупи, територіальна зона, номери вузлів\n"
        "і довжини сторін) з їх атрибутами у GeoPackage або DXF; x - схід, y - північ.\n"
        "Система координат шарів - зона СК-63 файлу з параметрами профілю googleprofile.dat;\n"
        "з --to-wgs84 - WGS-84 (EPSG:4326), вузли перераховані перетворенням програми.\n"
        "\n"
        "--plan: план ділянки з обмінного файлу XML (межа з номерами вузлів і довжинами\n"
        "сторін, суміжники, оціночні райони, агрогрупи і зона, масштабна лінійка, напрям на\n"
        "північ, система координат) у SVG, PDF або PNG (300 dpi) на аркуші A4; масштаб\n"
        "1:N (--scale N) або найбільший з 1:500, 1:1000, 1:2000, 1:5000 ..., у якому\n"
        "ділянка вміщується.\n"
        "\n"
        "Вхідні формати (--from; без нього - за розширенням файлу):\n"
        "  auto   текст, формат визначається за першим рядком (типово)\n"
        "  xy     текст \"Х,У\"        nxy    текст \"Ім'я,Х,У\"\n"
        "  x_y    текст \"Х У\"        n_x_y  текст \"Ім'я Х У\"\n"
        "  json   GeoJSON (.json, .geojson)\n"
        "  in4    обмінний файл IN4 (.in4)\n"
        "  xml    точки обмінного файлу XML (.xml)\n"
        "\n"
        "Вигляд результату (--to):\n"
        "  xy     X; Y               nxy    №,X,Y\n"
        "  yx     Y; X (як у ХМЛ)    zyx    z№ Y X 0\n"
        "  parts  №,X,Y з рядком nextpart перед кожною наступною частиною\n"
        "  json   GeoJSON\n"
        "\n"
        "--to-wgs84: кожна точка (перше значення - Y з номером зони попереду, друге - X,\n"
        "як у обмінних файлах) виводиться окремим рядком: назва (коли є), широта і довгота\n"
        "WGS-84 у градусах з 9 знаками, через табуляцію. Параметри переходу - профіль файлу\n"
        "googleprofile.dat з папки програми (\"сохраненный профиль\", або --profile НАЗВА);\n"
        "зона - за першою цифрою Y, або --zone N.\n"
        "\n"
        "  -h, --help   ця довідка\n"
        "  --version    версія програми\n"
        "\n"
        "Код завершення: 0 - готово; 1 - файл прочитано, але не зрозуміло; 2 - файл не\n"
        "вдалося прочитати або записати. Що пропущено (вузли IN4 з нечитаними координатами,\n"
        "точки й лінії у файлі GeoJSON з полігонами), названо у потоці помилок.\n");
}

// A --plan anywhere sends the whole call to RunPlanCommand, which refuses any other option.
bool IsPlanCommand(const QStringList& arguments) {
    return arguments.contains(QStringLiteral("--plan"));
}

// Parses its own arguments, and every refusal here returns CoordToolFileError. A scale of 0 (no
// --scale) is passed on to WritePlotPlan unchanged. An option given last without its value falls
// through to the unknown-parameter branch.
int RunPlanCommand(const QStringList& arguments, TCoordToolIo& io) {
    QString file, out;
    int scale = 0;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (a == QLatin1String("--plan") && hasValue) {
            file = arguments[++i];
        } else if ((a == QLatin1String("--out") || a == QLatin1String("-o")) && hasValue) {
            out = arguments[++i];
        } else if (a == QLatin1String("--scale") && hasValue) {
            bool ok = false;
            scale = arguments[++i].toInt(&ok);
            // Example: "--scale 0", "--scale -5" and "--scale 2k" are all refused; the refusal
            // quotes the given text.
            if (!ok || scale <= 0 || scale > 10000000) {
                io.Error = QStringLiteral("Масштаб --scale має бути цілим числом від 1 до 10000000: %1.")
                               .arg(arguments[i]);
                return CoordToolFileError;
            }
        } else {
            io.Error = QStringLiteral("Невідомий параметр: %1\rzemlyar-coord --plan ФАЙЛ.xml --out "
                                      "ПЛАН.svg|.pdf|.png [--scale N]")
                           .arg(a);
            return CoordToolFileError;
        }
    }
    if (file.isEmpty() || out.isEmpty()) {
        io.Error = QStringLiteral("Потрібні --plan ФАЙЛ.xml і --out ПЛАН.svg|.pdf|.png.");
        return CoordToolFileError;
    }
    QString why;
    TPlanSheet sheet;
    if (!WritePlotPlan(file, out, scale, &why, &sheet)) {
        io.Error = why;
        return CoordToolFileError;
    }
    // sheet.Scale is the scale WritePlotPlan reports for the sheet it wrote.
    io.Out = QStringLiteral("План записано: %1 (масштаб 1:%2)\n").arg(out).arg(sheet.Scale).toUtf8();
    return CoordToolOk;
}

int RunCoordTool(const QStringList& arguments, TCoordToolIo& io) {
    if (IsPlanCommand(arguments)) return RunPlanCommand(arguments, io);
    TOptions o;
    const QString problem = ParseOptions(arguments, &o);
    if (!problem.isEmpty()) {
        io.Error = problem;
        // Option problems are reported with the file-error status.
        return CoordToolFileError;
    }
    if (o.Help) {
        io.Out = CoordToolHelpText().toUtf8();
        return CoordToolOk;
    }
    if (o.Version) {
        io.Out = (QStringLiteral("zemlyar-coord ") + kAppVersion + QLatin1Char('\n')).toUtf8();
        return CoordToolOk;
    }
    TGisFormat gis;
    // A gpkg or dxf target skips ReadInput entirely and reads the exchange file in RunGisExport.
    if (GisFormatFromName(o.To, &gis)) return RunGisExport(o, gis, io);
    TInput in;
    const int status = ReadInput(o, io, &in);
    if (status != CoordToolOk) return status;
    // The objects read are written; what the reader skipped is said beside them.
    io.Error = in.Note;

    QByteArray out;
    if (o.ToWgs84) {
        const QString file = o.Profiles.isEmpty() ? io.ProfileFile : o.Profiles;
        TSk63ProfileTexts texts = DefaultSk63ProfileTexts();
        const QString section = o.Profile.isEmpty() ? kProfileSaved : o.Profile;
        // As in RunGisExport, only a profile named with --profile must exist.
        if (!ReadSk63Profile(file, section, &texts) && !o.Profile.isEmpty()) {
            io.Error = QStringLiteral("Профіль \"%1\" відсутній у файлі \"%2\".").arg(o.Profile, file);
            return CoordToolNotUnderstood;
        }
        for (const TNamedNode& n : in.Nodes) {
            // Without --zone, the zone is the millions part of Y. Example: 4312345.67 gives
            // floor(4.31) = 4, while 312345.67 gives 0 and is refused.
            const int zone = o.Zone > 0 ? o.Zone : static_cast<int>(std::floor(n.Point.x / 1000000.0));
            if (zone < 1 || zone > 7) {
                io.Error =
                    QStringLiteral("Координата Y %1 не має номера зони СК-63 (1-7) попереду; вкажіть --zone.")
                        .arg(FormatGeneral(n.Point.x));
                return CoordToolNotUnderstood;
            }
            TSk63Params params;
            QString why;
            // The parameters are built for each node, since nodes may lie in different zones.
            if (!Sk63ParamsFromTexts(texts, zone, &params, &why)) {
                io.Error = why;
                return CoordToolNotUnderstood;
            }
            const TGeoPoint g = Sk63ToWgs84(n.Point.x, n.Point.y, params);
            QString line;
            if (!n.Name.isEmpty()) line = n.Name + QLatin1Char('\t');
            // Each line is the name with a tab when there is one, then latitude and longitude with
            // 9 decimals separated by a tab.
            line += FormatDecimals(g.Latitude, 9) + QLatin1Char('\t') + FormatDecimals(g.Longitude, 9);
            out += line.toUtf8() + '\n';
        }
    } else {
        if (in.Objects.empty()) {
            // The reader's note, when there is one, follows the nothing-found text after a
            // carriage return.
            io.Error = in.Note.isEmpty() ? kCoordMsgNothingFound
                                         : kCoordMsgNothingFound + QLatin1Char('\r') + in.Note;
            return CoordToolNotUnderstood;
        }
        bool known = false;
        // Text layouts are matched in lowercase, so "--to NXY" selects nxy.
        out = ExportObjects(in.Objects, o.To.toLower(), &known);
        if (!known) {
            io.Error = QStringLiteral("Невідомий вигляд результату \"%1\".").arg(o.To);
            return CoordToolFileError;
        }
    }
    // An empty output name or "-" sends the result to the standard output.
    if (o.Output.isEmpty() || o.Output == QLatin1String("-")) {
        io.Out = out;
        return CoordToolOk;
    }
    QString why;
    // The output is written atomically, and a failure is reported with the no-access text naming
    // the output file.
    if (!WriteFileAtomic(o.Output, out, &why)) {
        io.Error = kCoordMsgNoAccess + o.Output + QLatin1Char('"');
        return CoordToolFileError;
    }
    return CoordToolOk;
}
