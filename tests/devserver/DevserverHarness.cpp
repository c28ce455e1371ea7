/*
 * Gives each test a fresh data folder seeded with demo data and a DevServer started in-process on
 * a port chosen when it binds. The helpers send HTTP requests to that port with an optional bearer
 * token. token() logs in through "/token", and registerSchool registers through the registration
 * account and then logs in as the new school. admin runs the program's executable as a child
 * process on the same data folder. unzipRows reads the JSON rows from a zipped answer.
 */
#include "DevserverHarness.h"

#include "DemoSeeder.h"
#include "DevServer.h"
#include "DevStore.h"
#include "ServerAccounts.h"
#include "ZipAnswer.h"

#include <QDir>
#include <QProcess>
#include <archive.h>
#include <archive_entry.h>

QString DevserverTest::installDir()
{
    // The environment variable overrides the directory set at build time; the trailing slash lets
    // callers append file names directly.
    const QString dir = qEnvironmentVariable("TOLIP_INSTALL_DIR", QStringLiteral(DEVSERVER_TEST_INSTALL_DIR));
    return QDir(dir).absolutePath() + QLatin1Char('/');
}

const DeploymentSettings& DevserverTest::settings()
{
    // The settings are a function-local static, loaded once per process from the install directory
    // in effect at the first call.
    static const DeploymentSettings s = DeploymentSettings::load(installDir() + DeploymentSettings::fileName());
    return s;
}

DevserverTest::DevserverTest() = default;
DevserverTest::~DevserverTest() = default;

void DevserverTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    {
        DevStore store(m_dir.path());
        // The store exists only inside this block, so it is gone before the server starts on the
        // same folder.
        ASSERT_TRUE(DemoSeeder(store, installDir(), settings().dbKey).seed());
    }
    startServer(DevServer::DefaultMaxBody, DevServer::DefaultRequestTimeout);
}

void DevserverTest::TearDown()
{
    // The server is destroyed here, while the data folder it uses still exists.
    m_server.reset();
}

void DevserverTest::restart(std::size_t maxBody)
{
    // The old server stops before the new one starts; the data folder and its contents are kept,
    // only the limit changes.
    m_server.reset();
    startServer(maxBody, DevServer::DefaultRequestTimeout);
}

void DevserverTest::restart(std::chrono::milliseconds requestTimeout)
{
    m_server.reset();
    startServer(DevServer::DefaultMaxBody, requestTimeout);
}

void DevserverTest::startServer(std::size_t maxBody, std::chrono::milliseconds requestTimeout)
{
    DevServer::Options o;
    o.dataFolder = m_dir.path();
    // Port 0 lets the server bind any free port; start() returns the actual one, and url() uses
    // it.
    o.port = 0;
    o.maxBody = maxBody;
    o.requestTimeout = requestTimeout;
    o.accounts = ServerAccounts::fromSettings(settings());
    m_server = std::make_unique<DevServer>(o);
    m_port = m_server->start();
}

QString DevserverTest::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

HttpReply DevserverTest::get(const QString& path, const QString& token) const
{
    HttpCall c = HttpCall::get(url(path));
    // An empty token means the request goes out without a bearer header.
    if (!token.isEmpty())
        c.bearer(token);
    return c.send();
}

HttpReply DevserverTest::postForm(const QString& path, const QList<std::pair<QString, QString>>& fields,
                                  const QString& token) const
{
    HttpCall c = HttpCall::get(url(path));
    // Each POST helper starts from HttpCall::get and then attaches its body and content type
    // through post().
    c.post(formBody(fields), QStringLiteral("application/x-www-form-urlencoded; charset=utf-8"));
    if (!token.isEmpty())
        c.bearer(token);
    return c.send();
}

HttpReply DevserverTest::postJson(const QString& path, const Json& body, const QString& token) const
{
    HttpCall c = HttpCall::get(url(path));
    c.post(QByteArray::fromStdString(body.dump()), QStringLiteral("application/json; charset=utf-8"));
    if (!token.isEmpty())
        c.bearer(token);
    return c.send();
}

HttpReply DevserverTest::postEmpty(const QString& path, const QString& token) const
{
    HttpCall c = HttpCall::get(url(path));
    c.post(QByteArray(), QStringLiteral("application/x-www-form-urlencoded"));
    c.bearer(token);
    return c.send();
}

QString DevserverTest::token(const QString& user, const QString& password) const
{
    const HttpReply r = postForm(QStringLiteral("/token"), {{QStringLiteral("grant_type"), QStringLiteral("password")},
                                                            {QStringLiteral("username"), user},
                                                            {QStringLiteral("password"), password}});
    // Any status other than 200, or a reply without "access_token", gives an empty token.
    if (r.status != 200)
        return QString();
    return QString::fromStdString(Json::parse(r.body.toStdString()).value("access_token", std::string()));
}

QString DevserverTest::registrationToken() const
{
    return token(settings().registrationUser, settings().registrationPassword);
}

QString DevserverTest::registerSchool(const QString& npsn, int tahun, const QString& email)
{
    const HttpReply r = postForm(QStringLiteral("/api/users/register"),
                                 {{QStringLiteral("npsn"), npsn},
                                  {QStringLiteral("tahun"), QString::number(tahun)},
                                  {QStringLiteral("email"), email},
                                  {QStringLiteral("nama"), QStringLiteral("Bendahara Sekolah")},
                                  {QStringLiteral("password"), schoolPassword()},
                                  {QStringLiteral("telepon"), QStringLiteral("08123")}},
                                 registrationToken());
    EXPECT_EQ(r.status, 200) << r.text().toStdString();
    // The school logs in under its npsn followed by the year, for example "12345678" and 2023 give
    // "123456782023".
    return token(npsn + QString::number(tahun), schoolPassword());
}

AdminRun DevserverTest::admin(const QStringList& args, const QByteArray& input) const
{
    QProcess p;
    p.start(executable(), QStringList{QStringLiteral("--data"), m_dir.path(), QStringLiteral("admin")} + args);
    EXPECT_TRUE(p.waitForStarted());
    p.write(input);
    p.closeWriteChannel();
    // The child gets up to 30000 ms to finish; a crash is reported as exit code -1, whatever code
    // it left.
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

Json DevserverTest::unzipRows(const QByteArray& body, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return Json();
    };
    // An answer no longer than the prefix cannot hold any zip data, so it fails before libarchive
    // is called.
    if (body.size() <= ZipAnswer::PrefixSize)
        return fail(QStringLiteral("answer shorter than the prefix"));
    std::unique_ptr<archive, decltype(&archive_read_free)> a(archive_read_new(), archive_read_free);
    archive_read_support_format_zip(a.get());
    const QByteArray zip = body.mid(ZipAnswer::PrefixSize);
    if (archive_read_open_memory(a.get(), zip.constData(), static_cast<size_t>(zip.size())) != ARCHIVE_OK)
        return fail(QString::fromUtf8(archive_error_string(a.get())));
    archive_entry* entry = nullptr;
    // Entries are walked in order and only the one named "data" is read; if no entry has that
    // name, the error below is reported.
    while (archive_read_next_header(a.get(), &entry) == ARCHIVE_OK) {
        if (QByteArray(archive_entry_pathname(entry)) != "data")
            continue;
        QByteArray text;
        char buffer[8192];
        la_ssize_t n = 0;
        // Data is read in 8 KiB pieces until the read returns 0 at the end, or a negative value on
        // an error.
        while ((n = archive_read_data(a.get(), buffer, sizeof buffer)) > 0)
            text.append(buffer, n);
        if (n < 0)
            return fail(QString::fromUtf8(archive_error_string(a.get())));
        // Parsing does not throw: text that is not JSON gives a discarded value, and error is left
        // unset.
        return Json::parse(text.toStdString(), nullptr, false);
    }
    return fail(QStringLiteral("no entry \"data\""));
}

Json parseJson(const HttpReply& reply)
{
    const Json value = Json::parse(reply.body.toStdString(), nullptr, false);
    EXPECT_FALSE(value.is_discarded()) << "not JSON: " << reply.text().toStdString();
    // A reply that is not JSON fails the test and returns a null value, so callers can go on
    // without throwing.
    return value.is_discarded() ? Json() : value;
}
