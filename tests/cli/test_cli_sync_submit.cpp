// sync submit: a budget sent for approval from the command line against tolip-devserver.
#include "Builders.h"
#include "DbTestSupport.h"
#include "DevServerProcess.h"
#include "SchoolFixture.h"
#include "SubmittableBudget.h"
#include "TestSupport.h"
#include "core/Ids.h"
#include "db/AppConfig.h"
#include "db/Statement.h"
#include "db/TDM.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Each test gets a 2023 year file owned by the server's school, with one budget ready to submit;
// its id is kept in budget.
class CliSyncSubmitTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        makeSchoolYearFile(home(), 2023);
        const SchoolFixture school;
        static const int added =
            devServer().adminWithInput({"user", "add", "--npsn", school.npsn, "--email", school.email, "--name",
                                        "Bendahara", "--id", IdToGuidText(school.penggunaId), "--password-stdin"},
                                       "Sandi-Sekolah-1\n");
        (void)added; // a user added by another suite keeps working
        TDM dm;
        dm.openCon1(home() + "DUMAClient2023.db");
        ASSERT_TRUE(dm.setConfig(ConfigKey::SchoolAccountPassword, QStringLiteral("Sandi-Sekolah-1")));
        budget = writeSubmittableBudget(dm.Con1, devServer().dataFolder());
        Database store;
        store.open(devServer().dataFolder() + QStringLiteral("/devserver.db"), QString(), true);
        // The file belongs to the server's school: the server refuses rows of another one.
        const QString serverSchool =
            GuidTextToId(firstValue(store, "select sekolah_id from sekolah where npsn='" + school.npsn + "'"));
        for (const char* table : {"mst_sekolah", "sekolah_penjab", "anggaran", "rapbs"})
            dm.Con1.exec(QStringLiteral("update %1 set sekolah_id='%2'").arg(QLatin1String(table), serverSchool));
    }
    // Clearing here removes any fault left behind by a test that failed before it reached its own
    // clearing step.
    void TearDown() override
    {
        devServer().clearFaults();
        TolipTest::TearDown();
    }
    // Returns "-" while the budget has no submission date, and the date once it has one.
    QString submitted()
    {
        TDM dm;
        dm.openCon1(home() + "DUMAClient2023.db");
        return firstValue(dm.Con1,
                          "select ifnull(tanggal_pengajuan,'-') from anggaran where id_anggaran='" + budget + "'");
    }

    QString budget;
};

} // namespace

TEST_F(CliSyncSubmitTest, SendsTheBudgetOrFailsWithTheDetailAndLeavesItUnsubmitted)
{
    const QStringList at{"--server", devServer().url()};
    int status = -1;
    QByteArray errors;

    // A 200 answer whose body is "0" counts as a refused post. The command exits 1 with outcome
    // "failed", prints the result to standard error and leaves the date empty.
    devServer().setFault("/api/anggaran", 200, "0");
    QJsonObject r =
        QJsonDocument::fromJson(runCli(QStringList{"sync", "submit", "--budget", budget} + at, &status, &errors))
            .object();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(r["outcome"].toString(), QStringLiteral("failed"));
    EXPECT_TRUE(errors.contains("Post Anggaran Result = 0\n")) << errors.constData();
    EXPECT_EQ(submitted(), "-");

    // Once the fault is gone, the same budget is sent: exit 0, outcome "done", and a submission
    // date is written.
    devServer().clearFaults();
    r = QJsonDocument::fromJson(runCli(QStringList{"sync", "submit", "--budget", budget} + at, &status, &errors))
            .object();
    ASSERT_EQ(status, 0) << errors.constData();
    EXPECT_EQ(r["outcome"].toString(), QStringLiteral("done"));
    EXPECT_EQ(r["notice"].toString(), QStringLiteral("<b>Sync Data Berhasil</b>"));
    EXPECT_NE(submitted(), "-");

    // A submitted budget is no longer offered.
    runCli(QStringList{"sync", "submit", "--budget", budget} + at, &status, &errors);
    // A third run is refused because the budget now has a date and is no longer offered.
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(errors.contains("cannot be submitted")) << errors.constData();
}
