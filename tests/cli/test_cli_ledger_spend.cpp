/*
 * Drives tolip-cli's ledger spend with a JSON entry file and checks both what it prints and what
 * reaches the kas_umum table. SetUp builds an approved budget and an account marked for PPN and
 * PPh 23. It adds an item of ten units at 500,000 with a matching line, an opened ledger month and
 * an opening cash row, then commits. The tests write the Service entry, or a copy with one field
 * swapped, run the command and count the spending rows stored afterwards.
 */
#include "Builders.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "db/Database.h"
#include "db/Statement.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A 2023 year file whose March is open with 10,000,000 cash and a services line of 5,000,000.
class CliLedgerSpendTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        makeSchoolYearFile(home(), 2023);
        Database db;
        db.open(home() + "DUMAClient2023.db", dbKey(), true);
        BudgetRow().source(1).total(Money::fromRupiah(100000000)).approve().active().insert(db);
        db.exec("insert into ref_rekening (kode_rekening,rekening,validasi_type,is_ppn,is_pph23,create_date,"
                "last_update) values ('9.9.02','Jasa',null,1,1,'2023-01-01','2023-01-01')");
        const Money price = Money::fromRupiah(500000);
        ItemRow()
            .id("ServItemAAAAAAAAAAAAAA")
            .account("9.9.02")
            .uraian("Servis AC")
            .volume(10)
            .unitPrice(price)
            .total(price * 10)
            .insert(db);
        ItemMonthRow()
            .id("ServLineAAAAAAAAAAAAAA")
            .item("ServItemAAAAAAAAAAAAAA")
            .period(83)
            .volume(10)
            .unitPrice(price)
            .total(price * 10)
            .insert(db);
        LedgerMonthRow().period(83).activated("2023-03-01").opening(Money(), Money::fromRupiah(10000000)).insert(db);
        LedgerRow()
            .id("OpenCashAAAAAAAAAAAAAA")
            .code(9)
            .amount(Money::fromRupiah(10000000))
            .date("2023-03-01")
            .insert(db);
        // Commits any open transaction before the CLI, a separate process, opens the same file.
        db.commitIfOpen();
    }

    QByteArray run(const QByteArray& entry, int* status, QByteArray* err = nullptr)
    {
        // Every call writes to this one path, so each run overwrites the entry of the run before.
        const QString file = scratch("entry") + "spend.json";
        writeTextFile(file, entry);
        return runCli({"ledger", "spend", file}, status, err);
    }

    int rowCount()
    {
        Database db;
        db.open(home() + "DUMAClient2023.db", dbKey(), false);
        // Codes 8 and 9 are left out, so the opening cash row set up above is not counted and only
        // rows a spend writes are. The function gives -1 if the query yields no row.
        Statement st(db, "select count(*) from kas_umum where id_ref_bku not in (8,9)");
        return st.step() ? st.integer(0) : -1;
    }
};

// The entry takes three of the line's ten units at 500,000 each, paid in cash on a date inside
// March, with taxes on and the confirmation given. Every refusal case is derived from this exact
// text.
const QByteArray Service = R"({"budget": "AnggaranAAAAAAAAAAAAAA", "payment": "cash", "month": 3, "account": "9.9.02",
    "line": "ServLineAAAAAAAAAAAAAA", "volume": 3, "unit_price": 500000, "date": "2023-03-10", "kenanga": false,
    "taxes": {"use": true, "npwp": true}, "yes": true})";

TEST_F(CliLedgerSpendTest, BooksAServiceWithItsTaxPair)
{
    int status = 0;
    QByteArray err;
    const QJsonObject out = QJsonDocument::fromJson(run(Service, &status, &err)).object();
    ASSERT_EQ(status, 0) << err.data();
    EXPECT_EQ(out["no_bukti"].toString(), QStringLiteral("BPU01"));
    QStringList rows;
    for (const QJsonValue& v : out["rows"].toArray()) {
        const QJsonObject r = v.toObject();
        rows << QStringLiteral("%1 %2 %3")
                    .arg(r["id_ref_bku"].toInt())
                    .arg(r["saldo"].toString(), r["uraian"].toString());
    }
    // The spend is 3 x 500,000 = 1,500,000 under code 4. It is followed by the PPh 23 receipt and
    // deposit at 2% of it, 1,500,000 x 0.02 = 30,000, under codes 10 and 11.
    EXPECT_EQ(rows, (QStringList{"4 1500000 Servis AC", "10 30000 Terima PPh 23 2% Servis AC",
                                 "11 30000 Setor PPh 23 2% Servis AC"}));
    // Exactly these three rows are stored, besides the opening row that is not counted.
    EXPECT_EQ(rowCount(), 3);
}

TEST_F(CliLedgerSpendTest, RefusesAsTheDialogDoesAndWritesNothing)
{
    // Status 1 marks a refusal the window would give, with its message: no tax confirmation, 11
    // units over the line's 10, no spending method, an empty bank, a date outside March, or a
    // month other than the active one. Status 2 marks a malformed field.
    const struct
    {
        QByteArray from, to;
        int status;
        const char* message;
    } cases[] = {
        {R"("yes": true)", R"("yes": false)", 1, "Apakah anda akan melanjutkan tanpa nilai pajak ?"},
        {R"("volume": 3)", R"("volume": 11)", 1, "Tidak dapat melebihi anggaran, silahkan edit ulang"},
        {R"("kenanga": false)", R"("kenanga": null)", 1, "Belum ada pilihan metode belanja"},
        {R"("payment": "cash")", R"("payment": "bank")", 1, "Saldo bank 0 atau kurang (unbalance)"},
        {R"("date": "2023-03-10")", R"("date": "2023-04-10")", 1, "Tanggal Transaksi harus di antara"},
        {R"("month": 3)", R"("month": 4)", 1, "BKU bulan April tidak dapat diubah, bulan aktif BKU adalah Maret"},
        {R"("volume": 3)", R"("volume": "x")", 2, "\"volume\" must be a whole number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to.toStdString());
        QByteArray entry = Service;
        // from is replaced by to in the raw JSON text. If from does not match Service character
        // for character, the case runs the unchanged entry.
        entry.replace(c.from, c.to);
        int status = 0;
        QByteArray err;
        run(entry, &status, &err);
        EXPECT_EQ(status, c.status);
        EXPECT_TRUE(err.contains(c.message)) << err.data();
    }
    // This is checked once after all the cases: no refusal may leave a row behind.
    EXPECT_EQ(rowCount(), 0);
}

} // namespace
