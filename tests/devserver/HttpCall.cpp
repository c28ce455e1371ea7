/*
 * Sends single HTTP requests through libcurl's easy interface and collects the answer. HttpCall is
 * a small builder: get sets the URL, while post, header and bearer add to the call and return the
 * same object so they can be chained. send then runs the exchange, with two callbacks filling an
 * HttpReply with the body bytes and the name/value header pairs, and reads back the status code
 * and Content-Type. formBody builds the URL-encoded bodies passed to post.
 */
#include "HttpCall.h"

#include <QUrl>
#include <curl/curl.h>
#include <memory>

namespace {

// libcurl write callback: appends each chunk to the QByteArray given as WRITEDATA; returning the
// full byte count tells libcurl the chunk was taken, and any other value aborts the transfer.
size_t collectBody(char* data, size_t size, size_t count, void* target)
{
    static_cast<QByteArray*>(target)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

// Called once per header line, including the status line and the blank line that ends the headers;
// those have no colon after position 0 and are skipped. Splitting at the first colon keeps values
// that contain colons whole.
size_t collectHeader(char* data, size_t size, size_t count, void* target)
{
    const QString line = QString::fromLatin1(data, static_cast<qsizetype>(size * count)).trimmed();
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon > 0)
        static_cast<HttpReply*>(target)->headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    return size * count;
}

} // namespace

// Case-insensitive linear search; with a repeated header the earliest one wins, and an absent
// header gives an empty string.
QString HttpReply::header(const QString& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return QString();
}

HttpCall HttpCall::get(const QString& url)
{
    HttpCall c;
    c.url = url;
    return c;
}

// An empty contentType adds no header, which leaves send to blank out libcurl's default form type.
HttpCall& HttpCall::post(const QByteArray& data, const QString& contentType)
{
    method = QStringLiteral("POST");
    body = data;
    hasBody = true;
    if (!contentType.isEmpty())
        headers.append({QStringLiteral("Content-Type"), contentType});
    return *this;
}

HttpCall& HttpCall::header(const QString& name, const QString& value)
{
    headers.append({name, value});
    return *this;
}

HttpCall& HttpCall::bearer(const QString& token)
{
    return header(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
}

HttpReply HttpCall::send() const
{
    HttpReply reply;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    curl_slist* list = nullptr;
    for (const auto& [name, value] : headers)
        list = curl_slist_append(list, (name + QStringLiteral(": ") + value).toUtf8().constData());
    // Without a Content-Type of our own, libcurl would add the form type to every POST.
    if (hasBody && std::none_of(headers.begin(), headers.end(), [](const auto& h) {
            return h.first.compare(QStringLiteral("Content-Type"), Qt::CaseInsensitive) == 0;
        }))
        list = curl_slist_append(list, "Content-Type:");
    // libcurl does not copy POSTFIELDS, so body is read from this object while perform runs; the
    // header list is likewise freed only after perform.
    const QByteArray target = url.toUtf8();
    curl_easy_setopt(curl.get(), CURLOPT_URL, target.constData());
    curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, method.toUtf8().constData());
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, "TOLIP Agent");
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, timeoutMs);
    // Stops libcurl from using signals for its timeout, which matters when tests call this from
    // threads.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    if (hasBody) {
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, collectBody);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, collectHeader);
    curl_easy_setopt(curl.get(), CURLOPT_HEADERDATA, &reply);
    // A nonzero curlCode means a failure such as a timeout or refused connection; when no answer
    // arrived, the status read next stays 0.
    reply.curlCode = curl_easy_perform(curl.get());
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &reply.status);
    reply.contentType = reply.header(QStringLiteral("Content-Type"));
    curl_slist_free_all(list);
    return reply;
}

// An empty list gives an empty body; {("a","1 2"),("b","x&y")} gives "a=1%202&b=x%26y".
QByteArray formBody(const QList<std::pair<QString, QString>>& fields)
{
    QByteArray out;
    for (const auto& [name, value] : fields) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}
