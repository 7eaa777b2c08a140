/*
 * Keeps one process-wide TTableChanges, made on first use, that NotifyTableChanged emits through.
 */
#include "data/TableChanges.h"

TTableChanges& TableChanges() {
    static TTableChanges changes;
    return changes;
}

void NotifyTableChanged(const QString& table) {
    emit TableChanges().Changed(table);
}
