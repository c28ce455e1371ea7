// The commands of the main window: what each one does and when it is enabled.
#include "gui/app/TMainForm.h"

#include "core/AppPaths.h"
#include "core/DeploymentSettings.h"
#include "db/Database.h"
#include "db/TDM.h"
#include "gui/app/Prompter.h"
#include "gui/app/ReleaseNotes.h"
#include "gui/app/TFormAbout.h"
#include "gui/app/TFormPlaceholder.h"
#include "gui/app/TFormUbahPassword.h"
#include "gui/app/THelpWindow.h"
#include "gui/app/TLoginPanel.h"
#include "gui/app/TRibbon.h"
#include "gui/app/TUpdateWizard.h"
#include "server/DUMAApi.h"
#include "server/TrackerSender.h"
#include "server/UpdateCheck.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QThreadPool>
#include <QToolButton>

void TMainForm::connectActions()
{
    for (const ActionEntry& entry : ActionMain::table()) {
        QAction* a = m_actions->action(entry.name);
        connect(a, &QAction::triggered, this, [this, &entry] { executeAction(entry); });
    }
}

void TMainForm::updateActions()
{
    ActionState state;
    state.login = m_LoginInfo.Login;
    state.configured = m_stHasActive;
    state.childWindows = static_cast<int>(m_mdi->subWindowList().size());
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
    QAction* a = action(entry.name);
    QToolButton* button = m_ribbon->button(entry.name);
    QString form = entry.form;
    const int sessionYear = m_LoginInfo.tahun_anggaran.toInt();
    // Budget years up to 2020 have the earlier dashboard and work paper.
    if (entry.name == QLatin1String("actDashboard") && sessionYear > 0 && sessionYear <= 2020)
        form = QStringLiteral("FormDashboard");
    if (entry.name == QLatin1String("actBelanja") && sessionYear > 0 && sessionYear <= 2020)
        form = QStringLiteral("FormBelanja");
    const QString caption = a->text();
    if (form == QLatin1String("FormUbahPassword")) {
        OpenChildForm([this] { return new TFormUbahPassword(m_dm, m_LoginInfo.Username); }, button, a, form);
        return;
    }
    OpenChildForm([form, caption] { return new TFormPlaceholder(form, caption); }, button, a, form);
}

void TMainForm::executeAction(const ActionEntry& entry)
{
    const QString& n = entry.name;
    if (!entry.form.isEmpty()) {
        openFeatureWindow(entry);
        return;
    }
    if (n == QLatin1String("Login")) {
        if (!m_LoginInfo.Login && !m_panel->pWait->isVisible())
            m_panel->tUsername->setFocus();
    } else if (n == QLatin1String("Logout")) {
        LogoutClick();
    } else if (n == QLatin1String("FileExit1")) {
        close();
    } else if (n == QLatin1String("actPengesahan") || n == QLatin1String("actCekStatus")) {
        // Submission and status check rewrite the plan: its windows close first.
        for (const char* form : {"Formaktivasikertaskerja", "FormBelanja", "FormBelanja2021"})
            CloseForm(QString::fromLatin1(form));
    } else if (n == QLatin1String("UtilityCheckUpdate")) {
        checkUpdateNow();
    } else if (n == QLatin1String("WindowArrange1")) {
        m_mdi->tileSubWindows();
    } else if (n == QLatin1String("WindowCascade1")) {
        m_mdi->cascadeSubWindows();
    } else if (n == QLatin1String("WindowTileHorizontal1") || n == QLatin1String("WindowTileVertical1")) {
        m_mdi->tileSubWindows();
    } else if (n == QLatin1String("WindowsNext1")) {
        m_mdi->activateNextSubWindow();
    } else if (n == QLatin1String("WindowPrevious1")) {
        m_mdi->activatePreviousSubWindow();
    } else if (n == QLatin1String("HelpContents1")) {
        THelpWindow::showHelp(AppPaths::installFolder() + QStringLiteral("help/DUMA.html"));
    } else if (n == QLatin1String("HelpAbout1")) {
        if (m_msgChangeLog.isEmpty())
            m_msgChangeLog = ReleaseNotes::changeLogHtml(AppVersion());
        TFormAbout about(m_msgChangeLog, this);
        about.exec();
    } else if (n == QLatin1String("actDev")) {
        toggleDevMode();
    }
    // The synchronisation, the first configuration and the reports have their own windows; their buttons
    // are released here until then.
    if (QToolButton* button = m_ribbon->button(n))
        button->setDown(false);
    updateActions();
}

void TMainForm::contextHelp()
{
    QString context = QStringLiteral("login");
    if (m_LoginInfo.Login) {
        QMdiSubWindow* active = m_mdi->activeSubWindow();
        context = active && active->widget() ? active->widget()->objectName() : QStringLiteral("ribbon");
    }
    THelpWindow::showHelp(AppPaths::installFolder() + QStringLiteral("help/DUMA.html"), context);
}

void TMainForm::toggleDevMode()
{
    const bool toDev = !m_server.DevMode;
    if (!prompter().question(QStringLiteral("Dialog Developer Mode"), toDev ? QStringLiteral("Pindah ke Developer Mode")
                                                                            : QStringLiteral("Pindah ke Normal Mode")))
        return;
    setConfigIni(QStringLiteral("App"), QStringLiteral("DevMode"), toDev ? QStringLiteral("1") : QStringLiteral("0"));
    ServerSettings chosen;
    runBusy([&] {
        chosen = ServerSettings::choose(DeploymentSettings::current(), toDev,
                                        [](const QString& url) { return IsServerReachable(url, 3000, 10000); });
    });
    m_server = chosen;
    if (!m_serverOverride.isEmpty())
        m_server.useServer(m_serverOverride);
    if (m_probe)
        m_probe->setServer(m_server);
    applyStatusStyle();
}

namespace {

void showUpdateWizard(QWidget* parent, const UpdateInfo& info)
{
    TUpdateWizard wizard(TMainForm::AppVersion(), info.version, info.url, info.notes, info.newer, parent);
    wizard.exec();
}

} // namespace

void TMainForm::startUpdateCheck()
{
    const ServerSettings server = m_server;
    QPointer<TMainForm> self(this);
    QThreadPool::globalInstance()->start([server, self] {
        UpdateInfo info;
        try {
            info = CheckForUpdate(server, AppVersion());
        } catch (const std::exception&) {
            return; // no server, no offer; the command on the Utilitas page says why
        }
        if (!info.newer || !self)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, info] {
                if (self)
                    showUpdateWizard(self, info);
            },
            Qt::QueuedConnection);
    });
}

void TMainForm::checkUpdateNow()
{
    UpdateInfo info;
    try {
        runBusy([&] { info = CheckForUpdate(m_server, AppVersion()); });
    } catch (const std::exception& e) {
        prompter().dialogApp(tdError, QStringLiteral("Update Terbaru"),
                             QStringLiteral("Pembaharuan aplikasi tidak dapat diperiksa"), QStringLiteral("OK"),
                             QString(), 1, QString::fromUtf8(e.what()));
        return;
    }
    showUpdateWizard(this, info);
}

void TMainForm::sendTrackerQueue()
{
    if (m_trackerRunning.exchange(true))
        return;
    const ServerSettings server = m_server;
    const QString path = m_DBLocation;
    const QString key = TDM::dbKey();
    // The queue is sent over a connection of its own, so the windows keep theirs.
    QThreadPool::globalInstance()->start([this, server, path, key] {
        try {
            Database db;
            db.open(path, key, true);
            TrackerSender sender(server);
            sender.sendQueue(db);
        } catch (const std::exception&) {
        }
        m_trackerRunning = false;
    });
}
