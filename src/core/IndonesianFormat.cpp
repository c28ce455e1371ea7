/*
 * Formats numbers, rupiah amounts and dates with fixed Indonesian separators and names. Name
 * lookups go through pick on fixed tables. formatThousands and formatNumber share groupDigits.
 * formatNumber works on Money's raw value as ten-thousandths, and formatWholeRupiah rounds through
 * Money before grouping. formatDate and formatDateTime share format, a small pattern interpreter
 * that reads the pattern as runs of one repeated character.
 */
#include "core/IndonesianFormat.h"

#include <QTime>

#include <algorithm>

namespace IndonesianFormat {

namespace {

const char* const LongMonths[] = {"Januari", "Februari", "Maret",     "April",   "Mei",      "Juni",
                                  "Juli",    "Agustus",  "September", "Oktober", "November", "Desember"};
const char* const ShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "Mei", "Jun", "Jul", "Agus", "Sep", "Okt", "Nov", "Des"};
// Monday first, as Qt counts.
const char* const LongDays[] = {"Senin", "Selasa", "Rabu", "Kamis", "Jumat", "Sabtu", "Minggu"};
const char* const ShortDays[] = {"Sen", "Sel", "Rab", "Kam", "Jum", "Sab", "Min"};

QString pick(const char* const* names, int count, int oneBased)
{
    // An index outside the table, such as month 0 or 13, gives empty text instead of reading past
    // the array.
    if (oneBased < 1 || oneBased > count)
        return QString();
    return QString::fromLatin1(names[oneBased - 1]);
}

QString groupDigits(quint64 magnitude)
{
    QString digits = QString::number(magnitude);
    // Inserts separators from the right every three digits: "1234567" gets one at 4 and then at 1,
    // giving "1.234.567". Stopping at position 0 prevents a leading separator.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, thousandSeparator());
    return digits;
}

QString padded(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

QString format(const QDate& date, const QTime& time, const QString& pattern)
{
    QString out;
    QChar lastToken;
    qsizetype i = 0;
    const qsizetype n = pattern.size();
    while (i < n) {
        const QChar c = pattern[i];
        // Text between matching quotes is copied without the quotes; an unclosed quote copies the
        // rest of the pattern and ends formatting.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = pattern.indexOf(c, i + 1);
            if (end < 0) {
                out += pattern.mid(i + 1);
                break;
            }
            out += pattern.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        // A run of one character is a single token, so "dddd" is one token with count 4.
        qsizetype count = 1;
        while (i + count < n && pattern[i + count] == c)
            ++count;
        QChar token = c;
        if (isAsciiLetter(c)) {
            token = c.toUpper();
            // As in Delphi: "m" straight after an hour (only literals between) means minutes.
            if (token == QLatin1Char('M') && lastToken == QLatin1Char('H'))
                token = QLatin1Char('N');
            // Recorded after the swap, so a second m that follows minutes (lastToken N) means
            // month again.
            lastToken = token;
        }
        switch (token.unicode()) {
        case 'Y':
            // "yy" gives year % 100, padded: 2026 gives "26". Three or more letters give the
            // four-digit year.
            out += count <= 2 ? padded(date.year() % 100, 2) : padded(date.year(), 4);
            break;
        case 'M':
            // Runs longer than four letters act like four.
            out += count == 1   ? QString::number(date.month())
                   : count == 2 ? padded(date.month(), 2)
                   : count == 3 ? shortMonthName(date.month())
                                : longMonthName(date.month());
            break;
        case 'D':
            out += count == 1   ? QString::number(date.day())
                   : count == 2 ? padded(date.day(), 2)
                   : count == 3 ? shortDayName(date.dayOfWeek())
                                : longDayName(date.dayOfWeek());
            break;
        case 'H':
            out += count == 1 ? QString::number(time.hour()) : padded(time.hour(), 2);
            break;
        case 'N':
            out += count == 1 ? QString::number(time.minute()) : padded(time.minute(), 2);
            break;
        case 'S':
            out += count == 1 ? QString::number(time.second()) : padded(time.second(), 2);
            break;
        case 'Z':
            // "z" and "zz" print milliseconds unpadded; three or more pad to 3 digits: 5 ms gives
            // "5" or "005".
            out += count <= 2 ? QString::number(time.msec()) : padded(time.msec(), 3);
            break;
        default:
            // Non-letters and unrecognised letters are copied as the whole run.
            out += pattern.mid(i, count);
            break;
        }
        i += count;
    }
    return out;
}

} // namespace

QString currencyString()
{
    return QStringLiteral("Rp. ");
}

QChar thousandSeparator()
{
    return QLatin1Char('.');
}

QChar decimalSeparator()
{
    return QLatin1Char(',');
}

QString longMonthName(int month)
{
    return pick(LongMonths, 12, month);
}

QString shortMonthName(int month)
{
    return pick(ShortMonths, 12, month);
}

QString longDayName(int qtDayOfWeek)
{
    return pick(LongDays, 7, qtDayOfWeek);
}

QString shortDayName(int qtDayOfWeek)
{
    return pick(ShortDays, 7, qtDayOfWeek);
}

QString formatWholeRupiah(const Money& amount)
{
    return formatThousands(amount.rounded(Money::Rounding::HalfUpRupiah).wholeRupiah());
}

QString formatThousands(qint64 value)
{
    // Negating through unsigned arithmetic also covers the minimum qint64, whose magnitude 2^63
    // does not fit the signed type.
    const quint64 magnitude = value < 0 ? quint64(0) - static_cast<quint64>(value) : static_cast<quint64>(value);
    const QString digits = groupDigits(magnitude);
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

QString formatNumber(const Money& amount, int decimals)
{
    decimals = std::max(decimals, 0);
    const std::int64_t raw = amount.raw();
    const quint64 magnitude = raw < 0 ? quint64(0) - static_cast<quint64>(raw) : static_cast<quint64>(raw);
    // Decimals beyond the grid's four are zeros.
    const int kept = std::min(decimals, 4);
    quint64 divisor = 1;
    // divisor is 10^(4 - kept): 2 decimals give 100.
    for (int k = kept; k < 4; ++k)
        divisor *= 10;
    // magnitude is at most 2^63, so adding half a divisor cannot wrap.
    const quint64 units = (magnitude + divisor / 2) / divisor;
    quint64 unitsPerWhole = 1;
    for (int k = 0; k < kept; ++k)
        unitsPerWhole *= 10;
    // Example: raw 12345678 (1234.5678) with 2 decimals gives units = (12345678 + 50) / 100 =
    // 123457, so "1.234" and ",57". Rounding on the magnitude makes halves round away from zero.
    QString text = groupDigits(units / unitsPerWhole);
    if (decimals > 0) {
        QString fraction =
            kept > 0 ? QStringLiteral("%1").arg(units % unitsPerWhole, kept, 10, QLatin1Char('0')) : QString();
        // Decimals beyond four are padded: 6 decimals give the four grid digits plus "00".
        fraction += QString(decimals - kept, QLatin1Char('0'));
        text += decimalSeparator() + fraction;
    }
    // The sign depends on the rounded units, so -0.00004 at 2 decimals prints "0,00".
    return raw < 0 && units != 0 ? QLatin1Char('-') + text : text;
}

QString formatDate(const QDate& date, const QString& pattern)
{
    if (!date.isValid())
        return QString();
    // Midnight stands in for the time, so time tokens in a date pattern print zeros.
    return format(date, QTime(0, 0), pattern);
}

QString formatDateTime(const QDateTime& dateTime, const QString& pattern)
{
    if (!dateTime.isValid())
        return QString();
    return format(dateTime.date(), dateTime.time(), pattern);
}

QString longDate(const QDate& date)
{
    return formatDate(date, QStringLiteral("d mmmm yyyy"));
}

} // namespace IndonesianFormat
