/*
 * Checks the synthetic school generator, which writes a year database from a seed, an item count
 * and a ledger-row count, by opening the file it writes and querying it. The fixture fills the
 * options and picks the folder. The dump helpers turn tables or query rows into text lines so that
 * two files can be compared. The two sign functions decide how each ledger code moves the bank and
 * cash balances when the ledger is walked. The cases cover sameness by seed, refusal of options
 * that are too small, configuration and login, references between rows, budget and VAT rules, the
 * chain of monthly balances, soft-deleted rows, and that carrying the balances a second time
 * changes nothing.
 */
#include "SyntheticSchool.h"
#include "TestSupport.h"
#include "cashbook/DUMAHelper.h"
#include "core/AppPaths.h"
#include "core/TolipError.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "db/YearDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <algorithm>
#include <initializer_list>

namespace {

// Both sizes go into every generate call. Smaller values, such as 7 items or 150 ledger rows, make
// the generator throw, as the refusal cases below check.
constexpr int Items = 40;
constexpr int LedgerRows = 600;

// Every row of every table as text, with the storage class of each value.
QStringList dumpTypedTables(Database& db)
{
    QStringList out;
    QStringList tables;
    {
        // SQLite's own tables are left out. Sorting by name keeps the dump order the same from
        // file to file, so two dumps compare line by line.
        Statement st(db, QStringLiteral("select name from sqlite_master where type='table' and name not like "
                                        "'sqlite_%' order by name"));
        // The names are collected inside their own block, so the name query is finished before any
        // table is read.
        while (st.step())
            tables << st.text(0);
    }
    for (const QString& table : tables) {
        // The table name is quoted as an identifier. Ordering by rowid follows insertion order, so
        // the same rows inserted in another order count as a difference.
        Statement st(db, QStringLiteral("select * from \"%1\" order by rowid").arg(table));
        while (st.step()) {
            QString line = table + u':';
            for (int c = 0; c < st.columnCount(); ++c) {
                const QVariant v = st.value(c);
                // Each value is written as "|type=value" after "table:". A number stored as text
                // and the same number stored as an integer print differently, and a value without
                // a type name prints as "null".
                line += QStringLiteral("|%1=%2").arg(QLatin1String(v.typeName() ? v.typeName() : "null"), v.toString());
            }
            out << line;
        }
    }
    return out;
}

// The rows of a query, values joined by "|"; reals in their exact decimal form.
QStringList dumpRows(Database& db, const QString& sql)
{
    QStringList out;
    Statement st(db, sql);
    while (st.step()) {
        QStringList values;
        for (int c = 0; c < st.columnCount(); ++c) {
            const QVariant v = st.value(c);
            // NULL is spelled out so that it differs from empty text. Doubles go through Money, so
            // a real is printed as Money's plain text rather than QVariant's double formatting.
            if (v.isNull())
                values << QStringLiteral("NULL");
            else if (v.typeId() == QMetaType::Double)
                values << Money::fromDouble(v.toDouble()).toPlainText();
            else
                values << v.toString();
        }
        out << values.join(u'|');
    }
    return out;
}

// Returns the first column of the first row, or -1 when the query yields no row, so an empty
// result never matches an expected count of 0.
qint64 count(Database& db, const QString& sql)
{
    Statement st(db, sql);
    return st.step() ? st.int64(0) : -1;
}

bool isOneOf(int code, std::initializer_list<int> codes)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Where a row's money goes: +1 in, -1 out, 0 neither. Tax children move with their parent.
int bankSign(int code, int parentCode)
{
    // Codes 10/11 and 30/31 count for the bank only under a parent of code 15 or 35. For example,
    // code 10 under parent 15 gives +1 here, while code 10 under parent 4 gives 0 here and +1 in
    // cashSign.
    const bool underBank = parentCode == 15 || parentCode == 35;
    // The fixed lists are checked first, so a code in them gets its sign whatever its parent is.
    if (isOneOf(code, {2, 5, 6, 8, 22, 25, 26, 28}) || (underBank && isOneOf(code, {10, 30})))
        return 1;
    if (isOneOf(code, {3, 7, 14, 15, 23, 27, 34, 35}) || (underBank && isOneOf(code, {11, 31})))
        return -1;
    // Any other code, including a tax code under a non-bank parent or the counter-rows 12, 13, 32
    // and 33, leaves the bank unchanged.
    return 0;
}

// Mirrors bankSign for cash, with parents 4 and 24 carrying their tax children. Codes 3 and 23 add
// to cash while bankSign takes them from the bank, and 5 and 25 do the opposite. So a code-3 row
// of 500,000 lowers the bank by 500,000 and raises cash by the same amount.
int cashSign(int code, int parentCode)
{
    const bool underCash = parentCode == 4 || parentCode == 24;
    if (isOneOf(code, {3, 9, 23, 29}) || (underCash && isOneOf(code, {10, 30})))
        return 1;
    if (isOneOf(code, {4, 5, 24, 25}) || (underCash && isOneOf(code, {11, 31})))
        return -1;
    return 0;
}

class SyntheticSchoolTest : public TolipTest
{
protected:
    // Seed 7 and year 2023 unless a case asks otherwise. The item and row counts are always the
    // file-level constants.
    SyntheticSchoolResult generate(const QString& folder, std::uint64_t seed = 7, int year = 2023)
    {
        SyntheticSchoolOptions o;
        o.year = year;
        o.items = Items;
        o.ledgerRows = LedgerRows;
        o.seed = seed;
        // The result carries the written file's path, the ledger row count and the budgets with
        // their ids, which the cases below read.
        return generateSyntheticSchool(o, folder);
    }

    void open(Database& db, const QString& path) { db.open(path, TolipTest::dbKey(), true); }
};

TEST_F(SyntheticSchoolTest, SameSeedGivesTheSameFileAndAnotherSeedAnotherOne)
{
    // Each run gets its own scratch folder so the three files do not replace one another.
    const SyntheticSchoolResult a = generate(scratch(QStringLiteral("a")), 7);
    const SyntheticSchoolResult b = generate(scratch(QStringLiteral("b")), 7);
    const SyntheticSchoolResult c = generate(scratch(QStringLiteral("c")), 8);
    Database da, db, dc;
    open(da, a.path);
    open(db, b.path);
    open(dc, c.path);
    // The whole typed dump is compared, so any differing value, type or row order between the two
    // seed-7 files fails.
    const QStringList dumpA = dumpTypedTables(da);
    EXPECT_EQ(dumpA, dumpTypedTables(db));
    // A different seed must change at least one value somewhere in the file.
    EXPECT_NE(dumpA, dumpTypedTables(dc));
    // Budget ids also come out equal, so they follow from the seed rather than being drawn fresh
    // on each run.
    EXPECT_EQ(a.budgetIds, b.budgetIds);

    // The generator reports exactly the requested number of ledger rows, and the table holds
    // exactly that many.
    EXPECT_EQ(a.ledgerRows, LedgerRows);
    EXPECT_EQ(count(da, QStringLiteral("select count(*) from kas_umum")), a.ledgerRows);
    EXPECT_EQ(count(da, QStringLiteral("select count(*) from rapbs")), Items);
    // One id for each budget in the result.
    EXPECT_EQ(a.budgetIds.size(), a.budgets.size());
}

TEST_F(SyntheticSchoolTest, ReplacesTheYearFileAndRefusesOptionsTooSmall)
{
    const QString folder = scratch(QStringLiteral("replace"));
    const QString target = folder + AppPaths::yearFileName(2023);
    // A plain text file sits at the year file's name before generation, and generation must
    // overwrite it.
    writeTextFile(target, "an old file");
    const SyntheticSchoolResult r = generate(folder);
    // Canonical paths are compared so that different spellings of the same folder still match.
    EXPECT_EQ(QFileInfo(r.path).canonicalFilePath(), QFileInfo(target).canonicalFilePath());
    Database db;
    // Opening succeeds only if the text file was replaced by a real database.
    ASSERT_NO_THROW(open(db, r.path));
    // Closed before the refusal cases, which work in other folders.
    db.close();

    struct Case
    {
        const char* what;
        int year, items, rows;
    };
    // Each case changes one option from a run that would otherwise succeed.
    const Case cases[] = {
        {"too few items", 2023, 7, LedgerRows},
        {"too few ledger rows", 2023, Items, 150},
        {"year outside the program's years", 2017, Items, LedgerRows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The description, with underscores for spaces, names a fresh folder per case, so the
        // empty-folder check sees only that case's attempt.
        const QString other = scratch(QString::fromLatin1(c.what).replace(u' ', u'_'));
        SyntheticSchoolOptions o;
        o.year = c.year;
        o.items = c.items;
        o.ledgerRows = c.rows;
        // Each refusal surfaces as a TolipError thrown by the generator.
        EXPECT_THROW(generateSyntheticSchool(o, other), TolipError);
        EXPECT_TRUE(QDir(other).entryList(QDir::Files).isEmpty()) << "a failed run leaves no file behind";
    }
}

TEST_F(SyntheticSchoolTest, FileIsConfiguredForTheSchoolAndTheUserCanLogIn)
{
    // Written into the data folder, where the year connection below looks up the 2023 file.
    const SyntheticSchoolResult r = generate(AppPaths::dataFolder());
    TDM dm;
    YearDatabase years(dm);
    const YearDatabase::ConnectResult connected = years.ConnectYearDatabase(2023, false);
    EXPECT_TRUE(connected.configured);
    EXPECT_EQ(dm.getConfig(QStringLiteral("tahun_anggaran")), QStringLiteral("2023"));
    // The configured school id must be the one the data module reports for the connected file.
    EXPECT_EQ(dm.getConfig(QStringLiteral("sekolah_id")), dm.getSekolahID());
    EXPECT_EQ(dm.getNPSN(), QStringLiteral("20301234"));
    EXPECT_EQ(dm.getNamaSekolah(), QStringLiteral("SD Negeri 1 Contoh"));
    EXPECT_TRUE(dm.getApproveStatus());
    EXPECT_FALSE(dm.getIsPengesahan()) << "every current budget is submitted";

    EXPECT_EQ(r.email, QStringLiteral("bendahara@sdn1contoh.sch.id"));
    // checkLogin returns the user's id on success and empty text on failure, so the result is
    // compared with the id found by email.
    const QString user = dm.checkLogin(r.email, r.password);
    EXPECT_FALSE(user.isEmpty());
    EXPECT_EQ(user, dm.getPenggunaId(r.email));
    // The same email with a wrong password must not log in.
    EXPECT_TRUE(dm.checkLogin(r.email, QStringLiteral("salah")).isEmpty());
}

TEST_F(SyntheticSchoolTest, RowsReferToRowsThatExist)
{
    const SyntheticSchoolResult r = generate(scratch(QStringLiteral("refs")));
    Database db;
    open(db, r.path);
    struct Case
    {
        const char* what;
        const char* sql; // counts the rows that break the rule
    };
    // Each query counts the rows that break one rule, so every count must be 0. Tax codes
    // 10/11/30/31 need a spending parent (4/15/24/35). Each withdrawal or deposit (3/5/23/25)
    // needs exactly one child of the matching counter code (12/13/32/33) with the same saldo. A
    // spending dated 2023-03-10 must sit on a monthly row with id_periode 83, because 83 - 80 = 3.
    const Case cases[] = {
        {"ledger row of a budget that does not exist", "select count(*) from kas_umum k where not exists (select 1 "
                                                       "from anggaran a where a.id_anggaran = k.id_anggaran)"},
        {"child row without its parent",
         "select count(*) from kas_umum k where parent_id_kas_umum is not null and not exists "
         "(select 1 from kas_umum p where p.id_kas_umum = k.parent_id_kas_umum)"},
        {"child row of another budget or date than its parent",
         "select count(*) from kas_umum k join kas_umum p on p.id_kas_umum = k.parent_id_kas_umum "
         "where p.id_anggaran <> k.id_anggaran or p.tanggal_transaksi <> k.tanggal_transaksi"},
        {"live child of a deleted parent",
         "select count(*) from kas_umum k join kas_umum p on p.id_kas_umum = k.parent_id_kas_umum "
         "where k.soft_delete = 0 and p.soft_delete <> 0"},
        {"tax child under something that is not a spending",
         "select count(*) from kas_umum k join kas_umum p on p.id_kas_umum = k.parent_id_kas_umum "
         "where k.id_ref_bku in (10,11,30,31) and p.id_ref_bku not in (4,15,24,35)"},
        {"withdrawal or deposit without exactly one counter-row of the same amount",
         "select count(*) from kas_umum p where p.id_ref_bku in (3,5,23,25) and 1 <> (select count(*) from kas_umum c "
         "where c.parent_id_kas_umum = p.id_kas_umum and c.saldo = p.saldo and c.id_ref_bku = case p.id_ref_bku "
         "when 3 then 12 when 5 then 13 when 23 then 32 else 33 end)"},
        {"spending not on a monthly row of its own budget and month",
         "select count(*) from kas_umum k left join rapbs_periode rp on rp.id_rapbs_periode = k.id_rapbs_periode "
         "left join rapbs r on r.id_rapbs = rp.id_rapbs where k.id_ref_bku in (4,15,24,35) and (r.id_anggaran is null "
         "or r.id_anggaran <> k.id_anggaran or rp.id_periode - 80 <> cast(substr(k.tanggal_transaksi, 6, 2) as int))"},
        {"note of a spending row that does not exist",
         "select count(*) from kas_umum k where k.id_kas_nota is not null and not exists "
         "(select 1 from kas_umum_nota n where n.id_kas_nota = k.id_kas_nota)"},
        {"item of a budget, activity, account or goods that does not exist",
         "select count(*) from rapbs r where not exists (select 1 from anggaran a where a.id_anggaran = r.id_anggaran) "
         "or not exists (select 1 from ref_kode k where k.id_ref_kode = r.id_ref_kode) "
         "or not exists (select 1 from ref_rekening e where e.kode_rekening = r.kode_rekening) "
         "or (r.id_barang is not null and not exists (select 1 from ref_acuan_barang b where b.id_barang = "
         "r.id_barang))"},
        {"monthly row of an item that does not exist", "select count(*) from rapbs_periode rp where not exists (select "
                                                       "1 from rapbs r where r.id_rapbs = rp.id_rapbs)"},
        {"month row of a budget that does not exist", "select count(*) from aktivasi_bku m where not exists (select 1 "
                                                      "from anggaran a where a.id_anggaran = m.id_anggaran)"},
        {"shifted item not copied from an item of the first version",
         "select count(*) from rapbs r join anggaran a on a.id_anggaran = r.id_anggaran where a.is_revisi = 1 and not "
         "exists (select 1 from rapbs o join anggaran b on b.id_anggaran = o.id_anggaran where o.id_rapbs = "
         "r.updater_id "
         "and b.is_revisi = 0 and b.id_ref_sumber_dana = a.id_ref_sumber_dana and o.jumlah = r.jumlah)"},
        {"shifted monthly row not copied from the same month",
         "select count(*) from rapbs_periode rp join rapbs r on r.id_rapbs = rp.id_rapbs join anggaran a on "
         "a.id_anggaran = r.id_anggaran where a.is_revisi = 1 and rp.updater_id is not null and not exists (select 1 "
         "from rapbs_periode o where o.id_rapbs_periode = rp.updater_id and o.id_rapbs = r.updater_id and "
         "o.id_periode = rp.id_periode)"},
        {"user without a live role of this program",
         "select count(*) from pengguna p where not exists (select 1 from instansi_pengguna ip join user_role ur on "
         "ur.instansi_pengguna_id = ip.instansi_pengguna_id join role ro on ro.role_id = ur.role_id where "
         "ip.pengguna_id = p.pengguna_id and ro.nama = 'Bendahara')"},
        {"school outside the template's regions",
         "select count(*) from mst_sekolah s where not exists (select 1 from mst_wilayah w where w.kode_wilayah = "
         "s.kode_wilayah and w.id_level_wilayah = 3)"},
    };
    // The rule's description is printed with a non-zero count, so a failure names the broken rule.
    for (const Case& c : cases)
        EXPECT_EQ(count(db, QString::fromLatin1(c.sql)), 0) << c.what;
}

TEST_F(SyntheticSchoolTest, BudgetsFollowTheWorkPaperRules)
{
    struct Case
    {
        int year;
        // The source id of the carried-over budget: 35 for 2023 and 33 for 2022.
        int silpaSource;
        // The expected description of the earliest BOS Reguler receipt differs by year.
        const char* firstReceipt;
    };
    const Case cases[] = {
        {2023, 35, "Terima dana BOSP Tahap 1 2023"},
        {2022, 33, "Terima dana BOS Tahap 1 2022"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        // Each year is generated with seed 7 into its own folder.
        const SyntheticSchoolResult r = generate(scratch(QString::number(c.year)), 7, c.year);
        Database db;
        // The expected dated, live budgets are source 1 twice (first version and shift) and
        // sources 3, 12 and the year's carry-over source once each, all approved and active.
        open(db, r.path);

        // BOS Reguler: an approved first version and an approved, active shift; the others one version each.
        EXPECT_EQ(dumpRows(db, QStringLiteral("select id_ref_sumber_dana, is_revisi, is_approve, is_aktif from "
                                              "anggaran where tanggal_pengajuan is not null and tanggal_pengesahan is "
                                              "not null and soft_delete = 0 order by id_ref_sumber_dana, is_revisi")),
                  (QStringList{QStringLiteral("1|0|1|1"), QStringLiteral("1|1|1|1"), QStringLiteral("3|0|1|1"),
                               QStringLiteral("12|0|1|1"), QStringLiteral("%1|0|1|1").arg(c.silpaSource)}));
        // No ledger row may point at the first version of source 1.
        EXPECT_EQ(count(db, QStringLiteral("select count(*) from kas_umum k join anggaran a on a.id_anggaran = "
                                           "k.id_anggaran where a.is_revisi = 0 and a.id_ref_sumber_dana = 1")),
                  0)
            << "the cash book books against the shift";

        // A work paper's total is the sum of its items, the same before and after the shift.
        Statement sums(db, QStringLiteral("select id_anggaran, jumlah from rapbs"));
        // Item amounts summed per budget id.
        QMap<QString, Money> itemSum;
        while (sums.step())
            itemSum[sums.text(0)] += sums.money(1);
        // Ordering by source and then revision puts source 1's first version at totals[0] and its
        // shift at totals[1].
        Statement budgets(db, QStringLiteral("select id_anggaran, jumlah from anggaran order by id_ref_sumber_dana, "
                                             "is_revisi"));
        QList<Money> totals;
        while (budgets.step()) {
            // A budget with no items reads a default Money from the map, so its total must be
            // zero.
            EXPECT_EQ(itemSum.value(budgets.text(0)), budgets.money(1)) << "budget " << budgets.text(0).toStdString();
            totals << budgets.money(1);
        }
        // Five budgets in all, counting every budget and not only the dated ones.
        ASSERT_EQ(totals.size(), 5);
        // The shift keeps the first version's total.
        EXPECT_EQ(totals[0], totals[1]);

        // Receipts come as tranches; the tranche rows of the month table hold their totals.
        Statement first(db, QStringLiteral("select uraian from kas_umum k join anggaran a on a.id_anggaran = "
                                           "k.id_anggaran where a.id_ref_sumber_dana = 1 and k.id_ref_bku = 2 "
                                           "order by tanggal_transaksi limit 1"));
        // There must be at least one code-2 receipt for BOS Reguler.
        ASSERT_TRUE(first.step());
        EXPECT_EQ(first.text(0), QString::fromLatin1(c.firstReceipt));
        // For each budget, the code-2 receipts must add up to the opening bank amounts of
        // month-table rows with id_periode below 5, which are the tranche rows; monthly rows start
        // above 80.
        Statement tranches(db, QStringLiteral("select a.id_anggaran, (select sum(saldo) from kas_umum k where "
                                              "k.id_anggaran = a.id_anggaran and k.id_ref_bku = 2), (select "
                                              "sum(saldo_awal_bank) from aktivasi_bku m where m.id_anggaran = "
                                              "a.id_anggaran and m.id_periode < 5) from anggaran a"));
        while (tranches.step())
            EXPECT_EQ(tranches.money(1), tranches.money(2)) << "budget " << tranches.text(0).toStdString();
        // Budgets with source id 31 or higher may use only the listed codes.
        EXPECT_EQ(count(db, QStringLiteral("select count(*) from kas_umum k join anggaran a on a.id_anggaran = "
                                           "k.id_anggaran where a.id_ref_sumber_dana >= 31 and k.id_ref_bku not in "
                                           "(8,9,23,24,25,26,27,28,29,30,31,32,33,35)")),
                  0)
            << "a SiLPA budget books only carried-over codes";

        // VAT: 10 % of the price up to March 2022, 11 % from April, of the whole note when there is one.
        Statement vat(db,
                      QStringLiteral(
                          "select t.saldo, t.tanggal_transaksi, ifnull(n.total, p.saldo), p.status_bku from kas_umum t "
                          "join kas_umum p on p.id_kas_umum = t.parent_id_kas_umum left join kas_umum_nota n on "
                          "n.id_kas_nota = p.id_kas_nota where t.is_ppn = 1"));
        int vatRows = 0;
        while (vat.step()) {
            ++vatRows;
            // The base is the note total when the parent spending has a note, otherwise the
            // parent's own saldo.
            const Money a = vat.money(2);
            // ISO dates compare correctly as text, so "2022-04-01" and later use 11 %.
            const bool eleven = vat.text(1) >= QLatin1String("2022-04-01");
            // The tax is taken out of a price that already includes it, rounded down to whole
            // rupiah. For example, 2,220,000 × 11 / 111 = 220,000, and 1,100,000 × 10 / 110 =
            // 100,000.
            const Money expected = eleven ? a.mulRatio(11, 111, Money::Rounding::FloorRupiah)
                                          : a.mulRatio(10, 110, Money::Rounding::FloorRupiah);
            EXPECT_EQ(vat.money(0), expected) << vat.text(1).toStdString() << " of " << a.toPlainText().toStdString();
            // Rows whose parent has status_bku "S" are exempt from the threshold.
            if (vat.text(3) != QLatin1String("S")) {
                // The threshold is strict: a base of exactly 2,000,000 with VAT fails.
                EXPECT_GT(a, Money::fromRupiah(2000000)) << "VAT only above 2,000,000 outside Kenanga";
            }
        }
        // At least one VAT row must exist, so the loop has checked something.
        EXPECT_GT(vatRows, 0);
    }
}

TEST_F(SyntheticSchoolTest, PlanCoversTheSpendingAndBalancesChain)
{
    const SyntheticSchoolResult r = generate(scratch(QStringLiteral("plan")));
    Database db;
    open(db, r.path);

    // Monthly rows add up to their item; volume times unit price everywhere.
    QHash<QString, Money> monthSum;
    // Keyed by monthly row id, for the spending limit check further down.
    QHash<QString, Money> monthAmount;
    {
        Statement st(
            db, QStringLiteral("select id_rapbs_periode, id_rapbs, volume, harga_satuan, jumlah from rapbs_periode"));
        while (st.step()) {
            // Unit price times volume must equal the amount exactly, with no rounding.
            EXPECT_EQ(st.money(3) * st.int64(2), st.money(4));
            monthSum[st.text(1)] += st.money(4);
            monthAmount[st.text(0)] = st.money(4);
        }
        Statement items(db, QStringLiteral("select id_rapbs, volume, harga_satuan, jumlah from rapbs"));
        while (items.step()) {
            EXPECT_EQ(items.money(2) * items.int64(1), items.money(3));
            // An item without monthly rows reads a default Money, so its own amount must then be
            // zero.
            EXPECT_EQ(monthSum.value(items.text(0)), items.money(3));
        }
    }
    // Live spending of a monthly row stays within its amount.
    {
        // Live spending summed per monthly row.
        QHash<QString, Money> spent;
        Statement st(db, QStringLiteral("select id_rapbs_periode, saldo from kas_umum where id_ref_bku in (4,15,24,35) "
                                        "and soft_delete = 0"));
        while (st.step())
            spent[st.text(0)] += st.money(1);
        // At least one live spending must exist, or the loop below would check nothing.
        ASSERT_FALSE(spent.isEmpty());
        for (auto it = spent.cbegin(); it != spent.cend(); ++it)
            EXPECT_LE(it.value(), monthAmount.value(it.key())) << it.key().toStdString();
    }

    // Months: activated from January without a gap, closed in order, at most the last one open; each has
    // its four opening rows on the first; a month closes with what its rows add up to and the next opens
    // with it; neither bank nor cash ever goes below zero in ledger order.
    struct Month
    {
        Money openBank, openCash, closeBank, closeCash;
        // Set from whether the closing bank column is null.
        bool closed = false;
    };
    // Budget id, then month number 1 to 12, then that month's balances.
    QMap<QString, QMap<int, Month>> months;
    QHash<QString, int> sources;
    {
        // Only monthly rows (id_periode above 80) are read. Openings add the regular and
        // carried-over parts, with nulls counted as 0. Closings come from the carried-over columns
        // for sources 31 and up, and from the regular columns otherwise.
        Statement st(db, QStringLiteral("select m.id_anggaran, m.id_periode, ifnull(m.saldo_awal_bank, 0) + "
                                        "ifnull(m.saldo_awal_bank_sisa, 0), ifnull(m.saldo_awal_tunai, 0) + "
                                        "ifnull(m.saldo_awal_tunai_sisa, 0), case when a.id_ref_sumber_dana >= 31 then "
                                        "m.saldo_akhir_bank_sisa else m.saldo_akhir_bank end, case when "
                                        "a.id_ref_sumber_dana >= 31 then m.saldo_akhir_tunai_sisa else "
                                        "m.saldo_akhir_tunai end, a.id_ref_sumber_dana from aktivasi_bku m join "
                                        "anggaran a on a.id_anggaran = m.id_anggaran where m.id_periode > 80"));
        while (st.step()) {
            // id_periode 83 becomes month 3.
            Month& m = months[st.text(0)][st.integer(1) - 80];
            m.openBank = st.money(2);
            m.openCash = st.money(3);
            // A month counts as closed once its closing bank value is set.
            m.closed = !st.isNull(4);
            m.closeBank = st.money(4);
            m.closeCash = st.money(5);
            // The source is kept only to label failures below.
            sources[st.text(0)] = st.integer(6);
        }
    }
    // Four budgets have monthly rows, the same four that the carrying case counts.
    ASSERT_EQ(months.size(), 4);
    for (auto b = months.cbegin(); b != months.cend(); ++b) {
        // QMap keys come out in ascending order.
        const QList<int> list = b.value().keys();
        for (int i = 0; i < list.size(); ++i) {
            // The months must run 1, 2, 3 and so on; for example, keys {1, 2, 4} fail at the third
            // entry.
            EXPECT_EQ(list[i], i + 1) << "months activated in order";
            if (i + 1 < list.size()) {
                // Every month before the last must be closed.
                EXPECT_TRUE(b.value()[list[i]].closed) << "only the last month may be open";
            }
        }
        const int openings = static_cast<int>(
            count(db, QStringLiteral("select count(*) from kas_umum where id_anggaran = '%1' and id_ref_bku in "
                                     "(8,9,28,29) and soft_delete = 0 and substr(tanggal_transaksi, 9, 2) = '01'")
                          .arg(b.key())));
        // Four opening rows (codes 8, 9, 28, 29) on day 01 for each activated month, so three
        // months need twelve.
        EXPECT_EQ(openings, 4 * list.size());
    }

    // A child row takes its parent's date and creation time, so it sorts right after its parent.
    // The parent's code, or 0 when there is none, picks the tax sign. Children of deleted parents
    // are dropped along with the parents.
    Statement st(
        db,
        QStringLiteral("select k.id_anggaran, k.id_ref_bku, k.saldo, ifnull(p.tanggal_transaksi, k.tanggal_transaksi) "
                       "as tgl, ifnull(p.create_date, k.create_date) as cd, ifnull(p.id_ref_bku, 0) from kas_umum k "
                       "left join kas_umum p on p.id_kas_umum = k.parent_id_kas_umum where k.soft_delete = 0 and "
                       "ifnull(p.soft_delete, 0) = 0 order by k.id_anggaran, tgl, cd, k.id_ref_bku"));
    QString budget;
    int month = 0;
    Money bank, cash;
    int walked = 0;
    // Runs when a budget or month ends. It compares the running balances with the stored closing
    // and with the next month's stored opening.
    auto endMonth = [&]() {
        // Nothing has been walked yet before the first row.
        if (budget.isEmpty())
            return;
        const Month m = months[budget][month];
        if (m.closed) {
            EXPECT_EQ(m.closeBank, bank) << "bank closing of month " << month;
            EXPECT_EQ(m.closeCash, cash) << "cash closing of month " << month;
        }
        if (months[budget].contains(month + 1)) {
            EXPECT_EQ(months[budget][month + 1].openBank, bank) << "bank opening of month " << month + 1;
            EXPECT_EQ(months[budget][month + 1].openCash, cash) << "cash opening of month " << month + 1;
        }
    };
    while (st.step()) {
        // The month is read from the date text, so "2023-03-15" gives 3.
        const int m = st.text(3).mid(5, 2).toInt();
        // Balances restart from zero for each new budget or month. The day-01 opening rows then
        // add the carried amounts back in: codes 8 and 28 to the bank, 9 and 29 to cash.
        if (st.text(0) != budget || m != month) {
            endMonth();
            budget = st.text(0);
            month = m;
            bank = cash = Money();
        }
        const int code = st.integer(1);
        // The sign is -1, 0 or +1, so each row adds, subtracts or leaves its saldo out.
        bank += st.money(2) * bankSign(code, st.integer(5));
        cash += st.money(2) * cashSign(code, st.integer(5));
        // A fatal assertion stops at the first negative balance instead of reporting every later
        // row.
        ASSERT_GE(bank, Money()) << "bank of " << sources[budget] << " below zero on " << st.text(3).toStdString();
        ASSERT_GE(cash, Money()) << "cash of " << sources[budget] << " below zero on " << st.text(3).toStdString();
        ++walked;
    }
    // The last budget's last month has no following row to trigger its check, so it is checked
    // here.
    endMonth();
    // More than 300 live rows must be walked out of the 600 generated.
    EXPECT_GT(walked, LedgerRows / 2);
}

TEST_F(SyntheticSchoolTest, HoldsSoftDeletedEntries)
{
    const SyntheticSchoolResult r = generate(scratch(QStringLiteral("deleted")));
    Database db;
    open(db, r.path);
    // A deleted spending without a note that still has deleted tax children must exist.
    EXPECT_GT(count(db, QStringLiteral("select count(*) from kas_umum p where p.soft_delete = 1 and p.id_kas_nota is "
                                       "null and p.id_ref_bku in (4,15,24,35) and exists (select 1 from kas_umum c "
                                       "where c.parent_id_kas_umum = p.id_kas_umum and c.soft_delete = 1)")),
              0)
        << "a deleted spending with its tax rows";
    // A deleted note must exist that has rows, none of them live.
    EXPECT_GT(count(db, QStringLiteral("select count(*) from kas_umum_nota n where n.soft_delete = 1 and not exists "
                                       "(select 1 from kas_umum k where k.id_kas_nota = n.id_kas_nota and "
                                       "k.soft_delete = 0) and exists (select 1 from kas_umum k where k.id_kas_nota = "
                                       "n.id_kas_nota)")),
              0)
        << "a deleted note with its rows";
    // A live note may not have any deleted row.
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from kas_umum_nota n where n.soft_delete = 0 and exists "
                                       "(select 1 from kas_umum k where k.id_kas_nota = n.id_kas_nota and "
                                       "k.soft_delete = 1)")),
              0)
        << "a live note keeps all its rows";
}

TEST_F(SyntheticSchoolTest, CarryingTheBalancesAgainChangesNothing)
{
    const SyntheticSchoolResult r = generate(scratch(QStringLiteral("carry")));
    Database db;
    open(db, r.path);
    // Everything but the change stamps, which re-chaining renews.
    const QString ledger = QStringLiteral("select id_kas_umum, id_ref_bku, id_anggaran, saldo, tanggal_transaksi, "
                                          "uraian, soft_delete from kas_umum order by rowid");
    const QString months = QStringLiteral(
        "select id_anggaran, id_periode, tanggal_aktivasi, tanggal_finish, saldo_awal_bank, saldo_awal_tunai, "
        "saldo_akhir_bank, saldo_akhir_tunai, saldo_awal_bank_sisa, saldo_awal_tunai_sisa, saldo_akhir_bank_sisa, "
        "saldo_akhir_tunai_sisa, soft_delete from aktivasi_bku order by id_anggaran, id_periode");
    // Both tables are captured before carrying, in the same text form used afterwards.
    const QStringList ledgerBefore = dumpRows(db, ledger);
    const QStringList monthsBefore = dumpRows(db, months);

    DUMAHelper helper(db, 2023, QStringLiteral("PenggunaAAAAAAAAAAAAAA"));
    int carried = 0;
    // Only budgets that have ledger rows are carried.
    for (const SyntheticBudget& b : r.budgets) {
        if (!b.hasLedger)
            continue;
        // Recomputes the month chain for one budget and its source id from the ledger that is
        // already written.
        helper.CarryPeriodBalances(b.id, b.source);
        ++carried;
    }
    // Four budgets carried, the same count as the budgets with monthly rows.
    EXPECT_EQ(carried, 4);
    EXPECT_EQ(dumpRows(db, ledger), ledgerBefore);
    // Equal dumps show that the generator already wrote the balances carrying would compute.
    EXPECT_EQ(dumpRows(db, months), monthsBefore);
}

} // namespace
