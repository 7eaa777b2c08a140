#pragma once
// The office suite outside the program: finding LibreOffice, converting a document with it (headless, with
// a private user profile so that a running LibreOffice of the user is not disturbed), and opening the
// finished document for the engineer.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The LibreOffice program ("soffice" or "libreoffice" on the search path); empty when it is not installed.
QString FindOfficeProgram();

// Converts the document into the folder ("pdf", "txt:Text (encoded):UTF8", ...): LibreOffice writes into
// an empty folder of its own, and the file it made there replaces the one of the same name in the folder.
// Returns the path of the new file, or empty with the reason (LibreOffice's own words) in `error`; a file
// of that name that was there stays as it was then.
QString ConvertDocument(const QString& document, const QString& format, const QString& outDir,
                        QString* error = nullptr);

// What became of one document of a batch: the path of the new file, or empty with the reason.
struct TConversion {
    QString Document;
    QString Made;
    QString Error;
};
// Converts many documents with one start of LibreOffice for each folder (and each chunk of at most
// kConvertChunk documents): each new file goes beside its document, replacing the one of that name. Every
// file is checked on its own (there, not empty, a PDF that starts as one), so one bad document fails alone.
// The results are in the order of the documents.
inline constexpr int kConvertChunk = 50;
// LibreOffice gets this long for each document (the first one with its own start); a document that takes
// longer stops the conversion with a message, and it and the documents after it get no file.
inline constexpr int kConvertPatienceMs = 120000;
QList<TConversion> ConvertDocuments(const QStringList& documents, const QString& format);

// How the finished document was opened.
enum class TOpenedWith { Office, DefaultApp, Nothing };
// Opens the document in LibreOffice when it is installed, else with the desktop's default application.
TOpenedWith OpenFinishedDocument(const QString& path);
// Replaces the way finished documents are opened (tests); an empty function restores it.
void SetDocumentOpener(std::function<TOpenedWith(const QString&)> opener);
// The message for a document that was written but could not be opened.
QString NoOpenerMessage(const QString& path);
