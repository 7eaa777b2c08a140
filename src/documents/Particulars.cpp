/*
 * Checks which printed particulars of a plot are empty, builds the question shown about them, and
 * can take the executor over from the plot's exchange file. MissingParticulars makes the list of
 * names that ExecutorMissing and MissingParticularsQuestion both read, so all three depend on the
 * same name constants. TakeExecutorFromExchangeFile reads the file's values and adds an
 * organisation row to ліцензіати when no row has the same full name and engineer. It then fills
 * only the plot's empty organisation fields.
 */
#include "documents/Particulars.h"

#include "common/Messages.h"
#include "data/DataQuery.h"
#include "data/SqlHelpers.h"
#include "documents/DocumentValues.h"
#include "valuation/LicenseeImport.h"
#include "valuation/ReferenceTable.h"

#include <QDir>
#include <QHash>

namespace {

// These texts are shown to the user in the question and are also the keys ExecutorMissing looks
// for, so changing one text changes both.
const QString kExecutor = QStringLiteral("виконавець");
const QString kEngineer = QStringLiteral("інженер");
const QString kCertificate = QStringLiteral("сертифікат інженера");
const QString kCustomer = QStringLiteral("замовник");
const QString kContract = QStringLiteral("договір");

} // namespace

// Each test appends at most one name in a fixed order, so the result has at most five entries and
// is empty when everything is filled. The executor counts as present when either the full or the
// short organisation name is non-blank, but the contract needs both number and date.
QStringList MissingParticulars(const TPlotRecord& plot, const QStringList& engineerChoices) {
    QStringList out;
    if (plot.Organisation.trimmed().isEmpty() && plot.OrganisationShort.trimmed().isEmpty()) out << kExecutor;
    const QString engineer = EngineerName(plot);
    if (engineer.isEmpty()) out << kEngineer;
    if (CertificateText(engineerChoices, engineer).isEmpty()) out << kCertificate;
    if (plot.Customer.trimmed().isEmpty()) out << kCustomer;
    if (plot.ContractNumber.trimmed().isEmpty() || plot.ContractDate.trimmed().isEmpty()) out << kContract;
    return out;
}

bool ExecutorMissing(const QStringList& missing) {
    // Any of the three executor-related names counts, so a plot with an organisation but no
    // engineer still reports the executor as missing.
    return missing.contains(kExecutor) || missing.contains(kEngineer) || missing.contains(kCertificate);
}

QString MissingParticularsQuestion(const QStringList& missing, bool canTakeExecutor,
                                   const QString& exchangeFile) {
    // Lines are separated by carriage returns. For missing {"замовник", "договір"} the first
    // sentence reads "…не заповнено замовник, договір." and is followed by an empty line.
    QString text = QStringLiteral("У документації будуть порожні місця: не заповнено ") +
                   missing.join(QStringLiteral(", ")) + QStringLiteral(".\r\r");
    // The Так/Ні choice is described only when the caller can take the executor; otherwise the
    // text names only OK and Скасувати.
    if (canTakeExecutor)
        text += QStringLiteral(
                    "Так — взяти виконавця з обмінного файлу ділянки у таблицю організацій і заповнити "
                    "ним дані ділянки (") +
                QDir::toNativeSeparators(exchangeFile) +
                QStringLiteral(");\rНі — готувати документацію так;\r");
    else
        text += QStringLiteral("OK — готувати документацію так;\r");
    text += QStringLiteral("Скасувати — спершу заповнити дані ділянки.");
    return text;
}

bool TakeExecutorFromExchangeFile(const QString& exchangeFile, TDataQuery& reference, TPlotRecord& plot,
                                  QString* message) {
    QHash<QString, QString> values;
    // When the import fails, ImportLicenseeFromFile supplies the message, and neither the table
    // nor the plot is touched.
    if (!ImportLicenseeFromFile(exchangeFile, &values, message)) return false;
    // Absent columns read as empty strings, so a missing value and a blank one are treated alike
    // below.
    auto v = [&](const char* column) { return values.value(QString::fromUtf8(column)).trimmed(); };
    // simplified() collapses the blanks that empty parts leave: surname "Іваненко" with an empty
    // name and patronymic gives "Іваненко", not "Іваненко  ".
    const QString engineer =
        QStringList{v("виконавець_прізвище"), v("виконавець_імя"), v("виконавець_побатькові")}
            .join(QLatin1Char(' '))
            .simplified();
    const QString fullName = v("повна_назва");
    if (fullName.isEmpty() && engineer.isEmpty()) {
        *message =
            QStringLiteral("В обмінному файлі \"%1\" виконавця не вказано (немає ні назви організації, ні "
                           "виконавця).")
                .arg(QDir::toNativeSeparators(exchangeFile));
        return false;
    }

    // The same organisation with the same engineer is not added twice.
    bool known = false;
    // The whole table is scanned. If the query fails, known stays false and the row is added.
    if (RunSql(reference, QStringLiteral("SELECT * FROM ліцензіати ORDER BY id"), true, false)) {
        for (bool row = !reference.Eof(); row; row = reference.Next()) {
            const QString name = reference.FieldText(QStringLiteral("повна_назва")).trimmed();
            const QString person = QStringList{reference.FieldText(QStringLiteral("виконавець_прізвище")),
                                               reference.FieldText(QStringLiteral("виконавець_імя")),
                                               reference.FieldText(QStringLiteral("виконавець_побатькові"))}
                                       .join(QLatin1Char(' '))
                                       .simplified();
            // Only the full name and the engineer are compared, so a row that differs in any other
            // column still counts as known.
            if (name == fullName && person == engineer) known = true;
        }
        reference.Close();
    }
    if (!known) {
        // The table's own column list shapes the inserted row: column 0 is the key and is skipped,
        // and every other column gets the exchange value with the same name, or an empty string.
        const TResult<QList<TRefColumn>> read = ReadTableColumns(reference.Connection(), kLicenseeTable);
        if (!read) {
            *message = QStringLiteral("Таблицю організацій не прочитано: ") + read.Error();
            return false;
        }
        const QList<TRefColumn>& columns = *read;
        QStringList row;
        for (int i = 1; i < columns.size(); ++i)
            row << values.value(columns.at(i).Name);
        qint64 key = 0;
        // The first key tried is one above the current maximum of the first column; the key
        // actually used is returned in key and is not read afterwards.
        if (const TStatus added =
                InsertWithFreeKey(reference, kLicenseeTable, columns,
                                  SelectMax(reference, kLicenseeTable, columns.at(0).Name) + 1, row, &key);
            !added) {
            *message = QStringLiteral("Виконавця не додано до таблиці організацій: ") + added.Error();
            return false;
        }
    }

    // A field is filled only when it is blank and the new value is non-empty, so anything already
    // entered for the plot is kept.
    auto fill = [&](TPlotMember field, const QString& value) {
        if ((plot.*field).trimmed().isEmpty() && !value.isEmpty()) plot.*field = value;
    };
    fill(&TPlotRecord::Organisation, fullName);
    fill(&TPlotRecord::OrganisationShort, v("назва"));
    fill(&TPlotRecord::OrganisationHeadPost, v("відповідальна_посада"));
    fill(&TPlotRecord::Engineer, engineer);
    return true;
}
