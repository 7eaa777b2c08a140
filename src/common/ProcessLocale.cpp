/*
 * Makes "." the decimal separator for both the C library and Qt's default locale.
 */
#include "common/ProcessLocale.h"

#include <QLocale>

#include <clocale>

void SetProcessDecimalSeparator() {
    std::setlocale(LC_NUMERIC, "C");
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    QLocale::setDefault(c);
}
