// tolip-cli against the cash book's gate: the table of tests/cashbook/CashBookGateTable.h through the real
// commands (exit 1, the window's text, the file unchanged), the faults found by using the commands, and a month
// closing raced by a booking from a second process.
#include "../cashbook/CashBookGateTable.h"
#include "DbTestSupport.h"
#include "DevServerProcess.h"
#include "MoneyTestSupport.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "db/Database.h"
#include "db/Statement.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <iostream>
#include <memory>

namespace {

// A server that cannot be reached: the commands that would send fail at once, without a refusal.
const QString NoServer = QStringLiteral("http://127.0.0.1:9");

QByteArray spendJson(const QString& budget, int month, const char* date)
{
    return QStringLiteral(R"({"budget": "%1", "payment": "cash", "month": %2, "account": "9.9.02", "line": "%3",
        "volume": 1, "unit_price": 500000, "date": "%4", "kenanga": false, "taxes": {"use": true, "npwp": true},
        "yes": true})")
        .arg(budget)
        .arg(month)
        .arg(gate::Line, QLatin1String(date))
        .toUtf8();
}

class CliCashBookGateTest : public TolipTest
{
protected:
    QString path() const { return home() + QStringLiteral("DUMAClient2023.db"); }

    void build(gate::State s)
    {
        QFile::remove(path());
        makeSchoolYearFile(home(), 2023);
        Database db;
        db.open(path(), dbKey(), true);
        gate::buildGateState(db, s);
        db.commitIfOpen();
    }

    QString dump()
    {
        Database db;
        db.open(path(), dbKey(), true);
        return dumpTables(db);
    }

    QString value(const QString& sql)
    {
        Database db;
        db.open(path(), dbKey(), true);
        return firstValue(db, sql);
    }

    // The command of the operation, as the window's user would give it.
    QStringList commandOf(gate::Op o)
    {
        const QString date = gate::EntryDate.toString(Qt::ISODate);
        switch (o) {
        case gate::Op::Spend: {
            const QString file = scratch(QStringLiteral("entry")) + QStringLiteral("spend.json");
            writeTextFile(file, spendJson(gate::BudgetA, 3, "2023-03-10"));
            return {"ledger", "spend", file};
        }
        case gate::Op::TransferTarik:
            return {"ledger", "transfer", "--budget", gate::BudgetA, "--kind",
                    "tarik",  "--amount", "100000",   "--date",      date};
        case gate::Op::TransferSetor:
            return {"ledger", "transfer", "--budget", gate::BudgetA, "--kind",
                    "setor",  "--amount", "100000",   "--date",      date};
        case gate::Op::Receipt:
            return {"receipt", "add", "--budget", gate::BudgetA, "--date", date, "--amount", "1000000", "--yes"};
        case gate::Op::DeleteRow:
            return {"ledger", "delete", "--row", gate::SpendRow, "--yes"};
        case gate::Op::Close:
            return {"months", "close",         "--budget", gate::BudgetA, "--month",
                    "3",      "--keep-unsent", "--server", NoServer};
        case gate::Op::Activate:
            return {"months", "activate", "--budget", gate::BudgetA, "--month", "3"};
        case gate::Op::Send:
            return {"months", "send", "--budget", gate::BudgetA, "--month", "3", "--server", NoServer};
        }
        return {};
    }
};

} // namespace

// Every command refuses exactly where the table says, with its text, exit 1, and the file as it was.
TEST_F(CliCashBookGateTest, TheCommandsFollowTheTable)
{
    for (const gate::State s : gate::States) {
        for (const gate::Op o : gate::Ops) {
            SCOPED_TRACE(std::string(gate::stateName(s)) + " / " + gate::opName(o));
            build(s);
            const QString before = dump();
            const gate::Expectation e = gate::expected(s, o);
            int status = -1;
            QByteArray errors;
            runCli(commandOf(o), &status, &errors);
            const QString err = QString::fromUtf8(errors);
            if (e.allowed) {
                // A send that is not refused goes to the (missing) server and fails there; everything else writes.
                if (o == gate::Op::Send) {
                    EXPECT_EQ(status, 1);
                    EXPECT_TRUE(err.contains(QStringLiteral("Gagal"))) << errors.constData();
                    EXPECT_FALSE(err.contains(QStringLiteral("tidak dapat dikirim"))) << errors.constData();
                } else {
                    EXPECT_EQ(status, 0) << errors.constData();
                    EXPECT_NE(dump(), before);
                }
                continue;
            }
            EXPECT_EQ(status, 1) << errors.constData();
            EXPECT_TRUE(err.contains(e.caption + QLatin1Char('\n'))) << errors.constData();
            EXPECT_TRUE(err.contains(e.text)) << errors.constData();
            EXPECT_EQ(dump(), before) << "nothing written";
        }
    }
}

// The reported fault: deleting a row of a closed, sent month while the next month is open.
TEST_F(CliCashBookGateTest, DeletingARowOfAClosedSentMonthIsRefused)
{
    build(gate::State::ClosedSent);
    const QString before = dump();
    int status = -1;
    QByteArray errors;
    runCli({"ledger", "delete", "--row", gate::SpendRow, "--yes"}, &status, &errors);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(
        QString::fromUtf8(errors),
        QStringLiteral("Informasi Bulan Aktif\nBKU bulan Maret tidak dapat diubah, bulan aktif BKU adalah April\n"));
    EXPECT_EQ(dump(), before);
    // Without --yes too: no plan is shown for a row that cannot go.
    const QByteArray out = runCli({"ledger", "delete", "--row", gate::SpendRow}, &status, &errors);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(out.isEmpty()) << out.constData();
}

// The reported fault: a closing with an interest tax and neither interest nor bank money booked the tax and closed
// the month at -5,000.
TEST_F(CliCashBookGateTest, AnInterestTaxWithoutInterestIsRefused)
{
    build(gate::State::Open);
    {
        Database db;
        db.open(path(), dbKey(), true);
        db.exec(
            QStringLiteral("update kas_umum set saldo=0 where id_ref_bku=8 and id_anggaran='%1'").arg(gate::BudgetA));
    }
    const QString before = dump();
    int status = -1;
    QByteArray errors;
    runCli({"months", "close", "--budget", gate::BudgetA, "--month", "3", "--interest-tax", "5000", "--keep-unsent",
            "--server", NoServer},
           &status, &errors);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(QString::fromUtf8(errors),
              QStringLiteral("Pajak / Administra Bank Input\nBesaran pajak / administrasi bank tidak dapat melebihi "
                             "bunga bank : Rp. 0\n"));
    EXPECT_EQ(dump(), before);
}

// The reported fault: entries into a closed month or into another budget's open month.
TEST_F(CliCashBookGateTest, EntriesIntoAClosedMonthOrAnotherBudgetsMonthAreRefused)
{
    struct Case
    {
        const char* name;
        gate::State state;
        QStringList args;
        const char* text;
    };
    const QString spendFile = scratch(QStringLiteral("entry")) + QStringLiteral("spend.json");
    // Budget B's March is open; A's is closed: the month number alone must not let the entry in.
    writeTextFile(spendFile, spendJson(gate::BudgetA, 3, "2023-03-10"));
    const QList<Case> cases{
        {"spend into a closed March",
         gate::State::Closed,
         {"ledger", "spend", spendFile},
         "Belum ada bulan aktif BKU, silahkan buka aktivasi "},
        {"spend into March while April is open",
         gate::State::ClosedSent,
         {"ledger", "spend", spendFile},
         "BKU bulan Maret tidak dapat diubah, bulan aktif BKU adalah April"},
        {"spend into B's March with A's budget",
         gate::State::OtherBudget,
         {"ledger", "spend", spendFile},
         "Belum ada bulan aktif BKU, silahkan buka aktivasi "},
        {"transfer into a closed March",
         gate::State::Closed,
         {"ledger", "transfer", "--budget", gate::BudgetA, "--kind", "tarik", "--amount", "1000", "--date",
          "2023-03-10"},
         "Belum ada bulan aktif BKU, silahkan buka aktivasi "},
        {"transfer dated in March while April is open",
         gate::State::ClosedSent,
         {"ledger", "transfer", "--budget", gate::BudgetA, "--kind", "tarik", "--amount", "1000", "--date",
          "2023-03-10"},
         "BKU bulan Maret tidak dapat diubah, bulan aktif BKU adalah April"},
        {"receipt dated in March while April is open",
         gate::State::ClosedSent,
         {"receipt", "add", "--budget", gate::BudgetA, "--date", "2023-03-10", "--amount", "1000", "--yes"},
         "BKU bulan Maret tidak dapat diubah, bulan aktif BKU adalah April"},
        {"receipt into a closed March",
         gate::State::Closed,
         {"receipt", "add", "--budget", gate::BudgetA, "--date", "2023-03-10", "--amount", "1000", "--yes"},
         "Belum ada laporan bulan aktif !!!"},
        {"receipt of a budget without months",
         gate::State::OtherBudget,
         {"receipt", "add", "--budget", gate::BudgetA, "--date", "2023-03-10", "--amount", "1000", "--yes"},
         "Anda belum membuat laporan bulan Januari !!!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(c.state);
        const QString before = dump();
        int status = -1;
        QByteArray errors;
        runCli(c.args, &status, &errors);
        EXPECT_EQ(status, 1);
        EXPECT_TRUE(errors.contains(c.text)) << errors.constData();
        EXPECT_EQ(dump(), before);
    }
}

namespace {

// A month closing and a booking started together from two processes, many times at varied offsets: the
// closing's stored balances always equal what the ledger of the month adds up to, and the booking either went in
// before the closing (and is counted in it) or was refused after it.
class CliCashBookRaceTest : public CliCashBookGateTest
{
protected:
    std::unique_ptr<QProcess> start(const QStringList& args)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TOLIP_INSTALL_DIR", installDir());
        p->setProcessEnvironment(env);
        p->start(installDir() + "tolip-cli", QStringList{"--data-dir", home(), "--year", "2023"} + args);
        return p;
    }
};

} // namespace

TEST_F(CliCashBookRaceTest, AClosingAndABookingFromTwoProcessesNeverDisagree)
{
    // The server answers the token and then fails the send at once, so that the closing is kept unsent quickly.
    DevServerProcess& server = devServer();
    server.setFault("/token", 200, R"({"access_token":"x","token_type":"bearer","expires_in":3600})");
    server.setFault("/api/bku/max", 200, "");

    build(gate::State::Open);
    const QString templateFile = scratch(QStringLiteral("template")) + QStringLiteral("DUMAClient2023.db");
    ASSERT_TRUE(QFile::copy(path(), templateFile));
    const QString spendFile = scratch(QStringLiteral("entry")) + QStringLiteral("spend.json");
    writeTextFile(spendFile, spendJson(gate::BudgetA, 3, "2023-03-10"));
    const QStringList bookings[] = {
        {"ledger", "spend", spendFile},
        {"ledger", "transfer", "--budget", gate::BudgetA, "--kind", "tarik", "--amount", "100000", "--date",
         "2023-03-10"},
        {"receipt", "add", "--budget", gate::BudgetA, "--date", "2023-03-10", "--amount", "1000000", "--yes"},
    };
    const QStringList closing{"months", "close",         "--budget", gate::BudgetA, "--month",
                              "3",      "--keep-unsent", "--server", server.url()};
    // Ten rounds per booking, each with the other process first every other round. The offsets lean to the
    // first few milliseconds, where both processes reach the file together; the others reach up to 50 ms.
    const int offsets[] = {0, 2, 4, 6, 8, 12, 20, 35, 50, 3};
    const int rounds = 30;
    int bookedFirst = 0;
    int refusedAfter = 0;
    for (int round = 0; round < rounds; ++round) {
        const int kind = round % 3;
        const int offsetMs = offsets[(round / 3) % 10];
        const bool closingFirst = (round / 3) % 2 == 0;
        SCOPED_TRACE(QStringLiteral("round %1: %2, %3 ms, %4 first")
                         .arg(round)
                         .arg(bookings[kind].mid(0, 2).join(' '))
                         .arg(offsetMs)
                         .arg(closingFirst ? "closing" : "booking")
                         .toStdString());
        QFile::remove(path());
        ASSERT_TRUE(QFile::copy(templateFile, path()));
        QFile(path()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        std::unique_ptr<QProcess> first = start(closingFirst ? closing : bookings[kind]);
        QThread::msleep(offsetMs);
        std::unique_ptr<QProcess> second = start(closingFirst ? bookings[kind] : closing);
        ASSERT_TRUE(first->waitForFinished(30000));
        ASSERT_TRUE(second->waitForFinished(30000));
        QProcess& close = closingFirst ? *first : *second;
        QProcess& booking = closingFirst ? *second : *first;
        const QString closeErrors = QString::fromUtf8(close.readAllStandardError());
        const QString bookingErrors = QString::fromUtf8(booking.readAllStandardError());

        // The closing never fails for the booking's sake: it waits for the file and counts what is in it.
        ASSERT_EQ(close.exitCode(), 0) << closeErrors.toStdString();
        if (booking.exitCode() == 0) {
            ++bookedFirst;
        } else {
            // Refused with the rule's text, never with a locked file.
            ++refusedAfter;
            EXPECT_EQ(booking.exitCode(), 1);
            EXPECT_TRUE(bookingErrors.contains(QStringLiteral("Belum ada bulan aktif BKU")) ||
                        bookingErrors.contains(QStringLiteral("Belum ada laporan bulan aktif")))
                << bookingErrors.toStdString();
        }

        Database db;
        db.open(path(), dbKey(), true);
        Statement stored(db, QStringLiteral("select saldo_akhir_bank, saldo_akhir_tunai from aktivasi_bku where "
                                            "id_anggaran=?1 and id_periode=83"));
        stored.bind(1, gate::BudgetA);
        ASSERT_TRUE(stored.step());
        ASSERT_FALSE(stored.isNull(0)) << "March is closed";
        // The month's ledger as the balance routine adds it up (PeriodBalance, mode 1: the whole month).
        int status = -1;
        const QJsonObject ledger = QJsonDocument::fromJson(runCli({"balance", "period", "--budget", gate::BudgetA,
                                                                   "--month", "3", "--day", "1", "--mode", "1"},
                                                                  &status))
                                       .object();
        ASSERT_EQ(status, 0);
        EXPECT_EQ(stored.money(0), Money::parse(ledger["saldo_nontunai"].toString()).value_or(Money())) << "bank";
        EXPECT_EQ(stored.money(1), Money::parse(ledger["saldo_tunai"].toString()).value_or(Money())) << "cash";
        // The booking's rows are in the month exactly when the booking succeeded.
        const int booked =
            firstValue(db, QStringLiteral("select count(*) from kas_umum where id_anggaran='%1' and "
                                          "id_ref_bku in (2,3,4) and soft_delete=0 and id_kas_umum<>'%2'")
                               .arg(gate::BudgetA, gate::SpendRow))
                .toInt();
        EXPECT_EQ(booked > 0, booking.exitCode() == 0);
    }
    server.clearFaults();
    std::cout << "bookings before the closing: " << bookedFirst << ", refused after it: " << refusedAfter << std::endl;
}
