/*
 * Builds a plot's technical documentation from ODF templates. BuildTechnicalDocumentation refuses
 * a plot with a valuation fault or an overlong value, loads the main template, lets
 * GenerateDocuments fill it and saves it only when that run ends Done. GenerateDocuments loads
 * each chosen section in turn, guards its markers, fills the common and basis placeholders and the
 * plan, inserts the calculation parts at their markers, restores leftover markers and appends the
 * section to the main document. Progress steps and stop checks fall between these stages, and a
 * stop leaves nothing written. ReportGeneration turns the result into the wait window's messages.
 */
#include "documents/Generation.h"

#include "common/Files.h"
#include "common/Messages.h"
#include "documents/PlanSection.h"
#include "plots/PlotEditor.h"
#include "valuation/GeneralData.h"
#include "valuation/ReferenceStores.h"

#include <QDir>
#include <QFileInfo>

const QString kMainTemplateName = QStringLiteral("ТД.ott");
const QString kSectionMask = QStringLiteral("Розділ*.odt");
const QString kExplanatoryMark = QStringLiteral("Пояснювальна");
const QString kExplanatoryFlag = QStringLiteral("HavePojasnuvalna");
const QString kDocumentFont = QStringLiteral("Times New Roman");
const QString kGenerationDone = QStringLiteral("Завершено підготовку.");
const QString kGenerationStopped = QStringLiteral("Перервано користувачем.");
const QString kSectionFailedHead = QStringLiteral("Помилка заповнення розділу ");
const QString kPartWithoutMarker =
    QStringLiteral("Не вставлено \"%1\": у пояснювальній записці немає позначки %2.");
const QString kNoValuationHead = QStringLiteral("Документацію не підготовлено: оцінку ділянки не обчислено.");
const QString kTooLongHead = QStringLiteral("Документацію не підготовлено: дані ділянки задовгі.");
const QString kMainTemplateMissing = QStringLiteral("Файл не знайдено.");
const QString kMainTemplateBroken =
    QStringLiteral("Файл має неправильний формат або не існує. Можливо не вистачає прав на папці програми.");

// Takes the files ListFiles finds for the section mask and keeps only those whose file name does
// not begin with '~'.
QStringList ListSectionFiles(const QString& templatesDir) {
    QStringList out;
    for (const QString& path : ListFiles(templatesDir, kSectionMask, true))
        if (!QFileInfo(path).fileName().startsWith(QLatin1Char('~'))) out << path;
    return out;
}

// Only the file name is searched, so a folder name holding the mark does not count; an empty list
// gives false.
bool HasExplanatory(const QStringList& sections) {
    for (const QString& s : sections)
        if (QFileInfo(s).fileName().contains(kExplanatoryMark)) return true;
    return false;
}

namespace {

QString Quoted(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The message's first line, up to the '\r', is the head with the quoted name; ReportGeneration
// splits it there into the error title and the details that follow.
TGenerationResult Failure(const QString& name, const QString& error) {
    TGenerationResult r;
    r.kind = TGenerationResult::Failed;
    r.FailedName = name;
    r.Error = error;
    r.Message = kSectionFailedHead + Quoted(name) + QStringLiteral(".\r") + error;
    return r;
}

} // namespace

// The main document is changed in place even when the run fails or stops; only
// BuildTechnicalDocumentation decides whether it is written.
TGenerationResult GenerateDocuments(TOdfDocument& main, const TGenerationJob& job, TWaitProgress& progress) {
    // The note's extra progress steps depend on this exact string, not on which sections the list
    // holds.
    const bool explanatoryChosen = job.JobParameter == kExplanatoryFlag;
    // One step for reading the parameters plus one per section, and eight more when the note is
    // chosen: three sections with the note give 3 + 1 + 8 = 12.
    int maximum = static_cast<int>(job.Sections.size()) + 1;
    if (explanatoryChosen) maximum += 8;
    progress.ShowProgress(true);
    progress.EnableStop(true);
    progress.SetProgress(maximum, 0);
    progress.SetWaitStatus(QStringLiteral("Зчитування параметрів..."));
    const TReplacements common = CommonPlaceholders(job.Plot, job.Lists);
    progress.StepProgress();
    // The main template's own headers and footers name the plot too. Each text gets its values once, before
    // anything is added to it, so that no value is ever read again as a placeholder or a marker.
    main.ReplaceAll(common);

    // stopped is set at any of the three stop checks, and first marks the section appended without
    // a page break.
    TGenerationResult result;
    bool stopped = false;
    bool first = true;
    for (int si = 0; si < job.Sections.size() && !stopped; ++si) {
        if (progress.StopRequested()) {
            stopped = true;
            break;
        }
        const QString path = job.Sections.at(si);
        const QString name = QFileInfo(path).fileName();
        progress.SetWaitStatus(QStringLiteral("Заповнення ") + Quoted(name) + QStringLiteral("..."));
        TOdfDocument section;
        // A section that cannot be loaded ends the whole run as Failed; sections already appended
        // stay in main, but the document is not saved.
        if (const TStatus loaded = section.Load(path); !loaded) return Failure(name, loaded.Error());
        // A section counts as the explanatory note when its path contains the mark; calculation
        // steps are made only for it, and only when the job has tables, else steps stays empty and
        // the parts loop below does nothing.
        const bool explanatory = path.contains(kExplanatoryMark);
        const QList<TCalcStep> steps =
            explanatory && job.Tables ? CalculationSteps(job.Plot, *job.Tables, common) : QList<TCalcStep>();
        // The markers of the plan and of the calculation parts are set apart from the values first.
        QStringList markers{kPlanMarker, kCatalogueMarker};
        // Only a step that produces a part file adds its marker, and each marker once; the plan
        // and catalogue markers are always guarded.
        for (const TCalcStep& step : steps)
            if (!step.PartFile.isEmpty() && !markers.contains(step.Marker)) markers << step.Marker;
        // Guarding before the values go in keeps a value that happens to contain a marker's text
        // from being found later, since written text has its guard characters stripped.
        section.GuardMarkers(markers);
        TReplacements values = common;
        // The basis placeholders are added only for the note; every other section gets the common
        // values alone.
        if (explanatory) values += BasisPlaceholders(steps);
        section.ReplaceAll(values);
        // Checked again after the costliest replacement, before the plan is drawn.
        if (progress.StopRequested()) {
            stopped = true;
            break;
        }
        // The plot plan and the coordinate catalogue, where the section has their markers.
        const QString planProblem = FillPlanSection(section, job.Plot, job.PlanStyles);
        if (!planProblem.isEmpty() && !result.PlanProblems.contains(planProblem))
            result.PlanProblems << planProblem;

        progress.StepProgress();
        // The calculation parts go into the note in place of their markers before it joins the document.
        bool firstPart = true;
        for (const TCalcStep& step : steps) {
            if (!step.PartFile.isEmpty()) {
                progress.SetWaitStatus(QStringLiteral("Заповнення ") + Quoted(step.PartFile) +
                                       QStringLiteral("..."));
                TOdfDocument part;
                // Part files are named relative to the templates folder; a part that cannot be
                // loaded ends the run as Failed under the part's name.
                if (const TStatus loaded = part.Load(QDir(job.TemplatesDir).filePath(step.PartFile)); !loaded)
                    return Failure(step.PartFile, loaded.Error());
                // The step's own placeholders go into the part before its table cells are set.
                part.ReplaceAll(step.Placeholders);
                for (const TPartCell& cell : step.Cells)
                    part.SetCell(cell.Row, cell.Column,
                                 cell.Text); // a part without that cell keeps its table
                // An amount from demonstration tables is never signed unknowingly: the calculation
                // starts by saying so.
                if (firstPart && job.Tables->Demonstration) part.AddParagraph(kDemonstrationTablesText, true);
                firstPart = false;
                // Only the step whose factor is this exact text gets the closing paragraph naming
                // the indexation list.
                if (step.Factor == QStringLiteral("Кні"))
                    part.AddParagraph(IndexationListUsedText(job.Plot), false);
                // The part goes where the guarded marker stands; when the note has no such marker,
                // the part and marker are kept in Unplaced and named in the final message.
                if (section.InsertPartAtMarker(part, GuardedMarker(step.Marker)))
                    result.Parts << step.PartFile;
                else
                    result.Unplaced << qMakePair(step.PartFile, step.Marker);
            }
            // A step without a part file still advances the progress by one.
            progress.StepProgress();
            if (progress.StopRequested()) {
                stopped = true;
                break;
            }
        }
        // A stop inside the parts loop leaves this section unappended and ends the outer loop too.
        if (stopped) break;
        // A marker left over (a second copy, a part that was not made) reads as it was written.
        TReplacements unguard;
        // Maps each guarded marker back to its plain text, so a marker no part replaced appears in
        // the document as written.
        for (const QString& m : std::as_const(markers))
            unguard.append({GuardedMarker(m), m});
        section.ReplaceAll(unguard);
        // Every section after the first starts on a new page.
        main.AppendPart(section, !first);
        first = false;
    }

    // The font is set even after a stop, though such a document is not written.
    main.SetDocumentFont(kDocumentFont);
    result.kind = stopped ? TGenerationResult::Stopped : TGenerationResult::Done;
    result.Message = stopped ? kGenerationStopped : kGenerationDone;
    // After a stop the message is the stop text alone; otherwise each unplaced part and each plan
    // problem follows on its own '\r'-separated line.
    if (!stopped)
        for (const auto& [file, marker] : std::as_const(result.Unplaced))
            result.Message += QLatin1Char('\r') + PartWithoutMarkerText(file, marker);
    if (!stopped)
        for (const QString& problem : std::as_const(result.PlanProblems))
            result.Message += QLatin1Char('\r') + problem;
    return result;
}

// The sentence ends one way when the chosen list file equals kYearsShFile and the other way for
// any other list.
QString IndexationListUsedText(const TPlotRecord& plot) {
    const QString file = IndexationFileName(CodeBeforeDash(plot.Category), plot.AgriLandType);
    return QStringLiteral("Коефіцієнт індексації обчислено за списком ") + file +
           (file == kYearsShFile ? QStringLiteral(" (сільськогосподарські угіддя).")
                                 : QStringLiteral(" (землі, крім сільськогосподарських угідь)."));
}

QString PartWithoutMarkerText(const QString& partFile, const QString& marker) {
    return kPartWithoutMarker.arg(partFile, marker);
}

TGenerationResult BuildTechnicalDocumentation(const TGenerationJob& job, const QString& outputPath,
                                              TWaitProgress& progress, TSaveMode mode,
                                              const QStringList& siblingExtensions) {
    // Documentation only of a plot whose amount is right, and whose texts fit their fields (a text of
    // hundreds of thousands of characters gives a document no office suite converts).
    const QString tooLong = TooLongPlotValue(job.Plot);
    // A valuation fault takes precedence: with both present, the error and the head are those of
    // the fault.
    if (!job.ValuationFault.isEmpty() || !tooLong.isEmpty()) {
        TGenerationResult r;
        r.kind = TGenerationResult::Failed;
        r.Error = job.ValuationFault.isEmpty() ? tooLong : job.ValuationFault;
        r.Message =
            (job.ValuationFault.isEmpty() ? kTooLongHead : kNoValuationHead) + QStringLiteral("\r") + r.Error;
        return r;
    }
    TOdfDocument main;
    const QString mainPath = QDir(job.TemplatesDir).filePath(kMainTemplateName);
    if (const TStatus loaded = main.Load(mainPath); !loaded) {
        TGenerationResult r;
        r.kind = TGenerationResult::Failed;
        r.FailedName = kMainTemplateName;
        // When the file is missing the error is its path; when it exists but will not load, the
        // loader's reason.
        r.Error = QFileInfo::exists(mainPath) ? loaded.Error() : mainPath;
        r.Message = (QFileInfo::exists(mainPath) ? kMainTemplateBroken : kMainTemplateMissing) +
                    QStringLiteral("\r") + r.Error;
        return r;
    }
    TGenerationResult result = GenerateDocuments(main, job, progress);
    // Stopped and Failed results return without writing anything.
    if (result.kind != TGenerationResult::Done) return result;
    // A save failure is reported with the output file's name and the save error as the whole
    // message, so its first line becomes the error title.
    if (const TStatus saved = main.Save(outputPath, mode, &result.Path, siblingExtensions); !saved) {
        TGenerationResult r;
        r.kind = TGenerationResult::Failed;
        r.FailedName = QFileInfo(outputPath).fileName();
        r.Error = saved.Error();
        r.Message = saved.Error();
        return r;
    }
    return result;
}

// The messages are cleared first, so only the field for this result's kind is set.
void ReportGeneration(const TGenerationResult& result, TMessages& messages) {
    messages = TMessages{};
    switch (result.kind) {
    case TGenerationResult::Failed:
        messages.ErrorTitle = result.Message.section(QLatin1Char('\r'), 0, 0);
        // Everything after the first '\r' becomes the details; a message without one gives empty
        // details.
        messages.ErrorDetails = result.Message.section(QLatin1Char('\r'), 1);
        break;
    case TGenerationResult::Stopped:
        messages.WarningText = result.Message;
        break;
    case TGenerationResult::Done:
        messages.InfoText = result.Message;
        break;
    }
}
