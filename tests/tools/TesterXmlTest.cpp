// The structure tester as the program runs it: build/program/testerxml <pass phrase> <file>.
#include "common/CodePage.h"
#include "exchange/StructureCheck.h"
#include "exchange/StructureTester.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kTester = QStringLiteral(ZEMLYAR_PROGRAM_DIR "/testerxml");

struct TRun {
    int exitCode = -1;
    QStringList log;
    QString out, err;
};

TRun RunTester(const QStringList& args, const QString& logPath) {
    QProcess p;
    p.start(kTester, args);
    EXPECT_TRUE(p.waitForFinished(120000)) << p.errorString().toStdString();
    TRun r;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    QFile f(logPath);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.isEmpty() || bytes.endsWith("\r\n"));
        for (const QString& line : FromCp1251(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            r.log << line;
    }
    return r;
}

// Checks a copy of the fixture so that the log lands in a temporary folder.
TRun Check(QTemporaryDir& dir, const QString& fixture) {
    const QString copy = dir.filePath(QFileInfo(fixture).fileName());
    QFile::remove(copy);
    EXPECT_TRUE(QFile::copy(fixture, copy));
    return RunTester({kTesterPassPhrase, copy}, copy + ".log");
}

// "line|element" of each finding as the program's jump resolves it.
QStringList Targets(const QStringList& log) {
    QStringList t;
    for (const QString& line : log) {
        const TFindingTarget target = ParseFinding(line);
        t << target.Location + "|" + target.ElementName;
    }
    t.sort();
    return t;
}

// The same for an independent validator on the official schema.
QStringList XmllintTargets(const QString& file) {
    QProcess p;
    p.start("xmllint", {"--noout", "--schema", TestDataPath("exchange/UAXML.xsd"), file});
    EXPECT_TRUE(p.waitForFinished(120000));
    static const QRegularExpression rx(
        QStringLiteral(R"(^.*?:(\d+): element \S+: Schemas validity error : Element '([^']+)')"));
    QStringList t;
    for (const QString& line : QString::fromUtf8(p.readAllStandardError()).split('\n')) {
        const QRegularExpressionMatch m = rx.match(line);
        if (m.hasMatch()) t << m.captured(1) + "|" + m.captured(2);
    }
    t.sort();
    return t;
}

TEST(TesterXml, RealFilesFindTheSameLinesAndElementsAsXmllint) {
    QTemporaryDir dir;
    for (const char* name : {"land-management-lease-sublease.xml", "land-management-placeholders-points.xml",
                             "land-management-placeholders.xml", "land-management-urban-4624280900.xml"}) {
        const QString fixture = TestDataPath(QStringLiteral("exchange/") + name);
        const TRun r = Check(dir, fixture);
        EXPECT_EQ(r.exitCode, 1) << name;
        ASSERT_FALSE(r.log.isEmpty()) << name;
        for (const QString& line : r.log)
            EXPECT_TRUE(line.startsWith("Стр№ ") && line.contains(" Елемент '")) << line.toStdString();
        // Boundary lines missing from the Polyline block are the tester's own findings beyond the schema
        // (these files keep their boundaries' references with an emptied Polyline block).
        QStringList schemaFindings;
        for (const QString& line : r.log)
            if (!line.contains("не знайдено у блоці Polyline")) schemaFindings << line;
        EXPECT_EQ(Targets(schemaFindings), XmllintTargets(fixture)) << name;
    }
}

TEST(TesterXml, GeneratedFilesAreValid) {
    QTemporaryDir dir;
    for (const char* name :
         {"parcel-6-vertices.xml", "parcel-with-hole-cp1251.xml", "three-neighbours.xml"}) {
        const TRun r = Check(dir, TestDataPath(QStringLiteral("exchange/") + name));
        EXPECT_EQ(r.exitCode, 0) << name;
        EXPECT_TRUE(r.log.isEmpty()) << name << ": " << r.log.join('\n').toStdString();
        EXPECT_TRUE(QFile::exists(dir.filePath(QString::fromUtf8(name) + ".log")))
            << "a log is always written";
    }
}

// A boundary naming a line the Polyline block does not have: the schema cannot tell, the map cannot draw it.
TEST(TesterXml, ABoundaryLineMissingFromThePolylineIsAFinding) {
    QTemporaryDir dir;
    const QString file = dir.filePath("dangling.xml");
    QByteArray text = ReadBytes(TestDataPath("exchange/parcel-6-vertices.xml"));
    const QByteArray line = "<ULID>3</ULID><FP>3</FP><TP>6</TP>";
    const qsizetype at = text.indexOf(line); // the parcel's boundary
    ASSERT_GE(at, 0);
    text.replace(at, line.size(), "<ULID>999</ULID><FP>3</FP><TP>6</TP>");
    WriteBytes(file, text);
    const int lineNo = int(text.left(at).count('\n')) + 1;
    const TRun r = RunTester({kTesterPassPhrase, file}, file + ".log");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.log, QStringList{QStringLiteral("Стр№ %1: Елемент 'ULID': лінію ULID=999 не знайдено у блоці "
                                                "Polyline.")
                                     .arg(lineNo)});
    // The jump goes to that line.
    EXPECT_EQ(ParseFinding(r.log.value(0)).Location, QString::number(lineNo));
}

// Beyond line 65535 a finding still names the line where its element starts (the line after it for an
// incomplete element), as below it: the element's text running on to later lines does not move it.
TEST(TesterXml, FindingsBeyondLine65535NameTheElementsOwnLine) {
    QTemporaryDir dir;
    const QString file = dir.filePath("long.xml");
    QByteArray text = ReadBytes(TestDataPath("exchange/parcel-6-vertices.xml"));
    const QByteArray root = "<UkrainianCadastralExchangeFile>";
    ASSERT_GE(text.indexOf(root), 0);
    text.insert(text.indexOf(root) + root.size(), QByteArray(70000, '\n'));
    // Each change: what it replaces (its first occurrence after the previous one), with what, and the line
    // of the finding relative to the changed element's start tag.
    const struct {
        QByteArray from, to;
        int lineAfterStart;
        QStringList findings;
    } changes[] = {
        {"<Area>", "<Area>stray\n", 0, {"Елемент 'Area' не може містити текст, лише вкладені елементи."}},
        {"<Lines>\n                      <Line><ULID>1</ULID><FP>1</FP><TP>2</TP></Line>\n"
         "                      <Line><ULID>2</ULID><FP>2</FP><TP>3</TP></Line>\n"
         "                      <Line><ULID>3</ULID><FP>3</FP><TP>6</TP></Line>\n"
         "                      <Line><ULID>4</ULID><FP>6</FP><TP>1</TP></Line>\n",
         "<Lines>\n<!-- none -->\n",
         1,
         {"Елемент 'Lines' має неповне утримання. Перелік можливих елементів: Line."}},
        {"<ULID>1</ULID>",
         "<ULID>\n999</ULID>",
         0,
         {"Елемент 'ULID': значення ' 999' не відповідає типу 'xs:int'.",
          "Елемент 'ULID': лінію ULID=999 не знайдено у блоці Polyline."}},
    };
    QStringList expected;
    qsizetype from = 0;
    for (const auto& c : changes) {
        const qsizetype at = text.indexOf(c.from, from);
        ASSERT_GE(at, 0) << c.from.toStdString();
        text.replace(at, c.from.size(), c.to);
        const int line = int(text.left(at).count('\n')) + 1;
        ASSERT_GT(line, 65535);
        for (const QString& finding : c.findings)
            expected << QStringLiteral("Стр№ %1: ").arg(line + c.lineAfterStart) + finding;
        from = at + c.to.size();
    }
    WriteBytes(file, text);
    const TRun r = RunTester({kTesterPassPhrase, file}, file + ".log");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.log, expected) << r.log.join('\n').toStdString();
}

// An element whose prefix names no namespace keeps its whole name, as xmllint sees it: such a root is no
// root.
TEST(TesterXml, AnUnresolvedPrefixKeepsTheWholeName) {
    QTemporaryDir dir;
    const QString file = dir.filePath("prefix.xml");
    WriteBytes(file, "<?xml version=\"1.0\"?>\n<x:UkrainianCadastralExchangeFile>\n"
                     "</x:UkrainianCadastralExchangeFile>\n");
    const TRun r = RunTester({kTesterPassPhrase, file}, file + ".log");
    EXPECT_EQ(r.exitCode, 1);
    ASSERT_EQ(r.log.size(), 2) << r.log.join('\n').toStdString();
    EXPECT_TRUE(r.log[0].startsWith("Стр№ 2: ")) << r.log[0].toStdString(); // the parser's own finding
    EXPECT_EQ(r.log[1],
              "Стр№ 2: Елемент 'x:UkrainianCadastralExchangeFile' не є кореневим елементом обмінного файлу.");
    EXPECT_EQ(Targets({r.log[1]}), XmllintTargets(file));
}

// The template holds every choice variant side by side and leaves the documentation particulars empty:
// exactly those are its findings.
TEST(TesterXml, TemplateFindingsAreOnlyTheIntendedOnes) {
    QTemporaryDir dir;
    const TRun r = Check(dir, QStringLiteral(ZEMLYAR_PROGRAM_DIR "/IN4XMLSchema.xml"));
    EXPECT_EQ(r.exitCode, 1);
    QStringList elements;
    for (const QString& line : r.log)
        elements << ParseFinding(line).ElementName;
    EXPECT_EQ(elements, QStringList({"EDRPOU", "SC42_3", "EVRS", "Km", "GPS", "DocumentationType",
                                     "DateDrafted", "DateSigned", "DocumentList"}))
        << r.log.join('\n').toStdString();
}

TEST(TesterXml, MessagesInUkrainian) {
    QTemporaryDir dir;
    const QString file = dir.filePath("f.xml");
    WriteBytes(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<UkrainianCadastralExchangeFile>\n"
                     "<AdditionalPart>\n"
                     "<ServiceInfo>\n"
                     "<FileID><FileDate>вчора</FileDate><FileGUID>g</FileGUID></FileID>\n"
                     "</ServiceInfo>\n"
                     "</AdditionalPart>\n"
                     "<Extra/>\n"
                     "</UkrainianCadastralExchangeFile>\n");
    const TRun r = RunTester({kTesterPassPhrase, file}, file + ".log");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(
        r.log,
        QStringList({
            "Стр№ 5: Елемент 'FileDate': значення 'вчора' не відповідає типу 'xs:date'.",
            "Стр№ 5: Елемент 'ServiceInfo' має неповне утримання. Перелік можливих елементів: "
            "FormatVersion, ReceiverName, ReceiverIdentifier, Software, SoftwareVersion.",
            "Стр№ 4: Елемент 'AdditionalPart' має неповне утримання. Перелік можливих елементів: "
            "InfoLandWork.",
            "Стр№ 8: Елемент 'Extra' не очікується в цьому місці. Перелік можливих елементів: InfoPart.",
        }))
        << r.log.join('\n').toStdString();

    WriteBytes(file, "<?xml version=\"1.0\"?>\n<UkrainianCadastralExchangeFile>\n<A>\n</B>\n");
    const TRun broken = RunTester({kTesterPassPhrase, file}, file + ".log");
    EXPECT_EQ(broken.exitCode, 1);
    ASSERT_FALSE(broken.log.isEmpty());
    EXPECT_EQ(broken.log.at(0), "Стр№ 4: Елемент 'A' (рядок 3) закрито тегом 'B'.");
}

TEST(TesterXml, CannotCheck) {
    QTemporaryDir dir;
    const QString missing = dir.filePath("немає.xml");
    TRun r = RunTester({kTesterPassPhrase, missing}, missing + ".log");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.log, QStringList({"0: Перевірку не виконано: не знайдено файл \"" + missing + "\"."}));

    const QString file = dir.filePath("f.xml");
    WriteBytes(file, "<UkrainianCadastralExchangeFile/>");
    r = RunTester({"wrong", file}, file + ".log");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.log,
              QStringList({"0: Перевірку не виконано: невірний параметр запуску програми тестування."}));
}

// After writing its log the tester says how many findings it wrote and where; what kept it from checking goes
// to the standard error and is never counted as 0 findings.
TEST(TesterXml, PrintsTheCountAndTheLogPath) {
    QTemporaryDir dir;
    const QString valid = dir.filePath("valid.xml");
    QFile::copy(TestDataPath("exchange/parcel-6-vertices.xml"), valid);
    const QString broken = dir.filePath("broken.xml");
    WriteBytes(broken, "<?xml version=\"1.0\"?>\n<UkrainianCadastralExchangeFile>\n<Extra/>\n"
                       "</UkrainianCadastralExchangeFile>\n");
    const QString missing = dir.filePath("немає.xml");
    const struct {
        const char* name;
        QString phrase, file;
        int status;
        bool counted;    // "Знайдено помилок: N" (N = the log's lines) before the log line
        const char* err; // the start of the standard error; "" when it stays empty
    } cases[] = {
        {"valid", kTesterPassPhrase, valid, 0, true, ""},
        {"findings", kTesterPassPhrase, broken, 1, true, ""},
        {"no file", kTesterPassPhrase, missing, 2, false,
         "testerxml: 0: Перевірку не виконано: не знайдено файл"},
        {"wrong pass phrase", "wrong", valid, 2, false,
         "testerxml: невірний параметр запуску програми тестування.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRun r = RunTester({c.phrase, c.file}, c.file + ".log");
        EXPECT_EQ(r.exitCode, c.status);
        const QString count =
            c.counted ? QStringLiteral("Знайдено помилок: %1\n").arg(r.log.size()) : QString();
        EXPECT_EQ(r.out, count + "Журнал: " + c.file + ".log\n");
        if (*c.err)
            EXPECT_TRUE(r.err.startsWith(QString::fromUtf8(c.err))) << r.err.toStdString();
        else
            EXPECT_EQ(r.err, QString());
        // The log itself stays as it was: findings only, or the one line of why there are none.
        EXPECT_EQ(r.log.isEmpty(), c.status == 0);
        if (c.status == 2) {
            EXPECT_TRUE(r.log.value(0).startsWith("0: Перевірку не виконано: "));
        }
    }
}

// At the command line a person names only the file; "--print" adds the findings, in UTF-8, before the count.
// The log goes into a new temporary folder (or the file "--log" names), never beside the checked file, so a
// folder the person cannot write to checks fine. A wrong call prints the usage and checks nothing.
TEST(TesterXml, APersonsCall) {
    QTemporaryDir dir;
    const QString valid = dir.filePath("valid.xml");
    QFile::copy(TestDataPath("exchange/parcel-6-vertices.xml"), valid);
    const QString broken = dir.filePath("зламаний.xml");
    WriteBytes(broken, "<?xml version=\"1.0\"?>\n<UkrainianCadastralExchangeFile>\n<Extra/>\n"
                       "</UkrainianCadastralExchangeFile>\n");
    const TRun programs = RunTester({kTesterPassPhrase, broken}, broken + ".log");
    ASSERT_EQ(programs.exitCode, 1);
    ASSERT_FALSE(programs.log.isEmpty());
    ASSERT_TRUE(QFile::remove(broken + ".log"));
    const QString count = QStringLiteral("Знайдено помилок: %1\n").arg(programs.log.size());
    // The log a person's call names on its last line.
    auto logOf = [](const QString& out) {
        const QString marker = QStringLiteral("Журнал: ");
        const qsizetype at = out.lastIndexOf(marker);
        return at < 0 ? QString() : out.mid(at + marker.size()).trimmed();
    };

    // A read-only folder: the person's call still checks, and the folder stays as it was.
    const QFile::Permissions writable = QFile::permissions(dir.path());
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    const struct {
        const char* what;
        QStringList args;
        QString printed; // before the log's line
    } cases[] = {
        {"file only", {broken}, count},
        {"--print first", {"--print", broken}, programs.log.join('\n') + "\n" + count},
        {"--print last", {broken, "--print"}, programs.log.join('\n') + "\n" + count},
        {"a valid file", {"--print", valid}, "Знайдено помилок: 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QProcess p;
        p.start(kTester, c.args);
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_EQ(p.exitCode(), c.args.contains(valid) ? 0 : 1);
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()), QString());
        const QString log = logOf(out);
        EXPECT_EQ(out, c.printed + "Журнал: " + log + "\n");
        EXPECT_FALSE(log.startsWith(dir.path())) << log.toStdString();
        EXPECT_TRUE(log.startsWith(QDir::tempPath())) << log.toStdString();
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << log.toStdString();
        const QStringList lines = FromCp1251(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        EXPECT_EQ(lines, c.args.contains(valid) ? QStringList() : programs.log);
        QDir(QFileInfo(log).absolutePath()).removeRecursively();
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before);
    QFile::setPermissions(dir.path(), writable);

    // "--log" names the log; a log that cannot be written is said in Ukrainian and checks nothing.
    QTemporaryDir logs;
    const QString named = logs.filePath("журнал.log");
    const TRun toNamed = RunTester({"--log", named, broken}, named);
    EXPECT_EQ(toNamed.exitCode, 1);
    EXPECT_EQ(toNamed.log, programs.log);
    EXPECT_EQ(toNamed.out, count + "Журнал: " + named + "\n");
    const QString nowhere = logs.filePath("немає/журнал.log");
    const TRun failed = RunTester({"--log=" + nowhere, broken}, nowhere);
    EXPECT_EQ(failed.exitCode, 2);
    EXPECT_EQ(failed.err, "testerxml: не вдалося записати журнал \"" + nowhere + "\": папки не існує.\n");
    EXPECT_FALSE(QFile::exists(broken + ".log"));

    const struct {
        const char* name;
        QStringList args;
    } wrong[] = {
        {"nothing", {}},
        {"only --print", {"--print"}},
        {"three files", {"a.xml", "b.xml", "c.xml"}},
        {"an unknown option", {"--pirnt", "f.xml"}},
        {"--log without a name", {"f.xml", "--log"}},
    };
    for (const auto& c : wrong) {
        SCOPED_TRACE(c.name);
        QStringList args;
        for (const QString& a : c.args)
            args << (a.endsWith(".xml") ? dir.filePath(a) : a);
        const TRun r = RunTester(args, dir.filePath("f.xml.log"));
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains("Використання: testerxml [--print] [--log ЖУРНАЛ] ФАЙЛ.xml"))
            << r.err.toStdString();
        EXPECT_EQ(r.out, QString());
        EXPECT_TRUE(
            QDir(dir.path()).entryList({"*.log"}).filter(QRegularExpression("^[abcf]\\.xml")).isEmpty());
    }
}

TEST(TesterMessages, TypesAndFacets) {
    struct Case {
        int line;
        const char* element;
        const char* libxml;
        const char* expected;
    };
    const Case cases[] = {
        {5, "TaxNumber", "[facet 'pattern'] The value ' ' is not accepted by the pattern '[0-9]{10}'.",
         "Стр№ 5: Елемент 'TaxNumber': значення ' ' не відповідає шаблону '[0-9]{10}'."},
        {6, "DocumentationType",
         "[facet 'length'] The value has a length of '0'; this differs from the allowed length of '3'.",
         "Стр№ 6: Елемент 'DocumentationType': значення '' має довжину 0, а дозволена довжина 3."},
        {7, "D",
         "[facet 'minLength'] The value 'ab' has a length of '2'; this underruns the allowed minimum length "
         "of '4'.",
         "Стр№ 7: Елемент 'D': значення 'ab' має довжину 2, менше за найменшу дозволену 4."},
        {8, "U", "[facet 'enumeration'] The value 'м' is not an element of the set {'га', 'кв.м'}.",
         "Стр№ 8: Елемент 'U': значення 'м' не входить до переліку допустимих значень {'га', 'кв.м'}."},
        {9, "N", "[facet 'maxInclusive'] The value '12' is greater than the maximum value allowed ('10').",
         "Стр№ 9: Елемент 'N': значення '12' більше за найбільше дозволене значення '10'."},
        {10, "X", "The initial value ' ' does not match the fixed value constraint ''.",
         "Стр№ 10: Елемент 'X': значення ' ' не збігається з фіксованим значенням ''."},
        {11, "DocumentList", "'' is not a valid value of the union type 'DocumentList'.",
         "Стр№ 11: Елемент 'DocumentList': значення '' не відповідає типу 'DocumentList'."},
        {12, "Q", "Something new.", "Стр№ 12: Елемент 'Q': Something new."},
        {13, "PointInfo", "Missing child element(s). Expected is ( Point ).",
         "Стр№ 14: Елемент 'PointInfo' має неповне утримання. Перелік можливих елементів: Point."},
        {15, "R",
         "Character content other than whitespace is not allowed because the content type is 'element-only'.",
         "Стр№ 15: Елемент 'R' не може містити текст, лише вкладені елементи."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SchemaFindingLine(c.line, c.element, c.libxml), QString::fromUtf8(c.expected)) << c.libxml;
}

} // namespace
