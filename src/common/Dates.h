#pragma once
// Date texts: "yyyy-mm-dd" in files and the database, "dd.mm.yyyy" on screen and in documents.
#include <QDate>
#include <QString>

// "yyyy-mm-dd" -> "dd.mm.yyyy" by position; empty for an empty text and for the placeholder dates; a text
// without "-" unchanged. A text with "-" too short to hold a date is returned unchanged.
QString IsoDateToUa(const QString& text);
// "dd.mm.yyyy" -> "yyyy-mm-dd" by position for a non-empty text without "-"; other texts unchanged (also
// texts too short to hold a date).
QString UaDateToIso(const QString& text);
bool IsoTextToDate(const QString& text, QDate* date);
// QDate::fromString(text, "dd.MM.yyyy"), with the texts already read kept (a batch reads the same few
// dates for every plot).
QDate UaTextToDate(const QString& text);
// Today's local date, as QDate::currentDate() gives it, without converting the clock into local time on
// every call: the local day's bounds are kept and worked out again once the clock leaves them.
QDate LocalToday();
