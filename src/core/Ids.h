#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>

// Row identifiers and the password digest. Every identifier form starts from the 16 bytes of a GUID
// in its Windows in-memory layout: the first field as 4 little-endian bytes, the second and third as
// 2 little-endian bytes each, then the last 8 bytes in order.

QByteArray guidBytes(const QUuid& guid);
QUuid guidFromBytes(const QByteArray& bytes); // missing bytes are zero

// A new identifier for a row: 22 characters of URL-safe base64 ("-" and "_"), no padding.
QString UniqueId();
QString GuidToId(const QUuid& guid);
// Session rows use the standard alphabet ("+" and "/").
QString SessionTokenId(const QUuid& guid);
// Back to a GUID; padding may be missing; whatever cannot be decoded leaves zero bytes.
QUuid IdToGuid(const QString& id);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case: the form the server receives.
QString IdToGuidText(const QString& id);
QString guidToText(const QUuid& guid);
// From the server's 36-character GUID text (no braces) to the 22-character identifier.
// Throws TolipError when the text is not a GUID.
QString GuidTextToId(const QString& guidText);
// Strict parse of the braced 38-character GUID text; nullopt-like null QUuid and ok=false when malformed.
QUuid parseBracedGuid(const QString& text, bool* ok);

// MD5 of the text as 32 upper-case hexadecimal digits. Each UTF-16 unit becomes one byte: below 128
// the unit itself, anything else a question mark.
QString Md5Hex(const QString& text);
inline QString Md5Hex(const char* text)
{
    return Md5Hex(QString::fromUtf8(text));
}
// The same digest of raw bytes, such as a password read from a terminal: valid UTF-8 gives the digest
// of its text, and a byte that is not part of valid UTF-8 is digested as it stands.
QString Md5Hex(const QByteArray& bytes);
