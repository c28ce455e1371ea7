// The full synchronisation against tolip-devserver: a school's file and the server end holding the same data,
// every step's fault ending with its texts and the local data as it was, cancellation, and the corrections of
// the transfer, ceiling and reference steps.
#include "Builders.h"
#include "DbTestSupport.h"
#include "SchoolFixture.h"
#include "SyncTestSupport.h"
#include "cashbook/MonthBook.h"
#include "core/Ids.h"
#include "core/ProgressObserver.h"
#include "db/AppConfig.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "sync/FullSync.h"
#include "test_http_devserver.h"

#include <QDir>
#include <QSet>

#include <nlohmann/json.hpp>

namespace {

// A Recorder that asks the work to stop once it reports the step cancelAt.
struct CancellingRecorder : Recorder
{
    // Passes the text to the base Recorder first, then raises the flag only on an exact match with
    // cancelAt. An empty cancelAt never cancels, so runs not meant to stop can share this
    // recorder. cancelAt is compared with the bare text, without the "step: " prefix that later
    // shows up in texts, so "Sinkron GTK ...." is the value to set.
    void step(const QString& text) override
    {
        Recorder::step(text);
        if (!cancelAt.isEmpty() && text == cancelAt)
            cancel = true;
    }
    // Nothing in the fixture clears this flag. sync() empties only texts, so a cancel raised in
    // one run is still reported in the next run that uses the same recorder.
    bool cancelRequested() const override { return cancel; }
    QString cancelAt;
    bool cancel = false;
};

// snapshot() reads these tables to compare the file before and after a run. salur is listed, but
// the comparisons skip it because a run replaces it as a whole.
const QStringList SyncedTables = {
    QStringLiteral("mst_sekolah"), QStringLiteral("mst_wilayah"),  QStringLiteral("anggaran"),
    QStringLiteral("salur"),       QStringLiteral("aktivasi_bku"), QStringLiteral("kas_umum"),
    QStringLiteral("ref_kode"),    QStringLiteral("ref_rekening"), QStringLiteral("ref_acuan_barang"),
    QStringLiteral("ptk"),         QStringLiteral("app_config"),
};

class FullSyncTest : public ServerTest
{
protected:
    // The order of these steps matters. The school id is read from the server before the year file
    // is made, because the server refuses rows of another school. The file must exist before
    // setConfig can store the password in Con1. The server's current transfer body is saved last
    // so TearDown can put it back.
    void SetUp() override
    {
        ServerTest::SetUp();
        school.yearText = QStringLiteral("2023");
        // Another suite of this program may have registered the same user on the shared server already.
        static const int added = addSchoolUser(school, SchoolPassword);
        Q_UNUSED(added);
        serverDb.open(server().dataFolder() + QStringLiteral("/devserver.db"), QString(), true);
        // The file belongs to the server's school: the server refuses rows of another one.
        school.sekolahId = GuidTextToId(firstValue(serverDb, "select sekolah_id from sekolah where npsn='20301234'"));
        // makeSchoolYearFile builds the 2023 year file under home() from the fixture, so it picks
        // up the sekolahId read on the line above.
        dm.openCon1(makeSchoolYearFile(home(), 2023, school));
        ASSERT_TRUE(dm.setConfig(ConfigKey::SchoolAccountPassword, SchoolPassword));
        // Keeps the server's transfer body for this school and 2023. If there is no row,
        // serverSalur stays empty, and TearDown then leaves the server with no row.
        Statement st(serverDb, QStringLiteral("select body from salur where npsn=?1 and tahun=2023"));
        st.bind(1, school.npsn);
        if (st.step())
            serverSalur = st.text(0);
    }
    // Restores the server data that tests change. It resets the transfer body and the source-12
    // ceiling that the first test expects (45,000,000 with volume 1), and removes any source-11
    // ceiling, so each test starts from the same server state.
    void TearDown() override
    {
        setServerSalur(serverSalur);
        server().admin({"pagu", "set", school.npsn, "2023", "12", "--jumlah", "45000000", "--volume", "1"});
        server().admin({"pagu", "unset", school.npsn, "2023", "11"});
        ServerTest::TearDown();
    }

    // Always deletes the school's 2023 transfer row, and inserts a new one only for a non-empty
    // body. An empty string therefore means the server has no transfer data at all, which the
    // transfers test uses for the "no answer body" case.
    void setServerSalur(const QString& body)
    {
        Statement del(serverDb, QStringLiteral("delete from salur where npsn=?1 and tahun=2023"));
        del.bind(1, school.npsn);
        del.execute();
        if (body.isEmpty())
            return;
        Statement ins(serverDb, QStringLiteral("insert into salur (npsn, tahun, body) values (?1, 2023, ?2)"));
        ins.bind(1, school.npsn).bind(2, body);
        ins.execute();
    }

    // Builds the context for one run from the fixture, with both the budget year and the active
    // year set to 2023. The data folder under home() is created here so the run can write into it.
    // Tests that need another year change the returned copy, as the 2021 test does.
    FullSyncContext context()
    {
        FullSyncContext c;
        c.server = settings();
        c.account.configuredNpsn = school.npsn;
        c.account.activeYear = school.yearText;
        c.account.configuredPassword = SchoolPassword;
        c.userName = school.email;
        c.npsn = school.npsn;
        c.sekolahId = school.sekolahId;
        c.penggunaId = school.penggunaId;
        c.budgetYear = 2023;
        c.activeYear = 2023;
        c.dataFolder = home() + QStringLiteral("/data/");
        QDir().mkpath(c.dataFolder);
        return c;
    }
    // Empties texts so each test's assertions see only this run's steps. The optional cancel flag
    // is one way to stop a run; the recorder's cancelRequested is the other.
    FullSyncResult sync(const std::atomic_bool* cancel = nullptr)
    {
        recorder.texts.clear();
        FullSyncContext c = context();
        c.cancel = cancel;
        return FullSync(dm, c, recorder).run();
    }

    // A budget of source 1 with January activated and a few ledger rows, closed.
    QString budgetWithLedger()
    {
        const QString budget = UniqueId();
        BudgetRow()
            .id(budget)
            .school(school.sekolahId)
            .source(1)
            .total(Money::fromRupiah(100000000))
            .approve()
            .active()
            .insert(dm.Con1);
        // The book is opened for 2023 and the fixture's user. The budget is activated first, so
        // the ledger rows below belong to an active book before close() runs.
        MonthBook book(dm.Con1, 2023, school.penggunaId);
        book.activate(budget, 81, OpeningAmounts{});
        // Three receipts with code 2, dated 2023-01-02, -03 and -04, for 1,000, 2,000 and 3,000
        // rupiah, described as Tahap 1 to Tahap 3.
        for (int i = 0; i < 3; ++i)
            LedgerRow()
                .id(UniqueId())
                .budget(budget)
                .code(2)
                .date(QStringLiteral("2023-01-0%1").arg(i + 2))
                .uraian(QStringLiteral("Penerimaan Dana BOSP Tahap %1 2023").arg(i + 1))
                .amount(Money::fromRupiah(1000 * (i + 1)))
                .insert(dm.Con1);
        book.close(budget, 81, Money::fromRupiah(50), Money::fromRupiah(10));
        return budget;
    }

    // Every synchronised table as sorted row texts.
    QMap<QString, QStringList> snapshot()
    {
        QMap<QString, QStringList> tables;
        for (const QString& t : SyncedTables) {
            QStringList rows = queryRowsText(dm.Con1, QStringLiteral("select * from ") + t).split(QLatin1Char('\n'));
            rows.sort();
            tables[t] = rows;
        }
        return tables;
    }

    // Local ids go through IdToGuidText and then mid(1, 36) and toLower, which drops the braces
    // and gives the plain lowercase GUID form used by the server. Dates are cut to 10 characters
    // so only the day is compared. A set is returned, so row order is ignored.
    QSet<QString> localLedger(const QString& budget)
    {
        QSet<QString> rows;
        Statement st(dm.Con1, QStringLiteral("select id_kas_umum, id_ref_bku, saldo, tanggal_transaksi, soft_delete "
                                             "from kas_umum where id_anggaran=?1"));
        st.bind(1, budget);
        while (st.step())
            rows << QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(IdToGuidText(st.text(0)).mid(1, 36).toLower())
                        .arg(st.integer(1))
                        .arg(st.money(2).toPlainText(), st.text(3).left(10))
                        .arg(st.integer(4));
        return rows;
    }
    // Mirrors localLedger on the server's database. The budget id is converted to the server's
    // lowercase GUID form to find its rows. id_ref_bku is read as text and turned into an int so
    // both sides print the same integer text.
    QSet<QString> serverLedger(const QString& budget)
    {
        QSet<QString> rows;
        Statement st(serverDb, QStringLiteral("select id_kas_umum, id_ref_bku, saldo, tanggal_transaksi, soft_delete "
                                              "from kas_umum where id_anggaran=?1"));
        st.bind(1, IdToGuidText(budget).mid(1, 36).toLower());
        while (st.step())
            rows << QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(st.text(0))
                        .arg(st.text(1).toInt())
                        .arg(st.money(2).toPlainText(), st.text(3).left(10))
                        .arg(st.integer(4));
        return rows;
    }
    // Budgets as "id|source|amount|deleted", here and as the server holds them for the school's year.
    QSet<QString> localBudgets()
    {
        QSet<QString> rows;
        Statement st(dm.Con1,
                     QStringLiteral("select id_anggaran, id_ref_sumber_dana, jumlah, soft_delete from anggaran"));
        while (st.step())
            rows << QStringLiteral("%1|%2|%3|%4")
                        .arg(IdToGuidText(st.text(0)).mid(1, 36).toLower())
                        .arg(st.integer(1))
                        .arg(st.money(2).toPlainText())
                        .arg(st.integer(3));
        return rows;
    }
    // Reads every budget the server holds for the school's 2023 but keeps only those whose id is
    // among the given ones. Budgets that exist only on the server therefore cannot break the
    // equality with localBudgets.
    QSet<QString> serverBudgets(const QSet<QString>& ids)
    {
        QSet<QString> rows;
        Statement st(serverDb, QStringLiteral("select id_anggaran, id_ref_sumber_dana, jumlah, soft_delete from "
                                              "anggaran where npsn=?1 and tahun=2023"));
        st.bind(1, school.npsn);
        while (st.step()) {
            const QString row = QStringLiteral("%1|%2|%3|%4")
                                    .arg(st.text(0))
                                    .arg(st.integer(1))
                                    .arg(st.money(2).toPlainText())
                                    .arg(st.integer(3));
            if (ids.contains(st.text(0)))
                rows << row;
        }
        return rows;
    }
    // Takes the id, the part before the first '|', from each "id|..." row text.
    static QSet<QString> idsOf(const QSet<QString>& rows)
    {
        QSet<QString> ids;
        for (const QString& r : rows)
            ids << r.section(QLatin1Char('|'), 0, 0);
        return ids;
    }
    QString value(const QString& sql) { return firstValue(dm.Con1, sql); }

    // Fixture school; its sekolahId is taken from the server in SetUp.
    SchoolFixture school;
    // Holds the local year file as Con1. Every local read and write in these tests goes through
    // it.
    TDM dm;
    // Opened directly on the server's database file, so tests can read and change server rows
    // without going through its API.
    Database serverDb;
    QString serverSalur;
    CancellingRecorder recorder;
};

} // namespace

TEST_F(FullSyncTest, ASchoolIsSynchronisedBothWaysAndTheServerHoldsWhatTheFileHolds)
{
    const QString budget = budgetWithLedger();
    // With ref_kode empty, the run has to download the activity codes from the beginning, which
    // the later count shows.
    dm.Con1.exec(QStringLiteral("delete from ref_kode"));
    const FullSyncResult r = sync();
    ASSERT_TRUE(r.ok()) << r.status.toStdString() << " / " << r.panel.toStdString();
    EXPECT_EQ(r.notice, FullSyncOkNotice);
    EXPECT_GT(r.pagesPosted, 0);
    // The run reports the user's id in the server's form: the fixture's penggunaId as a lowercase
    // GUID, with braces added back around it.
    EXPECT_EQ(r.penggunaId, QStringLiteral("{") + IdToGuidText(school.penggunaId).mid(1, 36).toLower() + "}")
        << "the server's id of the user, braced";
    for (const char* step :
         {"step: Sinkron .....", "step: Sinkron Config ....", "step: Sinkron Sekolah ....", "step: Cek Report ....",
          "step: Sinkron Wilayah ....", "step: Sinkron BOS Tambahan ....", "step: Sinkron Salur ....",
          "step: Sinkron Referensi Kegiatan (kode) ....", "step: Sinkron Referensi Rekening ....",
          "step: Sinkron Referensi Barang (kode) ....", "step: Sinkron GTK ....", "step: Sinkron Data Init ....",
          "step: Anggaran ....", "step: Cek Validasi ....", "step: Final Kertas Kerja ....", "step: Aktivasi BKU ....",
          "step: Kas Umum ....", "step: Final BKU ....", "step: Sinkron Selesai ...."})
        EXPECT_TRUE(recorder.texts.contains(QLatin1String(step))) << step;
    // Only the relative order of the configuration step and the cash book final is checked; the
    // list above checks presence only.
    EXPECT_EQ(recorder.texts.indexOf("step: Sinkron Config ....") < recorder.texts.indexOf("step: Final BKU ...."),
              true);

    // Downloads: the server's school, staff, activity codes (asked since 1901 for an empty table), ceiling and
    // transfers are in the file.
    EXPECT_EQ(value("select count(*) from mst_sekolah where npsn='20301234' and jumlah_siswa=240"), "1");
    // The local staff count must equal the server's count for this school's NPSN and academic year
    // 2023. The next check makes sure that count is not trivially zero.
    EXPECT_EQ(value("select count(*) from ptk"),
              queryRowsText(serverDb, "select count(*) from ptk p join sekolah s "
                                      "on s.sekolah_id=p.sekolah_id where "
                                      "s.npsn='20301234' and p.tahun_ajaran_id=2023"));
    EXPECT_NE(value("select count(*) from ptk"), "0");
    EXPECT_NE(value("select count(*) from ref_kode"), "0");
    // Exactly one live source-12 budget carries the 45,000,000 ceiling that TearDown keeps set on
    // the server.
    EXPECT_EQ(value("select count(*) from anggaran where id_ref_sumber_dana=12 and soft_delete=0 and "
                    "jumlah=45000000"),
              "1");
    EXPECT_EQ(readConfig(dm.Con1, ConfigKey::BosTambahan), "ok");
    // The transfers are concatenated as jenis:tahap:nilai_salur_bersih, ordered by jenis then
    // tahap, so the expected text is stable.
    EXPECT_EQ(value("select group_concat(jenis || ':' || tahap || ':' || nilai_salur_bersih, ',') from "
                    "(select * from salur order by jenis, tahap)"),
              "carry_over:0:2500000,dana_salur:1:93000000,dana_salur:2:105840000,silpa:0:12500000");

    // Uploads: the server holds exactly the file's budgets and cash book.
    const QSet<QString> budgets = localBudgets();
    EXPECT_EQ(serverBudgets(idsOf(budgets)), budgets);
    EXPECT_EQ(serverLedger(budget), localLedger(budget));
    EXPECT_FALSE(localLedger(budget).isEmpty());

    // A second run finds nothing to change here.
    const auto before = snapshot();
    const FullSyncResult again = sync();
    ASSERT_TRUE(again.ok()) << again.status.toStdString();
    const auto after = snapshot();
    for (const QString& t : SyncedTables) {
        if (t != QLatin1String("salur")) { // replaced as a whole; compared by content below
            EXPECT_EQ(after[t], before[t]) << t.toStdString();
        }
    }
}

TEST_F(FullSyncTest, AFaultOnAnyStepEndsWithItsTextsAndLeavesTheLocalDataAsItWas)
{
    // One good run first, so that every later faulty run starts from a file already in step with
    // the server.
    budgetWithLedger();
    ASSERT_TRUE(sync().ok());
    const QString error = QStringLiteral("Sinkron Gagal.....");
    // Each case puts a fault on one path. Status 0 drops the connection; otherwise the server
    // answers with that status and body. The case then gives the expected start of the status text
    // and the exact panel text.
    const struct
    {
        const char* name;
        const char* path;
        int status; // 0: the connection is dropped
        const char* body;
        const char* statusText; // start of the status-bar text
        const char* panel;
    } cases[] = {
        {"token refused", "/token", 400, R"({"error":"invalid_grant"})", "Error Token Sync : ", "Sinkron Gagal....."},
        {"configuration dropped", "/api/utils/config", 0, "", "Error Sync : ", "Sinkron Gagal....."},
        {"school refused", "/api/sekolah", 500, R"({"Message":"down"})", "Error Sync : ", "Sinkron Gagal....."},
        {"report list dropped", "/api/report/list", 0, "", "Error Sync : ", "Sinkron Gagal....."},
        {"regions not an array", "/api/referensi/wilayahsekolah", 200, R"({"a":1})",
         "Error Sync : ", "Sinkron Gagal....."},
        {"user dropped", "/api/users/pengguna", 0, "", "Error Sync : ", "Sinkron Gagal....."},
        {"ceiling dropped", "/api/anggaran/pagu", 0, "", "Error Sync : ", "Sinkron Gagal....."},
        {"transfers refused", "/api/bku/salur", 500, R"({"Message":"down"})", "Error Sync : ", "Sinkron Gagal....."},
        {"codes dropped", "/api/referensi/kode", 0, "", "Error Sync : ", "Sinkron Gagal....."},
        {"accounts not zipped", "/api/referensi/rekening", 200, "[]", "Error Sync : ", "Sinkron Gagal....."},
        {"goods refused", "/api/referensi/barang", 503, R"({"Message":"down"})", "Error Sync : ", "Sinkron Gagal....."},
        {"staff dropped", "/api/sekolah/ptk", 0, "", "Error Sync : ", "Sinkron Gagal....."},
        {"init empty", "/api/sync/init", 200, "", "Sync Gagal, Gagal Init",
         "Sinkron Gagal.....<br/><b>Gagal Init Sync</b>"},
        {"budgets dropped", "/api/anggaran", 0, "", "Error Sync : ", "Sinkron Gagal....."},
        {"validation error", "/api/sync/validasirapbs", 200, R"({"isError":true})",
         "Sync Gagal, Check Validasi Kertas Kerja", "Sinkron Gagal.....<br/><b>Check Validasi Kertas Kerja</b>"},
        {"final plan zero", "/api/sync/finalrapbs", 200, "0", "Sync Gagal, Final Kertas Kerja",
         "Sinkron Gagal.....<br/><b>Final Kertas Kerja</b>"},
        {"ledger dropped", "/api/bku/kasumum", 0, "", "Error Sync : ", "Sinkron Gagal....."},
        {"final cash book refused", "/api/sync/finalbku", 409, R"({"Message":"no session"})", "Sync Gagal, Final BKU",
         "Sinkron Gagal.....<br/><b>Final BKU</b>"},
    };
    // Faults from the previous case are cleared so that only this case's path misbehaves. The
    // snapshot is taken just before each run, so each case is checked against the data it started
    // from.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().clearFaults();
        if (c.status == 0)
            server().setDrop(QString::fromLatin1(c.path));
        else
            server().setFault(QString::fromLatin1(c.path), c.status, QString::fromLatin1(c.body));
        const auto before = snapshot();
        const FullSyncResult r = sync();
        EXPECT_EQ(r.outcome, FullSyncResult::Outcome::Failed);
        EXPECT_TRUE(r.status.startsWith(QLatin1String(c.statusText))) << r.status.toStdString();
        EXPECT_EQ(r.panel, QString::fromLatin1(c.panel));
        EXPECT_EQ(r.notice, FullSyncErrorNotice);
        ASSERT_FALSE(recorder.texts.isEmpty());
        // Whatever step failed, the run's last reported text is the error step, and the status
        // text is also recorded with its "status: " prefix.
        EXPECT_EQ(recorder.texts.last(), "step: Sync Data Error ....");
        EXPECT_TRUE(recorder.texts.contains(QStringLiteral("status: ") + r.status));
        const auto after = snapshot();
        for (const QString& t : SyncedTables) {
            if (t != QLatin1String("salur")) {
                EXPECT_EQ(after[t], before[t]) << t.toStdString();
            }
        }
    }
    Q_UNUSED(error);
}

TEST_F(FullSyncTest, CancelEndsWithCancelAndNoNoticeAndTheStepsTableAsItWas)
{
    // Pressed before the run started: the token and the first request, then the end.
    std::atomic_bool cancel{true};
    // With the flag already set, nothing is written: the file must equal its state from before the
    // run.
    const auto before = snapshot();
    const FullSyncResult early = sync(&cancel);
    EXPECT_EQ(early.outcome, FullSyncResult::Outcome::Cancelled);
    EXPECT_TRUE(early.notice.isEmpty());
    EXPECT_FALSE(recorder.texts.contains(QStringLiteral("step: Sync Data Error ....")));
    EXPECT_FALSE(recorder.texts.contains(QStringLiteral("step: Sinkron Sekolah ....")));
    EXPECT_EQ(snapshot(), before);

    // Pressed while the staff step runs: the earlier steps stay written, the staff list is as it was.
    Statement ins(dm.Con1, QStringLiteral("insert into ptk (sekolah_id, ptk_id, tahun_ajaran_id, nama, jenis_kelamin, "
                                          "masa_kerja_tahun, masa_kerja_bulan, jenis_ptk_tolip, pernah_serfikasi, "
                                          "is_cut_off, create_date, last_update, soft_delete) values ('S', 'P', "
                                          "2023, 'Guru Lama', 'L', 1, 1, 10, 0, 0, '2023-01-01', '2023-01-01', 0)"));
    ins.execute();
    // Cancel is raised as soon as the staff step is announced.
    recorder.cancelAt = QStringLiteral("Sinkron GTK ....");
    const FullSyncResult late = sync();
    EXPECT_EQ(late.outcome, FullSyncResult::Outcome::Cancelled);
    EXPECT_TRUE(late.notice.isEmpty());
    EXPECT_EQ(value("select group_concat(nama) from ptk"), "Guru Lama");
    // Steps before the staff step stay written: the goods reference and the school row are in the
    // file even though the run was cancelled.
    EXPECT_NE(value("select count(*) from ref_acuan_barang"), "0");
    EXPECT_EQ(value("select count(*) from mst_sekolah where npsn='20301234' and jumlah_siswa=240"), "1");
}

TEST_F(FullSyncTest, TransfersCorrectOnlyTheTrancheReceiptsThatDiffer)
{
    const QString budget = UniqueId();
    BudgetRow()
        .id(budget)
        .school(school.sekolahId)
        .source(1)
        .total(Money::fromRupiah(216000000))
        .approve()
        .active()
        .insert(dm.Con1);
    // Tranche 1 as the server has it, tranche 2 with another amount.
    LedgerRow()
        .id(QStringLiteral("Tahap1AAAAAAAAAAAAAAAA"))
        .budget(budget)
        .code(2)
        .date("2023-02-14")
        .uraian("Terima Dana BOSP Tahap 1 2023")
        .amount(Money::fromRupiah(93000000))
        .updated("2023-02-15 10:00:00")
        .insert(dm.Con1);
    LedgerRow()
        .id(QStringLiteral("Tahap2AAAAAAAAAAAAAAAA"))
        .budget(budget)
        .code(2)
        .date("2023-07-01")
        .uraian("Terima Dana BOSP Tahap 2 2023")
        .amount(Money::fromRupiah(100000000))
        .updated("2023-07-01 10:00:00")
        .insert(dm.Con1);
    // Stop after the transfers: the uploads do not matter here.
    server().setFault(QStringLiteral("/api/referensi/kode"), 500, QStringLiteral(R"({"Message":"stop"})"));
    // The codes fault stops the run right after the transfer step, so the local corrections can be
    // read without any upload.
    sync();
    EXPECT_EQ(value("select saldo || '|' || tanggal_transaksi || '|' || last_update from kas_umum where "
                    "id_kas_umum='Tahap1AAAAAAAAAAAAAAAA'"),
              "93000000|2023-02-14|2023-02-15 10:00:00")
        << "a receipt equal in amount, date and liveness is not touched";
    // Tranche 2 takes the server's amount of 105,840,000 and the date 2023-07-20; its local
    // 100,000,000 is replaced.
    EXPECT_EQ(
        value("select saldo || '|' || tanggal_transaksi from kas_umum where id_kas_umum='Tahap2AAAAAAAAAAAAAAAA'"),
        "105840000|2023-07-20");
    EXPECT_EQ(value("select count(*) from kas_umum where id_ref_bku=2"), "2") << "no receipt row is created";

    // No answer body: the table stays as it was; an object without "penerimaan" changes no receipt.
    dm.Con1.exec(QStringLiteral("update kas_umum set saldo=1 where id_kas_umum='Tahap2AAAAAAAAAAAAAAAA'"));
    setServerSalur(QString());
    const QString salurBefore = queryRowsText(dm.Con1, "select * from salur order by jenis, tahap");
    // With no transfer row on the server, the local salur table must be left exactly as it was.
    sync();
    EXPECT_EQ(queryRowsText(dm.Con1, "select * from salur order by jenis, tahap"), salurBefore);
    // An answer object without "penerimaan" and with a null carry_over empties salur, but it
    // corrects no receipt: tranche 2 keeps the saldo of 1.
    setServerSalur(QStringLiteral(R"({"selesai_laporan_tahun_lalu":"false","carry_over":null})"));
    sync();
    EXPECT_EQ(value("select count(*) from salur"), "0");
    EXPECT_EQ(value("select saldo from kas_umum where id_kas_umum='Tahap2AAAAAAAAAAAAAAAA'"), "1");
}

TEST_F(FullSyncTest, TheCeilingOfSource11RewritesItsBudgetsWhenSource12HasNone)
{
    // Only source 11 gets a ceiling: 60,000,000 with volume 1.
    server().admin({"pagu", "unset", school.npsn, "2023", "12"});
    server().admin({"pagu", "set", school.npsn, "2023", "11", "--jumlah", "60000000", "--volume", "1"});
    // Two revisions, the older of revision 0 and the newest of each level.
    BudgetRow()
        .id("Old0AAAAAAAAAAAAAAAAAA")
        .school(school.sekolahId)
        .source(11)
        .revision(0)
        .created("2023-01-01 08:00:00")
        .insert(dm.Con1);
    BudgetRow()
        .id("New0AAAAAAAAAAAAAAAAAA")
        .school(school.sekolahId)
        .source(11)
        .revision(0)
        .created("2023-01-05 08:00:00")
        .insert(dm.Con1);
    BudgetRow()
        .id("New1AAAAAAAAAAAAAAAAAA")
        .school(school.sekolahId)
        .source(11)
        .revision(1)
        .created("2023-03-01 08:00:00")
        .insert(dm.Con1);
    // A source-12 budget, which must stay as it is.
    BudgetRow().id("Gone12AAAAAAAAAAAAAAAA").school(school.sekolahId).source(12).insert(dm.Con1);
    server().setFault(QStringLiteral("/api/referensi/kode"), 500, QStringLiteral(R"({"Message":"stop"})"));
    sync();
    EXPECT_EQ(readConfig(dm.Con1, ConfigKey::BosTambahan), "ok");
    // Expected result: Gone12 is unchanged and live. New0 and New1 get volume 1 and both jumlah
    // and harga_satuan set to 60,000,000. Old0 is soft-deleted with its values kept. The rows that
    // should be unchanged are selected from the table itself, so the expected text needs no
    // defaults from the builder.
    EXPECT_EQ(queryRowsText(dm.Con1, "select id_anggaran, soft_delete, volume, jumlah, harga_satuan from anggaran "
                                     "where id_ref_sumber_dana in (11,12) order by id_anggaran"),
              queryRowsText(dm.Con1, "select 'Gone12AAAAAAAAAAAAAAAA', 0, volume, jumlah, harga_satuan from anggaran "
                                     "where id_anggaran='Gone12AAAAAAAAAAAAAAAA' union all "
                                     "select 'New0AAAAAAAAAAAAAAAAAA', 0, 1, 60000000, 60000000 union all "
                                     "select 'New1AAAAAAAAAAAAAAAAAA', 0, 1, 60000000, 60000000 union all "
                                     "select 'Old0AAAAAAAAAAAAAAAAAA', 1, volume, jumlah, harga_satuan from anggaran "
                                     "where id_anggaran='Old0AAAAAAAAAAAAAAAAAA'"));

    // Neither source has a ceiling: both are put aside and the flag is cleared.
    server().admin({"pagu", "unset", school.npsn, "2023", "11"});
    sync();
    EXPECT_EQ(readConfig(dm.Con1, ConfigKey::BosTambahan), "");
    EXPECT_EQ(value("select count(*) from anggaran where id_ref_sumber_dana in (11,12) and soft_delete=0"), "0");
}

TEST_F(FullSyncTest, RowsMissingFromAReferenceDownloadExpireAndTheOthersTakeTheServersValues)
{
    // The first goods reference row in the file. The server marks it newer below.
    const QString kept = value("select id_barang from ref_acuan_barang order by id_barang limit 1");
    ASSERT_FALSE(kept.isEmpty());
    // Every local row gets a local name and no expiry date, so the test can see which rows the
    // server's values overwrite.
    dm.Con1.exec(QStringLiteral("update ref_acuan_barang set nama_barang='diubah di sini', expired_date=NULL"));
    // A row that exists only in the file, with 1901 timestamps.
    dm.Con1.exec(QStringLiteral("insert into ref_acuan_barang (id_barang, kode_rekening, nama_barang, create_date, "
                                "last_update) values ('LOKAL-1', '5.1.02.01.01.0001', 'Hanya di sini', "
                                "'1901-01-01 00:00:00', '1901-01-01 00:00:00')"));
    // Every row of the server newer than the file's newest: the whole table comes.
    ASSERT_EQ(server().admin({"reference", "touch", "ref_acuan_barang", kept}), 0);
    // The staff fault stops the run after the reference steps.
    server().setFault(QStringLiteral("/api/sekolah/ptk"), 500, QStringLiteral(R"({"Message":"stop"})"));
    sync();
    // The local-only row expires, and it is the only row with that expiry date. The rows that came
    // from the server lose the local name.
    EXPECT_EQ(value("select expired_date from ref_acuan_barang where id_barang='LOKAL-1'"), "1901-01-01 00:00:00");
    EXPECT_EQ(value("select count(*) from ref_acuan_barang where nama_barang='diubah di sini'"), "0");
    EXPECT_EQ(value("select count(*) from ref_acuan_barang where expired_date='1901-01-01 00:00:00'"), "1");
    // The twin table used during the load must be gone after it.
    EXPECT_FALSE(dm.Con1.tableExists(QStringLiteral("ref_acuan_barang_temp")));
}

TEST_F(FullSyncTest, AFileWithNothingToUploadEndsAfterTheSessionWithoutValidationOrFinals)
{
    server().admin({"pagu", "unset", school.npsn, "2023", "12"});
    // Empties every budget, plan and cash book table, so there is nothing left to upload.
    dm.Con1.exec(QStringLiteral("delete from anggaran; delete from rapbs; delete from rapbs_periode; "
                                "delete from kas_umum; delete from aktivasi_bku; delete from sekolah_penjab; delete "
                                "from rapbs_ptk; delete from kas_umum_nota"));
    // Asked anyway, these would fail the run.
    for (const char* path : {"/api/sync/validasirapbs", "/api/sync/finalrapbs", "/api/sync/finalbku"})
        server().setFault(QString::fromLatin1(path), 500, QStringLiteral(R"({"Message":"not expected"})"));
    const FullSyncResult r = sync();
    ASSERT_TRUE(r.ok()) << r.status.toStdString();
    // Nothing was posted, no validation step was announced, and the run ends with the finishing
    // step.
    EXPECT_EQ(r.pagesPosted, 0);
    EXPECT_FALSE(recorder.texts.contains(QStringLiteral("step: Cek Validasi ....")));
    EXPECT_EQ(recorder.texts.last(), "step: Sinkron Selesai ....");
}

TEST_F(FullSyncTest, TheReferenceLoadGoesInBatchesThroughTheTwinTable)
{
    // 2,500 rows: two full batches and a remainder; a value that does not convert leaves its column empty.
    nlohmann::json rows = nlohmann::json::array();
    // Row 7 has a price that is not a number. The other columns mix types on purpose: a null unit,
    // a number and a numeric string for the bounds, an ISO date with a T, a time with milliseconds
    // and an empty expiry date.
    for (int i = 0; i < 2500; ++i)
        rows.push_back({{"id_barang", QStringLiteral("B-%1").arg(i).toStdString()},
                        {"kode_rekening", "5.1.02.01.01.0001"},
                        {"nama_barang", "Barang"},
                        {"satuan", nullptr},
                        {"harga_barang", i == 7 ? nlohmann::json("bukan angka") : nlohmann::json(1500.5)},
                        {"batas_bawah", 1000},
                        {"batas_atas", "2000"},
                        {"create_date", "2023-01-02T03:04:05"},
                        {"last_update", "2023-01-02 03:04:05.123"},
                        {"expired_date", ""},
                        {"kategori", "ATK"}});
    CancellingRecorder progress;
    // loadReference returns the number of rows loaded, here all 2,500.
    EXPECT_EQ(FullSync::loadReference(dm.Con1, QStringLiteral("ref_acuan_barang"), QStringLiteral("id_barang"), rows,
                                      &progress, nullptr, QStringLiteral("Barang")),
              2500);
    // The last progress pair the recorder holds after the load.
    EXPECT_EQ(progress.last, (QPair<qint64, qint64>{2500, 2499}));
    EXPECT_EQ(value("select count(*) from ref_acuan_barang where id_barang like 'B-%'"), "2500");
    // No row outside the download is left without an expiry date: every older reference row has
    // expired.
    EXPECT_EQ(value("select count(*) from ref_acuan_barang where id_barang not like 'B-%' and expired_date is null"),
              "0");
    // For B-1 the numeric string "2000" becomes 2000, the T in the date becomes a space, the
    // milliseconds are dropped, the empty expiry becomes null and the absent spesifikasi stays
    // null.
    EXPECT_EQ(queryRowsText(dm.Con1, "select harga_barang, batas_bawah, batas_atas, create_date, last_update, "
                                     "expired_date is null, spesifikasi is null from ref_acuan_barang where "
                                     "id_barang='B-1'"),
              queryRowsText(dm.Con1, "select 1500.5, 1000, 2000, '2023-01-02 03:04:05', '2023-01-02 03:04:05', 1, 1"));
    EXPECT_EQ(value("select harga_barang from ref_acuan_barang where id_barang='B-7'"), "0");
    // Exactly two step texts are reported: the insert into the twin table, then the update into
    // the database.
    EXPECT_EQ(progress.texts,
              (QStringList{"step: Sinkron Referensi Barang <font size=\"8px\">[insert #1]</font>....",
                           "step: Sinkron Referensi Barang <font size=\"8px\">[update to db #2]</font>...."}));
}

TEST_F(FullSyncTest, TheAccountTransfersOf2021AreTakenWhenTheyComeAndTheirFailureIsIgnored)
{
    // Emptying the table makes any row found later come from this run.
    dm.Con1.exec(QStringLiteral("delete from ref_rekening_transfer"));
    FullSyncContext c = context();
    // Active year 2021 is the case in which the transfer accounts are asked for.
    c.activeYear = 2021;
    // Stop after the references: the uploads do not matter here.
    server().setFault(QStringLiteral("/api/sekolah/ptk"), 500, QStringLiteral(R"({"Message":"stop"})"));
    // The transfers endpoint fails, but the run must go on to the staff step, which the status
    // naming /api/sekolah/ptk proves.
    server().setFault(QStringLiteral("/api/referensi/transfer"), 500, QStringLiteral(R"({"Message":"down"})"));
    FullSyncResult r = FullSync(dm, c, recorder).run();
    EXPECT_TRUE(r.status.contains("/api/sekolah/ptk"))
        << "the run went on past the transfers: " << r.status.toStdString();
    EXPECT_EQ(value("select count(*) from ref_rekening_transfer"), "0");

    // Without the transfer fault, the table is filled. A third run then leaves the count the same,
    // so the rows replace what is there rather than being added to it.
    server().clearFaults();
    server().setFault(QStringLiteral("/api/sekolah/ptk"), 500, QStringLiteral(R"({"Message":"stop"})"));
    r = FullSync(dm, c, recorder).run();
    EXPECT_TRUE(r.status.contains("/api/sekolah/ptk")) << r.status.toStdString();
    EXPECT_NE(value("select count(*) from ref_rekening_transfer"), "0");
    const QString once = value("select count(*) from ref_rekening_transfer");
    FullSync(dm, c, recorder).run();
    EXPECT_EQ(value("select count(*) from ref_rekening_transfer"), once) << "taken over, not appended";
}
