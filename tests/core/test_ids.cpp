/*
 * Tests the conversions between a QUuid and its 22-character id, which is base64 of the 16 GUID
 * bytes in Windows field order with no padding. GuidToId and SessionTokenId differ only in using
 * '-' and '_' or '+' and '/'. IdToGuid and IdToGuidText reverse them, and GuidTextToId starts from
 * bare hyphenated text. The Md5Hex tests cover the upper-case hex digest of text and of raw bytes,
 * including how non-ASCII input is treated.
 */
#include "core/Ids.h"
#include "core/TolipError.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

namespace {

// Sixteen zero bytes make 128 zero bits, and base64 maps a zero sextet to 'A', so 22 characters
// (132 bits) are all 'A'. The text form is braced and upper-case.
TEST(Ids, ZeroGuidIsTwentyTwoLettersAAndBack)
{
    EXPECT_EQ(GuidToId(QUuid()), QString(22, QLatin1Char('A')));
    EXPECT_EQ(SessionTokenId(QUuid()), QString(22, QLatin1Char('A')));
    EXPECT_TRUE(IdToGuid(QString(22, QLatin1Char('A'))).isNull());
    EXPECT_EQ(IdToGuidText(QString(22, QLatin1Char('A'))), QStringLiteral("{00000000-0000-0000-0000-000000000000}"));
}

TEST(Ids, UsesTheWindowsByteLayoutOfTheGuid)
{
    // First three fields little-endian, the last eight bytes in order.
    const QUuid g = QUuid::fromString(QStringLiteral("{00112233-4455-6677-8899-AABBCCDDEEFF}"));
    // Bytes 00 11 22 33 of the first field come out as 33 22 11 00, the next two 16-bit fields are
    // swapped the same way, and the last eight bytes stay in order.
    EXPECT_EQ(guidBytes(g).toHex(), QByteArray("33221100554477668899aabbccddeeff"));
    EXPECT_EQ(SessionTokenId(g), QStringLiteral("MyIRAFVEd2aImaq7zN3u/w"));
    EXPECT_EQ(GuidToId(g), QStringLiteral("MyIRAFVEd2aImaq7zN3u_w"));
    EXPECT_EQ(IdToGuidText(QStringLiteral("MyIRAFVEd2aImaq7zN3u_w")),
              QStringLiteral("{00112233-4455-6677-8899-AABBCCDDEEFF}"));
    // Lower-case text without braces is accepted as input.
    EXPECT_EQ(GuidTextToId(QStringLiteral("00112233-4455-6677-8899-aabbccddeeff")),
              QStringLiteral("MyIRAFVEd2aImaq7zN3u_w"));
}

// This GUID's leading bytes encode to base64 characters at both alphabet ends, so the two forms
// differ in exactly those four places. IdToGuid reads the '-' and '_' form back to the same GUID.
TEST(Ids, SessionFormDiffersOnlyWherePlusOrSlashOccur)
{
    const QUuid g = QUuid::fromString(QStringLiteral("{00bffffb-0000-0000-0000-000000000000}"));
    EXPECT_EQ(SessionTokenId(g), QStringLiteral("+/+/AAAAAAAAAAAAAAAAAA"));
    EXPECT_EQ(GuidToId(g), QStringLiteral("-_-_AAAAAAAAAAAAAAAAAA"));
    EXPECT_EQ(IdToGuid(QStringLiteral("-_-_AAAAAAAAAAAAAAAAAA")), g);
}

// Over 2000 random GUIDs, each id has 22 characters and no '+', '/' or '='. Both id forms decode
// back to the GUID, the text form is upper-case, and the 36 characters inside the braces convert
// back to the same id.
TEST(Ids, RoundTripsOfManyGuids)
{
    for (int i = 0; i < 2000; ++i) {
        const QUuid g = QUuid::createUuid();
        const QString id = GuidToId(g);
        ASSERT_EQ(id.size(), 22);
        ASSERT_FALSE(id.contains(QLatin1Char('+')) || id.contains(QLatin1Char('/')) || id.contains(QLatin1Char('=')))
            << id.toStdString();
        ASSERT_EQ(IdToGuid(id), g);
        ASSERT_EQ(IdToGuid(SessionTokenId(g)), g);
        const QString text = IdToGuidText(id);
        ASSERT_EQ(text, text.toUpper());
        ASSERT_EQ(GuidTextToId(text.mid(1, 36)), id);
    }
    EXPECT_NE(UniqueId(), UniqueId());
}

// Decoding keeps whatever bytes came before the first invalid character and zero-fills the rest.
// An empty string or text with no valid prefix gives the null GUID.
TEST(Ids, InvalidBase64LeavesTheRestZero)
{
    // "AQID" decodes to 01 02 03; decoding stops at the first character outside the alphabet.
    const QByteArray bytes = guidBytes(IdToGuid(QStringLiteral("AQID!garbage")));
    EXPECT_EQ(bytes.toHex(), QByteArray("01020300000000000000000000000000"));
    EXPECT_TRUE(IdToGuid(QString()).isNull());
    EXPECT_TRUE(IdToGuid(QStringLiteral("§§§")).isNull());
}

TEST(Ids, GuidTextThatIsNotAGuidRaises)
{
    // Rejected inputs include empty text, one digit short, a braced form, hyphens in the wrong
    // places and a non-hex 'G'. Each one must throw TolipError.
    for (const char* bad : {"", "not a guid", "00112233-4455-6677-8899-AABBCCDDEEF",
                            "{00112233-4455-6677-8899-AABBCCDDEEFF}", "0011223344556677-8899-AABBCCDDEEFF0",
                            "00112233-4455-6677-8899-AABBCCDDEEFG"})
        EXPECT_THROW(GuidTextToId(QString::fromLatin1(bad)), TolipError) << bad;
}

// The results are the usual MD5 digests of the empty string and "abc", printed as upper-case hex.
TEST(Md5Hex, DigestsAsUpperCaseHex)
{
    EXPECT_EQ(Md5Hex(QString()), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
    EXPECT_EQ(Md5Hex(QStringLiteral("abc")), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
}

// Each UTF-16 unit above ASCII is hashed as '?', so "pässwörd" digests the same as "p?ssw?rd".
TEST(Md5Hex, CharactersOutsideAsciiCountAsQuestionMarks)
{
    EXPECT_EQ(Md5Hex(QStringLiteral("p\u00e4ssw\u00f6rd")), Md5Hex(QStringLiteral("p?ssw?rd")));
    EXPECT_EQ(Md5Hex(QStringLiteral("\u20ac100")), Md5Hex(QStringLiteral("?100")));
    // Outside the basic plane a character is two UTF-16 units, so two question marks.
    EXPECT_EQ(Md5Hex(QString::fromUtf8("a\xF0\x9F\x98\x80" "b")), Md5Hex(QStringLiteral("a??b")));
    EXPECT_NE(Md5Hex(QString::fromUtf8("a\xF0\x9F\x98\x80" "b")), Md5Hex(QStringLiteral("a?b")));
}

TEST(Md5Hex, RawBytesKeepWhatIsNotUtf8)
{
    // UTF-8 gives the digest of its text; a byte outside well-formed UTF-8 is digested as it stands.
    const struct
    {
        QByteArray input;
        QByteArray digested; // empty: the same as the text digest of the UTF-8
    } cases[] = {
        {"", ""},
        {"abc", ""},
        {"pa's w\xC3\xB6rd", ""},
        {"\xE2\x82\xAC 100", ""},
        {"a\xF0\x9F\x98\x80z", ""},
        {"\xEF\xBB\xBFtop", ""},                  // a leading byte order mark
        {"a\xEF\xBB\xBFtop", ""},                 // and one inside
        {"\xED\x9F\xBF\xF4\x8F\xBF\xBF", ""},     // U+D7FF and U+10FFFF
        {"p\xE4ss", "p\xE4ss"},                   // Latin-1
        {"\xC3\xA4\xE4", "?\xE4"},                // one of each
        {"ab\xC3", "ab\xC3"},                     // cut short
        {"\xE2\x82x", "\xE2\x82x"},               // cut short
        {"\x80xyz", "\x80xyz"},                   // a lone continuation byte
        {"\xC0\xAF", "\xC0\xAF"},                 // overlong
        {"\xED\xA0\x80", "\xED\xA0\x80"},         // a surrogate
        {"\xF4\x90\x80\x80", "\xF4\x90\x80\x80"}, // past U+10FFFF
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toHex().toStdString());
        // Rows with an empty expectation must match the text digest of the decoded UTF-8; the
        // others must match a direct MD5 of the given bytes. In "\xC3\xA4\xE4" the valid two-byte
        // sequence becomes '?' while the stray E4 byte stays, so well-formedness is judged per
        // sequence.
        const QString expected =
            c.digested.isEmpty()
                ? Md5Hex(QString::fromUtf8(c.input))
                : QString::fromLatin1(QCryptographicHash::hash(c.digested, QCryptographicHash::Md5).toHex().toUpper());
        EXPECT_EQ(Md5Hex(c.input), expected);
    }
    // An empty byte array digests like an empty string.
    EXPECT_EQ(Md5Hex(QByteArray()), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
}

} // namespace
