// The wizard with a reference cell of 0.0000000001: the amount is a fraction of a kopeck, so the calculation
// shows the reason (naming the coefficient) in place of the amount, and neither "Створити XML" nor
// "Зберегти діл. і підготувати ТД" nor "Оновити XML (адреса+коеф.)" hands anything over.
#include "valuation/ui/TFormNGOMain.h"

#include "common/CodePage.h"
#include "common/RecordingSink.h"
#include "support/TestSupport.h"
#include "valuation/Calculation.h"
#include "valuation/ui/NgoCommands.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The fixture gives each test a program directory holding copies of NGO.dat and the schema, plus a
// one-line POPUL.dat. It installs a plot-database port whose store callback counts calls in
// stored_ and reports success. TearDown clears the port so that later tests do not inherit it.
class NgoWizardTinyAmount : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"NGO.dat", "IN4XMLSchema.xml"})
            ASSERT_TRUE(dir_.CopyFromProgram(QString::fromLatin1(name))) << name;
        // POPUL.dat is written tab-separated, CRLF-terminated and in CP1251, the encoding that
        // MakeTiny also reads and writes.
        WriteBytes(dir_.File("POPUL.dat"), ToCp1251("Борівська сільська рада\t2140\tс. Борова\r\n"));
        SetPlotDatabasePort({[this](TFormNGOMain&) {
                                 ++stored_;
                                 return true;
                             },
                             [] {}});
    }
    void TearDown() override { SetPlotDatabasePort({}); }

    // Every value of the NGO.dat lines that begin so becomes 0.0000000001.
    void MakeTiny(const QString& lines) {
        // The file is split on CRLF and joined again the same way, so only the matching lines
        // change.
        QStringList ngo = FromCp1251(ReadBytes(dir_.File("NGO.dat"))).split(QStringLiteral("\r\n"));
        for (QString& line : ngo) {
            if (!line.startsWith(lines)) continue;
            QStringList fields = line.split(QLatin1Char('\t'));
            // Field 0 is the line's key and stays unchanged; only fields that parse to a positive
            // factor are replaced, so zero or non-numeric fields keep their text.
            for (int i = 1; i < fields.size(); ++i)
                if (FactorValue(fields[i]) > 0) fields[i] = QStringLiteral("0.0000000001");
            line = fields.join(QLatin1Char('\t'));
        }
        WriteBytes(dir_.File("NGO.dat"), ToCp1251(ngo.join(QStringLiteral("\r\n"))));
    }

    TTestProgramDir dir_;
    TRecordingSink sink_;
    int stored_ = 0;
};

} // namespace

TEST_F(NgoWizardTinyAmount, TheReasonStandsInPlaceOfTheAmountAndNothingIsHandedOver) {
    const struct {
        const char* lines;
        const char* reason;
    } cases[] = {
        {"dod8=02.01\t", "Оцінку зупинено: оцінка менша за 0.01 грн через Кцп=1E-10; перевірте це значення."},
        {"dod10=",
         "Оцінку зупинено: оцінка менша за 0.01 грн через Кмц=1E-10 (по п.13 =Кмц1); перевірте це значення."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        // The shipped bytes are kept and written back at the end of the loop, so the second case
        // starts from an unmodified NGO.dat.
        const QByteArray shipped = ReadBytes(dir_.File("NGO.dat"));
        MakeTiny(QString::fromUtf8(c.lines));
        TFormNGOMain w;
        w.InitializeWizard();
        ASSERT_TRUE(
            w.ImportChosenFile(TSourceKind::LandManagement, TestDataPath("valuation/parcel-6-vertices.xml")))
            << sink_.LastText().toStdString();
        ASSERT_TRUE(w.ApplyGeneralData()) << sink_.LastText().toStdString();
        w.Pages().End->EFileTerrID->setText(QStringLiteral("UA32060050000030591"));
        // Clearing here leaves the sink holding only what the calculation and the commands below
        // report.
        sink_.Clear();

        w.ShowPage(TNgoPage::Kni);
        const QString memo = w.Pages().Kni->MemoCalculation->toPlainText();
        EXPECT_FALSE(memo.contains(QStringLiteral("ОЦІНКА="))) << memo.toStdString();
        EXPECT_TRUE(memo.contains(QString::fromUtf8(c.reason))) << memo.toStdString();

        w.ShowPage(TNgoPage::End);
        w.Pages().End->BCreateFile->click();
        // Create must not finish with WriteFile and must report the same reason.
        EXPECT_NE(WizardResultOf(w.result()), TWizardResult::WriteFile);
        EXPECT_EQ(sink_.LastText(), QString::fromUtf8(c.reason));
        sink_.Clear();
        w.Pages().End->BCreateDoc->click();
        // stored_ still at 0 shows that the store callback was never reached.
        EXPECT_EQ(stored_, 0);
        EXPECT_EQ(sink_.LastText(), QString::fromUtf8(c.reason));
        sink_.Clear();
        // Nor are its coefficients written into an open valuation file.
        int updates = 0;
        // The handler would count any call; updates staying at 0 shows that the command stopped
        // before handing anything over. The handler is cleared right after the click so it cannot
        // leak into the next case.
        SetUpdateFromWizardHandler([&updates](TFormNGOMain&) { return ++updates > 0; });
        w.Pages().End->BUpdateFile->click();
        SetUpdateFromWizardHandler({});
        EXPECT_EQ(updates, 0);
        EXPECT_EQ(sink_.LastText(), QString::fromUtf8(c.reason));
        sink_.Clear();
        WriteBytes(dir_.File("NGO.dat"), shipped);
    }
}
