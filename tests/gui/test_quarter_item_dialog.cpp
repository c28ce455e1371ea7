// The item dialog of budget years up to 2020 on a year file with a small reference set: lists chosen through a
// scripted pick runner, quarters with their own prices and units typed, the checks of OK answered by a scripted
// prompter, "Gunakan Sisa", and an item loaded for editing.
#include "Builders.h"
#include "DbTestSupport.h"
#include "MoneyTestSupport.h"
#include "PlanBuilders.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "budget/QuarterItemEntry.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "gui/app/ScriptedPrompter.h"
#include "gui/budget/PickListWindow.h"
#include "gui/budget/TFormInputBelanja.h"
#include "gui/budget/WorkPaperDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <deque>
#include <functional>

namespace {

// from insertPlanReferences: activity A1, its account with goods G1 (limits 100 .. 1,000)
const QString Activity = QStringLiteral("97.01.01.");
// These are the codes picked from the three lists in fillItem and set directly in filledItem; Item
// is the key under which the tests write and load their own row.
const QString Account = QStringLiteral("5.1.02.99.01");
const QString Goods = QStringLiteral("G1");
const QString Item = QStringLiteral("ItemTriwulanAAAAAAAAAA");

// Each test runs with m_prompter installed, so the dialog's warnings and questions are recorded
// and answered from its queue, and TearDown puts back the prompter that SetUp found.
class QuarterItemDialogTest : public TolipTest
{
public:
    void SetUp() override
    {
        TolipTest::SetUp();
        m_previous = installPrompter(&m_prompter);
    }

    void TearDown() override
    {
        // QPointer turns null once the dialog is destroyed, so this delete does nothing then; the
        // dialog goes before the prompter is swapped back.
        delete m_dialog.data();
        installPrompter(m_previous);
        TolipTest::TearDown();
    }

    // The year file of that year with a budget of 1,000,000 and the references; G1 gets a price and a unit.
    void start(int year, qint64 ceiling = 1000000)
    {
        // a table of cases starts each from a fresh file
        delete m_dialog.data();
        // A case table calls start again on the same fixture, so the connection to the previous
        // year file is closed before the new one opens.
        if (m_dm.Con1.isOpen())
            m_dm.Con1.close();
        m_dm.openCon1(makeSchoolYearFile(home(), year));
        BudgetRow().total(rp(ceiling)).active().insert(m_dm.Con1);
        insertPlanReferences(m_dm.Con1);
        // Runs after insertPlanReferences, which creates G1; the later checks expect this 500 as
        // every quarter's starting price.
        exec(m_dm.Con1,
             QStringLiteral("update ref_acuan_barang set harga_barang=500, satuan='BUAH' where id_barang='G1'"));
        // Budget year and active year are both the year the file was made for.
        m_session.schoolId = SchoolFixture().sekolahId;
        m_session.budgetYear = year;
        m_session.activeYear = year;
        m_year = year;
    }

    // Built anew on each call from the open connection and session, so it always follows the
    // latest start().
    QuarterItemEntryService service() { return QuarterItemEntryService(m_dm.Con1, m_session); }

    QuarterItemValues newItem()
    {
        QuarterItemValues v;
        v.budgetYear = m_year;
        v.idAnggaran = QString::fromLatin1(FixtureBudgetId);
        v.idRefSumberDana = 1;
        // The tests that add other plan items add them before calling newItem or filledItem.
        v.room = service().budgetRoom(v.idAnggaran);
        return v;
    }

    // A dialog whose lists are answered by typing the next queued text into the filter and pressing Enter.
    void open(const QuarterItemValues& values)
    {
        delete m_dialog.data();
        m_dialog = new TFormInputBelanja(m_dm.Con1, SdBentukPendidikan);
        // Runs in place of showing each pick list: the list's object name is logged, an empty
        // queue rejects, otherwise the front text is typed into the filter and Enter picks it, and
        // the list's own result is returned.
        m_dialog->setPickRunner([this](PickListWindow& list) {
            m_opened << list.objectName();
            if (m_picks.empty())
                return int(QDialog::Rejected);
            QTest::keyClicks(list.filterEdit(), m_picks.front());
            m_picks.pop_front();
            QTest::keyClick(list.filterEdit(), Qt::Key_Return);
            return list.result();
        });
        m_dialog->setValues(values);
        m_dialog->show();
    }

    template <typename T = QWidget> T* child(const char* name)
    {
        T* w = m_dialog->findChild<T*>(QString::fromLatin1(name));
        // A missing widget fails the test with its object name.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    void click(const char* button) { QTest::mouseClick(child<QAbstractButton>(button), Qt::LeftButton); }

    void type(int quarter, const QStringList& factors, const QString& price = QString())
    {
        // Factor edits stay disabled until their quarter is checked, so it is checked first, and
        // only when it isn't, since a click would uncheck a checked box.
        if (!m_dialog->quarterCheck(quarter)->isChecked())
            m_dialog->quarterCheck(quarter)->click();
        for (int k = 0; k < factors.size(); ++k) {
            // Factors are numbered from 1; each edit is cleared so the typed text replaces the old
            // value.
            m_dialog->factorEdit(quarter, k + 1)->clear();
            QTest::keyClicks(m_dialog->factorEdit(quarter, k + 1), factors[k]);
        }
        // A null price leaves the price as it was; an empty non-null one, like
        // QString(QLatin1String("")), clears it and types nothing.
        if (!price.isNull()) {
            m_dialog->priceEdit(quarter)->edit()->clear();
            QTest::keyClicks(m_dialog->priceEdit(quarter)->edit(), price);
        }
    }

    // G1 through the lists, counted in packets: quarter 1 10 × 2 days at the goods' 500, quarter 3 5 at 800.
    void fillItem()
    {
        // Queued in the order the pick buttons are clicked below, since the runner takes from the
        // front.
        m_picks = {Activity, Account, Goods};
        click("beKodePick");
        click("beRekeningPick");
        click("beUraianPick");
        m_dialog->unitCombo()->setEditText(QStringLiteral("Paket"));
        // Quarter 1 is 10 × 2 at G1's 500 = 10,000 and quarter 3 is 5 × 800 = 4,000, 14,000
        // together.
        type(1, {QStringLiteral("10"), QStringLiteral("2")});
        m_dialog->factorUnitCombo(1, 2)->setEditText(QStringLiteral("Hari"));
        type(3, {QStringLiteral("5")}, QStringLiteral("800"));
    }

    QList<PromptRecord> prompts() const
    {
        return QList<PromptRecord>(m_prompter.records().begin(), m_prompter.records().end());
    }

    // An item that passes every check, for the tests that start from a loaded or prepared item.
    QuarterItemValues filledItem()
    {
        // Holds the same item fillItem types, so the totals are again 10,000 and 4,000.
        QuarterItemValues v = newItem();
        v.id_ref_kode = QStringLiteral("A1");
        v.ref_kode = Activity;
        v.ref_rekening = Account;
        v.id_barang = Goods;
        v.urutan = QStringLiteral("001");
        v.description = QStringLiteral("Barang");
        v.satuan = QStringLiteral("Paket");
        v.batasBawah = rp(100);
        v.batasAtas = rp(1000);
        ItemQuarter& q1 = v.quarters[0];
        q1.checked = true;
        // The trailing zeros are unused factors; the totals checked later show they don't multiply
        // the amount to zero.
        q1.v = {10, 2, 0, 0};
        q1.s = {QStringLiteral("Buah"), QStringLiteral("Hari"), QStringLiteral("Buah"), QStringLiteral("Buah")};
        q1.unitPrice = rp(500);
        ItemQuarter& q3 = v.quarters[2];
        q3.checked = true;
        q3.v = {5, 0, 0, 0};
        q3.s = {QStringLiteral("Buah"), QStringLiteral("Buah"), QStringLiteral("Buah"), QStringLiteral("Buah")};
        q3.unitPrice = rp(800);
        return v;
    }

    TDM m_dm;
    WorkPaperSession m_session;
    int m_year = 0;
    ScriptedPrompter m_prompter;
    Prompter* m_previous = nullptr;
    QPointer<TFormInputBelanja> m_dialog;
    std::deque<QString> m_picks;
    QStringList m_opened;
};

} // namespace

TEST_F(QuarterItemDialogTest, NewItemThroughTheListsWithTwoQuarters)
{
    start(2020);
    open(newItem());
    EXPECT_EQ(m_dialog->windowTitle(), QStringLiteral("Input / Edit Rincian Kertas Kerja"));
    EXPECT_EQ(m_dialog->quarterCheck(4)->text(), QStringLiteral("Triwulan 4"));
    EXPECT_FALSE(m_dialog->factorEdit(1, 1)->isEnabled()) << "until the quarter is checked";
    fillItem();

    // Each pick button opened its own list, in click order.
    EXPECT_EQ(m_opened, (QStringList{"FormInputBelanjaPopup1", "FormInputBelanjaPopup2", "FormInputBelanjaPopup3"}));
    EXPECT_TRUE(child<QLineEdit>("beKode")->text().startsWith(Activity + QStringLiteral(" | ")));
    EXPECT_EQ(child<QLineEdit>("edUrutan")->text(), QStringLiteral("001"));
    EXPECT_EQ(m_dialog->descriptionEdit()->text(), QStringLiteral("Barang"));
    EXPECT_TRUE(child("pBatas")->isVisible());
    EXPECT_EQ(child<QLabel>("lBatasAtas")->text(), QStringLiteral("\u25B2 1.000"));
    // every quarter starts from the goods' price and unit, also one not checked yet
    EXPECT_EQ(m_dialog->priceEdit(4)->value(), rp(500));
    EXPECT_EQ(m_dialog->factorUnitCombo(4, 1)->currentText(), QStringLiteral("Buah"));

    EXPECT_EQ(m_dialog->quarterTotalLabel(1)->text(), QStringLiteral("Rp. 10.000"));
    EXPECT_EQ(m_dialog->quarterTotalLabel(2)->text(), QStringLiteral("Rp. 0"));
    EXPECT_EQ(m_dialog->quarterTotalLabel(3)->text(), QStringLiteral("Rp. 4.000"));
    // enV1 adds the first factors of the checked quarters, 10 + 5 = 15, while edVolume adds whole
    // quarter volumes, 10 × 2 + 5 = 25.
    EXPECT_EQ(child<QLineEdit>("enV1")->text(), QStringLiteral("15"));
    EXPECT_EQ(child<QLineEdit>("edVolume")->text(), QStringLiteral("25"));
    EXPECT_EQ(child<QLabel>("lTotal")->text(), QStringLiteral("Rp. 14.000"));
    // a quarter's price moves its own amount only
    type(1, {}, QStringLiteral("600"));
    // Quarter 1 becomes 10 × 2 × 600 = 12,000, while quarter 3 keeps 5 × 800.
    EXPECT_EQ(m_dialog->quarterTotalLabel(1)->text(), QStringLiteral("Rp. 12.000"));
    EXPECT_EQ(m_dialog->quarterTotalLabel(3)->text(), QStringLiteral("Rp. 4.000"));
    m_dialog->quarterCheck(3)->click();
    // Unchecking quarter 3 drops its 4,000 from the total and disables its factors; the second
    // click restores it before OK.
    EXPECT_EQ(child<QLabel>("lTotal")->text(), QStringLiteral("Rp. 12.000"));
    EXPECT_FALSE(m_dialog->factorEdit(3, 1)->isEnabled());
    m_dialog->quarterCheck(3)->click();

    click("btnOK");
    // A valid item passes OK with no prompt at all.
    EXPECT_TRUE(m_prompter.records().empty());
    EXPECT_EQ(m_dialog->result(), int(QDialog::Accepted));
    const QuarterItemValues v = m_dialog->values();
    EXPECT_EQ(v.id_barang, Goods);
    EXPECT_EQ(v.satuan, QStringLiteral("Paket"));
    EXPECT_FALSE(v.quarters[1].checked);
    EXPECT_EQ(v.quarters[0].unitPrice, rp(600));
    EXPECT_EQ(v.quarters[2].unitPrice, rp(800));
    // Only checked quarters appear in the summary, each with its factors and their units.
    EXPECT_EQ(quarterSummary(v.quarters), QStringLiteral("Tr1: (10 Buah X 2 Hari),Tr3: (5 Buah)"));

    service().writeNewItem(Item, v);
    // jumlah 16000 is 12,000 + 4,000 after the price change, and volume stays 25.
    EXPECT_EQ(queryRowsText(m_dm.Con1, QStringLiteral("select uraian,volume,satuan,jumlah from rapbs")),
              QStringLiteral("Barang [Tr1: (10 Buah X 2 Hari),Tr3: (5 Buah)]|25|Paket|16000"));
}

TEST_F(QuarterItemDialogTest, OkIsRefusedWithTheFirstFailure)
{
    using Dialog = TFormInputBelanja;
    // Each case starts from the filled item, changes it and lists every prompt OK raises; an empty
    // list means OK accepts.
    const struct
    {
        const char* name;
        int year;
        std::function<void(QuarterItemDialogTest&)> change;
        QStringList texts;                      // every prompt, in order
        QString title;                          // of the first
        std::function<QWidget*(Dialog&)> focus; // nullptr: stays on OK
    } cases[] = {
        {"a quarter's price over the limit comes before anything else",
         2020,
         [](QuarterItemDialogTest& t) {
             t.type(3, {}, QStringLiteral("1001"));
             // The emptied unit never gets a prompt, because the price over the limit is reported
             // first and OK stops there.
             t.m_dialog->unitCombo()->setEditText(QString());
         },
         {QStringLiteral("Harga satuan Triwulan 3 tidak dapat melebihi batas atas (Rp. 1.000)")},
         QStringLiteral("Validasi Harga Satuan Triwulan 3"),
         [](Dialog& d) -> QWidget* { return d.priceEdit(3)->edit(); }},
        {"no quarter: nothing counts as volume",
         2020,
         [](QuarterItemDialogTest& t) {
             t.m_dialog->quarterCheck(1)->click();
             // With both checked quarters gone there is no volume at all, and focus goes to enV1.
             t.m_dialog->quarterCheck(3)->click();
         },
         {QStringLiteral("Volume belum diisi !!!")},
         QStringLiteral("Validasi Volume"),
         [](Dialog& d) -> QWidget* { return d.findChild<QWidget*>(QStringLiteral("enV1")); }},
        {"every failure of the first quarter that fails",
         2020,
         [](QuarterItemDialogTest& t) {
             // Quarter 2 gets an empty first factor, 3 as the second and an empty price; quarter 4
             // is incomplete too, yet only quarter 2's two messages appear, in order, and focus
             // ends on its price.
             t.type(2, {QString(), QStringLiteral("3")}, QString(QLatin1String("")));
             t.type(4, {QString()}, QString(QLatin1String("")));
         },
         {QStringLiteral("Volume Triwulan 2 belum diisi !!!"),
          QStringLiteral("Harga Satuan Triwulan 2 belum diisi !!!")},
         QStringLiteral("Validasi Volume Triwulan 2"),
         [](Dialog& d) -> QWidget* { return d.priceEdit(2)->edit(); }},
        {"BOS Reguler before 2020: the first quarter's share",
         2019,
         [](QuarterItemDialogTest& t) {
             // 51 × 1,000 = 51,000 against 200,000 − 150,000 = 50,000 left of quarter 1; the empty
             // second factor doesn't zero the amount, and 1,000 is at the upper limit, not over
             // it.
             t.type(1, {QStringLiteral("51"), QString()}, QStringLiteral("1000"));
         },
         {QStringLiteral("Penggunaan anggaran triwulan 1 lebih besar dari batas maksimal (Rp. 50.000) !!!")},
         QStringLiteral("Validasi Anggaran"),
         [](Dialog&) -> QWidget* { return nullptr; }},
        {"2020 has no shares: the same item passes",
         2020,
         [](QuarterItemDialogTest& t) {
             // The same 51,000 in quarter 1 is accepted here.
             t.type(1, {QStringLiteral("51"), QString()}, QStringLiteral("1000"));
         },
         {},
         QString(),
         [](Dialog&) -> QWidget* { return nullptr; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // start deletes the previous case's dialog and opens a fresh year file, so the cases share
        // no rows.
        start(c.year);
        // another item takes 150,000 of the first quarter, whose share is 200,000 before 2020
        insertPlanItem(m_dm.Con1, QStringLiteral("LainAAAAAAAAAAAAAAAAAA"), QString::fromLatin1(FixtureBudgetId),
                       QStringLiteral("A1"), Account, {{1, rp(150000)}});
        open(newItem());
        fillItem();
        c.change(*this);
        // Only the prompts raised by OK are compared.
        m_prompter.clearRecords();
        click("btnOK");
        const QList<PromptRecord> shown = prompts();
        QStringList texts;
        for (const PromptRecord& p : shown)
            texts << p.text;
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(m_dialog->result() == QDialog::Accepted, c.texts.isEmpty());
        if (c.texts.isEmpty())
            continue;
        EXPECT_EQ(shown.front().title, c.title);
        EXPECT_EQ(shown.front().caption, QStringLiteral("Peringatan Validasi"));
        EXPECT_EQ(shown.front().button1, QStringLiteral("OK"));
        // A refused OK keeps the dialog open.
        EXPECT_TRUE(m_dialog->isVisible());
        QWidget* focus = c.focus(*m_dialog);
        // When no field is named, focus stays on btnOK, which the mouse click gave it.
        EXPECT_EQ(m_dialog->focusWidget(), focus ? focus : child("btnOK"));
    }
}

TEST_F(QuarterItemDialogTest, PeringatanDanaInAShiftedBudgetAnsweredYaGoesOn)
{
    // Runs once answering Tidak and once Ya.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        start(2020);
        // 990,000 of the ceiling taken by another item: 10,000 left for this one's 14,000
        insertPlanItem(m_dm.Con1, QStringLiteral("LainAAAAAAAAAAAAAAAAAA"), QString::fromLatin1(FixtureBudgetId),
                       QStringLiteral("A1"), Account, {{2, rp(990000)}});
        QuarterItemValues v = filledItem();
        // With idRevisi 1 the overrun of 14,000 against the 10,000 left is put as a Ya/Tidak
        // question.
        v.idRevisi = 1;
        v.room = service().budgetRoom(v.idAnggaran);
        open(v);
        m_prompter.clearRecords();
        // Set after clearing and replacing any answer left over, so OK's question takes this one.
        m_prompter.setNextAnswers({yes});
        click("btnOK");
        ASSERT_EQ(m_prompter.records().size(), 1u);
        const PromptRecord prompt = m_prompter.records().front();
        EXPECT_EQ(prompt.caption, QStringLiteral("Peringatan Dana"));
        EXPECT_EQ(prompt.text, QStringLiteral("Penggunaan anggaran lebih besar dari batas maksimal (Rp. 10.000) !\r\r"
                                              "Apakah akan dilanjut ?"));
        EXPECT_EQ(prompt.button1, QStringLiteral("Ya"));
        EXPECT_EQ(prompt.button2, QStringLiteral("Tidak"));
        // Tidak is the default button, so a plain Enter doesn't go on.
        EXPECT_EQ(prompt.defaultButton, 2);
        EXPECT_EQ(m_dialog->result() == QDialog::Accepted, yes);
        // Ya accepts and closes the dialog; Tidak leaves it open for changes.
        EXPECT_EQ(m_dialog->isVisible(), !yes);
    }
}

TEST_F(QuarterItemDialogTest, GunakanSisaIsRefusedOnceTheLastQuarterIsPlanned)
{
    start(2020);
    // fully realised in a shifted budget: 5 pieces planned and used, 3,000 of 4,000 spent
    for (const int quarter : {4, 3}) {
        SCOPED_TRACE(quarter);
        QuarterItemValues v = filledItem();
        v.quarters[0].checked = false;
        v.quarters[2].checked = false;
        // The single checked quarter is 5 × 800 = 4,000 against the 3,000 used, leaving 1,000.
        ItemQuarter& q = v.quarters[quarter - 1];
        q.checked = true;
        q.v = {5, 0, 0, 0};
        q.unitPrice = rp(800);
        v.isEdit = true;
        v.idRevisi = 1;
        v.tempVolPenggunaan = 5;
        v.tempPenggunaan = rp(3000);
        // open deletes the previous round's dialog; both rounds share one year file, and nothing
        // is written to it.
        open(v);
        auto* box = child<QCheckBox>("ckSisa");
        ASSERT_TRUE(box->isVisible());
        m_prompter.clearRecords();
        // This answer is for the Gunakan Sisa question and replaces any answer the previous round
        // left unused.
        m_prompter.setNextAnswers({true});
        box->click();
        ASSERT_EQ(m_prompter.records().size(), 1u);
        const PromptRecord prompt = m_prompter.records().front();
        if (quarter == 4) {
            EXPECT_EQ(prompt.typeDialog, tdError);
            EXPECT_EQ(prompt.caption, QStringLiteral("Error Pengurangan"));
            EXPECT_EQ(prompt.title, QStringLiteral("Tidak dapat menggunakan sisa"));
            EXPECT_EQ(prompt.text, QStringLiteral("Karena triwulan 4 sudah di anggarkan"));
            // The refusal leaves the box unchecked and the total at the full 4,000.
            EXPECT_FALSE(box->isChecked());
            EXPECT_FALSE(m_dialog->values().isUseSisa);
            EXPECT_EQ(child<QLabel>("lTotal")->text(), QStringLiteral("Rp. 4.000"));
        } else {
            EXPECT_EQ(prompt.title, GunakanSisaQuestion::Title);
            EXPECT_TRUE(box->isChecked());
            EXPECT_TRUE(m_dialog->values().isUseSisa);
            // 1,000 is 4,000 planned − 3,000 used, and the total drops to the 3,000 used.
            EXPECT_EQ(m_dialog->values().tempHargaGunakanSisa, rp(1000));
            EXPECT_EQ(child<QLabel>("lTotal")->text(), QStringLiteral("Rp. 3.000"));
        }
    }
}

TEST_F(QuarterItemDialogTest, AnEditIsLoadedIntoItsQuarters)
{
    // A 2019 year file; the item the service wrote is read back and opened as an edit.
    start(2019);
    service().writeNewItem(Item, filledItem());
    const std::optional<QuarterItemValues> loaded = service().loadItem(Item);
    ASSERT_TRUE(loaded);
    open(*loaded);

    // A loaded activity shows " - " after its code, where a list pick gives " | ".
    EXPECT_TRUE(child<QLineEdit>("beKode")->text().startsWith(Activity + QStringLiteral(" - ")));
    EXPECT_EQ(child<QLineEdit>("edUrutan")->text(), QStringLiteral("001"));
    EXPECT_EQ(m_dialog->descriptionEdit()->text(), QStringLiteral("Barang"));
    EXPECT_EQ(m_dialog->unitCombo()->currentText(), QStringLiteral("Paket"));
    EXPECT_EQ(child<QLabel>("lBatasAtas")->text(), QStringLiteral("\u25B2 1.000"));
    EXPECT_TRUE(m_dialog->quarterCheck(1)->isChecked());
    EXPECT_EQ(m_dialog->factorEdit(1, 1)->text(), QStringLiteral("10"));
    EXPECT_EQ(m_dialog->factorEdit(1, 2)->text(), QStringLiteral("2"));
    EXPECT_EQ(m_dialog->factorUnitCombo(1, 2)->currentText(), QStringLiteral("Hari"));
    EXPECT_FALSE(m_dialog->quarterCheck(2)->isChecked());
    // Unchecked quarter 2 keeps its factors disabled.
    EXPECT_FALSE(m_dialog->factorEdit(2, 1)->isEnabled());
    EXPECT_EQ(m_dialog->priceEdit(3)->value(), rp(800));
    EXPECT_EQ(m_dialog->quarterTotalLabel(3)->text(), QStringLiteral("Rp. 4.000"));
    EXPECT_EQ(child<QLabel>("lTotal")->text(), QStringLiteral("Rp. 14.000"));
    EXPECT_FALSE(child("ckSisa")->isVisible());

    // the first quarter goes, the third stays
    m_dialog->quarterCheck(1)->click();
    click("btnOK");
    EXPECT_TRUE(m_prompter.records().empty());
    ASSERT_EQ(m_dialog->result(), int(QDialog::Accepted));
    service().writeEditedItem(Item, m_dialog->values());
    // Volume 5 and jumlah 4000 are quarter 3 alone, and the summary in uraian lists only Tr3.
    EXPECT_EQ(queryRowsText(m_dm.Con1, QStringLiteral("select uraian,volume,jumlah from rapbs")),
              QStringLiteral("Barang [Tr3: (5 Buah)]|5|4000"));
}
