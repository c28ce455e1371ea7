// Operations repeated after their answer was lost: the server completed the first attempt, the program did not
// hear it. The repeat finishes the work once, without a second registration or a second persons-in-charge period.
#include "Builders.h"
#include "DbTestSupport.h"
#include "SchoolFixture.h"
#include "SyncTestSupport.h"
#include "cashbook/MonthBook.h"
#include "cashbook/MonthDeletion.h"
#include "core/AppPaths.h"
#include "core/Ids.h"
#include "db/AppConfig.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "server/DUMAApi.h"
#include "server/HttpClient.h"
#include "server/OAuthClient.h"
#include "sync/FirstConfiguration.h"
#include "sync/MonthSync.h"
#include "sync/RegionCode.h"
#include "test_http_devserver.h"

#include <QDir>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// Every registration in SafeRetryTest names this school number, and SubmissionTest looks up the
// server's school by the same value, so all these tests touch one school on the server.
constexpr const char* RetryNpsn = "20301234";

// Runs a DevServerProcess of its own, shared by all tests of the suite, instead of the ServerTest
// server. Its faults are armed per endpoint with admin("fault", "set", …), and SetUp clears them
// before each test.
class SafeRetryTest : public ServerTest
{
protected:
    // Starts the server once for the whole suite. start returns an empty text on success and the
    // failure text otherwise, which FAIL reports.
    static void SetUpTestSuite()
    {
        s_own = std::make_unique<DevServerProcess>();
        const QString failure = s_own->start(true);
        if (!failure.isEmpty())
            FAIL() << failure.toStdString();
    }
    static void TearDownTestSuite() { s_own.reset(); }
    // idleMs becomes the client's read timeout, while connecting is always limited to 2000 ms. For
    // example, run(in, 1000) against a register fault delayed by 2500 ms gives up after about 1000
    // ms, while the server still completes the request.
    static ServerSettings ownSettings(int idleMs = 5000)
    {
        ServerSettings s = ServerSettings::normal(deployment());
        s.useServer(s_own->url());
        s.timeoutMs = idleMs;
        s.connectTimeoutMs = 2000;
        return s;
    }
    // Each test starts from a fresh copy of the template year file for 2022, with the budget year
    // set to 2022. This is the year run passes, and it keeps the pengguna count at zero before any
    // registration.
    void SetUp() override
    {
        TolipTest::SetUp();
        // A fault armed with --times 1 that an earlier test never used up would otherwise delay
        // this test's first request.
        s_own->clearFaults();
        QDir().mkpath(AppPaths::dataFolder());
        const QString path = AppPaths::dataFolder() + AppPaths::yearFileName(2022);
        copyTemplateTo(path);
        dm.openCon1(path);
        AppConfig(dm).setBudgetYear(2022);
    }
    // Deactivates every e-mail handed out by input, registered or not. A user left active for
    // RetryNpsn would make the next test's registration refused, as
    // AnotherUsersRegistrationIsStillRefused shows. The connection is closed first so the year
    // file is released.
    void TearDown() override
    {
        dm.Con1.close();
        for (const QString& email : emails)
            s_own->admin({"user", "deactivate", email});
        TolipTest::TearDown();
    }
    // Records the e-mail for TearDown before anything is sent, so a test that fails midway still
    // cleans up. Repeated e-mails are deactivated once per call.
    FirstConfigurationInput input(const QString& email, const QString& password = QStringLiteral("rahasia123"))
    {
        emails << email;
        return {RetryNpsn, email, QStringLiteral("Budi Santoso"), password, QStringLiteral("0812")};
    }
    // A new FirstConfiguration is built for every call, so a retry carries nothing in memory from
    // the lost attempt and must find the earlier registration through the server. The 10 ms token
    // retry delay keeps token retries from slowing the test.
    FirstConfiguration::Result run(const FirstConfigurationInput& in, int idleMs = 5000)
    {
        FirstConfiguration config(dm, ownSettings(idleMs), deployment());
        config.setTokenRetryDelayMs(10);
        return config.run(in, 2022);
    }
    // What the server did with the request whose answer never arrived.
    void registerOnServer(const FirstConfigurationInput& in)
    {
        HttpClient client;
        OAuthClient oauth(client);
        // A failed ASSERT inside a void helper only returns from the helper; the calling test goes
        // on running.
        ASSERT_TRUE(SetupRegistrationAuth(client, oauth, ownSettings(), deployment()));
        ASSERT_TRUE(obtainToken(oauth).ok);
        const HttpResponse answer =
            client.postForm(ownSettings().APIUrl + "/api/users/register", {{"npsn", in.npsn},
                                                                           {"tahun", "2022"},
                                                                           {"email", in.email},
                                                                           {"nama", in.nama},
                                                                           {"password", in.password},
                                                                           {"telepon", in.telepon}});
        // A body of "null" means the server did not register the user, so a null answer fails the
        // setup.
        ASSERT_FALSE(answer.text().trimmed() == "null") << answer.text().toStdString();
    }
    // Reads the first column of the first row as an int, which suits count(*) queries.
    int count(const QString& sql) { return firstValue(dm.Con1, sql).toInt(); }

    TDM dm;
    QStringList emails;
    static inline std::unique_ptr<DevServerProcess> s_own;
};

TEST_F(SafeRetryTest, ARegistrationWhoseAnswerWasLostFinishesOnTheRetry)
{
    const FirstConfigurationInput in = input("hilang.jawaban@example.invalid");
    // The server registers the user, but only after the program has given up waiting for the answer.
    ASSERT_EQ(s_own->admin({"fault", "set", "/api/users/register", "--delay", "2500", "--times", "1"}), 0);
    const auto lost = run(in, 1000);
    ASSERT_FALSE(lost.ok);
    EXPECT_FALSE(AppConfig(dm).active());
    // The server did receive the request, although the program saw it fail.
    ASSERT_EQ(s_own->requestCount("POST", "/api/users/register", 1), 1) << "the server completed it";

    const auto retried = run(in);
    ASSERT_TRUE(retried.ok) << retried.statusText.toStdString() << " " << retried.errorText.toStdString();
    EXPECT_TRUE(retried.errorText.isEmpty());
    // Still one register POST after the retry: the retry completed the configuration against the
    // existing registration instead of posting it again.
    EXPECT_EQ(s_own->requestCount("POST", "/api/users/register"), 1) << "not registered twice";
    EXPECT_TRUE(AppConfig(dm).active());
    EXPECT_EQ(count("select count(*) from pengguna"), 1);
    // Exactly one live row shows the retry did not open a second persons-in-charge period.
    EXPECT_EQ(count("select count(*) from sekolah_penjab where soft_delete = 0"), 1)
        << "one period of persons in charge";
    EXPECT_FALSE(dm.checkLogin(in.email, in.password).isEmpty());
}

TEST_F(SafeRetryTest, AnotherUsersRegistrationIsStillRefused)
{
    const FirstConfigurationInput first = input("pertama@example.invalid");
    // The user exists only on the server; the local year file knows nothing of it.
    registerOnServer(first);
    // Same e-mail with another password, and another e-mail with the same password: neither is this user's.
    for (const FirstConfigurationInput& other :
         {input("pertama@example.invalid", "bukan-sandinya"), input("kedua@example.invalid")}) {
        const auto refused = run(other);
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.errorText, FirstConfiguration::ActiveUserText) << other.email.toStdString();
        // A refused run writes no user and does not activate the year file, on each pass of the
        // loop.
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
    // No region row written by the registration is longer than six characters or carries padding,
    // in either code column.
    EXPECT_EQ(count("select count(*) from mst_wilayah where length(kode_wilayah) > 6 or length(mst_kode_wilayah) > 6 "
                    "or kode_wilayah <> trim(kode_wilayah)"),
              0);
    // The school row must join one of the region rows, which only works if both were keyed the
    // same way.
    EXPECT_EQ(count("select count(*) from mst_sekolah s join mst_wilayah w on w.kode_wilayah = s.kode_wilayah"), 1);
}

// A deletion request whose answer was lost: the server filed it; the retry finds it instead of filing another.
class DeletionRetryTest : public ServerTest
{
protected:
    // Uses the shared ServerTest server and its year 2023, not the SafeRetryTest server.
    void SetUp() override
    {
        ServerTest::SetUp();
        school.yearText = QStringLiteral("2023");
        // The static local makes addSchoolUser run only on the first SetUp in the process; later
        // tests reuse its result. Both 0 and 2 are accepted.
        static const int added = addSchoolUser(school, SchoolPassword);
        ASSERT_TRUE(added == 0 || added == 2) << added;
        dm.openCon1(makeSchoolYearFile(home(), 2023, school));
        ASSERT_TRUE(dm.setConfig(ConfigKey::SchoolAccountPassword, SchoolPassword));
        budget = UniqueId();
        // The budget is approved and active, with a total of 100,000,000 rupiah.
        BudgetRow().id(budget).source(1).total(Money::fromRupiah(100000000)).approve().active().insert(dm.Con1);
        MonthBook book(dm.Con1, 2023, school.penggunaId);
        // Period 81 is opened with no opening amounts and closed, then 82 is opened with its
        // planned amounts. The deletion request therefore spans one closed and one open period.
        book.activate(budget, 81, OpeningAmounts{});
        book.close(budget, 81, {}, {});
        book.activate(budget, 82, book.planActivation(budget, 82).amounts);
    }
    void TearDown() override
    {
        server().clearFaults();
        ServerTest::TearDown();
    }
    // idleMs overrides only the read timeout of the school context; 1000 ms loses the answer to
    // the 2500 ms fault.
    MonthServerResult request(int idleMs)
    {
        MonthServerContext c = schoolServerContext(school, SchoolPassword, settings());
        c.server.timeoutMs = idleMs;
        return MonthSync(dm.Con1, c, recorder).fileDeletionRequest(budget, 1, {82, 81}, "Salah input");
    }
    // Counts deletion requests straight from the server's own database, bypassing the API. It
    // returns -1 when the query yields no row.
    int serverRequests()
    {
        Database store;
        store.open(server().dataFolder() + QStringLiteral("/devserver.db"), QString(), true);
        Statement st(store, QStringLiteral("select count(*) from hapus_bku where npsn=?1"));
        st.bind(1, school.npsn);
        return st.step() ? st.integer(0) : -1;
    }

    SchoolFixture school;
    TDM dm;
    QString budget;
    Recorder recorder;
};

TEST_F(DeletionRetryTest, ARetriedRequestIsTheRequestTheServerHolds)
{
    const int before = serverRequests();
    ASSERT_EQ(server().admin({"fault", "set", "/api/bku/requestdelete", "--delay", "2500", "--times", "1"}), 0);
    const MonthServerResult lost = request(1000);
    EXPECT_FALSE(lost.ok());
    MonthDeletion deletion(dm.Con1, 2023, school.penggunaId);
    // The lost attempt left no local pending request.
    EXPECT_TRUE(deletion.pendingRequests().isEmpty());
    ASSERT_EQ(server().requestCount("POST", "/api/bku/requestdelete", 1) > 0, true);
    // The lost attempt gave up after about 1000 ms of a 2500 ms delay. Another 1800 ms covers the
    // remaining ~1500 ms with some margin, so the server has stored the request before it is
    // counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(1800)); // the server finishes the delayed request
    ASSERT_EQ(serverRequests(), before + 1);

    const MonthServerResult retried = request(5000);
    ASSERT_TRUE(retried.ok()) << retried.status.toStdString() << retried.panel.toStdString();
    // The retry adopted the server's existing request instead of filing a second one.
    EXPECT_EQ(serverRequests(), before + 1) << "one request at the server";
    ASSERT_EQ(deletion.pendingRequests().size(), 1);
    // The periods were sent as {82, 81}; the stored request keeps 81 as the lowest and 82 as the
    // highest.
    EXPECT_EQ(deletion.pendingRequests()[0].minPeriode, 81);
    EXPECT_EQ(deletion.pendingRequests()[0].maxPeriode, 82);

    // The request the office now decides on is the one the program waits for.
    ASSERT_EQ(
        server().admin({"deletion", "decide", IdToGuidText(deletion.pendingRequests()[0].requestId), "--status", "0"}),
        0);
    const DeletionStatusResult status =
        MonthSync(dm.Con1, schoolServerContext(school, SchoolPassword, settings()), recorder).checkDeletionRequests();
    ASSERT_TRUE(status.ok()) << status.status.toStdString();
    // The test expects the decision with status 0 to read back as Pending.
    EXPECT_EQ(status.requests.value(0).decision, DeletionStatus::Decision::Pending);
}

} // namespace
