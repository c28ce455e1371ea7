// The spending item dialog on a year file with the template's references: lists chosen through a scripted pick
// runner, months and factors typed, the checks of OK answered by a scripted prompter, and items loaded for editing.
#include "Builders.h"
#include "DbTestSupport.h"
#include "MoneyTestSupport.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "budget/ItemEntry.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "gui/app/ScriptedPrompter.h"
#include "gui/budget/PickListWindow.h"
#include "gui/budget/TFormInputBelanja2021.h"
#include "gui/budget/WorkPaperDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <deque>

namespace {

const QString Stationery = QStringLiteral("hP73eQet25Y15xLXvxUmCQ"); // 06.05.01.
const QString OfficeAccount = QStringLiteral("5.1.02.01.01.0024");
const QString Marker = QStringLiteral("BRG-5.1.02.01.01.0024-0003"); // Spidol Whiteboard, 9,500 (8,000 .. 11,400)
const QColor LightRed(0xFF, 0xC1, 0xC2);

class ItemDialogTest : public TolipTest
{
public:
    // The scripted prompter is installed before any dialog exists, and the previous prompter is
    // kept so TearDown can put it back.
    void SetUp() override
    {
        TolipTest::SetUp();
        m_previous = installPrompter(&m_prompter);
        m_dm.openCon1(makeSchoolYearFile(home(), 2023));
        BudgetRow().active().insert(m_dm.Con1);
        m_session.schoolId = SchoolFixture().sekolahId;
        m_session.budgetYear = 2023;
        m_session.activeYear = 2023;
    }

    void TearDown() override
    {
        // The QPointer is null when no dialog was opened, so deleting its data is harmless.
        delete m_dialog.data();
        installPrompter(m_previous);
        TolipTest::TearDown();
    }

    // A dialog whose lists are answered by typing the next queued text into the filter and pressing Enter.
    TFormInputBelanja2021* open(const ItemEntryValues& values)
    {
        // Each call replaces the previous dialog, so every case of a loop starts from a fresh
        // form.
        delete m_dialog.data();
        m_dialog = new TFormInputBelanja2021(m_dm.Con1, SdBentukPendidikan);
        // The runner records the name of every list that is opened. With the queue empty it
        // rejects the list, which is how a list that opens with nothing queued gets cancelled.
        // Otherwise it types the front text into the filter, drops that text from the queue and
        // presses Enter, and the list's own result decides whether a row was chosen.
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
        return m_dialog;
    }

    static ItemEntryValues newItem()
    {
        // The year matches the session's budget and active year, 2023.
        ItemEntryValues v;
        v.budgetYear = 2023;
        v.idAnggaran = QString::fromLatin1(FixtureBudgetId);
        v.idRefSumberDana = 1;
        return v;
    }

    template <typename T = QWidget> T* child(const char* name)
    {
        // A missing child is flagged by the EXPECT but still comes back as nullptr, so the caller
        // must not rely on it.
        T* w = m_dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    void click(const char* button) { QTest::mouseClick(child<QAbstractButton>(button), Qt::LeftButton); }

    void type(int month, const QStringList& factors)
    {
        // click toggles the box, so it is clicked only when unchecked; clicking a checked month
        // would turn it off.
        if (!m_dialog->monthCheck(month)->isChecked())
            m_dialog->monthCheck(month)->click();
        for (int k = 0; k < factors.size(); ++k) {
            // keyClicks appends to the text, so the edit is cleared first; factor edits are
            // numbered from 1.
            m_dialog->factorEdit(month, k + 1)->clear();
            QTest::keyClicks(m_dialog->factorEdit(month, k + 1), factors[k]);
        }
    }

    // Spidol Whiteboard for the office, 10 in January and 2 × 3 in July, counted in persons.
    void fillMarkers()
    {
        // The picks are used up front first, in the order the three buttons are clicked: activity,
        // account, then goods. At 9,500 a piece, January's 10 gives 95,000 and July's 2 × 3 = 6
        // gives 57,000.
        m_picks = {QStringLiteral("06.05.01."), OfficeAccount, Marker};
        click("beKodePick");
        click("beRekeningPick");
        click("beUraianPick");
        m_dialog->unitCombo()->setEditText(QStringLiteral("Orang"));
        type(1, {QStringLiteral("10")});
        type(7, {QStringLiteral("2"), QStringLiteral("3")});
    }

    // The one prompt the last OK gave, or an empty record.
    PromptRecord onlyPrompt()
    {
        // Exactly one prompt is expected. An empty record is returned otherwise, so front() is
        // never called on an empty list.
        EXPECT_EQ(m_prompter.records().size(), 1u);
        return m_prompter.records().empty() ? PromptRecord() : m_prompter.records().front();
    }

    // A shifted budget (revision 1) whose item was copied from the approved budget; per month of the copy:
    // planned volume, and what the cash book spent on the approved row (volume, amount), at 50,000 a piece.
    QString shiftedItem(const QList<std::array<qint64, 4>>& months)
    {
        // Each entry of months is {month, planned volume, volume spent, amount spent}.
        const QString approved = QString::fromLatin1(FixtureBudgetId);
        const QString shifted = QStringLiteral("AnggaranGeserAAAAAAAAA");
        const QString item = QStringLiteral("ItemGeserAAAAAAAAAAAAA");
        BudgetRow().id(shifted).revision(1).active().insert(m_dm.Con1);
        ItemRow().id(QStringLiteral("ItemLamaAAAAAAAAAAAAAA")).budget(approved).activity(Stationery).insert(m_dm.Con1);
        ItemRow()
            .id(item)
            .budget(shifted)
            .activity(Stationery)
            .uraianText(QStringLiteral("Spidol Whiteboard"))
            .insert(m_dm.Con1);
        // The shifted item points back to the approved item through updater_id and gets the marker
        // goods at 50,000 a piece.
        execTyped(m_dm.Con1,
                  QStringLiteral("update rapbs set updater_id='ItemLamaAAAAAAAAAAAAAA', id_barang=?1, satuan='Buah', "
                                 "harga_satuan=50000 where id_rapbs=?2"),
                  {Marker, item});
        for (const auto& [month, volume, usedVolume, used] : months) {
            // The month is padded to two digits, so month 3 gives "PeriodeLama03AAAAAAAAA".
            const QString source = QStringLiteral("PeriodeLama%1AAAAAAAAA").arg(month, 2, 10, QLatin1Char('0'));
            const QString copy = QStringLiteral("PeriodeGeser%1AAAAAAAA").arg(month, 2, 10, QLatin1Char('0'));
            // Each month gets two rows with the same volume: the source under the approved item
            // and the copy under the shifted item, with period 80 + month.
            for (const auto& [id, owner] :
                 {std::pair{source, QStringLiteral("ItemLamaAAAAAAAAAAAAAA")}, std::pair{copy, item}})
                ItemMonthRow()
                    .id(id)
                    .item(owner)
                    .period(80 + int(month))
                    .volume(volume)
                    .unit("Buah")
                    .unitPrice(rp(50000))
                    .total(rp(50000 * volume))
                    .insert(m_dm.Con1);
            // The first factor is set equal to the volume and the other factors are cleared, so
            // the dialog shows the volume as V1.
            execTyped(m_dm.Con1,
                      QStringLiteral("update rapbs_periode set v1=volume,v2=0,v3=0,v4=0,s1='Buah' where "
                                     "id_rapbs_periode in (?1,?2)"),
                      {source, copy});
            // Only the copy's row matches, and it is pointed at its source, the row the ledger
            // entries are tied to.
            execTyped(m_dm.Con1, QStringLiteral("update rapbs_periode set updater_id=?1 where id_rapbs_periode=?2"),
                      {source, copy});
            // A month with nothing spent gets no ledger row at all.
            if (usedVolume > 0) {
                LedgerRow()
                    .id(QStringLiteral("Kas%1AAAAAAAAAAAAAAAAA").arg(month, 2, 10, QLatin1Char('0')))
                    .budget(approved)
                    .itemMonth(source)
                    .amount(rp(used))
                    .insert(m_dm.Con1);
                execTyped(m_dm.Con1, QStringLiteral("update kas_umum set volume=?1 where id_rapbs_periode=?2"),
                          {usedVolume, source});
            }
        }
        return item;
    }

    ItemEntryValues load(const QString& item)
    {
        // loadItem can return nothing. The failure is recorded, and empty values are returned so
        // the test can still go on.
        std::optional<ItemEntryValues> v = ItemEntryService(m_dm.Con1, m_session).loadItem(item);
        EXPECT_TRUE(v.has_value());
        return v.value_or(ItemEntryValues());
    }

    TDM m_dm;
    WorkPaperSession m_session;
    ScriptedPrompter m_prompter;
    Prompter* m_previous = nullptr;
    QPointer<TFormInputBelanja2021> m_dialog;
    // The texts are consumed front first, one for each list the pick runner answers.
    std::deque<QString> m_picks;
    // Holds the object names of all lists opened, in order, including those the runner rejected.
    QStringList m_opened;
};

} // namespace

TEST_F(ItemDialogTest, NewItemFromTheListsIsSavedWithItsMonths)
{
    open(newItem());
    EXPECT_EQ(m_dialog->windowTitle(), QStringLiteral("Input / Edit Rincian Kertas Kerja"));
    EXPECT_EQ(child<QLabel>("lTotal")->text(), QStringLiteral("Rp. 0"));
    // A factor edit stays disabled while its month is unchecked.
    EXPECT_FALSE(m_dialog->factorEdit(1, 1)->isEnabled()) << "until the month is checked";
    fillMarkers();

    EXPECT_EQ(m_opened, (QStringList{"FormInputBelanjaPopup1", "FormInputBelanjaPopup2", "FormInputBelanjaPopup3"}));
    EXPECT_TRUE(child<QLineEdit>("beKode")->text().startsWith(QStringLiteral("06.05.01. | ")));
    EXPECT_TRUE(child<QLineEdit>("beRekening")->text().startsWith(OfficeAccount + QStringLiteral(" | ")));
    EXPECT_EQ(child<QLineEdit>("edUrutan")->text(), QStringLiteral("001"));
    EXPECT_EQ(m_dialog->descriptionEdit()->text(), QStringLiteral("Spidol Whiteboard"));
    EXPECT_EQ(m_dialog->factorUnitCombo(4)->currentText(), QStringLiteral("Buah")) << "the goods' unit";
    EXPECT_EQ(m_dialog->priceEdit()->value(), rp(9500));
    EXPECT_TRUE(child("pBatas")->isVisible());
    EXPECT_EQ(child<QLabel>("lBatasAtas")->text(), QStringLiteral("\u25B2 11.400"));
    EXPECT_TRUE(m_dialog->factorEdit(1, 1)->isEnabled());

    // January: 10 × 9,500 = 95,000; July: 6 × 9,500 = 57,000.
    EXPECT_EQ(m_dialog->monthTotalLabel(1)->text(), QStringLiteral("Rp. 95.000"));
    EXPECT_EQ(m_dialog->monthTotalLabel(7)->text(), QStringLiteral("Rp. 57.000"));
    EXPECT_EQ(m_dialog->monthTotalLabel(2)->text(), QStringLiteral("Rp. 0"));
    // V1 adds up the first factors of the checked months, 10 + 2 = 12. V2 is July's 3 alone, and
    // the volume is 10 + 6 = 16, for a total of 16 × 9,500 = 152,000.
    EXPECT_EQ(child<QLineEdit>("enV1")->text(), QStringLiteral("12"));
    EXPECT_EQ(child<QLineEdit>("enV2")->text(), QStringLiteral("3"));
    EXPECT_EQ(child<QLineEdit>("edVolume")->text(), QStringLiteral("16"));
    EXPECT_EQ(child<QLabel>("lTotal")->text(), QStringLiteral("Rp. 152.000"));
    // unchecking a month takes it out of every sum at once
    m_dialog->monthCheck(7)->click();
    EXPECT_EQ(child<QLabel>("lTotal")->text(), QStringLiteral("Rp. 95.000"));
    EXPECT_FALSE(m_dialog->factorEdit(7, 1)->isEnabled());
    m_dialog->monthCheck(7)->click();

    // Enter in an edit moves on instead of closing the dialog
    m_dialog->factorEdit(1, 1)->setFocus();
    QTest::keyClick(m_dialog->factorEdit(1, 1), Qt::Key_Return);
    EXPECT_EQ(m_dialog->focusWidget(), m_dialog->factorEdit(1, 2));
    EXPECT_TRUE(m_dialog->isVisible());

    // No prompt at all is expected, so every check of OK must pass for the filled item.
    click("btnOK");
    EXPECT_TRUE(m_prompter.records().empty());
    EXPECT_EQ(m_dialog->result(), int(QDialog::Accepted));

    const QString item = QStringLiteral("ItemBaruAAAAAAAAAAAAAA");
    ItemEntryService(m_dm.Con1, m_session).writeNewItem(item, m_dialog->values());
    // The description is stored with a per-month volume suffix, and V1 and V2 keep the sums 12 and
    // 3. The month rows, below, take period ids 81 and 87 for January and July.
    EXPECT_EQ(queryRowsText(m_dm.Con1, QStringLiteral("select id_ref_kode,kode_rekening,id_barang,urutan,uraian,volume,"
                                                      "satuan,harga_satuan,jumlah,v1,v2,s1,s4 from rapbs")),
              Stationery + QStringLiteral("|5.1.02.01.01.0024|") + Marker +
                  QStringLiteral("|001|Spidol Whiteboard [B1: 10, B7: 6]|16|OR|9500|152000|12|3|Buah|Buah"));
    EXPECT_EQ(queryRowsText(m_dm.Con1, QStringLiteral("select id_periode,volume,satuan,jumlah from rapbs_periode "
                                                      "order by id_periode")),
              QStringLiteral("81|10|Orang|95000\n87|6|Orang|57000"));
}

// Each case reopens a fresh dialog, fills it as valid, and then breaks one thing. Clearing the
// records just before OK leaves only the prompt that OK raised.
TEST_F(ItemDialogTest, OkIsRefusedWithTheFirstFailureAndTheDialogStaysOpen)
{
    const struct
    {
        const char* name;
        std::function<void(ItemDialogTest&)> change;
        QString title;
        QString text;
        std::function<QWidget*(TFormInputBelanja2021&)> focus;
    } cases[] = {
        {"empty V1 of a checked month",
         [](ItemDialogTest& t) {
             // March gets a second factor of 5 but an empty first factor, which is what the check
             // catches.
             t.type(3, {QString(), QStringLiteral("5")});
         },
         QStringLiteral("Validasi Volume Maret"), QStringLiteral("Volume Maret belum diisi !!!"),
         [](TFormInputBelanja2021& d) -> QWidget* { return d.factorEdit(3, 1); }},
        {"unit price above the goods' upper limit",
         [](ItemDialogTest& t) { t.m_dialog->priceEdit()->edit()->setText(QStringLiteral("11401")); },
         QStringLiteral("Validasi Harga Satuan"), QStringLiteral("Harga satuan tidak dapat melebihi batas atas"),
         [](TFormInputBelanja2021& d) -> QWidget* { return d.priceEdit()->edit(); }},
        {"no unit", [](ItemDialogTest& t) { t.m_dialog->unitCombo()->setEditText(QString()); },
         QStringLiteral("Validasi Satuan Item"), QStringLiteral("Satuan Item belum diisi !!!"),
         [](TFormInputBelanja2021& d) -> QWidget* { return d.unitCombo(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(newItem());
        fillMarkers();
        c.change(*this);
        m_prompter.clearRecords();
        click("btnOK");
        const PromptRecord prompt = onlyPrompt();
        EXPECT_EQ(prompt.typeDialog, tdWarning);
        EXPECT_EQ(prompt.caption, QStringLiteral("Peringatan Validasi"));
        EXPECT_EQ(prompt.title, c.title);
        EXPECT_EQ(prompt.text, c.text);
        EXPECT_EQ(prompt.button1, QStringLiteral("OK"));
        EXPECT_TRUE(prompt.button2.isEmpty());
        EXPECT_TRUE(m_dialog->isVisible());
        EXPECT_NE(m_dialog->result(), int(QDialog::Accepted));
        // Besides refusing, OK moves the focus to the widget that failed.
        EXPECT_EQ(m_dialog->focusWidget(), c.focus(*m_dialog));
    }

    // no activity: the activity list opens by itself, and a choice there fills it
    open(newItem());
    // Only the account and the goods are chosen, so the activity stays empty.
    m_picks = {OfficeAccount, Marker};
    click("beRekeningPick");
    click("beUraianPick");
    type(1, {QStringLiteral("10")});
    // This text is queued for the activity list that OK opens by itself.
    m_picks = {QStringLiteral("06.05.01.")};
    m_prompter.clearRecords();
    click("btnOK");
    EXPECT_EQ(onlyPrompt().text, QStringLiteral("Kode Kegiatan belum dipilih !!!"));
    // Popup1, the activity list, is the last list opened. Choosing there also sets the order
    // number to 001.
    EXPECT_EQ(m_opened.value(m_opened.size() - 1), QStringLiteral("FormInputBelanjaPopup1"));
    EXPECT_TRUE(child<QLineEdit>("beKode")->text().startsWith(QStringLiteral("06.05.01. | ")));
    EXPECT_EQ(child<QLineEdit>("edUrutan")->text(), QStringLiteral("001"));
    EXPECT_TRUE(m_dialog->isVisible());

    // a blank item: goods are asked for first, and their list opens
    open(newItem());
    // m_opened is cleared so it holds only what this OK opens. The queue is empty by now, so the
    // runner rejects the goods list.
    m_prompter.clearRecords();
    m_opened.clear();
    click("btnOK");
    EXPECT_EQ(onlyPrompt().text, QStringLiteral("Barang belum dipilih dengan benar, silahkan pilih barang"));
    EXPECT_EQ(onlyPrompt().typeDialog, tdError);
    EXPECT_EQ(m_opened, QStringList{"FormInputBelanjaPopup3"});
}

TEST_F(ItemDialogTest, VolumeAboveTheTotalIsAskedAndYesGoesOn)
{
    // Both answers are tried on a fresh dialog each time.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        open(newItem());
        fillMarkers();
        // With the price at 0 the total is 0, so the volume of 16 exceeds it and the question is
        // asked.
        m_dialog->priceEdit()->edit()->clear(); // a price of 0 passes the lower limit
        m_prompter.clearRecords();
        m_prompter.setNextAnswers({yes});
        click("btnOK");
        const PromptRecord prompt = onlyPrompt();
        EXPECT_EQ(prompt.title, QStringLiteral("Validasi Volume dan Harga"));
        EXPECT_EQ(prompt.text, QStringLiteral("Volume lebih besar dari total harga \rApakah akan dilanjutkan ?"));
        EXPECT_EQ(prompt.button1, QStringLiteral("Ya"));
        EXPECT_EQ(prompt.button2, QStringLiteral("Tidak"));
        // The default button is the second one, "Tidak".
        EXPECT_EQ(prompt.defaultButton, 2);
        // Only "Ya" accepts and closes the dialog; "Tidak" leaves it open and not accepted.
        EXPECT_EQ(m_dialog->result() == QDialog::Accepted, yes);
        EXPECT_EQ(m_dialog->isVisible(), !yes);
    }
}

TEST_F(ItemDialogTest, EditInAShiftedBudgetLocksTheRealisedMonth)
{
    // March planned 8 and all 8 spent; April planned 5, nothing spent yet
    const QString item = shiftedItem({{3, 8, 8, 400000}, {4, 5, 0, 0}});
    open(load(item));

    // A loaded item shows its activity code followed by " - ", where a fresh pick shows " | ".
    EXPECT_TRUE(child<QLineEdit>("beKode")->text().startsWith(QStringLiteral("06.05.01. - ")));
    EXPECT_EQ(m_dialog->descriptionEdit()->text(), QStringLiteral("Spidol Whiteboard"));
    EXPECT_EQ(m_dialog->unitCombo()->currentText(), QStringLiteral("Buah"));
    EXPECT_TRUE(m_dialog->monthCheck(3)->isChecked());
    EXPECT_EQ(m_dialog->factorEdit(3, 1)->text(), QStringLiteral("8"));
    // March has all 8 spent, so its panel is disabled and painted light red; April, with nothing
    // spent, stays white and editable.
    EXPECT_FALSE(m_dialog->monthPanel(3)->isEnabled());
    EXPECT_EQ(m_dialog->monthPanel(3)->palette().color(QPalette::Window), LightRed);
    EXPECT_TRUE(m_dialog->monthPanel(4)->isEnabled());
    EXPECT_TRUE(m_dialog->factorEdit(4, 1)->isEnabled());
    EXPECT_EQ(m_dialog->monthPanel(4)->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_FALSE(m_dialog->monthCheck(5)->isChecked());
    EXPECT_FALSE(m_dialog->priceEdit()->edit()->isEnabled()) << "the price stays in a shifted budget";
    EXPECT_FALSE(child("ckSisa")->isVisible()) << "April is still open";
    // 8 × 50,000 + 5 × 50,000 = 650,000. The 400,000 spent on March is used, and April's 250,000
    // is not.
    EXPECT_EQ(child<QLabel>("lTotal")->text(), QStringLiteral("Rp. 650.000"));
    EXPECT_TRUE(child("lDigunakan")->isVisible());
    EXPECT_EQ(child<QLabel>("lDigunakan")->text(), QStringLiteral("Digunakan : Rp. 400.000"));
    EXPECT_EQ(child<QLabel>("lBelumDigunakan")->text(), QStringLiteral("Belum digunakan : Rp. 250.000"));

    // April at 2 leaves 2 × 50,000 = 100,000 unused.
    m_dialog->factorEdit(4, 1)->setText(QStringLiteral("2"));
    EXPECT_EQ(child<QLabel>("lBelumDigunakan")->text(), QStringLiteral("Belum digunakan : Rp. 100.000"));
    // the locked price lies above the goods' limit, which a locked price does not have to keep
    click("btnOK");
    EXPECT_TRUE(m_prompter.records().empty());
    EXPECT_EQ(m_dialog->result(), int(QDialog::Accepted));
    const ItemEntryValues v = m_dialog->values();
    // months is counted from 0, so index 2 is March and index 3 is April. The locked March keeps
    // its 8 and its disabled state.
    EXPECT_EQ(v.months[2].v, (std::array<qint64, 4>{8, 0, 0, 0}));
    EXPECT_EQ(v.months[3].v, (std::array<qint64, 4>{2, 0, 0, 0}));
    EXPECT_FALSE(v.months[2].panelEnabled);
}

TEST_F(ItemDialogTest, GunakanSisaAnsweredTidakStaysUnchecked)
{
    // all 8 of March spent, for 300,000 of the 400,000 planned
    open(load(shiftedItem({{3, 8, 8, 300000}})));
    // The box shows because March's 8 pieces were all spent for 300,000 of the 400,000 planned,
    // leaving 100,000.
    auto* box = child<QCheckBox>("ckSisa");
    ASSERT_TRUE(box->isVisible());
    EXPECT_FALSE(box->isChecked());
    EXPECT_TRUE(child("beUraianPick")->isHidden()) << "codes and description stay";
    EXPECT_FALSE(m_dialog->unitCombo()->isEnabled());

    // "Tidak" leaves the box unchecked and the total at the planned 400,000.
    m_prompter.setNextAnswers({false});
    box->click();
    const PromptRecord prompt = onlyPrompt();
    EXPECT_EQ(prompt.typeDialog, tdWarning);
    EXPECT_EQ(prompt.caption, GunakanSisaQuestion::Caption);
    EXPECT_EQ(prompt.title, GunakanSisaQuestion::Title);
    EXPECT_EQ(prompt.text, GunakanSisaQuestion::Text);
    EXPECT_EQ(prompt.button2, QStringLiteral("Tidak"));
    EXPECT_EQ(prompt.defaultButton, 2);
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(m_dialog->values().isUseSisa);
    EXPECT_EQ(child<QLabel>("lTotal")->text(), QStringLiteral("Rp. 400.000"));

    // "Ya" through the label: the remainder is released from the total
    m_prompter.clearRecords();
    m_prompter.setNextAnswers({true});
    // Clicking the label asks the same single question as the box does.
    QTest::mouseClick(child("lSisa"), Qt::LeftButton);
    EXPECT_EQ(m_prompter.records().size(), 1u);
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(m_dialog->values().isUseSisa);
    // The released remainder is 400,000 − 300,000 = 100,000, so the total drops to 300,000.
    EXPECT_EQ(m_dialog->values().tempHargaGunakanSisa, rp(100000));
    EXPECT_EQ(child<QLabel>("lTotal")->text(), QStringLiteral("Rp. 300.000"));
}

TEST_F(ItemDialogTest, PickListsFilterWhileTypingAndEnterChooses)
{
    TFormInputBelanjaPopup3 goods(goodsChoices(m_dm.Con1, OfficeAccount));
    // The full row count is taken before any filter, as the baseline for the "s" step.
    const int all = goods.visibleRowCount();
    EXPECT_GE(all, 10);
    const struct
    {
        const char* typed;
        int rows;
    } steps[] = {{"s", -1}, {"spidol", 2}, {"spidol w", 2}, {"26.500", 1}, {"tinta spidol", 1}, {"xyz", 0}};
    for (const auto& s : steps) {
        goods.filterEdit()->clear();
        QTest::keyClicks(goods.filterEdit(), QString::fromLatin1(s.typed));
        if (s.rows >= 0)
            EXPECT_EQ(goods.visibleRowCount(), s.rows) << s.typed;
        else
            EXPECT_LT(goods.visibleRowCount(), all) << s.typed;
    }
    // Enter with no visible rows chooses nothing and does not accept.
    QTest::keyClick(goods.filterEdit(), Qt::Key_Return);
    EXPECT_NE(goods.result(), int(QDialog::Accepted)) << "nothing to choose";
    goods.filterEdit()->clear();
    QTest::keyClicks(goods.filterEdit(), QStringLiteral("SPIDOL"));
    // Down moves from the first of the two matches to the second, Tinta Spidol Whiteboard at
    // 26.500.
    QTest::keyClick(goods.filterEdit(), Qt::Key_Down);
    QTest::keyClick(goods.filterEdit(), Qt::Key_Return);
    EXPECT_EQ(goods.result(), int(QDialog::Accepted));
    // chosenRow is used as an index into a freshly built choice list, so it relies on that list
    // coming back in the same order.
    EXPECT_EQ(goodsChoices(m_dm.Con1, OfficeAccount).value(goods.chosenRow()).namaBarang,
              QStringLiteral("Tinta Spidol Whiteboard"));
    EXPECT_EQ(goods.table()->model()->index(goods.table()->currentIndex().row(), 4).data().toString(),
              QStringLiteral("26.500"));

    // Only visible header sections are collected, so hidden columns do not count.
    auto titles = [](const PickListWindow& list) {
        QStringList t;
        const QHeaderView* header = list.table()->horizontalHeader();
        for (int c = 0; c < header->count(); ++c)
            if (!header->isSectionHidden(c))
                t << list.table()->model()->headerData(c, Qt::Horizontal).toString();
        return t;
    };
    // The activity list titles its columns by year: 2023 shows program columns and 2019 shows BOS
    // standard columns. The account list has a Neraca column for 2020 but not for 2021.
    EXPECT_EQ(titles(TFormInputBelanjaPopup1({}, 2023)), (QStringList{"Kode", "Program", "Sub Program", "Kegiatan"}));
    EXPECT_EQ(titles(TFormInputBelanjaPopup1({}, 2019)),
              (QStringList{"Kode", "Standar", "Komponen BOS", "Sub Komponen"}));
    EXPECT_EQ(titles(TFormInputBelanjaPopup2({}, 2021)), (QStringList{"Kode Rekening", "Uraian"}));
    EXPECT_EQ(titles(TFormInputBelanjaPopup2({}, 2020)), (QStringList{"Kode Rekening", "Uraian", "Neraca"}));
    EXPECT_EQ(titles(TFormInputBelanjaPopup4({})),
              (QStringList{"NUPTK", "Nama", "Jenis\nKelamin", "Masa Kerja\nTahun", "Masa Kerja\nBulan"}));
}
