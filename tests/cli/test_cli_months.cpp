/*
 * Exercises tolip-cli's months commands: state, budgets, activate, close, send, request-delete and
 * check-delete. SetUp seeds a regular budget with one ledger month row. The first test reads the
 * month table offline; the second drives a full cycle against the shared tolip-devserver. The
 * commands print the month table, so monthState picks one month's state from these outputs. The
 * steps of the second test depend on their order, since each finds the months as the step before
 * left them.
 */
#include "Builders.h"
#include "DevServerProcess.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "core/Ids.h"
#include "db/AppConfig.h"
#include "db/Database.h"
#include "db/TDM.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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
        BudgetRow().id(CliBudget).source(1).active().submittedOn("2023-01-02").approvedOn("2023-01-05").insert(db);
        // The one ledger month row is opened and closed with zero amounts.
        LedgerMonthRow().budget(CliBudget).period(81).opening(Money(), Money()).closing(Money(), Money()).insert(db);
    }

    QByteArray run(const QStringList& args, int* status, QByteArray* errors = nullptr)
    {
        return runCli(args, status, errors);
    }
};

TEST_F(CliMonthsTest, StateListsTwelveMonthsAndTheCommandsOffered)
{
    int status = 0;
    const QJsonObject state =
        QJsonDocument::fromJson(run({"months", "state", "--budget", CliBudget}, &status)).object();
    ASSERT_EQ(status, 0);
    EXPECT_FALSE(state["frozen"].toBool());
    // The limit of 8 agrees with the shown flags checked below: the eighth month is shown and the
    // ninth is not.
    EXPECT_EQ(state["limit"].toInt(), 8);
    const QJsonArray months = state["months"].toArray();
    ASSERT_EQ(months.size(), 12);
    const QJsonObject jan = months[0].toObject();
    const QJsonObject feb = months[1].toObject();
    EXPECT_EQ(jan["state"].toString(), QStringLiteral("closed"));
    // A closed month is not enabled, while the not-active February is.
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
    EXPECT_EQ(budgets[0].toObject()["id_anggaran"].toString(), QString(CliBudget));

    // An unknown budget is a usage error with exit status 2.
    run({"months", "state", "--budget", "NONE"}, &status);
    EXPECT_EQ(status, 2);
}

// The closing and the send through tolip-devserver: a refused closing, a failed send undone, a send, and a
// month kept closed earlier sent afterwards.
TEST_F(CliMonthsTest, ActivateCloseAndSendAgainstTheServer)
{
    DevServerProcess& server = devServer();
    const SchoolFixture school;
    // The variable is static, so the user is added once per test process and the first result is
    // reused if the test runs again.
    static const int added =
        server.adminWithInput({"user", "add", "--npsn", school.npsn, "--email", school.email, "--name", "Bendahara",
                               "--id", IdToGuidText(school.penggunaId), "--password-stdin"},
                              "Sandi-Sekolah-1\n");
    ASSERT_EQ(added, 0);
    {
        TDM dm;
        dm.openCon1(home() + "DUMAClient2023.db");
        ASSERT_TRUE(dm.setConfig(ConfigKey::SchoolAccountPassword, QStringLiteral("Sandi-Sekolah-1")));
    }
    const QStringList at{"--server", server.url()};
    // month counts from 1 for January, so the array is read at month - 1.
    auto monthState = [](const QByteArray& out, int month) {
        return QJsonDocument::fromJson(out).object()["months"].toArray()[month - 1].toObject()["state"].toString();
    };
    int status = 0;
    QByteArray errors;
    QByteArray out = run(QStringList{"months", "activate", "--budget", CliBudget, "--month", "2"} + at, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(monthState(out, 2), QStringLiteral("open"));
    // March is refused while February is open and not yet closed.
    run(QStringList{"months", "activate", "--budget", CliBudget, "--month", "3"} + at, &status, &errors);
    EXPECT_EQ(status, 1) << "March waits for February";
    EXPECT_TRUE(errors.contains("Bulan Maret tidak dapat diaktifkan sekarang")) << errors.constData();

    run(QStringList{"months", "close", "--budget", CliBudget, "--month", "2", "--interest", "100"} + at, &status,
        &errors);
    EXPECT_EQ(status, 1);
    // Interest is refused while the bank balance is 0. startsWith checks that the dialog title
    // comes first, then the message.
    EXPECT_TRUE(errors.startsWith("Bunga Bank Input\nSaldo Bank anda Rp. 0,- ")) << errors.constData();

    // The final-post call answers 200 with body 0, which the CLI treats as a failed send. The exit
    // status 1 and February back at open show that the closing was rolled back.
    server.setFault("/api/sync/partialfinalbku", 200, "0");
    out = run(QStringList{"months", "close", "--budget", CliBudget, "--month", "2"} + at, &status, &errors);
    server.clearFaults();
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(errors.contains("Final Post BKU Gagal.....")) << errors.constData();
    EXPECT_TRUE(errors.contains("apakah akan dilanjutkan tanpa kirim BKU ?"));
    EXPECT_EQ(monthState(out, 2), QStringLiteral("open")) << "the closing is undone";

    server.setFault("/api/sync/partialfinalbku", 200, "0");
    // --keep-unsent answers the dialog's question with yes, so under the same fault February stays
    // closed though unsent.
    out = run(QStringList{"months", "close", "--budget", CliBudget, "--month", "2", "--keep-unsent"} + at, &status);
    server.clearFaults();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(monthState(out, 2), QStringLiteral("closed"));

    // Sending February also sends January, which was closed earlier, and leaves March not active.
    out = run(QStringList{"months", "send", "--budget", CliBudget, "--month", "2"} + at, &status, &errors);
    ASSERT_EQ(status, 0) << errors.constData();
    EXPECT_EQ(monthState(out, 1), QStringLiteral("sent"));
    EXPECT_EQ(monthState(out, 2), QStringLiteral("sent"));
    EXPECT_EQ(monthState(out, 3), QStringLiteral("not active"));

    // A deletion request of February on: refused without a reason, then filed; the fund source waits.
    run(QStringList{"months", "request-delete", "--budget", CliBudget, "--from", "2"} + at, &status, &errors);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(errors.startsWith("Pengajuan Hapus BKU\nAlasan belum diisi")) << errors.constData();
    // With a reason the request is filed and the budget reports frozen, which then blocks
    // activating March.
    out = run(QStringList{"months", "request-delete", "--budget", CliBudget, "--from", "2", "--reason", "Salah"} + at,
              &status, &errors);
    ASSERT_EQ(status, 0) << errors.constData();
    EXPECT_TRUE(QJsonDocument::fromJson(out).object()["frozen"].toBool());
    run(QStringList{"months", "activate", "--budget", CliBudget, "--month", "3"} + at, &status, &errors);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(errors.contains("Sumber dana ini dalam proses pengajuan hapus BKU"));

    QString requestId;
    {
        TDM dm;
        dm.openCon1(home() + "DUMAClient2023.db");
        // The filed request's id is read from the year file's config, because the server's
        // deletion command takes it.
        requestId = dm.getConfig(QStringLiteral("lock_bku_1"));
    }
    // The request is decided with status 1 on the server, and check-delete then reports it as
    // approved.
    ASSERT_EQ(server.admin({"deletion", "decide", IdToGuidText(requestId), "--status", "1"}), 0);
    out = run(QStringList{"months", "check-delete", "--budget", CliBudget} + at, &status, &errors);
    ASSERT_EQ(status, 0) << errors.constData();
    const QJsonObject checked = QJsonDocument::fromJson(out).object();
    EXPECT_EQ(checked["decisions"].toArray()[0].toObject()["decision"].toString(), QStringLiteral("approved"));
    EXPECT_FALSE(checked["frozen"].toBool());
    // After the approval January is open again and February is back at not active.
    EXPECT_EQ(monthState(out, 1), QStringLiteral("open")) << "January is open again";
    EXPECT_EQ(monthState(out, 2), QStringLiteral("not active"));
    // Closing January again with no fault set ends with it sent.
    out = run(QStringList{"months", "close", "--budget", CliBudget, "--month", "1", "--keep-unsent"} + at, &status);
    EXPECT_EQ(monthState(out, 1), QStringLiteral("sent")) << "closed again and sent";
}

} // namespace
