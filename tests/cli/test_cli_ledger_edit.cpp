/*
 * Drives the tolip-cli "ledger transfer" and "ledger delete" commands on a 2023 year file,
 * checking both the JSON they print and the kas_umum rows they leave. SetUp makes two approved
 * budgets with March (period 83) activated on 1 March. Refusals exit with 1 and print the dialog's
 * message on standard error; usage errors exit with 2. A deletion takes two calls: without --yes
 * the command prints its questions and the rows it would mark, then exits 1. With --yes it
 * soft-deletes them.
 */
#include "Builders.h"
#include "DbTestSupport.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "db/Database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The second budget, of source 2. Its only row is a code 9 cash entry, so it has no bank balance
// to withdraw from.
const char* const CashOnly = "AnggaranCashAAAAAAAAAA";

// A 2023 year file whose budgets have March open: one with 5,000,000 in the bank and a receipt on the 20th,
// one with cash only.
class CliLedgerEditTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        makeSchoolYearFile(home(), 2023);
        Database db;
        db.open(path(), dbKey(), true);
        // Both budgets are active and approved, and each gets March activated on 1 March with zero
        // opening bank and cash.
        BudgetRow().id(CliBudget).source(1).active().approve().insert(db);
        BudgetRow().id(CashOnly).source(2).active().approve().insert(db);
        for (const char* budget : {CliBudget, CashOnly})
            LedgerMonthRow().budget(budget).period(83).activated("2023-03-01").opening(Money(), Money()).insert(db);
        // This code 8 opening row is the one the last test deletes with no questions and nothing
        // marked.
        LedgerRow()
            .id("OpenAAAAAAAAAAAAAAAAAA")
            .budget(CliBudget)
            .code(8)
            .date("2023-03-01")
            .amount(rp(5000000))
            .insert(db);
        // The receipt dated the 20th still counts toward a withdrawal dated the 10th: 5,000,000 +
        // 1,000,000 gives the 6,000,000 ceiling in the refusals.
        LedgerRow()
            .id("ReceiptAAAAAAAAAAAAAAA")
            .budget(CliBudget)
            .code(2)
            .date("2023-03-20")
            .created("2023-03-20 08:00:00")
            .amount(rp(1000000))
            .insert(db);
        LedgerRow()
            .id("CashAAAAAAAAAAAAAAAAAA")
            .budget(CashOnly)
            .code(9)
            .date("2023-03-01")
            .amount(rp(700000))
            .insert(db);
    }
    static Money rp(qint64 rupiah) { return Money::fromRupiah(rupiah); }
    QString path() const { return home() + "DUMAClient2023.db"; }
    // Returns the result rows as text, one per line, as the expected "8\n3\n12\n2" shows.
    QString query(const QString& sql)
    {
        Database db;
        db.open(path(), dbKey(), true);
        return queryRowsText(db, sql);
    }

    QByteArray run(const QStringList& args, int* status, QByteArray* errors = nullptr)
    {
        return runCli(args, status, errors);
    }
};

TEST_F(CliLedgerEditTest, RefusalsPrintTheDialogsMessageAndWriteNothing)
{
    // Each transfer case carries its expected exit code and a piece of standard error. The cases
    // are: a zero amount, a deposit with no cash, a withdrawal above 6,000,000, an April date
    // while March is the active month, a budget without bank balance, an unknown kind, and an
    // unknown budget.
    const struct
    {
        QStringList args;
        int status;
        const char* message;
    } cases[] = {
        {{"--budget", CliBudget, "--kind", "tarik", "--amount", "0"}, 1, "Transaksi Rp. 0 tidak dapat dilanjutkan"},
        {{"--budget", CliBudget, "--kind", "setor", "--amount", "10"},
         1,
         "Tidak dapat melakukan Setor Tunai, karena maximal Rp. 0,-"},
        {{"--budget", CliBudget, "--kind", "tarik", "--amount", "6000001", "--date", "2023-03-10"},
         1,
         "maximal Rp. 6.000.000"},
        {{"--budget", CliBudget, "--kind", "tarik", "--amount", "10", "--date", "2023-04-01"},
         1,
         "BKU bulan April tidak dapat diubah, bulan aktif BKU adalah Maret"},
        {{"--budget", CashOnly, "--kind", "tarik", "--amount", "10"},
         1,
         "Tidak dapat dipilih karena tidak ada saldo bank !!!"},
        {{"--budget", CliBudget, "--kind", "pinjam", "--amount", "10"}, 2, "--kind must be tarik or setor"},
        {{"--budget", "NoSuchBudget", "--kind", "tarik", "--amount", "10"}, 2, "NoSuchBudget"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        int status = 0;
        QByteArray err;
        run(QStringList{"ledger", "transfer"} + c.args, &status, &err);
        EXPECT_EQ(status, c.status);
        EXPECT_TRUE(err.contains(c.message)) << err.data();
    }
    // Only SetUp's three rows remain, so no refused call wrote anything.
    EXPECT_EQ(query("select count(*) from kas_umum"), QStringLiteral("3"));
}

TEST_F(CliLedgerEditTest, WithdrawalBookedReSortedAndDeletedAfterItsQuestions)
{
    int status = 0;
    // A withdrawal of 1,000,000 on 5 March writes a code 3 row numbered BBU01 and a code 12
    // counter row whose parent_id_kas_umum points at it.
    const QJsonObject written = QJsonDocument::fromJson(run({"ledger", "transfer", "--budget", CliBudget, "--kind",
                                                             "tarik", "--amount", "1000000", "--date", "2023-03-05"},
                                                            &status))
                                    .object();
    ASSERT_EQ(status, 0);
    const QJsonArray rows = written["rows"].toArray();
    ASSERT_EQ(rows.size(), 2);
    const QJsonObject transfer = rows[0].toObject(), counter = rows[1].toObject();
    EXPECT_EQ(transfer["id_ref_bku"].toInt(), 3);
    EXPECT_EQ(transfer["uraian"].toString(), QStringLiteral("Tarik Tunai"));
    EXPECT_EQ(transfer["no_bukti"].toString(), QStringLiteral("BBU01"));
    EXPECT_EQ(transfer["saldo"].toString(), QStringLiteral("1000000"));
    EXPECT_EQ(counter["id_ref_bku"].toInt(), 12);
    EXPECT_EQ(counter["uraian"].toString(), QStringLiteral("Pergeseran uang di Bank"));
    EXPECT_EQ(counter["parent_id_kas_umum"].toString(), transfer["id_kas_umum"].toString());
    EXPECT_TRUE(written["re_sorted"].toBool());
    // The new rows dated the 5th now sit between the opening row of the 1st and the receipt of the
    // 20th in rowid order, although the receipt was inserted first. This is the re-sort the output
    // reports.
    EXPECT_EQ(query("select id_ref_bku from kas_umum where id_anggaran='AnggaranRegAAAAAAAAAAA' order by rowid"),
              QStringLiteral("8\n3\n12\n2"));

    const QString id = transfer["id_kas_umum"].toString();
    // Without --yes the command exits 1, lists two questions and both rows it would mark, and
    // marks nothing.
    const QJsonObject asked = QJsonDocument::fromJson(run({"ledger", "delete", "--row", id}, &status)).object();
    EXPECT_EQ(status, 1);
    const QJsonArray questions = asked["questions"].toArray();
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions[0].toObject()["caption"].toString(), QStringLiteral("Warning"));
    EXPECT_EQ(questions[1].toObject()["text"].toString(), QStringLiteral("Konfirmasi Hapus Tarik Tunai ?"));
    EXPECT_EQ(asked["kas_umum"].toArray().size(), 2);
    EXPECT_EQ(query("select count(*) from kas_umum where soft_delete=1"), QStringLiteral("0"));

    // With --yes the transfer and its counter row are soft-deleted together.
    const QJsonObject done = QJsonDocument::fromJson(run({"ledger", "delete", "--row", id, "--yes"}, &status)).object();
    ASSERT_EQ(status, 0);
    EXPECT_EQ(done["marked"].toInt(), 2);
    EXPECT_EQ(query("select id_ref_bku from kas_umum where soft_delete=1 order by id_ref_bku"),
              QStringLiteral("3\n12"));

    // An opening row asks nothing and marks nothing; an unknown row is a usage error.
    const QJsonObject opening =
        QJsonDocument::fromJson(run({"ledger", "delete", "--row", "OpenAAAAAAAAAAAAAAAAAA"}, &status)).object();
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(opening["questions"].toArray().isEmpty());
    EXPECT_EQ(opening["marked"].toInt(), 0);
    run({"ledger", "delete", "--row", "NoSuchRow"}, &status);
    EXPECT_EQ(status, 2);
}

} // namespace
