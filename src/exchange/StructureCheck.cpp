/*
 * Runs the external tester for the open file and turns its report into action-log lines.
 * RunStructureCheck first needs the working copy and the tester on disk, then optionally saves the
 * editor's document beside the working copy. It runs the tester with a timeout and reads the
 * windows-1251 <checked>.log the tester writes. The exit code and that log choose the outcome.
 * LogWithCheck and CheckCountRow find a check's block by its count line, and ParseFinding with
 * GotoFinding turns one finding into an editor location and element.
 */
#include "exchange/StructureCheck.h"

#include "common/CodePage.h"
#include "common/Messages.h"
#include "common/TextHelpers.h"
#include "exchange/StructureTester.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

const QString kNotLoaded = QStringLiteral("Файл ще не завантажений.");
const QString kNoTester = QStringLiteral("Не знайдена програма тестування xml \"testerxml.exe\"");
const QString kFound = QStringLiteral("Знайдено помилок: ");
const QString kNotRun = QStringLiteral("Перевірку на структуру не виконано: ");
// Has to equal the start of the text SchemaFindingLine writes for missing children, because
// ParseFinding subtracts one from such a line's number to undo the tester's +1.
const QString kIncomplete = QStringLiteral("має неповне утримання. Перелік можливих елементів");
const QString kStructureChanged =
    QStringLiteral("Була змінена структура файлу. Можливий перехід на неправильний "
                   "рядок.\rНатисніть \"Перевірка\" ще раз і повторіть перехід.");
const QString kTesterNotChecked = QStringLiteral("Перевірку не виконано: ");

TStructureCheck NotRun(const QString& reason) {
    TStructureCheck r;
    r.Outcome = TCheckOutcome::NotRun;
    r.Message = kNotRun + reason;
    r.ActionLog << r.Message;
    return r;
}

} // namespace

QString TesterProgram(const QString& programDir) {
    return programDir + QStringLiteral("/testerxml");
}

QStringList TesterArguments(const QString& checkedFile) {
    return {kTesterPassPhrase, checkedFile};
}

TStructureCheck RunStructureCheck(const TStructureCheckRequest& request) {
    TStructureCheck result;
    if (request.WorkingCopy.isEmpty() || !QFileInfo(request.WorkingCopy).isFile()) {
        result.Outcome = TCheckOutcome::NoFile;
        result.Message = kNotLoaded;
        return result;
    }
    const QString tester = TesterProgram(request.ProgramDir);
    if (!QFileInfo(tester).isFile()) {
        result.Outcome = TCheckOutcome::NoTester;
        result.Message = kNoTester;
        return result;
    }

    // The editor's unsaved document is checked as a copy beside the working copy, which stays untouched.
    QString checked = request.WorkingCopy;
    if (request.SaveEditorCopy) {
        // The copy gets its own ten-digit name in the working folder, so its report is
        // <digits>.xml.log and the working copy's own report is not touched.
        checked =
            QFileInfo(request.WorkingCopy).absolutePath() + '/' + RandomDigits(10) + QStringLiteral(".xml");
        request.SaveEditorCopy(checked);
    }
    const QString logPath = checked + QStringLiteral(".log");
    QFile::remove(logPath);

    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(tester, TesterArguments(checked));
    if (!process.waitForStarted(30000)) {
        return NotRun(QStringLiteral("не вдалося запустити програму тестування xml \"%1\" (%2).")
                          .arg(tester, process.errorString()));
    }
    // On timeout the tester is killed and given five more seconds to exit. The reason shows
    // seconds, so the default of 300000 ms reads as 300 s.
    if (!process.waitForFinished(request.TimeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return NotRun(QStringLiteral("програма тестування xml не завершила роботу за %1 с і була зупинена.")
                          .arg(request.TimeoutMs / 1000.0, 0, 'g', 6));
    }
    if (process.exitStatus() == QProcess::CrashExit)
        return NotRun(QStringLiteral("програма тестування xml завершилась аварійно."));
    const int exitCode = process.exitCode();

    if (!QFileInfo(logPath).isFile())
        return NotRun(QStringLiteral("програма тестування xml не створила звіт \"%1\".").arg(logPath));
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly))
        return NotRun(QStringLiteral("не вдалося прочитати звіт \"%1\": %2").arg(logPath, log.errorString()));
    QStringList lines;
    // CRLF endings lose their \r and blank lines are dropped, so each kept line is one finding and
    // its count is the number of findings.
    for (const QString& raw : FromCp1251(log.readAll()).split('\n')) {
        QString line = raw;
        if (line.endsWith('\r')) line.chop(1);
        if (!line.trimmed().isEmpty()) lines << line;
    }

    // For the not-checked code, the reasons are each log line's text after the "not checked"
    // prefix, or the whole line when the prefix is missing, joined by spaces.
    if (exitCode == TesterNotChecked) {
        QStringList reasons;
        for (const QString& line : lines) {
            const qsizetype at = line.indexOf(kTesterNotChecked);
            reasons << (at >= 0 ? line.mid(at + kTesterNotChecked.size()) : line);
        }
        return NotRun(reasons.isEmpty() ? QStringLiteral("програма тестування xml не змогла перевірити файл.")
                                        : reasons.join(' '));
    }
    if (exitCode != TesterValid && exitCode != TesterFindings)
        return NotRun(QStringLiteral("програма тестування xml завершилась з кодом %1.").arg(exitCode));

    result.Outcome = TCheckOutcome::Checked;
    result.Findings = lines;
    result.ActionLog << kFound + QString::number(lines.size());
    result.ActionLog << lines;
    return result;
}

QStringList LogWithCheck(const QStringList& log, const QStringList& checkLines) {
    // Searching from the last row finds the latest count line, and the log is cut just before it.
    // For example, 5 rows with a count line at row 2 keep rows 0 and 1, then checkLines follow.
    // Without a count line the whole log is kept.
    const int count = CheckCountRow(log, int(log.size()) - 1);
    QStringList out = count < 0 ? log : log.mid(0, count);
    out << checkLines;
    return out;
}

int CheckCountRow(const QStringList& log, int row) {
    for (int r = qMin(row, int(log.size()) - 1); r >= 0; --r)
        if (log[r].startsWith(kFound)) return r;
    return -1;
}

TFindingTarget ParseFinding(const QString& line) {
    TFindingTarget target;
    QString head, rest;
    SplitOnce(line, QStringLiteral(": "), &head, &rest);
    if (!line.startsWith(QStringLiteral("Стр№"))) {
        target.Location = head;
        return target;
    }
    QString number = head;
    number.replace(QStringLiteral("Стр№ "), QString());
    number = number.trimmed();
    // The element is named between the first and the second quote.
    const qsizetype first = rest.indexOf('\'');
    const qsizetype second = first < 0 ? -1 : rest.indexOf('\'', first + 1);
    // Only the text between the first two quotes is taken. With only an opening quote, the rest of
    // the text is taken; with no quote, the element name stays empty.
    QString element = first < 0 ? QString() : rest.mid(first + 1, second < 0 ? -1 : second - first - 1);
    element.remove(QStringLiteral("Елемент"));
    element.remove(QStringLiteral("Элемент"));
    element.remove('\'');
    target.ElementName = element.trimmed();
    // Only incomplete-content findings with an integer number move up one line; for example, "Стр№
    // 13" with that text gives Location 12.
    if (line.contains(kIncomplete) && IsIntegerText(number))
        number = QString::number(number.toLongLong() - 1);
    target.Location = number;
    return target;
}

bool GotoFinding(int row, const QString& line, bool structureChanged,
                 const std::function<void(const QString&, const QString&)>& showInEditor) {
    // Row 0 is the count line itself and a negative row belongs to no check, so neither jumps or
    // warns.
    if (row <= 0) return false;
    if (structureChanged) ShowWarning(kStructureChanged);
    const TFindingTarget target = ParseFinding(line);
    if (showInEditor) showInEditor(target.Location, target.ElementName);
    return true;
}
