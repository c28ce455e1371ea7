// The cash book's gate: every writing operation reads its state rule inside its write transaction and refuses,
// with the window's text and without writing anything, exactly where the table (CashBookGateTable.h) says.
#include "CashBookGateTable.h"
#include "DbTestSupport.h"
#include "MoneyTestSupport.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "cashbook/BankTransfer.h"
#include "cashbook/FundReceipt.h"
#include "cashbook/LedgerBooks.h"
#include "cashbook/LedgerDeletion.h"
#include "cashbook/LedgerMonth.h"
#include "cashbook/MonthActivation.h"
#include "cashbook/MonthBook.h"
#include "cashbook/MonthDeletion.h"
#include "cashbook/SpendingEntry.h"
#include "core/Refusal.h"
#include "db/AppConfig.h"
#include "db/TDM.h"

#include <optional>

namespace {

// A cash spending of 500,000 on the gate's plan line, dated in its month.
SpendingInput gateSpending()
{
    SpendingInput in;
    in.kodeRekening = gate::Account;
    in.idRapbsPeriode = gate::Line;
    in.volume = 1;
    in.amount = rp(500000);
    in.date = gate::EntryDate;
    in.kenanga = false;
    return in;
}

const QString User = QStringLiteral("PenggunaAAAAAAAAAAAAAA");

// What an operation came to: written (nullopt) or the refusal it showed.
using Outcome = std::optional<Refusal>;

Refusal fromMessage(const QString& caption, const QString& title, const QString& text)
{
    return Refusal{caption, title, text};
}

class CashBookGateTest : public TolipTest
{
protected:
    // A fresh year file in the state; each case writes into its own.
    void build(gate::State s)
    {
        dm.openCon1(makeSchoolYearFile(scratch(QString::number(++m_files)), 2023));
        gate::buildGateState(db, s);
        db.commitIfOpen();
    }

    // Runs the operation as the window (and tolip-cli) runs it: the opening checks first, then the booking.
    Outcome run(gate::Op o)
    {
        try {
            switch (o) {
            case gate::Op::Spend:
                return spend();
            case gate::Op::TransferTarik:
                return transfer(TransferKind::Tarik);
            case gate::Op::TransferSetor:
                return transfer(TransferKind::Setor);
            case gate::Op::Receipt:
                return receipt();
            case gate::Op::DeleteRow: {
                LedgerDeletion deletion(db);
                deletion.apply(deletion.plan(gate::SpendRow, false, QStringLiteral("BOSP")));
                return std::nullopt;
            }
            case gate::Op::Close:
                MonthBook(db, 2023, User).close(gate::BudgetA, gate::March, Money(), Money());
                return std::nullopt;
            case gate::Op::Activate: {
                MonthBook book(db, 2023, User);
                book.activate(gate::BudgetA, gate::March, book.planActivation(gate::BudgetA, gate::March).amounts);
                return std::nullopt;
            }
            case gate::Op::Send:
                // What MonthSync::sendMonth reads before it asks the server (the send itself is tolip-cli's test).
                return sendRefusal(readMonthButtons(db, 2023, gate::BudgetA), gate::March);
            }
        } catch (const RefusedError& e) {
            return e.refusal();
        }
        return std::nullopt;
    }

    Outcome spend()
    {
        SpendingStart start;
        start.idAnggaran = gate::BudgetA;
        start.budgetYear = start.year = 2023;
        start.month = 3;
        start.idPeriode = gate::March;
        const LedgerBooks books = LedgerBookReader(db).read(gate::BudgetA, 2023, 3, false);
        start.saldoTunai = books.saldoTunai;
        start.saldoBank = books.saldoBank;
        start.tanggalLaporanSebelum = QDate(1901, 1, 1);
        SpendingEntry entry(db, start, User, 5);
        const SpendingPreparation prep = entry.prepare();
        if (prep.refusal)
            return fromMessage(prep.refusal->caption, prep.refusal->title, prep.refusal->text);
        entry.save(gateSpending());
        return std::nullopt;
    }

    Outcome transfer(TransferKind kind)
    {
        BankTransfer service(db, 2023, User);
        TransferOpening opening = service.open(gate::BudgetA);
        if (opening.refusal)
            return fromMessage(opening.refusal->caption, opening.refusal->title, opening.refusal->text);
        TransferDialog& d = opening.dialog;
        if (d.kind != kind)
            service.choose(d, kind);
        TransferInput in;
        in.kind = kind;
        in.date = gate::EntryDate;
        in.amount = rp(100000);
        service.save(d, in);
        return std::nullopt;
    }

    Outcome receipt()
    {
        FundReceipt service(db, 2023, User, 5);
        const ReceiptPreparation prep = service.prepare(gate::BudgetA);
        if (prep.refusal)
            return fromMessage(prep.refusal->caption, prep.refusal->title, prep.refusal->text);
        ReceiptInput in;
        in.tranche = prep.dialog.tranche();
        in.date = gate::EntryDate;
        in.amount = rp(1000000);
        service.save(prep.dialog, in);
        return std::nullopt;
    }

    TDM dm;
    Database& db = dm.Con1;
    int m_files = 0;
};

} // namespace

TEST_F(CashBookGateTest, EveryOperationRefusesExactlyWhereTheTableSaysAndWritesNothing)
{
    for (const gate::State s : gate::States) {
        for (const gate::Op o : gate::Ops) {
            SCOPED_TRACE(std::string(gate::stateName(s)) + " / " + gate::opName(o));
            build(s);
            const QString before = dumpTables(db);
            const gate::Expectation e = gate::expected(s, o);
            const Outcome got = run(o);
            if (e.allowed) {
                EXPECT_FALSE(got.has_value()) << (got ? got->caption + " | " + got->text : QString()).toStdString();
                if (o != gate::Op::Send) {
                    EXPECT_NE(dumpTables(db), before) << "an allowed operation writes";
                }
                continue;
            }
            ASSERT_TRUE(got.has_value()) << "not refused";
            EXPECT_EQ(got->caption, e.caption);
            EXPECT_EQ(got->title, e.title);
            EXPECT_EQ(got->text, e.text);
            EXPECT_EQ(dumpTables(db), before) << "a refused operation writes nothing";
            EXPECT_FALSE(db.inTransaction()) << "and leaves no transaction open";
        }
    }
}

// The service refuses also when its caller skipped the opening checks (a window left open while another
// command or program closed the month): the rule is read again inside the booking's own transaction.
TEST_F(CashBookGateTest, TheBookingReadsTheRuleAgainInsideItsTransaction)
{
    build(gate::State::Open);
    SpendingStart start;
    start.idAnggaran = gate::BudgetA;
    start.budgetYear = start.year = 2023;
    start.month = 3;
    start.idPeriode = gate::March;
    start.saldoTunai = rp(900000);
    start.saldoBank = rp(5000000);
    start.tanggalLaporanSebelum = QDate(1901, 1, 1);
    SpendingEntry entry(db, start, User, 5);
    ASSERT_FALSE(entry.prepare().refusal);
    BankTransfer transfer(db, 2023, User);
    const TransferOpening opening = transfer.open(gate::BudgetA);
    ASSERT_FALSE(opening.refusal);
    FundReceipt receipt(db, 2023, User, 5);
    const ReceiptPreparation prepared = receipt.prepare(gate::BudgetA);
    ASSERT_FALSE(prepared.refusal);
    LedgerDeletion deletion(db);
    const DeletionPlan plan = deletion.plan(gate::SpendRow, false, QStringLiteral("BOSP"));

    // The month closes behind the dialogs' backs.
    MonthBook(db, 2023, User).close(gate::BudgetA, gate::March, Money(), Money());
    const QString before = dumpTables(db);

    const SpendingInput in = gateSpending();
    const QString none = QStringLiteral("Belum ada bulan aktif BKU, silahkan buka aktivasi ");
    auto refusalOf = [](auto&& call) -> QString {
        try {
            call();
        } catch (const RefusedError& e) {
            return e.refusal().text;
        }
        return QStringLiteral("<written>");
    };
    EXPECT_EQ(refusalOf([&] { entry.save(in); }), none);
    EXPECT_EQ(refusalOf([&] {
                  transfer.save(opening.dialog, TransferInput{TransferKind::Tarik, gate::EntryDate, rp(1), {}});
              }),
              none);
    EXPECT_EQ(refusalOf([&] {
                  receipt.save(prepared.dialog, ReceiptInput{1, gate::EntryDate, rp(1)});
              }),
              QStringLiteral("Belum ada laporan bulan aktif !!!"));
    EXPECT_EQ(refusalOf([&] { deletion.apply(plan); }), none);
    EXPECT_EQ(dumpTables(db), before);
}

// Deleting a row of a closed month is refused also when the next month is open: the next month's opening
// balances were taken from the closing ones, which the deletion would no longer match.
TEST_F(CashBookGateTest, ARowOfAClosedMonthStaysWhileTheNextMonthIsOpen)
{
    build(gate::State::ClosedSent);
    LedgerDeletion deletion(db);
    try {
        deletion.plan(gate::SpendRow, false, QStringLiteral("BOSP"));
        ADD_FAILURE() << "not refused";
    } catch (const RefusedError& e) {
        EXPECT_EQ(e.refusal().caption, QStringLiteral("Informasi Bulan Aktif"));
        EXPECT_EQ(e.refusal().text, QStringLiteral("BKU bulan Maret tidak dapat diubah, bulan aktif BKU adalah April"));
    }
    // A plan made while the month was open (a stale window) is refused by apply too.
    DeletionPlan stale;
    stale.idKasUmum = gate::SpendRow;
    stale.idRefBku = 4;
    stale.kasUmumIds = {gate::SpendRow};
    const QString before = dumpTables(db);
    EXPECT_THROW(deletion.apply(stale), RefusedError);
    EXPECT_EQ(dumpTables(db), before);
}

// The months window's rule as pure functions: each command is offered for exactly one month, with the texts.
TEST(MonthButtonRule, RefusalsFollowTheButtons)
{
    MonthRuleInput in;
    in.budgetYear = 2023;
    in.idRefSumberDana = 3;
    in.lastInitialPeriod = 88;
    in.months = {{81, true}, {82, true}, {83, false}};
    MonthWindowState w;
    w.buttons = decideMonthButtons(in);
    EXPECT_FALSE(closingRefusal(w, 83));
    EXPECT_EQ(closingRefusal(w, 82)->text, QStringLiteral("Bulan Februari tidak dapat ditutup sekarang"));
    EXPECT_EQ(activationRefusal(w, 83)->text, QStringLiteral("Bulan Maret tidak dapat diaktifkan sekarang"));
    EXPECT_EQ(activationRefusal(w, 84)->text, QStringLiteral("Bulan April tidak dapat diaktifkan sekarang"));
    EXPECT_FALSE(sendRefusal(w, 82));
    EXPECT_TRUE(sendRefusal(w, 83));
    EXPECT_FALSE(deletionRequestRefusal(w));
    EXPECT_EQ(directDeletionRefusal(w, 83)->caption, QStringLiteral("Hapus BKU"));

    in.months = {{81, true}, {82, true}, {83, true}};
    w.buttons = decideMonthButtons(in);
    EXPECT_FALSE(activationRefusal(w, 84));
    EXPECT_TRUE(closingRefusal(w, 83));

    // Up to 2020 "Hapus BKU" carries the month it sits under.
    in.budgetYear = 2020;
    w.buttons = decideMonthButtons(in);
    EXPECT_FALSE(directDeletionRefusal(w, 84));
    EXPECT_EQ(directDeletionRefusal(w, 83)->text, QStringLiteral("Bulan Maret tidak dapat dihapus sekarang"));
    EXPECT_TRUE(deletionRequestRefusal(w));

    // A frozen fund source offers nothing, and says why.
    w.frozen = true;
    w.frozenText = DeletionPendingText;
    for (const std::optional<Refusal>& r : {activationRefusal(w, 84), closingRefusal(w, 83), sendRefusal(w, 83),
                                            directDeletionRefusal(w, 84), deletionRequestRefusal(w)})
        EXPECT_EQ(r->text, DeletionPendingText);
}

// The ledger rule as a pure function: no open month, the open month, another month.
TEST(LedgerWriteRule, TheEntrysDateLiesInTheOpenMonth)
{
    LedgerMonth april;
    april.idPeriode = 84;
    april.periode = QStringLiteral("April");
    april.start = QDate(2023, 4, 1);
    april.end = QDate(2023, 4, 30);
    april.nextStart = QDate(2023, 5, 1);
    EXPECT_EQ(ledgerWriteRefusal(std::nullopt, QDate(2023, 4, 2))->text,
              QStringLiteral("Belum ada bulan aktif BKU, silahkan buka aktivasi "));
    EXPECT_FALSE(ledgerWriteRefusal(april, QDate(2023, 4, 30)));
    EXPECT_EQ(ledgerWriteRefusal(april, QDate(2023, 5, 1))->text,
              QStringLiteral("BKU bulan Mei tidak dapat diubah, bulan aktif BKU adalah April"));
    EXPECT_EQ(ledgerWriteRefusal(april, QDate(2022, 4, 2))->text,
              QStringLiteral("Tanggal 2022-04-02 di luar bulan aktif BKU April"));
    EXPECT_EQ(ledgerWriteRefusal(april, QDate())->caption, QStringLiteral("Informasi Bulan Aktif"));
}

// Months deletions read the window's rule too: a frozen source, a month "Hapus BKU" does not carry, a request
// that is not a run up to the last activated month.
TEST_F(CashBookGateTest, MonthDeletionsFollowTheWindow)
{
    build(gate::State::Open);
    MonthDeletion deletion(db, 2023, User);
    EXPECT_FALSE(deletion.deletionRequestRefusal(gate::BudgetA, {82, 83}, QStringLiteral("Salah")));
    EXPECT_EQ(deletion.deletionRequestRefusal(gate::BudgetA, {82}, QStringLiteral("Salah"))->text,
              QStringLiteral("Bulan hapus BKU harus berurutan sampai bulan aktif terakhir (Maret)"));
    EXPECT_EQ(deletion.deletionRequestRefusal(gate::BudgetA, {83}, QString())->text,
              QStringLiteral("Alasan belum diisi"));
    EXPECT_EQ(deletion.deletionRequestRefusal(gate::BudgetA, {}, QStringLiteral("Salah"))->text,
              QStringLiteral("Bulan belum dipilih"));
    EXPECT_TRUE(deletion.directDeletionRefusal(gate::BudgetA, gate::March)) << "2023 deletes by request";
    const QString before = dumpTables(db);
    EXPECT_THROW(deletion.deleteAgreedMonths(gate::BudgetA, gate::SourceA, gate::March), RefusedError);
    EXPECT_EQ(dumpTables(db), before);

    deletion.storeRequest(gate::SourceA, QStringLiteral("RequestAAAAAAAAAAAAAAA"), gate::BudgetA, 83, 83);
    EXPECT_EQ(deletion.deletionRequestRefusal(gate::BudgetA, {83}, QStringLiteral("Salah"))->text, DeletionPendingText);
    EXPECT_THROW(MonthBook(db, 2023, User).close(gate::BudgetA, gate::March, Money(), Money()), RefusedError)
        << "a frozen source closes nothing";

    // An approved request is applied once: a second status check finds it gone and writes nothing.
    const PendingDeletion request = deletion.pendingRequests().value(0);
    EXPECT_TRUE(deletion.applyWaitingRequest(request));
    const QString applied = dumpTables(db);
    EXPECT_FALSE(deletion.applyWaitingRequest(request));
    EXPECT_EQ(dumpTables(db), applied);
    EXPECT_EQ(readMonthButtons(db, 2023, gate::BudgetA).buttons.enabledPeriod, 82) << "February is open again";
}

// Years up to 2020: "Hapus BKU" sits under the month after the last closed one and deletes from there.
TEST_F(CashBookGateTest, DirectDeletionTakesOnlyTheMonthTheCommandCarries)
{
    dm.openCon1(makeSchoolYearFile(scratch(QStringLiteral("y2020")), 2020));
    BudgetRow().id(gate::BudgetA).source(gate::SourceA).total(rp(1000000)).active().approve().insert(db);
    for (int p = 81; p <= 82; ++p)
        LedgerMonthRow()
            .budget(gate::BudgetA)
            .period(p)
            .activated(QDate(2020, p - 80, 1).toString(Qt::ISODate))
            .opening(rp(1), rp(0))
            .closing(rp(1), rp(0))
            .insert(db);
    MonthDeletion deletion(db, 2020, User);
    EXPECT_EQ(deletion.directDeletionRefusal(gate::BudgetA, 82)->text,
              QStringLiteral("Bulan Februari tidak dapat dihapus sekarang"));
    const QString before = dumpTables(db);
    EXPECT_THROW(deletion.deleteAgreedMonths(gate::BudgetA, gate::SourceA, 82), RefusedError);
    EXPECT_EQ(dumpTables(db), before);
    ASSERT_FALSE(deletion.directDeletionRefusal(gate::BudgetA, 83));
    EXPECT_TRUE(deletion.deleteAgreedMonths(gate::BudgetA, gate::SourceA, 83).isEmpty());
    EXPECT_EQ(readMonthButtons(db, 2020, gate::BudgetA).buttons.state(82), MonthState::Open) << "February reopened";
}

// The closing refuses an interest tax above the interest: without interest and bank money it would close the
// month at a negative bank balance.
TEST_F(CashBookGateTest, TheInterestTaxMayNotExceedTheInterest)
{
    build(gate::State::Open);
    MonthBook book(db, 2023, User);
    const QString before = dumpTables(db);
    try {
        book.close(gate::BudgetA, gate::March, Money(), rp(5000));
        ADD_FAILURE() << "not refused";
    } catch (const RefusedError& e) {
        EXPECT_EQ(e.refusal().caption, QStringLiteral("Pajak / Administra Bank Input"));
        EXPECT_EQ(e.refusal().text,
                  QStringLiteral("Besaran pajak / administrasi bank tidak dapat melebihi bunga bank : Rp. 0"));
    }
    EXPECT_EQ(dumpTables(db), before);
    EXPECT_NO_THROW(book.close(gate::BudgetA, gate::March, rp(5000), rp(5000)));
}
