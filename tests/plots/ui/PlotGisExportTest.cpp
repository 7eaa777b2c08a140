// "Експорт у GeoPackage…" of the plot database window: the stored plots written as one layer, the count of
// those without a boundary said; a cancelled or refused export writes nothing.
#include "common/RecordingSink.h"
#include "data/TFormMain.h"
#include "plots/PlotEditor.h"
#include "plots/ui/PlotGisExportCommand.h"
#include "plots/ui/TFormDilDBMain.h"
#include "support/OgrReadBack.h"
#include "support/TestSupport.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

// Two plots are saved, one whose file is a parcel with a hole and one whose file does not exist,
// so the export meets exactly one plot without a boundary.
TEST(PlotGisExport, TheWindowsButtonWritesEveryPlot) {
    TTestProgramDir dir;
    for (const char* name : {"NGO.dat", "IN4XMLSchema.xml", "ref.db"})
        ASSERT_TRUE(dir.CopyFromProgram(QString::fromLatin1(name))) << name;
    TRecordingSink sink;
    TFormMain data{GlobalVar().Settings};
    ASSERT_TRUE(data.OpenDatabases()) << sink.LastText().toStdString();
    WriteBytes(dir.File("plot.xml"), ReadBytes(TestDataPath("exchange/parcel-with-hole-cp1251.xml")));
    for (const QString& file : {dir.File("plot.xml"), dir.File("gone.xml")}) {
        TPlotEditor e;
        e.NewPlot();
        e.SetValue(&TPlotRecord::Title, file);
        e.SetValue(&TPlotRecord::File, file);
        ASSERT_EQ(e.Save(data.ADOQueryMain, TPlotSaveMode::Update), TPlotSaveResult::Saved);
    }

    TFormDilDBMain window;
    QPushButton* button = window.Button(QStringLiteral("BDilExportGpkg"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Експорт у GeoPackage…");
    auto* command = window.findChild<TPlotGisExportCommand*>();
    ASSERT_NE(command, nullptr);
    QString path;
    std::optional<bool> wgs84 = false;
    // The file and coordinate-system prompts are replaced by lambdas that read path and wgs84, so
    // each click below answers them without a dialog. An empty path or a nullopt acts as a
    // cancelled prompt.
    command->AskFile = [&] { return path; };
    command->AskWgs84 = [&] { return wgs84; };

    // Cancelled, or a format the plots are not written in: nothing written.
    const struct {
        const char* file;
        std::optional<bool> wgs84;
        const char* says;
    } refused[] = {
        {"", false, nullptr},
        {"plots.gpkg", std::nullopt, nullptr},
        {"plots.dxf", false, "лише у GeoPackage"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.file);
        sink.Clear();
        // An empty file name in the table gives an empty path, which is the cancelled file prompt;
        // any other name is placed in the test directory.
        path = *c.file ? dir.File(QString::fromLatin1(c.file)) : QString();
        wgs84 = c.wgs84;
        QTest::mouseClick(button, Qt::LeftButton);
        // Only a chosen path can be checked for absence.
        if (!path.isEmpty()) {
            EXPECT_FALSE(QFile::exists(path));
        }
        if (c.says) {
            EXPECT_TRUE(sink.LastText().contains(QString::fromUtf8(c.says))) << sink.LastText().toStdString();
        } else {
            // A cancellation stays silent and records no message at all.
            EXPECT_TRUE(sink.messages.isEmpty()) << sink.LastText().toStdString();
        }
    }

    sink.Clear();
    path = dir.File("plots.gpkg");
    wgs84 = false;
    QTest::mouseClick(button, Qt::LeftButton);
    // The message counts both plots as written and then gives the count of plots without a
    // boundary, 1.
    EXPECT_TRUE(sink.LastText().contains("Записано ділянок: 2")) << sink.LastText().toStdString();
    EXPECT_TRUE(sink.LastText().contains(": 1.")) << sink.LastText().toStdString();
    const std::vector<TOgrLayer> layers = ReadOgrFile(path);
    // The plots are written to a layer named "Ділянки", which must exist in the file read back.
    const TOgrLayer* plots = FindOgrLayer(layers, "Ділянки");
    ASSERT_NE(plots, nullptr);
    ASSERT_EQ(plots->Features.size(), 2u);
    for (const TOgrFeature& f : plots->Features) {
        SCOPED_TRACE(f.Fields["файл"].toStdString());
        // The outer ring and the hole of the parcel; nothing for the file that is gone.
        EXPECT_EQ(f.Parts.size(), f.Fields["файл"] == dir.File("plot.xml") ? 2u : 0u);
    }
}
