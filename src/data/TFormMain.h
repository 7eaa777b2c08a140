#pragma once
// The data-access module: a hidden object created at start-up that owns both database connections, their
// queries and the reference cache for the whole run.
#include "common/GlobalVar.h"
#include "common/Result.h"
#include "data/DataConnection.h"
#include "data/DataQuery.h"
#include "data/ReferenceCache.h"
#include "data/SqlDialect.h"

#include <QObject>
#include <QStringList>

class TFormMain : public QObject {
    Q_OBJECT
public:
    // folders: the run's, for the connection files, the database files they name and the update lists.
    explicit TFormMain(const TSettings& folders, QObject* parent = nullptr);
    ~TFormMain() override;

    TSettings Folders;
    TDataConnection ADOConnectionMain; // plot database
    TDataConnection ADOConnectionRef;  // reference database
    // Only these two carry the program's statements.
    TDataQuery ADOQueryMain;
    TDataQuery ADOQueryRef;
    // Spare queries.
    TDataQuery ADOQueryRef2;
    TDataQuery ADOQueryRefGets;
    TDataQuery ADOQueryUserEdit;
    TDataQuery ADOQueryMainGets;
    TDataQuery ADOQueryUserShow;
    TDataQuery ADOQueryUserAnalitics;
    TDataQuery ADOQueryUserMain;

    TReferenceCache ReferenceCache;
    QString KeyColumn = QStringLiteral("id");
    // Problems of the start-up maintenance (update lists) for the action log.
    QStringList StartupLog;

    // Opens both databases, applies the update lists, fills the reference cache and creates dilanky when
    // missing. A connection failure shows the always-on-top error box and returns false: the program ends.
    bool OpenDatabases();

    // The steps of OpenDatabases. The connection steps return the reason of a failure and leave the caption
    // of its box in *caption.
    TStatus OpenReferenceDatabase(QString* caption = nullptr);
    TStatus OpenPlotDatabase(QString* caption = nullptr);
    // The plot database for reading only where it already is (a database file that does not exist is not
    // created); false when there is none.
    TStatus OpenExistingPlotDatabase();
    void ApplyUpdateLists();
    void FillReferenceCache();
    // Creates dilanky when missing (an existing table is never altered), then PreparePlotFileIndex.
    TStatus CreatePlotTableIfMissing();
    // The one-time upkeep that gives every exchange file one row (PlotFiles.h); what the action log should
    // say about it goes into StartupLog.
    void PreparePlotFileIndex();

    // One column clause in the plot database's dialect.
    QString ColumnDef(const QString& name, TFieldKind kind, int size, bool noDefault) const;
};

// The module of the run (the last one created), or null.
TFormMain* DataModule();

extern const QString kCaptionRefConnection;  // "Підключення до бази довідників"
extern const QString kCaptionMainConnection; // "Підключення до бази ділянок"
