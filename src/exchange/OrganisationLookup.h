#pragma once
// The executing organisation from the reference database, for a valuation file whose executor comes
// "З бази".
#include "common/Result.h"

#include <QMap>
#include <QString>

class TFormMain;

// "SELECT * FROM ліцензіати WHERE назва='" + SqlQuote(name) + "'" requiring a row, on the reference
// database of `data`: every column of the first row as text. Fails with the reason ("Відсутнє з'єднання"
// without a database).
TStatus FindLicensee(TFormMain* data, const QString& name, QMap<QString, QString>* row);
