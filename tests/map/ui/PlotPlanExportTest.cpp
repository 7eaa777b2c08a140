// "Експорт плану…" of the map view of an exchange file: each format, the scale picked, and a refusal.
#include "common/Messages.h"
#include "common/RecordingSink.h"
#include "exchange/ExchangeDocument.h"
#include "mapexchange/ui/TFormMapFileView.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Runs ExportPlan through the view's two prompt hooks, so no dialog opens: AskPlanFile returns the
// current path and AskPlanScale the current scale, both captured by reference and changed before
// each case.
TEST(PlotPlanExport, WritesTheChosenFormatAtTheChosenScaleOrSaysWhy) {
    QTemporaryDir dir;
    ExchangeDocument doc;
    ASSERT_TRUE(doc.LoadFromFile(TestDataPath("exchange/parcel-with-hole-cp1251.xml")));
    TFormMapFileView view;
    ASSERT_NE(view.findChild<QAction*>("cmdExportPlan"), nullptr);
    QString path;
    // std::nullopt stands for a cancelled scale prompt, while 0 is a chosen value passed on as it
    // is.
    std::optional<int> scale = 0;
    view.AskPlanFile = [&](const QString&) { return path; };
    view.AskPlanScale = [&] { return scale; };
    TRecordingSink sink;

    // Nothing to draw before a file is on the map.
    path = dir.path() + "/early.pdf";
    EXPECT_FALSE(view.ExportPlan());
    EXPECT_FALSE(QFile::exists(path));

    view.BuildMapObjects(doc);
    const struct {
        const char* file;
        std::optional<int> scale;
        bool written;
        QByteArray head;
        const char* scaleText;
    } cases[] = {
        {"plan.pdf", 0, true, "%PDF-", nullptr},
        {"plan.svg", 10000, true, "<?xml", "1:10000"},
        {"plan.png", 5000, true, "\x89PNG", nullptr},
        {"small.svg", 1000, false, {}, nullptr}, // the plot does not fit the sheet at 1:1000
        {"cancelled.svg", std::nullopt, false, {}, nullptr},
    };
    // Each case clears the sink so that the refusal check reads only this export's message. A case
    // that has a scale but writes no file must leave a message naming 1:1000; the cancelled case
    // has no scale and is not asked for one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        path = dir.path() + "/" + c.file;
        scale = c.scale;
        sink.Clear();
        EXPECT_EQ(view.ExportPlan(), c.written);
        EXPECT_EQ(QFile::exists(path), c.written);
        if (c.written) {
            // startsWith compares the file's leading bytes with the format's signature from the
            // table.
            EXPECT_TRUE(ReadBytes(path).startsWith(c.head));
        }
        if (c.scaleText) {
            EXPECT_TRUE(QString::fromUtf8(ReadBytes(path)).contains(c.scaleText));
        }
        if (!c.written && c.scale) {
            EXPECT_TRUE(sink.LastText().contains("1:1000")) << sink.LastText().toStdString();
        }
    }
}
