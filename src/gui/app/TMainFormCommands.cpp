// The commands of the main window: what each one does and when it is enabled.
#include "gui/app/TMainForm.h"

#include "core/AppPaths.h"
#include "core/DeploymentSettings.h"
#include "db/Database.h"
#include "db/TDM.h"
#include "gui/FrameProgress.h"
#include "gui/UiCall.h"
#include "gui/app/FeatureWindows.h"
#include "gui/app/LoginPanel.h"
#include "gui/app/Prompter.h"
#include "gui/app/ReleaseNotes.h"
#include "gui/app/Ribbon.h"
#include "gui/app/AboutWindow.h"
#include "gui/app/HelpWindow.h"
#include "gui/app/UpdateWizard.h"
#include "gui/reports/PrintCommandRunner.h"
#include "gui/sync/TFormSyncCekStatus.h"
#include "gui/sync/TFormSyncPengesahan.h"
#include "gui/sync/TFormSyncManual.h"
#include "gui/sync/TFormSyncRef.h"
#include "server/DUMAApi.h"
#include "server/TrackerSender.h"
#include "server/UpdateCheck.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QThreadPool>
#include <QToolButton>

void TMainForm::connectActions()
{
    // Each entry of the action table gets one handler, and the lambdas hold the entry by
    // reference, so the table must outlive the actions. The handler goes through guarded, so an
    // exception from any command ends in the status bar.
    for (const ActionEntry& entry : ActionMain::table()) {
        QAction* a = m_actions->action(entry.name);
        connect(a, &QAction::triggered, this,
                [this, &entry] { guarded(entry.caption, [this, &entry] { executeAction(entry); }); });
    }
}

void TMainForm::registerCommands()
{
    // The registry is filled first: executeAction opens every entry with a form through it, so
    // m_commands only needs the entries without a form.
    registerFeatureWindows(m_registry);
    // Commands that do something other than opening a window; the rest open theirs by name.
    const auto add = [this](const char* name, std::function<void()> run) {
        // QHash::insert replaces an earlier command of the same name, so a later registration
        // under one name wins.
        m_commands.insert(QString::fromLatin1(name), std::move(run));
    };
    add("Login", [this] {
        // Login only moves the focus to the email field, and only while logged out and while the
        // panel is not waiting on a password-reset request.
        if (!m_LoginInfo.Login && !m_panel->waiting())
            m_panel->focusEmail();
    });
    add("Logout", [this] { logoutClick(); });
    add("UtilityConfigFirst", [this] { configFirstClick(); });
    add("FileExit1", [this] { close(); });
    add("UtilityCheckUpdate", [this] { checkUpdateNow(); });
    // Arrange, horizontal tiling and vertical tiling all call the same tileSubWindows.
    add("WindowArrange1", [this] { m_mdi->tileSubWindows(); });
    add("WindowCascade1", [this] { m_mdi->cascadeSubWindows(); });
    add("WindowTileHorizontal1", [this] { m_mdi->tileSubWindows(); });
    add("WindowTileVertical1", [this] { m_mdi->tileSubWindows(); });
    add("WindowsNext1", [this] { m_mdi->activateNextSubWindow(); });
    add("WindowPrevious1", [this] { m_mdi->activatePreviousSubWindow(); });
    add("HelpContents1",
        [] { HelpWindow::showHelp(AppPaths::installFolder() + QStringLiteral("help/DUMA.html")); });
    add("HelpAbout1", [this] { showAbout(); });
    add("actDev", [this] { toggleDevMode(); });
    // Every print command: its dialog, the report, the report window.
    for (const ActionEntry& entry : ActionMain::table())
        if (entry.name.startsWith(QLatin1String("actPrint")))
            m_commands.insert(entry.name, [this, name = entry.name] { PrintCommandRunner(*this, this).run(name); });
    add("actSyncManual", [this] {
        const QString package = TFormSyncManual::choosePackage(this);
        // An empty package means the choice was cancelled, and no sync dialog opens.
        if (package.isEmpty())
            return;
        TFormSyncManual form(*this, package, this);
        form.exec();
    });
    add("actSyncRef", [this] {
        // These windows hold data the synchronisation rewrites.
        for (const char* form : {"FormPenjab", "Formaktivasikertaskerja", "FormBelanja", "FormBelanja2021",
                                 "FormAktivasiBKU", "FormBKU", "FormBKUSisa"})
            CloseForm(QString::fromLatin1(form));
        // exec blocks until the dialog closes, so the windows closed above stay closed for the
        // whole synchronisation.
        TFormSyncRef form(*this, TTypeSync::tsAll, this);
        form.exec();
    });
    // Submission and status check rewrite the plan: its windows close first.
    const auto closePlanWindows = [this] {
        for (const char* form : {"Formaktivasikertaskerja", "FormBelanja", "FormBelanja2021"})
            CloseForm(QString::fromLatin1(form));
    };
    add("actPengesahan", [this, closePlanWindows] {
        closePlanWindows();
        // The plan windows are closed before the dialog opens, so none of them shows data the
        // submission rewrites.
        TFormSyncPengesahan form(*this, this);
        form.exec();
        // A submitted budget leaves the list; the command turns off when none remains.
        CommitCon();
    });
    add("actCekStatus", [this, closePlanWindows] {
        closePlanWindows();
        TFormSyncCekStatus form(*this, this);
        form.exec();
        // The decisions just written change which commands apply.
        CommitCon();
    });
}

void TMainForm::updateActions()
{
    ActionState state;
    state.login = m_LoginInfo.Login;
    state.configured = m_stHasActive;
    // The number of open child windows comes from the MDI area itself, not from m_MDIInfo.
    state.childWindows = static_cast<int>(m_mdi->subWindowList().size());
    // The budget flags are read only when logged in with a ready file. Otherwise they keep their
    // ActionState defaults, as they also do when a read throws.
    if (state.login && dbReady()) {
        try {
            state.pengesahan = m_dm.getIsPengesahan();
            state.cekStatus = m_dm.getCheckSatatus();
            state.approved = m_dm.getApproveStatus();
        } catch (const std::exception&) {
            // An unreadable budget table enables none of the commands that depend on it.
        }
    }
    m_actions->update(state);
}

void TMainForm::openFeatureWindow(const ActionEntry& entry)
{
    // toInt gives 0 for an empty or non-numeric year. featureWindowForYear maps the entry's form
    // to the window for that year.
    const int sessionYear = m_LoginInfo.tahun_anggaran.toInt();
    // The ribbon may have no button for this name; the null is passed on to OpenChildForm as it
    // is.
    OpenChildForm(featureWindowForYear(entry.form, sessionYear), action(entry.name), m_ribbon->button(entry.name));
}

void TMainForm::notAvailableYet(const ActionEntry& entry)
{
    // A caption writes "&&" for a literal ampersand (the Qt mnemonic rule), so "Cetak && Laporan"
    // is shown as "Cetak & Laporan".
    const QString caption = QString(entry.caption).replace(QStringLiteral("&&"), QStringLiteral("&"));
    prompter().dialogApp(tdInfo, caption, QStringLiteral("Fitur belum tersedia"), QStringLiteral("OK"), QString(), 1,
                         QStringLiteral("Fitur \"%1\" belum tersedia pada versi aplikasi ini.").arg(caption));
}

void TMainForm::executeAction(const ActionEntry& entry)
{
    // Window entries return here, so the button release and updateActions below run only for
    // commands.
    if (!entry.form.isEmpty()) {
        openFeatureWindow(entry);
        return;
    }
    if (const auto command = m_commands.constFind(entry.name); command != m_commands.constEnd())
        (*command)();
    else
        notAvailableYet(entry);
    // The pressed ribbon button is released after the command, including after a modal dialog has
    // closed.
    if (QToolButton* button = m_ribbon->button(entry.name))
        button->setDown(false);
    // Enablement is recomputed after every command, since a command may log in or out, close
    // windows or change the budget state.
    updateActions();
}

void TMainForm::showAbout()
{
    // The change log is built on the first About and cached for the rest of the run.
    if (m_msgChangeLog.isEmpty())
        m_msgChangeLog = ReleaseNotes::changeLogHtml(AppVersion());
    AboutWindow about(m_msgChangeLog, this);
    about.exec();
}

void TMainForm::contextHelp()
{
    // The help topic is "login" while logged out. Otherwise it is the active child widget's object
    // name, or "ribbon" when no child is active.
    QString context = QStringLiteral("login");
    if (m_LoginInfo.Login) {
        QMdiSubWindow* active = m_mdi->activeSubWindow();
        context = active && active->widget() ? active->widget()->objectName() : QStringLiteral("ribbon");
    }
    HelpWindow::showHelp(AppPaths::installFolder() + QStringLiteral("help/DUMA.html"), context);
}

void TMainForm::toggleDevMode()
{
    // The question names the target mode; a refusal leaves both the setting and the server
    // unchanged.
    const bool toDev = !m_server.DevMode;
    if (!prompter().question(QStringLiteral("Dialog Developer Mode"), toDev ? QStringLiteral("Pindah ke Developer Mode")
                                                                            : QStringLiteral("Pindah ke Normal Mode")))
        return;
    // The mode is written to the configuration first, so a later ReloadApp, which reads it back,
    // chooses for the same mode.
    ConfigIni::setDevMode(toDev);
    ServerSettings chosen;
    // The choice probes candidate servers, so it runs inside the busy runner.
    m_busy.run([&] {
        chosen = ServerSettings::choose(DeploymentSettings::current(), toDev,
                                        [](const QString& url) { return IsServerReachable(url, 3000, 10000); });
    });
    m_server = chosen;
    // choose returns fresh settings, so a test override has to be applied again after it.
    if (!m_serverOverride.isEmpty())
        m_server.useServer(m_serverOverride);
    if (m_probe)
        m_probe->setServer(m_server);
    applyStatusStyle();
}

namespace {

void showUpdateWizard(QWidget* parent, const UpdateInfo& info)
{
    UpdateWizard wizard(TMainForm::AppVersion(), info.version, info.url, info.notes, info.newer, parent);
    wizard.exec();
}

} // namespace

void TMainForm::startUpdateCheck()
{
    // The settings are copied so that the worker never reads m_server while the window's thread
    // may replace it.
    const ServerSettings server = m_server;
    // The QPointer turns null once the window is destroyed; the worker checks it before posting
    // anything back.
    QPointer<TMainForm> self(this);
    QThreadPool::globalInstance()->start([server, self] {
        UpdateInfo info;
        try {
            info = checkForUpdate(server, AppVersion());
        } catch (const std::exception&) {
            return; // no server, no offer; the command on the Utilitas page says why
        }
        // Only a newer version is offered; no newer version and a closed window both end silently.
        if (!info.newer || !self)
            return;
        // The wizard is a widget, so it is shown on the window's thread through runOnUi.
        runOnUi(self.data(), [self, info] { showUpdateWizard(self, info); });
    });
}

void TMainForm::checkUpdateNow()
{
    UpdateInfo info;
    try {
        // The manual check runs synchronously under the busy runner, and unlike the start-up check
        // its failure is shown as a dialog.
        m_busy.run([&] { info = checkForUpdate(m_server, AppVersion()); });
    } catch (const std::exception& e) {
        prompter().dialogApp(tdError, QStringLiteral("Update Terbaru"),
                             QStringLiteral("Pembaharuan aplikasi tidak dapat diperiksa"), QStringLiteral("OK"),
                             QString(), 1, QString::fromUtf8(e.what()));
        return;
    }
    // The wizard is shown whatever info.newer says and receives the flag itself, so a manual check
    // always gives an answer.
    showUpdateWizard(this, info);
}

void TMainForm::sendTrackerQueue()
{
    // An empty location means no year file is open. exchange(true) sets the flag and returns its
    // old value, so a second call during a send returns at once.
    if (m_DBLocation.isEmpty() || m_trackerRunning.exchange(true))
        return;
    const ServerSettings server = m_server;
    const QString path = m_DBLocation;
    // The key is fetched on the window's thread, before the worker starts.
    const QString key = TDM::dbKey();
    // The queue is sent over a connection of its own, so the windows keep theirs. The destructor waits for
    // the flag, so the frame outlives the worker.
    m_workers.start([this, server, path, key] {
        // The observer routes the sender's status and progress to the frame's status bar.
        FrameProgress observer(this, *this);
        try {
            Database db;
            db.open(path, key, true);
            TrackerSender sender(server, &observer);
            sender.sendQueue(db);
        } catch (const std::exception& e) {
            observer.status(QStringLiteral("Send Tracker gagal: ") + QString::fromUtf8(e.what()));
        }
        // The flag is cleared after both success and failure, so the next timer tick can send
        // again and the destructor's wait can end.
        m_trackerRunning = false;
    });
}
