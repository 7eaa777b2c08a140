// Pictures of the data-entry dialog, the reference-table editor and the organisation form for
// docs/screenshots: run only when ZEMLYAR_SCREENSHOT_DIR names a folder and the tests run on a real (virtual)
// X display:
//   QT_QPA_PLATFORM=xcb ZEMLYAR_SCREENSHOT_DIR=docs/screenshots xvfb-run -a build/tests/zemlyar_ui_tests
//       --gtest_filter='RefEditorScreenshots*'
#include "common/RecordingSink.h"
#include "common/ui/TFormDialog.h"
#include "data/SqlHelpers.h"
#include "data/TFormMain.h"
#include "support/TestSupport.h"
#include "valuation/LicenseeImport.h"
#include "valuation/ui/TFormEditLicensizat.h"
#include "valuation/ui/TFormIncomeRefEdit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// An empty result makes the test skip. It is empty unless the platform is xcb and
// ZEMLYAR_SCREENSHOT_DIR is set, since an unset variable also reads as empty.
QString ScreenshotDir() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return {};
    return qEnvironmentVariable("ZEMLYAR_SCREENSHOT_DIR");
}

// Thirty rounds of processEvents let layout and paint events run, including events posted while
// earlier ones were handled, before grab() takes the picture.
void Settle() {
    for (int i = 0; i < 30; ++i)
        QApplication::processEvents();
}

TEST(RefEditorScreenshots, DialogEditorAndOrganisationForm) {
    const QString dir = ScreenshotDir();
    if (dir.isEmpty()) GTEST_SKIP() << "pictures are taken on an X display with ZEMLYAR_SCREENSHOT_DIR";
    TTestProgramDir program;
    TRecordingSink sink;
    ASSERT_TRUE(program.CopyFromProgram("ref.db"));
    TFormMain data{GlobalVar().Settings};
    ASSERT_TRUE(data.OpenReferenceDatabase());
    // Three licensee rows are inserted so the editor has entries to list and the name it opens on
    // exists.
    for (const char* name : {"ТОВ \"Геосервіс\"", "Кам'янець-Подільське бюро", "ФОП Коваль М. С."})
        ASSERT_TRUE(RunSql(data.ADOQueryRef,
                           "INSERT INTO ліцензіати (назва, повна_назва, едрпо) VALUES (?, ?, ?)",
                           {QString::fromUtf8(name), QString::fromUtf8(name), "12345678"}, false, false));

    TFormDialog dialog;
    dialog.ClearFields();
    dialog.SetDialogTitle(QStringLiteral("Додавання"));
    dialog.AddField(-1, QStringLiteral("Поля, позначені синім, обов'язкові."), false, false, 260, true, false,
                    "", "C0");
    dialog.AddField(0, QStringLiteral("Назва"), false, true, 200, true, true, QStringLiteral("Кам'янець"),
                    "B1");
    dialog.AddField(1, QStringLiteral("Категорія"), false, false, 200, true, true, "", "B2");
    dialog.AddListItems("B2", {QStringLiteral("100"), QStringLiteral("200")});
    dialog.SelectListItem("B2", 1);
    dialog.AddField(2, QStringLiteral("Дата"), false, false, 100, true, false, "2026-05-27", "B3");
    dialog.AddField(3, QStringLiteral("Діюча"), true, false, 0, true, false, "1", "B4");
    dialog.AddField(4, QStringLiteral("Колір межі"), false, false, 0, true, false, "255", "B5");
    dialog.AddField(14, QStringLiteral("Файл шаблону"), false, false, 200, true, false, "/home/templ/akt.odt",
                    "B6");
    dialog.AddField(16, QStringLiteral("Примітка"), false, false, 260, true, false,
                    QStringLiteral("Текст у кілька рядків"), "B7");
    // Called after every AddField and the list items, so the arrangement covers all the fields
    // before the dialog is shown.
    dialog.ArrangeFields();
    dialog.show();
    Settle();
    EXPECT_TRUE(dialog.grab().save(dir + "/data-entry-dialog.png"));
    dialog.hide();

    // The editor works through the data module's connection and query, so it sees the rows
    // inserted above.
    TFormIncomeRefEdit editor(nullptr, &data.ADOConnectionRef, &data.ADOQueryRef);
    ASSERT_TRUE(editor.OpenTable(kLicenseeTable, "id", kLicenseeShortColumn,
                                 QStringLiteral("Кам'янець-Подільське бюро")));
    editor.show();
    Settle();
    EXPECT_TRUE(editor.grab().save(dir + "/reference-editor.png"));

    TFormEditLicensizat form;
    ASSERT_TRUE(form.ImportFromFile(TestDataPath("exchange/land-management-lease-sublease.xml")));
    // Set by hand after the import, so the picture shows the apartment field filled.
    form.BoxForColumn("адреса_квартира")->setText("12");
    form.show();
    Settle();
    EXPECT_TRUE(form.grab().save(dir + "/organisation-form.png"));
}

} // namespace
