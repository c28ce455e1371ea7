/*
 * Runs tolip-cli's plan commands as a separate process against a 2023 year file and checks their
 * JSON output, exit status and standard error. SetUp builds paper OLD and its shift NEW: item C1
 * in NEW points at O1 in OLD through updater_id, N1 exists only in NEW, and a cash-book row spends
 * 40.5 on O1's month. run() parses standard output as JSON, and tables() is compared before and
 * after each refused command. The tests expect status 0 for success, 1 for a refusal and 2 for a
 * usage error.
 */
#include "Builders.h"
#include "DbTestSupport.h"
#include "PlanBuilders.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "db/Database.h"
#include "db/Statement.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

class CliPlanTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        makeSchoolYearFile(home(), 2023);
        Database db;
        // The year file must exist first; makeSchoolYearFile on the line above creates it in
        // home().
        db.open(home() + "DUMAClient2023.db", dbKey(), true);
        insertPlanReferences(db);
        // an approved paper and its shift (a draft); the copied item has spending booked on the approved one
        BudgetRow()
            .id("OLD")
            .source(1)
            .total(Money::fromRupiah(1000))
            .submittedOn("2023-01-02")
            .approvedOn("2023-01-03")
            .insert(db);
        // NEW is revision 1 of the same source and names OLD as its updater, so its items can
        // inherit from OLD's items.
        BudgetRow().id("NEW").source(1).revision(1).total(Money::fromRupiah(1000)).active().updater("OLD").insert(db);
        const struct
        {
            const char* id;
            const char* budget;
            const char* updater;
            const char* urutan;
        } items[] = {{"O1", "OLD", "", "001"}, {"C1", "NEW", "O1", "001"}, {"N1", "NEW", "", "002"}};
        for (const auto& i : items) {
            // Every item and its month row carry 100.25, so NEW's two items add up to 200.5.
            ItemRow().id(i.id).budget(i.budget).uraianText(i.id).total(Money::fromText(u"100.25")).insert(db);
            ItemMonthRow()
                .id(QString::fromLatin1(i.id) + "m")
                .item(i.id)
                .period(83)
                .total(Money::fromText(u"100.25"))
                .insert(db);
            // The builders set neither urutan nor updater_id, so they are patched here; nullif
            // turns the empty updater into NULL.
            Statement st(db, QStringLiteral("update rapbs set urutan=?2, updater_id=nullif(?3,'') where id_rapbs=?1"));
            st.bind(1, i.id).bind(2, i.urutan).bind(3, i.updater);
            st.execute();
            Statement p(db, QStringLiteral("update rapbs_periode set updater_id=nullif(?2,'') where id_rapbs=?1"));
            // The month row's updater gets "m" appended only when the item has an updater, so C1m
            // points at O1m while O1m and N1m stay NULL.
            p.bind(1, i.id).bind(2, QString::fromLatin1(i.updater) + (*i.updater ? "m" : ""));
            p.execute();
        }
        // Spending is booked on O1's month row; the test expects it to show on C1 as penggunaan
        // because C1 inherits from O1.
        LedgerRow()
            .id("k1")
            .budget("OLD")
            .itemMonth("O1m")
            .code(4)
            .amount(Money::fromText(u"40.5"))
            .uraian("x")
            .insert(db);
    }

    // status and err are optional; a process that does not finish within 60 seconds is read as it
    // stands. Output that is not JSON gives a null document.
    QJsonDocument run(const QStringList& args, int* status = nullptr, QString* err = nullptr)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TOLIP_INSTALL_DIR", installDir());
        p.setProcessEnvironment(env);
        p.start(installDir() + "tolip-cli", QStringList{"--data-dir", home(), "--year", QString::number(year)} + args);
        p.waitForFinished(60000);
        if (status)
            *status = p.exitCode();
        if (err)
            *err = QString::fromUtf8(p.readAllStandardError());
        return QJsonDocument::fromJson(p.readAllStandardOutput());
    }

    // run() and tables() read this on every call, so a test can change it to switch to another
    // year's file.
    int year = 2023;

    // every row of every table: a refused command writes nothing
    QString tables()
    {
        Database db;
        db.open(home() + QStringLiteral("DUMAClient%1.db").arg(year), dbKey(), true);
        return dumpTables(db);
    }

    // Each call truncates and rewrites the same item.json, so a path is good only until the next
    // itemFile call.
    QString itemFile(const QByteArray& json)
    {
        const QString path = home() + QStringLiteral("item.json");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(json);
        return path;
    }
};

TEST_F(CliPlanTest, ListTotalsAndItemCommands)
{
    const QJsonArray budgets = run({"plan", "budgets"}).array();
    // The test expects only the revision NEW to be listed, not the approved OLD.
    ASSERT_EQ(budgets.size(), 1);
    EXPECT_EQ(budgets[0]["nama"].toString(), QStringLiteral("BOSP Reguler Revisi Ke 1"));
    EXPECT_EQ(budgets[0]["status_pengesahan"].toInt(), 1);

    const QJsonArray rows = run({"plan", "list", "--budget", "NEW"}).array();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]["id_rapbs"].toString(), QStringLiteral("C1"));
    EXPECT_EQ(rows[0]["jumlah"].toString(), QStringLiteral("100.25"));
    EXPECT_EQ(rows[0]["bulan"][2].toString(), QStringLiteral("100.25"));
    EXPECT_TRUE(rows[0]["bulan"][0].isNull());
    // The 40.5 spent on O1 shows on C1 through the updater link.
    EXPECT_EQ(rows[0]["penggunaan"].toString(), QStringLiteral("40.5"));
    EXPECT_FALSE(rows[0]["program"].toString().isEmpty());

    const QJsonObject totals = run({"plan", "totals", "--budget", "NEW"}).object();
    // 100.25 + 100.25 = 200.5 is budgeted, and 1000 - 200.5 = 799.5 is left.
    EXPECT_EQ(totals["dianggarkan"].toString(), QStringLiteral("200.5"));
    EXPECT_EQ(totals["belum"].toString(), QStringLiteral("799.5"));
    EXPECT_EQ(totals["bulan"][2].toString(), QStringLiteral("200.5"));
    // The block's original amount is C1's 100.25 and its revised amount is 200.5; they differ, so
    // berbeda is true.
    EXPECT_EQ(totals["blok"][0]["awal"].toString(), QStringLiteral("100.25"));
    EXPECT_EQ(totals["blok"][0]["revisi"].toString(), QStringLiteral("200.5"));
    EXPECT_TRUE(totals["blok"][0]["berbeda"].toBool());
    EXPECT_TRUE(run({"plan", "totals", "--budget", "OLD"}).object()["blok"].isNull());

    int status = 0;
    QString err;
    // C1 carries an item from before the shift, so deleting it is refused.
    run({"plan", "delete", "--item", "C1"}, &status, &err);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err.trimmed(),
              QStringLiteral("DUMA Error\nTidak dapat dihapus, karena sudah dianggarkan sebelum perubahan atau "
                             "pergeseran !!!"));

    // Moving N1 up gives it 001, and the command prints NEW's reordered list.
    const QJsonArray moved = run({"plan", "up", "--item", "N1"}, &status).array();
    EXPECT_EQ(status, 0);
    ASSERT_EQ(moved.size(), 2);
    EXPECT_EQ(moved[0]["id_rapbs"].toString(), QStringLiteral("N1"));
    EXPECT_EQ(moved[0]["urutan"].toString(), QStringLiteral("001"));

    const QJsonArray left = run({"plan", "delete", "--item", "N1"}, &status).array();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(left.size(), 1);
    // After N1 is deleted C1 is the only row, so moving it down fails.
    run({"plan", "down", "--item", "C1"}, &status);
    EXPECT_EQ(status, 1); // nothing below it any more
}

TEST_F(CliPlanTest, ItemsAreAddedAndEditedThroughTheDialogsChecks)
{
    int status = 0;
    QString err;
    // free text: an account of "5.2." without goods references
    const QJsonObject added =
        run({"plan", "add",
             itemFile(R"({"budget": "NEW", "id_ref_kode": "A1", "kode_rekening": "5.2.02.99.01", "uraian": "Laptop",
                          "satuan": "Orang", "harga_satuan": "7500000", "bulan": {"3": [2], "7": [1, 0, 3]}})")},
            &status, &err)
            .object();
    ASSERT_EQ(status, 0) << err.toStdString();
    EXPECT_EQ(added["uraian"].toString(), QStringLiteral("Laptop [B3: 2, B7: 3]"));
    EXPECT_EQ(added["satuan"].toString(), QStringLiteral("OR"));
    EXPECT_EQ(added["urutan"].toString(), QStringLiteral("001"));
    EXPECT_EQ(added["jumlah"].toString(), QStringLiteral("37500000"));
    const QString id = added["id_rapbs"].toString();

    // an edit keeps what the file leaves out; the months listed are the months kept
    const QJsonObject edited =
        run({"plan", "edit", "--item", id, itemFile(R"({"bulan": {"3": [2]}})")}, &status, &err).object();
    ASSERT_EQ(status, 0) << err.toStdString();
    EXPECT_EQ(edited["jumlah"].toString(), QStringLiteral("15000000"));
    EXPECT_EQ(edited["uraian"].toString(), QStringLiteral("Laptop [B3: 2]"));
    EXPECT_TRUE(edited["bulan"][6].isNull());

    // refusals print the message and write nothing
    const struct
    {
        QStringList args;
        QByteArray json;
        const char* message;
    } refused[] = {
        {{"plan", "add"},
         R"({"budget": "NEW", "id_ref_kode": "A1", "kode_rekening": "5.1.02.99.01", "id_barang": "G1",
             "harga_satuan": "1001", "bulan": {"1": [1]}})",
         "Harga satuan tidak dapat melebihi batas atas"},
        {{"plan", "add"},
         R"({"budget": "NEW", "id_ref_kode": "A1", "kode_rekening": "5.1.02.99.01", "id_barang": "G1",
             "satuan": "Buah", "harga_satuan": "500", "bulan": {"1": [0, 5]}})",
         "Volume Januari belum diisi"},
        {{"plan", "add"},
         R"({"budget": "NEW", "id_ref_kode": "A2", "kode_rekening": "5.2.02.99.01", "uraian": "x"})",
         "Kegiatan A2 tidak ada dalam daftar kegiatan sumber dana ini."},
        {{"plan", "add"},
         R"({"budget": "NEW", "id_ref_kode": "A1", "kode_rekening": "5.1.02.99.01", "uraian": "Kertas"})",
         "Uraian rincian ini dipilih dari daftar barang: berikan id_barang."},
        {{"plan", "edit", "--item", "C1"},
         R"({"harga_satuan": "7"})",
         "Harga satuan tidak dapat diubah pada pergeseran atau perubahan anggaran"}, // a shift's unit price stays
        {{"plan", "edit", "--item", "C1"},
         R"({"bulan": {"1": [1]}})",
         "Bulan Maret sudah terealisasi"}, // March has spending: it may not be unchecked
        {{"plan", "edit", "--item", "O1"},
         R"({"harga_satuan": "1"})",
         "Kertas Kerja\nKertas kerja ini sudah diajukan atau disahkan, rinciannya tidak dapat diubah"},
    };
    // Each case gets its own snapshot of the tables, and the JSON is written just before its run
    // because itemFile reuses one path.
    for (const auto& r : refused) {
        const QString before = tables();
        run(r.args + QStringList{itemFile(r.json)}, &status, &err);
        EXPECT_EQ(status, 1) << r.message;
        EXPECT_TRUE(err.contains(QString::fromUtf8(r.message))) << err.toStdString();
        EXPECT_EQ(tables(), before) << r.message;
    }
    // C1, N1 and the Laptop item: no refused add left a row behind.
    EXPECT_EQ(run({"plan", "list", "--budget", "NEW"}).array().size(), 3);

    // a file that is not an item is a usage error naming the key
    run({"plan", "add", itemFile(R"({"budget": "NEW", "bulan": {"13": [1]}})")}, &status, &err);
    EXPECT_EQ(status, 2);
    EXPECT_TRUE(err.contains(QStringLiteral("\"bulan\""))) << err.toStdString();
}

TEST_F(CliPlanTest, PlansUpTo2020AreByQuarter)
{
    makeSchoolYearFile(home(), 2020);
    {
        Database db;
        db.open(home() + "DUMAClient2020.db", dbKey(), true);
        insertPlanReferences(db);
        // Any budget already in the file is switched off, so REG is the only active one.
        db.exec(QStringLiteral("update anggaran set is_aktif=0"));
        BudgetRow().id("REG").source(1).total(Money::fromRupiah(1000000)).active().insert(db);
        // The test expects the amount given under key 2 to appear at index 1 of triwulan.
        insertPlanItem(db, "Q1", "REG", "A1", "5.1.02.99.03", {{2, Money::fromRupiah(300000)}});
    }
    // From here run() passes --year 2020 and opens the 2020 file.
    year = 2020;
    const QJsonArray budgets = run({"plan", "budgets"}).array();
    ASSERT_EQ(budgets.size(), 1);
    EXPECT_EQ(budgets[0]["nama"].toString(), QStringLiteral("BOS Reguler"));
    const QJsonArray rows = run({"plan", "list", "--budget", "REG"}).array();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["triwulan"].toArray().size(), 4);
    EXPECT_EQ(rows[0]["triwulan"][1].toString(), QStringLiteral("300000"));
    const QJsonObject totals = run({"plan", "totals", "--budget", "REG"}).object();
    // The quarter's total also comes as display text with thousands separators.
    EXPECT_EQ(totals["triwulan"][1]["teks"].toString(), QStringLiteral(" Rp. 300.000"));
    int status = 0;
    QString err;
    // Adding an item to a quarterly plan is a usage error with status 2, checked before the empty
    // file's fields.
    run({"plan", "add", itemFile("{}")}, &status, &err);
    EXPECT_EQ(status, 2);
    EXPECT_TRUE(err.contains(QStringLiteral("by quarter"))) << err.toStdString();
}

} // namespace
