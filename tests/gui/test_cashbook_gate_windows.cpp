// The ledger and months windows against the cash book's gate table (tests/cashbook/CashBookGateTable.h): a
// window offers a command for budget A's March exactly where the table lets the operation through, and where it
// refuses it shows the table's text. The ledger window is reached as in the reported fault: budget B (whose
// March is open) chosen first, then budget A.
#include "../cashbook/CashBookGateTable.h"
#include "GuiTestSupport.h"
#include "MoneyTestSupport.h"
#include "SchoolFixture.h"
#include "TestFrame.h"
#include "TestSupport.h"
#include "db/TDM.h"
#include "gui/app/ScriptedPrompter.h"
#include "gui/cashbook/LedgerBookModel.h"
#include "gui/cashbook/TFormAktivasiBKU.h"
#include "gui/cashbook/TFormBKU.h"
#include "gui/cashbook/TFormDialogTanggal.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace {

using Call = PromptRecord::Call;

class CashBookGateWindowsTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        m_previous = installPrompter(&prompts);
        frame.session.tahun_anggaran = QStringLiteral("2023");
        frame.session.tahun_aktif = QStringLiteral("2023");
        frame.session.pengguna_id = QStringLiteral("PenggunaAAAAAAAAAAAAAA");
        frame.session.bentuk_pendidikan = 5;
    }
    void TearDown() override
    {
        ledger.reset();
        months.reset();
        installPrompter(m_previous);
        TolipTest::TearDown();
    }

    void build(gate::State s)
    {
        ledger.reset();
        months.reset();
        dm.openCon1(makeSchoolYearFile(scratch(QString::number(++m_files)), 2023));
        gate::buildGateState(dm.Con1, s);
        dm.Con1.commitIfOpen();
    }

    static int indexOf(QComboBox* list, const QString& id)
    {
        for (int i = 0; i < list->count(); ++i)
            if (list->itemData(i).toString() == id)
                return i;
        return -1;
    }

    // The ledger window with B chosen, then A; the prompts of choosing A.
    std::vector<PromptRecord> openLedgerOnA()
    {
        prompts.clearRecords();
        ledger = std::make_unique<TFormBKU>(frame);
        ledger->resize(1000, 600);
        ledger->show();
        ledger->chooseBudget(indexOf(ledger->budgetList(), gate::BudgetB));
        EXPECT_TRUE(ledger->hasOpenMonth()) << "B's March is open";
        prompts.clearRecords();
        ledger->chooseBudget(indexOf(ledger->budgetList(), gate::BudgetA));
        return prompts.records();
    }

    void openMonthsOnA()
    {
        months = std::make_unique<TFormAktivasiBKU>(frame);
        months->setProbing(false);
        months->setPauseMs(0);
        months->resize(900, 600);
        months->show();
        months->chooseBudget(indexOf(months->budgetList(), gate::BudgetA));
        ASSERT_EQ(months->budgetList()->currentData().toString(), gate::BudgetA);
    }

    bool ledgerRowShown(const QString& id) const
    {
        for (int r = 0; r < ledger->model(0)->rowCount(); ++r)
            if (const LedgerBookRow* row = ledger->model(0)->rowAt(r); row && row->id_kas_umum == id)
                return true;
        return false;
    }

    ScriptedPrompter prompts;
    Prompter* m_previous = nullptr;
    TDM dm;
    TestFrame frame{dm};
    std::unique_ptr<TFormBKU> ledger;
    std::unique_ptr<TFormAktivasiBKU> months;
    int m_files = 0;
};

} // namespace

TEST_F(CashBookGateWindowsTest, TheWindowsOfferWhatTheTableAllowsAndShowItsTexts)
{
    for (const gate::State s : gate::States) {
        SCOPED_TRACE(gate::stateName(s));
        build(s);

        // The ledger window: entries and deletions go into its month, which must be A's March.
        const std::vector<PromptRecord> shown = openLedgerOnA();
        const bool marchShown = ledger->hasOpenMonth() && ledger->month().idPeriode == gate::March;
        for (const gate::Op o :
             {gate::Op::Spend, gate::Op::TransferTarik, gate::Op::TransferSetor, gate::Op::DeleteRow}) {
            SCOPED_TRACE(gate::opName(o));
            const char* button = o == gate::Op::Spend       ? "RzBitBtn2"
                                 : o == gate::Op::DeleteRow ? "RzBitBtn3"
                                                            : "RzBitBtn1";
            const bool offered = marchShown && ledger->command(QString::fromLatin1(button))->isEnabled() &&
                                 (o != gate::Op::DeleteRow || ledgerRowShown(gate::SpendRow));
            const gate::Expectation e = gate::expected(s, o);
            EXPECT_EQ(offered, e.allowed);
            if (e.allowed)
                continue;
            if (ledger->hasOpenMonth()) {
                // Another month of A is open: the window shows it, never March.
                EXPECT_EQ(ledger->monthLabel()->text(), QStringLiteral("Bulan Report April"));
                EXPECT_TRUE(e.text.endsWith(QStringLiteral("bulan aktif BKU adalah April"))) << e.text.toStdString();
                continue;
            }
            // No month of A open: the window says so with the table's text and offers nothing, whatever B showed.
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].caption, e.caption);
            EXPECT_EQ(shown[0].text, e.text);
            for (const char* name : {"RzBitBtn1", "RzBitBtn2", "RzBitBtn3", "RzBitBtn4"})
                EXPECT_FALSE(ledger->command(QString::fromLatin1(name))->isEnabled()) << name;
            EXPECT_EQ(ledger->model(0)->rowCount(), 0) << "B's rows are gone with B";
            EXPECT_TRUE(ledger->monthLabel()->text().isEmpty());
        }

        // The months window: March's button, its image and its state; "Penerimaan Transfer" and what it shows.
        openMonthsOnA();
        QPushButton* march = months->monthButton(gate::March);
        EXPECT_EQ(march->isEnabled() && !months->hasActiveImage(gate::March),
                  gate::expected(s, gate::Op::Activate).allowed);
        EXPECT_EQ(march->isEnabled() && months->hasActiveImage(gate::March),
                  gate::expected(s, gate::Op::Close).allowed);
        EXPECT_EQ(march->toolTip().startsWith(QStringLiteral("Sudah ditutup")),
                  gate::expected(s, gate::Op::Send).allowed)
            << march->toolTip().toStdString();

        QDate receiptMonth;
        months->setDialogRunner([&receiptMonth](QDialog& d) {
            receiptMonth = dynamic_cast<TFormDialogTanggal&>(d).values().minDate;
            return int(QDialog::Rejected);
        });
        prompts.clearRecords();
        ASSERT_TRUE(months->command(QStringLiteral("cxTr"))->isEnabled());
        months->command(QStringLiteral("cxTr"))->click();
        const gate::Expectation receipt = gate::expected(s, gate::Op::Receipt);
        EXPECT_EQ(receiptMonth == QDate(2023, 3, 1), receipt.allowed) << receiptMonth.toString().toStdString();
        if (!receipt.allowed && !receiptMonth.isValid()) {
            ASSERT_EQ(prompts.records().size(), 1u);
            EXPECT_EQ(prompts.records()[0].caption, receipt.caption);
            EXPECT_EQ(prompts.records()[0].title, receipt.title);
            EXPECT_EQ(prompts.records()[0].text, receipt.text);
        }
    }
}

// A window left on a month that another program closes: the booking refuses with the rule's text, and the window
// follows the file again.
TEST_F(CashBookGateWindowsTest, AStaleLedgerWindowIsRefusedAndFollowsTheFile)
{
    build(gate::State::Open);
    openLedgerOnA();
    ASSERT_TRUE(ledger->hasOpenMonth());
    ledger->setCurrentBook(0);
    for (int r = 0; r < ledger->model(0)->rowCount(); ++r)
        if (ledger->model(0)->rowAt(r)->id_kas_umum == gate::SpendRow)
            ledger->selectRow(r);
    {
        // Another program closes March.
        Database other;
        other.open(dm.Con1.path(), dbKey(), true);
        MonthBook(other, 2023, QStringLiteral("PenggunaAAAAAAAAAAAAAA"))
            .close(gate::BudgetA, gate::March, Money(), Money());
    }
    prompts.clearRecords();
    prompts.setNextAnswers({true});
    ledger->deleteClick();
    ASSERT_FALSE(prompts.records().empty());
    EXPECT_EQ(prompts.records().back().text, QStringLiteral("Belum ada bulan aktif BKU, silahkan buka aktivasi "));
    EXPECT_FALSE(ledger->hasOpenMonth());
    EXPECT_FALSE(ledger->command(QStringLiteral("RzBitBtn3"))->isEnabled());
}
