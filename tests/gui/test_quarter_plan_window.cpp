// The spending plan window of budget years up to 2020: quarters instead of months, the quarter panels, blocks
// by the accounts' `bhp`, and every command reading the budget row again.
#include "Builders.h"
#include "DbTestSupport.h"
#include "GuiTestSupport.h"
#include "MoneyTestSupport.h"
#include "PlanBuilders.h"
#include "SchoolFixture.h"
#include "TestFrame.h"
#include "db/TDM.h"
#include "gui/app/ScriptedPrompter.h"
#include "gui/budget/PlanFooter.h"
#include "gui/budget/PlanModel.h"
#include "gui/budget/TFormBelanja.h"
#include "gui/budget/TFormInputBelanja.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QTreeView>

namespace {

// Fixture for a 2020 school year file with one active budget "REG" of Rp 1,000,000 and two plan
// items under it. Every dialog the window opens is answered by m_answer.
class QuarterPlanWindowTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        // installPrompter hands back the prompter it replaced, and TearDown puts that one back so
        // later tests do not see m_prompter.
        m_previous = installPrompter(&m_prompter);
        m_dm.Con1.open(makeSchoolYearFile(home(), 2020), dbKey(), true);
        insertPlanReferences(m_dm.Con1);
        m_frame.session.sekolah_id = QStringLiteral("SekolahAAAAAAAAAAAAAAA");
        m_frame.session.tahun_anggaran = QStringLiteral("2020");
        m_frame.session.tahun_aktif = QStringLiteral("2020");
        m_frame.session.bentuk_pendidikan = 5;
        // Every budget row already in the file is made inactive first, so the REG row inserted
        // next is the only active one.
        m_dm.Con1.exec(QStringLiteral("update anggaran set is_aktif=0"));
        BudgetRow().id("REG").source(1).revision(0).total(rp(1000000)).active().insert(m_dm.Con1);
        // Q1 holds Rp 100,000 under key 1 and Rp 50,000 under key 3, and Q2 holds Rp 300,000 under
        // key 2. That is Rp 450,000 planned of Rp 1,000,000, which the window shows as Rp 550,000
        // still open.
        insertPlanItem(m_dm.Con1, "Q1", "REG", "A1", "5.1.02.99.03", {{1, rp(100000)}, {3, rp(50000)}}, "001");
        insertPlanItem(m_dm.Con1, "Q2", "REG", "A1", "5.2.02.99.01", {{2, rp(300000)}}, "001");
    }

    void TearDown() override
    {
        // QPointer turns null if the window was already destroyed, and deleting null does nothing,
        // so this holds whether or not the test opened the window.
        delete m_window.data();
        installPrompter(m_previous);
        TolipTest::TearDown();
    }

    void open()
    {
        m_window = new TFormBelanja(m_frame);
        m_window->resize(1200, 700);
        m_window->show();
        // With no m_answer set, every dialog counts as Rejected, so a test that scripts no answer
        // never changes data through a dialog.
        m_window->setDialogRunner([this](QDialog& d) { return m_answer ? m_answer(d) : int(QDialog::Rejected); });
        const int index = m_window->budgetList()->findData(QStringLiteral("REG"));
        // An ASSERT in a helper returns only from open(); the test body goes on unless it checks
        // for fatal failures itself.
        ASSERT_GE(index, 0);
        m_window->chooseBudget(index);
    }

    QString label(const char* name) { return m_window->infoLabel(QString::fromLatin1(name))->text(); }

    TDM m_dm;
    TestFrame m_frame{m_dm};
    ScriptedPrompter m_prompter;
    Prompter* m_previous = nullptr;
    QPointer<TFormBelanja> m_window;
    std::function<int(QDialog&)> m_answer;
};

TEST_F(QuarterPlanWindowTest, QuartersPanelsAndBlocks)
{
    open();
    EXPECT_EQ(m_window->objectName(), "FormBelanja");
    EXPECT_EQ(m_window->budgetList()->currentText(), "BOS Reguler") << "no BOSP before 2023";
    const QAbstractItemModel* model = m_window->grid()->model();
    // Keys are 1-based while the columns start at FirstMonth, so quarter n sits at FirstMonth + n
    // - 1. Q1's key 3 reads at FirstMonth + 2, and Q2's key 2 shows in the footer at FirstMonth +
    // 1. The fifth month column stays hidden.
    EXPECT_EQ(model->headerData(PlanModel::FirstMonth, Qt::Horizontal).toString(), "Triwulan 1");
    EXPECT_EQ(model->headerData(PlanModel::FirstMonth + 3, Qt::Horizontal).toString(), "Triwulan 4");
    EXPECT_FALSE(m_window->grid()->isColumnHidden(PlanModel::FirstMonth + 3));
    EXPECT_TRUE(m_window->grid()->isColumnHidden(PlanModel::FirstMonth + 4));
    const QModelIndex q1 = m_window->planModel()->indexOfItem(QStringLiteral("Q1"));
    EXPECT_EQ(model->data(q1.siblingAtColumn(PlanModel::FirstMonth + 2)).toString(), "Rp 50.000");
    EXPECT_EQ(m_window->findChild<PlanFooter*>()->texts().at(PlanModel::FirstMonth + 1), "Rp. 300.000");

    EXPECT_EQ(label("pInfoTotal"), "Total Anggaran BOS Reguler :\n Rp. 1.000.000");
    EXPECT_EQ(label("pInfoTotalBelum"), "Belum : Rp. 550.000");
    EXPECT_EQ(label("pTW1Caption"), "TW\nI");
    EXPECT_EQ(label("pTW2"), " Rp. 300.000") << "BOS Reguler 2020";
    EXPECT_EQ(m_window->infoLabel(QStringLiteral("pTW2"))->font().pointSize(), 12);
    EXPECT_EQ(m_window->findChild<QWidget*>(QStringLiteral("chartBulan")), nullptr) << "no month bars";
}

TEST_F(QuarterPlanWindowTest, CommandsReadTheBudgetRowAgain)
{
    open();
    ASSERT_TRUE(m_window->selectItem(QStringLiteral("Q1")));
    // given keeps what the window filled the dialog with, before the script changes it, for the
    // checks after sisipClick.
    QuarterItemValues given;
    m_answer = [&given](QDialog& d) {
        auto& dialog = static_cast<TFormInputBelanja&>(d);
        given = dialog.values();
        QuarterItemValues v = given;
        v.description = QStringLiteral("Spidol");
        v.satuan = QStringLiteral("Buah");
        // quarters[3] is the fourth quarter: 10 units at Rp 5,000 make the Rp 50,000 that then
        // shows in months[3] and in pTW4.
        v.quarters[3].checked = true;
        v.quarters[3].unitPrice = Money::fromRupiah(5000);
        v.quarters[3].v = {10, 0, 0, 0};
        dialog.setValues(v);
        return int(QDialog::Accepted);
    };
    m_window->sisipClick();
    EXPECT_TRUE(given.inputWithRef);
    EXPECT_EQ(given.ref_rekening, "5.1.02.99.03");
    EXPECT_EQ(given.room.ceiling, rp(1000000)) << "the budget room goes to the dialog";
    ASSERT_NE(m_window->selectedItem(), nullptr);
    // The new item takes the order code after Q1's "001".
    EXPECT_EQ(m_window->selectedItem()->urutan, "002");
    EXPECT_EQ(m_window->selectedItem()->months[3], rp(50000));
    EXPECT_EQ(label("pTW4"), " Rp. 50.000");

    // The scripted yes is ready for any question hapusClick asks before Q2 goes. Once Q2 is
    // removed, its Rp 300,000 leaves pTW2.
    m_prompter.setNextAnswers({true});
    ASSERT_TRUE(m_window->selectItem(QStringLiteral("Q2")));
    m_window->hapusClick();
    EXPECT_FALSE(m_window->planModel()->indexOfItem(QStringLiteral("Q2")).isValid());
    EXPECT_EQ(label("pTW2"), " Rp. 0");
}

// Not a check: pictures of the window and its item dialog for the documentation (TOLIP_SCREENSHOT_DIR).
TEST_F(QuarterPlanWindowTest, Screenshots)
{
    const QString shots = qEnvironmentVariable("TOLIP_SCREENSHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "TOLIP_SCREENSHOT_DIR not set";
    // Twelve extra items S0 to S11 are added. Odd i go under A1 and even i under A3. Account
    // 5.2.05.99.01 is used when i is a multiple of 3. Keys cycle 1 to 4, amounts are Rp 25,000
    // times i + 1, and order codes run "002" to "013", zero-padded to three digits.
    for (int i = 0; i < 12; ++i)
        insertPlanItem(m_dm.Con1, QStringLiteral("S%1").arg(i), "REG", i % 2 ? "A1" : "A3",
                       i % 3 ? "5.1.02.99.03" : "5.2.05.99.01", {{1 + i % 4, rp(25000 * (i + 1))}},
                       QStringLiteral("%1").arg(i + 2, 3, 10, QLatin1Char('0')));
    // the item the dialog shows, with its factors as the dialog writes them
    m_dm.Con1.exec(QStringLiteral("update rapbs_periode set v1=10, volume=10, harga_satuan=jumlah/10, "
                                  "satuan='Paket', s1='Paket' where id_rapbs='Q1'"));
    m_dm.Con1.exec(QStringLiteral("update rapbs set uraian_text='Spidol papan tulis', volume=20, v1=20, s1='Paket', "
                                  "satuan='Paket' where id_rapbs='Q1'"));
    open();
    m_window->resize(1366, 640);
    m_window->chooseBudget(m_window->budgetList()->currentIndex());
    // The predicate never holds, so this only lets events run for 300 ms before the window is
    // grabbed.
    waitUntil([] { return false; }, 300);
    EXPECT_TRUE(m_window->grab().save(shots + QStringLiteral("/plan-2020.png")));
    ASSERT_TRUE(m_window->selectItem(QStringLiteral("Q1")));
    m_answer = [&shots](QDialog& d) {
        d.show();
        waitUntil([] { return false; }, 300);
        EXPECT_TRUE(d.grab().save(shots + QStringLiteral("/plan-2020-item-dialog.png")));
        // Rejecting after the grab leaves Q1 as it was.
        return int(QDialog::Rejected);
    };
    m_window->ubahClick();
}

} // namespace
