/*
 * Converts GUIDs between their 16-byte layout, the 22-character base64 identifiers and braced
 * upper-case text, and computes MD5 digests in which every non-ASCII character counts as a
 * question mark. guidBytes and guidFromBytes are the only code that handles the byte order.
 * UniqueId, GuidToId and SessionTokenId encode through guidBytes, while IdToGuid decodes the
 * base64 by hand and passes the bytes to guidFromBytes. GuidTextToId checks the text with
 * parseBracedGuid before it encodes. The byte overload of Md5Hex replaces each valid UTF-8
 * sequence with question marks, so it reaches the same digest that the QString overload gives for
 * the decoded text.
 */
#include "core/Ids.h"

#include "core/TolipError.h"

#include <QCryptographicHash>

QByteArray guidBytes(const QUuid& g)
{
    // Each multi-byte field is written low byte first, so a data1 of 0x11223344 becomes the bytes
    // 44 33 22 11.
    QByteArray b(16, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>((g.data1 >> (8 * i)) & 0xFF);
    b[4] = static_cast<char>(g.data2 & 0xFF);
    b[5] = static_cast<char>(g.data2 >> 8);
    b[6] = static_cast<char>(g.data3 & 0xFF);
    b[7] = static_cast<char>(g.data3 >> 8);
    for (int i = 0; i < 8; ++i)
        b[8 + i] = static_cast<char>(g.data4[i]);
    return b;
}

QUuid guidFromBytes(const QByteArray& bytes)
{
    QByteArray b = bytes.left(16);
    // Pads short input with zeros so that indexes 0 to 15 always exist: a 10-byte input leaves
    // bytes 10 to 15 zero.
    b.append(QByteArray(16 - b.size(), '\0'));
    const auto u = [&](int i) { return static_cast<uint>(static_cast<uchar>(b[i])); };
    // Reassembles the little-endian fields in the exact reverse of guidBytes.
    const uint d1 = u(0) | (u(1) << 8) | (u(2) << 16) | (u(3) << 24);
    const auto d2 = static_cast<ushort>(u(4) | (u(5) << 8));
    const auto d3 = static_cast<ushort>(u(6) | (u(7) << 8));
    return QUuid(d1, d2, d3, static_cast<uchar>(b[8]), static_cast<uchar>(b[9]), static_cast<uchar>(b[10]),
                 static_cast<uchar>(b[11]), static_cast<uchar>(b[12]), static_cast<uchar>(b[13]),
                 static_cast<uchar>(b[14]), static_cast<uchar>(b[15]));
}

QString UniqueId()
{
    return GuidToId(QUuid::createUuid());
}

QString SessionTokenId(const QUuid& guid)
{
    // 16 bytes encode to 24 base64 characters, and the last two are "=" padding; 22 characters
    // carry 132 bits, which covers all 128.
    return QString::fromLatin1(guidBytes(guid).toBase64().left(22));
}

QString GuidToId(const QUuid& guid)
{
    QString id = SessionTokenId(guid);
    // Only these two characters differ from the session form, so the same GUID gives matching ids
    // apart from them.
    id.replace(QLatin1Char('+'), QLatin1Char('-'));
    id.replace(QLatin1Char('/'), QLatin1Char('_'));
    return id;
}

QUuid IdToGuid(const QString& id)
{
    // Decodes as far as the text is valid base64; the rest of the GUID stays zero.
    static const QByteArray alphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    QByteArray out;
    quint32 buffer = 0;
    int bits = 0;
    for (QChar c : id) {
        // Both alphabets are accepted, so session ids and row ids both decode.
        QChar ch = c == QLatin1Char('-') ? QLatin1Char('+') : c == QLatin1Char('_') ? QLatin1Char('/') : c;
        if (ch == QLatin1Char('='))
            break;
        const int v = ch.unicode() < 128 ? alphabet.indexOf(static_cast<char>(ch.unicode())) : -1;
        if (v < 0)
            break;
        // Each character adds 6 bits. Once 8 or more are pending, the top 8 of them become a byte:
        // "AQ" gives 0 and then 16, a pending total of 12 bits, and (16 >> 4) = byte 1. At most 12
        // bits are ever pending.
        buffer = (buffer << 6) | static_cast<quint32>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.append(static_cast<char>((buffer >> bits) & 0xFF));
        }
        // 22 characters yield 16 bytes plus 4 spare bits, which are dropped; any longer text is
        // ignored.
        if (out.size() >= 16)
            break;
    }
    return guidFromBytes(out);
}

QString guidToText(const QUuid& guid)
{
    // Upper-casing the braced form gives the server's spelling.
    return guid.toString(QUuid::WithBraces).toUpper();
}

QString IdToGuidText(const QString& id)
{
    return guidToText(IdToGuid(id));
}

QUuid parseBracedGuid(const QString& text, bool* ok)
{
    *ok = false;
    // 38 characters are 32 hex digits, 4 hyphens and 2 braces.
    if (text.size() != 38 || text.front() != QLatin1Char('{') || text.back() != QLatin1Char('}'))
        return QUuid();
    for (int i = 1; i < 37; ++i) {
        const QChar c = text[i];
        // Hyphens split the digits into groups of 8-4-4-4-12; any other position must hold a hex
        // digit.
        const bool hyphenPlace = i == 9 || i == 14 || i == 19 || i == 24;
        if (hyphenPlace != (c == QLatin1Char('-')))
            return QUuid();
        if (!hyphenPlace && !isxdigit(c.toLatin1()))
            return QUuid();
    }
    *ok = true;
    return QUuid::fromString(text);
}

QString GuidTextToId(const QString& guidText)
{
    bool ok = false;
    // Wraps the 36-character server text in braces so that the strict braced check applies.
    const QUuid guid = parseBracedGuid(QLatin1Char('{') + guidText.toUpper() + QLatin1Char('}'), &ok);
    if (!ok)
        throw TolipError(QStringLiteral("'%1' is not a valid GUID").arg(guidText));
    return GuidToId(guid);
}

namespace {

// The length of the well-formed UTF-8 sequence at s (no overlong forms, no surrogates, nothing past
// U+10FFFF); 0 when none starts there.
int utf8SequenceLength(const unsigned char* s, qsizetype available)
{
    // Lead C0, C1 and F5 or above are rejected. After E0 the second byte must be at least A0, and
    // after F0 at least 90, which excludes overlong forms. ED caps it at 9F, which excludes
    // surrogates, and F4 caps it at 8F, which keeps the value at or below U+10FFFF.
    const unsigned char lead = s[0];
    if (lead < 0x80)
        return 1;
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (available < length || s[1] < low || s[1] > high)
        return 0;
    for (int k = 2; k < length; ++k) {
        if (s[k] < 0x80 || s[k] > 0xBF)
            return 0;
    }
    return length;
}

QString md5HexOf(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

} // namespace

QString Md5Hex(const QByteArray& bytes)
{
    // Mirrors the text form: one question mark per UTF-16 unit of a character above 127.
    QByteArray digested;
    digested.reserve(bytes.size());
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
    // QString::fromUtf8 drops a leading byte order mark, so the text form never saw one.
    const qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    for (qsizetype i = start; i < bytes.size();) {
        const int length = utf8SequenceLength(s + i, bytes.size() - i);
        // An ASCII byte (length 1) and a byte that starts no valid sequence (length 0) are both
        // copied unchanged.
        if (length <= 1) {
            digested.append(static_cast<char>(s[i]));
            ++i;
        } else {
            // A 4-byte sequence is a code point above U+FFFF, which QString holds as two UTF-16
            // units; 2- and 3-byte sequences are one unit each.
            digested.append(length == 4 ? "??" : "?");
            i += length;
        }
    }
    return md5HexOf(digested);
}

QString Md5Hex(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text)
        bytes.append(c.unicode() < 128 ? static_cast<char>(c.unicode()) : '?');
    return md5HexOf(bytes);
}
