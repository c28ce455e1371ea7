#pragma once

#include <QDateTime>
#include <QString>

// Date texts exchanged with the central server.

// Reads "yyyy-mm-dd hh:nn:ss.zzz" by character position: year 1-4 (default 1901), month 6-7 (1),
// day 9-10 (1), hour 12-13, minute 15-16, second 18-19, milliseconds 21-23 (0). A range that is missing,
// cut short or not all digits takes its default, and so does a value that cannot stand in a valid date or
// time (month 13, 31 April, hour 25), so the result is always a valid local date-time.
QDateTime parseServerDateTime(const QString& text);

// "yyyy-mm-ddThh:nn:ss", the form the server receives; an invalid date-time gives empty text.
QString serverDateTimeText(const QDateTime& dateTime);
