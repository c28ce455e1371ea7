#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>

// The server's answer conventions. Every reader that expects a form names it in its error, with the
// endpoint given as context, and never crashes on a body of another form.
struct HttpResponse;

namespace ApiAnswer {

struct NameValue
{
    QString name;
    QString value;
};

// "null": no such object.
bool isNull(const QString& body);
// "1": success of a POST or DELETE.
bool isSuccess(const QString& body);
// A GUID in JSON string quotes: the text with every double quote removed.
QString quotedGuid(const QString& body);

// Parses JSON; throws TolipError naming the context when the body is not JSON.
nlohmann::json json(const QByteArray& body, const QString& context);
// A JSON object or array, or a TolipError saying what was expected and what came.
nlohmann::json object(const QByteArray& body, const QString& context);
nlohmann::json array(const QByteArray& body, const QString& context);
// A JSON array of objects with "VarName" and "VarValue" (missing members read as empty text).
QList<NameValue> nameValueList(const QByteArray& body, const QString& context);

// Zipped JSON: the first 9 bytes are skipped, the rest is a ZIP archive whose entry "data" holds the
// rows. Throws TolipError for a short body, an unreadable archive or a missing entry.
QByteArray unzipData(const QByteArray& body, const QString& context);
nlohmann::json zippedArray(const QByteArray& body, const QString& context);

// A member as text whatever its JSON form (strings as they are, null and missing as empty text).
QString text(const nlohmann::json& object, const char* name);

// An error status (400 and up) as a TolipError naming the path, the status and the server's "Message".
void requireSuccessStatus(const HttpResponse& answer, const QString& path);

// The checked answers: a success status first, then the form the endpoint answers with. Each throws a
// TolipError naming the path and what came instead, so nothing of a refused or garbled answer (an error
// page, a login page of a hotspot, a cut-off body) is taken for success or written anywhere.

// "1": an upload page, a final, a registration.
void requireOne(const HttpResponse& answer, const QString& path);
// A whole number of 0 or more ("/api/bku/max").
int count(const HttpResponse& answer, const QString& path);
// A user lookup: "null" gives an empty text, a quoted GUID its 36-character GUID text without quotes.
QString userGuid(const HttpResponse& answer, const QString& path);
// Any JSON value as text, trimmed; empty when the body is empty ("/api/sync/init": a non-empty answer opens
// the session).
QString jsonText(const HttpResponse& answer, const QString& path);
// The answer for a failure text: the body trimmed, on one line, at most 80 characters, preceded by
// "HTTP <status> " for an error status.
QString shortText(const HttpResponse& answer);
// A date or date-time text of the server: "yyyy-mm-dd", optionally followed by " hh:nn:ss" (or "T")
// and ".zzz", that names a real day and time.
bool isServerDateTime(const QString& text);
// A GUID text of the server (36 characters, no braces) or nothing else.
bool isGuidText(const QString& text);

} // namespace ApiAnswer
