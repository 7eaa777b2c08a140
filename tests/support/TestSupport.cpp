/*
 * Helpers shared by the tests: paths to test data, whole-file reads and writes, a temporary
 * program folder that `GlobalVar()` points into for its lifetime, and runs of GDAL's ogr2ogr. A
 * `TTestProgramDir` must outlive anything that reads `GlobalVar()` through it.
 */
#include "support/TestSupport.h"

#include "common/GlobalVar.h"
#include "map/MapControl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

QString TestDataPath(const QString& relative) {
    return QStringLiteral(ZEMLYAR_TEST_DATA) + '/' + relative;
}

QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as an empty array, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // `ASSERT_TRUE` leaves only this function, so the caller goes on after a failed open.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

struct TTestProgramDir::Saved {
    TGlobalVar value;
};

TTestProgramDir::TTestProgramDir() : saved_(std::make_unique<Saved>()) {
    // The copy is taken before `InitGlobalVar` repoints the settings, so the destructor can
    // restore them.
    saved_->value = GlobalVar();
    InitGlobalVar(dir_.path() + QStringLiteral("/zemlyar"));
}

TTestProgramDir::~TTestProgramDir() {
    GlobalVar() = saved_->value;
}

bool TTestProgramDir::CopyFromProgram(const QString& name) const {
    const QString src = QStringLiteral(ZEMLYAR_PROGRAM_DIR) + '/' + name;
    // `QFile::copy` does not overwrite an existing file, so the old one is removed first.
    QFile::remove(File(name));
    return QFile::copy(src, File(name));
}

bool RunOgr2Ogr(const QStringList& arguments) {
    const QString ogr2ogr = QStandardPaths::findExecutable(QStringLiteral("ogr2ogr"));
    if (ogr2ogr.isEmpty()) return false;
    QProcess p;
    p.start(ogr2ogr, arguments);
    // Success needs a finish within 60 s, a normal exit and exit code 0.
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool WriteNeighboursTable(const QString& path, const QString& fixture) {
    return RunOgr2Ogr({QStringLiteral("-f"), QStringLiteral("MapInfo File"), path, TestDataPath(fixture),
                       QStringLiteral("-sql"),
                       QStringLiteral("SELECT name, kind, style AS OGR_STYLE FROM neighbours")}) &&
           QFileInfo::exists(path);
}

QStringList MapLayersState(const TMap& map, const QStringList& layers) {
    QStringList out;
    for (const QString& name : layers) {
        const TMapLayer* l = map.FindLayer(name);
        for (int i = 0; l && i < l->FeatureCount(); ++i) {
            // One line per feature, for example `A|1|b|1.5000,2.0000 ` for values 1 and "b" and
            // one node (1.5, 2).
            QString text = name + "|";
            for (const QVariant& v : l->Dataset().Row(l->KeyAt(i)))
                text += v.toString() + "|";
            for (const TMapPoints& part : l->FeatureAt(i).Parts)
                for (const TMapPoint& p : part)
                    text += QString::number(p.x, 'f', 4) + "," + QString::number(p.y, 'f', 4) + " ";
            out << text;
        }
    }
    return out;
}
