#pragma once

#include <QString>
#include <QStringView>
#include <string>

class Money;

// Pieces of the upload documents' JSON text, written straight into a UTF-8 buffer: the documents
// render tens of thousands of rows and a JSON object per row would cost more than the rows themselves.
namespace DocJsonText {

// A JSON string literal (quotes and escapes included).
void appendString(std::string& out, QStringView text);
void appendUtf8String(std::string& out, const std::string& utf8);
void appendInteger(std::string& out, qint64 value);
// The amount as a JSON number with decimals only where it has them ("1500000", "1500000.5").
void appendMoney(std::string& out, const Money& amount);

// "yyyy-mm-ddThh:nn:ss" of a stored date ("yyyy-mm-dd") or date-time ("yyyy-mm-dd hh:nn[:ss[.zzz]]",
// "T" also accepted); milliseconds are dropped. False when the text is neither.
bool appendDateTime(std::string& out, QStringView stored);

// The braced upper-case GUID text of a stored identifier: the 22-character form, or a GUID text
// (36 characters, or braced) that an older writer left; an empty text gives the all-zero GUID.
// False when the text is none of these.
bool appendGuid(std::string& out, const QString& stored);

inline constexpr const char* ZeroGuid = "{00000000-0000-0000-0000-000000000000}";
inline constexpr const char* ZeroDateTime = "1899-12-30T00:00:00";

} // namespace DocJsonText
