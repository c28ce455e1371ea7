/*
 * Checks how server date texts become local QDateTime values and back. Parsing reads each field
 * from a fixed character range and gives any field that is missing, not all digits or out of range
 * its default, while writing gives an ISO text without milliseconds.
 */
#include "core/ServerDate.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerDate, ParseReadsByPosition)
{
    // Defaults are year 1901, month 1, day 1 and zero time. Fields are read by position, not by
    // separator: in "2023-3-16" the month range holds "3-", so the month is 1, and the day range
    // runs past the end, so the day is 1 too.
    const struct
    {
        const char* text;
        QDate date;
        QTime time;
    } cases[] = {
        {"2023-03-16 10:11:12.345", {2023, 3, 16}, {10, 11, 12, 345}},
        {"2023-03-16 10:11:12", {2023, 3, 16}, {10, 11, 12}},
        {"2023-03-16T10:11:12", {2023, 3, 16}, {10, 11, 12}},
        {"2023-03-16", {2023, 3, 16}, {0, 0}},
        {"2023-03-16 10", {2023, 3, 16}, {10, 0}},
        {"2024-02-29", {2024, 2, 29}, {0, 0}},
        {"", {1901, 1, 1}, {0, 0}},
        {"garbage", {1901, 1, 1}, {0, 0}},
        {"2023", {2023, 1, 1}, {0, 0}},
        // A range cut short by the end of the text takes its default.
        {"202", {1901, 1, 1}, {0, 0}},
        {"2023-03-1", {2023, 3, 1}, {0, 0}},
        {"2023-03-16 10:11:12.5", {2023, 3, 16}, {10, 11, 12}},
        {"2023-3-16", {2023, 1, 1}, {0, 0}},
        // Only digits count: no sign, no blanks.
        {"20x3-03-16", {1901, 3, 16}, {0, 0}},
        {"2023-+3-16", {2023, 1, 16}, {0, 0}},
        {"2023-03- 6", {2023, 3, 1}, {0, 0}},
        // Values that cannot stand take their default, field by field.
        {"2023-13-16", {2023, 1, 16}, {0, 0}},
        {"2023-04-31", {2023, 4, 1}, {0, 0}},
        {"2023-02-29", {2023, 2, 1}, {0, 0}},
        {"0000-05-05", {1901, 5, 5}, {0, 0}},
        {"2023-03-16 25:61:61", {2023, 3, 16}, {0, 0}},
        {"2023-03-16 23:59:60", {2023, 3, 16}, {23, 59, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QDateTime parsed = parseServerDateTime(QString::fromLatin1(c.text));
        // Even garbage must parse to a valid local date-time.
        ASSERT_TRUE(parsed.isValid());
        EXPECT_EQ(parsed.date(), c.date);
        EXPECT_EQ(parsed.time(), c.time);
        EXPECT_EQ(parsed.timeSpec(), Qt::LocalTime);
    }
}

TEST(ServerDate, TextForTheServer)
{
    const QDateTime when(QDate(2023, 3, 6), QTime(17, 8, 9, 123));
    EXPECT_EQ(serverDateTimeText(when), QStringLiteral("2023-03-06T17:08:09"));
    // Writing drops the 123 milliseconds, so reading the text back gives a value 123 ms earlier;
    // an invalid value writes as empty text.
    EXPECT_EQ(parseServerDateTime(serverDateTimeText(when)), when.addMSecs(-123));
    EXPECT_TRUE(serverDateTimeText(QDateTime()).isEmpty());
}

} // namespace
