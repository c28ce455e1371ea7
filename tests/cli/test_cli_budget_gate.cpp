// tolip-cli's work-paper commands refuse what the work-paper window does not offer: exit status 1, the refusal's
// texts on standard error, and the year file as it was.
#include "Builders.h"
#include "DbTestSupport.h"
#include "MoneyTestSupport.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "db/Database.h"

namespace {

const QString Kinerja = QStringLiteral("KinerjaAAAAAAAAAAAAAAA");
const QString Reguler = QStringLiteral("RegulerAAAAAAAAAAAAAAA");

// Each test gets a fresh 2023 year file held open in db, with an app_config row bos_tambahan=ok
// inserted before any command runs.
class CliBudgetGateTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        makeSchoolYearFile(home(), 2023);
        db.open(home() + "DUMAClient2023.db", dbKey(), true);
        exec(db, QStringLiteral("insert into app_config (varName,varValue) values ('bos_tambahan','ok')"));
    }

    // Runs the command and expects a refusal naming text, with every table unchanged.
    void expectRefused(const QStringList& args, const QString& text)
    {
        SCOPED_TRACE(args.join(' ').toStdString());
        // The snapshot is taken before the command, so the comparison afterwards catches any
        // write, including one made before the refusal was printed.
        const QString before = dumpTables(db);
        int status = 0;
        QByteArray errors;
        runCli(args, &status, &errors);
        EXPECT_EQ(status, 1);
        // Only containment is checked, so the refusal may carry other lines, such as a caption,
        // around the expected text.
        EXPECT_TRUE(QString::fromUtf8(errors).contains(text)) << errors.toStdString();
        EXPECT_EQ(dumpTables(db), before);
    }

    // An approved Kinerja work paper with a booked cash book: 176 rows over three closed months.
    void bookedKinerja()
    {
        // Source 12 with one unit whose price equals the total of 45,000,000, active and approved
        // on 2023-02-01.
        BudgetRow()
            .id(Kinerja)
            .source(12)
            .volume(1)
            .total(rp(45000000))
            .unitPrice(rp(45000000))
            .active()
            .approve()
            .approvedOn("2023-02-01")
            .insert(db);
        QList<LedgerRow> rows;
        // The index is zero-padded to 12 digits, giving KasKinerja000000000000 through
        // KasKinerja000000000175; all 176 rows point at Kinerja and make up the 176 baris BKU
        // named by the reset plan.
        for (int i = 0; i < 176; ++i)
            rows << LedgerRow().id(QStringLiteral("KasKinerja%1").arg(i, 12, 10, QLatin1Char('0'))).budget(Kinerja);
        LedgerRow::insertAll(db, rows);
        // Periods 81, 82 and 83 each get a closing row of rp(10) and rp(0); these are the 3 bulan
        // aktivasi BKU in the plan.
        for (int period : {81, 82, 83})
            LedgerMonthRow().budget(Kinerja).period(period).closing(rp(10), rp(0)).insert(db);
    }

    Database db;
};

// Source 1 is refused outright and source 11 is refused because the stored paper is source 12.
// Source 12 without --yes still exits 1 and changes nothing, printing counts instead: 1 paper, 0
// details, 176 ledger rows, 3 months.
TEST_F(CliBudgetGateTest, ResetTakesOnlyAfirmasiOrKinerjaAndNamesWhatGoes)
{
    bookedKinerja();
    expectRefused({"budget", "reset", "--source", "1"}, "Reset hanya untuk kertas kerja BOSP Afirmasi / Kinerja");
    expectRefused({"budget", "reset", "--source", "11"}, "bersumber dana BOSP Kinerja, bukan BOSP Afirmasi");
    expectRefused({"budget", "reset", "--source", "12"},
                  "Yang akan dihapus: 1 kertas kerja, 0 rincian belanja, 0 rincian bulan, 176 baris BKU, "
                  "3 bulan aktivasi BKU");
    int status = 0;
    QByteArray errors;
    runCli({"budget", "reset", "--source", "12", "--yes"}, &status, &errors);
    EXPECT_EQ(status, 0) << errors.toStdString();
    // Only kas_umum rows with soft_delete=0 are counted, so rows marked deleted rather than
    // removed satisfy this check.
    EXPECT_EQ(firstValue(db, QStringLiteral("select count(1) from kas_umum where soft_delete=0")), QStringLiteral("0"));
}

TEST_F(CliBudgetGateTest, WorkPaperCommandsTheWindowDoesNotOffer)
{
    struct Case
    {
        const char* name;
        std::function<void(Database&)> rows;
        QStringList args;
        const char* text;
    };
    // Builds a row-inserting function for one case: the shared Reguler fields are set first, then
    // set may add or override fields, and every period in closed gets a zero closing row.
    const auto reguler = [](const std::function<void(BudgetRow&)>& set, QList<int> closed = {}) {
        return [set, closed](Database& d) {
            BudgetRow r;
            r.id(Reguler).source(1).volume(100).unitPrice(rp(900000)).total(rp(90000000)).active();
            set(r);
            r.insert(d);
            for (int period : closed)
                LedgerMonthRow().budget(Reguler).period(period).closing(rp(0), rp(0)).insert(d);
        };
    };
    const auto approved = [](BudgetRow& r) { r.submittedOn("2023-01-10").approve().approvedOn("2023-01-20"); };
    // The two revise cases differ only in period 88 being closed. With it closed, the call gets
    // past the August refusal and meets the one for missing --students and --pagu.
    const Case cases[] = {
        {"cancelling a shift already submitted",
         reguler([](BudgetRow& r) { r.revision(1).submittedOn("2023-03-01"); }),
         {"budget", "cancel-shift", "--source", "1"},
         "Pergeseran sudah diajukan ke server dan belum ditolak"},
        {"deleting during a pending shift",
         reguler([](BudgetRow& r) { r.revision(1); }),
         {"budget", "delete", "--source", "1"},
         "batalkan pergeseran terlebih dahulu"},
        {"a revision before August is closed",
         reguler(approved),
         {"budget", "revise", "--source", "1", "--students", "100", "--pagu", "90000000"},
         "Perubahan dapat dibuat setelah bulan Agustus ditutup"},
        {"a revision without students or ceiling",
         reguler(approved, {88}),
         {"budget", "revise", "--source", "1"},
         "Mohon maaf sekolah anda belum terdaftar di KEPMEN !!"},
        {"BOS Reguler without students",
         [](Database&) {},
         {"budget", "create", "--source", "1"},
         "Mohon maaf sekolah anda belum terdaftar di KEPMEN !!"},
        {"SiLPA BOS Reguler from 2023",
         [](Database&) {},
         {"budget", "create", "--source", "33", "--amount", "5"},
         "Kertas kerja SiLPA BOSP Reguler tidak dipakai pada tahun anggaran 2023"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // anggaran and aktivasi_bku are emptied before each case so it sees only its own rows;
        // kas_umum is left as it is because no case inserts into it.
        exec(db, QStringLiteral("delete from anggaran"));
        exec(db, QStringLiteral("delete from aktivasi_bku"));
        c.rows(db);
        expectRefused(c.args, QString::fromUtf8(c.text));
    }
}

} // namespace
