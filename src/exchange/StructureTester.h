#pragma once
// The structure tester run by tools/testerxml: XSD validation of an exchange file with libxml2 against the
// structure schema shipped beside the program, findings translated into Ukrainian.
//
// Log: "<checked file>.log" in windows-1251, one finding per line:
//   "Стр№ <line>: Елемент '<name>' <message>"   schema findings and parser errors;
//   "0: Перевірку не виконано: <reason>"        when the file could not be checked.
// An incomplete element ("має неповне утримання. Перелік можливих елементів: …") is reported on the line
// after its start tag, which the program's jump to the editor takes back by one.
// Exit status: 0 valid, 1 findings, 2 not checked.
#include <QString>
#include <QStringList>

extern const QString kTesterPassPhrase;    // the first argument the program passes
extern const QString kStructureSchemaName; // "IN4XMLSchema.xsd"

enum TTesterStatus { TesterValid = 0, TesterFindings = 1, TesterNotChecked = 2 };

struct TTesterResult {
    int Status = TesterNotChecked;
    QStringList Lines; // the log's lines
};

// Validates the file against the schema.
TTesterResult ValidateStructure(const QString& xmlPath, const QString& schemaPath);

// The schema parsed once for many files (a batch checks every file it writes).
class TStructureSchema {
public:
    explicit TStructureSchema(const QString& schemaPath);
    ~TStructureSchema();
    TStructureSchema(const TStructureSchema&) = delete;
    TStructureSchema& operator=(const TStructureSchema&) = delete;
    // As ValidateStructure; a schema that could not be loaded gives its reason as the one line.
    TTesterResult Validate(const QString& xmlPath) const;

private:
    void* schema_ = nullptr; // xmlSchemaPtr
    QString loadFailure_;
};

// One schema finding as a log line. element: the element's name; message: libxml2's text after
// "Element '…': "; line: the line libxml2 gives for the element.
QString SchemaFindingLine(int line, const QString& element, const QString& message);

// The whole tool: arguments after the program name. A person gives the file ("testerxml FILE"); the program
// gives its pass phrase and the file. The schema is looked up in programDir. Writes the log (except after a
// wrong call, which prints the usage) and returns the exit status. After the log it prints "Знайдено
// помилок: N" and "Журнал: <log path>" on the standard output, with "--print" the findings before them
// (UTF-8); a wrong pass phrase, or a check that could not run, gets its reason on the standard error instead
// of a count. "-h"/"--help" and "--version" print the usage and the version.
int RunStructureTester(const QStringList& arguments, const QString& programDir);
