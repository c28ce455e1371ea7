// The real executable: start on a free loopback port, the request log, stop on a signal.
#include "DevserverHarness.h"

#include <QFile>
#include <algorithm>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Runs the built executable as a child process on its own temporary data folder, and stops it in
// TearDown if a test left it running.
class DevserverProcess : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // terminate sends SIGTERM, and the wait caps teardown at five seconds.
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            m_server.waitForFinished(5000);
        }
    }

    // Starts the server and returns the port from its first line of output (0 when it did not start).
    int start(const QStringList& extra)
    {
        // --port 0 lets the server pick a free port, which it prints as its first line of output.
        m_server.start(DevserverTest::executable(), QStringList{"--data", m_dir.path(), "--port", "0"} + extra);
        // Up to 20 s for the first output, then further 5 s waits until a whole line is there; a
        // line that is not a number gives 0 through toInt.
        if (!m_server.waitForStarted() || !m_server.waitForReadyRead(20000))
            return 0;
        while (!m_server.canReadLine() && m_server.waitForReadyRead(5000)) {
        }
        return m_server.readLine().trimmed().toInt();
    }

    QString url(int port, const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path);
    }

    // Local addresses of the sockets listening on the port, from the kernel's socket tables.
    static QStringList listeningAddresses(int port)
    {
        QStringList addresses;
        // Both the IPv4 and IPv6 tables are read, so a listener of either family shows up; a table
        // that cannot be opened is skipped.
        for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
            QFile f{QLatin1String(table)};
            if (!f.open(QIODevice::ReadOnly))
                continue;
            // mid(1) skips the header line of each table.
            for (const QByteArray& line : f.readAll().split('\n').mid(1)) {
                // simplified() collapses the column padding so split(' ') yields the fields: field
                // 1 is the local address:port, field 3 the socket state.
                const QList<QByteArray> fields = line.simplified().split(' ');
                if (fields.size() < 4 || fields[3] != "0A") // 0A: LISTEN
                    continue;
                const QList<QByteArray> local = fields[1].split(':');
                // The port is written in hex, hence base 16: port 8080 appears as 1F90.
                if (local.size() == 2 && local[1].toInt(nullptr, 16) == port)
                    addresses << QString::fromLatin1(local[0]);
            }
        }
        return addresses;
    }

    QTemporaryDir m_dir;
    QProcess m_server;
};

TEST_F(DevserverProcess, ServesOnLoopbackOnlyAndLogsRequestsWithoutSecrets)
{
    const int port = start({"--seed", "demo"});
    ASSERT_GT(port, 0) << m_server.readAllStandardError().toStdString();
    // A single entry means no second listener on this port in either table.
    EXPECT_EQ(listeningAddresses(port), QStringList{QStringLiteral("0100007F")}) << "127.0.0.1 and nothing else";

    const DeploymentSettings& s = DevserverTest::settings();
    // Four requests, each with a known outcome: a token grant, a check whose form carries a
    // password and an email, a lookup refused with 403, and a call without any token refused with
    // 401.
    const HttpReply granted = HttpCall::get(url(port, QStringLiteral("/token")))
                                  .post(formBody({{"grant_type", "password"},
                                                  {"username", s.registrationUser},
                                                  {"password", s.registrationPassword}}),
                                        QStringLiteral("application/x-www-form-urlencoded"))
                                  .send();
    ASSERT_EQ(granted.status, 200);
    const QString token = QString::fromStdString(Json::parse(granted.body.toStdString()).value("access_token", ""));
    HttpCall check = HttpCall::get(url(port, QStringLiteral("/api/users/check")));
    check
        .post(formBody({{"npsn", "20301234"},
                        {"tahun", "2023"},
                        {"email", "rahasia.bendahara@example.invalid"},
                        {"nama", "Bendahara"},
                        {"password", "Sandi-Sekolah-Rahasia"},
                        {"telepon", "0812"}}),
              QStringLiteral("application/x-www-form-urlencoded"))
        .bearer(token);
    EXPECT_EQ(check.send().status, 200);
    EXPECT_EQ(HttpCall::get(url(port, QStringLiteral("/api/users/pengguna?email=rahasia.bendahara@example.invalid")))
                  .bearer(token)
                  .send()
                  .status,
              403);
    EXPECT_EQ(HttpCall::get(url(port, QStringLiteral("/api/sekolah"))).send().status, 401);

    m_server.terminate();
    ASSERT_TRUE(m_server.waitForFinished(10000));
    // Stopping with SIGTERM must end in a normal exit with code 0.
    EXPECT_EQ(m_server.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_server.exitCode(), 0);

    QFile log(m_dir.path() + QStringLiteral("/requests.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Exactly one line per request, each of date, time, method, path and status; the path is
    // logged without its query, as the entries below show.
    ASSERT_EQ(lines.size(), 4);
    static const QRegularExpression line(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} [A-Z]+ /\\S* \\d{3}$"));
    for (const QString& l : lines)
        EXPECT_TRUE(line.match(l).hasMatch()) << l.toStdString();
    // A line is written after its answer went out, so the next request may be logged first.
    const auto logged = [&](const char* entry) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const QString& l) { return l.endsWith(QLatin1String(entry)); });
    };
    EXPECT_EQ(logged("POST /token 200"), 1);
    EXPECT_EQ(logged("POST /api/users/check 200"), 1);
    EXPECT_EQ(logged("GET /api/users/pengguna 403"), 1);
    EXPECT_EQ(logged("GET /api/sekolah 401"), 1);
    // Searching for the email's local part covers both the lookup's query string and the check's
    // form body.
    for (const QString& secret : {s.registrationPassword, token, QStringLiteral("Sandi-Sekolah-Rahasia"),
                                  QStringLiteral("rahasia.bendahara"), QStringLiteral("Bearer")})
        EXPECT_FALSE(text.contains(secret)) << secret.toStdString();
}

TEST_F(DevserverProcess, RefusesToStartWithoutItsDataOrSettings)
{
    // Runs the executable to its end with the given arguments and returns its exit code and
    // standard error.
    const auto run = [](const QStringList& args) {
        QProcess p;
        p.start(DevserverTest::executable(), args);
        p.waitForFinished(20000);
        return std::pair{p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
    };
    // Each run lacks its data folder, has an unknown option or seed, names a settings file that
    // does not exist, or asks admin for an unknown command; all must fail.
    EXPECT_NE(run({"--port", "0"}).first, 0) << "no data folder";
    EXPECT_NE(run({"--data", m_dir.path(), "--frobnicate", "1"}).first, 0);
    EXPECT_NE(run({"--data", m_dir.path(), "--port", "0", "--seed", "everything"}).first, 0);
    const auto missing = run({"--data", m_dir.path(), "--port", "0", "--settings", m_dir.path() + "/none.ini"});
    EXPECT_NE(missing.first, 0);
    // The error must name the missing settings file.
    EXPECT_TRUE(missing.second.contains(QLatin1String("none.ini"))) << missing.second.toStdString();
    EXPECT_NE(run({"--data", m_dir.path(), "admin", "frobnicate"}).first, 0);

    const int port = start({});
    ASSERT_GT(port, 0);
    // While the first server holds the port, a second start on it must fail and name the port in
    // its error.
    const auto busy = run({"--data", m_dir.path(), "--port", QString::number(port)});
    EXPECT_NE(busy.first, 0);
    EXPECT_TRUE(busy.second.contains(QString::number(port))) << busy.second.toStdString();
}

} // namespace
