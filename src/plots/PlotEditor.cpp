/*
 * Holds the plot being edited and moves it between the editor, the database and the reference
 * files. Load reads a row into Values, converting dates to their stored form, and keeps the raw
 * row in Read. Save writes ValuesForSave: it inserts when there is no id or the mode is Copy, and
 * updates otherwise. An Update also passes Read, so that a row changed in the meantime is
 * reported. After a successful save, the row is read again. Choices and defaults are keyed by the
 * field's index in PlotFieldSpecs. The constructor seeds them from the specs, and the organisation
 * table, the remembered-lists file and the stored defaults then add to them or replace them.
 */
#include "plots/PlotEditor.h"

#include "common/Dates.h"
#include "common/Messages.h"
#include "common/TextHelpers.h"
#include "data/DataQuery.h"
#include "data/PlotFiles.h"
#include "data/PlotKeys.h"
#include "data/PlotSchema.h"
#include "data/SqlHelpers.h"
#include "data/StoredDefaults.h"
#include "valuation/GeneralData.h"
#include "valuation/NgoTables.h"
#include "valuation/RefFiles.h"

#include <QDate>
#include <QSet>

// The pairs are checked in order and only the first value that is too long is reported. Columns
// unknown to PlotColumn, and kinds other than text and memo, are never checked. For example, a
// text column of size 50 holding 60 characters gives the message with 60 and 50.
QString TooLongPlotValue(const TFieldValues& values) {
    for (const auto& [column, value] : values) {
        const TColumnSpec* c = PlotColumn(column);
        if (!c) continue;
        const int limit = c->Kind == TFieldKind::Text   ? c->Size
                          : c->Kind == TFieldKind::Memo ? kMaxMemoLength
                                                        : 0;
        if (limit <= 0 || value.size() <= limit) continue;
        const TPlotFieldSpec* spec = PlotFieldOfColumn(column);
        return QStringLiteral("Поле \"%1\" довше, ніж дозволено: %2 символів, а можна щонайбільше %3. "
                              "Скоротіть його.")
            .arg(spec ? spec->Caption : column)
            .arg(value.size())
            .arg(limit);
    }
    return {};
}

// The pairs are built from the field specs alone, so this checks the editor's fields but not the
// extra columns a row may carry.
QString TooLongPlotValue(const TPlotRecord& plot) {
    TFieldValues values;
    for (const TPlotFieldSpec& s : PlotFieldSpecs())
        values.append({s.Column, plot.*s.Member});
    return TooLongPlotValue(values);
}

const QString kPlotLoadFailed = QStringLiteral("Помилка отримання даних.");

namespace {

// These are the characters that TrimChars strips in ValuesForSave, SaveRememberedLists and
// StoreDefaults: space, tab, line feed, carriage return and bell.
const QString kSaveTrim = QStringLiteral(" \t\n\r\a");

// A date as stored: "yyyy-mm-dd", or empty for anything that is no date.
QString StoredDate(const QString& text) {
    QString t = text.trimmed();
    if (t.isEmpty()) return {};
    // A text without a dash is taken to be in the Ukrainian form and converted with UaDateToIso. A
    // text that does not then parse is stored as empty rather than as typed.
    if (!t.contains(QLatin1Char('-'))) t = UaDateToIso(t);
    const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// The field's index in PlotFieldSpecs.
int FieldIndex(TPlotMember field) {
    const QList<TPlotFieldSpec>& fields = PlotFieldSpecs();
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).Member == field) return i;
    return -1;
}

} // namespace

// Every field gets a choice list, even an empty one. A StandardText of n takes the n-th of the six
// memo texts, and this overrides any Default given for the same field.
TPlotEditor::TPlotEditor() {
    const QList<TPlotFieldSpec>& fields = PlotFieldSpecs();
    for (int i = 0; i < fields.size(); ++i) {
        const TPlotFieldSpec& s = fields.at(i);
        choices_[i] = s.Choices;
        if (!s.Default.isEmpty()) defaults_[i] = s.Default;
        if (s.StandardText > 0) defaults_[i] = StandardMemoTexts().value(s.StandardText - 1);
    }
}

QStringList TPlotEditor::Choices(TPlotMember field) const {
    return choices_.value(FieldIndex(field));
}

void TPlotEditor::AddChoice(TPlotMember field, const QString& value) {
    if (value.isEmpty()) return;
    QStringList& list = choices_[FieldIndex(field)];
    // Values are compared exactly, so text differing only in spaces becomes a separate choice.
    if (!list.contains(value)) list << value;
}

QString TPlotEditor::DefaultOf(TPlotMember field) const {
    return defaults_.value(FieldIndex(field));
}

void TPlotEditor::SetDefault(TPlotMember field, const QString& value) {
    defaults_[FieldIndex(field)] = value;
}

// Modified, TakenBy, ValuationFault and IndexationList keep their values.
void TPlotEditor::ClearValues() {
    Values = TPlotRecord();
    Id = 0;
    Read.clear();
    Calculation.clear();
}

// Only the first ten stored-default rows take their defaults here. The second loop gives each memo
// field that has a standard text its current default, which may be a stored one.
void TPlotEditor::NewPlot() {
    ClearValues();
    for (TPlotMember field : NewPlotDefaultRows())
        Values.*field = DefaultOf(field);
    for (const TPlotFieldSpec& s : PlotFieldSpecs())
        if (s.StandardText > 0) Values.*s.Member = DefaultOf(s.Member);
}

bool TPlotEditor::Load(TDataQuery& query, qint64 id) {
    // The values are cleared only after the read succeeds, so a failed load leaves the previous
    // plot in the editor.
    if (const TStatus read = ReadPlotRow(query, id); !read) {
        ShowError(kPlotLoadFailed + QStringLiteral("\r") + read.Error());
        return false;
    }
    const TFieldValues row = CurrentRowValues(query);
    query.Close();
    ClearValues();
    for (const auto& [column, value] : row) {
        const TPlotFieldSpec* spec = PlotFieldOfColumn(column);
        // Columns without a spec do not go into Values, but they stay in Read, and a copy carries
        // them over from there.
        if (!spec) continue;
        Values.*spec->Member = spec->Kind == TPlotRowKind::Date ? StoredDate(value) : value;
    }
    Id = id;
    Read = row;
    return true;
}

// The steps run in order for each field. For example, an engineer's executor line is trimmed and
// then cut to the name before "/".
TFieldValues TPlotEditor::ValuesForSave() const {
    TFieldValues out;
    for (const TPlotFieldSpec& s : PlotFieldSpecs()) {
        QString v = TrimChars(Values.*s.Member, kSaveTrim);
        if (s.CodeBeforeDash) v = CodeBeforeDash(v);
        if (s.PartBeforeSlash) v = v.section(QLatin1Char('/'), 0, 0).trimmed();
        if (s.Kind == TPlotRowKind::Date) v = StoredDate(v);
        // One file, one form: the same file named another way must find the same row.
        if (s.Column == kPlotFileColumn) v = PlotFileKey(v);
        out.append({s.Column, v});
    }
    return out;
}

// SaveRow always gets a valid error pointer because a local string is passed. The caller receives
// the reason only if it passes a pointer.
TPlotSaveResult TPlotEditor::Save(TDataQuery& query, TPlotSaveMode mode, QString* error) {
    QString reason;
    const TPlotSaveResult result = SaveRow(query, mode, &reason);
    if (error) *error = reason;
    return result;
}

TPlotSaveResult TPlotEditor::SaveRow(TDataQuery& query, TPlotSaveMode mode, QString* error) {
    TFieldValues values = ValuesForSave();
    // A Copy always inserts a new row.
    qint64 id = mode == TPlotSaveMode::Copy ? 0 : Id;
    QString file;
    for (const auto& [column, value] : values)
        if (column == kPlotFileColumn) file = value;
    // A working copy goes when the program ends: a row pointing at it would lose its file. A row read with
    // such a path keeps it as it was (it is not stored anew).
    QString readFile;
    for (const auto& [column, value] : Read)
        if (column == kPlotFileColumn) readFile = value;
    // A temporary path is refused only when it is new, meaning a Copy or a path that differs from
    // the one read. A row read with such a path and saved again keeps its path.
    if (!file.isEmpty() && IsTemporaryPlotFile(file, TemporaryFolders) &&
        (mode == TPlotSaveMode::Copy || file != readFile)) {
        ShowError(kPlotSaveFailed + QStringLiteral("\r") + TemporaryPlotFileText(file));
        return TPlotSaveResult::Failed;
    }
    if (mode == TPlotSaveMode::Copy) {
        // No two rows point at one exchange file: the copy of a plot whose file is stored loses the path.
        if (!file.isEmpty() && FindPlotByFile(query, file) > 0) {
            Values.File.clear();
            for (auto& [column, value] : values)
                if (column == kPlotFileColumn) value.clear();
            file.clear();
        }
        // The columns the editor does not show go with the copy.
        for (const auto& [column, value] : Read)
            if (!PlotFieldOfColumn(column) && column != QLatin1String("id") && column != QLatin1String("uid"))
                values.append({column, value});
    }
    // A value longer than its column is refused by name, never cut (also one the row held before).
    if (const QString tooLong = TooLongPlotValue(values); !tooLong.isEmpty()) {
        ShowError(kPlotSaveFailed + QStringLiteral("\r") + tooLong);
        return TPlotSaveResult::Failed;
    }
    // Another row holding the same file (stored meanwhile by another program copy): nothing is written.
    auto fileTaken = [&]() {
        if (file.isEmpty()) return false;
        const qint64 other = FindPlotByFile(query, file);
        if (other > 0 && other != id) {
            TakenBy = other;
            *error = FileTakenText(file, other);
            return true;
        }
        return false;
    };
    // Reset here so that the row from an earlier refusal does not linger.
    TakenBy = 0;
    if (id <= 0) {
        qint64 newId = 0;
        // InsertPlotRow reports the file conflict itself and sets TakenBy, so fileTaken is not
        // needed on this path.
        switch (InsertPlotRow(query, values, &newId, &TakenBy, error)) {
        case TPlotInsert::Inserted:
            id = newId;
            break;
        case TPlotInsert::FileTaken:
            return TPlotSaveResult::FileTaken;
        case TPlotInsert::Failed:
            ShowError(kPlotSaveFailed + QStringLiteral("\r") + *error);
            return TPlotSaveResult::Failed;
        }
    } else {
        const TPlotUpdate r =
            UpdatePlotRow(query, id, values, mode == TPlotSaveMode::Update ? Read : TFieldValues(), error);
        if (r == TPlotUpdate::Missing) return TPlotSaveResult::Missing;
        if (r == TPlotUpdate::Changed) return TPlotSaveResult::Changed;
        if (r == TPlotUpdate::Failed) {
            // The reason is kept before calling fileTaken, which may overwrite *error.
            const QString reason = *error;
            if (fileTaken()) return TPlotSaveResult::FileTaken;
            ShowError(kPlotSaveFailed + QStringLiteral("\r") + reason);
            return TPlotSaveResult::Failed;
        }
    }
    error->clear();
    Id = id;
    // Values.File takes the key form that was written, so the editor shows what is stored.
    if (!file.isEmpty()) Values.File = file;
    // If the re-read fails, Read stays as it was, but the save still counts as Saved.
    if (ReadPlotRow(query, id)) Read = CurrentRowValues(query);
    query.Close();
    Modified = false;
    return TPlotSaveResult::Saved;
}

bool TPlotEditor::Delete(TDataQuery& query, qint64 id) {
    return DeletePlotRow(query, id);
}

// There is no space before "/", so the part before it is exactly the three names joined by spaces.
// That is what PartBeforeSlash stores and what ExecutorLineOf compares against.
QString ExecutorLine(const QString& surname, const QString& name, const QString& patronymic,
                     const QString& certificate, const QString& isoDate) {
    return surname + QLatin1Char(' ') + name + QLatin1Char(' ') + patronymic +
           QStringLiteral("/ сертифікат №") + certificate + QStringLiteral(" від ") + IsoDateToUa(isoDate) +
           QStringLiteral("р.");
}

// A line without "/" never matches. Both sides are trimmed before the comparison.
QString ExecutorLineOf(const QString& engineer, const QStringList& lines) {
    const QString name = engineer.trimmed();
    if (name.isEmpty()) return {};
    for (const QString& line : lines)
        if (line.contains(QLatin1Char('/')) && line.section(QLatin1Char('/'), 0, 0).trimmed() == name)
            return line;
    return {};
}

QString ListCellText(const QString& value) {
    QString t = value;
    // The written two-character "\n" is replaced first. CR LF is replaced before single breaks, so
    // a Windows line break gives one space, not two.
    t.replace(QStringLiteral("\\n"), QStringLiteral(" "));
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return t;
}

void TPlotEditor::LoadOrganisationLines(TDataQuery& q) {
    // Read again after the organisation table changed: the lists are replaced, not added to.
    choices_.remove(FieldIndex(&TPlotRecord::Organisation));
    choices_.remove(FieldIndex(&TPlotRecord::Engineer));
    if (!RunSql(q, QStringLiteral("SELECT * FROM ліцензіати ORDER BY id"), true, true)) return;
    // The loop runs only when the result has a row, and continues while Next finds one. Through
    // AddChoice, empty names and repeats are skipped.
    for (bool row = !q.Eof(); row; row = q.Next()) {
        AddChoice(&TPlotRecord::Organisation, q.FieldText(QStringLiteral("повна_назва")));
        AddChoice(&TPlotRecord::Engineer,
                  ExecutorLine(q.FieldText(QStringLiteral("виконавець_прізвище")),
                               q.FieldText(QStringLiteral("виконавець_імя")),
                               q.FieldText(QStringLiteral("виконавець_побатькові")),
                               q.FieldText(QStringLiteral("виконавець_сертиф_номер")),
                               q.FieldText(QStringLiteral("виконавець_сертиф_дата"))));
    }
    q.Close();
}

void TPlotEditor::LoadRememberedLists(const QString& path) {
    const TRefLines file = ReadRefLines(path);
    for (const QString& line : file.Lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        // Lines without "=", or starting with it, are skipped. Only the first "=" splits the line,
        // so a value may contain more of them.
        if (eq <= 0) continue;
        const TPlotMember field = PlotMemberOfKey(line.left(eq));
        if (field && PlotFieldSpec(field)->Kind == TPlotRowKind::List) AddChoice(field, line.mid(eq + 1));
    }
}

void TPlotEditor::SaveRememberedLists(const QString& path) {
    const TRefLines file = ReadRefLines(path);
    // A file that is there but cannot be read is left alone rather than replaced.
    if (file.Status == TReadStatus::Unreadable) return;
    QStringList lines = file.Lines;
    QSet<QString> present(lines.cbegin(), lines.cend());
    for (const TPlotFieldSpec& s : PlotFieldSpecs()) {
        if (!s.Remembered) continue;
        // The current value joins the choices first, so it is written as well.
        AddChoice(s.Member, TrimChars(Values.*s.Member, kSaveTrim));
        const QString key = PlotKeyOf(s.Member);
        for (const QString& choice : Choices(s.Member)) {
            // Each line of the file holds one pair, so choices that contain line breaks are not
            // written.
            if (choice.contains(QLatin1Char('\n')) || choice.contains(QLatin1Char('\r'))) continue;
            const QString line = key + QLatin1Char('=') + choice;
            // present covers both the lines already in the file and those added in this call, so
            // no line is written twice.
            if (present.contains(line)) continue;
            present.insert(line);
            lines << line;
        }
    }
    // The file is written only when something was added.
    if (lines != file.Lines) WriteRefLines(path, lines);
}

void TPlotEditor::LoadStoredDefaults(TDataQuery& reference) {
    // Codes that are not the key of any field are ignored. When a code repeats, the later row
    // overrides the earlier one.
    for (const auto& [code, title] : ReadInspectorDefaults(reference))
        if (const TPlotMember field = PlotMemberOfKey(code)) SetDefault(field, title);
}

void TPlotEditor::StoreDefaults(TDataQuery& reference) {
    for (TPlotMember field : StoredDefaultRows()) {
        const QString value = TrimChars(Values.*field, kSaveTrim);
        // The trimmed value becomes the default in memory whether or not the write succeeds.
        SetDefault(field, value);
        // A default that cannot be stored is only not offered next time; the plot itself is saved.
        (void)WriteStoredDefault(reference, PlotKeyOf(field), value);
    }
}

void TPlotEditor::Recalculate(const TRefFiles& files, const TNgoTables& tables, bool normaliseArea) {
    // RecalcPlot fills IndexationList and Calculation and returns the fault text, which is empty
    // when an amount came out.
    ValuationFault = RecalcPlot(Values, files, tables, &IndexationList, &Calculation, normaliseArea);
}
