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

} // namespace ApiAnswer
