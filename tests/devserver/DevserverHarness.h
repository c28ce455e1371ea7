#pragma once

#include "HttpCall.h"
#include "RowJson.h"
#include "core/DeploymentSettings.h"

#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>

class DevServer;

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

struct AdminRun
{
    int status = -1;
    QString out;
    QString err;
};

// Each test gets a seeded store in a temporary folder and a server on a free loopback port, run in-process
// from the library. Admin commands run the real executable on the same folder.
class DevserverTest : public ::testing::Test
{
public:
    static constexpr const char* SdNpsn = "20301234";
    static constexpr const char* SmpNpsn = "20504321";
    // The id of the SD school of the seed.
    static inline const QString SdSchoolId = QStringLiteral("3f2b8c1e-7d4a-4e91-a6b2-5c0d9e8f7a13");

    static QString installDir();
    static QString executable() { return installDir() + QStringLiteral("tolip-devserver"); }
    static const DeploymentSettings& settings();

protected:
    DevserverTest();
    ~DevserverTest() override;
    void SetUp() override;
    void TearDown() override;
    // Restarts the server with another body limit, or another time for each request.
    void restart(std::size_t maxBody);
    void restart(std::chrono::milliseconds requestTimeout);

    QString dataDir() const { return m_dir.path(); }
    QString url(const QString& path) const;

    HttpReply get(const QString& path, const QString& token = QString()) const;
    HttpReply postForm(const QString& path, const QList<std::pair<QString, QString>>& fields,
                       const QString& token = QString()) const;
    HttpReply postJson(const QString& path, const Json& body, const QString& token = QString()) const;
    HttpReply postEmpty(const QString& path, const QString& token) const;

    // "/token" with the password grant; empty when refused.
    QString token(const QString& user, const QString& password) const;
    QString registrationToken() const;
    // Registers a user for the school (which sets the school accounts' password) and returns a token of the
    // school account NPSN + year.
    QString registerSchool(const QString& npsn = QLatin1String(SdNpsn), int tahun = 2023,
                           const QString& email = QStringLiteral("bendahara@example.invalid"));
    static QString schoolPassword() { return QStringLiteral("Rahasia-Sekolah-1"); }

    AdminRun admin(const QStringList& args, const QByteArray& input = QByteArray()) const;
    // The rows of a zipped reference answer.
    static Json unzipRows(const QByteArray& body, QString* error = nullptr);

    int port() const { return m_port; }

private:
    void startServer(std::size_t maxBody, std::chrono::milliseconds requestTimeout);

    QTemporaryDir m_dir;
    std::unique_ptr<DevServer> m_server;
    int m_port = 0;
};

// The answer body as JSON; a parse error fails the test and gives null.
Json parseJson(const HttpReply& reply);
