// The report print dialogs: what they list, what they hide, and what they hand back.
#include "Builders.h"
#include "GuiTestSupport.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "db/TDM.h"
#include "gui/app/ScriptedPrompter.h"
#include "gui/cashbook/PrintMonthModel.h"
#include "gui/reports/TFormDialogPrintBKU.h"
#include "gui/reports/TFormDialogPrintDUMA.h"
#include "gui/reports/TFormDialogPrintDUMAMonth.h"
#include "gui/reports/TFormDialogPrintRealisasi.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

// Returns the combo box's visible texts in their order, so a whole list can be compared in one
// assertion.
QStringList itemsOf(const QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// "Januari Final": the periods a period list offers.
QStringList periodsOf(const PrintMonthModel& model)
{
    // Each row becomes "<period> <status>". A row with an empty status keeps the trailing space,
    // as in "Semester 1 ".
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        out << model.index(r, PrintMonthModel::Periode).data().toString() + QLatin1Char(' ') +
                   model.index(r, PrintMonthModel::Status).data().toString();
    return out;
}

// Each test opens a year file, adds budgets through BudgetRow and ledger months through months(),
// then builds one print dialog on dm.Con1 and checks what it lists and what choice() returns.
// Prompts go to the scripted prompter for the test's lifetime.
class PrintDialogTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        m_previous = installPrompter(&prompts);
    }
    void TearDown() override
    {
        installPrompter(m_previous);
        TolipTest::TearDown();
    }

    void open(int year) { dm.openCon1(makeSchoolYearFile(home(), year)); }

    static BudgetRow approved(const char* id, int source, int revision = 0)
    {
        // Every approved budget has a total of 1.500.000, and the realisation dialog's budget
        // combo shows that figure in its second column.
        return BudgetRow()
            .id(id)
            .source(source)
            .revision(revision)
            .total(Money::fromRupiah(1500000))
            .active()
            .submittedOn("2023-01-02")
            .approvedOn("2023-01-10");
    }
    // "81c 82o": closed and open months of a (non-SiLPA) budget
    void months(const char* budget, const char* text)
    {
        // Each token holds a two-digit period and a trailing letter. Only a 'c' suffix adds
        // closing amounts; any other suffix leaves the month open. For example, "83o" inserts
        // period 83 without a closing.
        for (const QString& w : QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            LedgerMonthRow row = LedgerMonthRow().budget(budget).period(w.left(2).toInt());
            if (w.endsWith(QLatin1Char('c')))
                row.closing(Money::fromRupiah(10), Money());
            row.insert(dm.Con1);
        }
    }
    // The dialog's OK was refused with the empty-choice warning, and the dialog is still open.
    void expectEmptyChoiceWarning(QDialog& dialog, QPushButton* ok)
    {
        // The earlier prompts are cleared first, so exactly one record must come from this click.
        prompts.clearRecords();
        ok->click();
        ASSERT_EQ(prompts.records().size(), 1u);
        const PromptRecord& r = prompts.records().front();
        EXPECT_EQ(r.call, PromptRecord::Call::DialogApp);
        EXPECT_EQ(r.typeDialog, tdWarning);
        EXPECT_EQ(r.caption, QStringLiteral("Pilihan Kosong"));
        EXPECT_EQ(r.title, QStringLiteral("Anggaran atau Periode belum dipilih"));
        EXPECT_EQ(r.button1, QStringLiteral("OK"));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }

    TDM dm;
    ScriptedPrompter prompts;

private:
    Prompter* m_previous = nullptr;
};

TEST_F(PrintDialogTest, DumaDialogHidesFundSourcesWithoutABudget)
{
    open(2023);
    approved("REG", 1).insert(dm.Con1);
    approved("REG1", 1, 1).insert(dm.Con1);
    BudgetRow().id("DAE").source(3).submittedOn("2023-01-02").insert(dm.Con1); // not approved
    approved("LAIN", 5).insert(dm.Con1);

    // Passing false limits the lists to approved budgets. DAE is only submitted, so its row is
    // hidden, and no SiLPA budget exists, so that row is hidden too.
    TFormDialogPrintDUMA approvedOnly(dm.Con1, false);
    approvedOnly.show();
    EXPECT_EQ(approvedOnly.windowTitle(), QStringLiteral("Dialog Print"));
    EXPECT_EQ(approvedOnly.lbPilihan->text(), QStringLiteral("Pilihan Sumber Dana"));
    QStringList labels, shown;
    for (QLabel* l : approvedOnly.labels) {
        labels << l->text();
        if (l->isVisible())
            shown << l->text();
    }
    EXPECT_EQ(labels, (QStringList{"BOSP Reguler", "BOSP Daerah", "Lainnya", "SiLPA BOSP Reguler"}));
    EXPECT_EQ(shown, (QStringList{"BOSP Reguler", "Lainnya"}));
    EXPECT_FALSE(approvedOnly.cbBOSDaerah->isVisible());
    // The revision comes first, so index 1 picks the original "BOS Reguler", whose id is REG.
    EXPECT_EQ(itemsOf(approvedOnly.cbBOSReguler), (QStringList{"BOS Reguler Revisi Ke 1", "BOS Reguler"}));
    // The rows below an empty one move up.
    EXPECT_LT(approvedOnly.cbLainnya->y(), approvedOnly.cbBOSReguler->y() + 2 * approvedOnly.cbBOSReguler->height());

    approvedOnly.cbBOSReguler->setCurrentIndex(1);
    approvedOnly.btnOK->click();
    EXPECT_EQ(approvedOnly.result(), QDialog::Accepted);
    const DumaPrintChoice c = approvedOnly.choice();
    // Hidden sources return empty ids, and the visible Lainnya returns its only budget, LAIN,
    // without being touched.
    EXPECT_EQ(QStringList({c.bosReguler, c.bosDaerah, c.lainnya, c.silpaBosReguler}),
              (QStringList{"REG", "", "LAIN", ""}));

    TFormDialogPrintDUMA withUnapproved(dm.Con1, true);
    withUnapproved.show();
    EXPECT_TRUE(withUnapproved.cbBOSDaerah->isVisible());
    EXPECT_FALSE(withUnapproved.cbSiLPABOSReguler->isVisible());
    EXPECT_EQ(withUnapproved.choice().bosDaerah, QStringLiteral("DAE"));
    // The dialog is as tall as the rows it keeps.
    EXPECT_LT(approvedOnly.height(), withUnapproved.height());
}

TEST_F(PrintDialogTest, DumaMonthDialogReturnsTheBudgetAndTheMonth)
{
    open(2022);
    approved("REG", 1).insert(dm.Con1);
    BudgetRow().id("DRAFT").source(3).insert(dm.Con1);

    TFormDialogPrintDUMAMonth dialog(dm.Con1, false);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Dialog Print "));
    EXPECT_EQ(itemsOf(dialog.cbSumberDana), QStringList{"BOS Reguler"});
    // The month list holds twelve entries and starts on Januari. Choosing Maret returns period 83,
    // in line with Januari being 81.
    EXPECT_EQ(dialog.cbBulan->count(), 12);
    EXPECT_EQ(dialog.cbBulan->currentText(), QStringLiteral("Januari"));
    dialog.cbBulan->setCurrentIndex(dialog.cbBulan->findText(QStringLiteral("Maret")));
    dialog.btnOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.choice().idAnggaran, QStringLiteral("REG"));
    EXPECT_EQ(dialog.choice().idPeriode, 83);

    TFormDialogPrintDUMAMonth drafts(dm.Con1, true);
    // With true, the unapproved DRAFT of source 3 joins the list as "BOS Daerah" after the
    // approved budget.
    EXPECT_EQ(itemsOf(drafts.cbSumberDana), (QStringList{"BOS Reguler", "BOS Daerah"}));
}

TEST_F(PrintDialogTest, CashBookPeriodDialogReloadsWithBudgetAndDraft)
{
    open(2022);
    approved("REG", 1).insert(dm.Con1);
    approved("DAE", 3).insert(dm.Con1);
    months("REG", "81c 82c 83o");
    months("DAE", "81o");

    TFormDialogPrintBKU dialog(dm.Con1, 11, QStringLiteral("Barang Habis Pakai"));
    // The tester checks the model's signals and structure through every reload below, and fails
    // the test at once on a broken invariant. periodModel() is const, but the tester needs a
    // non-const model.
    QAbstractItemModelTester tester(const_cast<PrintMonthModel*>(&dialog.periodModel()),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Print Barang Habis Pakai"));
    EXPECT_EQ(itemsOf(dialog.cbAnggaran), (QStringList{"BOS Reguler", "BOS Daerah"}));
    EXPECT_EQ(dialog.cbAnggaran->currentIndex(), 0);
    EXPECT_TRUE(dialog.cbDraft->isChecked());
    // With draft checked, the open month 83 is listed with status Draft. The closed months 81 and
    // 82 are listed as Final.
    EXPECT_EQ(periodsOf(dialog.periodModel()), (QStringList{"Januari Final", "Februari Final", "Maret Draft"}));

    dialog.cbDraft->click();
    // Unchecking draft drops the open month and leaves only the closed ones.
    EXPECT_EQ(periodsOf(dialog.periodModel()), (QStringList{"Januari Final", "Februari Final"}));
    dialog.cbPeriode->setCurrentIndex(1);

    // The other budget has no closed month: nothing to choose, and OK says so.
    dialog.cbAnggaran->setCurrentIndex(1);
    EXPECT_TRUE(periodsOf(dialog.periodModel()).isEmpty());
    expectEmptyChoiceWarning(dialog, dialog.btnOK);

    dialog.cbAnggaran->setCurrentIndex(0);
    // Switching the budget reloads the periods, so the period is chosen again after returning to
    // REG. Index 1 is then Februari, period 82.
    dialog.cbPeriode->setCurrentIndex(1);
    dialog.btnOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const PeriodPrintChoice c = dialog.choice();
    EXPECT_EQ(QStringList({c.idAnggaran, QString::number(c.idPeriode), c.status}), (QStringList{"REG", "82", "Final"}));
}

TEST_F(PrintDialogTest, HalfYearReportsFixDraftAndRealisationIgnoresTheBudget)
{
    open(2022);
    approved("REG", 1).insert(dm.Con1);
    months("REG", "81c 82c 83c 84c 85c 86c 87o");

    TFormDialogPrintBKU sptjm(dm.Con1, 14, QStringLiteral("SPTJM"));
    // This dialog forces draft on and disables the checkbox. Six closed months give "Semester 1
    // Final", and open month 87 makes semester 2 a Draft.
    EXPECT_TRUE(sptjm.cbDraft->isChecked());
    EXPECT_FALSE(sptjm.cbDraft->isEnabled());
    EXPECT_TRUE(sptjm.cbAnggaran->isEnabled());
    EXPECT_EQ(periodsOf(sptjm.periodModel()), (QStringList{"Semester 1 Final", "Semester 2 Draft"}));

    TFormDialogPrintBKU realisation(dm.Con1, 15, QStringLiteral("Realisasi"));
    realisation.show();
    // In this dialog the budget and draft controls are both disabled, and the periods carry no
    // status.
    EXPECT_FALSE(realisation.cbAnggaran->isEnabled());
    EXPECT_FALSE(realisation.cbDraft->isEnabled());
    EXPECT_EQ(periodsOf(realisation.periodModel()), (QStringList{"Semester 1 ", "Semester 2 "}));
    realisation.btnOK->click();
    EXPECT_EQ(realisation.result(), QDialog::Accepted);
    // The choice has no budget and no status, and holds the first semester's number 1 as its
    // period.
    EXPECT_TRUE(realisation.choice().idAnggaran.isEmpty());
    EXPECT_EQ(realisation.choice().idPeriode, 1);
    EXPECT_TRUE(realisation.choice().status.isEmpty());
}

TEST_F(PrintDialogTest, RealisasiDialogKeepsEachKindsOwnValue)
{
    open(2022);
    approved("REG", 1).insert(dm.Con1);
    months("REG", "81c 82c 83c 84c 85o");

    TFormDialogPrintRealisasi dialog(dm.Con1, QStringLiteral("Print Laporan Realisasi"));
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Print Laporan Realisasi"));
    EXPECT_EQ(itemsOf(dialog.cbAnggaran), QStringList{"BOS Reguler"});
    EXPECT_EQ(dialog.cbAnggaran->model()->index(0, 1).data().toString(), QStringLiteral("1.500.000"));
    EXPECT_EQ(itemsOf(dialog.cbJenisPeriode), (QStringList{"Semester", "Tahap", "Triwulan", "Bulan"}));
    // Months 81 to 84 are closed and 85 is open, so the first semester contains an open month and
    // is listed as Draft.
    EXPECT_EQ(periodsOf(dialog.periodModel()), QStringList{"Semester 1 Draft"});

    // After removing entries every kind still loads its own periods.
    dialog.keepKinds({QStringLiteral("Tahap"), QStringLiteral("Bulan")});
    EXPECT_EQ(itemsOf(dialog.cbJenisPeriode), (QStringList{"Tahap", "Bulan"}));
    EXPECT_EQ(dialog.periodKind(), PeriodKind::Tranche);
    EXPECT_EQ(periodsOf(dialog.periodModel()), (QStringList{"Tahap 1 Final", "Tahap 2 Draft"}));
    dialog.cbJenisPeriode->setCurrentIndex(1);
    EXPECT_EQ(dialog.periodKind(), PeriodKind::Month);
    EXPECT_EQ(periodsOf(dialog.periodModel()),
              (QStringList{"Januari Final", "Februari Final", "Maret Final", "April Final", "Mei Draft"}));
    dialog.cbDraft->click();
    // Unchecking draft removes the open month Mei, leaving four rows.
    EXPECT_EQ(dialog.periodModel().rowCount(), 4);

    // Index 3 is April, period 84. The choice also carries that month's first and last dates.
    dialog.cbPeriode->setCurrentIndex(3);
    dialog.btnOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const PeriodPrintChoice c = dialog.choice();
    EXPECT_EQ(QStringList({c.idAnggaran, QString::number(c.idPeriode), c.status, c.tanggalStart, c.tanggalEnd}),
              (QStringList{"REG", "84", "Final", "2022-04-01", "2022-04-30"}));
}

TEST_F(PrintDialogTest, RealisasiDialogWithoutBudgetWarnsAndStaysOpen)
{
    open(2022);
    // A budget that was never approved yields an empty budget list and no periods. OK then warns
    // and the dialog stays open.
    BudgetRow().id("DRAFT").source(1).insert(dm.Con1); // never approved
    TFormDialogPrintRealisasi dialog(dm.Con1, QStringLiteral("Print SPTJM"));
    dialog.show();
    EXPECT_EQ(dialog.cbAnggaran->count(), 0);
    EXPECT_EQ(dialog.periodModel().rowCount(), 0);
    expectEmptyChoiceWarning(dialog, dialog.btnOK);
}

} // namespace
