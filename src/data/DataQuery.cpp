/*
 * Holds one QSqlQuery at a time on a TDataConnection, created anew by StartStatement for each
 * statement, and answers row and field reads from it. RunSql is meant to call StartStatement and
 * the setters. Every reader checks active_ and the query first, so a closed or never-run query
 * reads as end of data with empty fields.
 */
#include "data/DataQuery.h"

#include "data/DataConnection.h"

TDataQuery::TDataQuery(TDataConnection& connection, int commandTimeout)
    : connection_(&connection), commandTimeout_(commandTimeout) {}

TDataQuery::~TDataQuery() {
    Close();
}

void TDataQuery::Close() {
    active_ = false;
    query_.reset();
}

QSqlQuery& TDataQuery::StartStatement(const QString& statement) {
    // Closing first drops the previous result set and marks the query inactive until SetActive.
    Close();
    statement_ = statement;
    rowsAffected_ = -1;
    // Each statement gets a fresh query bound to the connection's database as it is at this
    // moment.
    query_ = std::make_unique<QSqlQuery>(connection_->Database());
    return *query_;
}

bool TDataQuery::Eof() const {
    // A query positioned before its first row or after its last one is not valid and so counts as
    // Eof.
    return !active_ || !query_ || !query_->isValid();
}

bool TDataQuery::First() {
    return active_ && query_ && query_->first();
}

bool TDataQuery::Next() {
    return active_ && query_ && query_->next();
}

QSqlRecord TDataQuery::Record() const {
    return active_ && query_ ? query_->record() : QSqlRecord();
}

int TDataQuery::FieldCount() const {
    return Record().count();
}

QString TDataQuery::FieldName(int i) const {
    return Record().fieldName(i);
}

bool TDataQuery::HasField(const QString& name) const {
    return Record().indexOf(name) >= 0;
}

QString TDataQuery::FieldText(int i) const {
    // The bounds check also covers the -1 that indexOf returns for a missing name.
    if (Eof() || i < 0 || i >= query_->record().count()) return {};
    const QVariant v = query_->value(i);
    return v.isNull() ? QString() : v.toString();
}

QString TDataQuery::FieldText(const QString& name) const {
    if (Eof()) return {};
    return FieldText(query_->record().indexOf(name));
}

QVariant TDataQuery::FieldValue(const QString& name) const {
    if (Eof()) return {};
    const int i = query_->record().indexOf(name);
    // A missing field gives a null QVariant here.
    return i < 0 ? QVariant() : query_->value(i);
}
