// The persons-in-charge window and its dialog, with a stand-in frame and scripted answers.
#include "Builders.h"
#include "DbTestSupport.h"
#include "SchoolFixture.h"
#include "TestFrame.h"
#include "budget/PersonsInCharge.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "gui/app/ScriptedPrompter.h"
#include "gui/budget/PenjabBudgetModel.h"
#include "gui/budget/TFormDialogPenjab.h"
#include "gui/budget/TFormPenjab.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTimer>

namespace {

using Call = PromptRecord::Call;

// The exact warning the window must ask when the end month of a period changes.
const QString kChangeText =
    QStringLiteral("Perubahan bulan akan berpengaruh pada penangung jawab kertas kerja dan bku, dan harus menentukan "
                   "ulang yang bertanda tangan pada kertas kerja, apakah akan dilajutkan ?");

// Opens a 2023 year file whose single period of persons in charge runs the whole year, with all
// three names filled in.
class PenjabWindowTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        m_previous = installPrompter(&m_prompter);
        m_dm.Con1.open(makeSchoolYearFile(home(), 2023), dbKey(), true);
        // the fixture's single period, complete
        m_dm.Con1.exec(QStringLiteral("update sekolah_penjab set komite='Komite', tanggal_mulai='2023-01-01', "
                                      "tanggal_selesai='2023-12-31'"));
        // addSecondPeriod binds this school id both as the new row's school and as its updater.
        m_frame.session.sekolah_id = QStringLiteral("SekolahAAAAAAAAAAAAAAA");
        m_frame.session.tahun_anggaran = QStringLiteral("2023");
        m_frame.session.tahun_aktif = QStringLiteral("2023");
    }

    void TearDown() override
    {
        delete m_window.data();
        installPrompter(m_previous);
        TolipTest::TearDown();
    }

    TFormPenjab* open()
    {
        // Deleting any earlier window lets one test open the window again, as the per-case loop
        // below does.
        delete m_window.data();
        m_window = new TFormPenjab(m_frame);
        m_window->show();
        return m_window;
    }

    // A missing child is reported with its name, but the test goes on and gets nullptr back.
    template <typename T = QWidget> T* child(const char* name)
    {
        T* w = m_window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // The tab bar always holds 12 tabs; only the visible ones stand for periods, so only those are
    // listed.
    QStringList visibleTabs()
    {
        auto* tabs = child<QTabBar>("pgControl");
        QStringList list;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i))
                list << tabs->tabText(i);
        return list;
    }

    // Sends key presses only, with key 0 for ordinary characters, so the edit goes by the event's
    // text as typed input does.
    static void type(QWidget* target, const QString& text)
    {
        for (const QChar c : text) {
            // backspace comes with its key and the text "\b", as a keyboard sends it
            const int key = c == QLatin1Char('\b') ? int(Qt::Key_Backspace) : 0;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &press);
        }
    }

    // Splits the year in two: the fixture's period now ends on 30 June and a second one, with its
    // own three names, runs from 1 July. ?1 fills both sekolah_id and updater_id, and ?2 fills
    // both create_date and last_update.
    void addSecondPeriod()
    {
        m_dm.Con1.exec(QStringLiteral("update sekolah_penjab set tanggal_selesai='2023-06-30'"));
        Statement st(m_dm.Con1, QStringLiteral("insert into sekolah_penjab (id_penjab, sekolah_id, tanggal_mulai, "
                                               "tanggal_selesai, ks, bendahara, komite, soft_delete, create_date, "
                                               "last_update, updater_id) values ('JulAAAAAAAAAAAAAAAAAAA', ?1, "
                                               "'2023-07-01', '2023-12-31', 'Ani', 'Budi', 'Citra', 0, ?2, ?2, ?1)"));
        st.bind(1, m_frame.session.sekolah_id).bind(2, QStringLiteral("2023-01-01"));
        st.execute();
    }

    TDM m_dm;
    TestFrame m_frame{m_dm};
    ScriptedPrompter m_prompter;
    Prompter* m_previous = nullptr;
    QPointer<TFormPenjab> m_window;
};

TEST_F(PenjabWindowTest, ControlsNamesAndHints)
{
    open();
    EXPECT_EQ(m_window->objectName(), "FormPenjab");
    EXPECT_EQ(m_window->windowTitle(), "Penganggung Jawab");
    bool heading = false;
    for (QLabel* l : m_window->findChildren<QLabel*>())
        heading |= l->text() == QLatin1String("Penanggung Jawab");
    EXPECT_TRUE(heading);
    // Twelve tabs exist but only the full-year one is visible.
    EXPECT_EQ(child<QTabBar>("pgControl")->count(), 12);
    EXPECT_EQ(visibleTabs(), QStringList{"Januari - Desember"});
    // The first period's start is fixed at January, so its start month cannot be chosen.
    EXPECT_FALSE(child("cbStart")->isEnabled());
    EXPECT_EQ(child<QComboBox>("cbStart")->currentText(), "Januari");
    EXPECT_EQ(child<QComboBox>("cbEnd")->currentText(), "Desember");
    // Each edit's hint must be both its tooltip and its placeholder; text is the value loaded from
    // the fixture's row, and the NIP fields start empty.
    const struct
    {
        const char* name;
        const char* hint;
        const char* text;
    } edits[] = {
        {"edNamaKepsek", "Masukkan Nama Kepala Sekolah", "Kepala Sekolah"},
        {"edNIPKepsek", "Masukkan NIP Kepala Sekolah", ""},
        {"edNamaBendahara", "Masukkan Nama Bendahara Sekolah", "Bendahara"},
        {"edNIPBendahara", "Masukkan NIP Bendahara Sekolah (Jika Ada)", ""},
        {"edNamaKomite", "Masukkan Nama Komite Sekolah", "Komite"},
        {"edNIPKomite", "Masukkan NIP Komite Sekolah (Jika Ada)", ""},
    };
    for (const auto& e : edits) {
        auto* box = child<QLineEdit>(e.name);
        EXPECT_EQ(box->toolTip(), e.hint) << e.name;
        EXPECT_EQ(box->placeholderText(), e.hint) << e.name;
        EXPECT_EQ(box->text(), e.text) << e.name;
    }
    // The committee's NIP edit is checked like the others but stays hidden.
    EXPECT_TRUE(child("edNIPKomite")->isHidden());
    // Nothing has changed yet, so there is nothing to save and the window may close.
    EXPECT_FALSE(child("btnSimpan")->isEnabled());
    EXPECT_EQ(child("btnSimpan")->toolTip(), "Simpan Data Penanggung Jawab Anggaran");
    EXPECT_TRUE(child("btnAnggaran")->isHidden());
    EXPECT_TRUE(m_window->canClose());
}

TEST_F(PenjabWindowTest, NumberEditsTakeDigitsAndPlusOnly)
{
    open();
    for (const char* name : {"edNIPKepsek", "edNIPBendahara", "edNIPKomite"}) {
        auto* box = child<QLineEdit>(name);
        box->clear();
        // Letters and spaces are dropped, leaving "1970+62", then the backspace removes the 2,
        // giving "1970+6".
        type(box, "19a7 0+x62\b");
        EXPECT_EQ(box->text(), "1970+6") << name;
    }
    auto* nameBox = child<QLineEdit>("edNamaKepsek");
    nameBox->clear();
    type(nameBox, "Ani 2");
    EXPECT_EQ(nameBox->text(), "Ani 2");
    // Typing enables save and goes straight into the first period's new values in the window's
    // state.
    EXPECT_TRUE(child("btnSimpan")->isEnabled());
    EXPECT_EQ(m_window->state().arrData[0].NIPKepsekNew, "1970+6");
    EXPECT_EQ(m_window->state().arrData[0].KepsekNew, "Ani 2");
}

TEST_F(PenjabWindowTest, MonthChangeAsksAndNoKeepsThePeriods)
{
    open();
    // The next question is answered No.
    m_prompter.setNextAnswers({false});
    // Combo indexes count from 0 for January, so index 5 is June.
    child<QComboBox>("cbEnd")->setCurrentIndex(5); // Juni
    ASSERT_EQ(m_prompter.records().size(), 1u);
    const PromptRecord& asked = m_prompter.records()[0];
    EXPECT_EQ(asked.call, Call::Question);
    EXPECT_EQ(asked.messageKind, MessageKind::Warning);
    EXPECT_EQ(asked.caption, "Peringatan Perubahan");
    EXPECT_EQ(asked.text, kChangeText);
    // No keeps the single period and leaves save off, though the combo still shows June.
    EXPECT_EQ(visibleTabs(), QStringList{"Januari - Desember"});
    EXPECT_EQ(m_window->state().arrData.size(), 1);
    EXPECT_FALSE(child("btnSimpan")->isEnabled());
    EXPECT_EQ(child<QComboBox>("cbEnd")->currentText(), "Juni"); // until a tab is shown again

    m_prompter.setNextAnswers({true});
    // Yes with July splits the year: the first tab runs to July and a new tab takes August to
    // December.
    child<QComboBox>("cbEnd")->setCurrentIndex(6); // Juli
    EXPECT_EQ(visibleTabs(), QStringList({"Januari - Juli", "Agustus - Desember"}));
    EXPECT_TRUE(child("btnSimpan")->isEnabled());
    // The new period's tab shows its own months and empty names.
    child<QTabBar>("pgControl")->setCurrentIndex(1);
    EXPECT_EQ(child<QComboBox>("cbStart")->currentText(), "Agustus");
    EXPECT_EQ(child<QComboBox>("cbEnd")->currentText(), "Desember");
    EXPECT_TRUE(child<QLineEdit>("edNamaKepsek")->text().isEmpty());
    // Only the two month changes asked; switching tabs asked nothing.
    EXPECT_EQ(m_prompter.records().size(), 2u); // showing a tab asks nothing
}

TEST_F(PenjabWindowTest, SaveRefusedWithoutNamesThenSaved)
{
    open();
    m_prompter.setNextAnswers({true});
    child<QComboBox>("cbEnd")->setCurrentIndex(5);
    ASSERT_EQ(visibleTabs(), QStringList({"Januari - Juni", "Juli - Desember"}));
    child<QTabBar>("pgControl")->setCurrentIndex(0);
    m_prompter.clearRecords();

    // The new July period has no names, so save is refused with a warning. The window moves to
    // that period's tab and writes nothing; the table still has one row.
    child<QPushButton>("btnSimpan")->click();
    ASSERT_EQ(m_prompter.records().size(), 1u);
    EXPECT_EQ(m_prompter.records()[0].call, Call::MessageBox);
    EXPECT_EQ(m_prompter.records()[0].messageKind, MessageKind::Warning);
    EXPECT_EQ(m_prompter.records()[0].caption, "Data belum diisi");
    EXPECT_EQ(m_prompter.records()[0].text, "Kepala Sekolah, Bendahara atau Komite belum diisi");
    EXPECT_EQ(child<QTabBar>("pgControl")->currentIndex(), 1);
    EXPECT_EQ(firstValue(m_dm.Con1, "select count(1) from sekolah_penjab"), "1");

    // Names typed on the second tab go to the July period.
    type(child("edNamaKepsek"), "Ani");
    type(child("edNamaBendahara"), "Budi");
    type(child("edNamaKomite"), "Citra");
    m_prompter.clearRecords();
    child<QPushButton>("btnSimpan")->click();
    ASSERT_EQ(m_prompter.records().size(), 1u);
    EXPECT_EQ(m_prompter.records()[0].call, Call::InfoMessage);
    EXPECT_EQ(m_prompter.records()[0].text, "Data berhasil disimpan!");
    EXPECT_FALSE(child("btnSimpan")->isEnabled());
    // After a save, the first tab is shown again and save is off. The first period keeps the
    // fixture's names with its new end date, and the second row gets the typed names.
    EXPECT_EQ(child<QTabBar>("pgControl")->currentIndex(), 0);
    EXPECT_EQ(queryRowsText(m_dm.Con1, "select tanggal_mulai, tanggal_selesai, ks, bendahara, komite from "
                                       "sekolah_penjab where soft_delete=0 order by tanggal_mulai"),
              "2023-01-01|2023-06-30|Kepala Sekolah|Bendahara|Komite\n2023-07-01|2023-12-31|Ani|Budi|Citra");
}

TEST_F(PenjabWindowTest, BudgetButtonOnlyWithPeriodsAndShiftsOrRevisions)
{
    // The budget button needs both two periods and a budget row with a nonzero revision.
    const struct
    {
        const char* name;
        bool twoPeriods;
        int revision;
        bool shown;
    } cases[] = {
        {"one period", false, 1, false},
        {"no shift or revision", true, 0, false},
        {"two periods and a shift", true, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the fixture's one full-year period and no budgets, so earlier
        // cases leave nothing behind.
        m_dm.Con1.exec(
            QStringLiteral("delete from anggaran; delete from sekolah_penjab where id_penjab <> "
                           "'PenjabAAAAAAAAAAAAAAAA'; update sekolah_penjab set tanggal_selesai='2023-12-31'"));
        if (c.twoPeriods)
            addSecondPeriod();
        BudgetRow().revision(c.revision).insert(m_dm.Con1);
        open();
        EXPECT_EQ(!child("btnAnggaran")->isHidden(), c.shown);
    }
}

TEST_F(PenjabWindowTest, UnsavedChangesAreSavedFirstOrTheDialogStaysClosed)
{
    addSecondPeriod();
    BudgetRow().revision(1).insert(m_dm.Con1);
    open();
    ASSERT_FALSE(child("btnAnggaran")->isHidden());
    // Appends to the loaded name, making "Kepala Sekolah Baru" and leaving unsaved changes.
    type(child("edNamaKepsek"), " Baru");

    // No declines the save: the stored name stays, and no dialog opens.
    m_prompter.setNextAnswers({false});
    m_window->btnAnggaranClick();
    ASSERT_EQ(m_prompter.records().size(), 1u);
    EXPECT_EQ(m_prompter.records()[0].caption, "Simpan Data");
    EXPECT_EQ(m_prompter.records()[0].text, "Penanggung Jawab belum disimpan apakah akan disimpan ?");
    EXPECT_EQ(firstValue(m_dm.Con1, "select ks from sekolah_penjab where id_penjab='PenjabAAAAAAAAAAAAAAAA'"),
              "Kepala Sekolah");

    // Yes saves, then the dialog opens; it is closed as soon as it shows.
    bool dialogShown = false;
    // The dialog runs modally inside btnAnggaranClick, so a 10 timer, fired by the dialog's own
    // event loop, finds it, records its title and rejects it.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<TFormDialogPenjab*>(QApplication::activeModalWidget())) {
            dialogShown = dialog->windowTitle() == QLatin1String("Pilihan Penanggung Jawab");
            dialog->reject();
        }
    });
    closer.start(10);
    m_prompter.clearRecords();
    m_prompter.setNextAnswers({true});
    m_window->btnAnggaranClick();
    // The click returns only after the dialog is closed, so the timer is stopped there.
    closer.stop();
    EXPECT_TRUE(dialogShown);
    EXPECT_EQ(firstValue(m_dm.Con1, "select ks from sekolah_penjab where id_penjab='PenjabAAAAAAAAAAAAAAAA'"),
              "Kepala Sekolah Baru");
}

TEST_F(PenjabWindowTest, DialogWritesTheChosenPeriodOnOKOnly)
{
    addSecondPeriod();
    BudgetRow().id("GeserAAAAAAAAAAAAAAAAA").revision(1).insert(m_dm.Con1);
    BudgetRow().id("UbahAAAAAAAAAAAAAAAAAA").source(3).revision(100).insert(m_dm.Con1);
    m_dm.Con1.exec(QStringLiteral("update anggaran set id_penjab='PenjabAAAAAAAAAAAAAAAA'"));
    PersonsInCharge service(m_dm, PenjabSession::fromLogin(m_frame.session));
    // Reads the period id stored on one budget row.
    const auto period = [this](const char* id) {
        return firstValue(
            m_dm.Con1, QStringLiteral("select id_penjab from anggaran where id_anggaran='%1'").arg(QLatin1String(id)));
    };

    // The dialog is run once closed and once confirmed; closing writes nothing, so both runs start
    // from the same rows.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "closed");
        TFormDialogPenjab dialog(service, m_dm);
        EXPECT_EQ(dialog.windowTitle(), "Pilihan Penanggung Jawab");
        EXPECT_TRUE(dialog.isModal());
        PenjabBudgetModel* model = dialog.model();
        // One row for each budget: the source name is read-only and the period column is editable.
        ASSERT_EQ(model->rowCount(), 2);
        EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "Nama Sumber Dana");
        EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Bulan Aktif");
        EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
        EXPECT_TRUE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
        // Revision 1 on source 1 is shown as "Pergeseran 1", and revision 100 on source 3 as
        // "Perubahan".
        EXPECT_EQ(model->index(0, 0).data().toString(), "BOS Reguler - Pergeseran 1");
        EXPECT_EQ(model->index(1, 0).data().toString(), "BOS Daerah - Perubahan");
        EXPECT_EQ(model->index(0, 1).data().toString(), "Januari - Juni");
        // An id that names no period is refused.
        EXPECT_FALSE(model->setData(model->index(0, 1), "NoSuchPeriodAAAAAAAAAA"));

        dialog.show();
        dialog.grid()->setCurrentIndex(model->index(1, 1));
        // The period is set by its id and shown by its months; the database keeps the old value
        // until OK.
        ASSERT_TRUE(model->setData(model->index(1, 1), "JulAAAAAAAAAAAAAAAAAAA"));
        EXPECT_EQ(model->index(1, 1).data().toString(), "Juli - Desember");
        EXPECT_EQ(period("UbahAAAAAAAAAAAAAAAAAA"), "PenjabAAAAAAAAAAAAAAAA"); // pending
        if (ok)
            dialog.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        else
            dialog.reject();
        // Only OK writes the chosen period, only the changed row is written, and no transaction is
        // left open.
        EXPECT_EQ(period("UbahAAAAAAAAAAAAAAAAAA"), ok ? "JulAAAAAAAAAAAAAAAAAAA" : "PenjabAAAAAAAAAAAAAAAA");
        EXPECT_EQ(period("GeserAAAAAAAAAAAAAAAAA"), "PenjabAAAAAAAAAAAAAAAA");
        EXPECT_FALSE(m_dm.Con1.inTransaction());
    }
}

} // namespace
