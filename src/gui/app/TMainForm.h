#pragma once

#include "db/LoginService.h"
#include "db/TLoginInfo.h"
#include "gui/BusyRunner.h"
#include "gui/FeatureRegistry.h"
#include "gui/FrameServices.h"
#include "gui/app/ActionMain.h"
#include "gui/app/TMDIInfo.h"
#include "server/ConnectionProbe.h"
#include "server/ProbeObserver.h"
#include "server/ServerSettings.h"

#include <QHash>
#include <QMainWindow>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class LoginPanel;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QProgressBar;
class QToolButton;
class Ribbon;
class TDM;

// The main window: an MDI frame with the ribbon of commands, the tab strip of the open feature windows,
// the status bar, the background picture and the login panel. It owns the session record and offers
// feature windows the frame's services (FrameServices); they never see this class.
struct IntegrityResult;

class TMainForm : public QMainWindow, public FrameServices, public ProbeObserver
{
public:
    explicit TMainForm(TDM& dm, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Start: caption, the year file of the initial budget year, the login panel.
    void FormCreate();
    // Re-initialises the frame for a budget year: folders, server address, year file, upgrades. Leaves
    // the program logged out with the login panel in front.
    void ReloadApp(const QString& getTahunAktif, bool ChangeRegistrasi);
    void InitLoginPanel();

    // FrameServices
    void updateStatusBar(const QString& getMessage) override;
    void setProgress(int percent) override;
    void CloseForm(const QString& FormName) override;
    const TLoginInfo& loginInfo() const override { return m_LoginInfo; }
    TDM& dm() override { return m_dm; }
    const ServerSettings& server() const override { return m_server; }
    SchoolAccountSource schoolAccount() const override;
    Prompter& prompter() override;
    BusyRunner& busy() override { return m_busy; }

    // Feature windows: opened by component name through the registry, one instance each.
    FeatureRegistry& registry() { return m_registry; }
    void OpenChildForm(const QString& name, QAction* sender = nullptr, QToolButton* button = nullptr);
    void CloseAllForm();
    void CloseAllTabs();
    void MDIChildActive(QWidget* FormChild);
    void MDIChildClose(QWidget* FormChild);
    void LockClientWindowUpdate();
    void UnlockClientWindowUpdate();
    void CommitCon();
    static QString AppVersion();
    // Send progress of an HTTP client, from any thread, into the status bar's progress bar.
    void clHttpSendProgress(qint64 bytesSent, qint64 bytesTotal);

    // Login panel.
    void bOKClick();
    // "Registrasi Awal": the first configuration, then the new year file opened and its user logged in.
    void configFirstClick();
    void logoutClick();
    void SwitchBudgetYear(int index);
    void bForgotClick();
    void cxCheckStatusClick();
    // Enables every command by its rule; called whenever the session, the windows or the file change.
    void updateActions();

    // State.
    const TLoginInfo& LoginInfo() const { return m_LoginInfo; }
    const std::vector<TMDIInfo>& MDIInfo() const { return m_MDIInfo; }
    TMDIInfo* mdiEntry(const QString& formName);
    const QString& tahunAktif() const { return m_tahunAktif; }
    const QString& DBLocation() const { return m_DBLocation; }
    const QString& MDIFormActive() const { return m_MDIFormActive; }
    int lastSelectTahun() const { return m_lastSelectTahun; }
    bool stHasActive() const { return m_stHasActive; }
    bool DevMode() const { return m_server.DevMode; }
    const QString& msgChangeLog() const { return m_msgChangeLog; }

    LoginPanel* loginPanel() const { return m_panel; }
    Ribbon* ribbon() const { return m_ribbon; }
    QMdiArea* mdiArea() const { return m_mdi; }
    QAction* action(const QString& name) const { return m_actions->action(name); }
    QLabel* statusPanel(int number) const; // 1 to 3 and 7
    QProgressBar* progressBar() const { return m_progress; }
    QMdiSubWindow* subWindow(const QString& formName) const;
    QTimer& timerInternet() { return m_timerInternet; }
    QTimer& timerSendTracker() { return m_timerSendTracker; }
    QTimer& timerUpdateConfig() { return m_timerUpdateConfig; }

    // Test seams: a fixed server instead of the deployment's (kept across mode changes), what ending the
    // program does, and the waits of the forgotten-password results and of the program's end.
    void setServerOverride(const QString& baseUrl);
    void setQuitHandler(std::function<void()> quit) { m_quit = std::move(quit); }
    void setWaits(int resultDelayMs, int exitWaitMs)
    {
        m_resultDelayMs = resultDelayMs;
        m_exitWaitMs = exitWaitMs;
    }
    static void setUpdateCheckAtStart(bool on) { s_updateCheckAtStart = on; }
    // The program has to end (for example the installation lacks its template); set before the event loop
    // runs, the caller ends the program itself.
    bool quitRequested() const { return m_quitRequested; }
    // Sends the tracker queue now (the 5-minute timer does it otherwise).
    void sendTrackerQueue();
    // Checks the open year file on a connection of its own, off the window's thread: onlyWhenDue checks it
    // once a day; otherwise (after an error that suggests damage) it checks now. Damage is reported and
    // the data module writes nothing more to the file.
    void startIntegrityCheck(bool onlyWhenDue);
    bool integrityCheckRunning() const { return m_integrityRunning.load(); }
    bool trackerRunning() const { return m_trackerRunning.load(); }

    // ProbeObserver (any thread)
    void probeConnected() override;
    void probeNotConnected() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void buildStatusBar();
    void connectActions();
    void registerCommands();
    void executeAction(const ActionEntry& entry);
    void FormShow();
    // The pictures are drawn once, while the year file is being opened.
    void applyPictures();
    void FormResize();
    void applyStatusStyle();
    void showSessionInStatusBar(const LoginResult& result);
    void clearSessionStatus();
    void RegisterChildTab(QAction* sender, QToolButton* button, const QString& name, QMdiSubWindow* sub);
    void rebuildMDIInfo(const QString& removedForm);
    void setPressed(QToolButton* button, bool pressed);
    void openFeatureWindow(const ActionEntry& entry);
    void notAvailableYet(const ActionEntry& entry);
    void startUpdateCheck();
    void checkUpdateNow();
    void toggleDevMode();
    void contextHelp();
    void showAbout();
    void updateVersionConfig();
    int selectedYear() const;
    void quitProgram();
    void waitMs(int ms);
    // Runs a handler of a timer or an event; an error ends in the status bar, never in the event loop.
    void guarded(const QString& context, const std::function<void()>& handler);
    bool dbReady() const;
    // An error that may come from a damaged file has the file checked.
    void checkAfterError(const std::exception& error);
    void actOnIntegrityResult(const QString& path, const IntegrityResult& result);

    TDM& m_dm;
    LoginService m_session;
    FeatureRegistry m_registry;
    BusyRunner m_busy;
    TLoginInfo m_LoginInfo;
    std::vector<TMDIInfo> m_MDIInfo;
    QHash<QString, std::function<void()>> m_commands;
    QString m_tahunAktif;
    QString m_DBLocation;
    QString m_fileDBBefore;
    QString m_MDIFormActive;
    QString m_msgChangeLog;
    QString m_sessionPassword; // the school account's password of this session, in memory only
    bool m_firstShow = true;
    bool m_stHasActive = false;
    bool m_closeConfirmed = false;
    bool m_forceClose = false;
    bool m_screenWatched = false;
    bool m_quitRequested = false;
    bool m_picturesApplied = false;
    int m_lastSelectTahun = -1;
    int m_lockCount = 0;
    int m_configFirstTicks = 0;
    int m_resultDelayMs = 500;
    int m_exitWaitMs = 1000;
    ServerSettings m_server;
    QString m_serverOverride;
    std::function<void()> m_quit;
    static inline bool s_updateCheckAtStart = true;

    std::unique_ptr<ActionMain> m_actions;
    Ribbon* m_ribbon = nullptr;
    QWidget* m_client = nullptr;
    QLabel* m_image2 = nullptr;
    QLabel* m_versionLabel = nullptr;
    QMdiArea* m_mdi = nullptr;
    LoginPanel* m_panel = nullptr;
    QLabel* m_statusNpsn = nullptr;
    QLabel* m_statusSchool = nullptr;
    QLabel* m_statusYear = nullptr;
    QLabel* m_statusCaps = nullptr;
    QLabel* m_statusNum = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_statusMessage = nullptr;

    QTimer m_timerInternet;
    QTimer m_timerSendTracker;
    QTimer m_timerUpdateConfig;
    QTimer m_tmrConfigFirst;
    QTimer m_timerLocks;
    std::atomic_bool m_trackerRunning{false};
    std::atomic_bool m_integrityRunning{false}; // a check is due to finish (set on the window's thread)
    std::atomic_bool m_integrityWorker{false};  // its worker thread is running
    // The frame's own workers (integrity check, tracker send): the destructor waits until each has ended
    // completely, so none outlives the frame or runs into the program's exit.
    QThreadPool m_workers;
    std::unique_ptr<ConnectionProbe> m_probe;
};
