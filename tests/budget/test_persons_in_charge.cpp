// The periods of persons in charge: seeding an empty table, the tab rules of the end month, saving in one
// transaction with the budget rows' links, and the dialog that assigns periods to shifts and revisions.
#include "Builders.h"
#include "DbTestSupport.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "budget/PersonsInCharge.h"
#include "core/Ids.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/TDM.h"

#include <QFile>

namespace {

const QString kSchool = QStringLiteral("SekolahAAAAAAAAAAAAAAA");
const QString kFixturePeriod = QStringLiteral("PenjabAAAAAAAAAAAAAAAA");

// Inserts one period row for kSchool; the treasurer and committee names are built from the head's
// name, so "Ani" yields "Bendahara Ani" and "Komite Ani". ?2 is bound once and also fills
// updater_id.
void addPeriod(Database& db, const QString& id, const QString& start, const QString& end, const QString& ks,
               int softDelete = 0)
{
    Statement st(db,
                 QStringLiteral("insert into sekolah_penjab (id_penjab, sekolah_id, tanggal_mulai, tanggal_selesai, "
                                "ks, nip_ks, bendahara, komite, soft_delete, create_date, last_update, updater_id) "
                                "values (?1, ?2, ?3, ?4, ?5, '123', 'Bendahara ' || ?5, 'Komite ' || ?5, ?6, "
                                "'2022-01-01', '2022-01-01', ?2)"));
    st.bind(1, id).bind(2, kSchool).bind(3, start).bind(4, end).bind(5, ks).bind(6, softDelete);
    st.execute();
}

// Sets or clears a budget row's period link. A null period binds SQL NULL, which budgetLinks then
// shows as an empty field after the "|".
void pointBudget(Database& db, const QString& budget, const QString& period)
{
    Statement st(db, QStringLiteral("update anggaran set id_penjab=?2 where id_anggaran=?1"));
    st.bind(1, budget);
    if (period.isNull())
        st.bindNull(2);
    else
        st.bind(2, period);
    st.execute();
}

// Only visible tabs are listed, so a removed period's tab does not appear in the comparison.
QStringList captions(const PenjabState& s)
{
    QStringList list;
    for (const PenjabTab& t : s.tabs)
        if (t.visible)
            list << t.caption;
    return list;
}

// Unlike captions, hidden tabs are kept here. Trailing zero tags are trimmed, so the expected
// lists name only the slots in use; a cleared slot at the end reads as absent.
QList<int> tags(const PenjabState& s)
{
    QList<int> list;
    for (const PenjabTab& t : s.tabs)
        list << t.tag;
    while (!list.isEmpty() && list.last() == 0)
        list.removeLast();
    return list;
}

// A state as loading gives it: one loaded period per start month, each named after its index.
PenjabState stateOf(const QList<int>& starts)
{
    PenjabState s;
    for (int i = 0; i < starts.size(); ++i) {
        TArrDataPenjab p;
        p.IdPenjab = QStringLiteral("Period%1AAAAAAAAAAAAAAA").arg(i);
        p.LoadData = true;
        p.BulanStart = starts[i];
        // Each period ends one month before the next one starts, and the last ends in December:
        // starts {1, 5, 9} give 1-4, 5-8 and 9-12.
        p.BulanEnd = i + 1 < starts.size() ? starts[i + 1] - 1 : 12;
        p.KepsekNew = QStringLiteral("KS %1").arg(i);
        p.BendaharaNew = QStringLiteral("BD %1").arg(i);
        p.KomiteNew = QStringLiteral("KM %1").arg(i);
        s.arrData << p;
        // The tab's tag is its start month, and its caption comes from periodCaption, as loading
        // would produce.
        s.tabs[i] = {starts[i], periodCaption(p.BulanStart, p.BulanEnd), true};
    }
    return s;
}

// Each test works on a fresh 2023 school-year file opened on Con1, with a session whose budget and
// active year are 2023.
class PersonsInChargeTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        dm.openCon1(makeSchoolYearFile(home(), 2023));
        session.schoolId = kSchool;
        session.budgetYear = 2023;
        session.activeYear = 2023;
        // Loading looks in this folder for the previous year's file, which the first test hides by
        // renaming it.
        session.dataFolder = home();
    }

    QString live()
    {
        // Soft-deleted rows are left out. The rows are ordered by start date, so the text lists
        // periods in calendar order.
        return queryRowsText(dm.Con1, QStringLiteral("select id_penjab, tanggal_mulai, tanggal_selesai, ks, "
                                                     "bendahara, komite from sekolah_penjab where soft_delete=0 "
                                                     "order by tanggal_mulai"));
    }
    QString budgetLinks()
    {
        // ifnull turns a missing link into an empty field, so an unlinked row ends in "|".
        return queryRowsText(dm.Con1, QStringLiteral("select id_anggaran, ifnull(id_penjab,'') from anggaran "
                                                     "order by id_anggaran"));
    }

    TDM dm;
    PenjabSession session;
};

TEST_F(PersonsInChargeTest, EmptyTableIsSeededFromThePreviousYearOrTheSchool)
{
    // The previous year's file: two live periods and a removed one.
    {
        // The braces close this database before loading reads it as the previous year's file.
        const QString old = makeSchoolYearFile(home(), 2022);
        Database db;
        db.open(old, dbKey(), true);
        // The generated file's own rows are cleared so that only the three periods below exist.
        db.exec(QStringLiteral("delete from sekolah_penjab"));
        addPeriod(db, "OldJanAAAAAAAAAAAAAAAA", "2022-01-01", "2022-06-30", "Ani");
        // This soft-deleted period overlaps the others; the first case expects it not to be
        // copied.
        addPeriod(db, "OldGoneAAAAAAAAAAAAAAA", "2022-03-01", "2022-12-31", "Budi", 1);
        addPeriod(db, "OldJulAAAAAAAAAAAAAAAA", "2022-07-01", "2022-12-31", "Citra");
    }
    // These school and configuration values are the seed when no previous file exists: the head
    // comes from kepsek, the treasurer from tu, and the committee from nama_komite, giving
    // "Dewi|Eka|Fajar".
    dm.Con1.exec(QStringLiteral("update mst_sekolah set kepsek='Dewi', nip_kepsek='1970', tu='Eka', nip_tu='1980'"));
    dm.Con1.exec(QStringLiteral("insert or replace into app_config (varname, varvalue) values "
                                "('nama_komite', 'Fajar'), ('nip_komite', '1990')"));
    const struct
    {
        const char* name;
        bool previousFile;
        int activeYear;
        bool tableEmpty;
        QString rows;     // live rows after loading
        QStringList tabs; // captions
        bool loaded;      // the first period exists in the table
    } cases[] = {
        {"previous year's live rows, dates unchanged",
         true,
         2023,
         true,
         "OldJanAAAAAAAAAAAAAAAA|2022-01-01|2022-06-30|Ani|Bendahara Ani|Komite Ani\n"
         "OldJulAAAAAAAAAAAAAAAA|2022-07-01|2022-12-31|Citra|Bendahara Citra|Komite Citra",
         {"Januari - Juni", "Juli - Desember"},
         true},
        {"without that file: the school, one period for the year",
         false,
         2023,
         true,
         kSchool + "|2023-01-01|2023-12-31|Dewi|Eka|Fajar",
         {"Januari - Desember"},
         true},
        {"older years are not seeded", true, 2020, true, "", {"Januari - Desember"}, false},
        {"a table with rows is left alone",
         true,
         2023,
         false,
         kFixturePeriod + "|2022-01-01|2022-12-31|Kepala Sekolah|Bendahara|NULL",
         {"Januari - Desember"},
         true},
    };
    // In the 2020 case nothing is written, yet loading still returns one unloaded January-December
    // period. In the last case the existing row keeps its 2022 dates.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is emptied each round, so whether it gets seeded depends only on the case's
        // own setup.
        dm.Con1.exec(QStringLiteral("delete from sekolah_penjab"));
        if (!c.tableEmpty)
            addPeriod(dm.Con1, kFixturePeriod, "2022-01-01", "2022-12-31", "x");
        // The names are overwritten after insertion, and komite is set to null, which is why the
        // expected text ends in NULL.
        if (!c.tableEmpty)
            dm.Con1.exec(QStringLiteral("update sekolah_penjab set ks='Kepala Sekolah', bendahara='Bendahara', "
                                        "komite=null"));
        const QString hidden = home() + "hidden.db";
        // Hiding the previous year's file makes loading fall back to the school's master data. It
        // is renamed back straight after loading, so later cases find it again.
        if (!c.previousFile)
            QFile::rename(home() + "DUMAClient2022.db", hidden);
        session.activeYear = c.activeYear;
        const PenjabState s = PersonsInCharge(dm, session).load();
        if (!c.previousFile)
            QFile::rename(hidden, home() + "DUMAClient2022.db");

        EXPECT_EQ(live(), c.rows);
        EXPECT_EQ(captions(s), c.tabs);
        ASSERT_FALSE(s.arrData.isEmpty());
        EXPECT_EQ(s.arrData[0].LoadData, c.loaded);
        // Whether seeded, kept or merely returned unloaded, the first period carries a
        // 22-character id.
        EXPECT_EQ(s.arrData[0].IdPenjab.size(), 22);
        EXPECT_EQ(tags(s).value(0), 1);
        // Loading must leave the second connection closed and no transaction open on the first,
        // whichever path it took.
        EXPECT_FALSE(dm.Con2.isOpen());
        EXPECT_FALSE(dm.Con1.inTransaction());
    }
}

TEST(PenjabTabs, EndMonthChangesTheTabs)
{
    // Each case changes the end month of tab `tab` to `chosen` and expects `taken` back. The taken
    // month can differ from the chosen one: for the tab starting in April, both 3 and 4 become 5.
    const struct
    {
        const char* name;
        QList<int> starts;
        int tab;
        int chosen;
        int taken;
        QStringList captions;
        QList<int> tags;
    } cases[] = {
        {"one period split at June", {1}, 0, 6, 6, {"Januari - Juni", "Juli - Desember"}, {1, 7}},
        {"the first tab may end in January", {1}, 0, 1, 1, {"Januari - Januari", "Februari - Desember"}, {1, 2}},
        {"November leaves December alone", {1}, 0, 11, 11, {"Januari - November", "Desember"}, {1, 12}},
        {"a tab from April ending in March runs to May",
         {1, 4},
         1,
         3,
         5,
         {"Januari - Maret", "April - Mei", "Juni - Desember"},
         {1, 4, 6}},
        {"... and ending in April too",
         {1, 4},
         1,
         4,
         5,
         {"Januari - Maret", "April - Mei", "Juni - Desember"},
         {1, 4, 6}},
        {"December removes the later periods", {1, 5, 9}, 0, 12, 12, {"Januari - Desember"}, {1}},
        {"a following period keeps its end",
         {1, 5, 9},
         0,
         2,
         2,
         {"Januari - Februari", "Maret - Agustus", "September - Desember"},
         {1, 3, 9}},
        {"a later period overtaken goes", {1, 5, 9}, 0, 9, 9, {"Januari - September", "Oktober - Desember"}, {1, 10}},
        {"a December-only period stays December",
         {1, 12},
         1,
         3,
         12,
         {"Januari - November", "Desember - Desember"},
         {1, 12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PenjabState s = stateOf(c.starts);
        const int before = static_cast<int>(s.arrData.size());
        // The return value is the month actually applied, which endMonthOfTab must report
        // afterwards as well.
        EXPECT_EQ(changeEndMonth(s, c.tab, c.chosen), c.taken);
        EXPECT_EQ(captions(s), c.captions);
        EXPECT_EQ(tags(s), c.tags);
        EXPECT_EQ(endMonthOfTab(s, c.tab), c.taken);
        // the window's lists stay index for index; removed tabs keep their entry, marked
        for (int i = 0; i < s.arrData.size(); ++i)
            EXPECT_EQ(s.arrData[i].Delete, !s.tabs[i].visible) << i;
        // When a split adds a period, it is appended as unloaded, with a fresh 22-character id and
        // all three names empty.
        if (s.arrData.size() > before) {
            const TArrDataPenjab& added = s.arrData.last();
            EXPECT_FALSE(added.LoadData);
            EXPECT_EQ(added.IdPenjab.size(), 22);
            EXPECT_TRUE(added.KepsekNew.isEmpty() && added.BendaharaNew.isEmpty() && added.KomiteNew.isEmpty());
        }
    }
}

// After December hides entries 1 and 2, a new June end reuses hidden entry 1, with its loaded flag
// and names, instead of appending. Entry 2 stays removed.
TEST(PenjabTabs, RemovedPeriodComesBackWithItsNames)
{
    PenjabState s = stateOf({1, 5, 9});
    changeEndMonth(s, 0, 12);
    ASSERT_TRUE(s.arrData[1].Delete && s.arrData[2].Delete);
    changeEndMonth(s, 0, 6);
    EXPECT_EQ(s.arrData.size(), 3);
    EXPECT_FALSE(s.arrData[1].Delete);
    EXPECT_TRUE(s.arrData[1].LoadData);
    EXPECT_EQ(s.arrData[1].KepsekNew, "KS 1");
    EXPECT_TRUE(s.arrData[2].Delete);
    EXPECT_EQ(captions(s), QStringList({"Januari - Juni", "Juli - Desember"}));

    // computeMonths derives start and end months from the visible tabs: entry 1 starts the month
    // after entry 0 ends.
    computeMonths(s);
    EXPECT_EQ(s.arrData[0].BulanEnd, 6);
    EXPECT_EQ(s.arrData[1].BulanStart, 7);
    EXPECT_EQ(s.arrData[1].BulanEnd, 12); // the next entry is removed
}

// firstIncompletePeriod returns the index of the first kept period with a blank name, or -1 when
// there is none.
TEST(PenjabTabs, FirstIncompleteKeptPeriod)
{
    PenjabState s = stateOf({1, 4, 8});
    EXPECT_EQ(firstIncompletePeriod(s), -1);
    // A name made only of spaces counts as missing.
    s.arrData[2].KomiteNew = "  ";
    EXPECT_EQ(firstIncompletePeriod(s), 2);
    s.arrData[1].BendaharaNew.clear();
    EXPECT_EQ(firstIncompletePeriod(s), 1);
    s.arrData[1].Delete = true; // a removed period needs no names
    s.arrData[2].Delete = true;
    EXPECT_EQ(firstIncompletePeriod(s), -1);
    // The lowest incomplete index wins, so 0 is reported here.
    s.arrData[0].KepsekNew.clear();
    EXPECT_EQ(firstIncompletePeriod(s), 0);
}

TEST_F(PersonsInChargeTest, SplitYearIsRefusedWithoutNamesThenSaved)
{
    // One budget row has no period link; the other is linked to the fixture period, so the save's
    // relinking can be checked on both.
    BudgetRow().id("TanpaPenjabAAAAAAAAAAA").insert(dm.Con1);
    BudgetRow().id("AdaPenjabAAAAAAAAAAAAA").source(3).insert(dm.Con1);
    pointBudget(dm.Con1, "AdaPenjabAAAAAAAAAAAAA", kFixturePeriod);
    PersonsInCharge service(dm, session);
    PenjabState s = service.load();
    // The first period's committee name is filled, so after the split only the new second period
    // lacks names.
    s.arrData[0].KomiteNew = "Komite";
    ASSERT_EQ(changeEndMonth(s, 0, 6), 6);

    const QString tableBefore = queryRowsText(dm.Con1, "select * from sekolah_penjab");
    const QString budgetsBefore = budgetLinks();
    // The refusal reports the tab to fix and must leave both the period table and the budget links
    // exactly as they were.
    const PersonsInCharge::SaveResult refused = service.save(s);
    EXPECT_FALSE(refused.saved);
    EXPECT_EQ(refused.incompleteTab, 1);
    EXPECT_EQ(queryRowsText(dm.Con1, "select * from sekolah_penjab"), tableBefore);
    EXPECT_EQ(budgetLinks(), budgetsBefore);

    s.arrData[1].KepsekNew = "Kepala Baru";
    s.arrData[1].BendaharaNew = "Bendahara Baru";
    s.arrData[1].KomiteNew = "Komite Baru";
    ASSERT_TRUE(service.save(s).saved);
    const QString second = s.arrData[1].IdPenjab;
    // The fixture period keeps its id, but its dates are rewritten into the 2023 budget year and
    // end in June. The new period runs from July to December.
    EXPECT_EQ(live(), kFixturePeriod + "|2023-01-01|2023-06-30|Kepala Sekolah|Bendahara|Komite\n" + second +
                          "|2023-07-01|2023-12-31|Kepala Baru|Bendahara Baru|Komite Baru");
    // a budget row without a period gets the January one; the other keeps its link
    EXPECT_EQ(budgetLinks(), "AdaPenjabAAAAAAAAAAAAA|" + kFixturePeriod + "\nTanpaPenjabAAAAAAAAAAA|" + kFixturePeriod);
    EXPECT_FALSE(dm.Con1.inTransaction());

    // Once saved, the second period comes back as loaded.
    const PenjabState reloaded = service.load();
    EXPECT_EQ(captions(reloaded), QStringList({"Januari - Juni", "Juli - Desember"}));
    EXPECT_TRUE(reloaded.arrData[1].LoadData);
}

TEST_F(PersonsInChargeTest, DecemberOnTheFirstOfThreeMovesTheirBudgetsToJanuary)
{
    dm.Con1.exec(QStringLiteral("delete from sekolah_penjab"));
    addPeriod(dm.Con1, "JanAAAAAAAAAAAAAAAAAAA", "2023-01-01", "2023-04-30", "Ani");
    addPeriod(dm.Con1, "MeiAAAAAAAAAAAAAAAAAAA", "2023-05-01", "2023-08-31", "Budi");
    addPeriod(dm.Con1, "SepAAAAAAAAAAAAAAAAAAA", "2023-09-01", "2023-12-31", "Citra");
    const struct
    {
        const char* id;
        const char* period;
    } budgets[] = {{"B1AAAAAAAAAAAAAAAAAAAA", "JanAAAAAAAAAAAAAAAAAAA"},
                   {"B2AAAAAAAAAAAAAAAAAAAA", "MeiAAAAAAAAAAAAAAAAAAA"},
                   {"B3AAAAAAAAAAAAAAAAAAAA", "SepAAAAAAAAAAAAAAAAAAA"}};
    for (const auto& b : budgets) {
        BudgetRow().id(b.id).insert(dm.Con1);
        pointBudget(dm.Con1, b.id, b.period);
    }
    PersonsInCharge service(dm, session);
    PenjabState s = service.load();
    ASSERT_EQ(captions(s), QStringList({"Januari - April", "Mei - Agustus", "September - Desember"}));
    // December on the first of three tabs hides the other two. Saving soft-deletes them and moves
    // their budget rows onto the January period.
    ASSERT_EQ(changeEndMonth(s, 0, 12), 12);
    ASSERT_TRUE(service.save(s).saved);

    EXPECT_EQ(live(), "JanAAAAAAAAAAAAAAAAAAA|2023-01-01|2023-12-31|Ani|Bendahara Ani|Komite Ani");
    EXPECT_EQ(firstValue(dm.Con1, "select group_concat(id_penjab) from sekolah_penjab where soft_delete=1"),
              "MeiAAAAAAAAAAAAAAAAAAA,SepAAAAAAAAAAAAAAAAAAA");
    EXPECT_EQ(budgetLinks(), "B1AAAAAAAAAAAAAAAAAAAA|JanAAAAAAAAAAAAAAAAAAA\n"
                             "B2AAAAAAAAAAAAAAAAAAAA|JanAAAAAAAAAAAAAAAAAAA\n"
                             "B3AAAAAAAAAAAAAAAAAAAA|JanAAAAAAAAAAAAAAAAAAA");
    EXPECT_EQ(captions(service.load()), QStringList({"Januari - Desember"}));
}

TEST_F(PersonsInChargeTest, FailedSaveWritesNothing)
{
    PersonsInCharge service(dm, session);
    PenjabState s = service.load();
    s.arrData[0].KomiteNew = "Komite";
    changeEndMonth(s, 0, 6);
    s.arrData[1].KepsekNew = s.arrData[1].BendaharaNew = s.arrData[1].KomiteNew = "X";
    // The trigger rejects only inserts, so the save fails while writing the new second period.
    dm.Con1.exec(QStringLiteral("create trigger no_insert before insert on sekolah_penjab "
                                "begin select raise(abort, 'read only'); end"));
    const QString before = queryRowsText(dm.Con1, "select * from sekolah_penjab");
    EXPECT_ANY_THROW(service.save(s));
    // the first period's rewrite and the soft-deletes went back with the failed insert
    EXPECT_EQ(queryRowsText(dm.Con1, "select * from sekolah_penjab"), before);
    // The failed save must not leave a transaction open on the connection.
    EXPECT_FALSE(dm.Con1.inTransaction());
}

TEST_F(PersonsInChargeTest, DialogListsShiftsAndRevisionsAndWritesOneRow)
{
    dm.Con1.exec(QStringLiteral("delete from sekolah_penjab"));
    addPeriod(dm.Con1, "JanAAAAAAAAAAAAAAAAAAA", "2023-01-01", "2023-06-30", "Ani");
    addPeriod(dm.Con1, "JulAAAAAAAAAAAAAAAAAAA", "2023-07-01", "2023-12-31", "Budi");
    addPeriod(dm.Con1, "GoneAAAAAAAAAAAAAAAAAA", "2023-03-01", "2023-12-31", "Citra", 1);
    BudgetRow().id("AwalAAAAAAAAAAAAAAAAAA").insert(dm.Con1);
    // Four budget rows are set up: a plain one, a shift with revision 1, a revision 102, and a
    // deleted revision 2. The dialog is expected to list only the two live rows with a revision
    // above zero.
    BudgetRow().id("GeserAAAAAAAAAAAAAAAAA").revision(1).insert(dm.Con1);
    BudgetRow().id("UbahAAAAAAAAAAAAAAAAAA").source(3).revision(102).insert(dm.Con1);
    BudgetRow().id("HapusAAAAAAAAAAAAAAAAA").revision(2).deleted().insert(dm.Con1);
    pointBudget(dm.Con1, "GeserAAAAAAAAAAAAAAAAA", "JulAAAAAAAAAAAAAAAAAAA");

    PersonsInCharge service(dm, session);
    const QList<PenjabBudgetRow> rows = service.budgetRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].idAnggaran, "GeserAAAAAAAAAAAAAAAAA");
    // As expected here, revision 1 reads "Pergeseran 1" and revision 102 reads "Perubahan,
    // Pergeseran 2".
    EXPECT_EQ(rows[0].name, "BOS Reguler - Pergeseran 1");
    EXPECT_EQ(rows[0].idPenjab, "JulAAAAAAAAAAAAAAAAAAA");
    EXPECT_EQ(rows[1].name, "BOS Daerah - Perubahan, Pergeseran 2");
    EXPECT_EQ(rows[1].idPenjab, "");

    // The soft-deleted period is absent, leaving only the two live periods as choices.
    const QList<PenjabPeriodChoice> choices = service.periodChoices();
    ASSERT_EQ(choices.size(), 2);
    EXPECT_EQ(choices[0].text, "Januari - Juni");
    EXPECT_EQ(choices[1].text, "Juli - Desember");
    EXPECT_EQ(choices[1].idPenjab, "JulAAAAAAAAAAAAAAAAAAA");

    // The other rows and this row are captured separately, to prove the call writes a single
    // column of a single row.
    const QString others =
        queryRowsText(dm.Con1, "select * from anggaran where id_anggaran <> 'UbahAAAAAAAAAAAAAAAAAA'");
    const QString rowBefore =
        queryRowsText(dm.Con1, "select * from anggaran where id_anggaran = 'UbahAAAAAAAAAAAAAAAAAA'");
    service.setBudgetPeriod("UbahAAAAAAAAAAAAAAAAAA", "JanAAAAAAAAAAAAAAAAAAA");
    EXPECT_EQ(queryRowsText(dm.Con1, "select * from anggaran where id_anggaran <> 'UbahAAAAAAAAAAAAAAAAAA'"), others);
    // id_penjab is the table's last column
    ASSERT_TRUE(rowBefore.endsWith("|NULL"));
    EXPECT_EQ(queryRowsText(dm.Con1, "select * from anggaran where id_anggaran = 'UbahAAAAAAAAAAAAAAAAAA'"),
              rowBefore.chopped(5) + "|JanAAAAAAAAAAAAAAAAAAA");
    EXPECT_EQ(firstValue(dm.Con1, "select id_penjab from anggaran where id_anggaran='UbahAAAAAAAAAAAAAAAAAA'"),
              "JanAAAAAAAAAAAAAAAAAAA");
}

// The button appears only with two live periods and a live budget row whose revision is above
// zero. The deleted revision-5 row added in every case never counts.
TEST_F(PersonsInChargeTest, BudgetButtonNeedsTwoPeriodsAndAShiftOrRevision)
{
    const struct
    {
        const char* name;
        bool twoPeriods;
        int revision;
        bool shown;
    } cases[] = {
        {"one period, a shift", false, 1, false},
        {"two periods, no shift or revision", true, 0, false},
        {"two periods, a shift", true, 1, true},
        {"two periods, a revision", true, 100, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are cleared each round, so the period count and revisions come only from the
        // case.
        dm.Con1.exec(QStringLiteral("delete from sekolah_penjab; delete from anggaran"));
        addPeriod(dm.Con1, "JanAAAAAAAAAAAAAAAAAAA", "2023-01-01", "2023-06-30", "Ani");
        if (c.twoPeriods)
            addPeriod(dm.Con1, "JulAAAAAAAAAAAAAAAAAAA", "2023-07-01", "2023-12-31", "Budi");
        BudgetRow().id("AAAAAAAAAAAAAAAAAAAAAA").revision(c.revision).insert(dm.Con1);
        BudgetRow().id("BBBBBBBBBBBBBBBBBBBBBB").revision(5).deleted().insert(dm.Con1);
        EXPECT_EQ(PersonsInCharge(dm, session).load().showBudgetButton, c.shown);
    }
}

} // namespace

TEST_F(PersonsInChargeTest, SavedPeriodsReplaceTheSetAndMustTileTheYear)
{
    // Stored: January - June and July - December. Each case saves a list of periods (start, end, id: a stored
    // period by its index 0/1, -1 a new one, or an id the table does not know).
    const QString unknownId = QStringLiteral("PeriodeTakAdaAAAAAAAAA");
    // stored is the index of a stored id when 0 or 1, -1 for a new unloaded period, and any other
    // negative value for unknownId.
    struct Period
    {
        int start, end, stored;
    };
    const struct
    {
        const char* name;
        QList<Period> periods;
        bool saved;
        QString text;
        QString live; // the live periods after saving, "start-end" joined by ","
    } cases[] = {
        {"tiling", {{1, 3, 0}, {4, 12, 1}}, true, {}, "01-03,04-12"},
        {"single January to December", {{1, 12, 0}}, true, {}, "01-12"},
        {"missing periods: the list replaces the set", {{1, 12, -1}}, true, {}, "01-12"},
        {"gap", {{1, 3, 0}, {5, 12, 1}}, false, PenjabTexts::NotTiled, {}},
        {"overlap", {{1, 8, 0}, {7, 12, 1}}, false, PenjabTexts::NotTiled, {}},
        {"not to December", {{1, 6, 0}}, false, PenjabTexts::NotTiled, {}},
        {"not from January", {{2, 12, 0}}, false, PenjabTexts::NotTiled, {}},
        {"unknown id", {{1, 6, 0}, {7, 12, -2}}, false, PenjabTexts::unknownPeriod(unknownId), {}},
    };
    const QStringList storedIds{QStringLiteral("PenjabSatuAAAAAAAAAAAA"), QStringLiteral("PenjabDuaAAAAAAAAAAAAA")};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec(dm.Con1, QStringLiteral("delete from sekolah_penjab"));
        addPeriod(dm.Con1, storedIds[0], QStringLiteral("2023-01-01"), QStringLiteral("2023-06-30"), "A");
        addPeriod(dm.Con1, storedIds[1], QStringLiteral("2023-07-01"), QStringLiteral("2023-12-31"), "B");
        PenjabState s;
        for (int i = 0; i < c.periods.size(); ++i) {
            const Period& p = c.periods[i];
            TArrDataPenjab e;
            // A new period gets a fresh id and LoadData false. The unknown id is marked loaded, as
            // if the table held it.
            e.IdPenjab = p.stored >= 0 ? storedIds[p.stored] : p.stored == -1 ? UniqueId() : unknownId;
            e.LoadData = p.stored != -1;
            e.BulanStart = p.start;
            e.BulanEnd = p.end;
            // Every period gets all three names, so the completeness check passes and only tiling
            // or an unknown id can refuse the save.
            e.KepsekNew = e.BendaharaNew = e.KomiteNew = QStringLiteral("N%1").arg(i);
            s.arrData << e;
            s.tabs[i] = {p.start, periodCaption(p.start, p.end), true};
        }
        // periodSetRefusal catches only the tiling cases. The unknown id is caught by save itself,
        // so the check reports nothing for that case.
        EXPECT_EQ(periodSetRefusal(s).has_value(), c.text == PenjabTexts::NotTiled);
        // The whole database is dumped, so a refusal is proven to write to no table at all.
        const QString before = dumpTables(dm.Con1);
        const PersonsInCharge::SaveResult r = PersonsInCharge(dm, session).save(s);
        EXPECT_EQ(r.saved, c.saved);
        EXPECT_EQ(r.refusal.text, c.text);
        if (!c.saved) {
            EXPECT_EQ(dumpTables(dm.Con1), before);
            continue;
        }
        // substr(…, 6, 2) takes the month from a yyyy-mm-dd date, so 2023-04-01 to 2023-12-31
        // reads "04-12".
        EXPECT_EQ(queryRowsText(dm.Con1, QStringLiteral("select group_concat(substr(tanggal_mulai,6,2)||'-'||"
                                                        "substr(tanggal_selesai,6,2), ',') from (select * from "
                                                        "sekolah_penjab where soft_delete=0 order by tanggal_mulai)")),
                  c.live);
    }
}
