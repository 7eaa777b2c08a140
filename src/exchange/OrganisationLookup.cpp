/*
 * Runs the licensee lookup on the form's shared query and, only after it succeeds, replaces row's
 * contents with each field's name and text; without a form it fails before touching row.
 */
#include "exchange/OrganisationLookup.h"

#include "data/SqlHelpers.h"
#include "data/TFormMain.h"

TStatus FindLicensee(TFormMain* data, const QString& name, QMap<QString, QString>* row) {
    if (!data) return Failed(kNoConnectionText);
    TDataQuery& q = data->ADOQueryRef;
    if (!RunSql(q,
                QStringLiteral("SELECT * FROM ліцензіати WHERE назва='") + SqlQuote(name) + QLatin1Char('\''),
                true, true))
        return Failed(q.Error());
    row->clear();
    for (int i = 0; i < q.FieldCount(); ++i)
        row->insert(q.FieldName(i), q.FieldText(i));
    return {};
}
