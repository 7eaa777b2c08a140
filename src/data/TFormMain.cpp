/*
 * Holds the program's two connections: ADOConnectionMain for the plot database and
 * ADOConnectionRef for the reference database, with queries bound to each. The constructor
 * registers the instance as the global DataModule. OpenDatabases then runs the start-up steps in a
 * fixed order: open the reference database, open the plot database, apply update lists, fill the
 * reference cache, and ensure the plot table and its file index exist. StartupLog collects the
 * messages that these steps produce for later display.
 */
#include "data/TFormMain.h"
#include "common/ProgramFiles.h"

#include "common/Messages.h"
#include "data/ConnectionString.h"
#include "data/PlotFiles.h"
#include "data/PlotSchema.h"
#include "data/ReferenceUpdates.h"
#include "data/SqlHelpers.h"

const QString kCaptionRefConnection = QStringLiteral("Підключення до бази довідників");
const QString kCaptionMainConnection = QStringLiteral("Підключення до бази ділянок");

namespace {

// Points at the most recently constructed module. Only that same instance's destructor clears it.
TFormMain* g_module = nullptr;

// The connection string kept in the program's file of that name, or the embedded default when there is none.
QString ConnectionStringOf(const TSettings& folders, const QString& file, const QString& fallback) {
    // A missing or blank connection file yields the embedded default string.
    const QString s = ReadConnectionFile(ProgramFile(folders, file)).trimmed();
    return s.isEmpty() ? fallback : s;
}

} // namespace

// Each query binds to a connection member that the header declares earlier, so the connection is
// constructed first.
TFormMain::TFormMain(const TSettings& folders, QObject* parent)
    : QObject(parent), Folders(folders), ADOConnectionMain(QStringLiteral("main")),
      ADOConnectionRef(QStringLiteral("ref")), ADOQueryMain(ADOConnectionMain), ADOQueryRef(ADOConnectionRef),
      ADOQueryRef2(ADOConnectionRef), ADOQueryRefGets(ADOConnectionRef), ADOQueryUserEdit(ADOConnectionMain),
      ADOQueryMainGets(ADOConnectionMain), ADOQueryUserShow(ADOConnectionMain),
      ADOQueryUserAnalitics(ADOConnectionMain), ADOQueryUserMain(ADOConnectionMain) {
    setObjectName(QStringLiteral("TFormMain"));
    g_module = this;
}

TFormMain::~TFormMain() {
    // The queries are closed before their connections.
    for (TDataQuery* q : {&ADOQueryMain, &ADOQueryRef, &ADOQueryRef2, &ADOQueryRefGets, &ADOQueryUserEdit,
                          &ADOQueryMainGets, &ADOQueryUserShow, &ADOQueryUserAnalitics, &ADOQueryUserMain})
        q->Close();
    ADOConnectionMain.Close();
    ADOConnectionRef.Close();
    if (g_module == this) g_module = nullptr;
}

TFormMain* DataModule() {
    return g_module;
}

// Always uses the plot database's dialect, whatever table the column is meant for.
QString TFormMain::ColumnDef(const QString& name, TFieldKind kind, int size, bool noDefault) const {
    return ::ColumnDef(ADOConnectionMain.Dialect(), name, kind, size, noDefault);
}

TStatus TFormMain::OpenReferenceDatabase(QString* caption) {
    // The caption is set even on success, so OpenDatabases has it ready for whichever step fails.
    // An already open connection is not reopened.
    if (caption) *caption = kCaptionRefConnection;
    if (ADOConnectionRef.IsOpen()) return {};
    // The shipped reference database must be there: an empty one made on the fly would hide the fault.
    return ADOConnectionRef.Open(ConnectionStringOf(Folders, kConnectionFileRef, kDefaultConnectionRef), true,
                                 Folders);
}

TStatus TFormMain::OpenPlotDatabase(QString* caption) {
    if (caption) *caption = kCaptionMainConnection;
    if (ADOConnectionMain.IsOpen()) return {};
    // Passes false where the reference database passes true, so here the database is allowed to be
    // made rather than required to exist.
    return ADOConnectionMain.Open(ConnectionStringOf(Folders, kConnectionFileMain, kDefaultConnectionMain),
                                  false, Folders);
}

TStatus TFormMain::OpenExistingPlotDatabase() {
    if (ADOConnectionMain.IsOpen()) return {};
    return ADOConnectionMain.Open(ConnectionStringOf(Folders, kConnectionFileMain, kDefaultConnectionMain),
                                  true, Folders);
}

void TFormMain::ApplyUpdateLists() {
    // Only the entries that this call appends are echoed, counted from the log size beforehand.
    const qsizetype before = StartupLog.size();
    ApplyReferenceUpdates(ADOQueryRef, WritableProgramDir(Folders), &StartupLog);
    // Also on the error stream, so that nothing is lost before the action log exists.
    for (qsizetype i = before; i < StartupLog.size(); ++i)
        qWarning("%s", qUtf8Printable(StartupLog[i]));
}

void TFormMain::FillReferenceCache() {
    const QStringList skipped = {QStringLiteral("коатуу"), QStringLiteral("кодифікатор"),
                                 QStringLiteral("умолчания")};
    const TSqlDialect dialect = ADOConnectionRef.Dialect();
    for (const QString& table : TableNames(ADOConnectionRef)) {
        // Names beginning with '-' are skipped, as are the three listed tables.
        if (table.startsWith('-')) continue;
        bool skip = false;
        for (const QString& s : skipped)
            if (table.compare(s, Qt::CaseInsensitive) == 0) skip = true;
        if (skip) continue;
        // WHERE id=0 opens the table only to see its columns. Only tables with a code column are
        // cached, keyed by code, titled by title, and ordered by id.
        if (QueryHasField(ADOQueryRef,
                          QStringLiteral("SELECT * FROM ") + QuoteIdentifier(dialect, table) +
                              QStringLiteral(" WHERE id=0"),
                          QStringLiteral("code")))
            ReferenceCache.LoadReference(ADOQueryRef, table, QStringLiteral("code"),
                                         QStringLiteral(" ORDER BY id"), QStringLiteral("title"));
    }
    ADOQueryRef.Close();
}

TStatus TFormMain::CreatePlotTableIfMissing() {
    // If creation fails but the table exists afterwards, start-up continues. The index step runs
    // whether the table was just made or already existed.
    if (!TableExists(ADOConnectionMain, kPlotTable)) {
        const TStatus created =
            RunSql(ADOQueryMain, CreatePlotTableStatement(ADOConnectionMain.Dialect()), false, false);
        // Another program copy starting at the same moment may have created it first.
        if (!created && !TableExists(ADOConnectionMain, kPlotTable)) return created;
    }
    PreparePlotFileIndex();
    return {};
}

void TFormMain::PreparePlotFileIndex() {
    int duplicates = 0;
    if (const TStatus indexed = EnsurePlotFileIndex(ADOQueryMain, &duplicates); !indexed) {
        // The table still works; only two program copies storing one file at the same moment are not kept
        // apart.
        StartupLog << QStringLiteral("База ділянок: не вдалося створити унікальний індекс шляхів файлів: ") +
                          QString(indexed.Error()).replace(QLatin1Char('\r'), QLatin1Char(' '));
        return;
    }
    // The duplicate count is logged only after the index step succeeds.
    if (duplicates > 0) StartupLog << OlderDuplicatesText(duplicates);
}

bool TFormMain::OpenDatabases() {
    QString caption;
    TStatus opened = OpenReferenceDatabase(&caption);
    // The plot database is tried only after the reference database opens. Example: reference
    // opens, plot fails, and the box shows kCaptionMainConnection with the plot error.
    if (opened) opened = OpenPlotDatabase(&caption);
    if (!opened) {
        MessageSink()->ShowMessage(TMsgKind::Error, caption, opened.Error());
        return false;
    }
    ApplyUpdateLists();
    FillReferenceCache();
    // A plot table that cannot be made shows its fault at the first statement on it.
    (void)CreatePlotTableIfMissing();
    return true;
}
