#pragma once

#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <optional>

// An amount of rupiah as a fixed-point number in ten-thousandths (four decimal places), the way the
// money columns are read. Sums and differences are exact; rounding only happens in the named
// operations, each with a stated mode.
class Money
{
public:
    static constexpr std::int64_t Scale = 10000;

    enum class Rounding {
        HalfEvenToGrid,   // to the 1/10000 grid, ties to even (the currency type's own rule)
        FloorRupiah,      // down to a whole rupiah (towards minus infinity)
        HalfEvenRupiah,   // to a whole rupiah, ties to even
        HalfUpRupiah,     // to a whole rupiah, ties away from zero
    };

    constexpr Money() = default;

    static constexpr Money fromRaw(std::int64_t tenThousandths) { return Money(tenThousandths); }
    static constexpr Money fromRupiah(std::int64_t rupiah) { return Money(rupiah * Scale); }

    // Decimal text as SQLite or a user writes it: optional sign, digits, optional "." and decimals,
    // optional exponent ("1.5e6"). More than four decimals are rounded half-even to the grid.
    // Empty or malformed text gives nullopt.
    static std::optional<Money> parse(QStringView text);
    // Like parse, but throws TolipError naming the text when it is not a number.
    static Money fromText(QStringView text);
    // A double as SQLite returns a REAL: read through its shortest round-trip decimal form.
    static Money fromDouble(double value);

    constexpr std::int64_t raw() const { return m_raw; }
    // Whole rupiah part, truncated towards zero.
    constexpr std::int64_t wholeRupiah() const { return m_raw / Scale; }
    constexpr bool isZero() const { return m_raw == 0; }
    constexpr bool isNegative() const { return m_raw < 0; }
    double toDouble() const { return static_cast<double>(m_raw) / Scale; }

    constexpr Money operator+(Money o) const { return Money(m_raw + o.m_raw); }
    constexpr Money operator-(Money o) const { return Money(m_raw - o.m_raw); }
    constexpr Money operator-() const { return Money(-m_raw); }
    constexpr Money& operator+=(Money o) { m_raw += o.m_raw; return *this; }
    constexpr Money& operator-=(Money o) { m_raw -= o.m_raw; return *this; }
    constexpr Money operator*(std::int64_t factor) const { return Money(m_raw * factor); }
    constexpr auto operator<=>(const Money&) const = default;

    // amount × numerator / denominator, rounded once with the given mode (exact intermediate).
    Money mulRatio(std::int64_t numerator, std::int64_t denominator, Rounding mode) const;
    // amount × a decimal rate given as text ("0.11", "0.9009009009009"), rounded once.
    Money mulRate(QStringView rate, Rounding mode) const;
    // Rounds this amount itself to whole rupiah (or leaves the grid) with the given mode.
    Money rounded(Rounding mode) const;

    // Plain decimal text for SQL and files: "1234", "1234.5", "-0.25" (no grouping, "." decimals,
    // no trailing zeros).
    QString toPlainText() const;
    // The JSON number form: the same digits, decimals only where present.
    QString toJsonNumber() const { return toPlainText(); }
    // Display forms: grouped thousands with ".", no decimals (rounded half away from zero):
    // "1.234.567"; with the currency sign: "Rp. 1.234.567"; negative amounts "-1.234.567" and
    // "-Rp. 1.234.567".
    QString toDisplay() const;
    QString toCurrencyDisplay() const;

private:
    constexpr explicit Money(std::int64_t raw) : m_raw(raw) {}
    std::int64_t m_raw = 0;
};
