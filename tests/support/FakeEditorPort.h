#pragma once
// The block editor's port as the main window sees it, for tests of windows that ask whether the editor is
// open or hand it a file: visibility, what was loaded and selected, and the save state are plain fields.
#include "common/ui/ShellPorts.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QList>
#include <QStringList>

struct TFakeEditor : TXmlEditorPort {
    bool visible = false;
    bool structureChanged = true;
    bool saveEnabled = false;
    QStringList loaded;
    QList<int> lines;
    QList<QStringList> paths;
    bool IsEditorVisible() const override { return visible; }
    bool LoadEditorDocument(const QString& names, const QString& file) override {
        loaded << names + "|" + file;
        return true;
    }
    void ShowEditor() override { visible = true; }
    void CloseEditor() override { visible = false; }
    bool SelectLine(int line) override {
        lines << line;
        return true;
    }
    bool SelectElementPath(const QStringList& path) override {
        paths << path;
        return true;
    }
    bool StructureChanged() const override { return structureChanged; }
    void SetStructureChanged(bool on) override { structureChanged = on; }
    bool SaveEnabled() const override { return saveEnabled; }
    void SetSaveEnabled(bool on) override { saveEnabled = on; }
    bool SaveEditorDocumentAs(const QString& path) override {
        return QFile::copy(TestDataPath("shell/valuation-broken.xml"), path);
    }
};
