#include "documents/Office.h"

#include "common/Files.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>

QString FindOfficeProgram() {
    for (const char* name : {"soffice", "libreoffice"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty()) return path;
    }
    return {};
}

namespace {

// How long one document may take: 120 s (a test may shorten it through ZEMLYAR_CONVERT_PATIENCE_MS).
int ConversionPatienceMs() {
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("ZEMLYAR_CONVERT_PATIENCE_MS", &ok);
    return ok && ms > 0 ? ms : kConvertPatienceMs;
}

// One start of LibreOffice over documents whose new files have different names: each file it makes in a
// fresh folder beside the targets is checked and put in place by a rename. `results` holds the documents'
// entries; `chunk` their indexes.
void ConvertChunk(const QString& office, const QString& profileUrl, const QString& format,
                  const QString& outDir, const QList<int>& chunk, QList<TConversion>& results) {
    auto failAll = [&](const std::function<QString(const QString&)>& text) {
        for (int i : chunk)
            results[i].Error = text(results[i].Document);
    };
    // LibreOffice says nothing through its exit code when a conversion fails: it converts into a folder of
    // its own, and only a file that appears there counts. The folder is beside the target, so that the
    // result is put in place by a rename.
    QTemporaryDir work(QDir(outDir).filePath(QStringLiteral(".zemlyar-convert-XXXXXX")));
    if (!work.isValid()) {
        failAll([&outDir](const QString&) {
            return QStringLiteral("Не вдалося створити тимчасову папку для LibreOffice в \"%1\".")
                .arg(outDir);
        });
        return;
    }
    QStringList args{QStringLiteral("-env:UserInstallation=") + profileUrl,
                     QStringLiteral("--headless"),
                     QStringLiteral("--norestore"),
                     QStringLiteral("--convert-to"),
                     format,
                     QStringLiteral("--outdir"),
                     work.path()};
    for (int i : chunk)
        args << QFileInfo(results[i].Document).absoluteFilePath();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(office, args);
    if (!p.waitForStarted(30000)) {
        failAll([](const QString& document) {
            return QStringLiteral("LibreOffice не запустився для перетворення документа \"%1\".")
                .arg(document);
        });
        return;
    }
    // LibreOffice names each document when it has converted it; one that takes longer than the patience
    // (a document it cannot lay out) stops the run: the documents converted before it keep their files.
    const int patience = ConversionPatienceMs();
    QByteArray output;
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    bool gaveUp = false;
    while (!p.waitForFinished(200)) {
        if (p.state() == QProcess::NotRunning) break;
        const QByteArray more = p.readAll();
        if (more.contains("convert ")) sinceProgress.restart();
        output += more;
        if (sinceProgress.elapsed() > patience) {
            gaveUp = true;
            p.kill();
            p.waitForFinished(5000);
            break;
        }
    }
    output += p.readAll();
    const QString words = QString::fromUtf8(output).trimmed();
    // With several documents the lines of those it converted say nothing about one that failed.
    QString complaint = words;
    if (chunk.size() > 1) {
        QStringList lines = words.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        lines.removeIf(
            [](const QString& line) { return line.trimmed().startsWith(QStringLiteral("convert ")); });
        complaint = lines.join(QLatin1Char(' ')).trimmed();
    }
    const bool exited = !gaveUp && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    const QString ext = format.section(QLatin1Char(':'), 0, 0);
    const bool pdf = ext.compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0;
    for (int i : chunk) {
        TConversion& r = results[i];
        const QString name = QFileInfo(r.Document).completeBaseName() + QLatin1Char('.') + ext;
        const QString made = QDir(work.path()).filePath(name);
        const QFileInfo madeInfo(made);
        QString problem;
        // After a stop only a file LibreOffice has named as finished counts.
        const bool finished = gaveUp ? words.contains(QStringLiteral("-> ") + made) : exited;
        if (gaveUp && !finished) {
            problem =
                QStringLiteral("перетворення не завершилося за %1 с і його зупинено.").arg(patience / 1000);
        } else if (!finished || !madeInfo.isFile()) {
            problem = complaint.isEmpty() ? QStringLiteral("файл не створено.") : complaint;
        } else if (madeInfo.size() == 0) {
            problem = QStringLiteral("створений файл порожній.");
        } else if (pdf) {
            QFile f(made);
            if (!f.open(QIODevice::ReadOnly) || !f.read(5).startsWith("%PDF"))
                problem = QStringLiteral("створений файл не є документом PDF.");
        }
        if (!problem.isEmpty()) {
            r.Error =
                QStringLiteral("LibreOffice не перетворив документ \"%1\": %2").arg(r.Document, problem);
            continue;
        }
        const QString target = QDir(outDir).filePath(name);
        if (std::rename(QFile::encodeName(made).constData(), QFile::encodeName(target).constData()) != 0) {
            r.Error =
                QStringLiteral("Не вдалося записати файл \"%1\": %2").arg(target, SystemErrorText(errno));
            continue;
        }
        r.Made = target;
    }
}

} // namespace

QString ConvertDocument(const QString& document, const QString& format, const QString& outDir,
                        QString* error) {
    const QString office = FindOfficeProgram();
    if (office.isEmpty()) {
        if (error) *error = QStringLiteral("LibreOffice не встановлено.");
        return {};
    }
    QTemporaryDir profile(QDir::tempPath() + QStringLiteral("/zemlyar-office-XXXXXX"));
    if (!profile.isValid()) {
        if (error) *error = QStringLiteral("Не вдалося створити тимчасову папку для LibreOffice.");
        return {};
    }
    QList<TConversion> results{TConversion{document, {}, {}}};
    ConvertChunk(office, QUrl::fromLocalFile(profile.path()).toString(), format, outDir, {0}, results);
    if (results[0].Made.isEmpty() && error) *error = results[0].Error;
    return results[0].Made;
}

QList<TConversion> ConvertDocuments(const QStringList& documents, const QString& format) {
    QList<TConversion> results;
    for (const QString& d : documents)
        results << TConversion{d, {}, {}};
    if (documents.isEmpty()) return results;
    const QString office = FindOfficeProgram();
    QTemporaryDir profile(QDir::tempPath() + QStringLiteral("/zemlyar-office-XXXXXX"));
    if (office.isEmpty() || !profile.isValid()) {
        for (TConversion& r : results)
            r.Error = office.isEmpty()
                          ? QStringLiteral("LibreOffice не встановлено.")
                          : QStringLiteral("Не вдалося створити тимчасову папку для LibreOffice.");
        return results;
    }
    // One profile for the whole batch: LibreOffice sets it up on its first start only.
    const QString profileUrl = QUrl::fromLocalFile(profile.path()).toString();
    // Chunks by folder, in the order of the documents; a document whose new file would have the name of
    // one already in the chunk starts another.
    struct TChunk {
        QString Folder;
        QList<int> Indexes;
        QSet<QString> Names;
    };
    QList<TChunk> chunks;
    const QString ext = format.section(QLatin1Char(':'), 0, 0);
    for (int i = 0; i < documents.size(); ++i) {
        const QFileInfo info(documents[i]);
        const QString folder = info.absolutePath();
        const QString name = info.completeBaseName() + QLatin1Char('.') + ext;
        TChunk* chunk = nullptr;
        for (TChunk& c : chunks)
            if (c.Folder == folder && c.Indexes.size() < kConvertChunk && !c.Names.contains(name)) {
                chunk = &c;
                break;
            }
        if (!chunk) {
            chunks.append(TChunk{folder, {}, {}});
            chunk = &chunks.last();
        }
        chunk->Indexes << i;
        chunk->Names.insert(name);
    }
    for (const TChunk& c : chunks)
        ConvertChunk(office, profileUrl, format, c.Folder, c.Indexes, results);
    return results;
}

namespace {
std::function<TOpenedWith(const QString&)>& Opener() {
    static std::function<TOpenedWith(const QString&)> opener;
    return opener;
}
} // namespace

void SetDocumentOpener(std::function<TOpenedWith(const QString&)> opener) {
    Opener() = std::move(opener);
}

TOpenedWith OpenFinishedDocument(const QString& path) {
    if (Opener()) return Opener()(path);
    const QString office = FindOfficeProgram();
    if (!office.isEmpty() && QProcess::startDetached(office, {QStringLiteral("--norestore"), path}))
        return TOpenedWith::Office;
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path))) return TOpenedWith::DefaultApp;
    return TOpenedWith::Nothing;
}

QString NoOpenerMessage(const QString& path) {
    return QStringLiteral("Документ записано, але програми, щоб його відкрити, не знайдено.\r") + path;
}
