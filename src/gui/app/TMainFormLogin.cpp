// The main window's start, the login panel, login and logout, the year switch and the forgotten-password
// requests. The work is the session service's; this file asks the questions and shows the outcomes.
#include "gui/app/TMainForm.h"

#include "core/AppPaths.h"
#include "core/DeploymentSettings.h"
#include "db/IntegrityCheck.h"
#include "db/TDM.h"
#include "db/YearDatabase.h"
#include "gui/FrameProgress.h"
#include "gui/UiCall.h"
#include "gui/app/LoginPanel.h"
#include "gui/app/Prompter.h"
#include "gui/app/Ribbon.h"
#include "gui/sync/TFormConfigFirst.h"
#include "server/DUMAApi.h"
#include "server/PasswordReset.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QPointer>
#include <QTimer>

namespace {

class OverrideCursor
{
public:
    // The wait cursor lives for the scope of the object and is restored on every return and on
    // exceptions.
    OverrideCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~OverrideCursor() { QApplication::restoreOverrideCursor(); }
};

// The forgotten-password operations' status texts go to the status bar, their steps to the waiting panel.
FrameProgress panelProgress(TMainForm* form, LoginPanel* panel)
{
    // The QPointer makes the callback do nothing once the panel is gone.
    return FrameProgress(form, *form, [panel = QPointer<LoginPanel>(panel)](const QString& text) {
        if (panel)
            panel->setWaitText(text);
    });
}

} // namespace

SchoolAccountSource TMainForm::schoolAccount() const
{
    // The account starts from the configuration of the active year. The session fields, including
    // the in-memory password, are filled only while logged in.
    SchoolAccountSource account = configuredSchoolAccount(m_dm, m_tahunAktif);
    if (m_LoginInfo.Login) {
        account.sessionUser = m_LoginInfo.Username;
        account.sessionNpsn = m_LoginInfo.NPSN;
        account.sessionYear = m_LoginInfo.tahun_anggaran;
        account.sessionPassword = m_sessionPassword;
    }
    return account;
}

void TMainForm::FormCreate()
{
    // The active year must be set before ReloadApp, which opens that year's file. The login panel
    // is built after it, from the file's state.
    m_tahunAktif = QString::number(AppPaths::initialBudgetYear());
    setWindowTitle(QStringLiteral("Aplikasi Tata Kelola Keuangan Sekolah (TOLIP) [Versi ") + AppVersion() +
                   QStringLiteral("]"));
    // false marks an ordinary start rather than a re-registration, so the first-configuration
    // timer may start.
    ReloadApp(m_tahunAktif, false);
    InitLoginPanel();
}

void TMainForm::ReloadApp(const QString& getTahunAktif, bool ChangeRegistrasi)
{
    OverrideCursor hourglass;
    m_server.userAgent = QStringLiteral("TOLIP Agent");
    // Dates and numbers of the whole program read Indonesian, whatever the machine says.
    QLocale::setDefault(QLocale(QLocale::Indonesian, QLocale::Indonesia));
    // Both timers stop while the file is reopened. InitLoginPanel restarts the internet timer; the
    // first-configuration timer restarts only below.
    m_timerInternet.stop();
    m_tmrConfigFirst.stop();

    const int year = getTahunAktif.toInt();
    const bool devMode = ServerSettings::devModeFromConfig();
    ReloadResult result;
    ServerSettings chosen;
    bool opened = true;
    // The window's own thread draws the pictures while the worker opens the year file.
    runOnUi(this, [this] { applyPictures(); });
    try {
        // If the session start throws, the server choice in the same lambda never runs, so each
        // catch has to set chosen itself.
        m_busy.run([&] {
            result = m_session.start(year, !ChangeRegistrasi);
            chosen = ServerSettings::choose(DeploymentSettings::current(), devMode,
                                            [](const QString& url) { return IsServerReachable(url, 3000, 10000); });
        });
    } catch (const MissingTemplateError&) {
        prompter().messageBox(MessageKind::Error, MissingTemplateError::caption(), MissingTemplateError::text());
        // The return skips everything below: server, probe and year stay as they were while the
        // program ends.
        quitProgram();
        return;
    } catch (const std::exception& e) {
        opened = false;
        prompter().dialogApp(tdError, QStringLiteral("Aplikasi Error"),
                             QStringLiteral("Database tahun %1 tidak dapat dibuka").arg(getTahunAktif),
                             QStringLiteral("OK"), QString(), 1, QString::fromUtf8(e.what()));
        // The throw skipped the choice inside the worker, so it is made here with no reachability
        // test.
        chosen = ServerSettings::choose(DeploymentSettings::current(), devMode, {});
    }
    if (!result.upgradeError.isEmpty()) {
        // The file is open and readable; what the upgrade could not do is said as it is.
        prompter().dialogApp(tdError, QStringLiteral("Aplikasi Error"),
                             QStringLiteral("Upgrade database tahun %1 gagal").arg(getTahunAktif),
                             QStringLiteral("OK"), QString(), 1, result.upgradeError);
        // An upgrade error that looks like damage queues a full integrity check with a zero-delay
        // single shot, which runs after this handler returns to the event loop.
        if (suggestsDamage(0, result.upgradeError))
            QTimer::singleShot(0, this, [this] { startIntegrityCheck(false); });
    }

    // The user agent set at the top is lost when chosen replaces m_server, so it is set again.
    m_server = chosen;
    m_server.userAgent = QStringLiteral("TOLIP Agent");
    if (!m_serverOverride.isEmpty())
        m_server.useServer(m_serverOverride);
    applyStatusStyle();
    // The probe is created on the first reload only; later reloads just give it the new server.
    if (!m_probe)
        m_probe = std::make_unique<ConnectionProbe>(*this, m_server);
    else
        m_probe->setServer(m_server);
    if (s_updateCheckAtStart)
        startUpdateCheck();

    // The year is adopted even when the file failed to open. The cleared m_DBLocation then keeps
    // sendTrackerQueue from doing anything.
    m_tahunAktif = getTahunAktif;
    m_versionLabel->setText(QStringLiteral("Versi ") + AppVersion());
    if (opened) {
        m_DBLocation = result.connect.dbLocation;
        m_fileDBBefore = result.fileDBBefore;
        m_LoginInfo.CompName = result.connect.compName;
        m_LoginInfo.IPAddr = result.connect.ipAddr;
        m_LoginInfo.TempLoc = result.connect.tempLoc;
    } else {
        m_DBLocation.clear();
    }
    m_stHasActive = result.connect.configured;
    // The first-configuration timer starts only on a reload that is not itself a re-registration,
    // and only when the session asks for it.
    if (result.connect.startFirstConfiguration && !ChangeRegistrasi) {
        m_configFirstTicks = 0;
        m_tmrConfigFirst.start();
    }

    QPalette pal = m_client->palette();
    pal.setColor(QPalette::Window, QColor(245, 251, 254));
    m_client->setPalette(pal);
    m_ribbon->setCurrentIndex(0);
    // Every reload ends logged out. m_firstShow is set so that the next show treats the frame as
    // freshly started.
    m_LoginInfo.Login = false;
    m_firstShow = true;
    updateActions();
}

int TMainForm::selectedYear() const
{
    // A panel year of 0 or less means none is selected, and the active year is used instead.
    const int year = m_panel->selectedYear();
    return year > 0 ? year : m_tahunAktif.toInt();
}

void TMainForm::InitLoginPanel()
{
    // The internet timer runs only while the login panel is up; a successful login stops it and
    // starts the tracker timer instead.
    m_timerInternet.start();
    m_timerSendTracker.stop();
    m_panel->clearUnlessRemembered();
    // Without a ready file the state stays default, so configured is false and the panel is
    // hidden.
    const LoginPanelState state = dbReady() ? m_session.panelState() : LoginPanelState{};
    m_stHasActive = state.configured;
    // A pending request shows its panel with "Cek Status"; the old password may still be used meanwhile.
    if (state.resetPending)
        m_panel->showPendingReset();
    else
        m_panel->hideWait();
    m_panel->setLoginEnabled(true);
    m_panel->setVisible(state.configured);
    m_image2->show();
    m_versionLabel->show();
    FormResize();
    if (state.configured) {
        // Years run from AppPaths::FirstYear to lastYear, skipping those before the school's first
        // year. For example, FirstYear 2020, lastYear 2025 and state.firstYear 2022 give 2022 to
        // 2025.
        const int firstYear = state.firstYear > 0 ? state.firstYear : AppPaths::FirstYear;
        QList<int> years;
        const int lastYear = AppPaths::lastYear();
        for (int year = AppPaths::FirstYear; year <= lastYear; ++year) {
            if (year >= firstYear)
                years.append(year);
        }
        // setYears returns the index it selected for the active year, which becomes the index to
        // fall back to after a failed switch.
        m_lastSelectTahun = m_panel->setYears(years, m_tahunAktif.toInt());
        if (!m_panel->waiting())
            m_panel->focusEmail();
    }
    updateActions();
}

void TMainForm::bOKClick()
{
    const QString email = m_panel->email();
    const QString password = m_panel->password();
    FrameProgress observer(this, *this);
    // The observer lives on this stack frame, so it is detached on both the error path and the
    // normal path before the method returns.
    m_session.setObserver(&observer);
    LoginResult result;
    try {
        // On success, login fills m_LoginInfo with the session.
        result = m_session.login(email, password, selectedYear(), m_LoginInfo);
    } catch (const std::exception& e) {
        m_session.setObserver(nullptr);
        m_LoginInfo.Login = false;
        prompter().dialogApp(tdError, QStringLiteral("Error Login"), QStringLiteral("Login gagal"),
                             QStringLiteral("OK"), QString(), 1, QString::fromUtf8(e.what()));
        // An error that looks like file damage starts an integrity check.
        checkAfterError(e);
        return;
    }
    m_session.setObserver(nullptr);

    using O = LoginResult::Outcome;
    // Only LoggedIn falls through; every other outcome returns with the panel still shown and the
    // timers unchanged.
    switch (result.outcome) {
    case O::EmptyUsername:
        prompter().dialogApp(tdInfo, QStringLiteral("Isian Username"), QStringLiteral("Username harus diisi"),
                             QStringLiteral("OK"));
        m_panel->focusEmail();
        return;
    case O::EmptyPassword:
        prompter().dialogApp(tdInfo, QStringLiteral("Isian Password"), QStringLiteral("Password harus diisi"),
                             QStringLiteral("OK"));
        m_panel->focusPassword();
        return;
    case O::WrongPassword:
        prompter().messageBox(MessageKind::Error, QStringLiteral("Error Login"),
                              QStringLiteral("Username atau Password salah !!!"));
        m_panel->selectPassword();
        return;
    case O::Refused:
        prompter().dialogApp(tdError, QStringLiteral("Error Login"), QStringLiteral("Login ditolak"),
                             QStringLiteral("OK"), QString(), 1, result.message);
        return;
    case O::CopiedYearFile: {
        const YearFileCheck& check = result.yearCheck;
        prompter().dialogApp(
            tdError, QStringLiteral("Validasi Database"),
            QStringLiteral("Database tahun %1 adalah salinan database tahun %2").arg(check.year).arg(check.previousYear),
            QStringLiteral("OK"), QString(), 1,
            QStringLiteral("Database tahun %1 memuat %2 anggaran yang sama dengan database tahun %3. Login "
                           "dibatalkan; mohon gunakan database tahun %1 yang benar atau minta file ke Dinas.")
                .arg(check.year)
                .arg(check.sharedBudgets)
                .arg(check.previousYear));
        return;
    }
    case O::LoggedIn:
        break;
    }

    // The password is kept only in memory, for schoolAccount while this session lasts.
    m_sessionPassword = password;
    m_timerInternet.stop();
    m_timerSendTracker.start();
    // This is paired with the UnlockClientWindowUpdate below, and nothing in between returns
    // early.
    LockClientWindowUpdate();
    m_panel->hide();
    // The feature windows cover the client area; the strip of tabs gets the plain window colour.
    m_image2->hide();
    m_versionLabel->hide();
    FormResize();
    // The index of the login year is remembered so that a failed year switch can restore it.
    m_lastSelectTahun = m_panel->currentYearIndex();
    showSessionInStatusBar(result);
    if (!result.upgradeError.isEmpty())
        updateStatusBar(QStringLiteral("Upgrade database gagal: ") + result.upgradeError);
    if (result.unitCostFix.warningDue)
        prompter().messageBox(MessageKind::Warning, result.unitCostFix.title, result.unitCostFix.text);

    updateActions();
    // Triggering the action runs through its connected handler, so the dashboard opens like any
    // other feature window.
    action(QStringLiteral("actDashboard"))->trigger();
    UnlockClientWindowUpdate();
    if (m_probe)
        m_probe->threadAPICon();
}

void TMainForm::configFirstClick()
{
    // The dialog starts from the active year and reports its status texts into the status bar.
    TFormConfigFirst form(m_dm, m_server, DeploymentSettings::current(), m_tahunAktif.toInt(), this);
    form.setStatusSink([this](const QString& text) { updateStatusBar(text); });
    const bool ok = form.exec() == QDialog::Accepted;
    // A cancelled or failed dialog never logs in.
    if (!ok) {
        // A failed attempt may already have replaced the year file: the frame follows its year.
        if (form.result().yearFileReplaced)
            ReloadApp(QString::number(form.tahunSelect()), true);
        return;
    }
    // true marks a re-registration, so ReloadApp does not start the first-configuration timer
    // again.
    ReloadApp(QString::number(form.tahunSelect()), true);
    // The user just typed the password: the login check of the frame opens the session with it.
    m_panel->setCredentials(form.email(), form.password());
    // bOKClick reads the credentials just put in the panel. Any failure leaves Login false, and
    // the steps below are skipped.
    bOKClick();
    if (!m_LoginInfo.Login)
        return;
    try {
        // Rows whose parent row is already soft-deleted and whose id_ref_bku is 10 or 11 are
        // soft-deleted as well, then committed.
        m_dm.Con1.exec(QStringLiteral("update kas_umum set soft_delete=1 where parent_id_kas_umum in (select "
                                      "id_kas_umum from kas_umum where soft_delete = 1) and soft_delete=0 and "
                                      "id_ref_bku in (10,11)"));
        m_dm.CommitCon();
    } catch (const std::exception& e) {
        // A failure is only reported in the status bar; the synchronisation below still runs.
        updateStatusBar(QStringLiteral("Error Sync : ") + QString::fromUtf8(e.what()));
    }
    // The new installation brings the school's data down and its own up, as "Sinkron" does.
    if (QAction* sync = action(QStringLiteral("actSyncRef")))
        sync->trigger();
}

void TMainForm::showSessionInStatusBar(const LoginResult& result)
{
    // Without school data the status panels keep their current text.
    if (!result.school)
        return;
    m_statusNpsn->setText(QStringLiteral("NPSN : ") + result.school->npsn);
    m_statusSchool->setText(result.school->nama);
    m_statusSchool->setToolTip(result.school->nama);
    m_statusYear->setText(QStringLiteral("Tahun Anggaran : ") + result.yearText);
}

void TMainForm::clearSessionStatus()
{
    m_statusNpsn->clear();
    m_statusSchool->clear();
    m_statusSchool->setToolTip(QString());
    m_statusYear->clear();
}

void TMainForm::logoutClick()
{
    // Logout without a session only shows a message.
    if (!m_LoginInfo.Login) {
        prompter().messageBox(MessageKind::Error, QStringLiteral("Confirm"), QStringLiteral("User Belum Login"));
        return;
    }
    if (!prompter().dialogApp(tdInfo, QStringLiteral("Logout Sistem"), QStringLiteral("Apakah akan Logout ?"),
                              QStringLiteral("Logout"), QStringLiteral("Batal"), 2))
        return;
    OverrideCursor hourglass;
    // All windows are closed before the session ends.
    CloseAllTabs();
    CloseAllForm();
    try {
        m_session.logout(m_LoginInfo);
    } catch (const std::exception& e) {
        // The session ends here whatever the file says; the row keeps its open end.
        m_LoginInfo.clearSession();
        updateStatusBar(QStringLiteral("Logout: ") + QString::fromUtf8(e.what()));
    }
    m_sessionPassword.clear();
    clearSessionStatus();
    // InitLoginPanel stops the tracker timer, restarts the internet timer and rebuilds the year
    // list.
    InitLoginPanel();
}

void TMainForm::SwitchBudgetYear(int index)
{
    // An index outside the panel's list, such as -1 from an empty selection, is ignored.
    if (index < 0 || index >= m_panel->yearCount())
        return;
    const int year = m_panel->yearAt(index);
    const QString y = QString::number(year);
    const QString listText = QStringLiteral("Tahun ") + y;
    const QString path = AppPaths::dataFolder() + AppPaths::yearFileName(year);

    // Whether the year's file exists decides between opening it and creating it.
    if (QFileInfo::exists(path)) {
        try {
            m_session.openExistingYear(year);
        } catch (const std::exception&) {
            // If the existing file cannot be opened, the program ends.
            prompter().messageBox(MessageKind::Information, QStringLiteral("Informasi Aplikasi"),
                                  QStringLiteral("Aplikasi akan ditutup secara otomatis !!!"));
            quitProgram();
            return;
        }
        m_DBLocation = path;
        m_tahunAktif = y;
        m_lastSelectTahun = index;
        // Switching to an existing year only schedules the once-a-day check of the newly opened
        // file.
        startIntegrityCheck(true);
        return;
    }

    // Declining the creation shows a second message and restores the previous selection, which may
    // be -1 if none was remembered.
    if (!prompter().dialogApp(tdQuest, QStringLiteral("Konfirmasi Database"), QStringLiteral("Membuat Database ") + y,
                              QStringLiteral("OK"), QStringLiteral("Cancel"), 2,
                              QStringLiteral("Tidak memiliki Database tahun ") + y +
                                  QStringLiteral(", apakah akan membuat anggaran tahun ") + y + QStringLiteral(" ?"))) {
        prompter().dialogApp(tdError, QStringLiteral("Informasi Anggaran"),
                             QStringLiteral("Anggaran tahun sebelumnya tidak ditemukan"), QStringLiteral("OK"),
                             QString(), 1,
                             QStringLiteral("Tidak pernah menggarkan tahun anggaran ") + listText +
                                 QStringLiteral(", Mohon minta file ke ") + listText + QStringLiteral(" ke Dinas"));
        m_panel->selectYearIndex(m_lastSelectTahun);
        return;
    }

    // The button states are saved so that the failure path can restore them.
    const bool okWas = m_panel->loginEnabled();
    const bool forgotWas = m_panel->forgotEnabled();
    m_panel->setLoginEnabled(false);
    m_panel->setForgotEnabled(false);
    // The new file is built from the last selected year, or from the active year when none is
    // remembered. For example, last index on 2024 and a request for 2025 give createYear(2025,
    // 2024).
    const int previousYear = m_lastSelectTahun >= 0 ? m_panel->yearAt(m_lastSelectTahun) : m_tahunAktif.toInt();
    try {
        OverrideCursor hourglass;
        m_busy.run([&] { m_session.createYear(year, previousYear); });
    } catch (const MissingTemplateError&) {
        prompter().messageBox(MessageKind::Error, MissingTemplateError::caption(), MissingTemplateError::text());
        quitProgram();
        return;
    } catch (const std::exception& e) {
        prompter().dialogApp(tdError, QStringLiteral("Konfirmasi Database"),
                             QStringLiteral("Database tahun ") + y + QStringLiteral(" gagal dibuat"),
                             QStringLiteral("OK"), QString(), 1, QString::fromUtf8(e.what()));
        m_panel->selectYearIndex(m_lastSelectTahun);
        m_panel->setLoginEnabled(okWas);
        m_panel->setForgotEnabled(forgotWas);
        return;
    }
    // The reload opens the created file and ends logged out. InitLoginPanel then rebuilds the
    // list, which now includes the new year.
    ReloadApp(y, false);
    m_tahunAktif = y;
    m_dm.CommitCon();
    InitLoginPanel();
    // Forgot is re-enabled only if it was enabled before and the panel is not waiting on a reset
    // request.
    m_panel->setForgotEnabled(forgotWas && !m_panel->waiting());
}

void TMainForm::bForgotClick()
{
    // The selected year is opened first, so the email is looked up in that year's file.
    SwitchBudgetYear(m_panel->currentYearIndex());
    const QString email = m_panel->email();
    if (email.isEmpty()) {
        prompter().messageBox(MessageKind::Error, QStringLiteral("Peringatan lupa password"),
                              QStringLiteral("Email harus diisi"));
        return;
    }
    // An empty user id from the lookup means the email has no user in the file.
    if (m_dm.getPenggunaId(email).isEmpty()) {
        prompter().messageBox(MessageKind::Error, QStringLiteral("Peringatan lupa password"),
                              QStringLiteral("Email tidak terdaftar"));
        return;
    }
    if (!prompter().question(
            QString(),
            QStringLiteral("Pengajuan lupa password, lupa password akan diajukan ke manajemen dinas dan membutuhkan "
                           "koneksi internet.\r\nUntuk memastikan sudah di reset oleh dinas tombol Login hidup "
                           "(enable).")))
        return;

    // The busy panel shows while the request runs, and panelProgress sends its steps there.
    m_panel->showResetBusy();
    FrameProgress observer = panelProgress(this, m_panel);
    ResetRequestResult result;
    try {
        const SchoolAccountSource account = configuredSchoolAccount(m_dm, m_tahunAktif);
        // The account is read on the window's thread; only the request itself runs in the busy
        // runner.
        m_busy.run([&] { result = RequestPasswordReset(m_dm, m_server, account, email, observer); });
    } catch (const std::exception& e) {
        result.outcome = ResetRequestResult::Outcome::Error;
        updateStatusBar(QStringLiteral("Error Request Reset Password: ") + QString::fromUtf8(e.what()));
    }

    using O = ResetRequestResult::Outcome;
    // A filed request turns off both login and forgot until a status check reports a decision.
    if (result.outcome == O::Filed) {
        m_panel->setLoginEnabled(false);
        m_panel->setForgotEnabled(false);
        prompter().dialogApp(tdInfo, QStringLiteral("Informasi lupa password"),
                             QStringLiteral("Pengajuan lupa password behasil"), QStringLiteral("OK"), QString(), 1,
                             QStringLiteral("Silahkan lapor ke dinas agar bisa dilakukan reset oleh dinas"));
        m_panel->showPendingReset();
        return;
    }
    // Refused gets a dialog, and Error only its status bar text. Both end with the wait panel
    // hidden and the buttons as they were.
    if (result.outcome == O::Refused)
        prompter().dialogApp(tdError, QStringLiteral("Error pengajuan lupa password"),
                             QStringLiteral("Pengajuan lupa password gagal"), QStringLiteral("OK"), QString(), 1,
                             QStringLiteral("Silahkan ulang kembali dan dipastikan koneksi internet bejalan dengan "
                                            "baik"));
    m_panel->hideWait();
}

void TMainForm::cxCheckStatusClick()
{
    // The request for the status uses the same busy panel and progress routing as the request for
    // a reset.
    m_panel->showResetBusy();
    FrameProgress observer = panelProgress(this, m_panel);
    ResetStatusResult result;
    try {
        const SchoolAccountSource account = configuredSchoolAccount(m_dm, m_tahunAktif);
        m_busy.run([&] { result = CheckResetStatus(m_dm, m_server, account, observer); });
    } catch (const std::exception& e) {
        result.outcome = ResetStatusResult::Outcome::Error;
        updateStatusBar(QStringLiteral("Error Request Get Reset Password: ") + QString::fromUtf8(e.what()));
    }

    const QString caption = QStringLiteral("Informasi Reset Password");
    const QString ok = QStringLiteral("OK");
    auto enableLogin = [this] {
        m_panel->setLoginEnabled(true);
        m_panel->setForgotEnabled(true);
    };
    using O = ResetStatusResult::Outcome;
    switch (result.outcome) {
    case O::Pending:
        // The delay, set through setWaits, keeps the waiting panel visible briefly before the
        // answer appears.
        waitMs(m_resultDelayMs);
        m_panel->showPendingReset();
        prompter().dialogApp(tdInfo, caption, QStringLiteral("Reset password belum disetujui"), ok, QString(), 1,
                             QStringLiteral("Silahkan hubungi Dinas untuk pengesahan reset password"));
        break;
    case O::Approved:
        // Both approval and rejection end the pending state, so login and forgot are enabled
        // again.
        enableLogin();
        waitMs(m_resultDelayMs);
        prompter().dialogApp(tdInfo, caption, QStringLiteral("Reset password berhasil"), ok, QString(), 1,
                             QStringLiteral("Reset password berhasil silahkan masuk kembali menggunakan email dan "
                                            "password yang sudah ditentukan oleh dinas, setelah itu disarankan untuk "
                                            "ganti password"));
        m_panel->hideWait();
        break;
    case O::Rejected:
        enableLogin();
        prompter().dialogApp(tdInfo, caption, QStringLiteral("Reset password ditolak"), ok);
        m_panel->hideWait();
        break;
    case O::Failed:
        enableLogin();
        prompter().dialogApp(tdInfo, caption, QStringLiteral("Reset password gagal"), ok, QString(), 1,
                             QStringLiteral("Silahkan ulang kembali pengajuan password"));
        // The panel keeps the failure's text until the next start of the login panel.
        m_panel->hideWaitAnimation();
        break;
    case O::TokenFailed:
    case O::Error:
        // The request is still pending at the district office: the panel stays, so that the status can be
        // asked again.
        m_panel->showCheckAgain();
        break;
    }
    // The status check may have written to the file, so the changes are committed and enablement
    // is recomputed whatever the outcome.
    m_dm.CommitCon();
    updateActions();
}

void TMainForm::probeConnected()
{
    // Probe callbacks may come from any thread, so the panel is only touched through runOnUi.
    runOnUi(this, [this] { m_panel->setConnected(true); });
}

void TMainForm::probeNotConnected()
{
    runOnUi(this, [this] { m_panel->setConnected(false); });
}

void TMainForm::setServerOverride(const QString& baseUrl)
{
    m_serverOverride = baseUrl;
    // An empty URL clears the override but keeps the current server until the next choice.
    if (!baseUrl.isEmpty())
        m_server.useServer(baseUrl);
    // The probe follows the new settings at once.
    if (m_probe)
        m_probe->setServer(m_server);
}
