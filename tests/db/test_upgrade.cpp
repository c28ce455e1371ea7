// Year-file upgrade: reference scripts, program-made tables, identifier forms and impossible values.
#include "Builders.h"
#include "DbTestSupport.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "core/Ids.h"
#include "core/TolipError.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "db/YearUpgrade.h"

namespace {

// open(year) builds a year file for that year from SchoolFixture in the home folder and opens it
// as Con1. Tests that loop close Con1 before the next open.
class UpgradeTest : public TolipTest
{
protected:
    void open(int year)
    {
        school.yearText = QString::number(year);
        dm.openCon1(makeSchoolYearFile(home(), year, school));
    }
    QString one(const QString& sql) { return firstValue(dm.Con1, sql); }
    int count(const QString& sql) { return one(sql).toInt(); }
    // The whole table as text in storage order.
    QString dump(const QString& table)
    {
        // Ordering by rowid makes a rebuilt table whose rows were reinserted in another order
        // compare different, even when its content is the same.
        return queryRowsText(dm.Con1, QStringLiteral("select * from %1 order by rowid").arg(table));
    }
    // An item of the fixture budget of one unit at its whole amount.
    static ItemRow item(const QString& id, const QString& idRefKode, const QString& uraianText, qint64 jumlah = 100000)
    {
        // The unit price and the total are both the given whole rupiah amount, which is 100000
        // unless stated.
        return ItemRow()
            .id(id)
            .activity(idRefKode)
            .uraianText(uraianText)
            .unitPrice(Money::fromRupiah(jumlah))
            .total(Money::fromRupiah(jumlah))
            .created("2022-02-01");
    }
    SchoolFixture school;
    TDM dm;
};

// This is the id of a ref_kode row that the 2022 scripts add, so its presence shows whether they
// ran.
constexpr const char* Guard = "D4pbOEMxcUesPHQKeaKoIg";

TEST_F(UpgradeTest, ReferenceScriptsOf2022RunOnceAndNotAgain)
{
    open(2022);
    // The server may have delivered one of the April accounts already: it keeps its own row.
    dm.Con1.exec("insert into ref_rekening (kode_rekening, rekening, blokid, create_date, last_update) values "
                 "('5.1.02.02.01.0066', 'Dari server', 1, '2022-03-01', '2022-03-01')");
    // The first upgrade reports both scripts as run. The second one, further down, reports neither
    // and must leave both tables unchanged in storage order.
    const UpgradeReport first = UpgradeYearFile(dm, 2022);
    EXPECT_TRUE(first.uniScript31);
    EXPECT_TRUE(first.uniScript32);

    EXPECT_EQ(count(QStringLiteral("select count(*) from ref_kode where id_ref_kode='%1'").arg(Guard)), 1);
    // an activity moved under the new standard keeps its identifier
    EXPECT_EQ(one("select id_kode || ' ' || parent_kode || ' ' || last_update from ref_kode "
                  "where id_ref_kode='HDyCIGm5ep6IPogQHkE3uQ'"),
              QStringLiteral("01.04.01. 6yU7XMPfGQms092py8KDLA 2021-12-22 18:00:00"));
    EXPECT_EQ(one("select parent_kode from ref_kode where id_ref_kode='6yU7XMPfGQms092py8KDLA'"),
              QString::fromLatin1(Guard));
    // every vocational row expired, except the April activity added after
    EXPECT_EQ(one("select group_concat(id_kode) from ref_kode where bentuk_pendidikan_id=15 and expired_date is null"),
              QStringLiteral("03.03.74."));
    // Five live rows with this code must each have all five source flags set, a parent, level 3
    // and the scripts' creation stamp.
    EXPECT_EQ(count("select count(*) from ref_kode where id_kode='03.03.74.' and expired_date is null "
                    "and id_level_kode=3 and is_bos_pusat+is_bos_prop+is_bos_kab+is_komite+is_lainnnya=5 "
                    "and parent_kode is not null and create_date='2022-04-23 00:00:00'"),
              5);
    // Forty-five rows must carry the scripts' expiry stamp together with their update stamp.
    EXPECT_EQ(count("select count(*) from ref_kode where expired_date='2022-04-01 00:00:00' "
                    "and last_update='2022-04-21 00:00:00'"),
              9 * 5);
    EXPECT_EQ(one("select group_concat(distinct uraian_kode) from ref_kode where id_kode='06.03.36.'"),
              QStringLiteral("Pelaksanaan Lomba K2SN"));
    // group_concat joins the three account names in code order with '|'. The middle one is the row
    // that existed before the upgrade.
    EXPECT_EQ(one("select group_concat(rekening, '|') from (select rekening from ref_rekening where kode_rekening in "
                  "('5.1.02.02.01.0042', '5.1.02.02.01.0066', '5.1.02.02.02.0008') order by kode_rekening)"),
              QStringLiteral("Belanja Jasa Pelaksanaan Transaksi Keuangan|Dari server|"
                             "Belanja Asuransi Barang Milik Daerah"));

    const QString kode = dump("ref_kode");
    const QString rekening = dump("ref_rekening");
    const UpgradeReport second = UpgradeYearFile(dm, 2022);
    EXPECT_FALSE(second.uniScript31);
    EXPECT_FALSE(second.uniScript32);
    EXPECT_EQ(dump("ref_kode"), kode);
    EXPECT_EQ(dump("ref_rekening"), rekening);
}

TEST_F(UpgradeTest, ReferenceScriptsBelongTo2022Only)
{
    for (int year : {2021, 2023}) {
        SCOPED_TRACE(year);
        open(year);
        const QString before = dump("ref_kode");
        const UpgradeReport r = UpgradeYearFile(dm, year);
        // For 2021 and 2023, neither script is reported as run and ref_kode is left untouched.
        EXPECT_FALSE(r.uniScript31 || r.uniScript32);
        EXPECT_EQ(dump("ref_kode"), before);
        dm.Con1.close();
    }
}

TEST_F(UpgradeTest, MissingScriptStopsTheUpgradeNamingTheFile)
{
    open(2022);
    // Pointing the install folder at a scratch path makes the first script unreadable.
    qputenv("TOLIP_INSTALL_DIR", scratch("install").toUtf8());
    try {
        UpgradeYearFile(dm, 2022);
        FAIL() << "no error";
    } catch (const TolipError& e) {
        // The error names the script's path relative to the install folder.
        EXPECT_TRUE(e.message().contains("upgrades/UniScript31.sql")) << e.what();
    }
    // No transaction is left open and the guard row is absent, so nothing from the scripts was
    // kept.
    EXPECT_FALSE(dm.Con1.inTransaction());
    EXPECT_EQ(count(QStringLiteral("select count(*) from ref_kode where id_ref_kode='%1'").arg(Guard)), 0);
}

// The unlinked item with the same activity and the same text gets copies of both teacher links of
// the linked item, so teacherLinks is 2. The items with other text or another activity get none. A
// second run adds no links and leaves rapbs_ptk unchanged.
TEST_F(UpgradeTest, TeacherItemsWithoutTeachersTakeThoseOfItemsWithTheSameText)
{
    open(2022);
    const QString honorGuru = QStringLiteral("9lAmeB1nPW0xY3BhHqUukQ"); // 07.12.01. of form 5
    const QString otherActivity = QStringLiteral("hP73eQet25Y15xLXvxUmCQ");
    item("ItemLinkedAAAAAAAAAAAA", honorGuru, "Honor guru kelas").insert(dm.Con1);
    item("ItemSameTextAAAAAAAAAA", honorGuru, "Honor guru kelas").insert(dm.Con1);
    item("ItemOtherTextAAAAAAAAA", honorGuru, "Honor guru mapel").insert(dm.Con1);
    item("ItemOtherKodeAAAAAAAAA", otherActivity, "Honor guru kelas").insert(dm.Con1);
    dm.Con1.exec("insert into rapbs_ptk (id_rapbs, ptk_id, nama, create_date, last_update) values "
                 "('ItemLinkedAAAAAAAAAAAA', 'PtkSatuAAAAAAAAAAAAAAA', 'Bu Satu', '2022-02-01', '2022-02-01'), "
                 "('ItemLinkedAAAAAAAAAAAA', 'PtkDuaAAAAAAAAAAAAAAAA', 'Pak Dua', '2022-02-01', '2022-02-01')");

    EXPECT_EQ(UpgradeYearFile(dm, 2022).teacherLinks, 2);
    EXPECT_EQ(one("select group_concat(id_rapbs || ':' || ptk_id, ' ') from (select * from rapbs_ptk "
                  "where id_rapbs <> 'ItemLinkedAAAAAAAAAAAA' order by ptk_id)"),
              QStringLiteral("ItemSameTextAAAAAAAAAA:PtkDuaAAAAAAAAAAAAAAAA "
                             "ItemSameTextAAAAAAAAAA:PtkSatuAAAAAAAAAAAAAAA"));
    const QString links = dump("rapbs_ptk");
    EXPECT_EQ(UpgradeYearFile(dm, 2022).teacherLinks, 0);
    EXPECT_EQ(dump("rapbs_ptk"), links);
}

TEST_F(UpgradeTest, ProgramTablesOfAnotherShapeAreMadeAgain)
{
    // This salur shape lacks only selesai_laporan_tahun_lalu, so it has 13 of the 14 columns.
    // tracker10 lacks only last_sync, so it has 10 of the 11.
    const QString salur13 = QStringLiteral(
        "create table salur (sekolah_id varchar(22), npsn varchar(22), tahap integer, jenis varchar(20), "
        "id_ref_sumber_dana integer, nilai_salur_bersih money, pengurang_denda_persen numeric(5,2), "
        "pengurang_denda_total money, pengurang_silpa money, pengurang_carry_over money, tanggal_disetujui date, "
        "tidak_terima_dana numeric(1), tahun integer)");
    const QString tracker10 = QStringLiteral(
        "create table tracker (id varchar(36), timestamp varchar(24), app_version varchar(20), npsn varchar(8), "
        "os_version varchar(50), stage int, screen_name int, event_name varchar(30), attributes varchar(200), "
        "flag_send int)");
    const struct
    {
        const char* name;
        QString table;
        QString replacement; // empty: the table is missing
        bool made;
    } cases[] = {
        {"salur of 13 columns", "salur", salur13, true},
        {"salur missing", "salur", QString(), true},
        {"salur as it should be", "salur", QStringLiteral("<keep>"), false},
        {"tracker of 10 columns", "tracker", tracker10, true},
        {"tracker missing", "tracker", QString(), true},
        {"tracker as it should be", "tracker", QStringLiteral("<keep>"), false},
    };
    // Each case starts from a fresh 2022 file. "<keep>" leaves the table as the file made it, an
    // empty replacement just drops it, and any other replacement swaps in the older shape.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(2022);
        if (c.replacement != QLatin1String("<keep>")) {
            dm.Con1.exec("drop table " + c.table);
            if (!c.replacement.isEmpty())
                dm.Con1.exec(c.replacement);
        }
        // a row that must survive when the table is left alone
        if (c.table == QLatin1String("salur") && dm.Con1.tableExists("salur"))
            dm.Con1.exec("insert into salur (sekolah_id, npsn, tahap, jenis, id_ref_sumber_dana, "
                         "nilai_salur_bersih, tahun) values ('S', '1', 1, 'reguler', 1, 1000, 2022)");
        const UpgradeReport r = UpgradeYearFile(dm, 2022);
        // In every case the table ends with its full column count and both of its indexes.
        EXPECT_EQ(c.table == QLatin1String("salur") ? r.salurCreated : r.trackerCreated, c.made);
        EXPECT_EQ(dm.Con1.tableColumns(c.table).size(), c.table == QLatin1String("salur") ? 14 : 11);
        const QString indexes = one(QStringLiteral("select group_concat(name) from (select name from sqlite_master "
                                                   "where type='index' and tbl_name='%1' order by name)")
                                        .arg(c.table));
        EXPECT_EQ(indexes, c.table == QLatin1String("salur")
                               ? QStringLiteral("salur_id_ref_sumber_dana_tahun_index,salur_unique_index")
                               : QStringLiteral("idx_tracker_last_sync"));
        if (c.table == QLatin1String("salur")) {
            // A remade salur is empty, so rows of the older shape are dropped rather than carried
            // over. A salur left alone keeps the row inserted above.
            EXPECT_EQ(count("select count(*) from salur"), c.made ? 0 : 1);
        }
        // Once the table has the right shape, a second run makes nothing.
        const UpgradeReport again = UpgradeYearFile(dm, 2022);
        EXPECT_FALSE(again.salurCreated || again.trackerCreated);
        dm.Con1.close();
    }
    // Files of 2021 and before are not touched.
    open(2021);
    // Dropping salur from a 2021 file leaves it missing after the upgrade.
    dm.Con1.exec("drop table salur");
    EXPECT_FALSE(UpgradeYearFile(dm, 2021).salurCreated);
    EXPECT_FALSE(dm.Con1.tableExists("salur"));
}

TEST_F(UpgradeTest, GuidIdentifiersBecomeTheShortFormAndBadOnesAreSkipped)
{
    open(2023);
    // The lowercase and uppercase 36-character GUID texts are both converted by GuidTextToId
    // wherever they appear: the ref_kode key, a child's parent, an item's activity and a nota's
    // activity. The text that has the right length but is not a GUID is left as it is everywhere.
    const QString guid = QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff");
    const QString unused = QStringLiteral("0E984725-C51C-4BF4-9960-E1C80E27ABA0");
    const QString notaGuid = QStringLiteral("21EC2020-3AEA-1069-A2DD-08002B30309D");
    const QString bad = QStringLiteral("this-is-not-a-guid-but-36-chars-long");
    ASSERT_EQ(bad.size(), 36);
    // The row is inserted by column position, with the id, the code and the parent bound and the
    // other columns fixed.
    auto addKode = [&](const QString& id, const QString& idKode, const QString& parent) {
        Statement st(dm.Con1, "insert into ref_kode values (?1, ?2, ?3, 'Kegiatan server', 1, 1, 1, 1, 1, 3, 5, "
                              "'2023-01-01', '2023-01-01', NULL)");
        st.bind(1, id).bind(2, idKode).bind(3, parent);
        st.execute();
    };
    addKode(guid, "09.01.", "t6L5AL9HdPYasO1UhbSNvw");
    addKode("ChildOfGuidAAAAAAAAAAA", "09.01.01.", guid);
    addKode(unused, "09.02.", "t6L5AL9HdPYasO1UhbSNvw");
    addKode(bad, "09.03.", "t6L5AL9HdPYasO1UhbSNvw");
    item("ItemGuidAAAAAAAAAAAAAA", guid, "Kegiatan").insert(dm.Con1);
    item("ItemBadAAAAAAAAAAAAAAA", bad, "Kegiatan").insert(dm.Con1);
    dm.Con1.exec("insert into kas_umum_nota (id_kas_nota, id_ref_kode) values ('NotaAAAAAAAAAAAAAAAAAA', '" + notaGuid +
                 "')");

    const UpgradeReport r = UpgradeYearFile(dm, 2023);
    EXPECT_EQ(r.convertedIds, 3);
    const QString shortId = GuidTextToId(guid);
    EXPECT_EQ(one("select id_ref_kode from rapbs where id_rapbs='ItemGuidAAAAAAAAAAAAAA'"), shortId);
    EXPECT_EQ(one("select id_ref_kode from ref_kode where id_kode='09.01.'"), shortId);
    EXPECT_EQ(one("select parent_kode from ref_kode where id_kode='09.01.01.'"), shortId);
    EXPECT_EQ(one("select id_ref_kode from ref_kode where id_kode='09.02.'"), GuidTextToId(unused));
    EXPECT_EQ(one("select id_ref_kode from kas_umum_nota"), GuidTextToId(notaGuid));
    EXPECT_EQ(one("select id_ref_kode from rapbs where id_rapbs='ItemBadAAAAAAAAAAAAAAA'"), bad);
    EXPECT_EQ(one("select id_ref_kode from ref_kode where id_kode='09.03.'"), bad);

    const QString kode = dump("ref_kode");
    const QString items = dump("rapbs");
    // A second run converts nothing and leaves ref_kode and rapbs unchanged in storage order.
    const UpgradeReport again = UpgradeYearFile(dm, 2023);
    EXPECT_EQ(again.convertedIds, 0);
    EXPECT_EQ(dump("ref_kode"), kode);
    EXPECT_EQ(dump("rapbs"), items);
}

TEST_F(UpgradeTest, LongIdentifiersAreCutAndImpossibleAmountsOfDeletedItemsCleared)
{
    open(2022);
    // Both ids have 31 characters, and every place that holds them must end up with only the first
    // 22. That makes five cells in all: the item key, the month row's item and its own key, the
    // ledger row's month reference and the teacher link's item.
    const QString longId = QStringLiteral("ItemWithAVeryLongIdentifier1234");
    const QString longPeriode = QStringLiteral("PeriodeWithALongIdentifier12345");
    // Amounts: the deleted item at 5000000000 and the deleted one at -20000000000 are cleared to
    // 0. The live item at 5000000000 and the deleted one at 999999999 keep their amounts. So
    // clearing applies only to deleted items outside those bounds.
    item(longId, "hP73eQet25Y15xLXvxUmCQ", "Kertas", 5000000000LL).deleted().insert(dm.Con1);
    item("ItemLiveHugeAAAAAAAAAA", "hP73eQet25Y15xLXvxUmCQ", "Kertas", 5000000000LL).insert(dm.Con1);
    item("ItemDeletedNegativeAAA", "hP73eQet25Y15xLXvxUmCQ", "Kertas", -20000000000LL).deleted().insert(dm.Con1);
    item("ItemDeletedNormalAAAAA", "hP73eQet25Y15xLXvxUmCQ", "Kertas", 999999999).deleted().insert(dm.Con1);
    ItemMonthRow()
        .id(longPeriode)
        .item(longId)
        .period(81)
        .unitPrice(Money::fromRupiah(5000000000LL))
        .total(Money::fromRupiah(5000000000LL))
        .created("2022-02-01")
        .insert(dm.Con1);
    LedgerRow()
        .id("KasAAAAAAAAAAAAAAAAAAA")
        .itemMonth(longPeriode)
        .date("2022-02-03")
        .uraian("Kertas")
        .created("2022-02-03")
        .insert(dm.Con1);
    dm.Con1.exec("insert into rapbs_ptk (id_rapbs, ptk_id, create_date, last_update) values ('" + longId +
                 "', 'PtkSatuAAAAAAAAAAAAAAA', '2022-02-01', '2022-02-01')");
    // An anggaran row with an empty sekolah_id and an aktivasi_bku row with an empty id_anggaran
    // are the two rows the upgrade removes.
    dm.Con1.exec("insert into anggaran (id_anggaran, id_ref_sumber_dana, sekolah_id, create_date, last_update) "
                 "values ('AnggaranKosongAAAAAAAA', 1, '', '2022-01-01', '2022-01-01')");
    dm.Con1.exec("insert into aktivasi_bku (id_anggaran, id_periode, tanggal_aktivasi, create_date, last_update, "
                 "updater_id) values ('', 81, '2022-01-01', '2022-01-01', '2022-01-01', 'x')");

    const UpgradeReport r = UpgradeYearFile(dm, 2022);
    const QString cut = longId.left(22);
    // The deleted item's total and unit price are both cleared, and so is the total of its month
    // row.
    EXPECT_EQ(one("select jumlah || ' ' || harga_satuan from rapbs where id_rapbs='" + cut + "'"),
              QStringLiteral("0 0"));
    EXPECT_EQ(one("select id_rapbs || ' ' || id_rapbs_periode || ' ' || jumlah from rapbs_periode"),
              cut + " " + longPeriode.left(22) + " 0");
    EXPECT_EQ(one("select id_rapbs_periode from kas_umum"), longPeriode.left(22));
    EXPECT_EQ(one("select id_rapbs from rapbs_ptk"), cut);
    // live items and amounts within the bounds keep theirs
    EXPECT_EQ(one("select jumlah from rapbs where id_rapbs='ItemLiveHugeAAAAAAAAAA'"), QStringLiteral("5000000000"));
    EXPECT_EQ(one("select jumlah from rapbs where id_rapbs='ItemDeletedNegativeAAA'"), QStringLiteral("0"));
    EXPECT_EQ(one("select jumlah from rapbs where id_rapbs='ItemDeletedNormalAAAAA'"), QStringLiteral("999999999"));
    EXPECT_EQ(r.shortenedIds, 5);
    EXPECT_EQ(r.removedEmptyRows, 2);
    EXPECT_EQ(count("select count(*) from anggaran where sekolah_id=''"), 0);
    EXPECT_EQ(count("select count(*) from aktivasi_bku where id_anggaran=''"), 0);

    // After one run nothing is left to clear, shorten or remove, so the three counts sum to 0.
    const UpgradeReport again = UpgradeYearFile(dm, 2022);
    EXPECT_EQ(again.clearedAmounts + again.shortenedIds + again.removedEmptyRows, 0);
}

} // namespace

TEST_F(UpgradeTest, CashBookIndexesAreMadeWhereAFileLacksThem)
{
    const QString ledgerIndexes =
        QStringLiteral("select group_concat(name) from (select name from sqlite_master where type='index' and "
                       "tbl_name='kas_umum' and name like 'IDX_KAS_UMUM_%' order by name)");
    const QString all = QStringLiteral("IDX_KAS_UMUM_ANGGARAN_TANGGAL,IDX_KAS_UMUM_BKU_CREATE,IDX_KAS_UMUM_PARENT,"
                                       "IDX_KAS_UMUM_RAPBS_PERIODE");
    // Files of both years get the four ledger indexes from their schema. Dropping two of them
    // makes the upgrade recreate exactly those two, and a further run recreates none.
    for (const int year : {2019, 2023}) {
        SCOPED_TRACE(year);
        open(year);
        EXPECT_EQ(one(ledgerIndexes), all) << "a new file has them from its schema";
        // exec runs both drop statements from a single string.
        dm.Con1.exec("drop index IDX_KAS_UMUM_BKU_CREATE; drop index IDX_KAS_UMUM_RAPBS_PERIODE");
        EXPECT_EQ(UpgradeYearFile(dm, year).ledgerIndexesMade, 2);
        EXPECT_EQ(one(ledgerIndexes), all);
        EXPECT_EQ(UpgradeYearFile(dm, year).ledgerIndexesMade, 0);
        dm.Con1.close();
    }
}

TEST_F(UpgradeTest, AFileWithoutTheRegistrationColumnsGainsThemAndKeepsItsRows)
{
    // Each table is rebuilt without the listed columns to look like a file of an older version.
    // The upgrade must add the three columns back after the existing ones, keep every old value in
    // rowid order, and leave the new cells null.
    for (const int year : {2019, 2023}) {
        SCOPED_TRACE(year);
        open(year);
        // A file of an older version: the user and the school without the columns registration writes.
        for (const auto& [table, added] : {std::pair{"pengguna", QStringList({"alamat", "kode_wilayah"})},
                                          std::pair{"mst_sekolah", QStringList({"telepon"})}}) {
            QStringList older = dm.Con1.tableColumns(table);
            for (const QString& c : added)
                older.removeAll(c);
            // "create table … as select" copies only the listed column names and the data, in that
            // order, so the rebuilt table lacks exactly the removed columns.
            dm.Con1.exec(QStringLiteral("alter table %1 rename to old_copy; create table %1 as select %2 from old_copy; "
                                        "drop table old_copy")
                             .arg(QLatin1String(table), older.join(',')));
        }
        const QStringList oldColumns[] = {dm.Con1.tableColumns("pengguna"), dm.Con1.tableColumns("mst_sekolah")};
        const QString before[] = {dump("pengguna"), dump("mst_sekolah")};
        ASSERT_FALSE(before[0].isEmpty());
        ASSERT_FALSE(before[1].isEmpty());

        EXPECT_EQ(UpgradeYearFile(dm, year).addedColumns, 3);
        EXPECT_EQ(dm.Con1.tableColumns("pengguna"), oldColumns[0] + QStringList({"alamat", "kode_wilayah"}));
        EXPECT_EQ(dm.Con1.tableColumns("mst_sekolah"), oldColumns[1] + QStringList{"telepon"});
        int i = 0;
        for (const char* table : {"pengguna", "mst_sekolah"}) {
            // Only the old columns are read, so the added columns cannot change the comparison
            // with the dump taken before.
            EXPECT_EQ(queryRowsText(dm.Con1, QStringLiteral("select %1 from %2 order by rowid")
                                                 .arg(oldColumns[i].join(','), QLatin1String(table))),
                      before[i])
                << table;
            ++i;
        }
        EXPECT_EQ(count("select count(*) from pengguna where alamat is null and kode_wilayah is null"),
                  count("select count(*) from pengguna"));

        // With the new columns filled, a second run adds nothing and keeps the values just
        // written.
        dm.Con1.exec("update pengguna set alamat='-', kode_wilayah='040300'; update mst_sekolah set telepon='021'");
        EXPECT_EQ(UpgradeYearFile(dm, year).addedColumns, 0) << "a second run changes nothing";
        EXPECT_EQ(one("select group_concat(alamat || kode_wilayah) from pengguna"), QStringLiteral("-040300"));
        EXPECT_EQ(one("select group_concat(telepon) from mst_sekolah"), QStringLiteral("021"));
        dm.Con1.close();
    }
}
