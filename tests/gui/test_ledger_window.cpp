// The ledger window: its budgets by kind, the open month, the three books in their grids with the balance
// labels, and the message when a budget has no open month.
#include "Builders.h"
#include "DbTestSupport.h"
#include "GuiTestSupport.h"
#include "MoneyTestSupport.h"
#include "SchoolFixture.h"
#include "TestFrame.h"
#include "TestSupport.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "gui/app/ScriptedPrompter.h"
#include "gui/cashbook/CurrencyEdit.h"
#include "gui/cashbook/LedgerBookModel.h"
#include "gui/cashbook/TFormBKU.h"
#include "gui/cashbook/TFormInputBank.h"
#include "gui/cashbook/TFormInputSPJ.h"
#include "gui/cashbook/TFormInputSPJPopup1.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include <memory>

namespace {

using Call = PromptRecord::Call;

const QString Kinerja = QStringLiteral("AnggaranKinerjaAAAAAAA");

class LedgerWindowTest : public TolipTest
{
protected:
    void SetUp() override
    {
        m_previous = installPrompter(&prompts);
        dm.openCon1(makeSchoolYearFile(home(), 2023));
        frame.session.tahun_anggaran = QStringLiteral("2023");
        frame.session.pengguna_id = QStringLiteral("PenggunaAAAAAAAAAAAAAA");
        // Each budget gets the same total of rp(10000000), approval dates and active flag, and
        // differs only in id and source number. The explicit std::pair on the first entry fixes
        // the element type, and the two braced entries after it convert to that type.
        for (const auto& [id, source] : {std::pair{RegularBudget, 1}, {Kinerja, 12}, {SilpaBudget, 33}})
            BudgetRow()
                .id(id)
                .source(source)
                .total(rp(10000000))
                .active()
                .submittedOn("2023-01-02")
                .approve()
                .approvedOn("2023-01-05")
                .insert(db);
        // Period 81 carries closing balances and period 82 has none. The first test expects the
        // window to pick 82 (February) as the open month. The January row it inserts therefore
        // stays out of every grid.
        LedgerMonthRow().budget(RegularBudget).period(81).activated("2023-01-02").closing(rp(1), rp(0)).insert(db);
        LedgerMonthRow().budget(RegularBudget).period(82).activated("2023-02-01").insert(db);
        // The SiLPA budget's month is flagged silpa. Only the TFormBKUSisa test reads it, and the
        // regular window leaves that budget out of its list.
        LedgerMonthRow().budget(SilpaBudget).period(82).activated("2023-02-01").silpa().insert(db);
    }
    void TearDown() override
    {
        // The window is destroyed first, while the scripted prompter it may call is still
        // installed. Only then is the earlier prompter put back.
        window.reset();
        installPrompter(m_previous);
    }
    // Writes one ledger row and reuses its id as the uraian, so the grids show the id strings the
    // tests compare against. The creation time is 08:00 on the row's date. A parent id links a
    // follow-up row to the row it belongs to, as "Geser" to "Tarik" or a tax row to its purchase.
    void row(const char* id, int code, qint64 amount, const QString& budget, const char* date,
             const char* parent = nullptr)
    {
        LedgerRow r;
        r.id(QString::fromLatin1(id)).code(code).budget(budget).date(QString::fromLatin1(date)).amount(rp(amount));
        r.created(QStringLiteral("%1 08:00:00").arg(QString::fromLatin1(date))).uraian(QString::fromLatin1(id));
        if (parent)
            r.parent(QString::fromLatin1(parent));
        r.insert(db);
    }
    // The window is built on the shared frame, so it sees this fixture's session and database. A
    // predicate that never holds turns waitUntil into a pause of 30, which lets queued events and
    // the first load finish before the test reads anything.
    template <typename W> void open()
    {
        window = std::make_unique<W>(frame);
        window->resize(1200, 700);
        window->show();
        waitUntil([] { return false; }, 30);
    }
    // Reads each combo item's data, which is the budget id, not its visible text. The tests can
    // then compare ids such as RegularBudget directly.
    QStringList budgetIds() const
    {
        QStringList out;
        for (int i = 0; i < window->budgetList()->count(); ++i)
            out << window->budgetList()->itemData(i).toString();
        return out;
    }
    // A grid as "uraian:debit:credit:balance" lines, read through its model as the view shows them.
    QStringList shown(int tab) const
    {
        QStringList out;
        const QAbstractItemModel* m = window->grid(tab)->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << QStringList{m->index(r, LedgerBookModel::Uraian).data().toString(),
                               m->index(r, LedgerBookModel::Penerimaan).data().toString(),
                               m->index(r, LedgerBookModel::Pengeluaran).data().toString(),
                               m->index(r, LedgerBookModel::Saldo).data().toString()}
                       .join(QLatin1Char(':'));
        return out;
    }

    ScriptedPrompter prompts;
    Prompter* m_previous = nullptr;
    TDM dm;
    // A reference into dm, so dm has to be declared before it, as it is. Both the fixture's
    // inserts and the window read the same connection.
    Database& db = dm.Con1;
    TestFrame frame{dm};
    // Holds TFormBKU and also the SiLPA window that open<TFormBKUSisa>() creates. That window type
    // must therefore derive from TFormBKU.
    std::unique_ptr<TFormBKU> window;
};

} // namespace

// Traced balances for the general book (tab 0): 5.000.000 opening, minus 1.000.000 withdrawn, plus
// 1.000.000 shifted back, minus 300.000 spent, plus and minus the 30.000 tax pair, which gives
// 4.700.000. The cash book starts at 0, receives the 1.000.000 and ends at 700.000. The bank book
// holds only the opening row and the withdrawal, which gives 4.000.000.
TEST_F(LedgerWindowTest, ShowsTheOpenMonthAsThreeBooksWithTheirBalances)
{
    row("SaldoBank", 8, 5000000, RegularBudget, "2023-02-01");
    row("SaldoTunai", 9, 0, RegularBudget, "2023-02-01");
    row("Tarik", 3, 1000000, RegularBudget, "2023-02-03");
    row("Geser", 12, 1000000, RegularBudget, "2023-02-03", "Tarik");
    row("Beli", 4, 300000, RegularBudget, "2023-02-06");
    row("Terima", 10, 30000, RegularBudget, "2023-02-06", "Beli");
    row("Setor", 11, 30000, RegularBudget, "2023-02-06", "Beli");
    // Dated in January, so it belongs to period 81 and appears in none of the February grids.
    row("Januari", 2, 99, RegularBudget, "2023-01-20");

    open<TFormBKU>();
    EXPECT_EQ(window->componentName(), QStringLiteral("FormBKU"));
    EXPECT_EQ(budgetIds(), (QStringList{RegularBudget, Kinerja})) << "SiLPA budgets belong to the other window";
    ASSERT_TRUE(window->hasOpenMonth());
    EXPECT_EQ(window->month().idPeriode, 82);
    EXPECT_EQ(window->monthLabel()->text(), QStringLiteral("Bulan Report Februari"));
    // 2023 is not a leap year, so the month ends on the 28th.
    EXPECT_EQ(window->month().end, QDate(2023, 2, 28));

    EXPECT_EQ(shown(0),
              (QStringList{"SaldoBank:5.000.000:0:5.000.000", "SaldoTunai:0:0:5.000.000", "Tarik:0:1.000.000:4.000.000",
                           "Geser:1.000.000:0:5.000.000", "Beli:0:300.000:4.700.000", "Terima:30.000:0:4.730.000",
                           "Setor:0:30.000:4.700.000"}));
    EXPECT_EQ(shown(1), (QStringList{"SaldoTunai:0:0:0", "Tarik:1.000.000:0:1.000.000", "Beli:0:300.000:700.000",
                                     "Terima:30.000:0:730.000", "Setor:0:30.000:700.000"}));
    // The bank label equals the bank book's last balance (4.000.000) and the cash label the cash
    // book's (700.000). The total is their sum: 4.000.000 + 700.000 = 4.700.000.
    EXPECT_EQ(shown(2), (QStringList{"SaldoBank:5.000.000:0:5.000.000", "Tarik:0:1.000.000:4.000.000"}));
    EXPECT_EQ(window->balanceLabel(0)->text(), QStringLiteral("Bank : Rp. 4.000.000,-"));
    EXPECT_EQ(window->balanceLabel(1)->text(), QStringLiteral("Tunai : Rp. 700.000,-"));
    EXPECT_EQ(window->balanceLabel(2)->text(), QStringLiteral("Total : Rp. 4.700.000,-"));
    EXPECT_EQ(window->tabs()->tabText(2), QStringLiteral("Buku Pembantu Bank"));
    const QAbstractItemModel* m = window->grid(0)->model();
    EXPECT_EQ(m->headerData(LedgerBookModel::KodePro, Qt::Horizontal).toString(), QStringLiteral("Kode\nProg"));
    EXPECT_EQ(m->headerData(LedgerBookModel::JenisBelanja, Qt::Horizontal).toString(), QStringLiteral("Jenis Belanja"));
    // All four commands are enabled because the chosen budget has an open month. The next test
    // expects them disabled when it has none.
    for (const char* name : {"RzBitBtn1", "RzBitBtn2", "RzBitBtn3", "RzBitBtn4"})
        EXPECT_TRUE(window->command(QString::fromLatin1(name))->isEnabled()) << name;

    // The tester watches the model through the refresh that follows. In Warning mode a broken
    // model contract is reported as a warning, so the test does not abort.
    QAbstractItemModelTester tester(window->model(0), QAbstractItemModelTester::FailureReportingMode::Warning);
    window->gridRefresh();
    // The refresh rebuilds the same seven rows of the general book. Januari stays out of them.
    EXPECT_EQ(window->model(0)->rowCount(), 7);
}

// The books of the budget chosen before go with it: an entry of this budget could be booked into that month.
TEST_F(LedgerWindowTest, ABudgetWithoutOpenMonthIsAnnouncedAndOffersNothing)
{
    // A single opening row is enough to show that the books empty on the switch and fill again on
    // the way back.
    row("SaldoBank", 8, 5000000, RegularBudget, "2023-02-01");
    open<TFormBKU>();
    ASSERT_EQ(window->model(0)->rowCount(), 1);
    // Clearing here drops whatever the opening showed, so the assertions below count only what the
    // budget choice prompts.
    prompts.clearRecords();

    window->chooseBudget(1); // Kinerja has no month
    ASSERT_EQ(prompts.records().size(), 1u);
    EXPECT_EQ(prompts.records()[0].call, Call::MessageBox);
    EXPECT_EQ(prompts.records()[0].messageKind, MessageKind::Information);
    EXPECT_EQ(prompts.records()[0].caption, QStringLiteral("Informasi Bulan Aktif"));
    EXPECT_EQ(prompts.records()[0].text, QStringLiteral("Belum ada bulan aktif BKU, silahkan buka aktivasi "));
    EXPECT_EQ(window->model(0)->rowCount(), 0);
    EXPECT_TRUE(window->monthLabel()->text().isEmpty());
    EXPECT_FALSE(window->hasOpenMonth());
    for (const char* name : {"RzBitBtn1", "RzBitBtn2", "RzBitBtn3", "RzBitBtn4"})
        EXPECT_FALSE(window->command(QString::fromLatin1(name))->isEnabled()) << name;
    // Back to the budget with an open month: its books again.
    window->chooseBudget(0);
    EXPECT_EQ(window->model(0)->rowCount(), 1);
    EXPECT_EQ(window->monthLabel()->text(), QStringLiteral("Bulan Report Februari"));
}

TEST_F(LedgerWindowTest, TheSilpaWindowShowsSilpaBudgetsAndCodes)
{
    row("SaldoBankSisa", 28, 2000000, SilpaBudget, "2023-02-01");
    row("SaldoTunaiSisa", 29, 100000, SilpaBudget, "2023-02-01");
    row("BeliSisa", 24, 50000, SilpaBudget, "2023-02-07");
    row("PajakSisa", 30, 5000, SilpaBudget, "2023-02-07", "BeliSisa");

    open<TFormBKUSisa>();
    EXPECT_EQ(window->componentName(), QStringLiteral("FormBKUSisa"));
    EXPECT_EQ(budgetIds(), (QStringList{SilpaBudget}));
    ASSERT_TRUE(window->hasOpenMonth());
    EXPECT_EQ(shown(1), (QStringList{"SaldoTunaiSisa:100.000:0:100.000", "BeliSisa:0:50.000:50.000",
                                     "PajakSisa:5.000:0:55.000"}));
    EXPECT_EQ(window->balanceLabel(0)->text(), QStringLiteral("Bank : Rp. 2.000.000,-"));
    // The model's column count equals the enum value JenisBelanja. The message names the column
    // that this model leaves out.
    EXPECT_EQ(window->model(0)->columnCount(), LedgerBookModel::JenisBelanja) << "no Kenanga column";
}

namespace {

// Runs the transfer dialog as the user would: a choice, an amount, OK; the answers come from the prompter.
struct TransferScript
{
    int kind = -1; // -1 keeps the proposal
    qint64 amount = 0;
    // The transaction kind the dialog proposes when it opens.
    QString proposedKind;
    // The upper bound of the amount edit. Where the edit has none, the default Money is kept.
    Money limit;
    // The voucher number the dialog proposes.
    QString voucher;
};

} // namespace

// The bank starts at 5.000.000 and cash at 0. A withdrawal of 1.000.000 must leave the bank at
// 4.000.000 and cash at 1.000.000, and the total stays 5.000.000.
TEST_F(LedgerWindowTest, AWithdrawalThroughTheDialogMovesMoneyFromBankToCash)
{
    row("SaldoBank", 8, 5000000, RegularBudget, "2023-02-01");
    row("SaldoTunai", 9, 0, RegularBudget, "2023-02-01");
    open<TFormBKU>();
    TransferScript seen;
    // The runner stands in for running the dialog modally. It records what the dialog proposes,
    // works it like a user would, and returns d.result(), so the window acts on whatever okClick
    // decided.
    window->setDialogRunner([&seen](QDialog& d) {
        auto& bank = dynamic_cast<TFormInputBank&>(d);
        seen.proposedKind = bank.RzComboBox1->currentText();
        seen.limit = bank.CurrencyEdit1->limit().value_or(Money());
        seen.voucher = bank.RzEdit1->text();
        // Nine million is more than the 5.000.000 bank balance, which is the edit's limit. The
        // value read back is therefore the limit.
        bank.setAmount(rp(9000000)); // capped at the maximum
        EXPECT_EQ(bank.CurrencyEdit1->value(), rp(5000000));
        bank.setAmount(rp(1000000));
        bank.okClick();
        return d.result();
    });
    prompts.clearRecords();
    // One yes answers the single confirmation that the booking asks, the one captioned "Warning
    // Input Bank".
    prompts.setNextAnswers({true});
    window->transferClick();

    EXPECT_EQ(seen.proposedKind, QStringLiteral("Tarik Tunai"));
    EXPECT_EQ(seen.limit, rp(5000000));
    EXPECT_EQ(seen.voucher, QStringLiteral("BBU01"));
    ASSERT_EQ(prompts.records().size(), 1u);
    EXPECT_EQ(prompts.records()[0].caption, QStringLiteral("Warning Input Bank"));
    // mid(2) skips the two opening rows. The withdrawal and its matching bank shift follow, the
    // same pair as Tarik and Geser in the first test: 5.000.000, then 4.000.000, then 5.000.000.
    EXPECT_EQ(shown(0).mid(2),
              (QStringList{"Tarik Tunai:0:1.000.000:4.000.000", "Pergeseran uang di Bank:1.000.000:0:5.000.000"}));
    EXPECT_EQ(shown(1).last(), QStringLiteral("Tarik Tunai:1.000.000:0:1.000.000"));
    EXPECT_EQ(shown(2).last(), QStringLiteral("Tarik Tunai:0:1.000.000:4.000.000"));
    EXPECT_EQ(window->balanceLabel(0)->text(), QStringLiteral("Bank : Rp. 4.000.000,-"));
    EXPECT_EQ(window->balanceLabel(1)->text(), QStringLiteral("Tunai : Rp. 1.000.000,-"));
    EXPECT_EQ(window->balanceLabel(2)->text(), QStringLiteral("Total : Rp. 5.000.000,-"));

    // Deleting it from the general book asks twice and takes both rows away.
    window->setCurrentBook(0);
    // Row 2 is the withdrawal, the first row after the two opening rows.
    window->selectRow(2);
    prompts.clearRecords();
    // Two yes answers, one for the unbalance warning and one for the confirmation. The withdrawal
    // and its shift then both go, which leaves two rows and the bank back at 5.000.000.
    prompts.setNextAnswers({true, true});
    window->deleteClick();
    ASSERT_EQ(prompts.records().size(), 2u);
    EXPECT_EQ(prompts.records()[0].text, QStringLiteral("Menghapus tarik tunai akan mengakibatkan tidak seimbang "
                                                        "(unbalance), yakin akan dihapus ?"));
    EXPECT_EQ(prompts.records()[1].caption, QStringLiteral("Kofirmasi Hapus Tarik Tunai"));
    EXPECT_EQ(window->model(0)->rowCount(), 2);
    EXPECT_EQ(window->balanceLabel(0)->text(), QStringLiteral("Bank : Rp. 5.000.000,-"));
}

// With bank 0 and cash 400.000, the dialog proposes "Setor Tunai". Choosing another kind is
// refused because the bank holds nothing, and OK with no amount is refused as a transaction of Rp.
// 0.
TEST_F(LedgerWindowTest, TheTransferDialogRefusesWhatTheMonthCannotPay)
{
    row("SaldoBank", 8, 0, RegularBudget, "2023-02-01");
    row("SaldoTunai", 9, 400000, RegularBudget, "2023-02-01");
    open<TFormBKU>();
    QString kindAfterRefusal;
    window->setDialogRunner([&kindAfterRefusal](QDialog& d) {
        auto& bank = dynamic_cast<TFormInputBank&>(d);
        EXPECT_EQ(bank.RzComboBox1->currentText(), QStringLiteral("Setor Tunai"));
        // The refusal leaves the combo on "Setor Tunai", which kindAfterRefusal captures below.
        bank.chooseKind(0);
        kindAfterRefusal = bank.RzComboBox1->currentText();
        bank.okClick(); // nothing typed
        return d.result();
    });
    prompts.clearRecords();
    window->transferClick();
    EXPECT_EQ(kindAfterRefusal, QStringLiteral("Setor Tunai"));
    QStringList texts;
    for (const PromptRecord& r : prompts.records())
        texts << r.caption + QStringLiteral(": ") + r.text;
    // The two messages arrive in this order: the kind refusal while choosing, then the zero-amount
    // refusal on OK.
    EXPECT_EQ(texts, (QStringList{"Informasi Saldo: Tidak dapat dipilih karena tidak ada saldo bank !!!",
                                  "Informasi Transaksi: Transaksi Rp. 0 tidak dapat dilanjutkan"}));
    EXPECT_EQ(window->model(0)->rowCount(), 2) << "nothing booked";

    // A month without money opens no dialog at all.
    db.exec("update kas_umum set saldo=0");
    // Reloads so that the window sees the zeroed balances. Without it, the window would still see
    // the 400.000 in cash.
    window->gridRefresh();
    bool opened = false;
    window->setDialogRunner([&opened](QDialog&) {
        opened = true;
        return int(QDialog::Rejected);
    });
    prompts.clearRecords();
    window->transferClick();
    // With neither bank nor cash money, the window stops at a message and the runner is never
    // called.
    EXPECT_FALSE(opened);
    ASSERT_EQ(prompts.records().size(), 1u);
    EXPECT_EQ(prompts.records()[0].text, QStringLiteral("Tidak ada saldo bank dan tunai "));
}

// Cash 3.000.000 pays a note N-7 of 2.220.000 with a 220.000 VAT pair. Deleting the paid tax must
// remove the whole note's rows and mark the note as soft-deleted.
TEST_F(LedgerWindowTest, DeletingANotesTaxRowTakesTheWholeNote)
{
    row("SaldoTunai", 9, 3000000, RegularBudget, "2023-02-01");
    // The note starts with soft_delete 0, so the final check can see the deletion set it to 1.
    db.exec("insert into kas_umum_nota (id_kas_nota, no_nota, nama_toko, total, soft_delete) "
            "values ('NotaAAAAAAAAAAAAAAAAAA', 'N-7', 'Toko Maju', 2220000, 0)");
    row("Beli", 4, 2220000, RegularBudget, "2023-02-06");
    row("TerimaPPn", 10, 220000, RegularBudget, "2023-02-06", "Beli");
    row("SetorPPn", 11, 220000, RegularBudget, "2023-02-06", "Beli");
    // Only the purchase and the received tax carry the note id. The paid tax reaches the note
    // through its parent "Beli".
    db.exec("update kas_umum set id_kas_nota='NotaAAAAAAAAAAAAAAAAAA' where id_kas_umum in ('Beli', 'TerimaPPn')");
    open<TFormBKU>();
    // The cash book shows SaldoTunai, Beli, TerimaPPn and SetorPPn.
    ASSERT_EQ(window->model(1)->rowCount(), 4);

    // An opening row asks nothing and stays.
    window->setCurrentBook(1);
    window->selectRow(0);
    prompts.clearRecords();
    // Pressed on the opening row, delete shows no prompt. Row 0 is still there in the final grid.
    window->deleteClick();
    EXPECT_TRUE(prompts.records().empty());

    window->selectRow(3); // the paid tax, which shows its parent's note
    // One yes for "Hapus BKU" and one for the note-wide question, which names the note's number
    // and shop.
    prompts.setNextAnswers({true, true});
    window->deleteClick();
    ASSERT_EQ(prompts.records().size(), 2u);
    EXPECT_EQ(prompts.records()[0].caption, QStringLiteral("Hapus BKU"));
    EXPECT_EQ(prompts.records()[1].text,
              QStringLiteral("Data yang dihapus dalam satu nota N-7 - Toko Maju\nHapus Satu Nota"));
    // Beli, TerimaPPn and SetorPPn are gone together, and only the opening row is left.
    EXPECT_EQ(shown(1), (QStringList{"SaldoTunai:3.000.000:0:3.000.000"}));
    Statement st(db, "select soft_delete from kas_umum_nota");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.integer(0), 1);
}

// The account carries both the VAT and the PPh 23 flags. Three units of 500.000 make 1.500.000,
// and PPh 23 at 2% of that is 30.000. The bank goes 20.000.000, then 18.500.000, then 18.530.000,
// then back to 18.500.000, and the later 1.000 entry ends it at 18.501.000.
TEST_F(LedgerWindowTest, ABankSpendingEntryThroughTheWindowShowsItsTaxInTheBankBook)
{
    db.exec("insert into ref_rekening (kode_rekening,rekening,neraca,validasi_type,is_ppn,is_pph23,create_date,"
            "last_update) values ('9.9.02','Jasa Servis','Beban',null,1,1,'2023-01-01','2023-01-01')");
    ItemRow()
        .id("ServItemAAAAAAAAAAAAAA")
        .account("9.9.02")
        .uraian("Servis AC")
        .volume(10)
        .unitPrice(rp(500000))
        .total(rp(5000000))
        .insert(db);
    // The month line for period 82, the open month, which the popup offers for the spending entry.
    ItemMonthRow()
        .id("ServLineAAAAAAAAAAAAAA")
        .item("ServItemAAAAAAAAAAAAAA")
        .period(82)
        .volume(10)
        .unitPrice(rp(500000))
        .total(rp(5000000))
        .insert(db);
    row("SaldoBank", 8, 20000000, RegularBudget, "2023-02-01");
    row("SaldoTunai", 9, 0, RegularBudget, "2023-02-01");
    // Dated the 20th, after the entry that is about to be dated the 10th. The new rows must
    // therefore be placed before it.
    row("Later", 6, 1000, RegularBudget, "2023-02-20");
    open<TFormBKU>();
    // Captures this so the runner can queue the answer to the prompt that okClick raises. The
    // popup and the entry dialog both come through here, told apart by their type.
    window->setDialogRunner([this](QDialog& d) {
        if (auto* popup = dynamic_cast<TFormInputSPJPopup1*>(&d))
            return popup->choose("ServLineAAAAAAAAAAAAAA") ? int(QDialog::Accepted) : int(QDialog::Rejected);
        auto& spj = dynamic_cast<TFormInputSPJ&>(d);
        EXPECT_EQ(spj.edBukti->text(), QStringLiteral("BNU01"));
        spj.selectAccount("9.9.02");
        spj.setKenanga(false);
        EXPECT_TRUE(spj.chooseLine());
        // Three units at the line's price of 500.000 give the 1.500.000 spent.
        spj.setVolume(3);
        spj.setDate(QDate(2023, 2, 10)); // before the 20th: the month is re-sorted
        prompts.setNextAnswers({true});  // go on without VAT
        spj.okClick();
        return d.result();
    });
    // true opens the bank entry, as the expected bank-book rows and voucher show.
    window->spendingClick(true);

    // The tax pair follows the spending row at the same date, and Later moves after all three
    // rows.
    EXPECT_EQ(shown(2), (QStringList{"SaldoBank:20.000.000:0:20.000.000", "Servis AC:0:1.500.000:18.500.000",
                                     "Terima PPh 23 2% Servis AC:30.000:0:18.530.000",
                                     "Setor PPh 23 2% Servis AC:0:30.000:18.500.000", "Later:1.000:0:18.501.000"}));
    EXPECT_EQ(shown(1), (QStringList{"SaldoTunai:0:0:0"})) << "a bank payment's taxes stay out of the cash book";
    EXPECT_EQ(window->balanceLabel(0)->text(), QStringLiteral("Bank : Rp. 18.501.000,-"));
    // The file holds the month in date order again.
    EXPECT_EQ(queryRowsText(db, "select uraian from kas_umum where id_ref_bku in (15, 6) order by rowid"),
              QStringLiteral("Servis AC\nLater"));
}
