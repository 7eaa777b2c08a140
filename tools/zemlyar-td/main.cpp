// zemlyar-td: the technical documentation of stored plots, written without a screen. Also packs the flat
// XML template sources into OpenDocument packages (used by the build).
#include "common/GlobalVar.h"
#include "common/Messages.h"
#include "common/ProcessLocale.h"
#include "data/TFormMain.h"
#include "documents/DocumentFolder.h"
#include "documents/Generation.h"
#include "documents/Office.h"
#include "documents/Particulars.h"
#include "documents/PlotRecord.h"
#include "plots/Recalculation.h"
#include "valuation/NgoTables.h"
#include "valuation/RefFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QRegularExpression>

#include <clocale>
#include <cstdio>

namespace {

// Exit codes of the process, as the help text lists them. When several plots are written, the
// worst code reached is the one returned.
enum TExit { kWritten = 0, kPlotProblem = 1, kFileProblem = 2 };

// Writes text as UTF-8 with a final line break and flushes at once, so lines sent to standard
// output and standard error keep their order when both go to one terminal.
void Print(std::FILE* stream, const QString& text) {
    // Every carriage return becomes a line break, so text whose lines are split by "\r" prints as
    // separate lines.
    const QByteArray bytes = QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')).toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// Sends the messages of the shared code to standard error. It ignores the kind and caption and
// keeps only the text.
class TStderrSink final : public TMessageSink {
public:
    void ShowMessage(TMsgKind, const QString&, const QString& text) override { Print(stderr, text); }
    // With nobody to answer, each question takes the first offered button, or None when no buttons
    // are offered.
    TMsgButton Ask(const QString&, const QString&, const QList<TMsgButton>& buttons) override {
        return buttons.isEmpty() ? TMsgButton::None : buttons.first();
    }
    // Balloons have no place without a screen, so showing and hiding them does nothing.
    void ShowBalloon(const QString&, const QString&, int, QObject*) override {}
    void HideBalloon() override {}
};

const char* const kHelp =
    "zemlyar-td: технічна документація з нормативної грошової оцінки ділянок з бази, без вікон.\n"
    "\n"
    "  zemlyar-td --plot ID [--plot ID ...] [--sections \"Розділ 1*,Розділ 3*\"] [--out ФАЙЛ.odt]\n"
    "             [--out-dir ПАПКА] [--pdf]\n"
    "  zemlyar-td --pack ДЖЕРЕЛО ПРИЗНАЧЕННЯ\n"
    "\n"
    "  --plot ID        ділянка з бази ділянок (можна кілька разів)\n"
    "  --sections МАСКИ розділи з папки шаблонів Templ, маски через кому (типово всі \"Розділ*.odt\")\n"
    "  --out ФАЙЛ       записати документ саме в цей файл, замінивши його (лише для однієї ділянки)\n"
    "  --out-dir ПАПКА  папка для документів \"ТД <кадастровий номер> (id N).odt\" (типово поточна);\n"
    "                   коли ім'я зайняте, береться \" (2)\", \" (3)\" ...: наявні файли не замінюються.\n"
    "                   Записаний файл виводиться в стандартний вивід.\n"
    "  --pdf            також перетворити документ на PDF через LibreOffice (поряд, з тим самим іменем)\n"
    "  --pack           упакувати шаблони .fodt (файл або папку) у .odt / .ott\n"
    "  -h, --help       ця довідка\n"
    "  --version        версія програми\n"
    "\n"
    "Код завершення: 0 документ записано, 1 проблема ділянки або шаблону, 2 файл не прочитано або не "
    "записано.\n";

// The parsed command line. Plots gathers every --plot in order, while a repeated value option
// keeps its last value.
struct TOptions {
    QList<qint64> Plots;
    QString Sections;
    QString Out;
    QString OutDir;
    bool Pdf = false;
    // Holds source and destination when --pack is given. It is empty otherwise, and that emptiness
    // is what selects packing.
    QStringList Pack;
    bool Help = false;
    bool Version = false;
};

// Returns an empty string when the arguments are usable, otherwise the message to print.
QString ParseOptions(const QStringList& args, TOptions* o) {
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args.at(i);
        // Consumes the next argument as the option's value and advances i past it, so the loop
        // does not read the value as an option. It returns false when the option is the last
        // argument.
        auto value = [&](QString* out) -> bool {
            if (i + 1 >= args.size()) return false;
            *out = args.at(++i);
            return true;
        };
        QString v;
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            o->Help = true;
        } else if (a == QLatin1String("--version")) {
            o->Version = true;
        } else if (a == QLatin1String("--plot")) {
            bool ok = false;
            if (!value(&v)) return QStringLiteral("Параметр --plot потребує ID ділянки.");
            const qint64 id = v.toLongLong(&ok);
            // A value that does not convert whole, such as "12x", or a value below 1, such as "0",
            // is refused.
            if (!ok || id <= 0)
                return QStringLiteral("--plot: ID ділянки має бути цілим числом від 1, отримано \"%1\".")
                    .arg(v);
            o->Plots << id;
        } else if (a == QLatin1String("--sections")) {
            if (!value(&o->Sections)) return QStringLiteral("Параметр --sections потребує масок розділів.");
        } else if (a == QLatin1String("--out")) {
            if (!value(&o->Out)) return QStringLiteral("Параметр --out потребує імені файлу.");
        } else if (a == QLatin1String("--out-dir")) {
            if (!value(&o->OutDir)) return QStringLiteral("Параметр --out-dir потребує папки.");
        } else if (a == QLatin1String("--pdf")) {
            o->Pdf = true;
        } else if (a == QLatin1String("--pack")) {
            QString src, dst;
            // Both values are required. With "--pack a" alone, the second call fails and the
            // message is returned.
            if (!value(&src) || !value(&dst))
                return QStringLiteral("Параметр --pack потребує джерела і призначення.");
            o->Pack = {src, dst};
        } else {
            return QStringLiteral("Невідомий параметр \"%1\". Довідка: zemlyar-td --help").arg(a);
        }
    }
    // Help, version and packing need no plots, so the plot checks are skipped for them.
    if (o->Help || o->Version || !o->Pack.isEmpty()) return {};
    if (o->Plots.isEmpty()) return QStringLiteral("Не вказано жодної ділянки. Довідка: zemlyar-td --help");
    // One exact file name cannot hold several plots' documents.
    if (!o->Out.isEmpty() && o->Plots.size() > 1)
        return QStringLiteral("--out можна вказати лише для однієї ділянки; для кількох вкажіть --out-dir.");
    return {};
}

// Converts flat XML templates into packages, stopping at the first file that fails to load or
// save. Files written before that failure stay in place.
int Pack(const QString& source, const QString& target) {
    QList<QPair<QString, QString>> jobs;
    if (QFileInfo(source).isDir()) {
        for (const QString& name :
             QDir(source).entryList({QStringLiteral("*.fodt")}, QDir::Files, QDir::Name)) {
            const QString base = QFileInfo(name).completeBaseName();
            // Only the file sharing the main template's base name becomes a template (.ott). For
            // example, "Розділ 1.fodt" becomes "Розділ 1.odt" in the target folder.
            const QString ext = base == QFileInfo(kMainTemplateName).completeBaseName()
                                    ? QStringLiteral(".ott")
                                    : QStringLiteral(".odt");
            jobs.append({QDir(source).filePath(name), QDir(target).filePath(base + ext)});
        }
    } else {
        jobs.append({source, target});
    }
    // In single-file mode the target is used exactly as given, extension included.
    for (const auto& j : jobs) {
        TOdfDocument doc;
        if (const TStatus loaded = doc.Load(j.first); !loaded) {
            Print(stderr, loaded.Error());
            return kFileProblem;
        }
        if (const TStatus saved = doc.Save(j.second); !saved) {
            Print(stderr, saved.Error());
            return kFileProblem;
        }
    }
    return kWritten;
}

// Keeps the order of the found section files, not the order of the masks. Each file is kept at
// most once, however many masks match it.
QStringList ChooseSections(const QStringList& all, const QString& masks) {
    // Empty or blank masks select every section.
    if (masks.trimmed().isEmpty()) return all;
    QStringList out;
    const QStringList list = masks.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& path : all) {
        const QString name = QFileInfo(path).fileName();
        for (const QString& m : list) {
            // Masks are trimmed, so "Розділ 1*, Розділ 3*" works with spaces after the commas.
            // They match case-insensitively against the whole name.
            const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(m.trimmed()),
                                        QRegularExpression::CaseInsensitiveOption);
            // A mask is tried against the full file name and against the name without its last
            // suffix. This lets "Розділ 1" without a star still select "Розділ 1.odt".
            if (re.match(name).hasMatch() || re.match(QFileInfo(path).completeBaseName()).hasMatch()) {
                out << path;
                break;
            }
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    // The plot plan is drawn with the map's fonts: a GUI application, on the offscreen platform unless
    // another one is asked for, so that no screen is needed.
    // The platform's start-up notes (such as a session without a runtime folder) are not the tool's
    // messages: its standard error keeps to them.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt messages are discarded only while the application object is built.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QGuiApplication app(argc, argv);
    // From here on, Qt's messages go to the handler that was in place before.
    qInstallMessageHandler(previous);
    SetProcessDecimalSeparator();

    TOptions options;
    const QString problem = ParseOptions(app.arguments().mid(1), &options);
    // A command-line problem exits with code 2.
    if (!problem.isEmpty()) {
        Print(stderr, problem);
        return kFileProblem;
    }
    if (options.Help) {
        std::fputs(kHelp, stdout);
        return kWritten;
    }
    if (options.Version) {
        Print(stdout, QStringLiteral("zemlyar-td ") + kAppVersion);
        return kWritten;
    }
    if (!options.Pack.isEmpty()) return Pack(options.Pack.at(0), options.Pack.at(1));
    // Relative --out and --out-dir paths are resolved against the current folder. cleanPath
    // removes "." and ".." parts, so the default becomes the current folder itself.
    if (!options.Out.isEmpty()) options.Out = QDir::current().absoluteFilePath(options.Out);
    const QString outDir = QDir::cleanPath(
        QDir::current().absoluteFilePath(options.OutDir.isEmpty() ? QStringLiteral(".") : options.OutDir));

    TStderrSink sink;
    SetMessageSink(&sink);
    // The sink is set before the global setup, so messages raised during setup already reach
    // standard error.
    InitGlobalVar(QCoreApplication::applicationFilePath(), false);
    const TSettings& settings = GlobalVar().Settings;

    TFormMain dataModule{GlobalVar().Settings};
    if (const TStatus opened = dataModule.OpenPlotDatabase(); !opened) {
        Print(stderr, QStringLiteral("Базу ділянок не відкрито: ") + opened.Error());
        return kFileProblem;
    }
    TDocumentLists lists = DefaultDocumentLists();
    // The reference database is optional. When it does not open, the default lists keep their
    // engineer choices.
    if (dataModule.OpenReferenceDatabase()) lists.EngineerChoices = ExecutorLines(dataModule.ADOQueryRef);

    TNgoTables tables;
    const QString ngo = QDir(settings.ProgramDir).filePath(kNgoFile);
    // A file that loads but yields no rows in Nrd counts as unread.
    if (!LoadNgoTables(tables, ngo) || tables.Nrd.RowCount() == 0) {
        Print(stderr, QStringLiteral("Не вдалося прочитати таблиці оцінки \"%1\".").arg(ngo));
        return kFileProblem;
    }
    // No matching section is a template problem, so the tool exits with code 1, not 2.
    const QStringList sections = ChooseSections(ListSectionFiles(settings.TemplatesDir), options.Sections);
    if (sections.isEmpty()) {
        Print(stderr, QStringLiteral("Розділи не знайдені.") + QLatin1Char(' ') + settings.TemplatesDir);
        return kPlotProblem;
    }

    // Raised with max, so a later success never lowers it. For example, a plot failing with 1 and
    // then one failing with 2 gives 2, and 2 followed by 1 stays 2.
    int status = kWritten;
    QStringList toPdf; // the documents written, in order, when PDFs are asked for
    for (qint64 id : options.Plots) {
        TGenerationJob job;
        if (const TStatus read = ReadPlotRecord(dataModule.ADOQueryMain, id, &job.Plot); !read) {
            Print(stderr, QStringLiteral("Ділянку %1 не знайдено в базі: %2").arg(id).arg(read.Error()));
            // A plot missing from the database does not stop the others.
            status = std::max<int>(status, kPlotProblem);
            continue;
        }
        // As the plot window does before the documents: the indexation step and the recalculation. A plot
        // without a right amount gets no documentation.
        QStringList indexation;
        // The recalculation's fault is handed to the builder with the job. The builder decides
        // what the fault means for the documents.
        job.ValuationFault =
            RecalcPlot(job.Plot, TRefFiles{settings.ProgramDir}, tables, &indexation, nullptr);
        job.Lists = lists;
        job.Tables = &tables;
        job.TemplatesDir = settings.TemplatesDir;
        job.Sections = sections;
        // The explanatory flag is set only when the chosen sections include the explanatory note.
        job.JobParameter = HasExplanatory(sections) ? kExplanatoryFlag : QString();
        // With --out the file is replaced. Otherwise the builder takes the next free name, so the
        // written path can differ from wanted and is taken from the result.
        const bool exact = !options.Out.isEmpty();
        const QString wanted =
            exact ? options.Out
                  : QDir(outDir).filePath(DocumentBaseName(job.Plot.Cadnum, id) + QStringLiteral(".odt"));
        TSilentProgress progress;
        const TGenerationResult r = BuildTechnicalDocumentation(
            job, wanted, progress, exact ? TSaveMode::Replace : TSaveMode::NextFree,
            options.Pdf ? QStringList{QStringLiteral("pdf")} : QStringList());
        // On failure nothing new was named, so the requested path is used for the comparison
        // below.
        const QString out = r.kind == TGenerationResult::Done ? r.Path : wanted;
        if (r.kind != TGenerationResult::Done) {
            Print(stderr, QStringLiteral("Ділянка %1: ").arg(id) + r.Message);
            // A failure named after the output file itself is a writing problem (2). Any other
            // failure, in the plot or a template, is 1.
            const bool written = r.FailedName == QFileInfo(out).fileName();
            status = std::max<int>(status, written ? kFileProblem : kPlotProblem);
            continue;
        }
        // The particulars the documents print and the plot leaves blank are named, as the window asks
        // about them.
        if (const QStringList missing = MissingParticulars(job.Plot, lists.EngineerChoices);
            !missing.isEmpty())
            Print(stderr, QStringLiteral("Ділянка %1: у документації порожні місця: не заповнено ").arg(id) +
                              missing.join(QStringLiteral(", ")) + QLatin1Char('.'));
        // With PDFs the document is printed beside its PDF, once that is made.
        if (!options.Pdf) Print(stdout, out);
        // Parts the note has no place for are named, as the window's final message names them.
        for (const auto& [file, marker] : std::as_const(r.Unplaced))
            Print(stderr, QStringLiteral("Ділянка %1: ").arg(id) + PartWithoutMarkerText(file, marker));
        // Unplaced parts, plan problems and blank particulars are only reported and leave the exit
        // code unchanged.
        for (const QString& planProblem : std::as_const(r.PlanProblems))
            Print(stderr, QStringLiteral("Ділянка %1: ").arg(id) + planProblem);
        // With PDFs the path is printed later, just before its PDF.
        if (options.Pdf) toPdf << out;
    }
    // The PDFs of the batch come from one start of LibreOffice, after the documents; each document is
    // printed with its PDF after it.
    if (!toPdf.isEmpty() && FindOfficeProgram().isEmpty()) {
        // Without LibreOffice, each written document is still printed and every one is reported as
        // lacking its PDF. The run then exits with code 2.
        for (const QString& out : std::as_const(toPdf)) {
            Print(stdout, out);
            Print(stderr,
                  QStringLiteral("PDF не створено: LibreOffice не встановлено (документ \"%1\" записано).")
                      .arg(out));
        }
        status = std::max<int>(status, kFileProblem);
    } else if (!toPdf.isEmpty()) {
        // One conversion run covers the whole batch. Each result prints its document, then either
        // the PDF path on standard output or the reason on standard error.
        for (const TConversion& c : ConvertDocuments(toPdf, QStringLiteral("pdf"))) {
            Print(stdout, c.Document);
            if (c.Made.isEmpty()) {
                Print(stderr, QStringLiteral("PDF не створено: ") + c.Error);
                status = std::max<int>(status, kFileProblem);
                continue;
            }
            Print(stdout, c.Made);
        }
    }
    // The worst problem met over all plots and conversions.
    return status;
}
