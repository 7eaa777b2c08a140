/*
 * Turns a plot record into a technical documentation file. PrepareTechnicalDocumentation refuses a
 * plot whose recalculation gave no amount, lets the user settle empty particulars (optionally
 * taking the executor from the plot's exchange file), takes the sections from the shared selection
 * dialog, and builds the job under a wait window or silently before opening the result.
 * PrepareTechnicalDocumentationForPlot reads and recalculates a stored plot first, and
 * RegisterDocumentCommands routes the plot window's command to the same function, copying a
 * changed record back into the editor.
 */
#include "documents/ui/TechDocCommand.h"

#include "common/Files.h"
#include "common/GlobalVar.h"
#include "common/Messages.h"
#include "common/ui/ShellPorts.h"
#include "common/ui/TFormWait.h"
#include "data/TFormMain.h"
#include "documents/DocumentFolder.h"
#include "documents/Generation.h"
#include "documents/Office.h"
#include "documents/Particulars.h"
#include "documents/PlotRecord.h"
#include "documents/ui/TFormPrintSelect.h"
#include "plots/ui/TFormDilDBMain.h"
#include "valuation/NgoTables.h"
#include "valuation/RefFiles.h"

#include <QDir>
#include <QFileInfo>

namespace {

// NGO.dat is read once per run; the tables do not change while the program works.
const TNgoTables* ValuationTables() {
    // Only a successful load is cached: on failure the pointer stays null, so each later call
    // tries the file again and callers get null until it reads.
    static TNgoTables* tables = nullptr;
    if (!tables) {
        auto* t = new TNgoTables;
        // A file that loads but has an empty Nrd table counts as a failure too, and the
        // half-filled tables are freed.
        if (!LoadNgoTables(*t, QDir(GlobalVar().Settings.ProgramDir).filePath(kNgoFile)) ||
            t->Nrd.RowCount() == 0) {
            delete t;
            return nullptr;
        }
        tables = t;
    }
    return tables;
}

} // namespace

QString PrepareTechnicalDocumentation(QWidget* parent, const TPlotRecord& plotRecord,
                                      const QStringList& engineerChoices, qint64 id, TFormWait* wait,
                                      std::optional<TPlotRecord>* changedPlot,
                                      const QString& valuationFault) {
    // Documentation only of a plot whose amount is right after the recalculation.
    if (!valuationFault.isEmpty()) {
        ShowError(QStringLiteral("Технічна документація"),
                  kNoValuationHead + QStringLiteral("\r") + valuationFault);
        return {};
    }
    TPlotRecord plot = plotRecord;
    QStringList choices = engineerChoices;

    // The particulars the documents print and the plot leaves empty: the user decides.
    const QStringList missing = MissingParticulars(plot, choices);
    if (!missing.isEmpty()) {
        const QString file = plot.File.trimmed();
        TFormMain* data = DataModule();
        // Taking the executor is offered only when the executor is among the missing particulars,
        // the plot names an existing exchange file and the reference database is open; otherwise
        // the question has just Ok and Cancel.
        const bool canTake = ExecutorMissing(missing) && !file.isEmpty() && QFileInfo(file).isFile() &&
                             data && data->ADOConnectionRef.IsOpen();
        const TMsgButton answer = MessageSink()->Ask(
            kCaptionConfirm, MissingParticularsQuestion(missing, canTake, file),
            canTake ? QList<TMsgButton>{TMsgButton::Yes, TMsgButton::No, TMsgButton::Cancel}
                    : QList<TMsgButton>{TMsgButton::Ok, TMsgButton::Cancel});
        // None (the question closed without a button) counts as Cancel; No and Ok go on with the
        // particulars left empty.
        if (answer == TMsgButton::Cancel || answer == TMsgButton::None) return {};
        if (answer == TMsgButton::Yes) {
            QString message;
            if (!TakeExecutorFromExchangeFile(file, data->ADOQueryRef, plot, &message)) {
                ShowError(message);
                return {};
            }
            // The engineer choices are read again from the reference query after the take, and the
            // caller learns the changed record through changedPlot.
            choices = ExecutorLines(data->ADOQueryRef);
            if (changedPlot) *changedPlot = plot;
        }
    }

    TFormPrintSelect* select = SharedPrintSelect(parent);
    TGenerationJob job;
    bool explanatory = false;
    // Choose fills the section paths and whether the explanatory note is among them; a cancelled
    // or empty choice ends here before anything is built.
    if (!select->Choose(&job.Sections, &explanatory)) return {};
    job.JobParameter = explanatory ? kExplanatoryFlag : QString();
    job.Plot = plot;
    job.Lists = DefaultDocumentLists();
    job.Lists.EngineerChoices = choices;
    job.Tables = ValuationTables();
    // The tables are required only for the explanatory note; without it a null Tables pointer is
    // passed on.
    if (explanatory && !job.Tables) {
        ShowError(QStringLiteral("Не вдалося прочитати таблиці оцінки ") + kNgoFile +
                  QStringLiteral(": розрахункові частини пояснювальної записки не можуть бути заповнені."));
        return {};
    }
    job.TemplatesDir = GlobalVar().Settings.TemplatesDir;
    job.PlanStyles = ReadXmlStyles(GlobalVar().Settings.IniFile);
    const QString folder = DocumentationFolder(GlobalVar().Settings.IniFile);
    if (!QDir().mkpath(folder)) {
        ShowError(QStringLiteral("Не вдалося створити папку документації \"%1\".")
                      .arg(QDir::toNativeSeparators(folder)));
        return {};
    }
    // Only the wished name: with TSaveMode::NextFree the builder picks another free name when this
    // file exists, so the path used afterwards is result.Path.
    const QString wanted = QDir(folder).filePath(DocumentBaseName(plot.Cadnum, id) + QStringLiteral(".odt"));

    // With no wait window given the program's shared one is used; only when that is absent too
    // does the build run silently, with its messages shown directly.
    if (!wait) wait = SharedWindows().Wait;
    TGenerationResult result;
    if (wait) {
        wait->PrepareWait(true, QString());
        wait->SetJobTexts(QStringLiteral("Технічна документація"), QStringLiteral("Підготовка документа..."));
        // The job runs inside the wait window and fills result through the by-reference capture;
        // ReportGeneration turns it into the messages the window shows.
        wait->RunJob([&](TWaitProgress& progress, TMessages& messages) {
            result = BuildTechnicalDocumentation(job, wanted, progress, TSaveMode::NextFree);
            ReportGeneration(result, messages);
            // The completion is told below, with the file's path.
            if (result.kind == TGenerationResult::Done) messages.InfoText.clear();
        });
    } else {
        TSilentProgress progress;
        result = BuildTechnicalDocumentation(job, wanted, progress, TSaveMode::NextFree);
        TMessages messages;
        ReportGeneration(result, messages);
        if (!messages.ErrorTitle.isEmpty())
            ShowError(QStringLiteral("Технічна документація"),
                      messages.ErrorTitle + QStringLiteral("\r") + messages.ErrorDetails);
        if (!messages.WarningText.isEmpty()) ShowWarning(messages.WarningText);
    }
    // Every outcome but Done has had its message shown already, by the wait window or by the
    // silent branch.
    if (result.kind != TGenerationResult::Done) return {};
    const QString out = result.Path;
    // A document that nothing could open is only warned about; its path is still reported and
    // returned.
    if (OpenFinishedDocument(out) == TOpenedWith::Nothing) ShowWarning(NoOpenerMessage(out));
    const TMsgButton answer = MessageSink()->Ask(kCaptionInfo, DocumentWrittenText(result.Message, out),
                                                 {TMsgButton::Yes, TMsgButton::No});
    if (answer == TMsgButton::Yes) {
        // The general hand-over text says nothing of folders: this one names the folder instead.
        const QString outFolder = QFileInfo(out).absolutePath();
        if (!OpenWithShellQuietly(outFolder)) ShowWarning(FolderNotOpenedText(outFolder));
    }
    return out;
}

QString PrepareTechnicalDocumentationForPlot(QWidget* parent, qint64 id, TFormWait* wait) {
    TFormMain* data = DataModule();
    if (!data) {
        ShowError(QStringLiteral("Немає з'єднання з базою ділянок."));
        return {};
    }
    TPlotRecord plot;
    if (const TStatus read = ReadPlotRecord(data->ADOQueryMain, id, &plot); !read) {
        ShowError(QStringLiteral("Помилка отримання даних.\r") + read.Error());
        return {};
    }
    const TNgoTables* tables = ValuationTables();
    if (!tables) {
        ShowError(QStringLiteral("Не вдалося прочитати таблиці оцінки ") + kNgoFile + QLatin1Char('.'));
        return {};
    }
    QStringList indexation;
    const QString fault =
        RecalcPlot(plot, TRefFiles{GlobalVar().Settings.ProgramDir}, *tables, &indexation, nullptr);
    // Null for changedPlot means an executor taken from the exchange file serves this document
    // only; a recalculation fault makes the call refuse.
    return PrepareTechnicalDocumentation(parent, plot, ExecutorLines(data->ADOQueryRef), id, wait, nullptr,
                                         fault);
}

void RegisterDocumentCommands() {
    SetPrepareDocumentsHandler([](TFormDilDBMain& window) {
        std::optional<TPlotRecord> changed;
        PrepareTechnicalDocumentation(&window, window.Editor().Values,
                                      window.Editor().Choices(&TPlotRecord::Engineer), window.Editor().Id,
                                      nullptr, &changed, window.Editor().ValuationFault);
        if (!changed) return;
        // The executor taken from the exchange file: the window shows it and the new organisation lines.
        window.Editor().Values = *changed;
        // Marked modified so the window treats the taken executor as unsaved; the organisation
        // lines are reloaded only while the reference connection is open.
        window.Editor().Modified = true;
        if (TFormMain* data = DataModule(); data && data->ADOConnectionRef.IsOpen())
            window.Editor().LoadOrganisationLines(data->ADOQueryRef);
        window.ShowEditor();
    });
}
