#pragma once
// A command-line tool as a user meets it: copied with the files it needs from the built program folder into
// a test's own program folder, and run as a process.
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// What one run of a tool gave.
struct TToolRun {
    int Status = -1; // the exit code; -1 when the tool crashed or did not end within two minutes
    QString Out, Err;
    // The standard output as one JSON object (a run over one file with --json).
    QJsonObject Json() const { return QJsonDocument::fromJson(Out.trimmed().toUtf8()).object(); }
};

// Copies the files (the tool first) from the built program folder into dir and makes the tool executable.
// Returns the names it could not copy (empty when every one was copied).
inline QStringList CopyToolFiles(const TTestProgramDir& dir, const QStringList& names) {
    QStringList missing;
    for (const QString& name : names)
        if (!dir.CopyFromProgram(name)) missing << name;
    if (!names.isEmpty() && !missing.contains(names.first())) {
        const QString tool = dir.File(names.first());
        QFile::setPermissions(tool, QFile::permissions(tool) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    }
    return missing;
}

// Runs the tool with the arguments, in workingDir when one is given, and waits for it to end.
inline TToolRun RunTool(const QString& tool, const QStringList& args, const QString& workingDir = QString()) {
    QProcess p;
    if (!workingDir.isEmpty()) p.setWorkingDirectory(workingDir);
    p.start(tool, args);
    TToolRun r;
    if (!p.waitForFinished(120000)) return r;
    r.Status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Out = QString::fromUtf8(p.readAllStandardOutput());
    r.Err = QString::fromUtf8(p.readAllStandardError());
    return r;
}
