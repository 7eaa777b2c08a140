#pragma once
// The detail columns of Qt's own file dialog in Ukrainian whatever the system locale: Qt formats the size
// ("12.06 KiB"), the kind ("Folder", "XML document") and the date ("14 Dec 2026") with the system locale and
// its own words, which Qt's translations do not cover.
class QFileDialog;

// Puts the program's columns over the dialog's file model (once; a dialog with a proxy keeps it).
void UseUkrainianFileColumns(QFileDialog& dialog);
