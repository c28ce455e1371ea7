// server, tracker and reports: the server link without windows.
#include "core/ProgressObserver.h"
#include "cli/CliContext.h"

#include "core/AppPaths.h"
#include "db/Statement.h"
#include "server/DUMAApi.h"
#include "server/HttpClient.h"
#include "server/ServerConnectionCheck.h"
#include "server/OAuthClient.h"
#include "server/TrackerSender.h"
#include "sync/ReportTemplateUpdate.h"

#include <iostream>
#include <memory>
#include <string>

namespace {

ServerSettings configuredServer(const CliContext& c)
{
    ServerSettings s = ServerSettings::fromConfig();
    if (!c.serverUrl.isEmpty())
        s.useServer(c.serverUrl);
    return s;
}

} // namespace

ServerSettings serverSettings(const CliContext& c)
{
    const ServerSettings s = configuredServer(c);
    // As the windows: nothing goes to a server in maintenance or one that does not answer its probe. The probe
    // runs before the first request to the server, so that commands refused by their own rules, and those that
    // end up sending nothing, still say why without a server. Its text ("Server sedang maintenance", "Tidak
    // terhubung dengan server") becomes the operation's failure.
    auto answered = std::make_shared<std::atomic_bool>(false);
    HttpClient::setRequestCheck([s, answered](const QString& url) {
        if (answered->load() || !url.startsWith(s.APIUrl) ||
            url.startsWith(s.APIUrl + QStringLiteral("/api/utils/infoconnection")))
            return;
        std::atomic_bool isCheckCon{false};
        const ServerConnectionCheck::Result probe = ServerConnectionCheck(isCheckCon).check(s);
        if (!probe.connected)
            throw RefusedError(Refusal{QString(), QString(), probe.text});
        answered->store(true);
    });
    return s;
}

namespace {

QString readSecretLine()
{
    std::string line;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

// The credential set of an operation without a session: the school account of the year file (NPSN
// from the file or --npsn, password from standard input) with --school, else the service account.
SchoolAccountSource schoolAccount(CliContext& c)
{
    SchoolAccountSource source;
    if (!c.flag("school"))
        return source;
    source.configuredNpsn = c.option("npsn");
    if (source.configuredNpsn.isEmpty()) {
        c.openYear();
        source.configuredNpsn = c.dm.getNPSN();
        if (source.configuredNpsn.isEmpty())
            throw UsageError{QStringLiteral("the year file holds no school; give --npsn")};
    }
    source.activeYear = QString::number(c.year);
    source.configuredPassword = readSecretLine();
    if (source.configuredPassword.isEmpty())
        throw UsageError{QStringLiteral("--school reads the school account password from standard input")};
    return source;
}

// Prepares the client with a token; false (the failure printed) when no token came. Only the kind of
// account and the token's type are ever printed.
bool authorize(CliContext& c, HttpClient& client, const ServerSettings& server, bool registration, bool print)
{
    OAuthClient oauth(client);
    const bool ready = registration ? SetupRegistrationAuth(client, oauth, server)
                                    : SetupSessionAuth(client, oauth, server, schoolAccount(c));
    if (!ready)
        throw TolipError(QStringLiteral("the deployment settings cannot be read"));
    const TokenResult token = obtainToken(oauth);
    if (!token.ok) {
        CliContext::err() << token.failureText << '\n';
        return false;
    }
    if (print)
        CliContext::out() << "token: obtained (" << ServerAccount::kindName(oauth.account().kind) << ", type "
                          << oauth.tokenType() << ")\n";
    return true;
}

class PrintStatus : public ProgressObserver
{
public:
    void status(const QString& text) override { CliContext::out() << text << Qt::endl; }
};

} // namespace

int cmdServer(CliContext& c)
{
    const QString sub = c.arg(1, "server command (probe or token)");
    if (sub == QLatin1String("probe")) {
        const ServerSettings server = configuredServer(c);
        std::atomic_bool isCheckCon{false};
        const auto result = ServerConnectionCheck(isCheckCon).check(server);
        CliContext::out() << server.APIUrl << ": " << result.text << '\n';
        if (result.maintenance)
            CliContext::err() << result.text << '\n';
        return result.connected ? 0 : 1;
    }
    if (sub == QLatin1String("token")) {
        const ServerSettings server = serverSettings(c);
        HttpClient client;
        return authorize(c, client, server, c.flag("registration"), true) ? 0 : 1;
    }
    throw UsageError{QStringLiteral("unknown server command: %1").arg(sub)};
}

int cmdTracker(CliContext& c)
{
    const QString sub = c.arg(1, "tracker command (send)");
    if (sub != QLatin1String("send"))
        throw UsageError{QStringLiteral("unknown tracker command: %1").arg(sub)};
    const ServerSettings server = serverSettings(c);
    c.openYear();
    PrintStatus print;
    TrackerSender sender(server, &print);
    const QString failure = sender.sendQueue(c.dm.Con1);
    Statement left(c.dm.Con1, QStringLiteral("select count(*) from tracker where last_sync is null"));
    left.step();
    CliContext::out() << "queued: " << left.int64(0) << '\n';
    if (!failure.isEmpty()) {
        CliContext::err() << "tracker send failed: " << failure << '\n';
        return 1;
    }
    return 0;
}

int cmdReports(CliContext& c)
{
    const QString sub = c.arg(1, "reports command (update)");
    if (sub != QLatin1String("update"))
        throw UsageError{QStringLiteral("unknown reports command: %1").arg(sub)};
    const ServerSettings server = serverSettings(c);
    HttpClient client;
    if (!authorize(c, client, server, false, false))
        return 1;
    PrintStatus print;
    ReportTemplateUpdate update(client, server.APIUrl, AppPaths::dataFolder());
    update.setObserver(&print);
    const auto result = update.run();
    CliContext::out() << "downloaded: " << result.downloaded.size() << '\n';
    for (const QString& name : result.downloaded)
        CliContext::out() << "  " << name << '\n';
    return 0;
}
