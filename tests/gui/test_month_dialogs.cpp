// The months window's smaller dialogs: the fund receipt (through the window, on a year without server
// tranches), the deletion request's months and reason, and the cash-book print choice.
#include "Builders.h"
#include "GuiTestSupport.h"
#include "MoneyTestSupport.h"
#include "SchoolFixture.h"
#include "TestFrame.h"
#include "TestSupport.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "gui/app/ScriptedPrompter.h"
#include "gui/cashbook/CurrencyEdit.h"
#include "gui/cashbook/PrintMonthModel.h"
#include "gui/cashbook/TFormAktivasiBKU.h"
#include "gui/cashbook/TFormDialogBKU.h"
#include "gui/cashbook/TFormDialogHapusBKU.h"
#include "gui/cashbook/TFormDialogTanggal.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace {

using Call = PromptRecord::Call;

class MonthDialogTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        m_previous = installPrompter(&prompts);
    }
    void TearDown() override
    {
        delete window;
        installPrompter(m_previous);
        TolipTest::TearDown();
    }

    // Points the connection at a fresh school-year file for the given year and fills the frame's
    // session with that school, that user and that year as both budget year and active year, so
    // the window and dialogs read the same year as the rows inserted afterwards.
    void openYear(int year)
    {
        const QString y = QString::number(year);
        dm.openCon1(makeSchoolYearFile(home(), year, school));
        frame.session.sekolah_id = school.sekolahId;
        frame.session.pengguna_id = school.penggunaId;
        frame.session.tahun_anggaran = y;
        frame.session.tahun_aktif = y;
        frame.session.bentuk_pendidikan = 5;
    }
    // Builds an active budget row with the given id, fund source and total, submitted and then
    // approved, so receipt and print code treat it as an approved budget.
    static BudgetRow approved(const QString& id, int source, qint64 jumlah)
    {
        return BudgetRow()
            .id(id)
            .source(source)
            .total(rp(jumlah))
            .active()
            .submittedOn("2021-01-02")
            .approve()
            .approvedOn("2021-01-05");
    }
    // Months 1..closedUpTo closed, openMonth open (0: none), in the year of the file.
    void months(const QString& budget, int year, int closedUpTo, int openMonth)
    {
        // With closedUpTo 4 and openMonth 5, months 1 to 4 get opening and closing balances and
        // month 5 only an opening one, so May is the open month. With openMonth 0 the loop stops
        // at 4 and no month is open. Period ids are 80 plus the month, so 81 is January, matching
        // the dates the tests expect.
        for (int m = 1; m <= qMax(closedUpTo, openMonth); ++m) {
            LedgerMonthRow row;
            row.budget(budget).period(80 + m).activated(
                QStringLiteral("%1-%2-01").arg(year).arg(m, 2, 10, QLatin1Char('0')));
            row.opening(Money(), Money());
            if (m <= closedUpTo)
                row.closing(Money(), Money());
            row.insert(dm.Con1);
        }
    }
    void openWindow()
    {
        // Probing is turned off and the pause is set to zero before the window is shown.
        window = new TFormAktivasiBKU(frame);
        window->setProbing(false);
        window->setPauseMs(0);
        window->resize(900, 600);
        window->show();
        // The predicate never holds, so this only lets the 50 ms pass while the freshly shown
        // window settles.
        waitUntil([] { return false; }, 50);
    }
    QString scalar(const QString& sql)
    {
        Statement st(dm.Con1, sql);
        return st.step() ? st.text(0) : QStringLiteral("<none>");
    }

    SchoolFixture school;
    TDM dm;
    TestFrame frame{dm};
    ScriptedPrompter prompts;
    QPointer<TFormAktivasiBKU> window;

private:
    // Whatever prompter was installed before SetUp; TearDown puts it back after the window is
    // deleted, so the window is destroyed while the scripted prompter is still in place.
    Prompter* m_previous = nullptr;
};

// A 2021 BOS budget in May: tranche 2 with 40 % planned, of which 100,000,000 came already. More than the rest
// asks "Kelebihan Batas"; "No" keeps the dialog, "Yes" books the amount.
TEST_F(MonthDialogTest, ReceiptProposesWhatIsLeftOfTheTranche)
{
    // Worked numbers: a 300,000,000 budget with tranche 2 at 40 % plans 120,000,000. With
    // 100,000,000 already booked as BBU01, the rest is 20,000,000, which is the amount the dialog
    // proposes and the limit named in the first question.
    const QString bos = QStringLiteral("BosAAAAAAAAAAAAAAAAAAA");
    openYear(2021);
    approved(bos, 1, 300000000).insert(dm.Con1);
    months(bos, 2021, 4, 5);
    LedgerRow()
        .budget(bos)
        .code(2)
        .date("2021-04-20")
        .receipt("BBU01")
        .uraian("Terima dana BOS Tahap 2 2021")
        .amount(rp(100000000))
        .insert(dm.Con1);
    openWindow();
    // The receipt command must be enabled here, because May is the open month.
    ASSERT_TRUE(window->command("cxTr")->isEnabled());

    struct Case
    {
        const char* name;
        qint64 amount;
        int answer;           // to the "Kelebihan Batas" question: 0 No, 1 Yes, -1 none asked
        const char* question; // the question asked
    };
    // Traced: 25,000,000 exceeds the 20,000,000 left, so the question comes and "No" books
    // nothing. Exactly 20,000,000 is within the limit, so no question is asked. After that the
    // tranche holds its full 120,000,000, so any further 5,000,000 raises the "already received"
    // question, and "Yes" books it.
    const QList<Case> cases{
        {"above the rest, No", 25000000, 0, "Penerimaan melebihi batas maximal 20.000.000, Apakah ingin dilanjutkan"},
        {"the rest", 20000000, -1, ""},
        {"the tranche is complete, Yes", 5000000, 1,
         "Anggaran sudah diterima sesuai pembagian yang disalurkan 120.000.000, Apakah masih menerima dana ?"},
    };
    int booked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Records are cleared on each pass, so the checks below see only the prompts raised by
        // this case.
        prompts.clearRecords();
        QStringList shown;
        // The runner replaces the dialog's own event loop: it reads the shown fields, types the
        // amount, queues the answer to any question and presses OK. It captures the current case
        // by reference, and it is set again on every pass.
        window->setDialogRunner([&](QDialog& d) {
            auto& dialog = dynamic_cast<TFormDialogTanggal&>(d);
            shown << dialog.windowTitle() << dialog.cbTriwulan->currentText() << dialog.lTahap->text()
                  << dialog.lSald->text() << dialog.edJumlah->text()
                  << dialog.RzDateTimePicker1->minimumDate().toString(Qt::ISODate)
                  << dialog.RzDateTimePicker1->maximumDate().toString(Qt::ISODate);
            dialog.setAmount(rp(c.amount));
            if (c.answer >= 0)
                prompts.setNextAnswers({c.answer == 1});
            dialog.btnOK->click();
            // the dialog stays open on "No"; the user then leaves it with "Batal"
            return dialog.result() == QDialog::Accepted ? dialog.result() : int(QDialog::Rejected);
        });
        window->command("cxTr")->click();
        // The dialog's first look is checked only in the first case, before any booking changes
        // what has been received. The date limits are the first and last day of the open month,
        // May.
        if (booked == 0) {
            EXPECT_EQ(shown, (QStringList{"Tanggal Transaksi", "Tahap 2", "Tahap", "Rp. 100.000.000", "Rp 20.000.000",
                                          "2021-05-01", "2021-05-31"}));
        }
        if (c.answer < 0) {
            EXPECT_TRUE(prompts.records().empty());
        } else {
            ASSERT_EQ(prompts.records().size(), 1u);
            const PromptRecord& question = prompts.records()[0];
            EXPECT_EQ(question.call, Call::Question);
            EXPECT_EQ(question.caption, QStringLiteral("Kelebihan Batas"));
            EXPECT_EQ(question.text, QString::fromUtf8(c.question));
            EXPECT_EQ(question.messageKind, MessageKind::Warning);
        }
        // Each case whose answer is not "No" adds one row: the unquestioned case counts as one and
        // the "Yes" case as another. The expected count therefore goes 1, 2, 3, starting from the
        // BBU01 row.
        booked += c.answer != 0 ? 1 : 0;
        EXPECT_EQ(scalar("select count(1) from kas_umum where id_ref_bku=2 and soft_delete=0"),
                  QString::number(1 + booked));
    }
    // New receipts take the next receipt numbers after BBU01 and reuse the tranche description,
    // with the amounts booked in the second and third cases.
    EXPECT_EQ(scalar("select group_concat(no_bukti || ':' || saldo || ':' || uraian, ' | ') from (select * from "
                     "kas_umum where id_ref_bku=2 order by no_bukti)"),
              QStringLiteral("BBU01:100000000:Terima dana BOS Tahap 2 2021 | BBU02:20000000:Terima dana BOS Tahap 2 "
                             "2021 | BBU03:5000000:Terima dana BOS Tahap 2 2021"));
    // The 25,000,000 expected is the sum of the two new receipts, 20,000,000 plus 5,000,000.
    EXPECT_EQ(scalar("select saldo_awal_bank from aktivasi_bku where id_periode=2"), QStringLiteral("25000000"));
    EXPECT_TRUE(frame.closedForms.contains(QStringLiteral("FormBKU")));

    // Another tranche recomputes planned and received: tranche 1 is 30 % and nothing of it came yet.
    window->setDialogRunner([&](QDialog& d) {
        auto& dialog = dynamic_cast<TFormDialogTanggal&>(d);
        // Picking tranche 1 (index 0) recomputes in place. At 30 % of 300,000,000 the plan is
        // 90,000,000, and with nothing received yet the whole 90,000,000 is proposed.
        dialog.selectTranche(0);
        EXPECT_EQ(dialog.lSald->text(), QStringLiteral("Rp. 0"));
        EXPECT_EQ(dialog.edJumlah->value(), rp(90000000));
        EXPECT_EQ(dialog.dataSaldo.planned, rp(90000000));
        return int(QDialog::Rejected);
    });
    window->command("cxTr")->click();
    // The count still matches the three rows from the loop, so a rejected dialog leaves the ledger
    // untouched.
    EXPECT_EQ(scalar("select count(1) from kas_umum where id_ref_bku=2"), QStringLiteral("3")) << "Batal books nothing";
}

// Without an open month the command is refused before any dialog opens, and nothing is written.
TEST_F(MonthDialogTest, ReceiptIsRefusedWithoutAnOpenMonth)
{
    const QString bos = QStringLiteral("BosAAAAAAAAAAAAAAAAAAA");
    openYear(2021);
    approved(bos, 1, 300000000).insert(dm.Con1);
    // Months 1 to 4 are closed and none is open.
    months(bos, 2021, 4, 0);
    openWindow();
    bool dialogOpened = false;
    window->setDialogRunner([&](QDialog&) {
        dialogOpened = true;
        return int(QDialog::Rejected);
    });
    window->command("cxTr")->click();
    EXPECT_FALSE(dialogOpened);
    // The single record is an error dialog, not a question, raised before the runner could be
    // called.
    ASSERT_EQ(prompts.records().size(), 1u);
    const PromptRecord& r = prompts.records()[0];
    EXPECT_EQ(r.call, Call::DialogApp);
    EXPECT_EQ(r.typeDialog, tdError);
    EXPECT_EQ(r.caption, QStringLiteral("Error Penerimaan Anggaran"));
    EXPECT_EQ(r.title, QStringLiteral("Tidak dapat meneriman dana BOS"));
    EXPECT_EQ(r.text, QStringLiteral("Belum ada laporan bulan aktif !!!"));
    // No ledger row was inserted in this test, so zero means the refusal wrote nothing.
    EXPECT_EQ(scalar("select count(1) from kas_umum where id_ref_bku=2"), QStringLiteral("0"));
}

// A tranche the server disbursed is booked as disbursed: tranche, date and amount cannot be changed.
TEST_F(MonthDialogTest, ServerTrancheIsShownLocked)
{
    openYear(2023);
    // The dialog is built directly from prepared values rather than through the window. With
    // locked set, the tranche box, date picker and amount are expected to be disabled.
    FundReceipt receipt(dm.Con1, 2023, school.penggunaId, 5);
    ReceiptDialog values;
    values.entries = QStringList{"Tahap 1"};
    values.tranches = QList<int>{1};
    values.tahapLabel = QStringLiteral("Tahap");
    values.minDate = QDate(2023, 2, 1);
    values.maxDate = QDate(2023, 2, 28);
    values.proposedDate = QDate(2023, 2, 10);
    values.locked = true;
    values.jumlahSalur = rp(150000000);
    values.amounts = ReceiptAmounts{rp(150000000), Money()};
    values.proposedAmount = rp(150000000);
    TFormDialogTanggal dialog(receipt, values);
    dialog.show();
    EXPECT_FALSE(dialog.cbTriwulan->isEnabled());
    EXPECT_FALSE(dialog.RzDateTimePicker1->isEnabled());
    EXPECT_FALSE(dialog.edJumlah->isEnabled());
    EXPECT_EQ(dialog.jumlahSalur, rp(150000000));
    // A locked dialog accepts without any prompt, even though the amount equals the full
    // disbursement.
    dialog.btnOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(prompts.records().empty());
    // The input returned is exactly the proposed tranche, date and amount, since none of them
    // could be edited.
    const ReceiptInput input = dialog.input();
    EXPECT_EQ(input.tranche, 1);
    EXPECT_EQ(input.date, QDate(2023, 2, 10));
    EXPECT_EQ(input.amount, rp(150000000));
}

// The months of a request are a run up to the last activated month; OK wants a month and a reason.
TEST_F(MonthDialogTest, DeletionRequestChoosesARunOfMonthsAndAReason)
{
    // The constructor takes the last activated period: 88 enables 81 to 88 and disables 89 to 92.
    TFormDialogHapusBKU dialog(88); // activated up to August
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Dialog Hapus BKU"));
    // One character per month from 81 to 92: '-' for disabled, 'x' for checked, 'o' for enabled
    // and unchecked.
    auto state = [&] {
        QString s;
        for (int p = 81; p <= 92; ++p) {
            QCheckBox* b = dialog.monthBox(p);
            s += !b->isEnabled() ? QLatin1Char('-') : b->isChecked() ? QLatin1Char('x') : QLatin1Char('o');
        }
        return s;
    };
    EXPECT_EQ(state(), QStringLiteral("oooooooo----"));
    EXPECT_EQ(dialog.monthBox(85)->text(), QStringLiteral("Mei"));

    struct Step
    {
        int period;
        const char* after;
    };
    // Traced: clicking 85 checks the run 85 to 88. Clicking 86, already checked, leaves only 87
    // and 88. Clicking 82 extends the run to 82 to 88. Clicking 88 clears everything. Clicking the
    // disabled 90 changes nothing, so the run always ends at the last activated month.
    for (const Step& s : {Step{85, "ooooxxxx----"}, Step{86, "ooooooxx----"}, Step{82, "oxxxxxxx----"},
                          Step{88, "oooooooo----"}, Step{90, "oooooooo----"}}) {
        SCOPED_TRACE(s.period);
        dialog.monthBox(s.period)->click();
        EXPECT_EQ(state(), QString::fromLatin1(s.after));
    }

    struct OkCase
    {
        int month; // 0: none
        const char* reason;
        const char* error; // empty: accepted
    };
    // These cases run in order on the same dialog. The first has no month checked. The second
    // checks 87 (and so 88) but gives a reason of blanks only, which counts as empty. The third
    // keeps 87 and gives a real reason.
    for (const OkCase& c : {OkCase{0, "Salah input", "Bulan belum dipilih"}, OkCase{87, "  ", "Alasan belum diisi"},
                            OkCase{87, "Salah input", ""}}) {
        SCOPED_TRACE(c.error);
        prompts.clearRecords();
        prompts.setNextAnswers({true});
        if (c.month)
            dialog.toggle(c.month, true);
        dialog.setReason(QString::fromLatin1(c.reason));
        dialog.btnOK->click();
        if (!*c.error) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_TRUE(prompts.records().empty());
            EXPECT_EQ(dialog.months(), (QList<int>{87, 88}));
            EXPECT_EQ(dialog.reason(), QStringLiteral("Salah input"));
            continue;
        }
        // On a refused OK the dialog stays visible with its result unchanged, and exactly one
        // error dialog names the missing field.
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(prompts.records().size(), 1u);
        EXPECT_EQ(prompts.records()[0].typeDialog, tdError);
        EXPECT_EQ(prompts.records()[0].caption, QStringLiteral("Pengajuan Hapus BKU"));
        EXPECT_EQ(prompts.records()[0].title, QString::fromLatin1(c.error));
    }
}

// The print choice: a box per fund source with an approved budget, the months of the checked budgets, and what
// the caller reads back after "Print".
TEST_F(MonthDialogTest, PrintDialogListsTheChosenBudgetsMonths)
{
    openYear(2023);
    // Two approved budgets are inserted, REG and SIL, with different fund sources. Only the boxes
    // for their sources should end up enabled.
    BudgetRow().id("REG").source(1).active().submittedOn("2023-01-02").approvedOn("2023-01-10").insert(dm.Con1);
    BudgetRow().id("SIL").source(35).active().submittedOn("2023-01-02").approvedOn("2023-01-10").insert(dm.Con1);
    // REG closes January to March, and April has no closing, so April is listed only as a draft.
    // SIL, a SiLPA budget, closes January and February.
    for (int p = 81; p <= 84; ++p) {
        LedgerMonthRow row;
        row.budget("REG").period(p);
        if (p < 84)
            row.closing(rp(10), Money());
        row.insert(dm.Con1);
    }
    for (int p = 81; p <= 82; ++p)
        LedgerMonthRow().budget("SIL").period(p).silpa().closing(rp(10), Money()).insert(dm.Con1);

    TFormDialogBKU dialog(dm.Con1, 2023);
    // The tester checks the month model's consistency on every change and aborts on the first
    // violation. The const_cast is needed only because the dialog exposes the model as const.
    QAbstractItemModelTester tester(const_cast<PrintMonthModel*>(&dialog.monthModel()),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Dialog Print BKU"));
    QStringList boxes;
    for (const int tag : {1, 11, 33, 34, 3, 5})
        boxes << dialog.box(tag)->text() + (dialog.box(tag)->isEnabled() ? QStringLiteral("+") : QString());
    EXPECT_EQ(boxes, (QStringList{"BOSP Reguler+", "Afirmasi / Kinerja", "SiLPA BOSP Reguler",
                                  "SiLPA Afirmasi / Kinerja+", "BOSP Daerah", "Lainnya"}));
    QStringList kinds;
    for (int i = 0; i < dialog.cbJenis->count(); ++i)
        kinds << dialog.cbJenis->itemText(i);
    EXPECT_EQ(kinds, (QStringList{"Buku Kas Umum", "Buku Kas Pembantu Tunai", "Buku Kas Pembantu Bank",
                                  "Buku Pembantu Pajak"}));
    // With no box checked there are no months, so both the month list and Print start disabled.
    EXPECT_FALSE(dialog.cbBulan->isEnabled());
    EXPECT_FALSE(dialog.btnPrint->isEnabled());

    // "81 Januari Final, ...": what the month list shows.
    auto listed = [&] {
        QStringList out;
        const PrintMonthModel& m = dialog.monthModel();
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.index(r, PrintMonthModel::Periode).data().toString() + QLatin1Char(' ') +
                       m.index(r, PrintMonthModel::Status).data().toString();
        return out;
    };
    struct Step
    {
        const char* name;
        std::function<void()> act;
        QStringList months;
    };
    // Each step builds on the previous one. Drafts add REG's unclosed April. Adding SIL cuts the
    // list at SIL's last month, February, so only months present for every checked budget remain.
    // Checking a box that has no budget is refused, leaving the list as it was.
    const QList<Step> steps{
        {"the regular budget", [&] { dialog.box(1)->click(); }, {"Januari Final", "Februari Final", "Maret Final"}},
        {"with drafts",
         [&] { dialog.cbDraft->click(); },
         {"Januari Final", "Februari Final", "Maret Final", "April Draft"}},
        {"and the SiLPA budget: up to its last month",
         [&] { dialog.box(34)->click(); },
         {"Januari Final", "Februari Final"}},
        {"a box without a budget stays off",
         [&] { dialog.setBoxChecked(3, true); },
         {"Januari Final", "Februari Final"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        EXPECT_EQ(listed(), s.months);
        EXPECT_TRUE(dialog.cbBulan->isEnabled());
    }
    EXPECT_FALSE(dialog.box(3)->isChecked());
    EXPECT_FALSE(dialog.btnPrint->isEnabled()) << "no month chosen yet";
    // Period 82 is February and report index 2 is the third kind, "Buku Kas Pembantu Bank". Print
    // is enabled only once a month is chosen.
    dialog.chooseMonth(82);
    dialog.chooseReport(2);
    ASSERT_TRUE(dialog.btnPrint->isEnabled());
    dialog.btnPrint->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Chosen budgets are reported by id in box order, and the chosen month carries the first and
    // last day of February 2023.
    EXPECT_EQ(dialog.chosenBudgets(), (QStringList{"REG", "SIL"}));
    ASSERT_TRUE(dialog.chosenMonth().has_value());
    EXPECT_EQ(dialog.chosenMonth()->idPeriode, 82);
    EXPECT_EQ(dialog.chosenMonth()->firstDay, QStringLiteral("2023-02-01"));
    EXPECT_EQ(dialog.chosenMonth()->lastDay, QStringLiteral("2023-02-28"));
    EXPECT_EQ(dialog.chosenReportName(), QStringLiteral("Buku Kas Pembantu Bank"));

    // Unchecking every box empties and disables the month list, and "Print" with it.
    dialog.box(1)->click();
    // February is still listed through SIL, so the choice survives unchecking REG. Unchecking SIL
    // then leaves no budget, which clears both the list and the choice.
    EXPECT_EQ(dialog.chosenMonth()->idPeriode, 82) << "still offered: still chosen";
    dialog.box(34)->click();
    EXPECT_FALSE(dialog.cbBulan->isEnabled());
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_FALSE(dialog.chosenMonth().has_value());
    EXPECT_FALSE(dialog.btnPrint->isEnabled());
}

// Not a check: pictures of the receipt, deletion request and print dialogs for the documentation
// (TOLIP_SCREENSHOT_DIR).
TEST_F(MonthDialogTest, Screenshots)
{
    const QString shots = qEnvironmentVariable("TOLIP_SCREENSHOT_DIR");
    // Without the directory the test is skipped, so normal runs produce no files.
    if (shots.isEmpty())
        GTEST_SKIP() << "TOLIP_SCREENSHOT_DIR not set";
    // Each widget is shown and given 300 ms before it is grabbed. A failed save is reported but
    // does not stop the remaining pictures.
    const auto save = [&](QWidget& w, const char* name) {
        w.show();
        waitUntil([] { return false; }, 300);
        EXPECT_TRUE(w.grab().save(shots + QLatin1Char('/') + QString::fromLatin1(name)));
    };

    openYear(2021);
    approved(FixtureBudgetId, 1, 300000000).insert(dm.Con1);
    months(FixtureBudgetId, 2021, 4, 5);
    LedgerRow()
        .code(2)
        .date("2021-04-20")
        .receipt("BBU01")
        .uraian("Terima dana BOS Tahap 2 2021")
        .amount(rp(100000000))
        .insert(dm.Con1);
    FundReceipt receipt(dm.Con1, 2021, school.penggunaId, 5);
    // The receipt dialog here is built from what prepare computes for the budget. The absence of a
    // refusal is asserted first, because the dialog values would otherwise be missing.
    const ReceiptPreparation prepared = receipt.prepare(FixtureBudgetId);
    ASSERT_FALSE(prepared.refusal.has_value());
    TFormDialogTanggal receiptDialog(receipt, prepared.dialog);
    save(receiptDialog, "months-receipt-dialog.png");

    TFormDialogHapusBKU request(88);
    request.toggle(85, true);
    request.setReason(QStringLiteral("Pembelian bulan Mei tercatat dua kali; mohon dihapus mulai bulan Mei."));
    save(request, "months-delete-request.png");

    // Reopening on a 2023 file switches the connection for the print dialog, which takes its year
    // explicitly rather than from the session.
    dm.openCon1(makeSchoolYearFile(home(), 2023, school));
    BudgetRow().source(1).active().submittedOn("2023-01-02").approvedOn("2023-01-10").insert(dm.Con1);
    for (int p = 81; p <= 84; ++p) {
        LedgerMonthRow row;
        row.period(p);
        if (p < 84)
            row.closing(rp(10), Money());
        row.insert(dm.Con1);
    }
    TFormDialogBKU print(dm.Con1, 2023);
    print.setBoxChecked(1, true);
    print.setDraft(true);
    // Period 83, March, can be chosen because it is closed in this file; with drafts on, April
    // would be listed too.
    print.chooseMonth(83);
    save(print, "months-print-dialog.png");
}

} // namespace
