#include "documents/ui/TechDocCommand.h"

#include "app/GlobalVar.h"
#include "app/ui/AppWindows.h"
#include "common/Messages.h"
#include "data/TFormMain.h"
#include "documents/Generation.h"
#include "documents/Office.h"
#include "documents/PlotRecord.h"
#include "documents/ui/TFormPrintSelect.h"
#include "plots/ui/TFormDilDBMain.h"
#include "shell/TFormWait.h"
#include "valuation/NgoTables.h"
#include "valuation/RefFiles.h"

#include <QDir>

namespace {

// NGO.dat is read once per run; the tables do not change while the program works.
const TNgoTables* ValuationTables() {
    static TNgoTables* tables = nullptr;
    if (!tables) {
        auto* t = new TNgoTables;
        if (!LoadNgoTables(*t, QDir(GlobalVar().Settings.ProgramDir).filePath(kNgoFile)) || t->Nrd.RowCount() == 0) {
            delete t;
            return nullptr;
        }
        tables = t;
    }
    return tables;
}

} // namespace

QString PrepareTechnicalDocumentation(QWidget* parent, const TPlotRows& rows, const QStringList& engineerChoices,
                                      TFormWait* wait) {
    TFormPrintSelect* select = SharedPrintSelect(parent);
    TGenerationJob job;
    bool explanatory = false;
    if (!select->Choose(&job.Sections, &explanatory)) return {};
    job.JobParameter = explanatory ? kExplanatoryFlag : QString();
    job.Rows = rows;
    job.Lists = DefaultDocumentLists();
    job.Lists.EngineerChoices = engineerChoices;
    job.Tables = ValuationTables();
    if (explanatory && !job.Tables) {
        ShowError(QStringLiteral("Не вдалося прочитати таблиці оцінки ") + kNgoFile +
                  QStringLiteral(": розрахункові частини пояснювальної записки не можуть бути заповнені."));
        return {};
    }
    job.TemplatesDir = GlobalVar().Settings.TemplatesDir;
    QDir().mkpath(GlobalVar().Settings.TempDir);
    const QString out = DocumentFileName(GlobalVar().Settings.TempDir, rows.value(QStringLiteral("NxItemCadnum")));

    if (!wait) wait = AppWindows().FormWait;
    TGenerationResult result;
    if (wait) {
        wait->PrepareWait(true, QString());
        wait->SetJobTexts(QStringLiteral("Технічна документація"), QStringLiteral("Підготовка документа..."));
        wait->RunJob([&](TWaitProgress& progress, TMessages& messages) {
            result = BuildTechnicalDocumentation(job, out, progress);
            ReportGeneration(result, messages);
        });
    } else {
        TSilentProgress progress;
        result = BuildTechnicalDocumentation(job, out, progress);
        TMessages messages;
        ReportGeneration(result, messages);
        if (!messages.ErrorTitle.isEmpty()) ShowError(QStringLiteral("Технічна документація"),
                                                      messages.ErrorTitle + QStringLiteral("\r") + messages.ErrorDetails);
        if (!messages.WarningText.isEmpty()) ShowWarning(messages.WarningText);
    }
    if (result.kind != TGenerationResult::Done) return {};
    if (OpenFinishedDocument(out) == TOpenedWith::Nothing) {
        ShowWarning(NoOpenerMessage(out));
        return out;
    }
    ShowInfo(result.Message);
    return out;
}

QString PrepareTechnicalDocumentationForPlot(QWidget* parent, qint64 id, TFormWait* wait) {
    TFormMain* data = DataModule();
    if (!data) {
        ShowError(QStringLiteral("Немає з'єднання з базою ділянок."));
        return {};
    }
    TPlotRows rows;
    if (!ReadPlotRows(data->ADOQueryMain, id, &rows)) {
        ShowError(QStringLiteral("Помилка отримання даних.\r") + LastErrorText);
        return {};
    }
    QStringList indexation;
    RecalcIndexation(rows, TRefFiles{GlobalVar().Settings.ProgramDir}, &indexation);
    if (const TNgoTables* tables = ValuationTables()) RecalcValuation(rows, tables->Psr);
    return PrepareTechnicalDocumentation(parent, rows, ExecutorLines(data->ADOQueryRef), wait);
}

void RegisterDocumentCommands() {
    SetPrepareDocumentsHandler([](TFormDilDBMain& window) {
        PrepareTechnicalDocumentation(&window, window.Editor().Values,
                                      window.Editor().Choices(QStringLiteral("NxItemOrganInzhener")));
    });
}
