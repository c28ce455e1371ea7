/*
 * Runs tolip-cli's ledger show command against a 2023 year file and reads its JSON output. SetUp
 * writes one approved budget and three ledger rows straight into the database. Each test then
 * calls the CLI through run and parses standard output. The first test checks the books, their
 * rows and closing balances, and the narrowing by --book. The second checks that bad options or an
 * unknown budget end with exit status 2 and the expected text on standard error.
 */
#include "Builders.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "db/Database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A 2023 year file with a regular budget and a withdrawal of 1,000,000 in March.
class CliLedgerShowTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        makeSchoolYearFile(home(), 2023);
        Database db;
        db.open(home() + "DUMAClient2023.db", dbKey(), true);
        BudgetRow().id(CliBudget).source(1).active().approve().insert(db);
        LedgerRow()
            .id("OpenAAAAAAAAAAAAAAAAAA")
            .budget(CliBudget)
            .code(8)
            .date("2023-03-01")
            .amount(Money::fromRupiah(5000000))
            .insert(db);
        LedgerRow()
            .id("WithdrawAAAAAAAAAAAAAA")
            .budget(CliBudget)
            .code(3)
            .date("2023-03-10")
            .amount(Money::fromRupiah(1000000))
            .insert(db);
        // This row is tied to the withdrawal row through parent, with the same date and amount.
        LedgerRow()
            .id("CounterAAAAAAAAAAAAAAA")
            .budget(CliBudget)
            .code(12)
            .parent("WithdrawAAAAAAAAAAAAAA")
            .date("2023-03-10")
            .amount(Money::fromRupiah(1000000))
            .insert(db);
    }

    // Forwards to runCli, so each call starts a fresh CLI process on the same year file.
    QByteArray run(const QStringList& args, int* status, QByteArray* errors = nullptr)
    {
        return runCli(args, status, errors);
    }
};

} // namespace

TEST_F(CliLedgerShowTest, PrintsTheBooksWithTheirClosingBalances)
{
    int status = 0;
    const QJsonObject all =
        QJsonDocument::fromJson(run({"ledger", "show", "--budget", CliBudget, "--month", "3"}, &status)).object();
    ASSERT_EQ(status, 0);
    EXPECT_EQ(all["variant"].toString(), QStringLiteral("regular"));
    const QJsonObject books = all["books"].toObject();
    // All three seeded rows show in the umum book, yet its closing saldo stays at the 5,000,000 of
    // the first row.
    EXPECT_EQ(books["umum"].toObject()["rows"].toArray().size(), 3);
    EXPECT_EQ(books["umum"].toObject()["saldo"].toString(), QStringLiteral("5000000"));
    EXPECT_EQ(books["tunai"].toObject()["saldo"].toString(), QStringLiteral("1000000"));
    const QJsonArray bank = books["bank"].toObject()["rows"].toArray();
    ASSERT_EQ(bank.size(), 2);
    EXPECT_EQ(bank[1].toObject()["credit"].toString(), QStringLiteral("1000000"));
    // The 4,000,000 balance is the 5,000,000 from the first seeded row less this row's 1,000,000
    // credit.
    EXPECT_EQ(bank[1].toObject()["balance"].toString(), QStringLiteral("4000000"));

    // This runs the same month again with --book tunai.
    const QJsonObject one =
        QJsonDocument::fromJson(
            run({"ledger", "show", "--budget", CliBudget, "--month", "3", "--book", "tunai"}, &status))
            .object()["books"]
            .toObject();
    ASSERT_EQ(status, 0);
    // The books object then holds only that key, so the other books are left out rather than sent
    // empty.
    EXPECT_EQ(one.keys(), QStringList{"tunai"});
}

TEST_F(CliLedgerShowTest, RefusesWhatItCannotShow)
{
    // Each case pairs the arguments that follow ledger show with a fragment that must appear on
    // standard error. Each case is a usage refusal, so all of them share exit status 2.
    const struct
    {
        QStringList args;
        const char* error;
    } cases[] = {
        {{"--budget", CliBudget, "--month", "3", "--book", "kas"}, "--book must be umum, tunai, bank or pajak"},
        {{"--budget", CliBudget, "--month", "13"}, "--month must be 1 to 12"},
        {{"--budget", "AnggaranNoneAAAAAAAAAA", "--month", "3"}, "anggaran AnggaranNoneAAAAAAAAAA tidak ada"},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE labels any failure with the expected message; without it the loop would not
        // say which case failed.
        SCOPED_TRACE(c.error);
        int status = 0;
        QByteArray errors;
        run(QStringList{"ledger", "show"} + c.args, &status, &errors);
        EXPECT_EQ(status, 2);
        EXPECT_TRUE(errors.contains(c.error)) << errors.toStdString();
    }
}
