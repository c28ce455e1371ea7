// Sending a closed cash-book month to tolip-devserver: where the upload starts, what the server then holds, and
// how every fault the server can throw at the send ends (a failure the window turns into its question).
#include "Builders.h"
#include "DbTestSupport.h"
#include "SchoolFixture.h"
#include "cashbook/MonthBook.h"
#include "core/Ids.h"
#include "core/ProgressObserver.h"
#include "db/AppConfig.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "server/ServerAccount.h"
#include "sync/MonthSync.h"
#include "test_http_devserver.h"

#include <QSet>

namespace {

const QString SchoolPassword = QStringLiteral("Sandi-Sekolah-1");
const QString Budget = QString::fromLatin1(FixtureBudgetId);

struct Recorder : ProgressObserver
{
    void status(const QString& text) override { texts << QStringLiteral("status: ") + text; }
    void step(const QString& text) override { texts << QStringLiteral("step: ") + text; }
    void progress(qint64 done, qint64 total) override { last = {done, total}; }
    QStringList texts;
    QPair<qint64, qint64> last;
};

class MonthSyncTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        school.yearText = QStringLiteral("2023");
        static const int added =
            server().adminWithInput({"user", "add", "--npsn", school.npsn, "--email", school.email, "--name",
                                     "Bendahara", "--id", IdToGuidText(school.penggunaId), "--password-stdin"},
                                    SchoolPassword.toUtf8() + '\n');
        ASSERT_EQ(added, 0);
        dm.openCon1(makeSchoolYearFile(home(), 2023, school));
        ASSERT_TRUE(dm.setConfig(ConfigKey::SchoolAccountPassword, SchoolPassword));
        // Each test sends its own budget, so that what the shared server holds from another test does not count.
        budget = UniqueId();
        BudgetRow().id(budget).source(1).total(Money::fromRupiah(100000000)).approve().active().insert(dm.Con1);
    }

    MonthServerContext context()
    {
        MonthServerContext c;
        c.server = settings();
        c.account.configuredNpsn = school.npsn;
        c.account.activeYear = school.yearText;
        c.account.configuredPassword = SchoolPassword;
        c.userName = school.email;
        c.penggunaId = school.penggunaId;
        c.sekolahId = school.sekolahId;
        c.budgetYear = 2023;
        c.tokenRetryDelayMs = 0;
        return c;
    }
    MonthSendResult send(int period)
    {
        recorder.texts.clear();
        return MonthSync(dm.Con1, context(), recorder).sendMonth(budget, 1, period);
    }
    // January activated with a few rows and closed.
    void closeMonth(int period, int rows = 3)
    {
        MonthBook book(dm.Con1, 2023, school.penggunaId);
        book.activate(budget, period,
                      period == 81 ? OpeningAmounts{} : book.planActivation(budget, period).amounts);
        for (int i = 0; i < rows; ++i)
            LedgerRow()
                .id(UniqueId())
                .budget(budget)
                .code(2)
                .date(MonthBook::firstDay(2023, period).addDays(i).toString(Qt::ISODate))
                .amount(Money::fromRupiah(1000 * (i + 1)))
                .insert(dm.Con1);
        book.close(budget, period, Money::fromRupiah(50), Money::fromRupiah(10));
    }
    // Rows of a table for the budget as "id|code|amount|date" lines: from the year file, or as the server holds
    // them (identifiers as GUID text there).
    QSet<QString> localRows()
    {
        QSet<QString> rows;
        Statement st(dm.Con1, QStringLiteral("select id_kas_umum, id_ref_bku, saldo, tanggal_transaksi, soft_delete "
                                             "from kas_umum where id_anggaran=?1"));
        st.bind(1, budget);
        while (st.step())
            rows << QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(IdToGuidText(st.text(0)).mid(1, 36).toLower())
                        .arg(st.integer(1))
                        .arg(st.money(2).toPlainText(), st.text(3).left(10))
                        .arg(st.integer(4));
        return rows;
    }
    QSet<QString> serverRows()
    {
        Database store;
        store.open(server().dataFolder() + QStringLiteral("/devserver.db"), QString(), true);
        QSet<QString> rows;
        Statement st(store, QStringLiteral("select id_kas_umum, id_ref_bku, saldo, tanggal_transaksi, soft_delete "
                                           "from kas_umum where id_anggaran=?1"));
        st.bind(1, IdToGuidText(budget).mid(1, 36).toLower());
        while (st.step())
            rows << QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(st.text(0))
                        .arg(st.text(1).toInt())
                        .arg(st.money(2).toPlainText(), st.text(3).left(10))
                        .arg(st.integer(4));
        return rows;
    }
    int serverMonths()
    {
        Database store;
        store.open(server().dataFolder() + QStringLiteral("/devserver.db"), QString(), true);
        Statement st(store, QStringLiteral("select count(*) from aktivasi_bku where id_anggaran=?1 and "
                                           "saldo_akhir_bank is not null"));
        st.bind(1, IdToGuidText(budget).mid(1, 36).toLower());
        return st.step() ? st.integer(0) : -1;
    }

    SchoolFixture school;
    TDM dm;
    QString budget;
    Recorder recorder;
};

} // namespace

TEST_F(MonthSyncTest, AClosedMonthIsSentAndTheServerHoldsWhatTheProgramHolds)
{
    closeMonth(81);
    const MonthSendResult r = send(81);
    ASSERT_TRUE(r.ok()) << r.status.toStdString() << " / " << r.panel.toStdString();
    EXPECT_EQ(r.serverMonths, 0);
    EXPECT_EQ(r.startMonth, 1);
    EXPECT_EQ(r.pages, 2) << "one page of month rows, none of notes, one of ledger rows";
    EXPECT_EQ(recorder.last, (QPair<qint64, qint64>{2, 2}));
    EXPECT_EQ(recorder.texts,
              (QStringList{"status: Init API", "step: Sync Config .....", "step: Sync Data Init ....",
                           "step: Kirim Aktivasi ....", "step: Kirim Nota ....", "step: Kirim Kas Umum ....",
                           "step: Final BKU ....", "step: Sync Data Finish ...."}));
    EXPECT_EQ(serverRows(), localRows());
    EXPECT_EQ(localRows().size(), 9);
    EXPECT_EQ(MonthBook::sentThrough(dm.Con1, budget), 81);

    // The server now holds one month: the next send starts with the month closed after it.
    closeMonth(82);
    closeMonth(83);
    const MonthSendResult again = send(83);
    ASSERT_TRUE(again.ok()) << again.status.toStdString();
    EXPECT_EQ(again.serverMonths, 1);
    EXPECT_EQ(again.startMonth, 2);
    EXPECT_EQ(serverRows(), localRows());
    EXPECT_EQ(serverMonths(), 3);
}

TEST_F(MonthSyncTest, EveryServerFaultEndsAsAFailureWithItsTexts)
{
    closeMonth(81);
    const struct
    {
        const char* name;
        const char* path;
        int status; // 0: the connection is dropped
        const char* body;
        const char* statusText; // start of the status-bar text
        const char* panel;
    } cases[] = {
        {"token refused", "/token", 400, R"({"error":"invalid_grant"})", "Error Token Sync : ", "Token Gagal....."},
        {"token dropped", "/token", 0, "", "Error Token Sync : ", "Token Gagal....."},
        {"months held empty", "/api/bku/max", 200, "", "Error Init Sync", "Inisialisasi Gagal....."},
        {"months held dropped", "/api/bku/max", 0, "", "Error Sync : ", "Gagal Kirim....."},
        {"user lookup dropped", "/api/users/pengguna", 0, "", "Error Sync : ", "Gagal Kirim....."},
        {"init empty", "/api/sync/init", 200, "", "Error Init Sync", "Inisialisasi Gagal....."},
        {"init dropped", "/api/sync/init", 0, "", "Error Sync : ", "Gagal Kirim....."},
        {"month rows dropped", "/api/bku/aktivasi", 0, "", "Error Sync : ", "Gagal Kirim....."},
        {"ledger rows dropped", "/api/bku/kasumum", 0, "", "Error Sync : ", "Gagal Kirim....."},
        {"final refused", "/api/sync/partialfinalbku", 409, R"({"Message":"no session"})", "Error Final Post BKU",
         "Final Post BKU Gagal....."},
        {"final zero", "/api/sync/partialfinalbku", 200, "0", "Error Final Post BKU", "Final Post BKU Gagal....."},
        {"final dropped", "/api/sync/partialfinalbku", 0, "", "Error Sync : ", "Gagal Kirim....."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().clearFaults();
        if (c.status == 0)
            server().setDrop(QString::fromLatin1(c.path));
        else
            server().setFault(QString::fromLatin1(c.path), c.status, QString::fromLatin1(c.body));
        const MonthSendResult r = send(81);
        EXPECT_EQ(r.outcome, MonthServerResult::Outcome::Failed);
        EXPECT_TRUE(r.status.startsWith(QString::fromLatin1(c.statusText))) << r.status.toStdString();
        EXPECT_EQ(r.panel, QString::fromLatin1(c.panel));
        EXPECT_TRUE(recorder.texts.contains(QStringLiteral("step: ") + r.panel));
        EXPECT_EQ(MonthBook::sentThrough(dm.Con1, budget), 0);
    }
    server().clearFaults();
    EXPECT_TRUE(send(81).ok());
}

TEST_F(MonthSyncTest, ASetCancelFlagStopsTheSend)
{
    closeMonth(81);
    std::atomic_bool cancel{true};
    MonthServerContext c = context();
    c.cancel = &cancel;
    const MonthSendResult r = MonthSync(dm.Con1, c, recorder).sendMonth(budget, 1, 81);
    EXPECT_EQ(r.outcome, MonthServerResult::Outcome::Cancelled) << r.status.toStdString();
    EXPECT_EQ(MonthBook::sentThrough(dm.Con1, budget), 0);
}
