#pragma once
// The technical documentation of one plot from the templates: the chosen sections with their placeholders
// filled, one after another in a new document made from "ТД.ott"; when the explanatory note is among them,
// the calculation parts in place of its markers and the basis texts. The job runs under the wait window
// (or any TWaitProgress) and writes nothing until the document is complete.
#include "common/WaitJob.h"
#include "documents/CalculationParts.h"
#include "mapexchange/ExchangeLayers.h"

#include <QStringList>

extern const QString kMainTemplateName;  // "ТД.ott"
extern const QString kSectionMask;       // "Розділ*.odt"
extern const QString kExplanatoryMark;   // "Пояснювальна"
extern const QString kExplanatoryFlag;   // "HavePojasnuvalna"
extern const QString kDocumentFont;      // "Times New Roman"
extern const QString kGenerationDone;    // "Завершено підготовку."
extern const QString kGenerationStopped; // "Перервано користувачем."
extern const QString kSectionFailedHead; // "Помилка заповнення розділу "
// A calculation part the explanatory note has no marker for: "Не вставлено \"%1\": у пояснювальній записці
// немає позначки %2." (%1 the part file, %2 the marker).
extern const QString kPartWithoutMarker;
// The refusal of a plot without a right amount: "Документацію не підготовлено: оцінку ділянки не обчислено."
// followed by the reason on the next line.
extern const QString kNoValuationHead;
// The refusal of a plot with a value longer than its field: "Документацію не підготовлено: дані ділянки
// задовгі." followed by the field on the next line.
extern const QString kTooLongHead;
extern const QString kMainTemplateMissing; // "Файл не знайдено."
extern const QString kMainTemplateBroken; // "Файл має неправильний формат або не існує. ..."

// The line of the Кні part that names the indexation list of the plot's category and land type.
QString IndexationListUsedText(const TPlotRecord& plot);

struct TGenerationJob {
    TPlotRecord Plot; // after the indexation step and the recalculation
    TDocumentLists Lists;
    const TNgoTables* Tables = nullptr; // the valuation tables (NGO.dat)
    QString TemplatesDir;
    QStringList Sections; // full paths, in the order chosen
    QString JobParameter; // kExplanatoryFlag when the explanatory note is among the sections
    // Why the recalculation gave the plot no amount (RecalcPlot); a job with a reason is refused.
    QString ValuationFault;
    // The styles the plan's layers are drawn in: the map's, read from the settings file in the program.
    TXmlStyles PlanStyles = BuiltInXmlStyles();
};

struct TGenerationResult {
    enum Kind { Done, Stopped, Failed } kind = Done;
    QString Message;    // the final message, as shown
    QString FailedName; // file name of the section or part that failed ("ЗГІДНО" for the basis texts)
    QString Error;      // the reason
    QStringList Parts;  // the calculation parts put into the note, in order
    // (part file, marker) of the parts left out because the note lacks their marker; the message names them.
    QList<QPair<QString, QString>> Unplaced;
    // Why the plan section holds no plan (the document says so in its place; the message names it too).
    QStringList PlanProblems;
    QString Path; // the file written (Done only)
};

// The line of the final message for a calculation part left out because the note lacks its marker.
QString PartWithoutMarkerText(const QString& partFile, const QString& marker);

// The sections in the templates folder: "Розділ*.odt", sorted, not in subfolders, without names that
// begin with "~".
QStringList ListSectionFiles(const QString& templatesDir);
// Whether any of the paths names the explanatory note.
bool HasExplanatory(const QStringList& sections);

// Fills `main` (a document made from the main template). The progress gets its maximum, statuses and steps;
// the stop button is read between steps.
TGenerationResult GenerateDocuments(TOdfDocument& main, const TGenerationJob& job, TWaitProgress& progress);

// The whole job: refused when the plot has no right amount (job.ValuationFault), else main template,
// GenerateDocuments, the document written to outputPath only when complete
// (with NextFree under the first free name from outputPath on; result.Path holds the file written). A
// failure to open the main template, to write the file, or a written document that does not parse is
// reported as Failed with its reason.
TGenerationResult BuildTechnicalDocumentation(const TGenerationJob& job, const QString& outputPath,
                                              TWaitProgress& progress, TSaveMode mode = TSaveMode::Replace,
                                              const QStringList& siblingExtensions = {});

// The wait window's report: a failure as error title (its first line) and details, a stop as a warning,
// the completion as information.
void ReportGeneration(const TGenerationResult& result, TMessages& messages);

// A progress that shows nothing (command line, tests, benchmarks); the stop button is never pressed
// unless stopAfterSteps is reached.
class TSilentProgress : public TWaitProgress {
public:
    explicit TSilentProgress(int stopAfterSteps = -1) : stopAfter_(stopAfterSteps) {}
    void SetProgress(int maximum, int position) override { gauge.Set(maximum, position); }
    void StepProgress() override {
        gauge.Step();
        ++steps;
    }
    void ShowProgress(bool) override {}
    void SetWaitStatus(const QString& text) override { statuses << text; }
    void EnableStop(bool) override {}
    bool StopRequested() const override { return stopAfter_ >= 0 && steps >= stopAfter_; }

    TWaitGauge gauge;
    int steps = 0;
    QStringList statuses;

private:
    int stopAfter_;
};
