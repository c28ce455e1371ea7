// The submission window against tolip-devserver: a budget picked, checked, agreed and sent closes the window
// with the success notice; a refusal of the checks is told and leaves the window open; the declaration's
// "Kirim" follows its check box.
#include "Builders.h"
#include "DbTestSupport.h"
#include "GuiTestSupport.h"
#include "SchoolFixture.h"
#include "TestFrame.h"
#include "TestSupport.h"
#include "core/Ids.h"
#include "db/AppConfig.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "gui/ConnectionLine.h"
#include "gui/app/ScriptedPrompter.h"
#include "gui/sync/TFormSyncPengesahan.h"
#include "server/PasswordReset.h"
#include "server/ServerAccount.h"
#include "test_http_devserver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

// Each test gets a year file that belongs to the server's school, holding one active budget of
// 1,000,000 rupiah with one item and one month row of the same total. The scripted prompter is
// installed in place of real dialogs.
class PengesahanWindowTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        m_previous = installPrompter(&prompts);
        school.yearText = QStringLiteral("2023");
        const QString password = QStringLiteral("Sandi-Sekolah-1");
        // Being static, this runs once per process, and its exit code is ignored because the user
        // may already exist on the server.
        static const int added =
            server().adminWithInput({"user", "add", "--npsn", school.npsn, "--email", school.email, "--name",
                                     "Bendahara", "--id", IdToGuidText(school.penggunaId), "--password-stdin"},
                                    password.toUtf8() + '\n');
        (void)added;
        Database store;
        store.open(server().dataFolder() + QStringLiteral("/devserver.db"), QString(), true);
        // The file belongs to the server's school, and its item uses an account without goods on the server.
        school.sekolahId = GuidTextToId(firstValue(store, "select sekolah_id from sekolah where npsn='20301234'"));
        // This picks the lowest account code under 5.1.02 that has no expiry date and no goods
        // entry on the server; the ASSERT stops the setup if the server has none.
        const QString account =
            firstValue(store, "select min(r.kode_rekening) from ref_rekening r where r.kode_rekening like "
                              "'5.1.02.%' and r.expired_date is null and not exists (select 1 from "
                              "ref_acuan_barang b where b.kode_rekening = r.kode_rekening)");
        ASSERT_FALSE(account.isEmpty());
        dm.openCon1(makeSchoolYearFile(home(), 2023, school));
        ASSERT_TRUE(dm.setConfig(ConfigKey::SchoolAccountPassword, password));
        frame.serverSettings = settings();
        frame.account = configuredSchoolAccount(dm, QStringLiteral("2023"));
        frame.session.tahun_anggaran = QStringLiteral("2023");
        frame.session.Username = school.email;
        frame.session.sekolah_id = school.sekolahId;

        // The school rows in the year file are given the server's id, and the officials' row is
        // filled with committee and NIP values.
        dm.Con1.exec("update mst_sekolah set sekolah_id='" + school.sekolahId + "'");
        dm.Con1.exec("update sekolah_penjab set sekolah_id='" + school.sekolahId +
                     "', komite='Ketua Komite', nip_ks='1970', nip_bendahara='1980'");
        // This activity code is inserted so the item below can refer to it.
        dm.Con1.exec("insert or replace into ref_kode (id_ref_kode, id_kode, uraian_kode, is_bos_pusat, is_bos_prop, "
                     "is_bos_kab, is_komite, is_lainnnya, id_level_kode, bentuk_pendidikan_id, create_date, "
                     "last_update) values ('KodeAAAAAAAAAAAAAAAAAA', '05.03.01', 'Alat tulis', 1, 0, 0, 0, 0, 3, 5, "
                     "'2023-01-01', '2023-01-01')");
        budget = UniqueId();
        BudgetRow()
            .id(budget)
            .school(school.sekolahId)
            .source(1)
            .total(Money::fromRupiah(1000000))
            .active()
            .insert(dm.Con1);
        item = UniqueId();
        ItemRow()
            .id(item)
            .school(school.sekolahId)
            .budget(budget)
            .activity(QStringLiteral("KodeAAAAAAAAAAAAAAAAAA"))
            .account(account)
            .volume(1)
            .unit(QStringLiteral("Paket"))
            .total(Money::fromRupiah(1000000))
            .insert(dm.Con1);
        // One month row carries the item's full volume and total, so budget, item and month all
        // come to 1,000,000.
        ItemMonthRow().id(UniqueId()).item(item).period(81).volume(1).total(Money::fromRupiah(1000000)).insert(dm.Con1);
    }
    void TearDown() override
    {
        installPrompter(m_previous);
        ServerTest::TearDown();
    }
    // Records are compared by title when one is set and by text otherwise, so DialogApp refusals
    // read by title and alerts read by text.
    QStringList calls(PromptRecord::Call call) const
    {
        QStringList out;
        for (const PromptRecord& r : prompts.records())
            if (r.call == call)
                out << (r.title.isEmpty() ? r.text : r.title);
        return out;
    }
    // The window open and connected, its list on our budget.
    void ready(TFormSyncPengesahan& window)
    {
        // The pause is set to zero before the window is shown.
        window.setPauseMs(0);
        window.show();
        // An enabled sync button marks the window as connected and ready; the list must then hold
        // just this test's budget.
        ASSERT_TRUE(waitUntil([&] { return window.syncButton()->isEnabled(); }, 15000));
        ASSERT_EQ(window.budgetList()->count(), 1);
    }

    ScriptedPrompter prompts;
    Prompter* m_previous = nullptr;
    SchoolFixture school;
    TDM dm;
    TestFrame frame{dm};
    QString budget;
    QString item;
};

} // namespace

TEST_F(PengesahanWindowTest, AnAgreedBudgetIsSentAndTheWindowCloses)
{
    TFormSyncPengesahan window(frame, nullptr, 60000);
    int agreements = 0;
    // The callback replaces the agreement dialog; it counts its calls and always agrees, since the
    // count is at least 1 after the increment.
    window.setAgreement([&] { return ++agreements > 0; });
    ready(window);
    EXPECT_EQ(window.connectionLine()->label()->text(), QStringLiteral("Terhubung dengan server"));
    window.syncButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !window.isVisible(); }, 30000));
    // If the window did not close Accepted, the frame's status texts are printed to show where it
    // stopped.
    EXPECT_EQ(window.result(), QDialog::Accepted) << frame.statusTexts.join('\n').toStdString();
    EXPECT_EQ(agreements, 1);
    // resSelAnggaran holds the id of the budget the window picked and sent.
    EXPECT_EQ(window.resSelAnggaran, budget);
    EXPECT_EQ(calls(PromptRecord::Call::AlertMessage), QStringList{QStringLiteral("<b>Sync Data Berhasil</b>")});
    // A submission date is now present in the local row, where before the column held null.
    EXPECT_NE(
        firstValue(dm.Con1, "select ifnull(tanggal_pengajuan,'-') from anggaran where id_anggaran='" + budget + "'"),
        QStringLiteral("-"));
}

TEST_F(PengesahanWindowTest, ARefusalIsToldAndTheWindowStaysOpenWithoutAskingForAgreement)
{
    // Every rapbs_periode row gets 999,990, below the 1,000,000 budget, so the check refuses
    // before any agreement is asked.
    dm.Con1.exec("update rapbs_periode set jumlah=999990");
    TFormSyncPengesahan window(frame, nullptr, 60000);
    bool agreementAsked = false;
    // The assignment both records the call and returns true; it must never run on this path.
    window.setAgreement([&] { return agreementAsked = true; });
    ready(window);
    window.syncButton()->click();
    // The refusal arrives as a DialogApp prompt, titled with the reason.
    ASSERT_TRUE(waitUntil([&] { return !calls(PromptRecord::Call::DialogApp).isEmpty(); }, 30000));
    EXPECT_EQ(calls(PromptRecord::Call::DialogApp), QStringList{QStringLiteral("Pagu belum habis dibuat")});
    EXPECT_FALSE(agreementAsked);
    EXPECT_TRUE(window.isVisible());
    // The window and its budget list stay on screen, and no submission date was written.
    EXPECT_TRUE(window.budgetList()->isVisible());
    EXPECT_EQ(
        firstValue(dm.Con1, "select ifnull(tanggal_pengajuan,'-') from anggaran where id_anggaran='" + budget + "'"),
        QStringLiteral("-"));
    window.reject();
    EXPECT_FALSE(window.isVisible());
}

// The agreement dialog is checked alone: Send is enabled only while the box is ticked, and a click
// then accepts it.
TEST(AgreementDialog, SendIsEnabledOnlyWhileTheBoxIsTicked)
{
    TFormagreementpengesahan dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Persetujuan Untuk Melakukan Pengesahan Kertas Kerja"));
    EXPECT_FALSE(dialog.sendButton()->isEnabled());
    dialog.agreeBox()->setChecked(true);
    EXPECT_TRUE(dialog.sendButton()->isEnabled());
    dialog.agreeBox()->setChecked(false);
    EXPECT_FALSE(dialog.sendButton()->isEnabled());
    dialog.agreeBox()->setChecked(true);
    dialog.show();
    dialog.sendButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(PengesahanWindowTest, Screenshots)
{
    const QString shots = qEnvironmentVariable("TOLIP_SCREENSHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "TOLIP_SCREENSHOT_DIR not set";
    TFormSyncPengesahan window(frame, nullptr, 60000);
    ready(window);
    // waitUntil with a predicate that never holds just runs the event loop for 300 ms, so the
    // window is painted before grab().
    waitUntil([] { return false; }, 300);
    EXPECT_TRUE(window.grab().save(shots + QStringLiteral("/pengesahan.png")));
    window.reject();
    TFormagreementpengesahan agreement;
    agreement.agreeBox()->setChecked(true);
    agreement.show();
    waitUntil([] { return false; }, 300);
    EXPECT_TRUE(agreement.grab().save(shots + QStringLiteral("/pengesahan-agreement.png")));
}
