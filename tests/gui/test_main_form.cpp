/*
 * Drives the main window the way the program runs it. Each test builds year files under the test
 * home, then start() creates TMainForm on a fresh TDM, with a scripted prompter that records every
 * message and answers questions from a queue. Tests then log in through the login panel's named
 * controls, trigger actions by object name, and read or change the year file over separate
 * connections through queryText, execOn and insertOn. The server tests work against a development
 * server process whose state SetUp resets, and the last tests launch the installed program as
 * separate processes. Order matters: SetUp fixes the clock, then the year file is made, then
 * start(), then login().
 */
#include "Builders.h"
#include "DbTestSupport.h"
#include "DevServerProcess.h"
#include "GuiTestSupport.h"
#include "SchoolFixture.h"
#include "SyntheticSchool.h"
#include "TestSupport.h"
#include "core/AppPaths.h"
#include "core/Clock.h"
#include "core/Ids.h"
#include "db/Database.h"
#include "db/IntegrityCheck.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "db/YearDatabase.h"
#include "gui/FeatureWindow.h"
#include "gui/FrameServices.h"
#include "gui/app/HelpWindow.h"
#include "gui/app/LoginPanel.h"
#include "gui/app/Ribbon.h"
#include "gui/app/ScriptedPrompter.h"
#include "gui/app/SingleInstance.h"
#include "gui/app/TFormUbahPassword.h"
#include "gui/app/TMainForm.h"
#include "gui/budget/PlanModel.h"
#include "gui/budget/TFormBelanja2021.h"
#include "gui/cashbook/TFormBKU.h"
#include "gui/cashbook/TFormInputSPJ.h"
#include "gui/cashbook/TFormInputSPJModels.h"
#include "gui/cashbook/TFormInputSPJNota.h"
#include "gui/cashbook/TFormInputSPJPopup1.h"
#include "gui/dashboard/TFormDashboardNew.h"
#include "gui/sync/TFormConfigFirst.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QProcessEnvironment>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

namespace {

// Opens its own connection to the year file with the test key and returns the rows as text. The
// connection lives only for the call, so a test can read what the window wrote without going
// through the window's TDM.
QString queryText(const QString& path, const QString& sql)
{
    Database db;
    db.open(path, TolipTest::dbKey(), true);
    return queryRowsText(db, sql);
}

// Same pattern as queryText, for a statement whose result is ignored. It is used to change
// settings before a start.
void execOn(const QString& path, const QString& sql)
{
    Database db;
    db.open(path, TolipTest::dbKey(), true);
    Statement(db, sql).execute();
}

// Inserts a builder row into the given year file over its own connection, before the window opens
// that file.
template <typename Row> void insertOn(const QString& path, const Row& row)
{
    Database db;
    db.open(path, TolipTest::dbKey(), true);
    row.insert(db);
}

// A configured 2023 year file of a small school, a main window started on it and a scripted prompter.
class MainFormTest : public TolipTest
{
protected:
    void SetUp() override
    {
        // The base setup comes first, so home() and the other test folders exist before anything
        // here uses them.
        TolipTest::SetUp();
        // A fixed clock of 16 March 2023 makes the chosen year, the year list and the written time
        // stamps predictable. Tests that need another year set the clock again before start().
        Clock::setFixed(QDateTime(QDate(2023, 3, 16), QTime(9, 30)));
        YearDatabase::resetVacuumFlag();
        // Turned off before any form is built, so no update check runs at start.
        TMainForm::setUpdateCheckAtStart(false);
        school.yearText = QStringLiteral("2023");
        m_previous = installPrompter(&prompts);
    }

    void TearDown() override
    {
        // The form is destroyed before the TDM it was built on, then the earlier prompter is
        // restored, and the base teardown runs last.
        form.reset();
        dm.reset();
        installPrompter(m_previous);
        TolipTest::TearDown();
    }

    QString yearFile(int year) const { return home() + AppPaths::yearFileName(year); }

    // Passing false writes a file that is not set up. The commands test expects such a file to
    // show no login panel.
    void makeYearFile(int year, bool active = true)
    {
        SchoolFixture s = school;
        s.active = active;
        makeSchoolYearFile(home(), year, s);
    }

    // Starts the program's window the way the program does, on whatever the user folder holds.
    void start(const QString& server = QStringLiteral("http://127.0.0.1:9"))
    {
        // The old form goes before its TDM is replaced, because it was built on that TDM.
        form.reset();
        dm = std::make_unique<TDM>();
        form = std::make_unique<TMainForm>(*dm);
        form->setWaits(0, 0);
        // Counts quit requests instead of ending the test program. The installation test expects
        // exactly one.
        form->setQuitHandler([this] { ++quits; });
        // The default address is one the tests do not serve. Tests that need the server pass its
        // url.
        form->setServerOverride(server);
        // FormCreate runs only after the waits, quit handler and server have been set, so the
        // start already uses them.
        form->FormCreate();
        form->resize(1200, 800);
        form->show();
        // Lets the work queued during creation run before the test looks at the window.
        QCoreApplication::processEvents();
        // The probe of this test's server is started by the tests that need it.
        form->timerInternet().stop();
        // Keeps what the start showed, such as release notes or damage reports, apart from what
        // the test itself triggers. The records are then cleared.
        startPrompts = prompts.records();
        prompts.clearRecords();
    }

    LoginPanel& panel() { return *form->loginPanel(); }
    // The panel's controls by their names, as a user finds them.
    template <typename W> W* ctl(const char* name)
    {
        // A missing control is reported by name as a non-fatal failure, and whatever findChild
        // returned is passed on.
        W* widget = panel().findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Sets the texts directly, with no key events, so no handler tied to typing runs.
    void typeLogin(const QString& email, const QString& password)
    {
        ctl<QLineEdit>("tUsername")->setText(email);
        ctl<QLineEdit>("tPassword")->setText(password);
    }

    void login()
    {
        typeLogin(school.email, school.password);
        // Presses OK through the handler, the same path as the button.
        form->bOKClick();
        ASSERT_TRUE(form->LoginInfo().Login);
    }

    // Looks the action up by its object name, the same names the table in the commands test uses.
    bool enabled(const char* name) { return form->action(QString::fromLatin1(name))->isEnabled(); }

    // Null when nothing has been recorded since the last clear, so callers can assert on it first.
    const PromptRecord* lastPrompt() const { return prompts.records().empty() ? nullptr : &prompts.records().back(); }

    SchoolFixture school;
    ScriptedPrompter prompts;
    std::vector<PromptRecord> startPrompts; // what the last start showed
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TMainForm> form;
    int quits = 0;

private:
    Prompter* m_previous = nullptr;
};

TEST_F(MainFormTest, EmptyBoxesAndAWrongPasswordAreRefused)
{
    makeYearFile(2023);
    start();
    ASSERT_TRUE(panel().isVisible());

    struct Case
    {
        const char* email;
        const char* password;
        PromptRecord::Call call;
        const char* caption;
        const char* text;  // title of a task dialog, text of a message box
        const char* focus; // the box that has the focus afterwards
    };
    // Empty boxes give a task dialog and set the focus on the empty box. A wrong password or an
    // e-mail that differs only in case gives an error message box and sets the focus on the
    // password box.
    const Case cases[] = {
        {"", "x", PromptRecord::Call::DialogApp, "Isian Username", "Username harus diisi", "tUsername"},
        {"a@b.c", "", PromptRecord::Call::DialogApp, "Isian Password", "Password harus diisi", "tPassword"},
        {"bendahara@sekolah.sch.id", "salah", PromptRecord::Call::MessageBox, "Error Login",
         "Username atau Password salah !!!", "tPassword"},
        // The e-mail comparison is exact.
        {"Bendahara@sekolah.sch.id", "rahasia", PromptRecord::Call::MessageBox, "Error Login",
         "Username atau Password salah !!!", "tPassword"},
    };
    // SCOPED_TRACE labels any failure with the case's expected text. Clearing first lets each case
    // assert on exactly one prompt.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        prompts.clearRecords();
        typeLogin(QString::fromUtf8(c.email), QString::fromUtf8(c.password));
        form->bOKClick();
        ASSERT_EQ(prompts.records().size(), 1u);
        const PromptRecord& r = prompts.records().front();
        EXPECT_EQ(r.call, c.call);
        EXPECT_EQ(r.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(r.call == PromptRecord::Call::DialogApp ? r.title : r.text, QString::fromUtf8(c.text));
        EXPECT_FALSE(form->LoginInfo().Login);
        EXPECT_TRUE(ctl<QLineEdit>(c.focus)->hasFocus());
    }
    // Leaving the e-mail box marks an address that cannot be one.
    for (const auto& [text, colour] :
         {std::pair{"bukan-alamat", "red"}, std::pair{"a@b.sch.id", "rgb(127, 157, 185)"}}) {
        // An invalid address must turn the border red, and a valid one gets the normal colour
        // rgb(127, 157, 185).
        ctl<QLineEdit>("tUsername")->setText(QString::fromLatin1(text));
        // A FocusOut event sent straight to the box runs its leave handling without moving the
        // real focus.
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(ctl<QLineEdit>("tUsername"), &out);
        EXPECT_TRUE(ctl<QLineEdit>("tUsername")->styleSheet().contains(QLatin1String(colour))) << text;
    }
    // The wrong password is selected, ready to be typed over.
    EXPECT_EQ(ctl<QLineEdit>("tPassword")->selectedText(), QStringLiteral("rahasia"));
    // The last prompt is still the message box of the final case. The focus checks above recorded
    // no prompt.
    EXPECT_EQ(lastPrompt()->messageKind, MessageKind::Error);
}

// Login fills the session, hides the panel, writes the status panels, opens the dashboard and
// stores a live token row. Logout asks first, and only "Logout" ends the session and expires the
// row.
TEST_F(MainFormTest, LoginFillsTheSessionAndLogoutEndsIt)
{
    makeYearFile(2023);
    start();
    login();

    const TLoginInfo& info = form->LoginInfo();
    EXPECT_EQ(info.Username, school.email);
    EXPECT_EQ(info.pengguna_id, school.penggunaId);
    EXPECT_EQ(info.sekolah_id, school.sekolahId);
    EXPECT_EQ(info.tahun_anggaran, QStringLiteral("2023"));
    EXPECT_EQ(info.NPSN, school.npsn);
    EXPECT_FALSE(info.SessionID.isNull());
    EXPECT_FALSE(panel().isVisible());
    EXPECT_EQ(form->statusPanel(1)->text(), QStringLiteral("NPSN : 20301234"));
    EXPECT_EQ(form->statusPanel(2)->text(), school.nama);
    EXPECT_EQ(form->statusPanel(3)->text(), QStringLiteral("Tahun Anggaran : 2023"));
    // The dashboard opens after login.
    ASSERT_EQ(form->MDIInfo().size(), 1u);
    EXPECT_EQ(form->MDIInfo().front().FormName, QStringLiteral("FormDashboardNew"));
    EXPECT_TRUE(form->action(QStringLiteral("actDashboard"))->isChecked());
    // The token table is keyed by this id. A row with no expired_date is a live session.
    const QString token = SessionTokenId(info.SessionID);
    EXPECT_EQ(queryText(yearFile(2023), QStringLiteral("select count(1) from token where token_id='%1' and "
                                                       "expired_date is null")
                                            .arg(token)),
              QStringLiteral("1"));

    // "Batal" keeps the session.
    prompts.setNextAnswers({false});
    // Answered with false, which is "Batal", the default second button, so the session stays.
    form->action(QStringLiteral("Logout"))->trigger();
    EXPECT_TRUE(form->LoginInfo().Login);
    const PromptRecord& question = *lastPrompt();
    EXPECT_EQ(question.caption, QStringLiteral("Logout Sistem"));
    EXPECT_EQ(question.title, QStringLiteral("Apakah akan Logout ?"));
    EXPECT_EQ(question.button1, QStringLiteral("Logout"));
    EXPECT_EQ(question.button2, QStringLiteral("Batal"));
    EXPECT_EQ(question.defaultButton, 2);

    prompts.setNextAnswers({true});
    form->action(QStringLiteral("Logout"))->trigger();
    EXPECT_FALSE(form->LoginInfo().Login);
    EXPECT_TRUE(form->LoginInfo().Username.isEmpty());
    // The computer name survives the logout, while the user name is cleared.
    EXPECT_FALSE(form->LoginInfo().CompName.isEmpty());
    EXPECT_TRUE(panel().isVisible());
    EXPECT_TRUE(form->MDIInfo().empty());
    EXPECT_TRUE(form->mdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(form->statusPanel(1)->text().isEmpty());
    // The box stays empty because remember-me was not ticked. The remember-me test covers the
    // other case.
    EXPECT_TRUE(ctl<QLineEdit>("tUsername")->text().isEmpty()) << "not remembered";
    // The same token row now has an expiry date.
    EXPECT_EQ(
        queryText(
            yearFile(2023),
            QStringLiteral("select count(1) from token where token_id='%1' and expired_date is not null").arg(token)),
        QStringLiteral("1"));

    // Logout while logged out.
    prompts.clearRecords();
    // Logged out, the handler shows a plain "User Belum Login" message and does not ask the logout
    // question.
    form->logoutClick();
    ASSERT_NE(lastPrompt(), nullptr);
    EXPECT_EQ(lastPrompt()->caption, QStringLiteral("Confirm"));
    EXPECT_EQ(lastPrompt()->text, QStringLiteral("User Belum Login"));
}

// With the clock in 2020 the program opens the 2020 file. The login is expected to raise a
// warning, set the unit price to 900000 and clear the approval, and then open FormDashboard
// instead of FormDashboardNew.
TEST_F(MainFormTest, LoginToA2020FileFixesTheUnitCostAndOpensTheEarlierDashboard)
{
    // Before 2023 the program starts with the current year.
    Clock::setFixed(QDateTime(QDate(2020, 3, 16), QTime(9, 30)));
    makeYearFile(2020);
    // A budget of 100 units at 800.000 each, 80.000.000 in total, approved and active.
    insertOn(yearFile(2020), BudgetRow()
                                 .id("AnggaranBosAAAAAAAAAAA")
                                 .volume(100)
                                 .unitPrice(Money::fromRupiah(800000))
                                 .total(Money::fromRupiah(80000000))
                                 .submittedOn("2020-02-01")
                                 .approvedOn("2020-02-01")
                                 .approve()
                                 .active()
                                 .created("2020-01-10"));
    start();
    EXPECT_EQ(form->tahunAktif(), QStringLiteral("2020"));
    login();
    // Looks for the first warning message box. The login may record other prompts before or after
    // it.
    const auto warning = std::find_if(prompts.records().begin(), prompts.records().end(), [](const PromptRecord& r) {
        return r.call == PromptRecord::Call::MessageBox && r.messageKind == MessageKind::Warning;
    });
    ASSERT_NE(warning, prompts.records().end());
    EXPECT_EQ(warning->caption, QStringLiteral("Info Update Kertas Kerja"));
    EXPECT_EQ(queryText(yearFile(2020), QStringLiteral("select harga_satuan || ' ' || is_approve from anggaran")),
              QStringLiteral("900000 0"));
    ASSERT_EQ(form->MDIInfo().size(), 1u);
    EXPECT_EQ(form->MDIInfo().front().FormName, QStringLiteral("FormDashboard"));
}

// TOLIP_SCREENSHOT_DIR=folder keeps pictures of the window at its minimum size and maximised, before and after
// the login, for the docs (run under Xvfb for the real fonts); without it there is nothing to do.
TEST_F(MainFormTest, Screenshots)
{
    // Skips when the folder is not set, so normal runs write no pictures.
    const QString shots = qEnvironmentVariable("TOLIP_SCREENSHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "TOLIP_SCREENSHOT_DIR not set";
    makeYearFile(2023);
    {
        // work papers in several states for the work-paper window
        Database db;
        // The inner scope closes this connection before start() opens the same file.
        db.open(yearFile(2023), dbKey(), true);
        // Four budgets in different states for the work-paper window: two approved, one revision
        // draft created later, and one with only a source and a total.
        BudgetRow()
            .id("RegulerAAAAAAAAAAAAAAA")
            .source(1)
            .total(Money::fromRupiah(216000000))
            .approve()
            .approvedOn("2023-02-01")
            .insert(db);
        BudgetRow()
            .id("DaerahAAAAAAAAAAAAAAAA")
            .source(3)
            .total(Money::fromRupiah(30000000))
            .approve()
            .approvedOn("2023-02-01")
            .created("2023-01-10")
            .insert(db);
        BudgetRow()
            .id("DaerahGeserAAAAAAAAAAA")
            .source(3)
            .revision(1)
            .total(Money::fromRupiah(30000000))
            .created("2023-05-10")
            .insert(db);
        BudgetRow().id("SilpaKinerjaAAAAAAAAAA").source(35).total(Money::fromRupiah(4500000)).insert(db);
    }
    start();
    // Takes each state twice, first at the minimum size and then maximised. The file names end in
    // "640x480" or "maximised"; the snap-back test expects a minimum size of 640x480.
    const auto shoot = [this, &shots](const QString& name) {
        for (const bool maximised : {false, true}) {
            if (maximised) {
                form->showMaximized();
                // Xvfb has no window manager to carry that out: the whole screen is what it would give.
                form->setGeometry(form->screen()->availableGeometry());
            } else {
                form->showNormal();
                form->resize(form->minimumSize());
            }
            // A 400 pause lets the resize and repaint finish before the grab.
            waitUntil([] { return false; }, 400);
            const QString file =
                shots + QStringLiteral("/%1-%2.png")
                            .arg(name, maximised ? QStringLiteral("maximised") : QStringLiteral("640x480"));
            EXPECT_TRUE(form->grab().save(file)) << file.toStdString();
        }
    };
    shoot(QStringLiteral("login"));
    login();
    shoot(QStringLiteral("after-login"));
    form->action(QStringLiteral("actkertaskerja"))->trigger();
    ASSERT_NE(form->subWindow(QStringLiteral("Formaktivasikertaskerja")), nullptr);
    shoot(QStringLiteral("workpaper"));
    form->action(QStringLiteral("actPenjab"))->trigger();
    ASSERT_NE(form->subWindow(QStringLiteral("FormPenjab")), nullptr);
    shoot(QStringLiteral("penjab"));

    // The spending plan needs a school with a plan: a synthetic one, as on the demo.
    form.reset();
    // The form went first, then its TDM. The next start() builds both again on the generated
    // school.
    dm.reset();
    SyntheticSchoolOptions options;
    options.items = 80;
    options.ledgerRows = 600;
    // Written into the home folder, where start() looks for year files.
    const SyntheticSchoolResult generated = generateSyntheticSchool(options, home() + QLatin1Char('/'));
    // The generated school's credentials replace the fixture's, so login() uses them.
    school.email = generated.email;
    school.password = generated.password;
    {
        // BOS Reguler's shift as a draft, so that the item dialog opens
        Database db;
        db.open(generated.path, dbKey(), true);
        // Clears both dates on the revision of source 1. That revision becomes a draft and can be
        // edited.
        db.exec(QStringLiteral("update anggaran set tanggal_pengajuan=null, tanggal_pengesahan=null "
                               "where id_ref_sumber_dana=1 and is_revisi=1"));
    }
    start();
    login();
    // the dashboard opens after login and fills as its queries come back
    QMdiSubWindow* dash = form->subWindow(QStringLiteral("FormDashboardNew"));
    ASSERT_NE(dash, nullptr);
    auto* dashboard = qobject_cast<TFormDashboardNew*>(dash->widget());
    ASSERT_NE(dashboard, nullptr);
    // The dashboard fills from queries that answer later, so the picture waits up to 20000 for all
    // of them to finish.
    ASSERT_TRUE(waitUntil([dashboard] { return dashboard->pendingQueries() == 0; }, 20000));
    shoot(QStringLiteral("dashboard"));
    form->action(QStringLiteral("actBelanja"))->trigger();
    QMdiSubWindow* sub = form->subWindow(QStringLiteral("FormBelanja2021"));
    ASSERT_NE(sub, nullptr);
    auto* plan = qobject_cast<TFormBelanja2021*>(sub->widget());
    ASSERT_NE(plan, nullptr);
    // the editable budget with the most items
    int best = 0;
    qsizetype most = -1;
    for (int i = 0; i < plan->budgetList()->count(); ++i) {
        plan->chooseBudget(i);
        // Adding 1000 ranks any editable budget above any non-editable one with fewer than 1000
        // rows. For example, editable with 12 rows scores 1012, which beats non-editable with 300
        // rows at 300.
        const qsizetype count = plan->planModel()->rowCount() + (plan->currentBudget()->editable() ? 1000 : 0);
        // The strict comparison keeps the first budget when two score the same.
        if (count > most) {
            most = count;
            best = i;
        }
    }
    plan->chooseBudget(best);
    shoot(QStringLiteral("plan"));
    QTreeView* grid = plan->grid();
    QModelIndex item = grid->model()->index(0, 0);
    // Walks down the rows in display order until it finds one the model maps to an item, passing
    // over rows that hold none.
    while (item.isValid() && !plan->planModel()->itemAt(item))
        item = grid->indexBelow(item);
    ASSERT_TRUE(item.isValid());
    grid->setCurrentIndex(item);
    // Pictures the item dialog and rejects it, so the plan is left unchanged.
    plan->setDialogRunner([&shots](QDialog& d) {
        d.show();
        waitUntil([] { return false; }, 400);
        EXPECT_TRUE(d.grab().save(shots + QStringLiteral("/plan-item-dialog.png")));
        return int(QDialog::Rejected);
    });
    plan->button(QStringLiteral("RzBitBtn2"))->click();

    // The ledger on the open month of BOS Reguler, the busiest book of the demo.
    form->action(QStringLiteral("actBKU"))->trigger();
    QMdiSubWindow* ledgerSub = form->subWindow(QStringLiteral("FormBKU"));
    ASSERT_NE(ledgerSub, nullptr);
    auto* ledger = qobject_cast<TFormBKU*>(ledgerSub->widget());
    ASSERT_NE(ledger, nullptr);
    // The first budget with an open month (here BOS Reguler's shift is a draft, so its months are not offered).
    for (int i = 0; i < ledger->budgetList()->count() && !ledger->hasOpenMonth(); ++i)
        ledger->chooseBudget(i);
    // The loop above stops at the first budget that has an open month.
    ASSERT_TRUE(ledger->hasOpenMonth());
    shoot(QStringLiteral("ledger"));
    ledger->setCurrentBook(1);
    shoot(QStringLiteral("ledger-cash"));

    // "SPJ Non Tunai" for a service: the account, a line from the popup, one unit; both dialogs pictured.
    ledger->setCurrentBook(0);
    // One runner serves every dialog the spending entry opens, and each one is told apart by its
    // type. Every branch rejects except the popup's choice, so nothing is booked.
    ledger->setDialogRunner([&shots](QDialog& d) {
        const auto picture = [&shots](QDialog& dialog, const char* name) {
            dialog.show();
            waitUntil([] { return false; }, 400);
            EXPECT_TRUE(dialog.grab().save(shots + QStringLiteral("/%1.png").arg(QLatin1String(name))));
        };
        if (auto* note = dynamic_cast<TFormInputSPJNota*>(&d)) {
            picture(*note, "ledger-note-dialog");
            return int(QDialog::Rejected);
        }
        if (auto* popup = dynamic_cast<TFormInputSPJPopup1*>(&d)) {
            popup->tree->expandAll();
            picture(*popup, "ledger-spending-popup");
            // Takes the first choosable line with units left. Choosing it accepts the popup, so
            // the entry dialog gets a line.
            for (int a = 0; a < popup->model->rowCount(); ++a) {
                const QModelIndex activity = popup->model->index(a, 0);
                for (int l = 0; l < popup->model->rowCount(activity); ++l) {
                    const SpendingLine* line = popup->model->line(popup->model->index(l, 0, activity));
                    if (line && line->choosable() && line->volumeSisa > 0 && popup->choose(line->idRapbsPeriode))
                        return int(QDialog::Accepted);
                }
            }
            return int(QDialog::Rejected);
        }
        auto* spj = dynamic_cast<TFormInputSPJ*>(&d);
        if (!spj)
            return int(QDialog::Rejected);
        // A service if the budget has one, else the other kinds, goods last (they go through the note).
        bool chosen = false;
        // The kinds in order of preference, with goods last. For each kind the accounts are tried
        // until one account of that kind can be selected and yields a line.
        for (const TTaxKind wanted :
             {spJasa, spJasaMurni, spSewa, spSewaMurni, spKons, spPeg, spHonor, spSSPD, spBuku, spNone, spBarang}) {
            for (int i = 0; i < spj->accounts->rowCount() && !chosen; ++i) {
                const SpendingAccount& account = spj->accounts->account(i);
                if (account.kind != wanted || !spj->selectAccount(account.kodeRekening))
                    continue;
                spj->setKenanga(false); // asked before the line where the choice is offered
                chosen = spj->chooseLine();
            }
        }
        EXPECT_TRUE(chosen);
        // One unit is enough for the picture.
        spj->setVolume(1);
        picture(*spj, "ledger-spending-dialog");
        // Goods: their shop's note and items.
        for (int i = 0; i < spj->accounts->rowCount(); ++i) {
            const SpendingAccount& account = spj->accounts->account(i);
            // Goods are tried only after the picture. The first goods account with a line opens
            // the note editor, and the runner's first branch is the one that pictures a note
            // dialog.
            if (account.kind != spBarang || !spj->selectAccount(account.kodeRekening))
                continue;
            spj->setKenanga(false);
            if (spj->chooseLine()) {
                spj->editNote();
                break;
            }
        }
        // Rejected, so neither the spending entry nor the note is saved.
        return int(QDialog::Rejected);
    });
    ledger->spendingClick(true);
    // The transfer dialog is only pictured and then rejected.
    ledger->setDialogRunner([&shots](QDialog& d) {
        d.show();
        waitUntil([] { return false; }, 400);
        EXPECT_TRUE(d.grab().save(shots + QStringLiteral("/ledger-transfer-dialog.png")));
        return int(QDialog::Rejected);
    });
    ledger->transferClick();
}

TEST_F(MainFormTest, RememberMeKeepsTheCredentialsAfterLogout)
{
    makeYearFile(2023);
    start();
    ctl<QLabel>("rememberLabel")->setFocus();
    // A click on the label ticks the box.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // A release on the label, the end of a click, is what ticks the box.
    QApplication::sendEvent(ctl<QLabel>("rememberLabel"), &release);
    ASSERT_TRUE(ctl<QCheckBox>("RzCheckBox1")->isChecked());
    login();
    prompts.setNextAnswers({true});
    form->logoutClick();
    // With remember-me ticked, both boxes keep the credentials after logout.
    EXPECT_EQ(ctl<QLineEdit>("tUsername")->text(), school.email);
    EXPECT_EQ(ctl<QLineEdit>("tPassword")->text(), school.password);
}

TEST_F(MainFormTest, CommandsFollowTheStateOfTheSession)
{
    struct Expect
    {
        const char* action;
        bool notConfigured;
        bool loggedOut;
        bool loggedIn;
    };
    // One row per command, with its expected enabled state when the file is not set up, when
    // logged out and when logged in. Most commands need a login, and the configuration command is
    // available only before setup.
    const Expect table[] = {
        {"Login", false, true, false},
        {"Logout", false, false, true},
        {"actDashboard", false, false, true},
        {"actSyncManual", false, false, true},
        {"actBKU", false, false, true},
        {"DataUbahpsswd", false, false, true},
        {"actPrintRAPBS", false, false, true},
        {"actPrintDUMATahap", false, false, true},
        {"actPrintAPBS", false, false, false}, // no approved budget
        {"actPengesahan", false, false, false},
        {"actCekStatus", false, false, false},
        {"UtilityConfigFirst", true, false, false},
        {"UtilityCheckUpdate", true, true, true},
        {"FileExit1", true, true, true},
        {"HelpContents1", true, true, true},
        {"actDev", true, true, true},
        {"WindowArrange1", false, false, true}, // the dashboard is open
        {"WindowsNext1", false, false, true},
    };

    makeYearFile(2023, false);
    start();
    // An inactive file shows no login panel. Only the commands marked true for that state are on.
    EXPECT_FALSE(panel().isVisible()) << "a file that is not set up shows no login panel";
    // Recomputes the enabled states before reading them, so each check reflects the current state.
    form->updateActions();
    for (const Expect& e : table)
        EXPECT_EQ(enabled(e.action), e.notConfigured) << e.action << " not configured";

    // Marks the file as set up, and the restart then shows the login panel.
    execOn(yearFile(2023), QStringLiteral("update app_config set varvalue='1' where varname='active'"));
    start();
    ASSERT_TRUE(panel().isVisible());
    form->updateActions();
    for (const Expect& e : table)
        EXPECT_EQ(enabled(e.action), e.loggedOut) << e.action << " logged out";

    // After login the dashboard is open, which is what enables the window commands.
    login();
    form->updateActions();
    for (const Expect& e : table)
        EXPECT_EQ(enabled(e.action), e.loggedIn) << e.action << " logged in";
}

// Checks the rule function directly, without a window. Each state is a copy of the logged-in,
// configured state with one flag added.
TEST(ActionRules, EachRuleAgainstTheState)
{
    ActionState in;
    in.login = true;
    in.configured = true;
    ActionState approved = in;
    approved.approved = true;
    ActionState pending = in;
    pending.pengesahan = true;
    pending.cekStatus = true;
    ActionState windows = in;
    windows.childWindows = 2;
    ActionState outWithWindows;
    // Logged out with one child window: LoggedInChildWindows is false, while ChildWindows alone is
    // true.
    outWithWindows.childWindows = 1;

    EXPECT_FALSE(actionEnabled(ActionRule::LoggedInApproved, in));
    EXPECT_TRUE(actionEnabled(ActionRule::LoggedInApproved, approved));
    EXPECT_TRUE(actionEnabled(ActionRule::LoggedInPengesahan, pending));
    EXPECT_TRUE(actionEnabled(ActionRule::LoggedInCekStatus, pending));
    EXPECT_FALSE(actionEnabled(ActionRule::LoggedInCekStatus, in));
    EXPECT_TRUE(actionEnabled(ActionRule::LoggedInChildWindows, windows));
    EXPECT_FALSE(actionEnabled(ActionRule::LoggedInChildWindows, outWithWindows));
    EXPECT_TRUE(actionEnabled(ActionRule::ChildWindows, outWithWindows));
    EXPECT_FALSE(actionEnabled(ActionRule::LoggedOutConfigured, in));
    EXPECT_FALSE(actionEnabled(ActionRule::NotConfigured, in));
}

TEST_F(MainFormTest, RibbonHoldsEveryCommandWithItsCaptionHintAndShortcut)
{
    makeYearFile(2023);
    start();
    Ribbon& ribbon = *form->ribbon();
    ASSERT_EQ(ribbon.count(), 5);
    // The & marks each page's keyboard letter, so the tab texts keep it.
    const QStringList pages{QStringLiteral("&Utama"), QStringLiteral("Peng&anggaran"), QStringLiteral("Pena&tausahaan"),
                            QStringLiteral("Utilita&s"), QStringLiteral("Bantua&n")};
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_EQ(ribbon.tabText(i), pages[i]);
    // The ribbon's height follows the window's DPI through Ribbon::heightForDpi.
    EXPECT_EQ(ribbon.height(), Ribbon::heightForDpi(form->logicalDpiY()));

    QToolButton* print = ribbon.button(QStringLiteral("actPrintAPBS"));
    ASSERT_NE(print, nullptr);
    ASSERT_NE(print->menu(), nullptr);
    QStringList sub;
    for (QAction* a : print->menu()->actions())
        sub << a->objectName();
    EXPECT_EQ(sub, (QStringList{QStringLiteral("actPrintTriwulanFinal"), QStringLiteral("actPrintDUMATahap"),
                                QStringLiteral("actPrintDUMABulan")}));
    // The button that carries a menu has the same height as a plain button's preferred height.
    EXPECT_EQ(print->height(), ribbon.button(QStringLiteral("actPenjab"))->sizeHint().height());
    // A doubled ampersand shows one literal &, so the caption reads "BKU & Pembantu".
    EXPECT_EQ(ribbon.button(QStringLiteral("actPrintBKU"))->defaultAction()->text(), QStringLiteral("BKU && Pembantu"));
    EXPECT_EQ(ribbon.button(QStringLiteral("actPrintBKU"))->toolTip(), QStringLiteral("Cetak BKU"));
    // actDev has no ribbon button and is reached only through its shortcut.
    EXPECT_EQ(ribbon.button(QStringLiteral("actDev")), nullptr) << "keyboard only";
    EXPECT_EQ(form->action(QStringLiteral("actDev"))->shortcut(),
              QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Backspace));
    EXPECT_EQ(form->action(QStringLiteral("Login"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    EXPECT_EQ(form->action(QStringLiteral("Logout"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
    EXPECT_EQ(form->action(QStringLiteral("actBKUSisa"))->toolTip(), QStringLiteral("Buku Kas Umum SiLPA"));
}

// A feature window of the tests: registered under a name of its own, closing only when allowed.
class HoldingWindow : public FeatureWindow
{
public:
    // Registers under FormUji. Whether it may close is read from a flag the test owns, which the
    // test flips while the window is open.
    HoldingWindow(FrameServices& frame, bool* mayClose)
        : FeatureWindow(frame, QStringLiteral("FormUji")), m_mayClose(mayClose)
    {
    }
    bool canClose() const override { return *m_mayClose; }

private:
    bool* m_mayClose;
};

TEST_F(MainFormTest, RegisteredWindowOpensByNameOnceAndClosesOnlyWhenItSays)
{
    makeYearFile(2023);
    start();
    bool mayClose = false;
    int made = 0;
    // The factory counts how many windows it builds, so the test can check that a second open
    // reuses the first window.
    form->registry().add(QStringLiteral("FormUji"), [&](FrameServices& frame) {
        ++made;
        return new HoldingWindow(frame, &mayClose);
    });
    login();
    form->OpenChildForm(QStringLiteral("FormUji"));
    form->OpenChildForm(QStringLiteral("FormUji"));
    EXPECT_EQ(made, 1) << "opened twice, made once";
    int tabs = 0;
    for (QMdiSubWindow* sub : form->mdiArea()->subWindowList())
        tabs += sub->widget()->objectName() == QLatin1String("FormUji");
    EXPECT_EQ(tabs, 1);
    EXPECT_EQ(form->MDIFormActive(), QStringLiteral("FormUji"));

    // The tab's close button asks the window.
    form->subWindow(QStringLiteral("FormUji"))->close();
    QCoreApplication::processEvents();
    // processEvents let the close request run, and the window answered no, so the sub-window is
    // still there.
    ASSERT_NE(form->subWindow(QStringLiteral("FormUji")), nullptr) << "canClose() said no";
    EXPECT_FALSE(form->mdiEntry(QStringLiteral("FormUji"))->CanClose);
    mayClose = true;
    form->subWindow(QStringLiteral("FormUji"))->close();
    // With closing allowed, the window's registry entry disappears once the close has run.
    EXPECT_TRUE(waitUntil([this] { return form->mdiEntry(QStringLiteral("FormUji")) == nullptr; }));

    // A name nobody registered is an error the user reads, not a crash.
    form->OpenChildForm(QStringLiteral("FormTidakAda"));
    ASSERT_NE(lastPrompt(), nullptr);
    EXPECT_EQ(lastPrompt()->title, QStringLiteral("Jendela tidak dapat dibuka"));
    EXPECT_EQ(form->subWindow(QStringLiteral("FormTidakAda")), nullptr);
}

// Opening needs a login. A second trigger reuses the open window, and closing it clears its entry
// and unchecks its action. CloseForm closes by name and renumbers the tabs that are left.
TEST_F(MainFormTest, FeatureWindowsOpenOnceAndCloseByTheirRules)
{
    makeYearFile(2023);
    start();

    // Logged out, the opener refuses.
    form->OpenChildForm(QStringLiteral("FormPenjab"), form->action(QStringLiteral("actPenjab")));
    ASSERT_NE(lastPrompt(), nullptr);
    EXPECT_EQ(lastPrompt()->caption, QStringLiteral("Error"));
    EXPECT_EQ(lastPrompt()->text, QStringLiteral("User Belum Login"));
    EXPECT_TRUE(form->mdiArea()->subWindowList().isEmpty());

    login();
    QAction* penjab = form->action(QStringLiteral("actPenjab"));
    penjab->trigger();
    penjab->trigger();
    int count = 0;
    for (QMdiSubWindow* sub : form->mdiArea()->subWindowList())
        count += sub->widget()->objectName() == QLatin1String("FormPenjab");
    EXPECT_EQ(count, 1);
    // Two entries are open: the dashboard at tab 0 and FormPenjab at tab 1.
    ASSERT_EQ(form->MDIInfo().size(), 2u);
    TMDIInfo* entry = form->mdiEntry(QStringLiteral("FormPenjab"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->TabPos, 1);
    EXPECT_EQ(entry->ToolbarCaption, QStringLiteral("Penanggung Jawab"));
    EXPECT_EQ(entry->ToolBar, form->ribbon()->button(QStringLiteral("actPenjab")));
    EXPECT_TRUE(penjab->isChecked());
    EXPECT_EQ(form->subWindow(QStringLiteral("FormPenjab"))->windowTitle(), QStringLiteral("Penanggung Jawab"));

    // The strip: at the bottom, tabs 30 pixels high with a close button; choosing a tab shows its window.
    auto* tabs = form->mdiArea()->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(form->mdiArea()->tabPosition(), QTabWidget::South);
    EXPECT_TRUE(tabs->tabsClosable());
    EXPECT_EQ(tabs->tabRect(0).height(), 30);
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Penanggung Jawab"));
    EXPECT_EQ(form->MDIFormActive(), QStringLiteral("FormPenjab"));
    // Choosing tab 0 activates the dashboard's sub-window and makes it the active form.
    tabs->setCurrentIndex(0);
    EXPECT_EQ(form->MDIFormActive(), QStringLiteral("FormDashboardNew"));
    EXPECT_EQ(form->mdiArea()->activeSubWindow(), form->subWindow(QStringLiteral("FormDashboardNew")));

    form->subWindow(QStringLiteral("FormPenjab"))->close();
    waitUntil([this] { return form->mdiEntry(QStringLiteral("FormPenjab")) == nullptr; });
    EXPECT_EQ(form->subWindow(QStringLiteral("FormPenjab")), nullptr);
    EXPECT_EQ(form->mdiEntry(QStringLiteral("FormPenjab")), nullptr);
    EXPECT_FALSE(penjab->isChecked());
    EXPECT_EQ(form->MDIInfo().size(), 1u);

    // CloseForm closes by name and renumbers the tabs that are left.
    form->action(QStringLiteral("actBKU"))->trigger();
    form->action(QStringLiteral("actBKUSisa"))->trigger();
    form->CloseForm(QStringLiteral("FormDashboardNew"));
    // After FormDashboardNew closes, FormBKU moves from tab 1 to tab 0 and FormBKUSisa from tab 2
    // to tab 1.
    waitUntil([this] { return form->MDIInfo().size() == 2; });
    ASSERT_EQ(form->MDIInfo().size(), 2u);
    EXPECT_EQ(form->mdiEntry(QStringLiteral("FormBKU"))->TabPos, 0);
    EXPECT_EQ(form->mdiEntry(QStringLiteral("FormBKUSisa"))->TabPos, 1);
    EXPECT_FALSE(form->action(QStringLiteral("actDashboard"))->isChecked());
}

// A successful change stores the MD5 hex of the new password, shows a notice and closes the
// window. The window's registry entry and the action's check go with it.
TEST_F(MainFormTest, PasswordChangeWindowClosesItselfAfterAChange)
{
    makeYearFile(2023);
    start();
    login();
    form->action(QStringLiteral("DataUbahpsswd"))->trigger();
    QMdiSubWindow* sub = form->subWindow(QStringLiteral("FormUbahPassword"));
    ASSERT_NE(sub, nullptr);
    auto* window = dynamic_cast<TFormUbahPassword*>(sub->widget());
    ASSERT_NE(window, nullptr);
    window->findChild<QLineEdit*>(QStringLiteral("tOldPassword"))->setText(school.password);
    window->findChild<QLineEdit*>(QStringLiteral("tNewPassword"))->setText(QStringLiteral("baru"));
    window->findChild<QLineEdit*>(QStringLiteral("tNewPassword2"))->setText(QStringLiteral("baru"));
    window->bOKClick();
    EXPECT_EQ(lastPrompt()->text, QStringLiteral("Password anda telah diganti"));
    // The window closes itself only after the change, so the test waits for its sub-window to go.
    EXPECT_TRUE(waitUntil([this] { return form->subWindow(QStringLiteral("FormUbahPassword")) == nullptr; }));
    EXPECT_EQ(form->mdiEntry(QStringLiteral("FormUbahPassword")), nullptr);
    EXPECT_FALSE(form->action(QStringLiteral("DataUbahpsswd"))->isChecked());
    EXPECT_EQ(queryText(yearFile(2023), QStringLiteral("select password from pengguna")),
              Md5Hex(QStringLiteral("baru")));
}

TEST_F(MainFormTest, HelpContentsOpensTheInstalledHelp)
{
    makeYearFile(2023);
    start();
    form->action(QStringLiteral("HelpContents1"))->trigger();
    HelpWindow* help = HelpWindow::instance();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->helpFile(), installDir() + QStringLiteral("help/DUMA.html"));
    EXPECT_TRUE(help->isVisible());
    help->close();
}

// An install folder with only deployment.ini and no app.db. The start is expected to show an
// error, ask for one quit and make no 2023 year file.
TEST_F(MainFormTest, InstallationWithoutTemplateEndsWithTheInstallMessage)
{
    // No year file yet, and an installation that has its settings but no app.db.
    const QString install = scratch(QStringLiteral("install"));
    ASSERT_TRUE(
        QFile::copy(installDir() + QStringLiteral("deployment.ini"), install + QStringLiteral("deployment.ini")));
    // Points the program at the bare folder. The last line restores the real install folder for
    // the tests that follow.
    qputenv("TOLIP_INSTALL_DIR", install.toUtf8());
    start();
    ASSERT_FALSE(startPrompts.empty());
    const PromptRecord& box = startPrompts.front();
    EXPECT_EQ(box.call, PromptRecord::Call::MessageBox);
    EXPECT_EQ(box.messageKind, MessageKind::Error);
    EXPECT_EQ(box.caption, QStringLiteral("Aplikasi Error"));
    EXPECT_EQ(box.text, QStringLiteral("Terjadi kesalahan aplikasi, mohon install ulang aplikasi"));
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(form->quitRequested());
    EXPECT_FALSE(QFile::exists(yearFile(2023)));
    qputenv("TOLIP_INSTALL_DIR", installDir().toUtf8());
}

TEST_F(MainFormTest, WindowSnapsBackToItsMinimumSize)
{
    makeYearFile(2023);
    start();
    // Asking for less than the minimum leaves the window at 640x480.
    form->resize(300, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->size(), QSize(640, 480));
}

TEST_F(MainFormTest, YearListStartsAtTheConfiguredFirstYear)
{
    makeYearFile(2023);
    // Moves the first year of the list to 2020, which the year list then starts from.
    execOn(yearFile(2023), QStringLiteral("update app_config set varvalue='2020' where varname='tahun_min'"));
    start();
    QComboBox* years = ctl<QComboBox>("RzComboBox1");
    // With the clock in 2023, the list runs from 2020 to 2024, and 2023 sits at index 3.
    ASSERT_EQ(years->count(), 5); // 2020 to next year by the clock
    EXPECT_EQ(years->itemText(0), QStringLiteral("Tahun 2020"));
    EXPECT_EQ(years->itemData(0).toInt(), 2020);
    EXPECT_EQ(years->itemText(4), QStringLiteral("Tahun 2024"));
    EXPECT_EQ(years->currentText(), QStringLiteral("Tahun 2023"));
    EXPECT_EQ(form->lastSelectTahun(), 3);
}

TEST_F(MainFormTest, TodaysYearStartsAndNextYearIsMadeFromIt)
{
    // On 14 December 2026 the program opens the 2026 file. The list runs from 2018 to the clock's
    // next year, 2027.
    Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(9, 30)));
    makeYearFile(2026);
    start();
    EXPECT_EQ(form->tahunAktif(), QStringLiteral("2026"));
    EXPECT_EQ(form->DBLocation(), yearFile(2026));
    QComboBox* years = ctl<QComboBox>("RzComboBox1");
    EXPECT_EQ(years->itemText(0), QStringLiteral("Tahun 2018"));
    EXPECT_EQ(years->itemText(years->count() - 1), QStringLiteral("Tahun 2027"));
    EXPECT_EQ(years->currentText(), QStringLiteral("Tahun 2026"));

    // 2027 has no file yet: confirmed, it is made from the template and the 2026 file's school.
    const int index = years->findData(2027);
    // The test sets the combo and then calls SwitchBudgetYear itself. One yes answers "Membuat
    // Database 2027".
    prompts.setNextAnswers({true});
    years->setCurrentIndex(index);
    form->SwitchBudgetYear(index);
    ASSERT_TRUE(QFile::exists(yearFile(2027)));
    EXPECT_EQ(prompts.records().front().title, QStringLiteral("Membuat Database 2027"));
    EXPECT_EQ(form->tahunAktif(), QStringLiteral("2027"));
    EXPECT_EQ(form->DBLocation(), yearFile(2027));
    // The new file takes the school's NPSN from the 2026 file and has both year settings set to
    // 2027.
    EXPECT_EQ(dm->getNPSN(), school.npsn);
    EXPECT_EQ(dm->getConfig(QStringLiteral("tahun_anggaran")), QStringLiteral("2027"));
    EXPECT_EQ(dm->getConfig(QStringLiteral("tahun_aktif")), QStringLiteral("2027"));
    login();
    EXPECT_EQ(form->LoginInfo().tahun_anggaran, QStringLiteral("2027"));
}

TEST_F(MainFormTest, YearSwitchToAnExistingFileOnlyReopensTheConnection)
{
    makeYearFile(2023);
    makeYearFile(2022);
    start();
    const QString title = form->windowTitle();
    QComboBox* years = ctl<QComboBox>("RzComboBox1");
    const int index = years->findData(2022);
    years->setCurrentIndex(index);
    // An existing file is only reopened: no prompt, no new title, and the login panel stays.
    form->SwitchBudgetYear(index);
    EXPECT_TRUE(prompts.records().empty());
    EXPECT_EQ(form->tahunAktif(), QStringLiteral("2022"));
    EXPECT_EQ(form->lastSelectTahun(), index);
    EXPECT_EQ(form->windowTitle(), title);
    EXPECT_TRUE(panel().isVisible());
    EXPECT_EQ(dm->getConfig(QStringLiteral("tahun_anggaran")), QStringLiteral("2022"));

    // Logging in now works on the 2022 file.
    login();
    EXPECT_EQ(form->LoginInfo().tahun_anggaran, QStringLiteral("2022"));
}

// Choosing a year with no file asks whether to make one. Cancel shows a second message, moves the
// list back and makes nothing. Confirm makes the file and moves the session to that year.
TEST_F(MainFormTest, YearSwitchToAYearWithoutAFile)
{
    makeYearFile(2023);
    start();
    QComboBox* years = ctl<QComboBox>("RzComboBox1");
    const int before = years->currentIndex();
    const int index = years->findData(2021);

    // Cancelled: the list goes back and no file is made.
    prompts.setNextAnswers({false});
    // One false declines the question. The refusal message that follows is the second record.
    years->setCurrentIndex(index);
    form->SwitchBudgetYear(index);
    ASSERT_EQ(prompts.records().size(), 2u);
    const PromptRecord& question = prompts.records()[0];
    EXPECT_EQ(question.typeDialog, tdQuest);
    EXPECT_EQ(question.caption, QStringLiteral("Konfirmasi Database"));
    EXPECT_EQ(question.title, QStringLiteral("Membuat Database 2021"));
    EXPECT_EQ(question.text,
              QStringLiteral("Tidak memiliki Database tahun 2021, apakah akan membuat anggaran tahun 2021 ?"));
    EXPECT_EQ(question.button1, QStringLiteral("OK"));
    EXPECT_EQ(question.button2, QStringLiteral("Cancel"));
    EXPECT_EQ(question.defaultButton, 2);
    const PromptRecord& refusal = prompts.records()[1];
    EXPECT_EQ(refusal.typeDialog, tdError);
    EXPECT_EQ(refusal.caption, QStringLiteral("Informasi Anggaran"));
    EXPECT_EQ(refusal.title, QStringLiteral("Anggaran tahun sebelumnya tidak ditemukan"));
    EXPECT_EQ(
        refusal.text,
        QStringLiteral("Tidak pernah menggarkan tahun anggaran Tahun 2021, Mohon minta file ke Tahun 2021 ke Dinas"));
    // The combo is back on the year it showed before the choice.
    EXPECT_EQ(years->currentIndex(), before);
    EXPECT_FALSE(QFile::exists(yearFile(2021)));
    EXPECT_EQ(form->tahunAktif(), QStringLiteral("2023"));

    // Confirmed: the file is made from the template and this year's school.
    prompts.clearRecords();
    // One true confirms. The file is made and the login button is enabled for the new year.
    prompts.setNextAnswers({true});
    years->setCurrentIndex(index);
    form->SwitchBudgetYear(index);
    ASSERT_TRUE(QFile::exists(yearFile(2021)));
    EXPECT_EQ(form->tahunAktif(), QStringLiteral("2021"));
    EXPECT_EQ(form->DBLocation(), yearFile(2021));
    EXPECT_EQ(ctl<QComboBox>("RzComboBox1")->currentText(), QStringLiteral("Tahun 2021"));
    EXPECT_TRUE(ctl<QPushButton>("bOK")->isEnabled());
    EXPECT_EQ(dm->getNPSN(), school.npsn);
    login();
    EXPECT_EQ(form->LoginInfo().tahun_anggaran, QStringLiteral("2021"));
}

TEST_F(MainFormTest, LoginStopsOnACopyOfLastYearsFile)
{
    makeYearFile(2023);
    // The same budget in both years' files.
    const auto budget = [&](int year) {
        // A budget with one fixed id, so the same row can be written into both years' files.
        return BudgetRow()
            .id("AnggaranSamaAAAAAAAAAA")
            .volume(1)
            .unitPrice(Money::fromRupiah(1))
            .total(Money::fromRupiah(1))
            .active()
            .created(QStringLiteral("%1-01-01").arg(year))
            .updater(school.penggunaId);
    };
    insertOn(yearFile(2023), budget(2023));
    start();
    // Without last year's file the check passes.
    login();
    // The logout question is answered yes, which ends the first session before the 2022 file
    // exists.
    prompts.setNextAnswers({true});
    form->logoutClick();

    makeYearFile(2022);
    insertOn(yearFile(2022), budget(2022));
    prompts.clearRecords();
    typeLogin(school.email, school.password);
    // With last year's file holding the same budget id, the login is refused. The error names both
    // years, and no second connection stays open.
    form->bOKClick();
    EXPECT_FALSE(form->LoginInfo().Login);
    ASSERT_NE(lastPrompt(), nullptr);
    EXPECT_EQ(lastPrompt()->typeDialog, tdError);
    EXPECT_TRUE(lastPrompt()->title.contains(QStringLiteral("2023")));
    EXPECT_TRUE(lastPrompt()->title.contains(QStringLiteral("2022")));
    EXPECT_TRUE(panel().isVisible());
    EXPECT_FALSE(dm->Con2.isOpen());
    // The session row stays written.
    EXPECT_EQ(queryText(yearFile(2023), QStringLiteral("select count(1) from token")), QStringLiteral("2"));
}

// Closing asks first. "Batal", the default second button, keeps the window open. Exiting through
// FileExit1 with a yes hides it and expires the session's token row.
TEST_F(MainFormTest, ClosingAsksFirstAndExpiresTheSession)
{
    makeYearFile(2023);
    start();
    login();
    const QString token = SessionTokenId(form->LoginInfo().SessionID);
    prompts.setNextAnswers({false});
    form->close();
    EXPECT_TRUE(form->isVisible());
    const PromptRecord& q = *lastPrompt();
    EXPECT_EQ(q.typeDialog, tdInfo);
    EXPECT_EQ(q.caption, QStringLiteral("Keluar Aplikasi"));
    EXPECT_EQ(q.title, QStringLiteral("Apakah akan keluar aplikasi"));
    EXPECT_EQ(q.button1, QStringLiteral("Keluar"));
    EXPECT_EQ(q.button2, QStringLiteral("Batal"));
    EXPECT_EQ(q.defaultButton, 2);

    prompts.setNextAnswers({true});
    form->action(QStringLiteral("FileExit1"))->trigger();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(
        queryText(
            yearFile(2023),
            QStringLiteral("select count(1) from token where token_id='%1' and expired_date is not null").arg(token)),
        QStringLiteral("1"));
}

// The year file is checked in the background once a day: a sound file is remembered as checked; a damaged
// one is reported by name and refuses the login without anything written to it.
TEST_F(MainFormTest, YearFileIsCheckedAfterTheStartAndDamageRefusesLogin)
{
    makeYearFile(2023);
    start();
    // Waits for the check that starts in the background to finish. integrityCheckDue then reports
    // that today's check is already recorded.
    ASSERT_TRUE(waitUntil([this] { return !form->integrityCheckRunning(); }));
    EXPECT_FALSE(integrityCheckDue(dm->Con1, Clock::now().date()));
    EXPECT_FALSE(dm->isDamaged());

    QFile::remove(yearFile(2023));
    makeYearFile(2023);
    // Adds 3000 rows before damaging the last pages, so the damage falls on pages that hold rows.
    addCashBookRows(yearFile(2023), 3000);
    damageTailPages(yearFile(2023));
    start();
    // The report may come while the window starts or after it, so both lists of records are
    // searched.
    const auto damageReported = [this] {
        std::vector<PromptRecord> all = startPrompts;
        all.insert(all.end(), prompts.records().begin(), prompts.records().end());
        return std::any_of(all.begin(), all.end(),
                           [](const PromptRecord& r) { return r.title == QStringLiteral("File database rusak"); });
    };
    ASSERT_TRUE(waitUntil(damageReported));
    EXPECT_TRUE(dm->isDamaged());
    EXPECT_TRUE(dm->damageMessage().contains(yearFile(2023))) << dm->damageMessage().toStdString();

    typeLogin(school.email, school.password);
    form->bOKClick();
    // A damaged file refuses the login. The message carries the file's path.
    EXPECT_FALSE(form->LoginInfo().Login);
    ASSERT_NE(lastPrompt(), nullptr);
    EXPECT_EQ(lastPrompt()->title, QStringLiteral("Login ditolak"));
    EXPECT_TRUE(lastPrompt()->text.contains(yearFile(2023))) << lastPrompt()->text.toStdString();
}

TEST_F(MainFormTest, ReleaseNotesShowOncePerVersion)
{
    makeYearFile(2023);
    start();
    // The first start for this version shows the change log as an info message and stores the
    // version in show_after_update.
    ASSERT_FALSE(startPrompts.empty());
    EXPECT_EQ(startPrompts.front().call, PromptRecord::Call::InfoMessage);
    EXPECT_TRUE(startPrompts.front().text.startsWith(QStringLiteral("<font size=10><b>Change Log ") +
                                                     TMainForm::AppVersion() + QStringLiteral(":</b><br/>1. ")));
    EXPECT_EQ(dm->getConfig(QStringLiteral("show_after_update")), TMainForm::AppVersion());
    EXPECT_EQ(dm->getConfig(QStringLiteral("cek_bos_tambahan")), QStringLiteral("2023-03-16 09:00:00"));
    // version_app is written after the start, so the test waits for it.
    EXPECT_TRUE(waitUntil([this] { return dm->getConfig(QStringLiteral("version_app")) == TMainForm::AppVersion(); }));

    // A second start with the same version shows no info message.
    start();
    for (const PromptRecord& r : startPrompts)
        EXPECT_NE(r.call, PromptRecord::Call::InfoMessage);
}

TEST_F(MainFormTest, DeveloperModeSwitchChangesTheSettingAndTheStatusBar)
{
    makeYearFile(2023);
    start();
    ASSERT_FALSE(form->DevMode());
    const QString normalStyle = form->statusBar()->styleSheet();
    // Declined, so the mode stays normal. The next two triggers accept a switch each way, and the
    // setting follows as "1", then "0".
    prompts.setNextAnswers({false});
    form->action(QStringLiteral("actDev"))->trigger();
    EXPECT_FALSE(form->DevMode());
    EXPECT_EQ(lastPrompt()->caption, QStringLiteral("Dialog Developer Mode"));
    EXPECT_EQ(lastPrompt()->text, QStringLiteral("Pindah ke Developer Mode"));

    prompts.setNextAnswers({true});
    form->action(QStringLiteral("actDev"))->trigger();
    EXPECT_TRUE(form->DevMode());
    EXPECT_EQ(getConfigIni(QStringLiteral("App"), QStringLiteral("DevMode")), QStringLiteral("1"));
    // Developer mode gives the status bar a different style.
    EXPECT_NE(form->statusBar()->styleSheet(), normalStyle);

    prompts.setNextAnswers({true});
    form->action(QStringLiteral("actDev"))->trigger();
    EXPECT_EQ(lastPrompt()->text, QStringLiteral("Pindah ke Normal Mode"));
    EXPECT_FALSE(form->DevMode());
    EXPECT_EQ(getConfigIni(QStringLiteral("App"), QStringLiteral("DevMode")), QStringLiteral("0"));
}

TEST_F(MainFormTest, SendProgressReachesTheProgressBarFromAnyThread)
{
    makeYearFile(2023);
    start();
    // 50 of 200 sent sets the bar to 25.
    form->clHttpSendProgress(50, 200);
    EXPECT_EQ(form->progressBar()->value(), 25);
    // Called from another thread. The bar reaches 100 only after the event loop has run, so the
    // test waits for it.
    std::thread worker([this] { form->clHttpSendProgress(200, 200); });
    worker.join();
    EXPECT_TRUE(waitUntil([this] { return form->progressBar()->value() == 100; }));
    form->updateStatusBar(QStringLiteral("Init API"));
    EXPECT_EQ(form->statusPanel(7)->text(), QStringLiteral("Init API"));
}

// ---- against tolip-devserver -----------------------------------------------------------------------

class MainFormServerTest : public MainFormTest
{
protected:
    // Resets the server's faults and maintenance mode before every test, so one test's setting
    // does not reach the next.
    void SetUp() override
    {
        MainFormTest::SetUp();
        server().clearFaults();
        server().admin({QStringLiteral("maintenance"), QStringLiteral("off")});
        // The school's user exists at the server with the id of the local file.
        static const bool added = [this] {
            // The static initialiser runs once per test program, so the user is added once for all
            // server tests. Its id is the local user's id as lower-case GUID text, and the
            // password goes through standard input.
            return server().adminWithInput({QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("--npsn"),
                                            school.npsn, QStringLiteral("--email"), school.email,
                                            QStringLiteral("--name"), QStringLiteral("Bendahara"),
                                            QStringLiteral("--id"), IdToGuidText(school.penggunaId).toLower(),
                                            QStringLiteral("--password-stdin")},
                                           school.password.toUtf8() + "\n") == 0;
        }();
        // Checked in every SetUp, including the ones that reuse the first result.
        ASSERT_TRUE(added);
        makeYearFile(2023);
        // The school account's password is stored in the year file's settings.
        execOn(yearFile(2023), QStringLiteral("insert into app_config (varname, varvalue) values "
                                              "('password_akun_sekolah', '%1')")
                                   .arg(school.password));
    }

    static DevServerProcess& server() { return devServer(); }

    // Takes the first tab-separated field of the last line that "reset list" prints, which the
    // tests use as the id of the newest request.
    QString lastResetId()
    {
        QString out;
        server().admin({QStringLiteral("reset"), QStringLiteral("list")}, &out);
        const QStringList lines = out.trimmed().split(QLatin1Char('\n'));
        return lines.last().section(QLatin1Char('\t'), 0, 0);
    }

    // E-mail only, with one yes queued for the confirmation question, then the forgot button.
    void fileRequest()
    {
        typeLogin(school.email, QString());
        prompts.setNextAnswers({true});
        form->bForgotClick();
    }
};

TEST_F(MainFormServerTest, ConnectionLineFollowsTheProbe)
{
    start(server().url());
    // The probe's timer was stopped in start(), so the line shows no connection and the forgot
    // button is off.
    EXPECT_EQ(ctl<QLabel>("Label6")->text(), QStringLiteral("Tidak ada koneksi internet"));
    EXPECT_FALSE(ctl<QPushButton>("bForgot")->isEnabled());
    // A 50 interval makes the probe answer quickly. The line then follows the server into and out
    // of maintenance.
    form->timerInternet().setInterval(50);
    form->timerInternet().start();
    EXPECT_TRUE(
        waitUntil([this] { return ctl<QLabel>("Label6")->text() == QLatin1String("Terhubung dengan server"); }));
    EXPECT_TRUE(ctl<QPushButton>("bForgot")->isEnabled());

    server().admin({QStringLiteral("maintenance"), QStringLiteral("on")});
    EXPECT_TRUE(
        waitUntil([this] { return ctl<QLabel>("Label6")->text() == QLatin1String("Tidak terhubung dengan server"); }));
    // The forgot button is on only while the server answers.
    EXPECT_FALSE(ctl<QPushButton>("bForgot")->isEnabled());
    server().admin({QStringLiteral("maintenance"), QStringLiteral("off")});
    form->timerInternet().stop();
}

TEST_F(MainFormServerTest, ForgottenPasswordRequestIsFiledAndApproved)
{
    start(server().url());
    // Refusals before anything is sent.
    ctl<QLineEdit>("tUsername")->clear();
    // The refusals that come before anything is sent: an empty e-mail, then an address the file
    // does not hold.
    form->bForgotClick();
    EXPECT_EQ(lastPrompt()->caption, QStringLiteral("Peringatan lupa password"));
    EXPECT_EQ(lastPrompt()->text, QStringLiteral("Email harus diisi"));
    ctl<QLineEdit>("tUsername")->setText(QStringLiteral("orang.lain@sekolah.sch.id"));
    form->bForgotClick();
    EXPECT_EQ(lastPrompt()->text, QStringLiteral("Email tidak terdaftar"));
    // "No" to the question sends nothing.
    typeLogin(school.email, QString());
    prompts.setNextAnswers({false});
    form->bForgotClick();
    EXPECT_EQ(lastPrompt()->call, PromptRecord::Call::Question);
    // Answering no to the question sends nothing, so the pending flag is not set.
    EXPECT_NE(dm->getConfig(QStringLiteral("requestReset")), QStringLiteral("1"));

    fileRequest();
    EXPECT_EQ(lastPrompt()->caption, QStringLiteral("Informasi lupa password"));
    EXPECT_EQ(lastPrompt()->title, QStringLiteral("Pengajuan lupa password behasil"));
    EXPECT_EQ(dm->getConfig(QStringLiteral("requestReset")), QStringLiteral("1"));
    EXPECT_TRUE(ctl<QFrame>("pWait")->isVisible());
    EXPECT_TRUE(ctl<QPushButton>("cxCheckStatus")->isVisible());
    // While a request is pending, the wait frame and the check-status button show, and both login
    // and forgot are off.
    EXPECT_FALSE(ctl<QPushButton>("bOK")->isEnabled());
    EXPECT_FALSE(ctl<QPushButton>("bForgot")->isEnabled());

    // Still pending after the program starts again.
    start(server().url());
    // The pending flag is stored in the year file, so a new start shows the waiting state again.
    EXPECT_TRUE(ctl<QFrame>("pWait")->isVisible());
    EXPECT_TRUE(ctl<QPushButton>("cxCheckStatus")->isVisible());
    EXPECT_FALSE(ctl<QProgressBar>("pWilProg")->isVisible());
    // The three lines show as lines (the text separates them with carriage returns).
    EXPECT_EQ(ctl<QLabel>("LabelInfoPass")->text(),
              QStringLiteral("Dalam Pengajuan Lupa Password\nSilahkan lapor ke dinas"
                             "\n\nLakukan Cek Status secara berlaka"));
    // Login stays possible for a treasurer who still knows the password.
    EXPECT_TRUE(ctl<QPushButton>("bOK")->isEnabled());

    // Before approval, the check reports the request as not yet approved and the flag stays "1".
    form->cxCheckStatusClick();
    EXPECT_EQ(lastPrompt()->title, QStringLiteral("Reset password belum disetujui"));
    EXPECT_TRUE(ctl<QPushButton>("cxCheckStatus")->isVisible());
    EXPECT_EQ(dm->getConfig(QStringLiteral("requestReset")), QStringLiteral("1"));

    // Approves the newest request with a password given through standard input.
    ASSERT_EQ(server().adminWithInput({QStringLiteral("reset"), QStringLiteral("approve"), lastResetId(),
                                       QStringLiteral("--password-stdin")},
                                      "dari-dinas\n"),
              0);
    // After approval, the check stores the new password's MD5 hex, clears the pending flag and
    // sets hasReset. Login then works with the new password.
    form->cxCheckStatusClick();
    EXPECT_EQ(lastPrompt()->caption, QStringLiteral("Informasi Reset Password"));
    EXPECT_EQ(lastPrompt()->title, QStringLiteral("Reset password berhasil"));
    EXPECT_FALSE(ctl<QFrame>("pWait")->isVisible());
    EXPECT_TRUE(ctl<QPushButton>("bOK")->isEnabled());
    EXPECT_EQ(dm->getConfig(QStringLiteral("requestReset")), QStringLiteral("0"));
    EXPECT_EQ(dm->getConfig(QStringLiteral("hasReset")), QStringLiteral("1"));
    EXPECT_EQ(queryText(yearFile(2023), QStringLiteral("select password from pengguna")),
              Md5Hex(QStringLiteral("dari-dinas")));
    typeLogin(school.email, QStringLiteral("dari-dinas"));
    form->bOKClick();
    EXPECT_TRUE(form->LoginInfo().Login);
}

TEST_F(MainFormServerTest, ForgottenPasswordRequestRejectedOrRefused)
{
    start(server().url());
    fileRequest();
    ASSERT_EQ(dm->getConfig(QStringLiteral("requestReset")), QStringLiteral("1"));
    // A rejection clears the flag and keeps the old password.
    ASSERT_EQ(server().admin({QStringLiteral("reset"), QStringLiteral("reject"), lastResetId()}), 0);
    form->cxCheckStatusClick();
    EXPECT_EQ(lastPrompt()->title, QStringLiteral("Reset password ditolak"));
    EXPECT_EQ(dm->getConfig(QStringLiteral("requestReset")), QStringLiteral("0"));
    EXPECT_TRUE(ctl<QPushButton>("bOK")->isEnabled());
    EXPECT_FALSE(ctl<QFrame>("pWait")->isVisible());
    EXPECT_EQ(queryText(yearFile(2023), QStringLiteral("select password from pengguna")), Md5Hex(school.password));

    // The server does not take the request.
    server().setFault(QStringLiteral("/api/users/reset"), 200, QStringLiteral("0"));
    // The server answers this path with status 200 and a body of "0". The request is refused, and
    // the pending flag is not set.
    fileRequest();
    EXPECT_EQ(lastPrompt()->typeDialog, tdError);
    EXPECT_EQ(lastPrompt()->caption, QStringLiteral("Error pengajuan lupa password"));
    EXPECT_EQ(lastPrompt()->title, QStringLiteral("Pengajuan lupa password gagal"));
    EXPECT_FALSE(ctl<QFrame>("pWait")->isVisible());
    EXPECT_NE(dm->getConfig(QStringLiteral("requestReset")), QStringLiteral("1"));
    server().clearFaults();
}

// ---- the program itself -----------------------------------------------------------------------------

TEST_F(MainFormTest, SecondStartFromTheSamePathEndsAndACopyRunsOnItsOwn)
{
    // The home folder and install folder are passed to the launched program, which runs on the
    // offscreen platform.
    makeYearFile(2023);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TOLIP_HOME"), home());
    env.insert(QStringLiteral("TOLIP_INSTALL_DIR"), installDir());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString program = installDir() + QStringLiteral("tolip");

    // Starts the program at a path with the prepared environment, and the caller owns the process.
    auto launch = [&env](const QString& path) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(path, {});
        return p;
    };
    // The local socket key depends on the program's path. A successful connection within 200 means
    // an instance from that path is running.
    auto listening = [](const QString& path) {
        QLocalSocket probe;
        probe.connectToServer(SingleInstance::keyFor(path));
        const bool up = probe.waitForConnected(200);
        probe.abort();
        return up;
    };

    auto first = launch(program);
    ASSERT_TRUE(first->waitForStarted(5000));
    // The first instance may take up to 15000 to start listening.
    ASSERT_TRUE(waitUntil([&] { return listening(program); }, 15000));

    auto second = launch(program);
    // A second start from the same path ends on its own with exit code 0, while the first keeps
    // running.
    EXPECT_TRUE(second->waitForFinished(10000)) << "a second start from the same path ends";
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);

    // A copy at another path has another key, so it runs as a separate instance.
    const QString copyPath = scratch(QStringLiteral("copy")) + QStringLiteral("tolip");
    ASSERT_TRUE(QFile::copy(program, copyPath));
    auto copy = launch(copyPath);
    ASSERT_TRUE(copy->waitForStarted(5000));
    EXPECT_TRUE(waitUntil([&] { return listening(copyPath); }, 15000)) << "a copy elsewhere runs as its own";
    EXPECT_EQ(copy->state(), QProcess::Running);

    // Both remaining instances are killed and waited for.
    for (auto* p : {first.get(), copy.get()}) {
        p->kill();
        p->waitForFinished(5000);
    }
}

} // namespace

// A new installation, as scripts/run.sh starts it: no year file set up, the first configuration registers the
// demo school against tolip-devserver, then the program logs the user in and synchronises with the server.
TEST_F(MainFormTest, NewInstallationRegistersLogsInAndSynchronises)
{
    // This test starts its own server instead of sharing the one the server tests use.
    DevServerProcess server;
    ASSERT_EQ(server.start(true), QString());
    start(server.url());
    // No year file was made, so the start offers no session.
    ASSERT_FALSE(form->LoginInfo().Login);

    QStringList seen;
    // Not a measure: a guard that ends the test instead of leaving a dialog open for ever.
    QElapsedTimer watchdog;
    watchdog.start();
    // The trigger below blocks in modal dialogs, so this function re-posts itself every 50 to act
    // inside them. It fills the configuration dialog once its request button is enabled, then
    // stops re-posting once the synchronisation dialog has been seen.
    std::function<void()> answer = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // After 60000 it closes the open dialog and records "timeout". The list of seen dialogs
        // then fails the check below.
        if (watchdog.hasExpired(60000)) {
            // Something waits for ever: close what is open so that the test ends and says so.
            if (modal)
                modal->close();
            seen << QStringLiteral("timeout");
            return;
        }
        // The seen check makes the dialog be filled only once, even though the function keeps
        // running after the request is sent.
        if (auto* config = dynamic_cast<TFormConfigFirst*>(modal); config && !seen.contains("config")) {
            if (!config->btnRequest->isEnabled()) { // the connection line has not answered yet
                QTimer::singleShot(50, answer);
                return;
            }
            seen << QStringLiteral("config");
            config->edNPSN->setText(QStringLiteral("20301234"));
            config->edEmail->setText(QStringLiteral("baru@sdn1contoh.sch.id"));
            config->edPassword->setText(QStringLiteral("rahasia-baru"));
            config->edRePassword->setText(QStringLiteral("rahasia-baru"));
            config->edNama->setText(QStringLiteral("Bendahara Baru"));
            config->edTelp->setText(QStringLiteral("081234567890"));
            config->btnRequest->click();
        } else if (modal && modal->objectName() == QLatin1String("FormSyncRef") && !seen.contains("sync")) {
            seen << QStringLiteral("sync");
        }
        if (!seen.contains("sync"))
            QTimer::singleShot(50, answer);
    };
    QTimer::singleShot(50, answer);
    // Returns only after the configuration, login and synchronisation have finished or the
    // watchdog has closed them.
    form->action(QStringLiteral("UtilityConfigFirst"))->trigger();

    // Both dialogs were reached, in this order.
    EXPECT_EQ(seen, QStringList({"config", "sync"}));
    ASSERT_TRUE(form->LoginInfo().Login);
    EXPECT_EQ(form->LoginInfo().Username, QStringLiteral("baru@sdn1contoh.sch.id"));
    // The server now knows the user, and the synchronisation brought the school's reference rows down.
    QString schools;
    server.admin({QStringLiteral("schools")}, &schools);
    EXPECT_TRUE(schools.contains(QLatin1String("baru@sdn1contoh.sch.id"))) << schools.toStdString();
    // Reference rows arrived in the year file, which shows that the synchronisation ran.
    EXPECT_GT(queryText(yearFile(2023), QStringLiteral("select count(*) from ref_kode")).toInt(), 0);
    bool synced = false;
    // Some prompt's text contains "Berhasil", the synchronisation's notice.
    for (const PromptRecord& r : prompts.records())
        synced = synced || r.text.contains(QLatin1String("Berhasil"));
    EXPECT_TRUE(synced) << "the synchronisation's notice";
}
