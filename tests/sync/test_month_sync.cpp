// Sending a closed cash-book month to tolip-devserver: where the upload starts, what the server then holds, and
// how every fault the server can throw at the send ends (a failure the window turns into its question).
#include "Builders.h"
#include "DbTestSupport.h"
#include "SchoolFixture.h"
#include "SyncTestSupport.h"
#include "cashbook/MonthActivation.h"
#include "cashbook/MonthBook.h"
#include "cashbook/MonthDeletion.h"
#include "core/Ids.h"
#include "core/ProgressObserver.h"
#include "core/Refusal.h"
#include "db/AppConfig.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "server/ServerAccount.h"
#include "sync/MonthSync.h"
#include "test_http_devserver.h"

#include <QSet>

namespace {

const QString Budget = QString::fromLatin1(FixtureBudgetId);

// Server tests on a 2023 year file for the fixture school, with the school user on the shared
// server, its password in the year file's config, and a budget row of the test's own.
class MonthSyncTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        school.yearText = QStringLiteral("2023");
        // Being static, the user is added only by the first SetUp in the test process; later tests
        // reuse that exit code.
        static const int added = addSchoolUser(school, SchoolPassword);
        // Another test of this program may have added the user to the shared server already (exit 2).
        ASSERT_TRUE(added == 0 || added == 2) << added;
        dm.openCon1(makeSchoolYearFile(home(), 2023, school));
        ASSERT_TRUE(dm.setConfig(ConfigKey::SchoolAccountPassword, SchoolPassword));
        // Each test sends its own budget, so that what the shared server holds from another test does not count.
        budget = UniqueId();
        // Budget of source 1 with a total of 100,000,000 rupiah, approved and active, inserted
        // straight into the year file.
        BudgetRow().id(budget).source(1).total(Money::fromRupiah(100000000)).approve().active().insert(dm.Con1);
    }

    // Built anew on each call from the school fixture, its password and the server settings. Tests
    // that need a cancel flag or another year change the returned copy.
    MonthServerContext context() { return schoolServerContext(school, SchoolPassword, settings()); }
    MonthSendResult send(int period)
    {
        // Cleared so that each send's expectations see only its own texts. recorder.last is not
        // cleared and keeps the last progress pair.
        recorder.texts.clear();
        return MonthSync(dm.Con1, context(), recorder).sendMonth(budget, 1, period);
    }
    // January activated with a few rows and closed.
    void closeMonth(int period, int rows = 3)
    {
        MonthBook book(dm.Con1, 2023, school.penggunaId);
        book.activate(budget, period, period == 81 ? OpeningAmounts{} : book.planActivation(budget, period).amounts);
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
        // Each line has five fields, the last being soft_delete. The id is turned into GUID text
        // and the 36 characters after the first are kept in lower case, the form the server
        // stores. The date is cut to ten characters, so only the day is compared.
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
        // Reads the test server's own database file directly, opened with an empty key, to see
        // what the server stored.
        store.open(server().dataFolder() + QStringLiteral("/devserver.db"), QString(), true);
        QSet<QString> rows;
        Statement st(store, QStringLiteral("select id_kas_umum, id_ref_bku, saldo, tanggal_transaksi, soft_delete "
                                           "from kas_umum where id_anggaran=?1"));
        // The server keys rows by the budget's lower-case GUID text, so the bound id gets the same
        // conversion as localRows. The code column comes back as text there, hence toInt.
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
        // Counts the months the server holds as closed, those with a closing bank balance set.
        Statement st(store, QStringLiteral("select count(*) from aktivasi_bku where id_anggaran=?1 and "
                                           "saldo_akhir_bank is not null"));
        st.bind(1, IdToGuidText(budget).mid(1, 36).toLower());
        // count(*) always yields a row, so -1 would only show a failed step.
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
    // The server held no month before this send, so the upload starts at month 1.
    EXPECT_EQ(r.serverMonths, 0);
    EXPECT_EQ(r.startMonth, 1);
    EXPECT_EQ(r.pages, 2) << "one page of month rows, none of notes, one of ledger rows";
    // The final progress report is 2 of 2, one step per page sent.
    EXPECT_EQ(recorder.last, (QPair<qint64, qint64>{2, 2}));
    EXPECT_EQ(recorder.texts,
              (QStringList{"status: Init API", "step: Sync Config .....", "step: Sync Data Init ....",
                           "step: Kirim Aktivasi ....", "step: Kirim Nota ....", "step: Kirim Kas Umum ....",
                           "step: Final BKU ....", "step: Sync Data Finish ...."}));
    // Compared as sets, so row order on either side does not matter.
    EXPECT_EQ(serverRows(), localRows());
    EXPECT_EQ(localRows().size(), 9);
    // After a successful send the year file records period 81 as the last month sent.
    EXPECT_EQ(MonthBook::sentThrough(dm.Con1, budget), 81);

    // The server now holds one month: the next send starts with the month closed after it.
    closeMonth(82);
    closeMonth(83);
    // Sending through 83 while the server already holds one month starts at month 2. Afterwards
    // the server counts three closed months: the first one plus 82 and 83.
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
    // Each case injects one fault on one path while the other paths answer normally. A status of 0
    // drops the connection instead of answering.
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
        // Faults from the previous case are cleared so that only this case's single fault is
        // active.
        server().clearFaults();
        if (c.status == 0)
            server().setDrop(QString::fromLatin1(c.path));
        else
            server().setFault(QString::fromLatin1(c.path), c.status, QString::fromLatin1(c.body));
        const MonthSendResult r = send(81);
        EXPECT_EQ(r.outcome, MonthServerResult::Outcome::Failed);
        EXPECT_TRUE(r.status.startsWith(QString::fromLatin1(c.statusText))) << r.status.toStdString();
        EXPECT_EQ(r.panel, QString::fromLatin1(c.panel));
        // Only a fault on /token marks the result as a token failure, for every status, including
        // a dropped connection.
        EXPECT_EQ(r.tokenFailed, QLatin1String(c.path) == QLatin1String("/token"));
        // The panel text the window shows also appears among the step texts sent to the observer.
        EXPECT_TRUE(recorder.texts.contains(QStringLiteral("step: ") + r.panel));
        // A failed send records no month as sent.
        EXPECT_EQ(MonthBook::sentThrough(dm.Con1, budget), 0);
    }
    server().clearFaults();
    // Once the faults are gone the same month sends, so none of the failures left anything that
    // blocks the next send.
    EXPECT_TRUE(send(81).ok());
}

TEST_F(MonthSyncTest, ASetCancelFlagStopsTheSend)
{
    closeMonth(81);
    // The flag is already set before the call, so the send stops before anything is recorded as
    // sent.
    std::atomic_bool cancel{true};
    MonthServerContext c = context();
    c.cancel = &cancel;
    const MonthSendResult r = MonthSync(dm.Con1, c, recorder).sendMonth(budget, 1, 81);
    EXPECT_EQ(r.outcome, MonthServerResult::Outcome::Cancelled) << r.status.toStdString();
    EXPECT_EQ(MonthBook::sentThrough(dm.Con1, budget), 0);
}

TEST_F(MonthSyncTest, ADeletionRequestFreezesTheSourceUntilTheOfficeDecides)
{
    closeMonth(81);
    closeMonth(82);
    // Months 81 and 82 are closed and 83 is only activated, so a request can cover 82 and 83.
    MonthBook(dm.Con1, 2023, school.penggunaId)
        .activate(budget, 83, MonthBook(dm.Con1, 2023, school.penggunaId).planActivation(budget, 83).amounts);
    MonthDeletion deletion(dm.Con1, 2023, school.penggunaId);
    auto frozen = [&] { return readMonthButtons(dm.Con1, 2023, budget).frozen; };
    auto request = [&](const QList<int>& months) {
        return MonthSync(dm.Con1, context(), recorder).fileDeletionRequest(budget, 1, months, "Salah input");
    };
    auto check = [&] { return MonthSync(dm.Con1, context(), recorder).checkDeletionRequests(); };
    // The first argument is the verb and the rest are its options, placed after the id of the
    // first pending request: {"decide", "--status", "1"} becomes deletion decide <id> --status 1.
    // A nonzero admin exit fails the test.
    auto decide = [&](const QStringList& args) {
        const QString id = IdToGuidText(deletion.pendingRequests().value(0).requestId);
        ASSERT_EQ(server().admin(QStringList{"deletion"} + args.mid(0, 1) + QStringList{id} + args.mid(1)), 0);
    };

    // Refused by the server: nothing is stored.
    server().setFault("/api/bku/requestdelete", 409, R"({"Message":"busy"})", 1);
    // The next request succeeds without the faults being cleared, so this fault, given a count of
    // 1, covers only this one request.
    const MonthServerResult refused = request({83, 82});
    EXPECT_EQ(refused.panel, QStringLiteral("Gagal Pengajuan Hapus BKU....."));
    EXPECT_TRUE(deletion.pendingRequests().isEmpty());
    EXPECT_FALSE(frozen());

    ASSERT_TRUE(request({83, 82}).ok());
    ASSERT_EQ(deletion.pendingRequests().size(), 1);
    // The months are given as 83, 82 but are stored as a range from 82 to 83.
    EXPECT_EQ(deletion.pendingRequests()[0].minPeriode, 82);
    EXPECT_EQ(deletion.pendingRequests()[0].maxPeriode, 83);
    EXPECT_TRUE(frozen());

    // With no decision yet the status reads Pending and the source stays frozen.
    DeletionStatusResult status = check();
    ASSERT_TRUE(status.ok()) << status.status.toStdString();
    ASSERT_EQ(status.requests.size(), 1);
    EXPECT_EQ(status.requests[0].decision, DeletionStatus::Decision::Pending);
    EXPECT_TRUE(frozen());

    // A status answer the program cannot read keeps the request.
    server().setFault("/api/bku/requestdelete", 200, "", 1);
    status = check();
    EXPECT_EQ(status.panel, QStringLiteral("Gagal Check Status BKU....."));
    EXPECT_TRUE(frozen());

    // Approval soft-deletes every ledger row dated from 2023-02-01 on, lifts the freeze, and
    // leaves January as the enabled, active month.
    decide({"decide", "--status", "1"});
    status = check();
    ASSERT_TRUE(status.ok());
    EXPECT_EQ(status.requests.value(0).decision, DeletionStatus::Decision::Approved);
    EXPECT_FALSE(frozen());
    EXPECT_EQ(firstValue(dm.Con1, QStringLiteral("select count(*) from kas_umum where soft_delete=0 and "
                                                 "tanggal_transaksi >= '2023-02-01' and id_anggaran='%1'")
                                      .arg(budget)),
              QStringLiteral("0"));
    const MonthButtons afterApproval = readMonthButtons(dm.Con1, 2023, budget).buttons;
    EXPECT_EQ(afterApproval.enabledPeriod, 81) << "January is open again";
    EXPECT_TRUE(afterApproval.enabledActive);

    // Rejected, and "no deletion": the source is free again, with the server's text.
    MonthBook(dm.Con1, 2023, school.penggunaId).close(budget, 81, {}, {});
    ASSERT_TRUE(request({81}).ok());
    decide({"reject", "--message", "Tidak ada dasar"});
    status = check();
    EXPECT_EQ(status.requests.value(0).decision, DeletionStatus::Decision::Rejected);
    EXPECT_EQ(status.requests.value(0).message, QStringLiteral("Tidak ada dasar"));
    EXPECT_FALSE(frozen());
    ASSERT_TRUE(request({81}).ok());
    // A status of -1 with a message reads as NoDeletion: the freeze lifts and month 81 stays
    // closed.
    decide({"decide", "--status", "-1", "--message", "Sudah dihapus"});
    status = check();
    EXPECT_EQ(status.requests.value(0).decision, DeletionStatus::Decision::NoDeletion);
    EXPECT_FALSE(frozen());
    EXPECT_EQ(readMonthButtons(dm.Con1, 2023, budget).buttons.state(81), MonthState::Closed) << "nothing deleted";
}

TEST_F(MonthSyncTest, TheServersTransferDataCorrectsJanuary)
{
    // The demo server's 2023 answer: SiLPA 12,500,000 plus 2,500,000 carried over.
    MonthBook(dm.Con1, 2023, school.penggunaId)
        .activate(budget, 81, MonthBook::dialogAmounts(Money::fromRupiah(9000000), Money::fromRupiah(1000000)));
    const MonthServerResult r = MonthSync(dm.Con1, context(), recorder).fetchTransfers(budget);
    ASSERT_TRUE(r.ok()) << r.status.toStdString();
    EXPECT_EQ(MonthBook(dm.Con1, 2023, school.penggunaId).silpaTransferTotal(), Money::fromRupiah(12500000));
    // The bank opening becomes 14,000,000 while cash keeps its 1,000,000; together they make the
    // 15,000,000 of the server's answer.
    EXPECT_EQ(firstValue(dm.Con1, QStringLiteral("select saldo_awal_bank_sisa||'|'||saldo_awal_tunai_sisa from "
                                                 "aktivasi_bku where id_periode=81 and id_anggaran='%1'")
                                      .arg(budget)),
              QStringLiteral("14000000|1000000"));

    server().setDrop("/api/bku/salur");
    const MonthServerResult dropped = MonthSync(dm.Con1, context(), recorder).fetchTransfers(budget);
    // Faults are cleared before the result is checked, so the token case below starts without the
    // dropped transfer path.
    server().clearFaults();
    EXPECT_EQ(dropped.panel, QStringLiteral("Gagal Aktivasi BKU Januari....."));
    // The token is asked twice before the failure counts.
    server().setFault("/token", 400, R"({"error":"invalid_grant"})", 2);
    EXPECT_EQ(MonthSync(dm.Con1, context(), recorder).fetchTransfers(budget).panel,
              QStringLiteral("Ambil Token Gagal....."));
}

// Years up to 2020 delete at once once the server agrees; its token and answers come from fault injection, as
// the shared server keeps no school for those years. Only the month the window's "Hapus BKU" carries goes to the
// server: the month after the last closed one, whose deletion reopens that closed month.
TEST_F(MonthSyncTest, DirectDeletionFollowsTheServersAnswer)
{
    // From 2021 months go by request: nothing is asked of the server.
    closeMonth(81);
    // An injected token body lets the fetch pass the token step without a school account on the
    // server for this year.
    server().setFault("/token", 200, R"({"access_token":"x","token_type":"bearer","expires_in":3600})");
    server().setFault("/api/bku/delete", 200, "1");
    // For a 2023 year the call is refused even though the server is set to agree.
    EXPECT_THROW(MonthSync(dm.Con1, context(), recorder).deleteMonthsFrom(budget, 1, 82), RefusedError);
    server().clearFaults();

    // Con1 now points at a 2020 year file in its own folder. It has neither the password nor the
    // budget yet, so both are added again.
    dm.openCon1(makeSchoolYearFile(scratch(QStringLiteral("y2020")), 2020, school));
    ASSERT_TRUE(dm.setConfig(ConfigKey::SchoolAccountPassword, SchoolPassword));
    BudgetRow().id(budget).source(1).total(Money::fromRupiah(100000000)).approve().active().insert(dm.Con1);
    MonthServerContext c = context();
    c.budgetYear = 2020;
    MonthBook book(dm.Con1, 2020, school.penggunaId);
    // Months 81 and 82 each get one 1,000 rupiah ledger row on their first day and are closed with
    // 50 and 10.
    for (int p = 81; p <= 82; ++p) {
        book.activate(budget, p, book.planActivation(budget, p).amounts);
        LedgerRow()
            .id(UniqueId())
            .budget(budget)
            .code(2)
            .date(MonthBook::firstDay(2020, p).toString(Qt::ISODate))
            .amount(Money::fromRupiah(1000))
            .insert(dm.Con1);
        book.close(budget, p, Money::fromRupiah(50), Money::fromRupiah(10));
    }
    // Counts the undeleted rows with codes 6 and 7. Two closed months give 4, so each close adds
    // two such rows.
    auto interestRows = [&] {
        return firstValue(dm.Con1, QStringLiteral("select count(*) from kas_umum where id_ref_bku in (6,7) and "
                                                  "soft_delete=0 and id_anggaran='%1'")
                                       .arg(budget));
    };
    server().setFault("/token", 200, R"({"access_token":"x","token_type":"bearer","expires_in":3600})");
    server().setFault("/api/bku/delete", 200, "0", 1);
    // 82 is refused because, with 82 the last closed month, the month the command carries is 83.
    EXPECT_THROW(MonthSync(dm.Con1, c, recorder).deleteMonthsFrom(budget, 1, 82), RefusedError)
        << "February is not the month the command carries";
    MonthServerResult r = MonthSync(dm.Con1, c, recorder).deleteMonthsFrom(budget, 1, 83);
    EXPECT_EQ(r.panel, QStringLiteral("Gagal Hapus BKU....."));
    // The server answered "0", so the local deletion is undone: February stays closed and all four
    // code 6 and 7 rows remain.
    EXPECT_TRUE(r.undone);
    EXPECT_EQ(readMonthButtons(dm.Con1, 2020, budget).buttons.state(82), MonthState::Closed)
        << "a refusal leaves the closed months as they were";
    EXPECT_EQ(interestRows(), QStringLiteral("4"));

    server().setFault("/api/bku/delete", 200, "1", 1);
    r = MonthSync(dm.Con1, c, recorder).deleteMonthsFrom(budget, 1, 83);
    ASSERT_TRUE(r.ok()) << r.status.toStdString();
    const MonthButtons after = readMonthButtons(dm.Con1, 2020, budget).buttons;
    EXPECT_EQ(after.enabledPeriod, 82) << "February is open again";
    EXPECT_TRUE(after.enabledActive);
    // Deleting from 83 reopens February, and its two code 6 and 7 rows go, leaving January's two.
    EXPECT_EQ(interestRows(), QStringLiteral("2")) << "February's interest rows went";
}
