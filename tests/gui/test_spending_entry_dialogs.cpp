// The spending entry through its dialogs as the ledger window runs them: a cash purchase of goods with its note,
// a bank payment for services with tax, and a refusal; plus the dialogs' models.
#include "Builders.h"
#include "MoneyTestSupport.h"
#include "SchoolFixture.h"
#include "TestFrame.h"
#include "TestSupport.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "gui/app/ScriptedPrompter.h"
#include "gui/cashbook/CurrencyEdit.h"
#include "gui/cashbook/SpendingEntryFlow.h"
#include "gui/cashbook/TFormInputSPJ.h"
#include "gui/cashbook/TFormInputSPJModels.h"
#include "gui/cashbook/TFormInputSPJNota.h"
#include "gui/cashbook/TFormInputSPJPopup1.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

using Call = PromptRecord::Call;

// These are the two plan lines' accounts. 9.9.02 is inserted into ref_rekening in SetUp with
// is_ppn and is_pph23 set.
const QString GoodsAccount = QStringLiteral("5.1.02.01.01.0024");
const QString ServicesAccount = QStringLiteral("9.9.02");

// Fixture: a 2023 school year with an approved, active budget of Rp 100,000,000 and two plan lines
// in period 83. Opening balances are Rp 50,000,000 in the bank and Rp 10,000,000 in cash.
class SpendingDialogTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        m_previous = installPrompter(&prompts);
        SchoolFixture school;
        dm.openCon1(makeSchoolYearFile(home(), 2023, school));
        frame.session.pengguna_id = school.penggunaId;
        frame.session.tahun_anggaran = "2023";
        frame.session.bentuk_pendidikan = 5;
        Database& db = dm.Con1;
        BudgetRow().source(1).total(rp(100000000)).approve().active().insert(db);
        db.exec("insert into ref_rekening (kode_rekening,rekening,neraca,validasi_type,is_ppn,is_pph23,create_date,"
                "last_update) values ('9.9.02','Jasa Servis','Beban',null,1,1,'2023-01-01','2023-01-01')");
        // Each line plans 5,000,000 in period 83: 100 × 50,000 for the goods and 10 × 500,000 for
        // the services. So 10 units is the services limit that a later volume of 11 exceeds.
        line("GoodsItemAAAAAAAAAAAAA", "GoodsLineAAAAAAAAAAAAA", GoodsAccount, "Kertas HVS", 100, rp(50000));
        line("ServItemAAAAAAAAAAAAAA", "ServLineAAAAAAAAAAAAAA", ServicesAccount, "Servis AC", 10, rp(500000));
        // The month row and the two ledger rows with codes 8 and 9 hold the opening balances;
        // rows() leaves those codes out.
        LedgerMonthRow().period(83).activated("2023-03-01").opening(rp(50000000), rp(10000000)).insert(db);
        LedgerRow().id("OpenBankAAAAAAAAAAAAAA").code(8).amount(rp(50000000)).date("2023-03-01").insert(db);
        LedgerRow().id("OpenCashAAAAAAAAAAAAAA").code(9).amount(rp(10000000)).date("2023-03-01").insert(db);
        // The fixture rows are committed before any dialog runs.
        db.commitIfOpen();
    }
    void TearDown() override
    {
        installPrompter(m_previous);
        TolipTest::TearDown();
    }

    void line(const char* item, const char* id, const QString& account, const char* text, qint64 volume,
              const Money& price)
    {
        // The budget item and its period row carry the same volume, price and total, where total =
        // price × volume.
        ItemRow()
            .id(item)
            .account(account)
            .uraian(text)
            .volume(volume)
            .unitPrice(price)
            .total(price * volume)
            .insert(dm.Con1);
        ItemMonthRow()
            .id(id)
            .item(item)
            .period(83)
            .volume(volume)
            .unitPrice(price)
            .total(price * volume)
            .insert(dm.Con1);
    }

    SpendingStart start(bool bank)
    {
        // The balances given here match the opening rows. saldoTunai is the value the refusal test
        // empties.
        SpendingStart s;
        s.idAnggaran = FixtureBudgetId;
        s.bank = bank;
        s.budgetYear = 2023;
        s.year = 2023;
        s.month = 3;
        s.idPeriode = 83;
        s.saldoTunai = rp(10000000);
        s.saldoBank = rp(50000000);
        s.tanggalLaporanSebelum = QDate(1901, 1, 1);
        return s;
    }

    QStringList rows()
    {
        // Gives one text per booked row, as "code:amount:status" with a null status left empty, in
        // insertion order. The opening rows and soft-deleted rows are skipped.
        Statement st(dm.Con1, "select id_ref_bku || ':' || saldo || ':' || ifnull(status_bku,'') from kas_umum "
                              "where id_ref_bku not in (8,9) and soft_delete=0 order by rowid");
        QStringList out;
        while (st.step())
            out << st.text(0);
        return out;
    }

    TDM dm;
    TestFrame frame{dm};
    ScriptedPrompter prompts;
    Prompter* m_previous = nullptr;
};

} // namespace

TEST_F(SpendingDialogTest, CashGoodsWithANote)
{
    QStringList seen;
    // The runner sees each dialog the flow opens and picks it by dynamic_cast. Any other dialog
    // must be TFormInputSPJ, or the reference cast throws.
    const bool booked = runSpendingEntry(frame, nullptr, start(false), [&](QDialog& d) {
        seen << d.objectName();
        if (auto* popup = dynamic_cast<TFormInputSPJPopup1*>(&d)) {
            // The tester checks the model's consistency while it lives, that is, while this dialog
            // is handled.
            QAbstractItemModelTester tester(popup->model);
            return popup->choose("GoodsLineAAAAAAAAAAAAA") ? int(QDialog::Accepted) : int(QDialog::Rejected);
        }
        if (auto* nota = dynamic_cast<TFormInputSPJNota*>(&d)) {
            QAbstractItemModelTester tester(nota->items);
            nota->cbToko->setCurrentText("Toko Maju");
            nota->edHP->setText("0812 3456 7890");
            // Row 0 chosen with 4 units at 60,000 gives the 240,000 total, which then becomes the
            // amount.
            nota->items->setItem(0, true, 4, rp(60000));
            EXPECT_EQ(nota->lTotal->text(), QStringLiteral("Total belanja: Rp. 240.000"));
            nota->okClick();
            return d.result();
        }
        auto& spj = dynamic_cast<TFormInputSPJ&>(d);
        QAbstractItemModelTester tester(spj.accounts);
        EXPECT_EQ(spj.edBukti->text(), QStringLiteral("BPU01"));
        EXPECT_EQ(spj.lTunai->text(), QStringLiteral("Saldo Tunai : Rp. 10.000.000,-"));
        EXPECT_TRUE(spj.selectAccount(GoodsAccount));
        // Without the Kenanga choice, chooseLine fails and "Error Pilihan" is recorded, the first
        // of the two prompts checked at the end.
        EXPECT_FALSE(spj.chooseLine()) << "the Kenanga choice comes first";
        spj.setKenanga(false);
        EXPECT_TRUE(spj.chooseLine());
        EXPECT_EQ(spj.lSisaVolume->text(), QStringLiteral("Sisa Volume : 100"));
        // Once a line is chosen, the amount is read-only and only the note sets it.
        EXPECT_TRUE(spj.edJumlah->isReadOnly());
        EXPECT_TRUE(spj.editNote());
        EXPECT_EQ(spj.edJumlah->value(), rp(240000));
        EXPECT_EQ(spj.lPPn->text(), QStringLiteral("PPn 11%"));
        // The yes answers the tax warning that okClick raises for this note.
        prompts.setNextAnswers({true});
        spj.okClick();
        return d.result();
    });
    EXPECT_TRUE(booked);
    // The main dialog opens first; chooseLine opens the popup and editNote opens the note, both
    // from inside it.
    EXPECT_EQ(seen, (QStringList{"FormInputSPJ", "FormInputSPJPopup1", "FormInputSPJNota"}));
    // One cash row of 240,000 with status N is booked.
    EXPECT_EQ(rows(), QStringList{"4:240000:N"});
    Statement note(dm.Con1, "select nama_toko, total from kas_umum_nota");
    ASSERT_TRUE(note.step());
    EXPECT_EQ(note.text(0), QStringLiteral("Toko Maju"));
    // The missing choice was refused once; a note without VAT asks before it is booked.
    ASSERT_EQ(prompts.records().size(), 2u);
    EXPECT_EQ(prompts.records()[0].caption, QStringLiteral("Error Pilihan"));
    EXPECT_EQ(prompts.records()[1].caption, QStringLiteral("Warning Pajak"));
}

TEST_F(SpendingDialogTest, BankServicesWithTax)
{
    const bool booked = runSpendingEntry(frame, nullptr, start(true), [&](QDialog& d) {
        if (auto* popup = dynamic_cast<TFormInputSPJPopup1*>(&d))
            return popup->choose("ServLineAAAAAAAAAAAAAA") ? int(QDialog::Accepted) : int(QDialog::Rejected);
        auto& spj = dynamic_cast<TFormInputSPJ&>(d);
        // The bank start numbers its proof BNU01, where the cash start gave BPU01.
        EXPECT_EQ(spj.edBukti->text(), QStringLiteral("BNU01"));
        spj.selectAccount(ServicesAccount);
        spj.setKenanga(false);
        EXPECT_TRUE(spj.chooseLine());
        // 3 × 500,000 = 1,500,000, and 2% PPh 23 of that is 30,000.
        spj.setVolume(3);
        EXPECT_EQ(spj.edJumlah->value(), rp(1500000));
        EXPECT_EQ(spj.lPPh->text(), QStringLiteral("PPh Pasal 23 2%"));
        EXPECT_EQ(spj.edPPh->value(), rp(30000));
        // PPN is 0 below two million: the question is asked, "Ya" goes on.
        prompts.setNextAnswers({true});
        spj.okClick();
        return d.result();
    });
    EXPECT_TRUE(booked);
    // The spending row is followed by two 30,000 rows, with codes 10 and 11 and no status.
    EXPECT_EQ(rows(), (QStringList{"15:1500000:N", "10:30000:", "11:30000:"}));
    ASSERT_FALSE(prompts.records().empty());
    EXPECT_EQ(prompts.records().back().caption, QStringLiteral("Warning Pajak"));
}

TEST_F(SpendingDialogTest, RefusalsKeepTheDialogOpenOrNeverOpenIt)
{
    SpendingStart empty = start(false);
    // A default Money leaves no cash, so the flow refuses before any dialog and the runner is
    // never called.
    empty.saldoTunai = Money();
    int opened = 0;
    // The comma operator counts the call, then accepts.
    EXPECT_FALSE(runSpendingEntry(frame, nullptr, empty, [&](QDialog&) { return ++opened, int(QDialog::Accepted); }));
    EXPECT_EQ(opened, 0);
    ASSERT_EQ(prompts.records().size(), 1u);
    EXPECT_EQ(prompts.records()[0].caption, QStringLiteral("Saldo Tunai Kosong"));
    prompts.clearRecords();

    // Over the line's remaining amount: refused as typed and at OK; "Tidak" to the VAT question stops OK first.
    const bool booked = runSpendingEntry(frame, nullptr, start(false), [&](QDialog& d) {
        if (auto* popup = dynamic_cast<TFormInputSPJPopup1*>(&d))
            return popup->choose("ServLineAAAAAAAAAAAAAA") ? int(QDialog::Accepted) : int(QDialog::Rejected);
        auto& spj = dynamic_cast<TFormInputSPJ&>(d);
        // OK with no account chosen is refused with a message, and the dialog stays open.
        spj.okClick();
        EXPECT_EQ(prompts.records().back().text, QStringLiteral("Silahakan Pilih Rekening"));
        spj.selectAccount(ServicesAccount);
        spj.setKenanga(false);
        spj.chooseLine();
        // 2 × 500,000 = 1,000,000 stays within the line. The false answer to the question okClick
        // then asks leaves the dialog rejected.
        spj.setVolume(2);
        prompts.setNextAnswers({false});
        spj.okClick();
        EXPECT_EQ(d.result(), int(QDialog::Rejected));
        // 11 units go past the line's 10. setVolume alone raises the refusal and sets errTotal.
        spj.setVolume(11);
        EXPECT_EQ(spj.errTotal, 1);
        EXPECT_EQ(prompts.records().back().text, QStringLiteral("Tidak dapat melebihi anggaran, silahkan edit ulang"));
        // Rejecting the main dialog ends the flow with nothing booked, which rows() confirms.
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(booked);
    EXPECT_TRUE(rows().isEmpty());
}
