// The spending plan window with a stand-in frame: the budget list and states, the grid, totals and blocks,
// and adding, editing, deleting and reordering items through its commands with scripted answers.
#include "Builders.h"
#include "DbTestSupport.h"
#include "MoneyTestSupport.h"
#include "PlanBuilders.h"
#include "SchoolFixture.h"
#include "TestFrame.h"
#include "budget/ItemEntry.h"
#include "core/IndonesianFormat.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "gui/app/ScriptedPrompter.h"
#include "gui/budget/PlanFooter.h"
#include "gui/budget/PlanModel.h"
#include "gui/budget/TFormBelanja2021.h"
#include "gui/budget/TFormDetailError.h"
#include "gui/budget/TFormDialogSearch.h"
#include "gui/budget/TFormInputBelanja2021.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>

namespace {

using Call = PromptRecord::Call;

// Each test gets a fresh year file with one active draft budget and three plan items. A window
// opened through open() runs its dialogs through a runner that records each dialog's class name
// and answers with m_answer. Prompts go to m_prompter, which is installed in SetUp and swapped
// back in TearDown.
class PlanWindowTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        // installPrompter hands back the prompter it replaces, and TearDown puts that one back so
        // later tests are not left talking to this fixture's m_prompter.
        m_previous = installPrompter(&m_prompter);
        m_dm.Con1.open(makeSchoolYearFile(home(), 2023), dbKey(), true);
        insertPlanReferences(m_dm.Con1);
        m_frame.session.sekolah_id = QStringLiteral("SekolahAAAAAAAAAAAAAAA");
        m_frame.session.tahun_anggaran = QStringLiteral("2023");
        m_frame.session.tahun_aktif = QStringLiteral("2023");
        m_frame.session.bentuk_pendidikan = 5;
        // the fixture's budget is not shown; a draft of BOS Daerah is
        m_dm.Con1.exec(QStringLiteral("update anggaran set is_aktif=0"));
        BudgetRow().id("DRAFT").source(3).revision(0).total(rp(1000000)).active().insert(m_dm.Con1);
        // I1 and I2 share activity A1 and account 5.1.02.99.03, with sequence numbers 001 and 002,
        // while I3 is on another account. Periods 81 to 92 are the twelve month columns. Traced
        // through the first test: month 81 sums 100.000 + 20.000 = 120.000, period 87 lands in
        // totals().months[6], and period 92 is the last month at 300.000.
        insertPlanItem(m_dm.Con1, "I1", "DRAFT", "A1", "5.1.02.99.03", {{81, rp(100000)}, {87, rp(50000)}}, "001");
        insertPlanItem(m_dm.Con1, "I2", "DRAFT", "A1", "5.1.02.99.03", {{81, rp(20000)}}, "002");
        insertPlanItem(m_dm.Con1, "I3", "DRAFT", "A1", "5.2.02.99.01", {{92, rp(300000)}}, "001");
    }

    void TearDown() override
    {
        // m_window is a QPointer, so this is a null delete when no window was opened or it was
        // already destroyed. The window goes before the prompter is swapped back, so nothing it
        // does while closing reaches a prompter that has left.
        delete m_window.data();
        installPrompter(m_previous);
        TolipTest::TearDown();
    }

    TFormBelanja2021* open()
    {
        // Deleting the previous window lets a test reopen the window without two of them sharing
        // the grid and the connection.
        delete m_window.data();
        m_window = new TFormBelanja2021(m_frame);
        m_window->resize(1200, 700);
        m_window->show();
        // With no m_answer set, every dialog is rejected. A test can still see from m_dialogs that
        // a dialog would have opened.
        m_window->setDialogRunner([this](QDialog& d) {
            m_dialogs.append(d.metaObject()->className());
            return m_answer ? m_answer(d) : int(QDialog::Rejected);
        });
        return m_window;
    }

    void choose(const QString& budgetId)
    {
        const int index = m_window->budgetList()->findData(budgetId);
        ASSERT_GE(index, 0) << budgetId.toStdString();
        m_window->chooseBudget(index);
    }

    // Looks up the label by its object name, such as "pInfoTotal" or "pBlok512r", and returns the
    // text it shows now.
    QString label(const char* name) { return m_window->infoLabel(QString::fromLatin1(name))->text(); }

    QStringList itemIds()
    {
        QStringList ids;
        const QTreeView* grid = m_window->grid();
        // Walks the rows in the order the view shows them, using indexBelow, so the result
        // reflects the grid's display order. Rows for which itemAt gives no item are skipped, so
        // only item rows count.
        for (QModelIndex i = grid->model()->index(0, 0); i.isValid(); i = grid->indexBelow(i))
            if (const PlanItem* item = m_window->planModel()->itemAt(i))
                ids << item->idRapbs;
        return ids;
    }

    void keyRelease(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        // Sends a press and then a release to the widget, so a handler on either event sees the
        // key. The default Ctrl modifier makes Key_F the Ctrl+F search; F3 is sent with
        // NoModifier.
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(target, &release);
    }

    // The dialog filled as a treasurer would: months and their factors at a unit price.
    static ItemEntryValues filled(ItemEntryValues v, const Money& price, std::initializer_list<std::pair<int, qint64>> months)
    {
        // The dialog's other values are passed through unchanged. In the edit and add tests that
        // keeps the reference fields the window filled in, such as the activity and account.
        v.description = QStringLiteral("Kertas HVS");
        v.satuan = QStringLiteral("Rim");
        v.unitPrice = price;
        // Every month is cleared first, so only the listed months end up checked, whatever the
        // dialog started with.
        for (ItemMonth& m : v.months) {
            m.checked = false;
            m.v = {};
        }
        for (const auto& [month, volume] : months) {
            // Month numbers are 1-based, so month 2 goes to months[1]. The volume goes in the
            // first of the four factors and the other three are zero. For example, {2, 10} and {8,
            // 4} at 45.000 give 14 × 45.000 = 630.000.
            v.months[month - 1].checked = true;
            v.months[month - 1].v = {volume, 0, 0, 0};
        }
        return v;
    }

    // m_dm must be declared before m_frame, because m_frame{m_dm} is built in declaration order
    // and binds to it.
    TDM m_dm;
    TestFrame m_frame{m_dm};
    ScriptedPrompter m_prompter;
    Prompter* m_previous = nullptr;
    QPointer<TFormBelanja2021> m_window;
    QStringList m_dialogs;
    std::function<int(QDialog&)> m_answer;
};

TEST_F(PlanWindowTest, ChoosingABudgetShowsItsPlanTotalsAndState)
{
    open();
    EXPECT_EQ(m_window->windowTitle(), "Kertas Kerja");
    // Before a budget is chosen, both of these buttons stay disabled.
    EXPECT_FALSE(m_window->button("RzBitBtn6")->isEnabled()) << "nothing chosen yet";
    EXPECT_FALSE(m_window->button("RzBitBtn8")->isEnabled());
    ASSERT_EQ(m_window->budgetList()->count(), 1);
    EXPECT_EQ(m_window->budgetList()->itemText(0), "BOSP Daerah");

    choose("DRAFT");
    // After choosing the draft, the header colour marks a plan that is neither submitted nor
    // rejected. The submitted and rejected tests expect other colours.
    EXPECT_EQ(m_window->header()->palette().color(QPalette::Window).name(), "#e1ffe1");
    for (const char* name : {"RzBitBtn1", "RzBitBtn6", "RzBitBtn2", "RzBitBtn3", "RzBitBtn4", "RzBitBtn5", "RzBitBtn8"})
        EXPECT_TRUE(m_window->button(QLatin1String(name))->isEnabled()) << name;
    EXPECT_FALSE(m_window->button("RzBitBtn7")->isVisible());
    EXPECT_EQ(itemIds(), (QStringList{"I1", "I2", "I3"})) << "activity, account, then sequence number";
    // The draft has revision 0, so the column stays hidden. In the shift test, the revision-1
    // budget shows it.
    EXPECT_TRUE(m_window->grid()->isColumnHidden(PlanModel::Penggunaan)) << "first version";
    EXPECT_FALSE(m_window->blockStrip()->isVisible());
    // Traced: the planned amount is 100.000 + 50.000 + 20.000 + 300.000 = 470.000, and what is
    // left is 1.000.000 − 470.000 = 530.000.
    EXPECT_EQ(label("pInfoTotal"), "Total Anggaran BOSP Daerah :\n Rp. 1.000.000");
    EXPECT_EQ(label("pInfoReal"), "Dianggarkan :\n Rp. 470.000");
    EXPECT_EQ(label("pInfoTotalBelum"), "Belum : Rp. 530.000");
    const QStringList footer = m_window->findChild<PlanFooter*>()->texts();
    EXPECT_EQ(footer.at(PlanModel::Jumlah), "Rp. 470.000");
    EXPECT_EQ(footer.at(PlanModel::FirstMonth), "Rp. 120.000");
    EXPECT_EQ(footer.at(PlanModel::LastMonth), "Rp. 300.000");
    EXPECT_EQ(m_window->totals().months[6], rp(50000));
    // the main window's smallest size leaves about 620 × 300 to a window
    EXPECT_LE(m_window->minimumSizeHint().width(), 620);
    EXPECT_LE(m_window->minimumSizeHint().height(), 300);
}

TEST_F(PlanWindowTest, ASubmittedPlanIsReadOnlyButSearchable)
{
    // Setting only a submission date makes the draft submitted but not rejected. Read-only then
    // means the edit button is disabled while RzBitBtn8 stays enabled.
    m_dm.Con1.exec(QStringLiteral("update anggaran set tanggal_pengajuan='2023-02-01' where id_anggaran='DRAFT'"));
    m_dm.Con1.exec(QStringLiteral("update rapbs set uraian='Kertas HVS' where id_rapbs in ('I1','I3')"));
    open();
    choose("DRAFT");
    EXPECT_EQ(m_window->header()->palette().color(QPalette::Window).name(), "#fff4f4");
    EXPECT_FALSE(m_window->button("RzBitBtn6")->isEnabled());
    EXPECT_TRUE(m_window->button("RzBitBtn8")->isEnabled());

    QWidget* grid = m_window->grid();
    // Ctrl+I, Ctrl+N and Ctrl+E must open no dialog at all. m_dialogs staying empty proves the
    // runner was never called.
    for (const int key : {Qt::Key_I, Qt::Key_N, Qt::Key_E})
        keyRelease(grid, key);
    EXPECT_TRUE(m_dialogs.isEmpty()) << "no item dialog in a submitted plan";

    m_answer = [](QDialog& d) {
        // The lowercase "hvs" still finds "Kertas HVS", so the search ignores case. The first
        // match in grid order is I1.
        static_cast<TFormDialogSearch&>(d).RzEdit1->setText(QStringLiteral("hvs"));
        return int(QDialog::Accepted);
    };
    keyRelease(grid, Qt::Key_F);
    EXPECT_EQ(m_dialogs, QStringList{"TFormDialogSearch"});
    ASSERT_NE(m_window->selectedItem(), nullptr);
    EXPECT_EQ(m_window->selectedItem()->idRapbs, "I1");
    // F3 repeats the last search from the selected row. From I1 it moves to I3, and from I3, the
    // last match, the selection stays put.
    keyRelease(grid, Qt::Key_F3, Qt::NoModifier);
    EXPECT_EQ(m_window->selectedItem()->idRapbs, "I3");
    keyRelease(grid, Qt::Key_F3, Qt::NoModifier);
    EXPECT_EQ(m_window->selectedItem()->idRapbs, "I3") << "no wrap-around";
}

TEST_F(PlanWindowTest, AddingAnItemWritesItAndShowsItSelected)
{
    open();
    choose("DRAFT");
    // The window takes the reference fields of the new item from the selected row I2: activity A1,
    // its account, the budget and its fund source 3. The checks on `given` confirm this.
    ASSERT_TRUE(m_window->selectItem("I2"));
    ItemEntryValues given;
    m_answer = [&given](QDialog& d) {
        auto& dialog = static_cast<TFormInputBelanja2021&>(d);
        given = dialog.values();
        dialog.setValues(filled(given, rp(45000), {{2, 10}, {8, 4}}));
        return int(QDialog::Accepted);
    };
    m_window->sisipClick();
    ASSERT_EQ(m_dialogs, QStringList{"TFormInputBelanja2021"});
    EXPECT_TRUE(given.inputWithRef);
    EXPECT_EQ(given.id_ref_kode, "A1");
    EXPECT_EQ(given.ref_rekening, "5.1.02.99.03");
    EXPECT_EQ(given.idAnggaran, "DRAFT");
    EXPECT_EQ(given.idRefSumberDana, 3);

    const PlanItem* added = m_window->selectedItem();
    ASSERT_NE(added, nullptr);
    // The description gets each checked month and its volume appended as "[B2: 10, B8: 4]". The
    // amount is 45.000 × (10 + 4) = 630.000, and the sequence number 003 follows 001 and 002 on
    // that account.
    EXPECT_EQ(added->uraian, "Kertas HVS [B2: 10, B8: 4]");
    EXPECT_EQ(added->urutan, "003");
    EXPECT_EQ(added->jumlah, rp(630000));
    EXPECT_EQ(itemIds().size(), 4);
    // The new planned total is 470.000 + 630.000 = 1.100.000, which is 100.000 over the 1.000.000
    // budget. The window shows that as a negative remainder rather than refusing the item.
    EXPECT_EQ(label("pInfoTotalBelum"), "Belum : Rp. -100.000");

    // Cancelling writes nothing.
    m_answer = [](QDialog&) { return int(QDialog::Rejected); };
    // tambahClick opens the same item dialog. A rejected answer leaves the four rows as they were.
    m_window->tambahClick();
    EXPECT_EQ(itemIds().size(), 4);
}

TEST_F(PlanWindowTest, EditingAnItemUpdatesItsRowInPlace)
{
    open();
    choose("DRAFT");
    ASSERT_TRUE(m_window->selectItem("I2"));
    int resets = 0;
    // Counts model resets, so the test can tell an in-place row update from a full rebuild of the
    // grid.
    QObject::connect(m_window->planModel(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    m_answer = [](QDialog& d) {
        auto& dialog = static_cast<TFormInputBelanja2021&>(d);
        dialog.setValues(filled(dialog.values(), rp(25000), {{1, 2}, {12, 1}}));
        return int(QDialog::Accepted);
    };
    m_window->ubahClick();
    EXPECT_EQ(resets, 0) << "one item changed, the grid is not rebuilt";
    const PlanItem* edited = m_window->selectedItem();
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(edited->idRapbs, "I2");
    // I2 becomes 25.000 × (2 + 1) = 75.000. The planned total goes from 470.000 − 20.000 + 75.000
    // = 525.000. The first month becomes I1's 100.000 plus 2 × 25.000, which is 150.000.
    EXPECT_EQ(edited->jumlah, rp(75000));
    EXPECT_EQ(label("pInfoReal"), "Dianggarkan :\n Rp. 525.000");
    EXPECT_EQ(m_window->findChild<PlanFooter*>()->texts().at(PlanModel::FirstMonth), "Rp. 150.000");

    // What the window shows after the edit is what a fresh read shows.
    const PlanTotals shown = m_window->totals();
    // refresh() re-reads from the database, and its totals must equal the ones patched in after
    // the edit. The selection on I2 must also survive the reload.
    m_window->refresh();
    EXPECT_EQ(m_window->totals().planned, shown.planned);
    EXPECT_EQ(m_window->totals().months, shown.months);
    EXPECT_EQ(m_window->selectedItem()->idRapbs, "I2");

    // Without a selected row the window asks for one.
    m_window->grid()->setCurrentIndex(QModelIndex());
    m_window->ubahClick();
    ASSERT_FALSE(m_prompter.records().empty());
    EXPECT_EQ(m_prompter.records().back().title, "Silahkan pilih record");
}

TEST_F(PlanWindowTest, DeletingAsksAndRefusesACopyWithSpending)
{
    open();
    choose("DRAFT");
    ASSERT_TRUE(m_window->selectItem("I2"));
    // The scripted prompter answers the confirmation with false. Its record shows the caption, the
    // title with the item id, and default button 2.
    m_prompter.setNextAnswers({false});
    m_window->hapusClick();
    EXPECT_EQ(itemIds().size(), 3) << "answered Tidak";
    ASSERT_EQ(m_prompter.records().size(), 1u);
    EXPECT_EQ(m_prompter.records().at(0).caption, "Hapus Belanja");
    EXPECT_EQ(m_prompter.records().at(0).title, "Hapus Uraian : I2 ?");
    EXPECT_EQ(m_prompter.records().at(0).defaultButton, 2);

    m_prompter.setNextAnswers({true});
    m_window->hapusClick();
    EXPECT_EQ(itemIds(), (QStringList{"I1", "I3"}));
    // After I2 is removed, I1, the row above it, becomes current. The planned total drops by I2's
    // 20.000 to 450.000.
    EXPECT_EQ(m_window->selectedItem()->idRapbs, "I1") << "the row above takes the focus";
    EXPECT_EQ(label("pInfoReal"), "Dianggarkan :\n Rp. 450.000");

    // A shift's copy of an item that has spending under the approved version stays.
    m_dm.Con1.exec(QStringLiteral("update anggaran set is_aktif=0, tanggal_pengajuan='2023-01-02', "
                                  "tanggal_pengesahan='2023-01-03' where id_anggaran='DRAFT'"));
    BudgetRow().id("SHIFT").source(3).revision(1).total(rp(1000000)).active().updater("DRAFT").insert(m_dm.Con1);
    insertPlanItem(m_dm.Con1, "C1", "SHIFT", "A1", "5.1.02.99.03", {{81, rp(100000)}});
    m_dm.Con1.exec(QStringLiteral("update rapbs set updater_id='I1' where id_rapbs='C1'"));
    m_dm.Con1.exec(QStringLiteral("update rapbs_periode set updater_id='I1m81' where id_rapbs_periode='C1m81'"));
    // Ledger row K1 spends against I1's month 81 under DRAFT. Because of that spending, the window
    // refuses to delete the linked copy C1 with an error prompt, and C1 stays.
    LedgerRow().id("K1").budget("DRAFT").itemMonth("I1m81").code(4).amount(rp(5000)).uraian("x").insert(m_dm.Con1);
    // SHIFT was inserted after the window was built, so refresh() reloads the budget list before
    // choose() can find it.
    m_window->refresh();
    choose("SHIFT");
    ASSERT_TRUE(m_window->selectItem("C1"));
    // The earlier deletion prompts are cleared, so the next check counts only the prompt from
    // deleting C1.
    m_prompter.clearRecords();
    m_window->hapusClick();
    ASSERT_EQ(m_prompter.records().size(), 1u);
    EXPECT_EQ(m_prompter.records().at(0).caption, "DUMA Error");
    EXPECT_EQ(m_prompter.records().at(0).typeDialog, tdError);
    EXPECT_EQ(itemIds(), QStringList{"C1"});
}

TEST_F(PlanWindowTest, ReorderingNeedsAChosenRowAndKeepsItSelected)
{
    open();
    choose("DRAFT");
    // With no row selected, moving up leaves the order and the sequence numbers untouched.
    m_window->urutKeatasClick(); // no row clicked yet: only the focus moves
    EXPECT_EQ(itemIds(), (QStringList{"I1", "I2", "I3"}));

    ASSERT_TRUE(m_window->selectItem("I2"));
    m_window->urutKeatasClick();
    EXPECT_EQ(itemIds(), (QStringList{"I2", "I1", "I3"}));
    EXPECT_EQ(m_window->selectedItem()->idRapbs, "I2");
    // Moving up swaps sequence numbers, so I2 takes 001 and stays selected.
    EXPECT_EQ(m_window->selectedItem()->urutan, "001");
    m_window->urutKeatasClick(); // already first
    m_window->urutKebawahClick();
    EXPECT_EQ(itemIds(), (QStringList{"I1", "I2", "I3"}));
    // Moving down stops at the last item of the same account. I3 is on another account, so it is
    // not swapped with I2.
    m_window->urutKebawahClick(); // last of its account: I3 has another account
    EXPECT_EQ(itemIds(), (QStringList{"I1", "I2", "I3"}));
}

TEST_F(PlanWindowTest, AShiftShowsSpentAmountsAndBlocks)
{
    // DRAFT is made an approved original and SHIFT its active revision, so the window shows the
    // block strip comparing the two versions.
    m_dm.Con1.exec(QStringLiteral("update anggaran set is_aktif=0, tanggal_pengajuan='2023-01-02', "
                                  "tanggal_pengesahan='2023-01-03' where id_anggaran='DRAFT'"));
    BudgetRow().id("SHIFT").source(3).revision(1).total(rp(1000000)).active().updater("DRAFT").insert(m_dm.Con1);
    insertPlanItem(m_dm.Con1, "C1", "SHIFT", "A1", "5.1.02.99.03", {{81, rp(100000)}});
    insertPlanItem(m_dm.Con1, "C3", "SHIFT", "A1", "5.2.02.99.01", {{92, rp(300000)}});
    open();
    choose("SHIFT");
    EXPECT_TRUE(m_window->blockStrip()->isVisible());
    EXPECT_FALSE(m_window->grid()->isColumnHidden(PlanModel::Penggunaan));
    // Summed per block: the original's 5.1.02 items are I1 150.000 + I2 20.000 = 170.000, and the
    // revision's C1 is 100.000. The 5.2.02 block holds 300.000 in the revision. The block labelled
    // 525 has no items, so it shows 0.
    EXPECT_EQ(label("pBlok512o"), "Awal  : Rp. 170.000");
    EXPECT_EQ(label("pBlok512r"), "Revisi : Rp. 100.000");
    EXPECT_EQ(label("pBlok522r"), "Revisi : Rp. 300.000");
    EXPECT_EQ(label("pBlok525o"), "Awal  : Rp. 0");
    const auto colour = [this](const char* name) {
        return m_window->infoLabel(QString::fromLatin1(name))->palette().color(QPalette::Window).name();
    };
    // In block 512 the revised sum, 100.000, is below the original's 170.000. In block 522 the two
    // sums are equal at 300.000. The two captions are expected in different colours.
    EXPECT_EQ(colour("pBlokCaption512"), "#ffc1c2");
    EXPECT_EQ(colour("pBlokCaption522"), "#e3f2fc");

    // An edit moves its block's sum as a fresh read would: twice the volume at the shift's fixed unit price.
    ASSERT_TRUE(m_window->selectItem("C1"));
    Money price;
    m_answer = [&price](QDialog& d) {
        auto& dialog = static_cast<TFormInputBelanja2021&>(d);
        // The unit price is read back from the dialog rather than assumed. Setting two units in
        // month 1 must then move the block to twice that price.
        price = dialog.values().unitPrice;
        dialog.setValues(filled(dialog.values(), price, {{1, 2}}));
        return int(QDialog::Accepted);
    };
    m_window->ubahClick();
    const QString doubled = "Revisi : Rp. " + IndonesianFormat::formatWholeRupiah(price * 2);
    // Guards against the doubled amount happening to equal the old 100.000, which would let the
    // next check pass without any change.
    EXPECT_NE(doubled, "Revisi : Rp. 100.000");
    EXPECT_EQ(label("pBlok512r"), doubled);
    EXPECT_EQ(colour("pBlokCaption512"), "#ffc1c2");
    m_window->refresh();
    EXPECT_EQ(label("pBlok512r"), doubled);
}

TEST_F(PlanWindowTest, ARejectedPlanBlinksAndCanBeCorrected)
{
    // A plan with submission and approval dates plus a rejection reason counts as rejected. It
    // shows RzBitBtn7, takes its own header colour, and stays editable.
    m_dm.Con1.exec(QStringLiteral("update anggaran set tanggal_pengajuan='2023-02-01', tanggal_pengesahan='2023-02-02', "
                                  "alasan_penolakan='Harga kertas terlalu tinggi' where id_anggaran='DRAFT'"));
    open();
    choose("DRAFT");
    QAbstractButton* rejected = m_window->button("RzBitBtn7");
    EXPECT_TRUE(rejected->isVisible());
    EXPECT_EQ(m_window->header()->palette().color(QPalette::Window).name(), "#d6bfff");
    EXPECT_TRUE(m_window->button("RzBitBtn6")->isEnabled()) << "a rejected plan is editable";
    const QString first = rejected->text();
    // After waiting a little over a second, the button text must have changed. It alternates
    // between the two captions listed below.
    QTest::qWait(1100);
    EXPECT_NE(rejected->text(), first);
    EXPECT_TRUE(QStringList({"Kertas Kerja Anda Ditolak!", "Info Revisi Klik Disini!"}).contains(first));

    QString reason;
    m_answer = [&reason](QDialog& d) {
        reason = static_cast<TFormDetailError&>(d).memo()->toPlainText();
        return int(QDialog::Accepted);
    };
    const QString saved = home() + QStringLiteral("/koreksi");
    // The save chooser is replaced, so no file dialog opens. The window adds ".rtf" to the path it
    // returns, which is why the file is opened as saved + ".rtf".
    m_window->setSaveChooser([&saved](const QString& title, const QString&) {
        EXPECT_EQ(title, "Simpan File Koreksi Kertas Kerja");
        return saved;
    });
    m_window->ditolakClick();
    EXPECT_EQ(reason, "Harga kertas terlalu tinggi");
    // ifnull turns each cleared date into '-', so "--" means the correction cleared both the
    // submission and the approval date.
    EXPECT_EQ(firstValue(m_dm.Con1, "select ifnull(tanggal_pengajuan,'-') || ifnull(tanggal_pengesahan,'-') "
                                    "from anggaran where id_anggaran='DRAFT'"),
              "--");
    QFile file(saved + QStringLiteral(".rtf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("Harga kertas terlalu tinggi"));
    EXPECT_TRUE(m_window->button("RzBitBtn6")->isEnabled()) << "still editable after the correction";
}

} // namespace
