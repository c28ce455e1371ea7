#include "Builders.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "db/Database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// A 2023 year file with an approved regular budget whose January is closed and whose February is not active.
class CliMonthsTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        makeSchoolYearFile(home(), 2023);
        Database db;
        db.open(home() + "DUMAClient2023.db", dbKey(), true);
        BudgetRow().id("REG").source(1).active().submittedOn("2023-01-02").approvedOn("2023-01-05").insert(db);
        LedgerMonthRow().budget("REG").period(81).opening(Money(), Money()).closing(Money(), Money()).insert(db);
    }

    QByteArray run(const QStringList& args, int* status)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TOLIP_INSTALL_DIR", installDir());
        p.setProcessEnvironment(env);
        p.start(installDir() + "tolip-cli", QStringList{"--data-dir", home(), "--year", "2023"} + args);
        p.waitForFinished(60000);
        *status = p.exitCode();
        return p.readAllStandardOutput();
    }
};

TEST_F(CliMonthsTest, StateListsTwelveMonthsAndTheCommandsOffered)
{
    int status = 0;
    const QJsonObject state = QJsonDocument::fromJson(run({"months", "state", "--budget", "REG"}, &status)).object();
    ASSERT_EQ(status, 0);
    EXPECT_FALSE(state["frozen"].toBool());
    EXPECT_EQ(state["limit"].toInt(), 8);
    const QJsonArray months = state["months"].toArray();
    ASSERT_EQ(months.size(), 12);
    const QJsonObject jan = months[0].toObject();
    const QJsonObject feb = months[1].toObject();
    EXPECT_EQ(jan["state"].toString(), QStringLiteral("closed"));
    EXPECT_FALSE(jan["enabled"].toBool());
    EXPECT_EQ(feb["name"].toString(), QStringLiteral("Februari"));
    EXPECT_EQ(feb["state"].toString(), QStringLiteral("not active"));
    EXPECT_TRUE(feb["enabled"].toBool());
    EXPECT_EQ(feb["image"].toString(), QStringLiteral("inactive"));
    EXPECT_TRUE(months[7].toObject()["shown"].toBool());
    EXPECT_FALSE(months[8].toObject()["shown"].toBool()); // September belongs to the amended budget
    QStringList commands;
    for (const QJsonValue& c : state["commands"].toArray())
        commands << c.toObject()["command"].toString();
    EXPECT_EQ(commands, QStringList({"Pengajuan Hapus BKU", "Penerimaan Transfer", "Cetak SPTMH"}));

    const QJsonArray budgets = QJsonDocument::fromJson(run({"months", "budgets"}, &status)).array();
    ASSERT_EQ(status, 0);
    ASSERT_EQ(budgets.size(), 1);
    EXPECT_EQ(budgets[0].toObject()["id_anggaran"].toString(), QStringLiteral("REG"));

    run({"months", "state", "--budget", "NONE"}, &status);
    EXPECT_EQ(status, 2);
}

} // namespace
