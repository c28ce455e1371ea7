/*
 * Tests Money, a fixed-point amount whose raw value is a 64-bit count of ten-thousandths, so 1
 * rupiah is raw 10000. The tests cover exact decimal parsing, conversion from double, repeated
 * addition, the four rounding modes, multiplying by an integer ratio or a decimal rate, and the
 * plain, JSON and display texts. Results are compared through raw(), so every expectation is an
 * exact integer. Anything that cannot fit or cannot be read throws TolipError or yields no value.
 */
#include "core/Money.h"
#include "core/TolipError.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// These are the range ends, 922337203685477.5807 and -922337203685477.5808 in decimal form.
constexpr std::int64_t Int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t Int64Min = std::numeric_limits<std::int64_t>::min();

struct ParseCase
{
    const char* text;
    // No value means Money::parse must reject the text.
    std::optional<std::int64_t> raw;
};

// Text may have a sign, digits, an optional point and an exponent, and all of it is applied
// exactly. For example "1.5E-2" is 0.015, or raw 150. Past four decimals the value rounds
// half-even: 0.00015 is 1.5 raw and becomes 2, and 0.00025 is 2.5 raw and also becomes 2, while
// any excess beyond the tie gives 3.
TEST(MoneyParse, ReadsDecimalTextExactly)
{
    const ParseCase cases[] = {
        {"0", 0},
        {"1234", 12340000},
        {"-1234.5", -12345000},
        {"+7", 70000},
        {"0.0001", 1},
        {".5", 5000},
        {"5.", 50000},
        {"1.5e6", 15000000000},
        {"1.5E-2", 150},
        {"2.5e+1", 250000},
        {"000000000000000000000001.5", 15000},
        {"1000000000000000000000e-10", 1000000000000000},
        {"0e999999999999999999", 0},
        {"922337203685477.5807", Int64Max},
        {"-922337203685477.5808", Int64Min},
        // Beyond four decimals: half-even to the grid, on the magnitude, so negatives mirror positives.
        {"12.34567", 123457},
        {"12.34564", 123456},
        {"0.00005", 0},
        {"0.00015", 2},
        {"0.00025", 2},
        {"-0.00015", -2},
        {"-0.00025", -2},
        {"0.000250000000000000000001", 3},
        {"0.00004999999999999999999", 0},
        {"1e-30", 0},
        {"5e-5", 0},
        // Not numbers, or out of range.
        {"922337203685477.5808", std::nullopt},
        {"-922337203685477.5809", std::nullopt},
        {"1e20", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"e5", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"1,5", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"0x10", std::nullopt},
        {"--1", std::nullopt},
        {"1e5x", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = Money::parse(QString::fromLatin1(c.text));
        // The presence check is an ASSERT so that a missing value is never dereferenced below.
        ASSERT_EQ(parsed.has_value(), c.raw.has_value());
        if (c.raw) {
            EXPECT_EQ(parsed->raw(), *c.raw);
        }
    }
}

// fromText wraps parse and throws a TolipError whose message contains the rejected text.
TEST(MoneyParse, FromTextThrowsNamingTheText)
{
    EXPECT_EQ(Money::fromText(u"12.5").raw(), 125000);
    try {
        Money::fromText(u"12,5 juta");
        FAIL() << "no exception";
    } catch (const TolipError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("12,5 juta"))) << e.what();
    }
}

// The double is read through its shortest decimal text, so 0.1 + 0.2 reads as 0.30000000000000004
// and rounds to raw 3000. Infinite, NaN or out-of-range doubles throw.
TEST(MoneyParse, FromDoubleReadsTheShortestDecimal)
{
    const struct
    {
        double value;
        std::int64_t raw;
    } cases[] = {
        {0.0, 0},
        {0.1, 1000},
        {0.1 + 0.2, 3000}, // 0.30000000000000004
        {1234.5678, 12345678},
        {-1234.5678, -12345678},
        // "0.00015" and "0.00025" are ties on the grid although neither double is exactly a tie.
        {0.00015, 2},
        {0.00025, 2},
        {-0.00035, -4},
        {1e-5, 0},
        {1e14, 1000000000000000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Money::fromDouble(c.value).raw(), c.raw);
    }
    for (double bad : {1e300, -1e300, std::nan(""), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Money::fromDouble(bad), TolipError);
    }
}

// Each 0.1 is exactly raw 1000, so a million additions give raw 1e9, which is exactly 100000
// rupiah.
TEST(MoneyArithmetic, ManySmallAmountsSumExactly)
{
    Money fromText;
    Money fromReal;
    double asDouble = 0;
    for (int i = 0; i < 1000000; ++i) {
        fromText += Money::fromText(u"0.1");
        fromReal += Money::fromDouble(0.1);
        asDouble += 0.1;
    }
    EXPECT_EQ(fromText, Money::fromRupiah(100000));
    EXPECT_EQ(fromReal, Money::fromRupiah(100000));
    // The reason for fixed point: the double sum has drifted off.
    EXPECT_NE(asDouble, 100000.0);
}

struct RoundCase
{
    std::int64_t raw;
    Money::Rounding mode;
    std::int64_t expected;
};

// The Rupiah modes round to a multiple of 10000. HalfEven sends ties to the even rupiah, HalfUp
// sends them away from zero, and Floor goes toward minus infinity, so -1 gives -10000.
// HalfEvenToGrid leaves a raw value unchanged. Int64Min + 5808 is already a whole rupiah and stays
// put.
TEST(MoneyRounding, RoundedFollowsTheMode)
{
    using R = Money::Rounding;
    const RoundCase cases[] = {
        {25000, R::HalfEvenRupiah, 20000},
        {35000, R::HalfEvenRupiah, 40000},
        {-25000, R::HalfEvenRupiah, -20000},
        {-35000, R::HalfEvenRupiah, -40000},
        {25001, R::HalfEvenRupiah, 30000},
        {-24999, R::HalfEvenRupiah, -20000},
        {25000, R::HalfUpRupiah, 30000},
        {-25000, R::HalfUpRupiah, -30000},
        {24999, R::HalfUpRupiah, 20000},
        {29999, R::FloorRupiah, 20000},
        {-20001, R::FloorRupiah, -30000},
        {-20000, R::FloorRupiah, -20000},
        {-1, R::FloorRupiah, -10000},
        {12345, R::HalfEvenToGrid, 12345},
        {Int64Max, R::HalfEvenToGrid, Int64Max},
        {Int64Min, R::HalfEvenToGrid, Int64Min},
        {Int64Min + 5808, R::FloorRupiah, Int64Min + 5808},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.raw << " mode " << static_cast<int>(c.mode));
        EXPECT_EQ(Money::fromRaw(c.raw).rounded(c.mode).raw(), c.expected);
    }
    // Rounding that needs a rupiah beyond the range throws instead of wrapping around.
    EXPECT_THROW(Money::fromRaw(Int64Max).rounded(R::HalfUpRupiah), TolipError);
    EXPECT_THROW(Money::fromRaw(Int64Min).rounded(R::FloorRupiah), TolipError);
}

struct RatioCase
{
    std::int64_t raw;
    std::int64_t numerator;
    std::int64_t denominator;
    Money::Rounding mode;
    std::int64_t expected;
};

// raw × numerator / denominator is formed exactly and rounded only once. For example 10000 × 2/3 =
// 6666.67 gives 6667, and 10 × 1/-4 = -2.5 goes to the even -2. In the VAT row, an extra raw 10000
// adds 990.99 raw to the exact 2200000000, which the floor removes.
TEST(MoneyRounding, MulRatioRoundsOnceFromTheExactValue)
{
    using R = Money::Rounding;
    const RatioCase cases[] = {
        {10000, 1, 3, R::HalfEvenToGrid, 3333},
        {10000, 2, 3, R::HalfEvenToGrid, 6667},
        {-10000, 2, 3, R::HalfEvenToGrid, -6667},
        {1, 1, 2, R::HalfEvenToGrid, 0},
        {3, 1, 2, R::HalfEvenToGrid, 2},
        {10, 1, -4, R::HalfEvenToGrid, -2},
        {-10000, 1, 3, R::FloorRupiah, -10000},
        // VAT inside a price that includes 11 %: 2,220,000 × 11/111.
        {22200000000, 11, 111, R::FloorRupiah, 2200000000},
        {22200010000, 11, 111, R::FloorRupiah, 2200000000},
        {50000, 1, 2, R::HalfEvenRupiah, 20000},
        {50000, 1, 2, R::HalfUpRupiah, 30000},
        // The intermediate product exceeds 64 bits.
        {Int64Max, 3, 3, R::HalfEvenToGrid, Int64Max},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.raw << " * " << c.numerator << "/" << c.denominator);
        EXPECT_EQ(Money::fromRaw(c.raw).mulRatio(c.numerator, c.denominator, c.mode).raw(), c.expected);
    }
    // A zero denominator throws, and so does a result past the int64 range.
    EXPECT_THROW(Money::fromRupiah(1).mulRatio(1, 0, R::HalfEvenToGrid), TolipError);
    EXPECT_THROW(Money::fromRaw(Int64Max).mulRatio(2, 1, R::HalfEvenToGrid), TolipError);
}

struct RateCase
{
    std::int64_t raw;
    const char* rate;
    Money::Rounding mode;
    std::int64_t expected;
};

TEST(MoneyRounding, MulRateUsesTheExactDecimalRate)
{
    using R = Money::Rounding;
    // The rate is read as an exact decimal, so 1234.5 rupiah × 0.1 is exactly 123.45, raw 1234500,
    // and floors to 123 rupiah. On negatives, -0.15 rupiah half-even gives -0.2 rupiah, raw -2000.
    const RateCase cases[] = {
        {123450000, "0.1", R::FloorRupiah, 12340000},
        {123450000, "0.1", R::HalfEvenToGrid, 12345000},
        {10000000, "0.015", R::HalfEvenToGrid, 150000},
        {10000000, "1.5e-2", R::HalfEvenToGrid, 150000},
        {10000, "2e3", R::HalfEvenToGrid, 20000000},
        {-100000, "0.15", R::HalfEvenRupiah, -20000},
        {-100000, "0.25", R::HalfEvenRupiah, -20000},
        {-100000, "0.25", R::HalfUpRupiah, -30000},
        {100000, "0", R::FloorRupiah, 0},
        {100000, "-0.5", R::HalfEvenToGrid, -50000},
        // A vanishing rate still floors a negative amount down by a rupiah.
        {-10000, "1e-40", R::FloorRupiah, -10000},
        {10000, "1e-40", R::FloorRupiah, 0},
        {-10000, "1e-40", R::HalfEvenToGrid, 0},
        {10000, "0.00000000000000000000000000000000001", R::HalfUpRupiah, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.raw << " * " << c.rate);
        EXPECT_EQ(Money::fromRaw(c.raw).mulRate(QString::fromLatin1(c.rate), c.mode).raw(), c.expected);
    }
    // Text that is not a number, a rate with this many digits, or one this large must throw.
    EXPECT_THROW(Money::fromRupiah(1).mulRate(u"abc", R::HalfEvenToGrid), TolipError);
    EXPECT_THROW(Money::fromRupiah(1).mulRate(u"0.1234567890123456789", R::HalfEvenToGrid), TolipError);
    EXPECT_THROW(Money::fromRupiah(1).mulRate(u"1e30", R::HalfEvenToGrid), TolipError);
}

TEST(MoneyRounding, VatInsideAPriceRoundsToTheGridBeforeFlooring)
{
    // amount × 0.9009009009009 × 0.11: the first product lands on the grid, then the tax is floored.
    const struct
    {
        std::int64_t rupiah;
        std::int64_t vat;
    } cases[] = {
        {1110000, 110000}, // 999999.999999999 → 1000000 on the grid; floored at once it would be 109999
        {5000000, 495495}, // 4504504.5045045 → 4504504.5045 → 495495.495495
        {2220000, 220000}, {111, 11}, {0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rupiah);
        // The net amount is first rounded to the grid, so the floor that follows sees a value such
        // as 1000000 instead of 999999.999999999.
        const Money net = Money::fromRupiah(c.rupiah).mulRate(u"0.9009009009009", Money::Rounding::HalfEvenToGrid);
        EXPECT_EQ(net.mulRate(u"0.11", Money::Rounding::FloorRupiah), Money::fromRupiah(c.vat));
    }
}

struct FormCase
{
    std::int64_t raw;
    const char* plain;
    const char* display;
    const char* currency;
};

// The plain and JSON forms drop trailing zeros and the point. The display forms round to whole
// rupiah half away from zero, so 1234.5 gives 1.235 and -0.5 gives -1. A result of zero shows no
// sign, and the currency form puts the minus sign before "Rp. ".
TEST(MoneyForms, PlainAndDisplayTexts)
{
    const FormCase cases[] = {
        {0, "0", "0", "Rp. 0"},
        {12340000, "1234", "1.234", "Rp. 1.234"},
        {12345000, "1234.5", "1.235", "Rp. 1.235"},
        {12344999, "1234.4999", "1.234", "Rp. 1.234"},
        {12345670000, "1234567", "1.234.567", "Rp. 1.234.567"},
        {-12345670000, "-1234567", "-1.234.567", "-Rp. 1.234.567"},
        {-5000, "-0.5", "-1", "-Rp. 1"},
        {-2500, "-0.25", "0", "Rp. 0"},
        {1, "0.0001", "0", "Rp. 0"},
        {999995000, "99999.5", "100.000", "Rp. 100.000"},
        {Int64Max, "922337203685477.5807", "922.337.203.685.478", "Rp. 922.337.203.685.478"},
        {Int64Min, "-922337203685477.5808", "-922.337.203.685.478", "-Rp. 922.337.203.685.478"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        const Money m = Money::fromRaw(c.raw);
        EXPECT_EQ(m.toPlainText(), QString::fromLatin1(c.plain));
        EXPECT_EQ(m.toJsonNumber(), QString::fromLatin1(c.plain));
        EXPECT_EQ(m.toDisplay(), QString::fromLatin1(c.display));
        EXPECT_EQ(m.toCurrencyDisplay(), QString::fromLatin1(c.currency));
        // Parsing the plain text must give back the same raw value, including at both range ends.
        EXPECT_EQ(Money::parse(m.toPlainText()), m);
    }
}

} // namespace
