/*
 * Converts the server's fixed-position date texts into local date-times and back. field reads one
 * run of digits by position and inRange swaps an out-of-range value for its default. Year, month
 * and day are settled in that order because the allowed day range depends on the year and month
 * already chosen.
 */
#include "core/ServerDate.h"

namespace {

// The number in characters first..first+length-1 (1-based), or the default when the range is not all
// there or holds anything but digits.
int field(const QString& text, int first, int length, int defaultValue)
{
    // Example: "2024-05" has 7 characters, but the day needs 10 (first 9, length 2), so the day
    // takes its default.
    if (text.size() < first - 1 + length)
        return defaultValue;
    int value = 0;
    for (int k = first - 1; k < first - 1 + length; ++k) {
        const QChar c = text[k];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return defaultValue;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

int inRange(int value, int low, int high, int defaultValue)
{
    return value >= low && value <= high ? value : defaultValue;
}

} // namespace

QDateTime parseServerDateTime(const QString& text)
{
    // QDate has no year 0.
    const int year = inRange(field(text, 1, 4, 1901), 1, 9999, 1901);
    const int month = inRange(field(text, 6, 2, 1), 1, 12, 1);
    const int day = inRange(field(text, 9, 2, 1), 1, QDate(year, month, 1).daysInMonth(), 1);
    const int hour = inRange(field(text, 12, 2, 0), 0, 23, 0);
    const int minute = inRange(field(text, 15, 2, 0), 0, 59, 0);
    const int second = inRange(field(text, 18, 2, 0), 0, 59, 0);
    // Left unchecked, because three digits cannot go past 999.
    const int msec = field(text, 21, 3, 0);
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::LocalTime);
}

QString serverDateTimeText(const QDateTime& dateTime)
{
    return dateTime.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
}
