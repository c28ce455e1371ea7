/*
 * Checks and reads the server's answers by matching raw bodies against the fixed forms the
 * endpoints use: the text 1, a count, a GUID, JSON or a zipped JSON array. Anything else becomes a
 * TolipError that names the endpoint and quotes the start of what came. JSON parsing uses
 * nlohmann's non-throwing parse, and its discarded result is turned into that error. The checked
 * readers first pass the response through requireSuccessStatus, so an error status is reported
 * with the server's Message before the body's form is judged.
 */
#include "server/ApiAnswer.h"

#include "core/TolipError.h"
#include "server/HttpResponse.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <QUuid>

#include <archive.h>
#include <archive_entry.h>
#include <memory>

namespace ApiAnswer {

namespace {

// Bytes ahead of the ZIP archive in a zipped answer; unzipData skips them unread.
constexpr int ZipPrefixBytes = 9;

// Marked noreturn so that callers such as userGuid can end on it without returning a value.
[[noreturn]] void fail(const QString& context, const QString& problem)
{
    throw TolipError(QStringLiteral("answer of %1: %2").arg(context, problem));
}

// Names a value's JSON type for error texts. Every type not listed, including the integer,
// unsigned and floating kinds, reads as a number.
const char* formName(const nlohmann::json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::object:
        return "a JSON object";
    case nlohmann::json::value_t::array:
        return "a JSON array";
    case nlohmann::json::value_t::string:
        return "a JSON string";
    case nlohmann::json::value_t::null:
        return "null";
    case nlohmann::json::value_t::boolean:
        return "a JSON boolean";
    default:
        return "a JSON number";
    }
}

} // namespace

// Both compare the whole text exactly, with no trimming; callers that hold a raw body trim it
// first, as requireOne does.
bool isNull(const QString& body)
{
    return body == QLatin1String("null");
}

bool isSuccess(const QString& body)
{
    return body == QLatin1String("1");
}

// Removes every double quote, not only the outer pair, so a GUID in quotes gives the bare GUID.
QString quotedGuid(const QString& body)
{
    QString s = body;
    return s.remove(QLatin1Char('"'));
}

nlohmann::json json(const QByteArray& body, const QString& context)
{
    // The last argument makes a parse failure return a discarded value instead of throwing, which
    // is checked just below.
    auto value = nlohmann::json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (value.is_discarded()) {
        // The error quotes at most 40 bytes of the body on one line, adding ... when more
        // followed; a 300-byte HTML page shows its first 40 bytes and ...
        const QString start = QString::fromUtf8(body.left(40)).simplified();
        fail(context, body.isEmpty() ? QStringLiteral("expected JSON, got an empty answer")
                                     : QStringLiteral("expected JSON, got \"%1%2\"")
                                           .arg(start, body.size() > 40 ? QStringLiteral("...") : QString()));
    }
    return value;
}

nlohmann::json object(const QByteArray& body, const QString& context)
{
    auto value = json(body, context);
    if (!value.is_object())
        fail(context, QStringLiteral("expected a JSON object, got %1").arg(QLatin1String(formName(value))));
    return value;
}

nlohmann::json array(const QByteArray& body, const QString& context)
{
    auto value = json(body, context);
    if (!value.is_array())
        fail(context, QStringLiteral("expected a JSON array, got %1").arg(QLatin1String(formName(value))));
    return value;
}

// Strings come back as they are, and any other present value comes back as its compact JSON text
// (5 as 5, true as true). A non-object, a missing member and null all give empty text.
QString text(const nlohmann::json& object, const char* name)
{
    if (!object.is_object())
        return QString();
    const auto it = object.find(name);
    if (it == object.end() || it->is_null())
        return QString();
    if (it->is_string())
        return QString::fromStdString(it->get_ref<const std::string&>());
    return QString::fromStdString(it->dump());
}

QList<NameValue> nameValueList(const QByteArray& body, const QString& context)
{
    const auto list = array(body, context);
    QList<NameValue> result;
    result.reserve(static_cast<qsizetype>(list.size()));
    // A single element that is not an object fails the whole list rather than being skipped.
    for (const auto& element : list) {
        if (!element.is_object())
            fail(context, QStringLiteral("expected a list of VarName/VarValue objects, got %1 in the list")
                              .arg(QLatin1String(formName(element))));
        result.append({text(element, "VarName"), text(element, "VarValue")});
    }
    return result;
}

QByteArray unzipData(const QByteArray& body, const QString& context)
{
    // At least one byte must follow the skipped prefix, so a body of 9 bytes or fewer is refused
    // before libarchive is used.
    if (body.size() <= ZipPrefixBytes)
        fail(context, QStringLiteral("expected zipped JSON, got only %1 bytes").arg(body.size()));
    // The unique_ptr frees the reader on each return and on each throw from fail.
    std::unique_ptr<archive, decltype(&archive_read_free)> zip(archive_read_new(), &archive_read_free);
    archive_read_support_format_zip(zip.get());
    const char* start = body.constData() + ZipPrefixBytes;
    const size_t size = static_cast<size_t>(body.size() - ZipPrefixBytes);
    if (archive_read_open_memory(zip.get(), start, size) != ARCHIVE_OK)
        fail(context, QStringLiteral("expected zipped JSON, the archive cannot be read (%1)")
                          .arg(QString::fromUtf8(archive_error_string(zip.get()))));
    archive_entry* entry = nullptr;
    // Walks the entries until one is named exactly data, skipping the contents of the others;
    // reaching the end without it is an error. Codes below ARCHIVE_WARN fail, while warnings are
    // read past.
    for (;;) {
        const int rc = archive_read_next_header(zip.get(), &entry);
        if (rc == ARCHIVE_EOF)
            fail(context, QStringLiteral("expected zipped JSON, the archive has no entry \"data\""));
        if (rc < ARCHIVE_WARN)
            fail(context, QStringLiteral("expected zipped JSON, the archive cannot be read (%1)")
                              .arg(QString::fromUtf8(archive_error_string(zip.get()))));
        const char* name = archive_entry_pathname(entry);
        if (name && qstrcmp(name, "data") == 0)
            break;
        archive_read_data_skip(zip.get());
    }
    QByteArray data;
    // The declared size, when the archive carries one, only reserves room; the bytes actually read
    // decide the length.
    if (archive_entry_size_is_set(entry))
        data.reserve(static_cast<qsizetype>(archive_entry_size(entry)));
    char buffer[65536];
    // Reads the entry in 64 KiB pieces until libarchive returns 0 at its end; a negative count is
    // an error.
    for (;;) {
        const la_ssize_t n = archive_read_data(zip.get(), buffer, sizeof buffer);
        if (n < 0)
            fail(context, QStringLiteral("the entry \"data\" cannot be unzipped (%1)")
                              .arg(QString::fromUtf8(archive_error_string(zip.get()))));
        if (n == 0)
            break;
        data.append(buffer, static_cast<qsizetype>(n));
    }
    return data;
}

nlohmann::json zippedArray(const QByteArray& body, const QString& context)
{
    return array(unzipData(body, context), context);
}

void requireSuccessStatus(const HttpResponse& answer, const QString& path)
{
    // Every status below 400 passes unchanged.
    if (answer.status < 400)
        return;
    QString message = QStringLiteral("%1 answered HTTP %2").arg(path).arg(answer.status);
    // The status text is added unless it begins with HTTP, which would only repeat the status
    // line.
    if (!answer.statusText.isEmpty() && !answer.statusText.startsWith(QLatin1String("HTTP")))
        message += QLatin1Char(' ') + answer.statusText;
    // The body is parsed without throwing, and a non-JSON or non-object body gives an empty
    // Message, so only the status is reported. For example, 500 with {"Message":"Boom"} ends in ":
    // Boom", the detail being cut to 200 characters.
    const auto body =
        nlohmann::json::parse(answer.body.constData(), answer.body.constData() + answer.body.size(), nullptr, false);
    const QString detail = text(body, "Message").simplified();
    if (!detail.isEmpty())
        message += QStringLiteral(": ") + detail.left(200);
    throw TolipError(message);
}

namespace {

// The start of a body for an error text, on one line and never long.
QString bodyStart(const QByteArray& body)
{
    const QString start = QString::fromUtf8(body.left(40)).simplified();
    // A body of only whitespace counts as empty, so the error reads an empty answer rather than
    // showing empty quotes.
    if (body.trimmed().isEmpty())
        return QStringLiteral("an empty answer");
    return QStringLiteral("\"%1%2\"").arg(start, body.size() > 40 ? QStringLiteral("...") : QString());
}

} // namespace

bool isGuidText(const QString& text)
{
    // Requires exactly 36 characters with dashes at 8, 13, 18 and 23, which refuses braced and
    // 32-digit forms before QUuid reads the hex digits.
    if (text.size() != 36)
        return false;
    for (const int dash : {8, 13, 18, 23})
        if (text.at(dash) != QLatin1Char('-'))
            return false;
    return !QUuid::fromString(text).isNull() || text == QStringLiteral("00000000-0000-0000-0000-000000000000");
}

QString shortText(const HttpResponse& answer)
{
    // Up to 200 bytes are simplified and then cut to 80 characters plus .... The final trim drops
    // the space left after the status when the text is empty, so 502 with an empty body gives HTTP
    // 502.
    QString text = QString::fromUtf8(answer.body.left(200)).simplified();
    if (text.size() > 80)
        text = text.left(80) + QStringLiteral("...");
    if (answer.status >= 400)
        text = QStringLiteral("HTTP %1 %2").arg(answer.status).arg(text);
    return text.trimmed();
}

bool isServerDateTime(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2}):(\\d{2})(?:\\.\\d{1,7})?)?$"));
    // The pattern fixes only the digit layout; a text naming month 13 or hour 25 matches it and is
    // then refused by the QDate or QTime check. Fractions of 1 to 7 digits are accepted and not
    // checked further.
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    if (!QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()).isValid())
        return false;
    return m.captured(4).isEmpty() ||
           QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()).isValid();
}

void requireOne(const HttpResponse& answer, const QString& path)
{
    requireSuccessStatus(answer, path);
    // The body's text is trimmed first, so 1 followed by a newline counts as success.
    if (!isSuccess(answer.text().trimmed()))
        fail(path, QStringLiteral("expected 1, got %1").arg(bodyStart(answer.body)));
}

int count(const HttpResponse& answer, const QString& path)
{
    requireSuccessStatus(answer, path);
    bool ok = false;
    // toInt fails for empty text, fractions and trailing text, and negative numbers are refused as
    // well.
    const int n = answer.text().trimmed().toInt(&ok);
    if (!ok || n < 0)
        fail(path, QStringLiteral("expected a number of 0 or more, got %1").arg(bodyStart(answer.body)));
    return n;
}

QString userGuid(const HttpResponse& answer, const QString& path)
{
    requireSuccessStatus(answer, path);
    // JSON null means there is no such user. A string is trimmed and must be GUID text; anything
    // else, a quoted non-GUID included, falls through to the error.
    const auto value = json(answer.body, path);
    if (value.is_null())
        return QString();
    if (value.is_string()) {
        const QString guid = QString::fromStdString(value.get<std::string>()).trimmed();
        if (isGuidText(guid))
            return guid;
    }
    fail(path, QStringLiteral("expected a user id (GUID text) or null, got %1").arg(bodyStart(answer.body)));
}

QString jsonText(const HttpResponse& answer, const QString& path)
{
    requireSuccessStatus(answer, path);
    const QString text = answer.text().trimmed();
    // The body is parsed only to prove it is JSON, and the trimmed text is what is returned; an
    // empty body passes unparsed.
    if (!text.isEmpty())
        json(answer.body, path);
    return text;
}

} // namespace ApiAnswer
