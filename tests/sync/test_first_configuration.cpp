// The first configuration against tolip-devserver: registration, the year of the new file, refusals.
#include "DbTestSupport.h"
#include "SchoolFixture.h"
#include "core/AppPaths.h"
#include "core/Ids.h"
#include "core/ProgressObserver.h"
#include "db/AppConfig.h"
#include "db/TDM.h"
#include "sync/FirstConfiguration.h"
#include "test_http_devserver.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

namespace {

constexpr const char* Npsn = "20301234"; // the demo school of 2021, 2022 and 2023

// Steps and statuses go into one list with a prefix each, so a test can check how they interleave;
// progress is not recorded.
struct ConfigurationRecorder : ProgressObserver
{
    void step(const QString& text) override { events << "step " + text; }
    void status(const QString& text) override { events << "status " + text; }
    QStringList events;
};

// A server of its own: a registration sets the school accounts' password and leaves an active user, which
// the other tests of the shared server must not meet.
class FirstConfigurationTest : public ServerTest
{
protected:
    // One server for the whole suite, started before its first test; a start failure is reported
    // as a fatal failure of the suite's setup.
    static void SetUpTestSuite()
    {
        s_server = std::make_unique<DevServerProcess>();
        const QString failure = s_server->start(true);
        if (!failure.isEmpty())
            FAIL() << failure.toStdString();
    }
    static void TearDownTestSuite() { s_server.reset(); }
    // These static members hide ServerTest's, so code in this fixture reaches its own server
    // rather than the shared one.
    static DevServerProcess& server() { return *s_server; }
    static ServerSettings settings()
    {
        ServerSettings s = ServerSettings::normal(deployment());
        s.useServer(s_server->url());
        s.timeoutMs = 5000;
        s.connectTimeoutMs = 2000;
        return s;
    }

    void SetUp() override
    {
        // Calls TolipTest::SetUp rather than ServerTest::SetUp, because the latter clears faults
        // on the shared server; here the faults of this suite's server are cleared.
        TolipTest::SetUp();
        server().clearFaults();
        QDir().mkpath(AppPaths::dataFolder());
    }
    void TearDown() override
    {
        dm.Con1.close();
        // The server knows one active user per school: the next test registers again.
        for (const QString& email : emails)
            server().admin({"user", "deactivate", email});
        TolipTest::TearDown();
    }
    // The unconfigured file of a machine that was never set up, open on Con1.
    void openFreshYear(int year)
    {
        const QString path = AppPaths::dataFolder() + AppPaths::yearFileName(year);
        copyTemplateTo(path);
        dm.openCon1(path);
        // Only the budget year is set, so the file is otherwise the unconfigured template that
        // FirstConfiguration finds on a new machine.
        AppConfig(dm).setBudgetYear(year);
    }
    // Records the email for TearDown. The other fields are fixed: the demo NPSN, the name, the
    // password "rahasia123" and the phone "0812", in the order npsn, email, name, password, phone.
    FirstConfigurationInput input(const QString& email)
    {
        emails << email;
        return {Npsn, email, QStringLiteral("Budi Santoso"), QStringLiteral("rahasia123"), QStringLiteral("0812")};
    }
    FirstConfiguration::Result run(const FirstConfigurationInput& in, int activeYear)
    {
        // A new FirstConfiguration per run on this suite's server; the 10 ms token retry delay
        // keeps a refused token's second try short.
        FirstConfiguration config(dm, settings(), deployment());
        config.setObserver(&recorder);
        config.setTokenRetryDelayMs(10);
        return config.run(in, activeYear);
    }
    int count(const QString& sql) { return firstValue(dm.Con1, sql).toInt(); }
    QString one(const QString& sql) { return firstValue(dm.Con1, sql); }

    TDM dm;
    ConfigurationRecorder recorder;
    QStringList emails;
    static inline std::unique_ptr<DevServerProcess> s_server;
};

TEST_F(FirstConfigurationTest, ARegistrationWritesTheUserTheSchoolAndTheConfiguration)
{
    // The server's year list starts at 2019, so 2019 becomes the first year, while the active year
    // 2022 stays and its file is kept.
    openFreshYear(2022);
    const auto result = run(input("bendahara.satu@example.invalid"), 2022);
    ASSERT_TRUE(result.ok) << result.statusText.toStdString();
    EXPECT_EQ(result.tahunSelect, 2022);
    EXPECT_EQ(result.getTahunMin, 2019);
    EXPECT_FALSE(result.yearFileReplaced);
    // The order is fixed: Init API, two steps, then four registration statuses ending with Save
    // Reg.
    EXPECT_EQ(recorder.events,
              QStringList({"status Init API", "step Init Registrasi .....", "step Proses Registrasi ....",
                           "status Registrasi - Request Registrasi", "status Registrasi - Get Sekolah",
                           "status Registrasi - Get Wilayah", "status Registrasi - Save Reg"}));

    // The demo school's id as the development server gives it, converted to the program's id form.
    const QString sekolahId = GuidTextToId("3f2b8c1e-7d4a-4e91-a6b2-5c0d9e8f7a13");
    EXPECT_EQ(result.sekolahId, sekolahId);
    EXPECT_EQ(AppConfig(dm).schoolId(), sekolahId);
    EXPECT_TRUE(AppConfig(dm).active());
    EXPECT_EQ(readConfig(dm.Con1, ConfigKey::FirstYear), QStringLiteral("2019")); // the demo school's first year
    // The school accounts now open with the typed password: the operations without a login find it in the file.
    EXPECT_EQ(AppConfig(dm).schoolAccountPassword(), QStringLiteral("rahasia123"));

    // The student count is compared with itself, so any value passes, but a null count would make
    // the whole concatenation null and fail the test.
    EXPECT_EQ(one("select npsn || '|' || nama || '|' || kode_wilayah || '|' || telepon || '|' || kepsek || '|' || "
                  "jumlah_siswa from mst_sekolah where sekolah_id = '" +
                  sekolahId + "'"),
              QStringLiteral("20301234|SD Negeri 1 Contoh|016001|021-3456789|Sri Wahyuni, S.Pd.|") +
                  one("select jumlah_siswa from mst_sekolah"));
    EXPECT_EQ(one("select ks || '|' || bendahara || '|' || updater_id from sekolah_penjab"),
              QStringLiteral("Sri Wahyuni, S.Pd.|Agus Salim|") + sekolahId);
    EXPECT_GE(count("select count(*) from mst_wilayah where kode_wilayah = '016001'"), 1);
    // Region codes are stored trimmed, and at least one row has code 016001.
    EXPECT_EQ(count("select count(*) from mst_wilayah where length(kode_wilayah) <> length(trim(kode_wilayah))"), 0);

    // The user, linked to the school's institution with the role of this program, logs in with the password.
    EXPECT_EQ(one("select nama || '|' || alamat || '|' || kode_wilayah || '|' || tanggal_lahir || '|' || telepon || "
                  "'|' || password from pengguna"),
              "Budi Santoso|-|040300|1901-01-01|0812|" + Md5Hex("rahasia123"));
    // Exactly one chain from user to institution to role must exist, and the matching updater ids
    // tie the three rows to the same registration.
    EXPECT_EQ(count("select count(*) from pengguna p join instansi_pengguna ip on ip.pengguna_id = p.pengguna_id "
                    "join user_role ur on ur.instansi_pengguna_id = ip.instansi_pengguna_id "
                    "where ur.role_id = 'kG0LFX0OXEuso0DtvGmniw' and ip.jabatan_id = 10 "
                    "and p.updater_id = ur.updater_id and ip.updater_id = p.updater_id"),
              1);
    EXPECT_FALSE(dm.checkLogin("bendahara.satu@example.invalid", "rahasia123").isEmpty());
    // One changed character is refused, so the login checks the full password.
    EXPECT_TRUE(dm.checkLogin("bendahara.satu@example.invalid", "rahasia124").isEmpty());
}

// A user already active for the same NPSN stops the run at the user check. The register endpoint
// gets no request, the four tables stay empty and the file stays inactive.
TEST_F(FirstConfigurationTest, AnotherActiveUserStopsBeforeAnythingIsRegistered)
{
    openFreshYear(2022);
    const int registrations = server().requestCount("POST", "/api/users/register");
    // The pre-existing user is recorded too, so TearDown deactivates it for the next test.
    emails << "lama@example.invalid";
    ASSERT_EQ(server().adminWithInput({"user", "add", "--npsn", Npsn, "--email", "lama@example.invalid", "--name",
                                       "Lama", "--id", "0c6c2c3e-6a1c-4c8e-9d5e-2b1e8f3c4a51", "--password-stdin"},
                                      "rahasia999\n"),
              0);
    const auto result = run(input("baru@example.invalid"), 2022);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorCaption, QStringLiteral("Pengguna Error"));
    EXPECT_EQ(result.errorText, FirstConfiguration::ActiveUserText);
    EXPECT_EQ(result.statusText, QStringLiteral("terdapat pengguna aktif"));
    EXPECT_EQ(result.stepText, QStringLiteral("Registrasi Gagal....."));
    EXPECT_EQ(server().requestCount("POST", "/api/users/register"), registrations);
    for (const char* table : {"pengguna", "instansi_pengguna", "user_role", "mst_sekolah"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))), 0) << table;
    EXPECT_FALSE(AppConfig(dm).active());
}

// Active year 2018 lies before the school's first year 2019. The 2018 file is removed, and a 2019
// file with budget year 2019 is opened on Con1 instead.
TEST_F(FirstConfigurationTest, AnActiveYearBeforeTheSchoolsFirstYearMakesTheFileOfThatYear)
{
    // The demo school's years begin in 2019.
    openFreshYear(2018);
    const QString file2018 = AppPaths::dataFolder() + AppPaths::yearFileName(2018);
    const auto result = run(input("bendahara.dua@example.invalid"), 2018);
    ASSERT_TRUE(result.ok) << result.statusText.toStdString();
    EXPECT_EQ(result.getTahunMin, 2019);
    EXPECT_EQ(result.tahunSelect, 2019);
    EXPECT_TRUE(result.yearFileReplaced);
    EXPECT_FALSE(QFileInfo::exists(file2018));
    EXPECT_EQ(QFileInfo(dm.Con1.path()).fileName(), AppPaths::yearFileName(2019));
    EXPECT_EQ(AppConfig(dm).budgetYear(), 2019);
    EXPECT_TRUE(AppConfig(dm).active());
}

// A configured 2018 file must not be replaced. The run fails with "Error Sync : " before any user
// check request is sent, and the file remains.
TEST_F(FirstConfigurationTest, AConfiguredFileIsNeverDeletedForAnotherYear)
{
    const QString path = makeSchoolYearFile(AppPaths::dataFolder(), 2018);
    dm.openCon1(path);
    const int checks = server().requestCount("POST", "/api/users/check");
    const auto result = run(input("bendahara.tiga@example.invalid"), 2018);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.statusText.startsWith("Error Sync : ")) << result.statusText.toStdString();
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(server().requestCount("POST", "/api/users/check"), checks);
}

// When the year list fails, the active year 2022 serves as both the first year and the selection,
// and the run still succeeds.
TEST_F(FirstConfigurationTest, AFailingYearListLeavesTheActiveYear)
{
    openFreshYear(2022);
    server().setFault("/api/utils/listtahun", 500, "{\"Message\":\"down\"}");
    const auto result = run(input("bendahara.empat@example.invalid"), 2022);
    ASSERT_TRUE(result.ok) << result.statusText.toStdString();
    EXPECT_EQ(result.getTahunMin, 2022);
    EXPECT_EQ(result.tahunSelect, 2022);
    EXPECT_EQ(readConfig(dm.Con1, ConfigKey::FirstYear), QStringLiteral("2022"));
}

// A refused token stops before "Proses Registrasi". A register reply of "null" with status 200
// fails after the school's rows are saved but before any user row is written.
TEST_F(FirstConfigurationTest, ARefusedTokenOrRegistrationEndsWithTheFailureTexts)
{
    openFreshYear(2022);
    server().setFault("/token", 401, "{\"error\":\"invalid_grant\"}");
    auto result = run(input("bendahara.lima@example.invalid"), 2022);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.statusText.startsWith("Error Token Sync : ")) << result.statusText.toStdString();
    EXPECT_EQ(result.stepText, QStringLiteral("Registrasi Gagal....."));
    EXPECT_FALSE(recorder.events.contains("step Proses Registrasi ...."));

    server().clearFaults();
    server().setFault("/api/users/register", 200, "null");
    result = run(input("bendahara.lima@example.invalid"), 2022);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.statusText, QStringLiteral("Error Sync"));
    EXPECT_EQ(count("select count(*) from pengguna"), 0);
    EXPECT_EQ(count("select count(*) from mst_sekolah"), 1) << "the school's rows stay for another try";
    EXPECT_FALSE(AppConfig(dm).active());
}

// Length is checked first (at least 8 characters), then exact, case-sensitive equality. Both
// failures give the joined text, one failure gives its own text, and none gives an empty string.
TEST(FirstConfigurationPassword, TheRuleNamesWhatIsWrong)
{
    const struct
    {
        const char* password;
        const char* repeat;
        const char* text;
    } cases[] = {
        {"1234567", "1234567", "Panjang password Minimal 8 karakter"},
        {"1234567", "1234568", "Panjang password Minimal 8 karakter dan Ulangi Password Tidak Sama dengan Password!"},
        {"", "x", "Panjang password Minimal 8 karakter dan Ulangi Password Tidak Sama dengan Password!"},
        {"12345678", "12345679", "Password dan Ulangi Password Tidak Sama!"},
        {"Rahasia1", "rahasia1", "Password dan Ulangi Password Tidak Sama!"},
        {"12345678", "12345678", ""},
        {"sandi panjang sekali", "sandi panjang sekali", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FirstConfiguration::passwordError(c.password, c.repeat), QString::fromUtf8(c.text))
            << c.password << " / " << c.repeat;
}

// Reads a JSON array of numbers or numeric strings and returns the least. An empty array or empty
// text gives 0, and an object or a non-numeric string throws.
TEST(FirstConfigurationYears, TheSmallestYearOfTheList)
{
    EXPECT_EQ(FirstConfiguration::smallestYear("[2023,2021,2022]"), 2021);
    EXPECT_EQ(FirstConfiguration::smallestYear("[\"2024\",\"2022\"]"), 2022);
    EXPECT_EQ(FirstConfiguration::smallestYear("[]"), 0);
    EXPECT_EQ(FirstConfiguration::smallestYear(""), 0);
    EXPECT_THROW(FirstConfiguration::smallestYear("{\"tahun\":2021}"), std::exception);
    EXPECT_THROW(FirstConfiguration::smallestYear("[\"dua ribu\"]"), std::exception);
}

// The password rule runs before anything is sent: no token request, no observer event, and the
// text comes back in passwordError.
TEST_F(FirstConfigurationTest, AShortPasswordSendsNothing)
{
    openFreshYear(2022);
    const int tokens = server().requestCount("POST", "/token");
    const auto result = run({Npsn, "x@example.invalid", "X", "1234567", "1"}, 2022);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.passwordError, QStringLiteral("Panjang password Minimal 8 karakter"));
    EXPECT_EQ(server().requestCount("POST", "/token"), tokens);
    EXPECT_TRUE(recorder.events.isEmpty());
}

} // namespace
