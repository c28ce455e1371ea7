#pragma once

#include "db/TLoginInfo.h"
#include "gui/app/ActionMain.h"
#include "gui/app/TMDIInfo.h"
#include "server/ConnectionProbe.h"
#include "server/ProbeObserver.h"
#include "server/SendProgressObserver.h"
#include "server/ServerSettings.h"

#include <QMainWindow>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QProgressBar;
class QToolButton;
class TDM;
class TLoginPanel;
class TRibbon;

// The main window: an MDI frame with the ribbon of commands, the tab strip of the open feature windows,
// the status bar, the background picture and the login panel. It owns the session record and offers
// the services every feature window uses.
class TMainForm : public QMainWindow, public ProbeObserver, public SendProgressObserver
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

    // Services of the frame.
    void updateStatusBar(const QString& getMessage);
    using ChildFactory = std::function<QWidget*()>;
    void OpenChildForm(const ChildFactory& create, QToolButton* button, QAction* sender, const QString& name);
    void CloseForm(const QString& FormName);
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
    void LogoutClick();
    void SwitchBudgetYear(int index);
    void bForgotClick();
    void cxCheckStatusClick();
    // Enables every command by its rule; called whenever the session, the windows or the file change.
    void updateActions();

    // State.
    TDM& dm() { return m_dm; }
    const TLoginInfo& LoginInfo() const { return m_LoginInfo; }
    const std::vector<TMDIInfo>& MDIInfo() const { return m_MDIInfo; }
    TMDIInfo* mdiEntry(const QString& formName);
    const QString& tahunAktif() const { return m_tahunAktif; }
    const QString& DBLocation() const { return m_DBLocation; }
    const QString& MDIFormActive() const { return m_MDIFormActive; }
    int lastSelectTahun() const { return m_lastSelectTahun; }
    bool stHasActive() const { return m_stHasActive; }
    bool DevMode() const { return m_server.DevMode; }
    const ServerSettings& server() const { return m_server; }
    const QString& msgChangeLog() const { return m_msgChangeLog; }

    TLoginPanel* loginPanel() const { return m_panel; }
    TRibbon* ribbon() const { return m_ribbon; }
    QMdiArea* mdiArea() const { return m_mdi; }
    QAction* action(const QString& name) const { return m_actions->action(name); }
    QLabel* statusPanel(int number) const; // 1 to 3 and 7
    QProgressBar* progressBar() const { return m_progress; }
    QMdiSubWindow* subWindow(const QString& formName) const;
    QTimer& timerInternet() { return m_timerInternet; }
    QTimer& timerSendTracker() { return m_timerSendTracker; }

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

    // ProbeObserver (any thread)
    void probeConnected() override;
    void probeNotConnected() override;
    // SendProgressObserver (any thread)
    void sendProgress(qint64 bytesSent, qint64 bytesTotal) override { clHttpSendProgress(bytesSent, bytesTotal); }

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
    void executeAction(const ActionEntry& entry);
    void FormShow();
    // The pictures are drawn once, while the year file is being opened.
    void applyPictures();
    void FormResize();
    void applyServerMode(bool devMode);
    void applyStatusStyle();
    void CompleteLogin(const QString& penggunaId);
    bool CheckValidasiTahun();
    void RegisterChildTab(QAction* sender, QToolButton* button, const QString& name, QMdiSubWindow* sub);
    void rebuildMDIInfo(const QString& removedForm);
    void setPressed(QToolButton* button, bool pressed);
    void openFeatureWindow(const ActionEntry& entry);
    void showRemainingForm(const QString& name);
    void startUpdateCheck();
    void checkUpdateNow();
    void sendTrackerQueue();
    void toggleDevMode();
    void contextHelp();
    void showPendingReset();
    void setLoginButtonsEnabled(bool enabled);
    int selectedYear() const;
    void quitProgram();
    void waitMs(int ms);
    // Runs work on a worker thread while the window's own events (not the user's) keep running.
    void runBusy(const std::function<void()>& work);
    // Hands a small job to the window's thread.
    void later(std::function<void()> job);
    bool dbReady() const;

    TDM& m_dm;
    TLoginInfo m_LoginInfo;
    std::vector<TMDIInfo> m_MDIInfo;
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
    int m_busy = 0;
    int m_configFirstTicks = 0;
    int m_resultDelayMs = 500;
    int m_exitWaitMs = 1000;
    ServerSettings m_server;
    QString m_serverOverride;
    std::function<void()> m_quit;
    static inline bool s_updateCheckAtStart = true;

    std::unique_ptr<ActionMain> m_actions;
    TRibbon* m_ribbon = nullptr;
    QWidget* m_client = nullptr;
    QLabel* m_image2 = nullptr;
    QLabel* m_versionLabel = nullptr;
    QMdiArea* m_mdi = nullptr;
    TLoginPanel* m_panel = nullptr;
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
    std::unique_ptr<ConnectionProbe> m_probe;
};
