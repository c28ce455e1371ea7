// The approval status check against tolip-devserver: which of the server's decisions are taken, what they write,
// the cash book moving onto an approved revision, and the ends of a check that finds nothing or fails.
#include "Builders.h"
#include "DbTestSupport.h"
#include "SchoolFixture.h"
#include "SyncTestSupport.h"
#include "core/Ids.h"
#include "core/ProgressObserver.h"
#include "db/AppConfig.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "sync/ApprovalStatus.h"
#include "test_http_devserver.h"

namespace {

// What the server reports of a budget.
struct ServerBudget
{
    // With only id, source and revisi given, a budget is approved (approve 1) with no reason and
    // fixed submission and decision times; the QVariant members let a test give a null, empty or
    // odd value instead, as a server row might hold.
    ServerBudget(QString id, int source, int revisi, QVariant approve = 1, QVariant reason = QVariant(),
                 QVariant submitted = QStringLiteral("2023-02-01 09:00:00"),
                 QVariant decided = QStringLiteral("2023-02-10T10:30:00"))
        : id(std::move(id)), source(source), revisi(revisi), approve(std::move(approve)), reason(std::move(reason)),
          submitted(std::move(submitted)), decided(std::move(decided))
    {
    }
    QString id;
    int source;
    int revisi;
    QVariant approve;
    QVariant reason;
    QVariant submitted;
    QVariant decided;
};

// Each test starts with the fixture school's 2023 file open on Con1, the school account password
// stored in it, and none of the school's 2023 budgets on the server; rows on both sides are then
// written directly.
class ApprovalStatusTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        school.yearText = QStringLiteral("2023");
        // A static local: the user is added once per test program, on the first SetUp, and later
        // tests only check the stored exit status.
        static const int added = addSchoolUser(school, SchoolPassword);
        // Another test of this program may have added the user to the shared server already (exit 2).
        ASSERT_TRUE(added == 0 || added == 2) << added;
        dm.openCon1(makeSchoolYearFile(home(), 2023, school));
        ASSERT_TRUE(dm.setConfig(ConfigKey::SchoolAccountPassword, SchoolPassword));
        // The development server's own data file is opened so each test can set what the server
        // reports without going through its API.
        serverDb.open(server().dataFolder() + QStringLiteral("/devserver.db"), QString(), true);
        // Only this school's 2023 budgets are deleted, which removes what an earlier test left
        // without touching the shared server's other data.
        Statement clear(serverDb, QStringLiteral("delete from anggaran where npsn=?1 and tahun=2023"));
        clear.bind(1, school.npsn);
        clear.execute();
    }
    void onServer(const ServerBudget& b)
    {
        // Every row is written active and not soft-deleted, so whether the check takes a budget
        // depends only on the decision columns.
        Statement st(serverDb,
                     QStringLiteral("insert or replace into anggaran (npsn, tahun, id_anggaran, id_ref_sumber_dana, "
                                    "is_revisi, is_approve, alasan_penolakan, tanggal_pengajuan, tanggal_pengesahan, "
                                    "is_aktif, soft_delete) values (?1, 2023, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 1, 0)"));
        // The server keeps identifiers as lower-case GUID text without braces.
        st.bind(1, school.npsn).bind(2, IdToGuidText(b.id).mid(1, 36).toLower()).bind(3, b.source).bind(4, b.revisi);
        // Binding these as variants lets a null reach the column as SQL NULL and a text such as
        // "null" stay text.
        st.bindVariant(5, b.approve).bindVariant(6, b.reason).bindVariant(7, b.submitted).bindVariant(8, b.decided);
        st.execute();
    }
    // A budget submitted here and waiting for its decision.
    void submitted(const QString& id, int source, int revisi, const QString& revises = QString())
    {
        BudgetRow row;
        // The local row is active and submitted but has no approval and no approval date, which is
        // what the check treats as waiting.
        row.id(id).source(source).revision(revisi).active().submittedOn("2023-02-01 09:00:00");
        // revises is the id of the budget this one revises, stored as the row's updater; the
        // carry-over test links the revision to the old budget this way.
        if (!revises.isEmpty())
            row.updater(revises);
        row.insert(dm.Con1);
    }
    ApprovalCheckResult check()
    {
        // Clearing the texts lets each call's lines be read on their own; the last progress pair
        // is kept.
        recorder.texts.clear();
        // A new ApprovalStatusCheck per call, so nothing carries between checks except what the
        // file and the server hold.
        return ApprovalStatusCheck(dm.Con1, schoolServerContext(school, SchoolPassword, settings()), recorder).run();
    }
    QString one(const QString& sql) { return firstValue(dm.Con1, sql); }

    SchoolFixture school;
    TDM dm;
    Database serverDb;
    Recorder recorder;
};

} // namespace

// The cases show how the label is built from the source name, the revision and the decision.
// Revision 1 adds nothing, 2 adds Perubahan Ke 2, 100 and 200 add Revisi and Revisi Kedua, and a
// remainder above those adds a Perubahan number: 150 gives Revisi Perubahan Ke 50, and 203 gives
// Revisi Kedua Perubahan Ke 3. Some source names run on without a space, and source 11 gives only
// the decision.
TEST(ApprovalLabel, NamesTheSourceTheRevisionAndTheDecision)
{
    const struct
    {
        int source, revisi;
        bool approved;
        const char* label;
    } cases[] = {
        {1, 0, true, "<br>BOS Pusat <b>Disetujui</b>"},
        {1, 1, false, "<br>BOS Pusat <b>Ditolak</b>"},
        {3, 2, true, "<br>BOS Daerah Perubahan Ke 2 <b>Disetujui</b>"},
        {5, 100, true, "<br>Lainnya Revisi <b>Disetujui</b>"},
        {1, 150, true, "<br>BOS Pusat Revisi Perubahan Ke 50 <b>Disetujui</b>"},
        {33, 200, true, "<br>BOS Pusat SiLPA Revisi Kedua <b>Disetujui</b>"},
        {34, 203, false, "<br>SiLPA BOS AfirmasiRevisi Kedua Perubahan Ke 3 <b>Ditolak</b>"},
        {35, 0, true, "<br>SiLPA BOS Kinerja<b>Disetujui</b>"},
        {11, 0, true, "<b>Disetujui</b>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApprovalStatusCheck::decisionLabel(c.source, c.revisi, c.approved), QString::fromUtf8(c.label))
            << c.source << "/" << c.revisi;
}

// The old budget was approved before and the revision waits; the server holds both as approved.
// Only the revision is reported, and the old budget's cash-book lines move onto it.
TEST_F(ApprovalStatusTest, ApprovedRevisionTakesOverTheCashBookOfTheBudgetItRevises)
{
    const QString old = UniqueId(), revision = UniqueId();
    BudgetRow().id(old).source(1).active().submittedOn("2022-12-20").approve().approvedOn("2023-01-05").insert(dm.Con1);
    submitted(revision, 1, 1, old);
    // One plan line revised by the new budget, one dropped from it.
    const QString item = UniqueId(), kept = UniqueId(), dropped = UniqueId(), newItem = UniqueId(),
                  newLine = UniqueId();
    ItemRow().id(item).budget(old).insert(dm.Con1);
    ItemMonthRow().id(kept).item(item).period(82).insert(dm.Con1);
    ItemMonthRow().id(dropped).item(item).period(83).insert(dm.Con1);
    ItemRow().id(newItem).budget(revision).insert(dm.Con1);
    ItemMonthRow().id(newLine).item(newItem).period(82).insert(dm.Con1);
    // The revision's plan line names the kept old line as its updater; this link lets the kept
    // cash-book line find its new plan line, while the dropped line has no successor.
    Statement link(dm.Con1, QStringLiteral("update rapbs_periode set updater_id=?1 where id_rapbs_periode=?2"));
    link.bind(1, kept).bind(2, newLine);
    link.execute();
    LedgerMonthRow().budget(old).period(82).insert(dm.Con1);
    LedgerRow().id(QStringLiteral("KeptLineAAAAAAAAAAAAAA")).budget(old).code(4).itemMonth(kept).insert(dm.Con1);
    LedgerRow().id(QStringLiteral("DroppedLineAAAAAAAAAAA")).budget(old).code(4).itemMonth(dropped).insert(dm.Con1);
    // The old budget's server dates match the local row, so the check does not count it as a new
    // decision.
    onServer({old, 1, 0, 1, QVariant(), QStringLiteral("2022-12-20"), QStringLiteral("2023-01-05")});
    onServer({revision, 1, 1});

    const ApprovalCheckResult r = check();

    ASSERT_EQ(r.outcome, ApprovalCheckResult::Outcome::Decided) << r.status.toStdString();
    EXPECT_EQ(r.notice, QStringLiteral("<b>Info Get Status Pengesahan</b><br>BOS Pusat <b>Disetujui</b>"))
        << "the budget decided before is not taken again";
    // The server's decision time "2023-02-10T10:30:00" is stored with a space in place of the T,
    // and the empty reason reads as '' through ifnull.
    EXPECT_EQ(one("select is_approve || '|' || ifnull(alasan_penolakan, '') || '|' || tanggal_pengajuan || '|' || "
                  "tanggal_pengesahan from anggaran where id_anggaran='" +
                  revision + "'"),
              QStringLiteral("1||2023-02-01 09:00:00|2023-02-10 10:30:00"));
    EXPECT_EQ(r.carriedOver, 1);
    // Ordered by id, the dropped line shows '-' because its plan line is cleared, and the kept
    // line shows the new plan line's id.
    EXPECT_EQ(one("select group_concat(id_kas_umum || ':' || ifnull(id_rapbs_periode, '-'), ' ') from (select * "
                  "from kas_umum where id_anggaran='" +
                  revision + "' order by id_kas_umum)"),
              QStringLiteral("DroppedLineAAAAAAAAAAA:- KeptLineAAAAAAAAAAAAAA:") + newLine);
    EXPECT_EQ(one("select count(*) from aktivasi_bku where id_anggaran='" + revision + "'"), QStringLiteral("1"));

    // Checked again: nothing is waiting, and the cash book stays where it is.
    const ApprovalCheckResult again = check();
    EXPECT_EQ(again.outcome, ApprovalCheckResult::Outcome::NothingDecided);
    EXPECT_EQ(one("select count(*) from kas_umum where id_anggaran='" + revision + "'"), QStringLiteral("2"));
}

// A rejection with an empty reason is stored as "(tidak diisi)", an approval without a decision
// date stays undecided, and a server budget the file lacks is skipped, so the notice names only
// the rejection.
TEST_F(ApprovalStatusTest, RejectionWithoutReasonAndUndecidedBudgets)
{
    const QString rejected = UniqueId(), waiting = UniqueId(), unknown = UniqueId();
    submitted(rejected, 3, 0);
    submitted(waiting, 5, 0);
    onServer({rejected, 3, 0, 0, QString()});
    // Approved but without a date: not decided yet.
    onServer({waiting, 5, 0, 1, QVariant(), QStringLiteral("2023-02-01 09:00:00"), QVariant()});
    // A budget this file does not hold.
    onServer({unknown, 1, 0});

    const ApprovalCheckResult r = check();
    ASSERT_EQ(r.outcome, ApprovalCheckResult::Outcome::Decided) << r.status.toStdString();
    EXPECT_EQ(r.notice, QStringLiteral("<b>Info Get Status Pengesahan</b><br>BOS Daerah <b>Ditolak</b>"));
    EXPECT_EQ(one("select is_approve || '|' || alasan_penolakan from anggaran where id_anggaran='" + rejected + "'"),
              QStringLiteral("0|(tidak diisi)"));
    EXPECT_EQ(one("select ifnull(tanggal_pengesahan, 'null') from anggaran where id_anggaran='" + waiting + "'"),
              QStringLiteral("null"));
    EXPECT_EQ(r.carriedOver, 0);
}

TEST_F(ApprovalStatusTest, NothingOnTheServerOrNothingDecided)
{
    // With none of the school's budgets on the server, the outcome is NothingOnServer and the
    // notice asks for a synchronisation.
    ApprovalCheckResult r = check();
    EXPECT_EQ(r.outcome, ApprovalCheckResult::Outcome::NothingOnServer);
    EXPECT_EQ(r.notice, QStringLiteral("<b>Info Get Status Pengesahan</b><br>Mohon lakukan sinkronisasi"));

    const QString waiting = UniqueId();
    submitted(waiting, 1, 0);
    // The decision date here is the text "null", not SQL NULL; the check still treats the budget
    // as undecided, and NothingDecided still counts as ok().
    onServer({waiting, 1, 0, 1, QVariant(), QStringLiteral("2023-02-01 09:00:00"), QStringLiteral("null")});
    r = check();
    EXPECT_EQ(r.outcome, ApprovalCheckResult::Outcome::NothingDecided);
    EXPECT_EQ(r.notice, QStringLiteral("<b>Info Get Status Pengesahan</b><br>Belum ada yang di setujui"));
    EXPECT_TRUE(r.ok());
}

// A failing budget list or a reply that is not JSON ends in "Error Get Status : " with a failure
// notice; a refused token ends in "Error Token Sync : " with no notice. In every case the waiting
// budget gets no decision date.
TEST_F(ApprovalStatusTest, FailuresEndWithTheirTextsAndWriteNothing)
{
    const QString waiting = UniqueId();
    submitted(waiting, 1, 0);
    onServer({waiting, 1, 0});
    const struct
    {
        QStringList fault;
        const char* statusStart;
        bool notice;
    } cases[] = {
        {{"/api/anggaran/last", "--status", "500"}, "Error Get Status : ", true},
        {{"/api/anggaran/last", "--status", "200", "--body", "{bukan json"}, "Error Get Status : ", true},
        {{"/token", "--status", "401"}, "Error Token Sync : ", false},
    };
    for (const auto& c : cases) {
        // Faults are cleared per case, so each check meets only its own fault.
        server().clearFaults();
        ASSERT_EQ(server().admin(QStringList{"fault", "set"} + c.fault), 0);
        const ApprovalCheckResult r = check();
        EXPECT_EQ(r.outcome, ApprovalCheckResult::Outcome::Failed) << c.fault.join(' ').toStdString();
        EXPECT_TRUE(r.status.startsWith(QLatin1String(c.statusStart))) << r.status.toStdString();
        EXPECT_EQ(r.step, QStringLiteral("Sync Gagal....."));
        EXPECT_EQ(r.notice,
                  c.notice ? QStringLiteral("<b>Info Get Status Pengesahan</b><br>Gagal pengambilan data") : QString());
        EXPECT_EQ(one("select ifnull(tanggal_pengesahan, 'null') from anggaran where id_anggaran='" + waiting + "'"),
                  QStringLiteral("null"));
    }
}
