// sync full: the full synchronisation from the command line against tolip-devserver.
#include "DbTestSupport.h"
#include "DevServerProcess.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "core/Ids.h"
#include "db/AppConfig.h"
#include "db/Database.h"
#include "db/TDM.h"

namespace {

// Like the other server suites, each test gets a 2023 year file that holds the school account
// password and is rewritten to the server's school.
class CliSyncFullTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        makeSchoolYearFile(home(), 2023);
        const SchoolFixture school;
        // The static adds the user once per process, and its result is ignored.
        static const int added =
            devServer().adminWithInput({"user", "add", "--npsn", school.npsn, "--email", school.email, "--name",
                                        "Bendahara", "--id", IdToGuidText(school.penggunaId), "--password-stdin"},
                                       "Sandi-Sekolah-1\n");
        (void)added; // a user added by another suite keeps working
        TDM dm;
        dm.openCon1(home() + "DUMAClient2023.db");
        ASSERT_TRUE(dm.setConfig(ConfigKey::SchoolAccountPassword, QStringLiteral("Sandi-Sekolah-1")));
        // The file belongs to the server's school: the server refuses rows of another one, and a refused page
        // fails the run.
        Database store;
        store.open(devServer().dataFolder() + QStringLiteral("/devserver.db"), QString(), true);
        // The server stores the school id as GUID text; GuidTextToId turns it into the form the
        // year file's rows use.
        const QString serverSchool =
            GuidTextToId(firstValue(store, "select sekolah_id from sekolah where npsn='" + school.npsn + "'"));
        for (const char* table : {"mst_sekolah", "sekolah_penjab", "anggaran", "rapbs"})
            dm.Con1.exec(QStringLiteral("update %1 set sekolah_id='%2'").arg(QLatin1String(table), serverSchool));
    }
    // The fault set during the test is never cleared by the test itself, so clearing it here keeps
    // it out of later tests.
    void TearDown() override
    {
        devServer().clearFaults();
        TolipTest::TearDown();
    }
};

} // namespace

// On success every stage heading and the closing "Sync Data Berhasil" appear on standard output,
// together with a timing line per step.
TEST_F(CliSyncFullTest, PrintsEveryStepAndExitsZeroOnlyWhenEveryStepSucceeded)
{
    const QStringList at{"--server", devServer().url()};
    int status = -1;
    QByteArray errors;
    const QByteArray out = runCli(QStringList{"sync", "full"} + at, &status, &errors);
    EXPECT_EQ(status, 0) << errors.constData();
    for (const char* line : {"Sinkron Config ....\n", "Sinkron GTK ....\n", "Sinkron Data Init ....\n",
                             "Sinkron Selesai ....\n", "Sync Data Berhasil\n"})
        EXPECT_TRUE(out.contains(line)) << line << "\n" << out.constData();
    EXPECT_TRUE(out.contains("step ptk: ")) << "each step's time";

    // An empty 200 answer to the init request stops the run with exit 1. Both failure lines go to
    // standard error.
    devServer().setFault("/api/sync/init", 200, "");
    runCli(QStringList{"sync", "full"} + at, &status, &errors);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(errors.contains("Sync Gagal, Gagal Init\nSinkron Gagal..... <b>Gagal Init Sync</b>\n"))
        << errors.constData();
}
