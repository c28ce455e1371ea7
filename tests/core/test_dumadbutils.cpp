/*
 * Table-driven tests for the text and lookup helpers in DUMADBUtils.h: e-mail checking, month and
 * fund-source names, zero padding, splitting, integer-part extraction, ordered replacement and
 * capitalisation. Each test fills a constant array of inputs and expected results and loops over
 * it. Every assertion streams the input into its failure message, so a failing row names itself.
 * The tests share no state.
 */
#include "core/DUMADBUtils.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(DUMADBUtils, IsValidEmail)
{
    const struct
    {
        QString text;
        bool valid;
    } cases[] = {
        {QStringLiteral("budi@sekolah.sch.id"), true},
        {QStringLiteral("budi.santoso@sekolah.id"), true},
        {QStringLiteral("a-b_c+d@my-school.id"), true},
        {QStringLiteral("a@x1.b2"), true},
        {QStringLiteral("a@b--c.id"), true},
        {QStringLiteral("\"budi santoso\"@sekolah.id"), true},
        {QStringLiteral("\"a\\\"b\"@x.id"), true}, // escaped quote inside the quoted part
        {QStringLiteral("\"a\".b@x.id"), true},
        {QString(QChar(0xE9)) + QStringLiteral("@x.id"), true}, // Latin-1 letters are atoms
        {QString(), false},
        {QStringLiteral("budi..santoso@x.id"), false},
        {QStringLiteral(".budi@x.id"), false},
        {QStringLiteral("budi.@x.id"), false},
        {QStringLiteral("budi@localhost"), false},
        {QStringLiteral("budi@x-.id"), false},
        {QStringLiteral("budi@x.id-"), false},
        {QStringLiteral("budi@1x.id"), false},
        {QStringLiteral("budi@x.1d"), false},
        {QStringLiteral("budi@x..id"), false},
        {QStringLiteral("budi@x.id."), false},
        {QStringLiteral("budi@@x.id"), false},
        {QStringLiteral("budi"), false},
        {QStringLiteral("bu di@x.id"), false},
        {QStringLiteral("bu(di)@x.id"), false},
        {QStringLiteral("\"budi@x.id"), false},
        {QStringLiteral("\"bu\rdi\"@x.id"), false},
        {QStringLiteral("\"budi\"x@x.id"), false},
        {QStringLiteral("bu") + QChar(127) + QStringLiteral("di@x.id"), false},
        {QString(QChar(0x101)) + QStringLiteral("@x.id"), false},
        {QStringLiteral("\"a") + QChar(0x101) + QStringLiteral("\"@x.id"), false},
    };
    // The text is streamed into the failure message so that a failing row can be identified.
    for (const auto& c : cases)
        EXPECT_EQ(IsValidEmail(c.text), c.valid) << c.text.toStdString();
}

// Both 1..12 and 81..92 map to the same twelve names, so 85 gives "Mei" just as 5 does; 0, 13, 80
// and 93 fall outside both ranges.
TEST(DUMADBUtils, MonthNameForMonthsAndPeriods)
{
    const char* const names[] = {"Januari", "Februari", "Maret",     "April",   "Mei",      "Juni",
                                 "Juli",    "Agustus",  "September", "Oktober", "November", "Desember"};
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(MonthName(m), QString::fromLatin1(names[m - 1])) << m;
        EXPECT_EQ(MonthName(80 + m), QString::fromLatin1(names[m - 1])) << 80 + m;
    }
    // Each value outside the two ranges must give an empty string.
    for (int bad : {0, 13, 80, 93, -1, 101})
        EXPECT_TRUE(MonthName(bad).isEmpty()) << bad;
}

// Only the listed ids have names; the gaps at 2, 13 and 36 must give an empty string.
TEST(DUMADBUtils, FundSourceName)
{
    const struct
    {
        int id;
        const char* name;
    } cases[] = {
        {1, "BOS Reguler"},
        {3, "BOS Daerah"},
        {5, "Lainnya"},
        {11, "BOS Afirmasi"},
        {12, "BOS Kinerja"},
        {33, "SiLPA BOS Reguler"},
        {34, "SiLPA BOS Afirmasi"},
        {35, "SiLPA BOS Kinerja"},
        {0, ""},
        {2, ""},
        {13, ""},
        {36, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FundSourceName(c.id), QString::fromLatin1(c.name)) << c.id;
}

// The width is a minimum digit count and the sign sits outside the padding, so -7 at width 4 is
// five characters, "-0007". Longer values are never cut. The lowest qint64 prints its full
// magnitude, so negating it must not overflow.
TEST(DUMADBUtils, ZeroPad)
{
    const struct
    {
        qint64 value;
        int width;
        const char* text;
    } cases[] = {
        {7, 4, "0007"},
        {12345, 4, "12345"},
        {1234, 4, "1234"},
        {0, 3, "000"},
        {5, 0, "5"},
        {-7, 4, "-0007"},
        {std::numeric_limits<qint64>::min(), 1, "-9223372036854775808"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZeroPad(c.value, c.width), QString::fromLatin1(c.text)) << c.value << " width " << c.width;
}

// Leading and inner empty pieces are kept, but one trailing empty piece is dropped: "a;b;" gives
// two parts, while ";" gives a single empty string. Empty text gives no parts, an empty delimiter
// leaves the text whole, and a delimiter may be several characters.
TEST(DUMADBUtils, SplitText)
{
    const struct
    {
        const char* text;
        const char* delimiter;
        QStringList parts;
    } cases[] = {
        {"a;b;c", ";", {"a", "b", "c"}},
        {"a;b;", ";", {"a", "b"}},
        {";a", ";", {"", "a"}},
        {"a;;b", ";", {"a", "", "b"}},
        {";", ";", {""}},
        {"", ";", {}},
        {"abc", ";", {"abc"}},
        {"a<>b<>", "<>", {"a", "b"}},
        {"abc", "", {"abc"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " by " << c.delimiter);
        // The list starts non-empty, so the test also proves that SplitText replaces the list
        // rather than appending to it.
        QStringList list{QStringLiteral("left over")};
        SplitText(list, QString::fromLatin1(c.text), QString::fromLatin1(c.delimiter));
        EXPECT_EQ(list, c.parts);
    }
}

// The result is the text before the first '.' or ',', whichever comes first, so "12,3.4" gives
// "12". Text with no separator, or that starts with one, gives an empty string.
TEST(DUMADBUtils, IntegerPart)
{
    const struct
    {
        const char* text;
        const char* part;
    } cases[] = {
        {"1.234,56", "1.234"}, {"1234.5", "1234"}, {"12,3.4", "12"}, {"1234", ""}, {",5", ""}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IntegerPart(QString::fromLatin1(c.text)), QString::fromLatin1(c.part)) << c.text;
}

// With default flags every match is replaced and case matters, as the "Aa aA" rows show. An empty
// search string is skipped. Search and replacement lists of different lengths make the result
// empty.
TEST(DUMADBUtils, ReplaceEach)
{
    const struct
    {
        const char* text;
        QStringList search;
        QStringList replacements;
        ReplaceFlags flags;
        const char* result;
    } cases[] = {
        {"Rp 1,000,000", {",", "Rp "}, {".", ""}, {}, "1.000.000"},
        // Pairs apply in order, each to the result of the one before.
        {"ab", {"a", "b"}, {"b", "c"}, {}, "cc"},
        {"a-a-a", {"a"}, {"x"}, {.replaceAll = false}, "x-a-a"},
        {"Aa aA", {"a"}, {"o"}, {.replaceAll = true, .ignoreCase = true}, "oo oo"},
        {"Aa aA", {"a"}, {"o"}, {}, "Ao oA"},
        {"Aa", {"a"}, {"o"}, {.replaceAll = false, .ignoreCase = true}, "oa"},
        {"abc", {""}, {"x"}, {}, "abc"},
        {"abc", {}, {}, {}, "abc"},
        {"abc", {"a", "b"}, {"x"}, {}, ""},
        {"abc", {"a"}, {}, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReplaceEach(QString::fromLatin1(c.text), c.search, c.replacements, c.flags),
                  QString::fromLatin1(c.result));
    }
}

// A letter that starts the text or follows a space is upper-cased and the rest of the word is
// lower-cased. Hyphens, apostrophes and tabs do not start a new word, so "a\tb" becomes "A\tb".
TEST(DUMADBUtils, CapitalizeWords)
{
    const struct
    {
        const char* text;
        const char* result;
    } cases[] = {
        {"SEKOLAH dasar NEGERI", "Sekolah Dasar Negeri"}, {" budi", " Budi"}, {"sd  1 x", "Sd  1 X"},
        {"jean-paul o'neil", "Jean-paul O'neil"},         {"a\tb", "A\tb"},   {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CapitalizeWords(QString::fromLatin1(c.text)), QString::fromLatin1(c.result)) << c.text;
}

} // namespace
