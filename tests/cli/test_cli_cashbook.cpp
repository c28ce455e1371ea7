/*
 * Runs the installed tolip-cli as a child process against a 2023 year file seeded with one active
 * budget REG of exactly 1000.5 and three ledger rows of 0.1, 0.2 and 0.3 under codes 8, 2 and 4.
 * The run helper passes the data directory and year, then returns standard output parsed as a JSON
 * object. Tests that expect an array parse the captured text again. The tests check that balances
 * come back as exact decimal texts, that the panel state is listed, that budget create and delete
 * print rows or refusals, and that an unknown budget is an error rather than zeros.
 */
#include "Builders.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "db/Database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

class CliCashbookTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        makeSchoolYearFile(home(), 2023);
        Database db;
        db.open(home() + "DUMAClient2023.db", dbKey(), true);
        // Building from text keeps the total exactly 1000.5, which budget latest must print back
        // unchanged.
        BudgetRow().id("REG").total(Money::fromText(u"1000.5")).active().insert(db);
        const struct
        {
            const char* id;
            int code;
            const char* date;
            const char16_t* amount;
        } rows[] = {
            {"a", 8, "2023-03-01", u"0.1"},
            {"b", 2, "2023-03-02", u"0.2"},
            {"c", 4, "2023-03-03", u"0.3"},
        };
        // Each row's created stamp equals its booking date, so row c on 2023-03-03 is the latest
        // in March.
        for (const auto& r : rows)
            LedgerRow()
                .id(r.id)
                .code(r.code)
                .budget("REG")
                .date(r.date)
                .uraian("x")
                .amount(Money::fromText(r.amount))
                .created(r.date)
                .insert(db);
    }

    // Every out-parameter is optional and filled only when given. The returned object is empty
    // when standard output is not a JSON object, for example an array or an error.
    QJsonObject run(const QStringList& args, int* status = nullptr, QString* out = nullptr, QString* err = nullptr)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TOLIP_INSTALL_DIR", installDir());
        p.setProcessEnvironment(env);
        p.start(installDir() + "tolip-cli", QStringList{"--data-dir", home(), "--year", "2023"} + args);
        p.waitForFinished(60000);
        if (status)
            *status = p.exitCode();
        // Standard output is read once and reused both for out and for parsing, because reading
        // drains the process buffer.
        const QByteArray text = p.readAllStandardOutput();
        if (out)
            *out = QString::fromUtf8(text);
        if (err)
            *err = QString::fromUtf8(p.readAllStandardError());
        return QJsonDocument::fromJson(text).object();
    }
};

TEST_F(CliCashbookTest, BalancesAreExactDecimalTexts)
{
    const QJsonObject month =
        run({"balance", "period", "--budget", "REG", "--month", "3", "--day", "1", "--mode", "1"});
    EXPECT_EQ(month["saldo"].toString(), QStringLiteral("0")); // 0.1 + 0.2 - 0.3, exactly
    // The bank and cash parts, 0.3 and -0.3, add up to the saldo of 0 above.
    EXPECT_EQ(month["saldo_nontunai"].toString(), QStringLiteral("0.3"));
    EXPECT_EQ(month["saldo_tunai"].toString(), QStringLiteral("-0.3"));
    EXPECT_EQ(month["tanggal_terakhir"].toString(), QStringLiteral("2023-03-03 00:00:00"));
    const QJsonObject spending = run({"balance", "spending", "--budget", "REG"});
    EXPECT_EQ(spending["belanja_tunai"].toString(), QStringLiteral("0.3"));
    const QJsonObject latest = run({"budget", "latest", "--source", "1"});
    EXPECT_EQ(latest["id_anggaran"].toString(), QStringLiteral("REG"));
    EXPECT_EQ(latest["jumlah"].toString(), QStringLiteral("1000.5"));
    EXPECT_EQ(latest["nama"].toString(), QStringLiteral("BOSP Reguler"));
    int status = 0;
    // No budget of source 3 exists in the file, so latest exits 1.
    run({"budget", "latest", "--source", "3"}, &status);
    EXPECT_EQ(status, 1);
    run({"balance", "period", "--budget", "REG"}, &status);
    // Any non-zero status is accepted here, since a missing option may fail with a code other than
    // 1.
    EXPECT_NE(status, 0); // --month is required
}

TEST_F(CliCashbookTest, BudgetStateListsEveryPanelWithItsButtons)
{
    QString out;
    int status = 0;
    run({"budget", "state"}, &status, &out);
    ASSERT_EQ(status, 0) << out.toStdString();
    const QJsonArray panels = QJsonDocument::fromJson(out.toUtf8()).array();
    // Six panels are listed. Panel 0 is set 1 holding REG, which is active but never approved,
    // hence draft. Its create button is hidden because the paper exists, while delete is enabled.
    // Panel 1 has no paper, so its id is null and create is enabled.
    ASSERT_EQ(panels.size(), 6);
    const QJsonObject reguler = panels[0].toObject();
    EXPECT_EQ(reguler["set"].toString(), QStringLiteral("1"));
    // The caption's leading space is part of the expected text.
    EXPECT_EQ(reguler["caption"].toString(), QStringLiteral(" BOSP Reguler"));
    EXPECT_EQ(reguler["id_anggaran"].toString(), QStringLiteral("REG"));
    EXPECT_EQ(reguler["state"].toString(), QStringLiteral("draft"));
    const QJsonObject buttons = reguler["buttons"].toObject();
    EXPECT_FALSE(buttons["create"].toObject()["visible"].toBool());
    EXPECT_TRUE(buttons["delete"].toObject()["enabled"].toBool());
    EXPECT_EQ(buttons["shift"].toObject()["name"].toString(), QStringLiteral("btnPusatG"));
    EXPECT_TRUE(panels[1].toObject()["id_anggaran"].isNull());
    EXPECT_TRUE(panels[1].toObject()["buttons"].toObject()["create"].toObject()["enabled"].toBool());
}

TEST_F(CliCashbookTest, BudgetOperationsPrintTheRowsOrTheWindowsRefusal)
{
    QString out, err;
    int status = 0;
    run({"budget", "create", "--source", "5", "--amount", "1500000"}, &status, &out, &err);
    ASSERT_EQ(status, 0) << err.toStdString();
    QJsonArray rows = QJsonDocument::fromJson(out.toUtf8()).array();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toObject()["jumlah"].toString(), QStringLiteral("1500000"));
    EXPECT_EQ(rows[0].toObject()["is_revisi"].toInt(), 0);

    struct Case
    {
        QStringList args;
        const char* message;
    };
    // The second create for source 5 is refused because the first call already made it. The shift
    // is refused because that paper is not approved. The amount x is refused when it is parsed.
    const Case refused[] = {
        {{"budget", "create", "--source", "1"}, "Kertas kerja BOSP Reguler sudah ada"},
        {{"budget", "create", "--source", "5", "--amount", "1"}, "Kertas kerja Lainnya sudah ada"},
        {{"budget", "shift", "--source", "5"}, "Pergeseran hanya dapat dibuat dari kertas kerja yang sudah disahkan"},
        {{"budget", "create", "--source", "5", "--amount", "x"}, "--amount is not an amount: x"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        run(c.args, &status, &out, &err);
        EXPECT_NE(status, 0);
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.message))) << err.toStdString();
    }

    run({"budget", "delete", "--source", "5"}, &status, &out, &err);
    ASSERT_EQ(status, 0) << err.toStdString();
    rows = QJsonDocument::fromJson(out.toUtf8()).array();
    ASSERT_EQ(rows.size(), 1);
    // Delete prints the row with soft_delete set to 1, so the paper is marked deleted rather than
    // removed.
    EXPECT_EQ(rows[0].toObject()["soft_delete"].toInt(), 1);
}

TEST_F(CliCashbookTest, AnUnknownBudgetIsAnErrorNotZeros)
{
    // This GUID-shaped id is not in the file; the error text must echo it exactly as given.
    const QString guid = "{00112233-4455-6677-8899-AABBCCDDEEFF}";
    const QList<QStringList> commands = {
        {"balance", "period", "--budget", "NOPE", "--month", "3"},
        {"balance", "before-day", "--budget", "NOPE", "--month", "3", "--day", "2"},
        {"balance", "next-deposit", "--budget", "NOPE", "--month", "3", "--day", "2"},
        {"balance", "year", "--budget", "NOPE"},
        {"balance", "spending", "--budget", "NOPE"},
        {"balance", "carry", "--budget", "NOPE"},
        {"docs", "kas_umum", "--budget", "NOPE", "--count"},
        {"docs", "aktivasi_bku", "--budget", guid, "--pages"},
        {"docs", "kas_umum_nota", "--budget", "NOPE", "--page", "1"},
    };
    for (const QStringList& command : commands) {
        SCOPED_TRACE(command.join(' ').toStdString());
        int status = 0;
        QString out;
        QString err;
        run(command, &status, &out, &err);
        EXPECT_NE(status, 0);
        EXPECT_TRUE(out.isEmpty()) << out.toStdString();
        // The expected message names the argument that follows --budget in this command.
        const QString given = command[command.indexOf("--budget") + 1];
        EXPECT_EQ(err, QStringLiteral("anggaran %1 tidak ada\n").arg(given));
    }
    // a known budget still answers
    int status = 1;
    QString out;
    run({"balance", "year", "--budget", "REG"}, &status, &out);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(out.contains("\"saldo\"")) << out.toStdString();
    // REG has no aktivasi_bku rows, so the count prints 0 followed by a newline.
    run({"docs", "aktivasi_bku", "--budget", "REG", "--count"}, &status, &out);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, QStringLiteral("0\n"));
}

} // namespace
