#include "core/Money.h"

#include "core/IndonesianFormat.h"
#include "core/TolipError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

__extension__ using Int128 = __int128;
__extension__ using UInt128 = unsigned __int128;

constexpr std::uint64_t MaxMagnitude = std::uint64_t(1) << 63; // |INT64_MIN|

// A decimal number read exactly: sign × digits × 10^exponent. The digits carry no leading zeros
// (empty means zero), so their count is the number's length in significant digits.
struct Decimal
{
    bool negative = false;
    std::string digits;
    std::int64_t exponent = 0;
};

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

std::optional<Decimal> parseDecimal(QStringView text)
{
    Decimal d;
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        d.negative = text[i] == QLatin1Char('-');
        ++i;
    }
    bool anyDigit = false;
    std::int64_t fractionDigits = 0;
    const auto takeDigit = [&](QChar c) {
        anyDigit = true;
        if (d.digits.empty() && c == QLatin1Char('0'))
            return;
        d.digits.push_back(static_cast<char>(c.unicode()));
    };
    for (; i < n && isDigit(text[i]); ++i)
        takeDigit(text[i]);
    if (i < n && text[i] == QLatin1Char('.')) {
        for (++i; i < n && isDigit(text[i]); ++i) {
            takeDigit(text[i]);
            ++fractionDigits;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    std::int64_t exponent = 0;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
            negativeExponent = text[i] == QLatin1Char('-');
            ++i;
        }
        if (i == n || !isDigit(text[i]))
            return std::nullopt;
        // Clamped: anything this large overflows or vanishes anyway, and the clamp keeps int64 safe.
        for (; i < n && isDigit(text[i]); ++i)
            exponent = std::min<std::int64_t>(exponent * 10 + (text[i].unicode() - '0'), 100'000'000);
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != n)
        return std::nullopt;
    d.exponent = exponent - fractionDigits;
    return d;
}

// Magnitude of a digit string, or nullopt when it exceeds what a signed int64 can hold.
std::optional<std::uint64_t> digitsValue(std::string_view digits, std::int64_t zerosAfter)
{
    if (static_cast<std::int64_t>(digits.size()) + zerosAfter > 20)
        return std::nullopt;
    UInt128 v = 0;
    for (char c : digits)
        v = v * 10 + static_cast<unsigned>(c - '0');
    for (std::int64_t k = 0; k < zerosAfter; ++k)
        v *= 10;
    if (v > MaxMagnitude)
        return std::nullopt;
    return static_cast<std::uint64_t>(v);
}

std::optional<std::int64_t> withSign(std::uint64_t magnitude, bool negative)
{
    if (negative)
        return magnitude == MaxMagnitude ? std::numeric_limits<std::int64_t>::min()
                                         : -static_cast<std::int64_t>(magnitude);
    if (magnitude >= MaxMagnitude)
        return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

// The number in ten-thousandths, ties to even where decimals beyond the fourth are dropped.
std::optional<std::int64_t> toGrid(const Decimal& d)
{
    if (d.digits.empty())
        return 0;
    const std::int64_t shift = d.exponent + 4;
    if (shift >= 0) {
        const auto v = digitsValue(d.digits, shift);
        return v ? withSign(*v, d.negative) : std::nullopt;
    }
    const std::int64_t dropped = -shift;
    const auto count = static_cast<std::int64_t>(d.digits.size());
    // The first dropped digit is a leading zero: less than half a unit.
    if (dropped > count)
        return 0;
    const std::string_view all(d.digits);
    const auto kept = digitsValue(all.substr(0, static_cast<std::size_t>(count - dropped)), 0);
    if (!kept)
        return std::nullopt;
    const std::string_view rest = all.substr(static_cast<std::size_t>(count - dropped));
    const char first = rest.front();
    const bool moreAfterFive = rest.find_first_not_of('0', 1) != std::string_view::npos;
    std::uint64_t v = *kept;
    if (first > '5' || (first == '5' && (moreAfterFive || (v & 1) != 0)))
        ++v;
    return withSign(v, d.negative);
}

bool isRupiahMode(Money::Rounding mode)
{
    return mode != Money::Rounding::HalfEvenToGrid;
}

// n / d in units of d (d > 0), rounded with the rule of the mode.
Int128 roundedQuotient(Int128 n, Int128 d, Money::Rounding mode)
{
    Int128 q = n / d;
    const Int128 r = n % d;
    if (r == 0)
        return q;
    const int direction = n < 0 ? -1 : 1;
    if (mode == Money::Rounding::FloorRupiah)
        return n < 0 ? q - 1 : q;
    const Int128 rem = r < 0 ? -r : r;
    const Int128 toNext = d - rem;
    bool away = rem > toNext;
    if (rem == toNext)
        away = mode == Money::Rounding::HalfUpRupiah || (q % 2) != 0;
    return away ? q + direction : q;
}

// n / d ten-thousandths (d > 0, d * Scale must fit), rounded to the grid or to whole rupiah.
Money roundToMoney(Int128 n, Int128 d, Money::Rounding mode)
{
    const Int128 unit = isRupiahMode(mode) ? Money::Scale : 1;
    const Int128 raw = roundedQuotient(n, d * unit, mode) * unit;
    if (raw > std::numeric_limits<std::int64_t>::max() || raw < std::numeric_limits<std::int64_t>::min())
        throw TolipError(QStringLiteral("amount out of range"));
    return Money::fromRaw(static_cast<std::int64_t>(raw));
}

Int128 powerOfTen(std::int64_t k)
{
    Int128 p = 1;
    for (std::int64_t i = 0; i < k; ++i)
        p *= 10;
    return p;
}

} // namespace

std::optional<Money> Money::parse(QStringView text)
{
    const auto d = parseDecimal(text);
    if (!d)
        return std::nullopt;
    const auto raw = toGrid(*d);
    if (!raw)
        return std::nullopt;
    return Money(*raw);
}

Money Money::fromText(QStringView text)
{
    const auto m = parse(text);
    if (!m)
        throw TolipError(QStringLiteral("\"%1\" is not an amount").arg(text));
    return *m;
}

Money Money::fromDouble(double value)
{
    if (!std::isfinite(value))
        throw TolipError(QStringLiteral("%1 is not an amount").arg(value));
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    const auto text = QString::fromLatin1(buffer, result.ptr - buffer);
    const auto m = parse(text);
    if (!m)
        throw TolipError(QStringLiteral("%1 is out of the range of an amount").arg(text));
    return *m;
}

Money Money::mulRatio(std::int64_t numerator, std::int64_t denominator, Rounding mode) const
{
    if (denominator == 0)
        throw TolipError(QStringLiteral("division of an amount by zero"));
    Int128 n = static_cast<Int128>(m_raw) * numerator;
    Int128 d = denominator;
    if (d < 0) {
        n = -n;
        d = -d;
    }
    return roundToMoney(n, d, mode);
}

Money Money::mulRate(QStringView rate, Rounding mode) const
{
    auto d = parseDecimal(rate);
    if (!d)
        throw TolipError(QStringLiteral("\"%1\" is not a rate").arg(rate));
    while (!d->digits.empty() && d->digits.back() == '0') {
        d->digits.pop_back();
        ++d->exponent;
    }
    if (d->digits.empty() || m_raw == 0)
        return roundToMoney(0, 1, mode);
    // 18 digits keep amount × digits inside 128 bits.
    if (d->digits.size() > 18)
        throw TolipError(QStringLiteral("rate \"%1\" has too many digits").arg(rate));
    Int128 n = static_cast<Int128>(m_raw) * static_cast<Int128>(*digitsValue(d->digits, 0));
    if (d->negative)
        n = -n;
    if (d->exponent >= 0) {
        // Past 10^30 the result is out of range whatever follows; stopping there keeps n in 128 bits and
        // lets roundToMoney report it.
        const Int128 hopeless = powerOfTen(30);
        for (std::int64_t k = 0; k < d->exponent && n < hopeless && n > -hopeless; ++k)
            n *= 10;
        return roundToMoney(n, 1, mode);
    }
    // |n| < 10^37, so beyond 10^38 in the final unit the quotient is a tiny non-zero fraction; one unit
    // over 10^38 rounds the same way in every mode (floor of a negative gives -1, the rest 0).
    const std::int64_t unitDigits = isRupiahMode(mode) ? 4 : 0;
    std::int64_t divisorDigits = -d->exponent;
    if (divisorDigits + unitDigits > 38) {
        n = n < 0 ? -1 : 1;
        divisorDigits = 38 - unitDigits;
    }
    return roundToMoney(n, powerOfTen(divisorDigits), mode);
}

Money Money::rounded(Rounding mode) const
{
    return roundToMoney(m_raw, 1, mode);
}

QString Money::toPlainText() const
{
    const std::uint64_t magnitude =
        m_raw < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(m_raw) : static_cast<std::uint64_t>(m_raw);
    QString text = QString::number(magnitude / Scale);
    if (const std::uint64_t fraction = magnitude % Scale; fraction != 0) {
        QString decimals = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
        while (decimals.endsWith(QLatin1Char('0')))
            decimals.chop(1);
        text += QLatin1Char('.') + decimals;
    }
    return m_raw < 0 ? QLatin1Char('-') + text : text;
}

QString Money::toDisplay() const
{
    return IndonesianFormat::formatNumber(*this, 0);
}

QString Money::toCurrencyDisplay() const
{
    const QString number = toDisplay();
    if (number.startsWith(QLatin1Char('-')))
        return QLatin1Char('-') + IndonesianFormat::currencyString() + number.mid(1);
    return IndonesianFormat::currencyString() + number;
}
