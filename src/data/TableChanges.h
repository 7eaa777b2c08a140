#pragma once
// Tells windows that show rows of a reference table that the table was changed (a row added, edited or
// deleted), so they read their lists again. Windows connect to Changed; editors call NotifyTableChanged.
#include <QObject>
#include <QString>

class TTableChanges : public QObject {
    Q_OBJECT
signals:
    void Changed(const QString& table);
};

TTableChanges& TableChanges();
void NotifyTableChanged(const QString& table);
