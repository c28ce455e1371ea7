/*
 * Writes the JSON fragments of the upload documents straight onto the end of a std::string:
 * escaped strings, integers, money amounts, normalised date-times and braced GUID texts. The date
 * and GUID writers check the stored text before writing anything, so returning false leaves `out`
 * untouched. DocTable calls these once per column of every row, which is why they avoid building
 * intermediate QStrings.
 */
#include "server/docs/DocJsonText.h"

#include "core/Ids.h"
#include "core/Money.h"

#include <QDate>
#include <charconv>

namespace DocJsonText {

namespace {

// Bytes that need no escape are not copied one by one. Each quote, backslash or control byte below
// 0x20 first flushes the span since `run`, then writes its escape. Bytes at or above 0x80 pass
// unchanged, so multi-byte UTF-8 stays intact. For example, a<TAB>b copies "a", writes \t, and the
// final append copies "b".
void appendEscaped(std::string& out, const char* p, std::size_t n)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    std::size_t run = 0; // bytes that need no escape, copied in one go
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(p + run, i - run);
        run = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    // Flushes the span after the last escape, which is the whole text when nothing needed
    // escaping.
    out.append(p + run, n - run);
    out += '"';
}

// Returns the value of `count` decimal digits starting at `at`, or -1 for any other character.
// Callers check the length before calling, so every index is inside s.
int digits(QStringView s, qsizetype at, qsizetype count)
{
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const QChar c = s[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// An empty view is false, so a bare trailing dot with no fraction digits is rejected.
bool allDigits(QStringView s)
{
    for (QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return !s.isEmpty();
}

// Letters, digits and -, _, + and / are the only characters accepted in the 22-character
// identifier form.
bool isIdChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '_' ||
           u == '+' || u == '/';
}

} // namespace

void appendString(std::string& out, QStringView text)
{
    // Through QString's UTF-8 encoder: whatever the file holds, the result is valid UTF-8.
    const QByteArray utf8 = text.toUtf8();
    appendEscaped(out, utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

void appendUtf8String(std::string& out, const std::string& utf8)
{
    appendEscaped(out, utf8.data(), utf8.size());
}

void appendInteger(std::string& out, qint64 value)
{
    // 24 bytes covers the 20 characters of the most negative qint64.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, static_cast<std::size_t>(end - buffer));
}

void appendMoney(std::string& out, const Money& amount)
{
    // An amount whose raw value is a multiple of Money::Scale is written as a whole number, with
    // no decimal point.
    if (amount.raw() % Money::Scale == 0) {
        appendInteger(out, amount.raw() / Money::Scale);
        return;
    }
    out += amount.toJsonNumber().toStdString();
}

bool appendDateTime(std::string& out, QStringView s)
{
    const qsizetype n = s.size();
    // A date needs at least 10 characters, with dashes at positions 4 and 7.
    if (n < 10 || s[4] != QLatin1Char('-') || s[7] != QLatin1Char('-'))
        return false;
    const int year = digits(s, 0, 4), month = digits(s, 5, 2), day = digits(s, 8, 2);
    // A non-digit makes digits() return -1. QDate::isValid also rejects calendar days that do not
    // exist.
    if (year < 0 || month < 0 || day < 0 || !QDate::isValid(year, month, day))
        return false;
    int hour = 0, minute = 0, second = 0;
    if (n > 10) {
        // Anything after the date must be a space or a T, then hh:nn with the colon at position
        // 13.
        if ((s[10] != QLatin1Char(' ') && s[10] != QLatin1Char('T')) || n < 16 || s[13] != QLatin1Char(':'))
            return false;
        hour = digits(s, 11, 2);
        minute = digits(s, 14, 2);
        qsizetype rest = 16;
        if (n > 16) {
            if (s[16] != QLatin1Char(':') || n < 19)
                return false;
            second = digits(s, 17, 2);
            rest = 19;
        }
        // After the minutes or seconds, only a dot followed by one or more digits may follow;
        // those digits are dropped. A trailing zone mark such as Z fails.
        if (n > rest && (s[rest] != QLatin1Char('.') || !allDigits(s.mid(rest + 1))))
            return false;
        // Hours and minutes are range-checked here, because digits() alone accepts 99.
        if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
            return false;
    }
    // Writes v as two digits. Every value passed in is 0..99.
    const auto two = [&out](int v) {
        out += static_cast<char>('0' + v / 10);
        out += static_cast<char>('0' + v % 10);
    };
    out += '"';
    // The year comes from four digits, so year/100 and year%100 each fit in two.
    two(year / 100);
    two(year % 100);
    out += '-';
    two(month);
    out += '-';
    two(day);
    out += 'T';
    two(hour);
    out += ':';
    two(minute);
    out += ':';
    two(second);
    out += '"';
    return true;
}

bool appendGuid(std::string& out, const QString& stored)
{
    QUuid guid;
    if (stored.isEmpty()) {
        // the all-zero GUID
    } else if (stored.size() == 22) {
        for (QChar c : stored) {
            if (!isIdChar(c))
                return false;
        }
        guid = IdToGuid(stored);
    } else if (stored.size() == 36 || stored.size() == 38) {
        bool ok = false;
        // A 36-character text is wrapped in braces. A 38-character text is passed as it is, and
        // parseBracedGuid's ok flag decides whether either is accepted.
        guid = parseBracedGuid(stored.size() == 36 ? QLatin1Char('{') + stored + QLatin1Char('}') : stored, &ok);
        if (!ok)
            return false;
    } else {
        return false;
    }
    // The text of guidToText, written without the detour through QString: one per identifier column
    // of every row.
    static const char hex[] = "0123456789ABCDEF";
    // Writes `count` bytes of value as 2*count upper-case hex digits, most significant nibble
    // first. For example, 0x1A2B with count 2 uses shifts 12, 8, 4, 0 and gives 1A2B.
    const auto bytes = [&out](quint64 value, int count) {
        for (int shift = 8 * count - 4; shift >= 0; shift -= 4)
            out += hex[(value >> shift) & 0xF];
    };
    out += "\"{";
    bytes(guid.data1, 4);
    out += '-';
    bytes(guid.data2, 2);
    out += '-';
    bytes(guid.data3, 2);
    out += '-';
    // The first two bytes of data4 form the fourth group and the other six form the last group,
    // giving the 8-4-4-4-12 layout.
    bytes(guid.data4[0], 1);
    bytes(guid.data4[1], 1);
    out += '-';
    for (int i = 2; i < 8; ++i)
        bytes(guid.data4[i], 1);
    out += "}\"";
    return true;
}

} // namespace DocJsonText
