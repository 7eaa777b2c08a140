/*
 * Checks the import of the licensee's details from an exchange XML file into a map of column name
 * to text. ImportLicenseeFromFile takes the file path, the map to fill and a message to set, and
 * returns whether it succeeded. The column map leaves exactly one column out, and an executor
 * without a chief blanks the chief's columns. A real sample fills both the chief and the first
 * executor, and each failure leaves the map untouched with a message.
 */
#include "valuation/LicenseeImport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The responsible person's six columns, which must all be present after an import even when empty.
const QStringList kChiefColumns = {"відповідальна_посада",       "відповідальна_прізвище",
                                   "відповідальна_імя",          "відповідальна_побатькові",
                                   "відповідальна_сертиф_номер", "відповідальна_сертиф_дата"};

TEST(LicenseeImport, EveryColumnButTheApartmentHasALeaf) {
    QStringList mapped;
    for (const TLicenseeLeaf& leaf : LicenseeImportMap())
        mapped << leaf.Column;
    EXPECT_EQ(mapped.size(), 27);
    QStringList rest = LicenseeColumnNames();
    EXPECT_EQ(rest.size(), 28);
    // removeAll returns 1 only when a mapped column is in the name list once and has not been
    // removed already. So the map repeats no column and names none outside the list.
    for (const QString& c : mapped)
        EXPECT_EQ(rest.removeAll(c), 1) << c.toStdString();
    EXPECT_EQ(rest, QStringList{"адреса_квартира"});
}

TEST(LicenseeImport, ExecutorWithoutChiefEmptiesTheResponsiblePerson) {
    QHash<QString, QString> values;
    QString message;
    ASSERT_TRUE(ImportLicenseeFromFile(TestDataPath("plots/executor-without-chief.xml"), &values, &message))
        << message.toStdString();
    const QHash<QString, QString> expected = {
        {"назва", "ТОВ \"Земля Кам'янця\""},
        {"повна_назва", "ТОВ \"Земля Кам'янця\""},
        {"інн", "1234567890"},
        {"едрпо", ""},
        {"адреса_код", "Україна"},
        {"адреса_індекс", "32300"},
        {"адреса_область", "Хмельницька"},
        {"адреса_район", "Кам'янець-Подільський"},
        {"адреса_наспункт", "Кам'янець-Подільський"},
        {"адреса_вулиця", "Соборна"},
        {"адреса_будинок", "7"},
        {"адреса_корпус", "Б"},
        {"телефон1", "0382 00-00-00"},
        {"факс", "0382 00-00-01"},
        {"емайл", "zemlia@example.ua"},
        {"виконавець_посада", "Інженер-землевпорядник"},
        {"виконавець_прізвище", "Коваль"},
        {"виконавець_імя", "Марія"},
        {"виконавець_побатькові", "Степанівна"},
        {"виконавець_сертиф_номер", "012345"},
        {"виконавець_сертиф_дата", "2015-06-30"},
    };
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(values.value(it.key()), it.value()) << it.key().toStdString();
    // The chief's columns are written as empty strings, not left out, so values from an earlier
    // import are replaced.
    for (const QString& c : kChiefColumns) {
        EXPECT_TRUE(values.contains(c)) << c.toStdString();
        EXPECT_EQ(values.value(c), "") << c.toStdString();
    }
    // The one unmapped column is never written.
    EXPECT_FALSE(values.contains("адреса_квартира"));
}

TEST(LicenseeImport, ARealSampleFillsTheChiefAndTheFirstExecutor) {
    QHash<QString, QString> values;
    QString message;
    ASSERT_TRUE(ImportLicenseeFromFile(TestDataPath("exchange/land-management-lease-sublease.xml"), &values,
                                       &message))
        << message.toStdString();
    EXPECT_EQ(values.value("назва"), "Самбірський РВ");
    EXPECT_EQ(values.value("едрпо"), "12345678");
    EXPECT_EQ(values.value("відповідальна_прізвище"), "Іваненко");
    EXPECT_EQ(values.value("відповідальна_посада"), "Начальник відділу");
    EXPECT_EQ(values.value("відповідальна_сертиф_номер"), "") << "the chief has no qualification";
    EXPECT_EQ(values.value("виконавець_прізвище"), "Остапенко");
    EXPECT_EQ(values.value("виконавець_сертиф_дата"), "2010-01-01");
    EXPECT_EQ(values.value("телефон1"), "067-000-00-00");
    EXPECT_EQ(values.value("адреса_наспункт"), "Самбір");
}

TEST(LicenseeImport, FailuresChangeNothing) {
    struct Case {
        const char* file;
        QString message;
        bool prefixOnly;
    };
    const Case cases[] = {
        {"plots/not-xml.xml", kLoadFailurePrefix, true},
        {"plots/no-such-file.xml", kLoadFailurePrefix, true},
        {"plots/no-executor.xml", kNoExecutorText, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A value is seeded so that any write made before the failure would show.
        QHash<QString, QString> values = {{"назва", "як було"}};
        QString message;
        EXPECT_FALSE(ImportLicenseeFromFile(TestDataPath(QString::fromUtf8(c.file)), &values, &message));
        if (c.prefixOnly) {
            // Load failures give the prefix followed by the parser's reason; a file without an
            // executor gives its own fixed text.
            EXPECT_TRUE(message.startsWith(c.message)) << message.toStdString();
            EXPECT_GT(message.size(), c.message.size()) << "the parser's reason follows";
        } else {
            EXPECT_EQ(message, c.message);
        }
        EXPECT_EQ(values, (QHash<QString, QString>{{"назва", "як було"}}));
    }
}

} // namespace
