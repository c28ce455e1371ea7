/*
 * Tests the Indonesian formatting helpers: month and day names, dot-grouped thousands, decimal
 * numbers with a comma and half-away-from-zero rounding, and pattern-driven date and time text.
 * Expectations are plain Latin-1 literals compared against each helper's output.
 */
#include "core/IndonesianFormat.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace IndonesianFormat;

namespace {

// Month names run 1..12 and day names follow Qt's numbering from Monday as 1 to Sunday as 7.
// August is the one short name longer than three letters, "Agus". Values outside those ranges give
// empty strings.
TEST(IndonesianFormat, MonthAndDayNames)
{
    const char* const longMonths[] = {"Januari", "Februari", "Maret",     "April",   "Mei",      "Juni",
                                      "Juli",    "Agustus",  "September", "Oktober", "November", "Desember"};
    const char* const shortMonths[] = {"Jan", "Feb",  "Mar", "Apr", "Mei", "Jun",
                                       "Jul", "Agus", "Sep", "Okt", "Nov", "Des"};
    for (int m = 1; m <= 12; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(longMonthName(m), QString::fromLatin1(longMonths[m - 1]));
        EXPECT_EQ(shortMonthName(m), QString::fromLatin1(shortMonths[m - 1]));
    }
    // Qt counts Monday as 1: 2026-12-14 is a Monday.
    const char* const longDays[] = {"Senin", "Selasa", "Rabu", "Kamis", "Jumat", "Sabtu", "Minggu"};
    const char* const shortDays[] = {"Sen", "Sel", "Rab", "Kam", "Jum", "Sab", "Min"};
    for (int d = 0; d < 7; ++d) {
        const QDate date(2026, 12, 14 + d);
        SCOPED_TRACE(date.toString().toStdString());
        EXPECT_EQ(longDayName(date.dayOfWeek()), QString::fromLatin1(longDays[d]));
        EXPECT_EQ(shortDayName(date.dayOfWeek()), QString::fromLatin1(shortDays[d]));
    }
    for (int bad : {0, 13, -1}) {
        EXPECT_TRUE(longMonthName(bad).isEmpty());
        EXPECT_TRUE(shortMonthName(bad).isEmpty());
    }
    for (int bad : {0, 8}) {
        EXPECT_TRUE(longDayName(bad).isEmpty());
        EXPECT_TRUE(shortDayName(bad).isEmpty());
    }
}

// Groups of three digits are separated by '.', the sign stays in front, and the lowest qint64
// prints its full magnitude.
TEST(IndonesianFormat, Thousands)
{
    const struct
    {
        qint64 value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1.000"},
        {1234567, "1.234.567"},
        {-1234, "-1.234"},
        {-999, "-999"},
        {std::numeric_limits<qint64>::min(), "-9.223.372.036.854.775.808"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatThousands(c.value), QString::fromLatin1(c.text)) << c.value;
}

// Ties move away from zero, so 2.5 gives 3 and -0.125 gives -0,13. A result that rounds to zero
// drops its sign, so -0.004 gives "0,00". 999.995 carries into a new group as "1.000,00", and a
// negative decimal count acts as 0, so 1234.5 gives "1.235".
TEST(IndonesianFormat, NumberRoundsHalfAwayFromZero)
{
    const struct
    {
        const char* amount;
        int decimals;
        const char* text;
    } cases[] = {
        {"1234567.5", 2, "1.234.567,50"},
        {"0.125", 2, "0,13"},
        {"-0.125", 2, "-0,13"},
        {"-0.004", 2, "0,00"},
        {"1.5", 0, "2"},
        {"2.5", 0, "3"},
        {"-2.5", 0, "-3"},
        {"999.995", 2, "1.000,00"},
        {"1.2345", 4, "1,2345"},
        {"1.2345", 6, "1,234500"},
        {"1234.5", -1, "1.235"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " / " << c.decimals);
        EXPECT_EQ(formatNumber(Money::fromText(QString::fromLatin1(c.amount)), c.decimals),
                  QString::fromLatin1(c.text));
    }
}

// d, m and y fields come in one- to four-letter forms, n is minutes, s is seconds and zzz is
// milliseconds. Letter case does not matter. Quoted text is literal, and an unclosed quote runs to
// the end. An m field right after an hour field is the minute, so in "mm hh mm" the first gives 03
// and the last gives 08.
TEST(IndonesianFormat, DateTimePatterns)
{
    // A Thursday.
    const QDateTime when(QDate(2026, 3, 5), QTime(7, 8, 9, 45));
    const struct
    {
        const char* pattern;
        const char* text;
    } cases[] = {
        {"dd/mm/yyyy", "05/03/2026"},
        {"d/m/yy", "5/3/26"},
        {"DD/MM/YYYY", "05/03/2026"},
        {"dddd, d mmmm yyyy", "Kamis, 5 Maret 2026"},
        {"ddd d mmm", "Kam 5 Mar"},
        {"yyyy-mm-dd hh:nn:ss", "2026-03-05 07:08:09"},
        {"yyyymmddhhnnss", "20260305070809"},
        // m after an hour is the minute, even across literals, but not after other fields.
        {"hh:mm:ss", "07:08:09"},
        {"h:m:s", "7:8:9"},
        {"hh 'uhr' mm", "07 uhr 08"},
        {"mm hh mm", "03 07 08"},
        {"hh:nn:ss.zzz", "07:08:09.045"},
        {"'Tanggal' d \"mm\"", "Tanggal 5 mm"},
        {"yyyy-mm-ddThh:nn:ss", "2026-03-05T07:08:09"},
        {"d 'open", "5 open"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(formatDateTime(when, QString::fromLatin1(c.pattern)), QString::fromLatin1(c.text));
    }
    // formatDate uses midnight for the time fields.
    EXPECT_EQ(formatDate(QDate(2026, 8, 17), QStringLiteral("d mmm yyyy hh:nn")), QStringLiteral("17 Agus 2026 00:00"));
    EXPECT_EQ(longDate(QDate(2026, 12, 13)), QStringLiteral("13 Desember 2026"));
    // An invalid date or date-time gives empty text whatever the pattern.
    EXPECT_TRUE(formatDate(QDate(), QStringLiteral("dd/mm/yyyy")).isEmpty());
    EXPECT_TRUE(formatDateTime(QDateTime(), QStringLiteral("dd/mm/yyyy")).isEmpty());
}

} // namespace
