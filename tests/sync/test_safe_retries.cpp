// Operations repeated after their answer was lost: the server completed the first attempt, the program did not
// hear it. The repeat finishes the work once, without a second registration or a second persons-in-charge period.
#include "DbTestSupport.h"
#include "core/AppPaths.h"
#include "core/Ids.h"
#include "db/AppConfig.h"
#include "db/TDM.h"
#include "server/DUMAApi.h"
#include "server/HttpClient.h"
#include "server/OAuthClient.h"
#include "sync/FirstConfiguration.h"
#include "sync/RegionCode.h"
#include "test_http_devserver.h"

#include <QDir>
#include <memory>

namespace {

constexpr const char* RetryNpsn = "20301234";

class SafeRetryTest : public ServerTest
{
protected:
    static void SetUpTestSuite()
    {
        s_own = std::make_unique<DevServerProcess>();
        const QString failure = s_own->start(true);
        if (!failure.isEmpty())
            FAIL() << failure.toStdString();
    }
    static void TearDownTestSuite() { s_own.reset(); }
    static ServerSettings ownSettings()
    {
        ServerSettings s = ServerSettings::normal(deployment());
        s.useServer(s_own->url());
        s.timeoutMs = 5000;
        s.connectTimeoutMs = 2000;
        return s;
    }
    void SetUp() override
    {
        TolipTest::SetUp();
        s_own->clearFaults();
        QDir().mkpath(AppPaths::dataFolder());
        const QString path = AppPaths::dataFolder() + AppPaths::yearFileName(2022);
        copyTemplateTo(path);
        dm.openCon1(path);
        AppConfig(dm).setBudgetYear(2022);
    }
    void TearDown() override
    {
        dm.Con1.close();
        for (const QString& email : emails)
            s_own->admin({"user", "deactivate", email});
        TolipTest::TearDown();
    }
    FirstConfigurationInput input(const QString& email, const QString& password = QStringLiteral("rahasia123"))
    {
        emails << email;
        return {RetryNpsn, email, QStringLiteral("Budi Santoso"), password, QStringLiteral("0812")};
    }
    FirstConfiguration::Result run(const FirstConfigurationInput& in)
    {
        FirstConfiguration config(dm, ownSettings(), deployment());
        config.setTokenRetryDelayMs(10);
        return config.run(in, 2022);
    }
    // What the server did with the request whose answer never arrived.
    void registerOnServer(const FirstConfigurationInput& in)
    {
        HttpClient client;
        OAuthClient oauth(client);
        ASSERT_TRUE(SetupRegistrationAuth(client, oauth, ownSettings(), deployment()));
        ASSERT_TRUE(obtainToken(oauth).ok);
        const HttpResponse answer =
            client.postForm(ownSettings().APIUrl + "/api/users/register", {{"npsn", in.npsn},
                                                                           {"tahun", "2022"},
                                                                           {"email", in.email},
                                                                           {"nama", in.nama},
                                                                           {"password", in.password},
                                                                           {"telepon", in.telepon}});
        ASSERT_FALSE(answer.text().trimmed() == "null") << answer.text().toStdString();
    }
    int count(const QString& sql) { return firstValue(dm.Con1, sql).toInt(); }

    TDM dm;
    QStringList emails;
    static inline std::unique_ptr<DevServerProcess> s_own;
};

TEST_F(SafeRetryTest, ARegistrationWhoseAnswerWasLostFinishesOnTheRetry)
{
    const FirstConfigurationInput in = input("hilang.jawaban@example.invalid");
    s_own->setDrop("/api/users/register", 1);
    const auto lost = run(in);
    ASSERT_FALSE(lost.ok);
    registerOnServer(in); // the server completed it; only the answer was lost

    const int registrations = s_own->requestCount("POST", "/api/users/register");
    const auto retried = run(in);
    ASSERT_TRUE(retried.ok) << retried.statusText.toStdString() << " " << retried.errorText.toStdString();
    EXPECT_TRUE(retried.errorText.isEmpty());
    EXPECT_EQ(s_own->requestCount("POST", "/api/users/register"), registrations) << "not registered twice";
    EXPECT_TRUE(AppConfig(dm).active());
    EXPECT_EQ(count("select count(*) from pengguna"), 1);
    EXPECT_EQ(count("select count(*) from sekolah_penjab where soft_delete = 0"), 1)
        << "one period of persons in charge";
    EXPECT_FALSE(dm.checkLogin(in.email, in.password).isEmpty());
}

TEST_F(SafeRetryTest, AnotherUsersRegistrationIsStillRefused)
{
    const FirstConfigurationInput first = input("pertama@example.invalid");
    registerOnServer(first);
    // Same e-mail with another password, and another e-mail with the same password: neither is this user's.
    for (const FirstConfigurationInput& other :
         {input("pertama@example.invalid", "bukan-sandinya"), input("kedua@example.invalid")}) {
        const auto refused = run(other);
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.errorText, FirstConfiguration::ActiveUserText) << other.email.toStdString();
        EXPECT_EQ(count("select count(*) from pengguna"), 0);
        EXPECT_FALSE(AppConfig(dm).active());
    }
}

TEST_F(SafeRetryTest, RegistrationKeysRegionsAsTheFullSynchronisation)
{
    // The full synchronisation keys regions with regionCodeKey: the registration's rows must be the same keys.
    const struct
    {
        const char* server;
        const char* key;
    } cases[] = {{"016001  ", "016001"}, {"01600123", "016001"}, {"010000", "010000"}, {" 0160  ", "0160"}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(regionCodeKey(QString::fromLatin1(c.server)), QString::fromLatin1(c.key)) << c.server;

    ASSERT_TRUE(run(input("wilayah@example.invalid")).ok);
    EXPECT_GT(count("select count(*) from mst_wilayah where kode_wilayah = '016001'"), 0);
    EXPECT_EQ(count("select count(*) from mst_wilayah where length(kode_wilayah) > 6 or length(mst_kode_wilayah) > 6 "
                    "or kode_wilayah <> trim(kode_wilayah)"),
              0);
    EXPECT_EQ(count("select count(*) from mst_sekolah s join mst_wilayah w on w.kode_wilayah = s.kode_wilayah"), 1);
}

} // namespace
