/*
 * Asks the server for the latest release and compares it with the running version. A transport
 * failure and an error status are wrapped in their own TolipError messages. The release must then
 * have a dotted version and, when it has a url, an http or https address. compareVersions compares
 * normalised digit strings part by part, so no part is converted to an integer and long parts
 * cannot overflow.
 */
#include "server/UpdateCheck.h"

#include "core/TolipError.h"
#include "server/ApiAnswer.h"
#include "server/DUMAApi.h"
#include "server/HttpClient.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

const char* const UpdatePath = "/api/utils/tolip";

// The leading digits of a part without leading zeros, so that parts of any length compare as text.
QString partNumber(const QString& part)
{
    // Only ASCII digits count, because isDigit also accepts digits of other scripts. "12a" gives
    // "12", and "a1" gives "".
    qsizetype end = 0;
    while (end < part.size() && part[end].isDigit() && part[end].unicode() < 128)
        ++end;
    qsizetype start = 0;
    // Leading zeros are dropped: "007" gives "7", and "000" gives "", which is equal to a missing
    // part.
    while (start < end && part[start] == QLatin1Char('0'))
        ++start;
    return part.mid(start, end - start);
}

[[noreturn]] void malformed(const QString& problem)
{
    throw TolipError(QStringLiteral("answer of %1: %2").arg(QLatin1String(UpdatePath), problem));
}

} // namespace

int compareVersions(const QString& a, const QString& b)
{
    const QStringList pa = a.trimmed().split(QLatin1Char('.'));
    const QStringList pb = b.trimmed().split(QLatin1Char('.'));
    // The loop runs over the longer list. value(i) gives an empty text past the end, so "3.4"
    // against "3.4.0" compares "" with "" in the third part and returns 0.
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const QString x = partNumber(pa.value(i));
        const QString y = partNumber(pb.value(i));
        // A shorter digit string is smaller, so "9" against "10" gives -1. Strings of equal length
        // compare as text, so "29" against "30" gives -1.
        if (x.size() != y.size())
            return x.size() < y.size() ? -1 : 1;
        if (const int c = x.compare(y); c != 0)
            return c < 0 ? -1 : 1;
    }
    return 0;
}

UpdateInfo checkForUpdate(const ServerSettings& server, const QString& currentVersion)
{
    HttpClient client;
    SetupHttpClient(client, server);
    HttpResponse answer;
    try {
        // Only the request itself is wrapped here. A body that is not a JSON object raises
        // ApiAnswer::object's own error, unwrapped.
        answer = client.get(server.APIUrl + QLatin1String(UpdatePath));
    } catch (const std::exception& e) {
        throw TolipError::withContext(QStringLiteral("cannot reach the server to check for a new version"), e);
    }
    try {
        ApiAnswer::requireSuccessStatus(answer, QLatin1String(UpdatePath));
    } catch (const std::exception& e) {
        throw TolipError::withContext(QStringLiteral("the server refused the check for a new version"), e);
    }

    const auto release = ApiAnswer::object(answer.body, QLatin1String(UpdatePath));
    UpdateInfo info;
    info.version = ApiAnswer::text(release, "version").trimmed();
    // The version is trimmed before the match, so inner spaces or a prefix fail: "3.4.1" passes,
    // while "v3.4" is rejected.
    static const QRegularExpression dotted(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    if (info.version.isEmpty())
        malformed(QStringLiteral("no \"version\""));
    if (!dotted.match(info.version).hasMatch())
        malformed(QStringLiteral("\"version\" is not a dotted version number: \"%1\"").arg(info.version.left(40)));
    info.url = ApiAnswer::text(release, "url").trimmed();
    // The window offers the address to a browser: nothing but a web address.
    if (!info.url.isEmpty() && !info.url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) &&
        !info.url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        malformed(QStringLiteral("\"url\" is not a web address: \"%1\"").arg(info.url.left(80)));
    // The notes are taken as sent, without trimming, and may be empty.
    info.notes = ApiAnswer::text(release, "notes");
    // Newer only when the server's version is strictly greater; an equal or older version gives
    // false.
    info.newer = compareVersions(info.version, currentVersion) > 0;
    return info;
}
