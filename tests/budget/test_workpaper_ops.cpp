// The work-paper operations on a year file: creating, shifting, revising, cancelling, deleting and resetting,
// each all or nothing.
#include "BudgetTestSupport.h"
#include "Builders.h"
#include "DbTestSupport.h"
#include "MoneyTestSupport.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "budget/WorkPaperService.h"
#include "budget/WorkPaperState.h"
#include "core/ProgressObserver.h"
#include "db/AppConfig.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/TDM.h"

#include <QFile>

#include <functional>

namespace {

// The school and user of the session; JanuaryPenjab is the person in charge that new rows get when
// no closed month decides otherwise.
const QString School = QStringLiteral("SekolahAAAAAAAAAAAAAAA");
const QString User = QStringLiteral("PenggunaAAAAAAAAAAAAAA");
const QString JanuaryPenjab = QStringLiteral("PenjabAAAAAAAAAAAAAAAA");
// Added by the person-in-charge test only.
const QString JulyPenjab = QStringLiteral("PenjabJuliAAAAAAAAAAAA");
// Id of the work paper most tests write before running an operation.
const QString Old = QStringLiteral("RegulerLamaAAAAAAAAAAA");

// Puts the id, in single quotes, in place of every ?1 and returns the first value: "where
// id_anggaran=?1" with id X becomes "where id_anggaran='X'".
QString value(Database& db, const QString& sql, const QString& id)
{
    return firstValue(db, QString(sql).replace(QLatin1String("?1"), QLatin1Char('\'') + id + QLatin1Char('\'')));
}

// Every table an operation may touch, row by row.
QString dumpAll(Database& db)
{
    // Each table is read in key order and closed by a "--" line, so equal text means equal rows in
    // every table, soft-deleted rows included.
    QString text;
    for (const char* sql :
         {"select * from anggaran order by id_anggaran", "select * from rapbs order by id_rapbs",
          "select * from rapbs_periode order by id_rapbs_periode", "select * from rapbs_ptk order by id_rapbs, ptk_id",
          "select * from kas_umum order by id_kas_umum", "select * from aktivasi_bku order by id_anggaran, id_periode"})
        text += queryRowsText(db, QString::fromLatin1(sql)) + QStringLiteral("\n--\n");
    return text;
}

// Fixture on a year file, with a session of the fixture's school and user.
class WorkPaperOpsTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        // Every test starts on a 2023 file; tests of other years call open again.
        open(2023);
    }

    // Both session years follow the file's year, so the service works on the year the file holds.
    void open(int year)
    {
        dm.openCon1(makeSchoolYearFile(home(), year));
        session.budgetYear = year;
        session.activeYear = year;
    }

    // A new service on each call, so any change made to the session beforehand is seen; the
    // observer, if given, receives the progress reports.
    WorkPaperService service(ProgressObserver* observer = nullptr) { return WorkPaperService(dm, session, observer); }

    // An approved work paper of the source with items, each planned over months (the third month of the first
    // item is deleted, as is a fourth item), and two staff links on the first item.
    void approvedPaper(const QString& id, int source, int items, int months)
    {
        // 100 × 900,000 = 90,000,000, active and approved.
        BudgetRow()
            .id(id)
            .source(source)
            .volume(100)
            .unitPrice(rp(900000))
            .total(rp(90000000))
            .active()
            .approve()
            .approvedOn("2023-02-01")
            .created("2023-01-05")
            .insert(dm.Con1);
        // A remainder of 1250, set directly, which the shift test expects to find on the copy.
        exec(dm.Con1, QStringLiteral("update anggaran set sisa_anggaran=1250 where id_anggaran=?1"), {id});
        for (int i = 0; i < items; ++i) {
            // Item id: 12 characters of the work paper's id, then 'I', then the index in 9 digits,
            // 22 characters in all. For Old and item 0 this is RegulerLamaAI000000000, the id the
            // staff-link check expects.
            const QString item = QStringLiteral("%1I%2").arg(id.left(12)).arg(i, 9, 10, QLatin1Char('0'));
            // The item's volume is its number of months, at 1,000 each.
            ItemRow().id(item).budget(id).volume(months).unitPrice(rp(1000)).total(rp(1000 * months)).insert(dm.Con1);
            // One month row per month from period 81 up, each 1 × 1,000. Month ids are 10
            // characters of the work paper's id, then 'P', the item index in 6 digits, 'M', the
            // month in 2 digits and "AA": for Old, item 0 and month 2, RegulerLamP000000M02AA.
            for (int m = 0; m < months; ++m)
                ItemMonthRow()
                    .id(QStringLiteral("%1P%2M%3AA")
                            .arg(id.left(10))
                            .arg(i, 6, 10, QLatin1Char('0'))
                            .arg(m, 2, 10, QLatin1Char('0')))
                    .item(item)
                    .period(81 + m)
                    .volume(1)
                    .unitPrice(rp(1000))
                    .total(rp(1000))
                    .insert(dm.Con1);
        }
        const QString first = QStringLiteral("%1I%2").arg(id.left(12)).arg(0, 9, 10, QLatin1Char('0'));
        // Only with three months or more: the first item's period 83, its third month, is
        // soft-deleted.
        if (months >= 3)
            exec(dm.Con1, QStringLiteral("update rapbs_periode set soft_delete=1 where id_rapbs=?1 and id_periode=83"),
                 {first});
        // A soft-deleted fourth item whose id is 12 characters plus Gone000000.
        ItemRow().id(id.left(12) + QStringLiteral("Gone000000")).budget(id).deleted().insert(dm.Con1);
        // Two staff links, both on the first item.
        for (const char* ptk : {"PtkAAAAAAAAAAAAAAAAAAA", "PtkBBBBBBBBBBBBBBBBBBB"})
            exec(dm.Con1, QStringLiteral("insert into rapbs_ptk values (?1, ?2, 'Guru', '2023-01-05', '2023-01-05')"),
                 {first, QString::fromLatin1(ptk)});
    }

    // The month whose closing opens the revision (August), closed for the row.
    void closeRevisionMonth(const QString& id)
    {
        // Closing amounts of 0 and 0; the tests add this row before any revision runs.
        LedgerMonthRow().budget(id).period(88).closing(rp(0), rp(0)).insert(dm.Con1);
    }
    // The Afirmasi/Kinerja panel is shown once the data download found additional funds.
    void additionalFunds() { ASSERT_TRUE(dm.setConfig(ConfigKey::BosTambahan, QStringLiteral("ok"))); }

    // Sets the approved flag and an approval date on the one row.
    void approve(const QString& id)
    {
        exec(dm.Con1,
             QStringLiteral("update anggaran set is_approve=1, tanggal_pengesahan='2023-05-01' "
                            "where id_anggaran=?1"),
             {id});
    }

    TDM dm;
    WorkPaperSession session{School, User, 2023, 2023, 5};
};

// The pointer from fundSourceSetOf is dereferenced as is, so callers pass only sources that have a
// set.
const FundSourceSet& setOfSource(int source)
{
    return *fundSourceSetOf(source);
}

TEST_F(WorkPaperOpsTest, CreateFromNothingWritesTheAmountsOfTheSourceOnce)
{
    struct Case
    {
        int year;
        int source;
        qint64 amount;
        qint64 students;
        const char* row; // volume|harga_satuan|jumlah
    };
    // In 2020, source 1 takes the amount per student: 150 × 900,000 = 135,000,000. In 2023 the
    // amount is already the total and also becomes the unit price. Other sources are one unit of
    // the amount.
    const Case cases[] = {
        {2020, 1, 900000, 150, "150|900000|135000000"}, // per student before 2021
        {2023, 1, 135000000, 150, "150|135000000|135000000"},
        {2023, 3, 20000000, 150, "1|20000000|20000000"},
        {2020, 5, 7500000, 150, "1|7500000|7500000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 source %2").arg(c.year).arg(c.source).toStdString());
        open(c.year);
        const WorkPaperOutcome o = service().createWorkPaper(c.source, rp(c.amount), c.students, false);
        ASSERT_TRUE(o.done());
        EXPECT_TRUE(o.message.isEmpty());
        EXPECT_EQ(value(dm.Con1,
                        QStringLiteral("select volume||'|'||harga_satuan||'|'||jumlah from anggaran where "
                                       "id_anggaran=?1"),
                        o.budgetId),
                  QString::fromLatin1(c.row));
        // The flags read a remainder of 0, then 0, 0, 1, 0 for approved, revision, active and
        // deleted: a live, active draft.
        EXPECT_EQ(
            value(dm.Con1,
                  QStringLiteral("select id_ref_sumber_dana||'|'||sisa_anggaran||is_approve||is_revisi||is_aktif||"
                                 "soft_delete||'|'||updater_id||'|'||id_penjab from anggaran where "
                                 "id_anggaran=?1"),
                  o.budgetId),
            QStringLiteral("%1|00010|%2|%3").arg(c.source).arg(User, JanuaryPenjab));

        // Only the budget year is set on the panel's configuration.
        WorkPaperConfig config;
        config.budgetYear = c.year;
        const auto current = currentBudget(dm.Con1, setOfSource(c.source));
        ASSERT_TRUE(current);
        // Approval turns the first letter s into S, which the message below calls the shift.
        EXPECT_EQ(buttons(panelState(setOfSource(c.source), current, {}, config)), QStringLiteral("srH")) << "a draft";
        approve(o.budgetId);
        EXPECT_EQ(buttons(panelState(setOfSource(c.source), currentBudget(dm.Con1, setOfSource(c.source)), {}, config)),
                  QStringLiteral("SrH"))
            << "approved: shift";

        // A second create is refused while a work paper of the source exists, and it adds no row.
        EXPECT_EQ(service().createWorkPaper(c.source, rp(c.amount), c.students, false).result,
                  WorkPaperOutcome::Result::Refused);
        EXPECT_EQ(firstValue(dm.Con1, QStringLiteral("select count(*) from anggaran")), QStringLiteral("1"));
    }
}

TEST_F(WorkPaperOpsTest, SilpaWorkPapers)
{
    open(2022); // from 2023 there is no SiLPA BOS Reguler
    WorkPaperService s = service();
    const WorkPaperOutcome reguler = s.createSilpaReguler(rp(3500000));
    ASSERT_TRUE(reguler.done());
    // SiLPA BOS Reguler is source 33, with volume and price 0 and the amount as its total.
    EXPECT_EQ(value(dm.Con1,
                    QStringLiteral("select id_ref_sumber_dana||'|'||volume||'|'||harga_satuan||'|'||jumlah||'|'||"
                                   "id_penjab from anggaran where id_anggaran=?1"),
                    reguler.budgetId),
              QStringLiteral("33|0|0|3500000|") + JanuaryPenjab);
    const WorkPaperOutcome kinerja = s.createSilpaAfkin(35, rp(1200000));
    ASSERT_TRUE(kinerja.done());
    // SiLPA Kinerja (35) is one unit of its amount.
    EXPECT_EQ(value(dm.Con1,
                    QStringLiteral("select id_ref_sumber_dana||'|'||volume||'|'||harga_satuan||'|'||jumlah from "
                                   "anggaran where id_anggaran=?1"),
                    kinerja.budgetId),
              QStringLiteral("35|1|1200000|1200000"));
    // 34 and 35 share one slot: with the 35 row present, a 34 is refused.
    EXPECT_FALSE(s.createSilpaAfkin(34, rp(1)).done()) << "one SiLPA Afirmasi/Kinerja work paper";
    EXPECT_FALSE(s.createSilpaReguler(rp(1)).done());
}

TEST_F(WorkPaperOpsTest, ShiftLimitRefusesWithTheOfficeTextsAndWritesNothing)
{
    struct Case
    {
        const char* limit;
        int isRevisi;
        const char* refusal; // empty: allowed
    };
    // From the table: a limit of 2 refuses at is_revisi 102 with a count of 2, and allows 101. An
    // empty limit allows 102 but refuses 199, reporting 99 for both limit and count. A limit of 0
    // refuses even at 0.
    const Case cases[] = {
        {"2", 102, "Maximal pergeseran yang dibolehkan oleh dinas 2, anda sudah melakukan sebanyak 2"},
        {"2", 101, ""},
        {"", 102, ""},
        {"-1", 98, ""},
        {"", 199, "Maximal pergeseran yang dibolehkan oleh dinas 99, anda sudah melakukan sebanyak 99"},
        {"0", 0, "Maximal pergeseran yang dibolehkan oleh dinas 0, anda sudah melakukan sebanyak 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.limit) + " " + std::to_string(c.isRevisi));
        // The file is not reopened, so the rows of the previous case are removed by hand.
        exec(dm.Con1, QStringLiteral("delete from anggaran"));
        ASSERT_TRUE(dm.setConfig(ConfigKey::CountAllowPergeseran, QString::fromLatin1(c.limit)));
        BudgetRow().id(Old).revision(c.isRevisi).active().approve().approvedOn("2023-02-01").insert(dm.Con1);
        const QString before = dumpAll(dm.Con1);
        // The limit check on its own and the shift must reach the same result.
        const WorkPaperOutcome check = service().checkShiftLimit(1);
        const WorkPaperOutcome shifted = service().shift(1);
        if (*c.refusal) {
            EXPECT_EQ(check.result, WorkPaperOutcome::Result::Refused);
            EXPECT_EQ(shifted.result, WorkPaperOutcome::Result::Refused);
            EXPECT_EQ(shifted.message.caption, QStringLiteral("Pergeseran Dibatasi"));
            EXPECT_EQ(shifted.message.title, QStringLiteral("Jumlah pergeseran dibatasi dinas"));
            EXPECT_EQ(shifted.message.text, QString::fromLatin1(c.refusal));
            // A refused shift writes nothing.
            EXPECT_EQ(dumpAll(dm.Con1), before);
        } else {
            EXPECT_EQ(check.result, WorkPaperOutcome::Result::Done);
            EXPECT_TRUE(shifted.done());
        }
    }
}

TEST_F(WorkPaperOpsTest, ShiftCopiesItemsStaffAndPeriodsWithBackLinks)
{
    approvedPaper(Old, 1, 2, 3);
    const WorkPaperOutcome o = service().shift(1);
    ASSERT_TRUE(o.done());
    const QString n = o.budgetId;
    // The copy keeps volume, unit price, total and the 1250 remainder, and points back at Old
    // through updater_id; its three flags concatenate to 101.
    EXPECT_EQ(value(dm.Con1,
                    QStringLiteral("select volume||'|'||harga_satuan||'|'||jumlah||'|'||sisa_anggaran||'|'||is_revisi"
                                   "||is_approve||is_aktif||'|'||updater_id from anggaran where id_anggaran=?1"),
                    n),
              QStringLiteral("100|900000|90000000|1250|101|") + Old);
    // The copy becomes the current work paper of source 1.
    EXPECT_EQ(currentBudgetOfSource(dm.Con1, 1)->id, n);

    // items: the live ones, each pointing back at its original
    EXPECT_EQ(queryRowsText(dm.Con1, QStringLiteral("select n.updater_id, n.jumlah, n.kode_rekening from rapbs n "
                                                    "where n.id_anggaran='%1' order by n.updater_id")
                                         .arg(n)),
              queryRowsText(dm.Con1, QStringLiteral("select id_rapbs, jumlah, kode_rekening from rapbs where "
                                                    "id_anggaran='%1' and soft_delete=0 order by id_rapbs")
                                         .arg(Old)));
    // periods: the live ones, under the copy of their item, pointing back at theirs
    EXPECT_EQ(queryRowsText(dm.Con1, QStringLiteral("select o.id_rapbs, np.id_periode, np.jumlah, np.updater_id "
                                                    "from rapbs_periode np join rapbs n on n.id_rapbs=np.id_rapbs "
                                                    "join rapbs_periode o on o.id_rapbs_periode=np.updater_id "
                                                    "where n.id_anggaran='%1' and n.updater_id=o.id_rapbs "
                                                    "order by np.updater_id")
                                         .arg(n)),
              queryRowsText(dm.Con1, QStringLiteral("select p.id_rapbs, p.id_periode, p.jumlah, p.id_rapbs_periode "
                                                    "from rapbs_periode p join rapbs r on r.id_rapbs=p.id_rapbs "
                                                    "where r.id_anggaran='%1' and r.soft_delete=0 and "
                                                    "p.soft_delete=0 order by p.id_rapbs_periode")
                                         .arg(Old)));
    // 2 items × 3 months = 6 period rows, less the deleted third month of the first item: 5.
    EXPECT_EQ(firstValue(dm.Con1, QStringLiteral("select count(*) from rapbs_periode p join rapbs r on "
                                                 "r.id_rapbs=p.id_rapbs where r.id_anggaran='%1'")
                                      .arg(n)),
              QStringLiteral("5"));
    // Staff links follow the copy of the first item, whose updater_id is the first item's id.
    EXPECT_EQ(
        queryRowsText(dm.Con1, QStringLiteral("select r.updater_id, k.ptk_id from rapbs_ptk k join rapbs r on "
                                              "r.id_rapbs=k.id_rapbs where r.id_anggaran='%1' order by 2")
                                   .arg(n)),
        QStringLiteral("RegulerLamaAI000000000|PtkAAAAAAAAAAAAAAAAAAA\nRegulerLamaAI000000000|PtkBBBBBBBBBBBBBBBBBBB"));
}

TEST_F(WorkPaperOpsTest, NewRowsPersonInChargeByTheLastClosedMonthElseJanuary)
{
    // Ends the file's existing person in charge, so that the July one inserted next covers the
    // later months.
    exec(dm.Con1, QStringLiteral("update sekolah_penjab set tanggal_selesai='2022-06-30'"));
    exec(dm.Con1,
         QStringLiteral("insert into sekolah_penjab (id_penjab, sekolah_id, tanggal_mulai, tanggal_selesai, "
                        "create_date, last_update, updater_id) values (?1, ?2, '2022-07-01', '2022-11-30', "
                        "'2022-01-01', '2022-01-01', ?2)"),
         {JulyPenjab, School});
    struct Case
    {
        const char* name;
        QList<std::pair<int, bool>> months; // activated months, closed or not
        QString closedRule;
        QString newRow; // of the shift, or once August is closed of the revision; empty: neither is offered
    };
    // Periods 81 to 92 are January to December, as the case names show. March closed keeps
    // January's person. August closed takes July's, and because August is closed the revision runs
    // instead of the shift. December closed gives no rule, and the shift is refused.
    const Case cases[] = {
        {"nothing closed: January", {}, QString(), JanuaryPenjab},
        {"March closed", {{81, true}, {83, true}}, JanuaryPenjab, JanuaryPenjab},
        {"August closed, September open: the revision", {{88, true}, {89, false}}, JulyPenjab, JulyPenjab},
        {"December closed: nobody", {{92, true}}, QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows of the previous case are cleared; the file stays open.
        exec(dm.Con1, QStringLiteral("delete from anggaran"));
        exec(dm.Con1, QStringLiteral("delete from aktivasi_bku"));
        BudgetRow().id(Old).active().approve().approvedOn("2023-02-01").insert(dm.Con1);
        for (const auto& [period, closed] : c.months) {
            LedgerMonthRow m;
            m.budget(Old).period(period);
            if (closed)
                m.closing(rp(10), rp(0));
            m.insert(dm.Con1);
        }
        EXPECT_EQ(service().closedMonthPenjab(Old), c.closedRule);
        // Only a closed month 88 switches the operation from the shift to the revision.
        const bool revision = c.months.contains({88, true});
        const WorkPaperOutcome o =
            revision ? service().revise(1, RevisionInput{100, Money(), rp(90000000)}) : service().shift(1);
        if (c.newRow.isEmpty()) {
            EXPECT_EQ(o.result, WorkPaperOutcome::Result::Refused);
            continue;
        }
        ASSERT_TRUE(o.done());
        EXPECT_EQ(value(dm.Con1, QStringLiteral("select id_penjab from anggaran where id_anggaran=?1"), o.budgetId),
                  c.newRow);
    }
}

TEST_F(WorkPaperOpsTest, CancelShiftRemovesItPhysicallyAndThePreviousRowIsCurrentAgain)
{
    approvedPaper(Old, 1, 2, 3);
    // Dump taken before any shift: after cancelling, every table must read the same, soft-deleted
    // rows included, so the shift's rows are removed outright.
    const QString before = dumpAll(dm.Con1);
    WorkPaperService s = service();
    // With no pending shift there is nothing to cancel.
    EXPECT_EQ(s.cancelShift(1).result, WorkPaperOutcome::Result::Refused) << "no shift to take back";
    const WorkPaperOutcome shifted = s.shift(1);
    ASSERT_TRUE(shifted.done());
    EXPECT_EQ(s.cancelShift(1).budgetId, shifted.budgetId);
    EXPECT_EQ(dumpAll(dm.Con1), before);
    EXPECT_EQ(currentBudgetOfSource(dm.Con1, 1)->id, Old);

    // the buttons of Afirmasi/Kinerja carry 11; the pending shift may be of 12
    additionalFunds();
    // An approved Kinerja row (source 12), which is shifted below and then cancelled through
    // source 11.
    BudgetRow().id("KinerjaAAAAAAAAAAAAAAA").source(12).active().approve().approvedOn("2023-02-01").insert(dm.Con1);
    const QString withKinerja = dumpAll(dm.Con1);
    ASSERT_TRUE(s.shift(12).done());
    EXPECT_TRUE(s.cancelShift(11).done());
    EXPECT_EQ(dumpAll(dm.Con1), withKinerja);
}

TEST_F(WorkPaperOpsTest, DeleteRevisionMovesTheCashBookBackToThePreRevisionRows)
{
    // One item over months 81 and 82; with fewer than three months, no month is deleted.
    approvedPaper(Old, 1, 1, 2);
    closeRevisionMonth(Old);
    // Period 81 of Old's item; item ids begin with Old's first characters, hence the like.
    const QString oldMonth = firstValue(dm.Con1, QStringLiteral("select id_rapbs_periode from rapbs_periode "
                                                                "where id_periode=81 and id_rapbs like 'Reguler%'"));
    WorkPaperService s = service();
    RevisionInput in;
    in.studentCount = 100;
    in.pagu = rp(95000000);
    // A revision for 100 students under a 95,000,000 ceiling, approved, then shifted and approved
    // again, so the shift is the top row.
    const WorkPaperOutcome revision = s.revise(1, in);
    ASSERT_TRUE(revision.done());
    approve(revision.budgetId);
    const WorkPaperOutcome shiftAfter = s.shift(1);
    ASSERT_TRUE(shiftAfter.done());
    approve(shiftAfter.budgetId);
    const QString top = shiftAfter.budgetId;
    const QString topMonth = value(dm.Con1,
                                   QStringLiteral("select p.id_rapbs_periode from rapbs_periode p join rapbs r on "
                                                  "r.id_rapbs=p.id_rapbs where r.id_anggaran=?1 and p.id_periode=81"),
                                   top);
    // Three ledger rows: March and September on the shift's period 81, and October on the revision
    // with no period.
    LedgerRow().id("KasMaretAAAAAAAAAAAAAA").budget(top).itemMonth(topMonth).date("2023-03-01").insert(dm.Con1);
    LedgerRow().id("KasSeptemberAAAAAAAAAA").budget(top).itemMonth(topMonth).date("2023-09-15").insert(dm.Con1);
    LedgerRow().id("KasOktoberAAAAAAAAAAAA").budget(revision.budgetId).date("2023-10-01").insert(dm.Con1);
    // Months 83, 89 and 90 are closed on the top row.
    for (int period : {83, 89, 90})
        LedgerMonthRow().budget(top).period(period).closing(rp(5), rp(0)).insert(dm.Con1);

    const WorkPaperOutcome o = s.deleteRevision(1);
    ASSERT_TRUE(o.done());
    EXPECT_EQ(o.budgetId, Old);
    // All three rows move to Old. March stays live and now refers to Old's period 81; September
    // and October are soft-deleted, with October still having no period.
    EXPECT_EQ(queryRowsText(dm.Con1, QStringLiteral("select id_kas_umum, id_anggaran, id_rapbs_periode, soft_delete "
                                                    "from kas_umum order by id_kas_umum")),
              QStringLiteral("KasMaretAAAAAAAAAAAAAA|%1|%2|0\n"
                             "KasOktoberAAAAAAAAAAAA|%1|NULL|1\n"
                             "KasSeptemberAAAAAAAAAA|%1|%2|1")
                  .arg(Old, oldMonth));
    // Old's activated months: 83, from the top row, and 88 stay live, while 89 and 90 are
    // soft-deleted.
    EXPECT_EQ(queryRowsText(dm.Con1, QStringLiteral("select id_periode, soft_delete from aktivasi_bku where "
                                                    "id_anggaran='%1' order by id_periode")
                                         .arg(Old)),
              QStringLiteral("83|0\n88|0\n89|1\n90|1"));
    EXPECT_EQ(firstValue(dm.Con1, QStringLiteral("select count(*) from anggaran where soft_delete=0")),
              QStringLiteral("1"));
    EXPECT_EQ(currentBudgetOfSource(dm.Con1, 1)->id, Old);
    // With only Old left, there is no revision to delete.
    EXPECT_EQ(s.deleteRevision(1).result, WorkPaperOutcome::Result::NothingToDo);

    // Deleting all leaves no current work paper but keeps the live March ledger row.
    EXPECT_TRUE(s.deleteAll(1).done());
    EXPECT_FALSE(currentBudgetOfSource(dm.Con1, 1));
    EXPECT_EQ(firstValue(dm.Con1, QStringLiteral("select count(*) from kas_umum where soft_delete=0")),
              QStringLiteral("1"))
        << "the cash book stays as it is";
}

TEST_F(WorkPaperOpsTest, RevisionTotals)
{
    struct Case
    {
        const char* name;
        int activeYear;
        int source;
        qint64 oldVolume;
        Money unitPrice;
        Money oldTotal;
        RevisionInput input;
        const char* row; // volume|harga_satuan|jumlah
    };
    // In 2020 the total drops by 30 % of the lost students' cost: 20 × 900,000 × 0.3 = 5,400,000
    // off 180,000,000 gives 174,600,000, and in the second case 900,001 × 0.3 = 270,000.3 turns
    // 9,900,011 into 9,630,010.7. 2019 takes 180 × 900,000 = 162,000,000, and 2023 takes the
    // ceiling as given. A given amount for another source becomes one unit of 25,000,004.5; with
    // no amount, the volume reads 0 and price and total stay.
    const Case cases[] = {
        {"2020: 30 % of the lost students' cost",
         2020,
         1,
         200,
         rp(900000),
         rp(180000000),
         {180, Money(), Money()},
         "180|900000|174600000"},
        {"2020, exact to the rupiah's tenth",
         2020,
         1,
         11,
         rp(900001),
         rp(9900011),
         {10, Money(), Money()},
         "10|900001|9630010.7"},
        {"2019: students times cost",
         2019,
         1,
         200,
         rp(900000),
         rp(180000000),
         {180, Money(), Money()},
         "180|900000|162000000"},
        {"2023: the ceiling",
         2023,
         1,
         200,
         rp(900000),
         rp(180000000),
         {180, Money(), rp(150000000)},
         "180|900000|150000000"},
        {"other source with an amount",
         2023,
         3,
         1,
         rp(20000000),
         rp(20000000),
         {0, Money::fromRaw(250000045000), Money()},
         "1|25000004|25000004.5"},
        {"other source without an amount",
         2023,
         5,
         1,
         rp(20000000),
         rp(20000000),
         {0, Money(), Money()},
         "0|20000000|20000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(dm.Con1, QStringLiteral("delete from anggaran"));
        exec(dm.Con1, QStringLiteral("delete from aktivasi_bku"));
        // Only the active year changes per case; the budget year stays 2023, and each service
        // reads the session when it is made.
        session.activeYear = c.activeYear;
        BudgetRow()
            .id(Old)
            .source(c.source)
            .volume(c.oldVolume)
            .unitPrice(c.unitPrice)
            .total(c.oldTotal)
            .active()
            .approve()
            .approvedOn("2023-02-01")
            .insert(dm.Con1);
        // Month 88 is closed for the row before every revision case.
        closeRevisionMonth(Old);
        const WorkPaperOutcome o = service().revise(c.source, c.input);
        ASSERT_TRUE(o.done());
        EXPECT_EQ(value(dm.Con1,
                        QStringLiteral("select volume||'|'||harga_satuan||'|'||jumlah from anggaran where "
                                       "id_anggaran=?1"),
                        o.budgetId),
                  QString::fromLatin1(c.row));
        // A revision row carries is_revisi 100 and points back at Old.
        EXPECT_EQ(value(dm.Con1, QStringLiteral("select is_revisi||'|'||updater_id from anggaran where id_anggaran=?1"),
                        o.budgetId),
                  QStringLiteral("100|") + Old);
        // A second revision of the same source is refused.
        EXPECT_EQ(service().revise(c.source, c.input).result, WorkPaperOutcome::Result::Refused) << "one revision";
    }
}

TEST_F(WorkPaperOpsTest, ResetAfirmasiReplacesTheWorkPaperByAnEmptyOne)
{
    additionalFunds();
    approvedPaper(QStringLiteral("AfirmasiAAAAAAAAAAAAAA"), 11, 1, 2);
    // A unit price of 5,000,000, which the row written by the reset is expected to carry.
    exec(dm.Con1, QStringLiteral("update anggaran set harga_satuan=5000000 where id_ref_sumber_dana=11"));
    const WorkPaperOutcome shifted = service().shift(11);
    ASSERT_TRUE(shifted.done());
    // A pending, unapproved shift blocks the reset.
    EXPECT_EQ(service().resetAfkin(11).result, WorkPaperOutcome::Result::Refused) << "not while the shift is pending";
    approve(shifted.budgetId);
    // A ledger row and an activated month on the original, both expected to be retired by the
    // reset.
    LedgerRow().budget("AfirmasiAAAAAAAAAAAAAA").insert(dm.Con1);
    LedgerMonthRow().budget("AfirmasiAAAAAAAAAAAAAA").insert(dm.Con1);

    const WorkPaperOutcome o = service().resetAfkin(11);
    ASSERT_TRUE(o.done());
    // Only the new anggaran row stays live; every other table is left with no live row.
    for (const char* table : {"anggaran", "rapbs", "rapbs_periode", "kas_umum", "aktivasi_bku"})
        EXPECT_EQ(firstValue(dm.Con1, QStringLiteral("select count(*) from %1 where soft_delete=0").arg(table)),
                  QLatin1String(table) == QLatin1String("anggaran") ? QStringLiteral("1") : QStringLiteral("0"))
            << table;
    // The new row is source 11, one unit at 5,000,000, neither a revision nor approved, written by
    // the user with the January person in charge.
    EXPECT_EQ(value(dm.Con1,
                    QStringLiteral("select id_ref_sumber_dana||'|'||volume||'|'||harga_satuan||'|'||jumlah||'|'||"
                                   "is_revisi||is_approve||'|'||updater_id||'|'||id_penjab from anggaran where "
                                   "id_anggaran=?1"),
                    o.budgetId),
              QStringLiteral("11|1|5000000|5000000|00|%1|%2").arg(User, JanuaryPenjab));
    EXPECT_EQ(currentBudget(dm.Con1, *fundSourceSetOf(11))->id, o.budgetId);
}

// Observers of the copy: one counts, one asks to stop after n reports.
class CountingObserver : public ProgressObserver
{
public:
    // With cancelAfter at -1 it never asks to stop; with n ≥ 0 it asks once n reports have come,
    // so 0 asks before any report.
    explicit CountingObserver(int cancelAfter = -1) : m_cancelAfter(cancelAfter) {}
    void progress(qint64 done, qint64 total) override
    {
        ++calls;
        last = {done, total};
    }
    bool cancelRequested() const override { return m_cancelAfter >= 0 && calls >= m_cancelAfter; }
    int calls = 0;
    // The last (done, total) pair reported.
    std::pair<qint64, qint64> last;

private:
    int m_cancelAfter;
};

TEST_F(WorkPaperOpsTest, ShiftAndRevisionAreAllOrNothing)
{
    // 3 items × 12 months = 36 period rows, one of them deleted, so 35 to copy.
    approvedPaper(Old, 1, 3, 12);
    const QString before = dumpAll(dm.Con1);

    CountingObserver counting;
    WorkPaperService counted = service(&counting);
    ASSERT_TRUE(counted.shift(1).done());
    // Progress counts items and live period rows together: 3 + 35 = 38, and the last report has
    // done equal to total.
    EXPECT_EQ(counting.last, (std::pair<qint64, qint64>{3 + 35, 3 + 35})) << "items and period rows";
    ASSERT_TRUE(counted.cancelShift(1).done());
    ASSERT_EQ(dumpAll(dm.Con1), before);

    // Stopping after 1, 2 or 3 reports gives Cancelled, writes nothing, and leaves no transaction
    // open.
    for (int after : {1, 2, 3}) {
        SCOPED_TRACE(after);
        CountingObserver stopping(after);
        EXPECT_EQ(service(&stopping).shift(1).result, WorkPaperOutcome::Result::Cancelled);
        EXPECT_EQ(dumpAll(dm.Con1), before);
        EXPECT_FALSE(dm.Con1.inTransaction());
    }

    // a failure half way through the period rows
    dm.Con1.exec(QStringLiteral("create temp trigger fail_midway before insert on rapbs_periode when "
                                "(select count(*) from rapbs_periode) > 50 begin select raise(abort, 'x'); end"));
    // The failure reaches the caller as an exception, and the checks below find every row the
    // shift wrote gone.
    EXPECT_THROW(service().shift(1), std::exception);
    EXPECT_EQ(dumpAll(dm.Con1), before);
    EXPECT_FALSE(dm.Con1.inTransaction());

    // the revision, once August is closed: cancelled, and failing inside the caller's transaction
    dm.Con1.exec(QStringLiteral("drop trigger temp.fail_midway"));
    closeRevisionMonth(Old);
    const QString closed = dumpAll(dm.Con1);
    for (int after : {1, 2, 3}) {
        SCOPED_TRACE(after);
        CountingObserver stopping(after);
        EXPECT_EQ(service(&stopping).revise(1, RevisionInput{100, Money(), rp(1)}).result,
                  WorkPaperOutcome::Result::Cancelled);
        EXPECT_EQ(dumpAll(dm.Con1), closed);
        EXPECT_FALSE(dm.Con1.inTransaction());
    }
    dm.Con1.exec(QStringLiteral("create temp trigger fail_midway before insert on rapbs_periode when "
                                "(select count(*) from rapbs_periode) > 50 begin select raise(abort, 'x'); end"));
    // The caller opens its own transaction before the failing revision.
    dm.Con1.begin();
    // The revision removes its own partial rows yet leaves the caller's transaction open; the
    // caller rolls it back at the end.
    EXPECT_THROW(service().revise(1, RevisionInput{100, Money(), rp(1)}), std::exception);
    EXPECT_TRUE(dm.Con1.inTransaction()) << "the caller's transaction stays the caller's";
    EXPECT_EQ(dumpAll(dm.Con1), closed);
    dm.Con1.rollback();
}

// The previous year's approved work paper copied into a new year file.
class PreviousYearCopyTest : public WorkPaperOpsTest
{
protected:
    // Skips the 2023 file that WorkPaperOpsTest::SetUp would open: each test writes the previous
    // year's file first and then opens the new year itself.
    void SetUp() override { TolipTest::SetUp(); }

    // The approved work paper of the previous year's file.
    void previousYear(int year, const std::function<void(Database&)>& fill)
    {
        // A separate database for the previous year's file, apart from dm.
        Database db;
        db.open(makeSchoolYearFile(home(), year), TolipTest::dbKey(), true);
        BudgetRow()
            .id(Old)
            .source(1)
            .volume(120)
            .unitPrice(rp(900000))
            .total(rp(108000000))
            .active()
            .approve()
            .approvedOn("2020-02-01")
            .insert(db);
        // An older person in charge, which the 2021 copy carries into the new row.
        exec(db, QStringLiteral("update anggaran set id_penjab='PenjabLamaAAAAAAAAAAAA'"));
        fill(db);
    }
};

TEST_F(PreviousYearCopyTest, Year2021TakesMonthsAndTransferredAccounts)
{
    // The 2020 file: an item of 3 units with its month in period 2 and a staff link, plus a second
    // item that is expected to be left behind.
    previousYear(2020, [](Database& db) {
        ItemRow()
            .id("ItemAtkAAAAAAAAAAAAAAA")
            .budget(Old)
            .volume(3)
            .unitPrice(Money::fromRaw(155006000))
            .total(rp(46502))
            .insert(db);
        exec(db, QStringLiteral("update rapbs set keterangan='catatan', updater_id='PenulisAAAAAAAAAAAAAAA'"));
        ItemMonthRow()
            .id("MonthAtkAAAAAAAAAAAAAA")
            .item("ItemAtkAAAAAAAAAAAAAAA")
            .period(2)
            .volume(3)
            .unitPrice(Money::fromRaw(155006000))
            .total(rp(46502))
            .insert(db);
        exec(db, QStringLiteral("insert into rapbs_ptk values ('ItemAtkAAAAAAAAAAAAAAA', 'PtkAAAAAAAAAAAAAAAAAAA', "
                                "'Guru', '2020-01-05', '2020-01-05')"));
        // An item on account 5.1.02.01.01.0001, which has no transfer in 2021.
        ItemRow().id("ItemBahanAAAAAAAAAAAAA").budget(Old).account("5.1.02.01.01.0001").insert(db);
        ItemMonthRow().id("MonthBahanAAAAAAAAAAAA").item("ItemBahanAAAAAAAAAAAAA").period(1).insert(db);
    });
    open(2021);
    // In 2021, account 5.1.02.01.01.0024 maps to 5.1.02.01.01.0026; the copied item is expected
    // under the new account.
    exec(dm.Con1, QStringLiteral("insert into ref_rekening_transfer values ('5.1.02.01.01.0024', "
                                 "'BELANJA ALAT/BAHAN UNTUK KEGIATAN KANTOR-ALAT TULIS KANTOR', '5.1.02.01.01.0026', "
                                 "'Alat Tulis Kantor', '2021-01-01', '2021-01-01')"));
    CountingObserver counting;
    // A total of 110,000.05 for 150 students; the row reads price 110000 and keeps the old person
    // in charge.
    const WorkPaperOutcome o = service(&counting).createWorkPaper(1, Money::fromRaw(1100000500), 150, true);
    ASSERT_TRUE(o.done());
    EXPECT_TRUE(o.copiedPreviousYear);
    EXPECT_TRUE(o.message.isEmpty());
    EXPECT_GT(counting.calls, 0);
    EXPECT_EQ(value(dm.Con1,
                    QStringLiteral("select volume||'|'||harga_satuan||'|'||jumlah||'|'||updater_id||'|'||id_penjab "
                                   "from anggaran where id_anggaran=?1"),
                    o.budgetId),
              QStringLiteral("150|110000|110000.05|%1|PenjabLamaAAAAAAAAAAAA").arg(User));
    // the quarter is its first month, priced at the whole unit price; the item follows its months
    EXPECT_EQ(queryRowsText(dm.Con1, QStringLiteral("select r.kode_rekening, r.volume, r.harga_satuan, r.jumlah, "
                                                    "r.keterangan, r.updater_id, p.id_periode, p.harga_satuan, "
                                                    "p.jumlah, k.ptk_id from rapbs r join rapbs_periode p on "
                                                    "p.id_rapbs=r.id_rapbs join rapbs_ptk k on k.id_rapbs=r.id_rapbs "
                                                    "where r.id_anggaran='%1'")
                                         .arg(o.budgetId)),
              QStringLiteral("5.1.02.01.01.0026|3|15501|46503|catatan|PenulisAAAAAAAAAAAAAAA|84|15501|46503|"
                             "PtkAAAAAAAAAAAAAAAAAAA"));
    EXPECT_EQ(firstValue(dm.Con1, QStringLiteral("select count(*) from rapbs")), QStringLiteral("1"))
        << "the account without a transfer is left behind";
}

TEST_F(PreviousYearCopyTest, ItemsAreRepairedFromTheirMonths)
{
    // The 2022 file: an item claiming 5 units (v1 5) over two months of 2 units each, and a
    // consistent item of 1 at 7,000 in period 85.
    previousYear(2022, [](Database& db) {
        ItemRow().id("ItemSalahAAAAAAAAAAAAA").budget(Old).volume(5).unitPrice(rp(100000)).total(rp(500000)).insert(db);
        exec(db, QStringLiteral("update rapbs set keterangan='catatan', v1=5"));
        for (int m : {81, 82})
            ItemMonthRow()
                .id(QStringLiteral("MonthSalah%1AAAAAAAAAA").arg(m))
                .item("ItemSalahAAAAAAAAAAAAA")
                .period(m)
                .volume(2)
                .unitPrice(rp(100000))
                .total(rp(200000))
                .insert(db);
        exec(db, QStringLiteral("update rapbs_periode set v1=2 where id_periode=81"));
        ItemRow().id("ItemBenarAAAAAAAAAAAAA").budget(Old).volume(1).unitPrice(rp(7000)).total(rp(7000)).insert(db);
        ItemMonthRow()
            .id("MonthBenarAAAAAAAAAAAA")
            .item("ItemBenarAAAAAAAAAAAAA")
            .period(85)
            .unitPrice(rp(7000))
            .total(rp(7000))
            .insert(db);
    });
    open(2023);
    const WorkPaperOutcome o = service().createWorkPaper(1, rp(140000000), 150, true);
    ASSERT_TRUE(o.copiedPreviousYear);
    // The inconsistent item is rebuilt from its months: 2 + 2 = 4 units and 400,000, with v1 2
    // from month 81. keterangan is empty on both items, and the school is every row's updater.
    EXPECT_EQ(queryRowsText(dm.Con1, QStringLiteral("select volume, harga_satuan, jumlah, v1, keterangan, updater_id "
                                                    "from rapbs order by jumlah")),
              QStringLiteral("1|7000|7000|NULL|NULL|%1\n4|100000|400000|2|NULL|%1").arg(School));
    EXPECT_EQ(firstValue(dm.Con1, QStringLiteral("select group_concat(distinct updater_id) from rapbs_periode")),
              School);
}

TEST_F(PreviousYearCopyTest, WithoutACopyTheWorkPaperIsCreatedFromNothing)
{
    struct Case
    {
        const char* name;
        bool previousFile;
        bool approved;
        bool noticeOfNoWorkPaper;
    };
    const Case cases[] = {
        {"no approved work paper", true, false, true},
        {"no file of the previous year", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a 2022 file.
        QFile::remove(home() + QStringLiteral("DUMAClient2022.db"));
        if (c.previousFile)
            previousYear(2022, [](Database& db) { exec(db, QStringLiteral("update anggaran set is_aktif=0")); });
        open(2023);
        // Source 3 with the copy requested: the work paper is still created from nothing, together
        // with a notice.
        const WorkPaperOutcome o = service().createWorkPaper(3, rp(20000000), 150, true);
        ASSERT_TRUE(o.done());
        EXPECT_FALSE(o.copiedPreviousYear);
        EXPECT_EQ(o.message.caption, QStringLiteral("Aktivasi Anggaran"));
        if (c.noticeOfNoWorkPaper)
            EXPECT_EQ(o.message.text,
                      QStringLiteral("Tidak memiliki anggaran tahun sebelumnya yang sudah disahkan !!!"));
        else
            EXPECT_TRUE(o.message.text.contains(QStringLiteral("DUMAClient2022.db"))) << o.message.text.toStdString();
        // One unit of 20,000,000, and no items.
        EXPECT_EQ(queryRowsText(dm.Con1, QStringLiteral("select id_ref_sumber_dana, volume, jumlah from anggaran")),
                  QStringLiteral("3|1|20000000"));
        EXPECT_EQ(firstValue(dm.Con1, QStringLiteral("select count(*) from rapbs")), QStringLiteral("0"));
        // The second connection is not left open afterwards.
        EXPECT_FALSE(dm.Con2.isOpen());
    }
}

} // namespace
