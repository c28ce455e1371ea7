/*
 * Main window of the program. It builds the ribbon and a client area that holds a background
 * picture, a tabbed MDI area, the login panel and the status bar, and it runs the periodic timers.
 * OpenChildForm creates feature windows through a registry, wraps each in a sub-window and records
 * a TMDIInfo entry. The event filter, rebuildMDIInfo and the Close* methods keep those entries,
 * their tab positions and the pressed state of the ribbon buttons in step as windows close.
 * guarded wraps the timer and panel handlers, turning exceptions into status-bar text and, for
 * errors that suggest damage, a background integrity check whose result is handled on the UI
 * thread. The atomic flags and the worker pool coordinate that check with other work and with the
 * destructor.
 */
#include "gui/app/TMainForm.h"

#include "core/AppPaths.h"
#include "core/Clock.h"
#include "core/FileUtils.h"
#include "db/AppConfig.h"
#include "db/IntegrityCheck.h"
#include "db/TDM.h"
#include "gui/app/AppPictures.h"
#include "gui/app/FrameLayout.h"
#include "gui/app/KeyLocks.h"
#include "gui/app/Prompter.h"
#include "gui/app/ReleaseNotes.h"
#include "gui/FeatureWindow.h"
#include "gui/FrameProgress.h"
#include "gui/UiCall.h"
#include "gui/app/LoginPanel.h"
#include "gui/app/Ribbon.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QThread>
#include <QThreadPool>
#include <QToolButton>
#include <QWindow>

TMainForm::TMainForm(TDM& dm, QWidget* parent) : QMainWindow(parent), m_dm(dm), m_session(dm)
{
    setObjectName(QStringLiteral("MainForm"));
    setMinimumSize(FrameLayout::MinWidth, FrameLayout::MinHeight);
    setWindowIcon(AppPictures::appIcon());
    buildWindow();
    buildStatusBar();
    connectActions();

    // Only m_timerLocks is started in this constructor; FormShow starts m_timerUpdateConfig on the
    // first show.
    m_timerInternet.setInterval(5000);
    connect(&m_timerInternet, &QTimer::timeout, this, [this] {
        guarded(QStringLiteral("Cek koneksi"), [this] {
            // The probe may be null (the destructor resets it), and a probe that is still running
            // is not started again, so slow checks do not pile up every 5 s.
            if (m_probe && !m_probe->isRunning())
                m_probe->threadAPICon();
        });
    });
    // 300000 ms sends the tracker queue every 5 minutes.
    m_timerSendTracker.setInterval(300000);
    connect(&m_timerSendTracker, &QTimer::timeout, this,
            [this] { guarded(QStringLiteral("Send Tracker"), [this] { sendTrackerQueue(); }); });
    m_timerUpdateConfig.setInterval(1500);
    // Single-shot: FormShow starts it, so the version is written once, 1.5 s after the first show.
    m_timerUpdateConfig.setSingleShot(true);
    connect(&m_timerUpdateConfig, &QTimer::timeout, this,
            [this] { guarded(QStringLiteral("Update konfigurasi"), [this] { updateVersionConfig(); }); });
    m_tmrConfigFirst.setInterval(1000);
    connect(&m_tmrConfigFirst, &QTimer::timeout, this, [this] {
        // Only counting happens here; the command it triggers reports its own failures (guarded below).
        if (m_configFirstTicks == 3) {
            m_configFirstTicks = 0;
            m_tmrConfigFirst.stop();
            guarded(QStringLiteral("Registrasi Awal"), [this] { action(QStringLiteral("UtilityConfigFirst"))->trigger(); });
            return;
        }
        ++m_configFirstTicks;
    });
    // The Caps and Num panels are polled every 500 ms and show their text only while the lock is
    // on.
    m_timerLocks.setInterval(500);
    connect(&m_timerLocks, &QTimer::timeout, this, [this] {
        guarded(QStringLiteral("Status keyboard"), [this] {
            m_statusCaps->setText(KeyLocks::capsLock() ? QStringLiteral("CAPS") : QString());
            m_statusNum->setText(KeyLocks::numLock() ? QStringLiteral("NUM") : QString());
        });
    });
    m_timerLocks.start();
    registerCommands();
}

void TMainForm::updateVersionConfig()
{
    if (!dbReady())
        return;
    // Stores the three-part version text and commits at once, so the version is on disk even if
    // the program ends soon after.
    AppConfig(m_dm).setAppVersion(AppVersion());
    m_dm.CommitCon();
}

void TMainForm::guarded(const QString& context, const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        updateStatusBar(context + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        // Only std::exception can hint at damage; an unknown exception only reaches the status
        // bar.
        checkAfterError(e);
    } catch (...) {
        updateStatusBar(context + QStringLiteral(": kesalahan tidak dikenal"));
    }
}

Prompter& TMainForm::prompter()
{
    // The global qualifier selects the free function; an unqualified call would resolve to this
    // member and recurse.
    return ::prompter();
}

TMainForm::~TMainForm()
{
    // The child windows go with the frame; nothing of the frame may react to that any more.
    QObject::disconnect(m_mdi, nullptr, this, nullptr);
    // Closed windows wait for their deletion outside the list of the MDI area.
    for (QMdiSubWindow* sub : m_mdi->findChildren<QMdiSubWindow*>())
        QObject::disconnect(sub, nullptr, this, nullptr);
    m_timerSendTracker.stop();
    m_timerInternet.stop();
    // The probe is reset only after its timer has stopped, so no timeout can start it again.
    m_probe.reset();
    // Spins until the tracker and the integrity worker clear their flags; the worker clears its
    // flag only after posting its result. waitForDone then waits until the pool threads themselves
    // have ended.
    while (m_trackerRunning.load() || m_integrityWorker.load())
        QThread::msleep(10);
    m_workers.waitForDone();
}

void TMainForm::checkAfterError(const std::exception& error)
{
    // The check is deferred to the next event-loop turn so that it starts after the failing
    // handler has unwound. Passing false runs it whether or not it is due.
    if (suggestsDamage(error))
        QTimer::singleShot(0, this, [this] { startIntegrityCheck(false); });
}

void TMainForm::actOnIntegrityResult(const QString& path, const IntegrityResult& result)
{
    // Work on the busy runner's thread may be using the data module; the result waits for it.
    if (m_busy.busy()) {
        QTimer::singleShot(100, this, [this, path, result] { actOnIntegrityResult(path, result); });
        return;
    }
    guarded(QStringLiteral("Cek database"), [this, &path, &result] {
        // An empty message means there is nothing to report.
        const QString message = applyIntegrityResult(m_dm, path, result, Clock::now().date());
        if (message.isEmpty())
            return;
        updateStatusBar(message);
        prompter().dialogApp(tdError, QStringLiteral("Database Rusak"), QStringLiteral("File database rusak"),
                             QStringLiteral("OK"), QString(), 1,
                             message + QStringLiteral("\n\nTidak ada lagi yang ditulis ke file ini. "
                                                      "Pulihkan dari cadangan atau hubungi dinas."));
    });
    // The running flag is cleared only here, after the result has been handled, so no second check
    // can start while a result is still waiting to be retried.
    m_integrityRunning = false;
}

void TMainForm::startIntegrityCheck(bool onlyWhenDue)
{
    // exchange sets the flag and returns its old value, so of several callers only the first one
    // passes.
    if (!dbReady() || m_dm.isDamaged() || m_integrityRunning.exchange(true))
        return;
    // The worker flag is set before the due test, so the early return below must clear both flags.
    m_integrityWorker = true;
    const QString path = m_dm.Con1.path();
    if (onlyWhenDue) {
        bool due = true; // a file whose record cannot be read is checked
        try {
            // If reading the schedule throws, due stays true and the file is checked.
            due = integrityCheckDue(m_dm.Con1, Clock::now().date());
        } catch (const std::exception&) {
        }
        if (!due) {
            m_integrityRunning = false;
            m_integrityWorker = false;
            return;
        }
    }
    // The destructor waits for the worker, so the frame outlives it; the check counts as running until its
    // result has been acted on.
    m_workers.start([this, path] {
        const IntegrityResult result = checkYearFileIntegrity(path);
        // The result is posted to the UI thread; the worker flag is cleared only after posting, so
        // the destructor's wait also covers the posting.
        runOnUi(this, [this, path, result] { actOnIntegrityResult(path, result); });
        m_integrityWorker = false;
    });
}

QString TMainForm::AppVersion()
{
    // major.minor.release; the build number is not part of the version text.
    const QStringList parts = QStringLiteral(TOLIP_VERSION_TEXT).split(QLatin1Char('.'));
    return parts.mid(0, 3).join(QLatin1Char('.'));
}

void TMainForm::buildWindow()
{
    // The actions must exist before the ribbon, which takes a reference to them.
    m_actions = std::make_unique<ActionMain>(this);
    m_ribbon = new Ribbon(*m_actions, this);
    setMenuWidget(m_ribbon);
    // The keyboard-only command and the shortcuts work wherever the focus is.
    addActions(m_actions->actions().values());

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("ClientArea"));
    m_client->setAutoFillBackground(true);
    setCentralWidget(m_client);

    m_image2 = new QLabel(m_client);
    m_image2->setObjectName(QStringLiteral("Image2"));
    m_image2->setScaledContents(true);

    m_versionLabel = new QLabel(m_client);
    m_versionLabel->setObjectName(QStringLiteral("VersionLabel"));
    m_versionLabel->setStyleSheet(
        QStringLiteral("color: #550000; font-family: 'Segoe UI'; font-size: 16pt; background: transparent;"));

    m_mdi = new QMdiArea(m_client);
    m_mdi->setObjectName(QStringLiteral("MDIClient"));
    // Tabs cannot be moved, so a tab's index stays equal to the window's creation order;
    // RegisterChildTab and rebuildMDIInfo rely on that for TabPos.
    m_mdi->setViewMode(QMdiArea::TabbedView);
    m_mdi->setTabPosition(QTabWidget::South);
    m_mdi->setTabsClosable(true);
    m_mdi->setTabsMovable(false);
    m_mdi->setDocumentMode(true);
    m_mdi->setFrameShape(QFrame::NoFrame); // no sunken edge around the client area
    // With no brush and no viewport fill, the background picture under the MDI area stays visible
    // when no window is open.
    m_mdi->setBackground(Qt::NoBrush);
    m_mdi->viewport()->setAutoFillBackground(false);
    m_mdi->setStyleSheet(QStringLiteral("QTabBar::tab { height: 30px; }"));
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        // sub is null when no window is active, for example after the last one closes; the actions
        // are updated anyway.
        if (sub && sub->widget())
            MDIChildActive(sub->widget());
        updateActions();
    });

    m_panel = new LoginPanel(m_client);
    m_panel->hide();
    // Each panel signal runs through guarded with its own context text, which prefixes any failure
    // shown in the status bar.
    connect(m_panel, &LoginPanel::loginRequested, this, [this] { guarded(QStringLiteral("Login"), [this] { bOKClick(); }); });
    connect(m_panel, &LoginPanel::forgotRequested, this,
            [this] { guarded(QStringLiteral("Error Request Reset Password"), [this] { bForgotClick(); }); });
    connect(m_panel, &LoginPanel::checkStatusRequested, this,
            [this] { guarded(QStringLiteral("Error Request Get Reset Password"), [this] { cxCheckStatusClick(); }); });
    connect(m_panel, &LoginPanel::yearActivated, this,
            [this](int index) { guarded(QStringLiteral("Tahun Anggaran"), [this, index] { SwitchBudgetYear(index); }); });

    auto* help = new QAction(this);
    help->setShortcut(QKeySequence(Qt::Key_F1));
    // An application-wide shortcut, so F1 also works while another top-level window of the program
    // has focus.
    help->setShortcutContext(Qt::ApplicationShortcut);
    connect(help, &QAction::triggered, this, [this] { guarded(QStringLiteral("Bantuan"), [this] { contextHelp(); }); });
    addAction(help);
}

void TMainForm::buildStatusBar()
{
    auto* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    // Panels have their width at a full window and give way in a small one: each keeps at least the room
    // its usual text needs, and the message panel takes what is left.
    auto panel = [bar](const char* name, int width, int minimum) {
        auto* label = new QLabel(bar);
        label->setObjectName(QString::fromLatin1(name));
        label->setMinimumWidth(minimum);
        label->setMaximumWidth(width);
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        bar->addPermanentWidget(label, width);
        return label;
    };
    m_statusNpsn = panel("StatusNPSN", 150, 0);
    m_statusSchool = panel("StatusSekolah", 250, 0);
    m_statusYear = panel("StatusTahun", 170, 0);
    m_statusCaps = panel("StatusCaps", 40, 40);
    m_statusNum = panel("StatusNum", 40, 40);
    // Permanent widgets are placed left to right in the order added, so the progress bar sits
    // between Num and the message panel.
    m_progress = new QProgressBar(bar);
    m_progress->setObjectName(QStringLiteral("StatusProgress"));
    m_progress->setFixedWidth(100);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    bar->addPermanentWidget(m_progress);
    m_statusMessage = panel("StatusMessage", 400, 0);
}

// The numbers follow the order in which the panels were added; 6, the progress bar's place, and
// any other number give null.
QLabel* TMainForm::statusPanel(int number) const
{
    switch (number) {
    case 1:
        return m_statusNpsn;
    case 2:
        return m_statusSchool;
    case 3:
        return m_statusYear;
    case 4:
        return m_statusCaps;
    case 5:
        return m_statusNum;
    case 7:
        return m_statusMessage;
    default:
        return nullptr;
    }
}

void TMainForm::applyStatusStyle()
{
    // The developer mode is hard to miss: the status bar changes colour.
    statusBar()->setStyleSheet(m_server.DevMode
                                   ? QStringLiteral("QStatusBar { background: #7a1f1f; color: white; }"
                                                    "QStatusBar QLabel { color: white; }")
                                   : QStringLiteral("QStatusBar { background: #dbe7f3; color: #1d2b3a; }"));
}

void TMainForm::updateStatusBar(const QString& getMessage)
{
    m_statusMessage->setText(getMessage);
    // The tooltip shows the full text when the panel is too narrow for it.
    m_statusMessage->setToolTip(getMessage);
}

void TMainForm::setProgress(int percent)
{
    // Out-of-range values are clamped: 130 becomes 100 and -5 becomes 0.
    m_progress->setValue(qBound(0, percent, 100));
}

void TMainForm::clHttpSendProgress(qint64 bytesSent, qint64 bytesTotal)
{
    const int percent = FrameProgress::percent(bytesSent, bytesTotal);
    // Widgets may only be touched on their own thread: on the UI thread the bar is set directly,
    // otherwise the update is posted with the bar pointer and the percentage captured by value.
    if (QThread::currentThread() == thread()) {
        m_progress->setValue(percent);
        return;
    }
    runOnUi(m_progress, [bar = m_progress, percent] { bar->setValue(percent); });
}

void TMainForm::waitMs(int ms)
{
    if (ms <= 0)
        return;
    // A local event loop keeps painting and timers running while user input is excluded, so the
    // wait neither freezes the window nor lets the user act.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

bool TMainForm::dbReady() const
{
    // Not ready while the busy runner may be using the data module on another thread, or while no
    // year file is open.
    return !m_busy.busy() && m_dm.Con1.isOpen();
}

void TMainForm::CommitCon()
{
    m_dm.CommitCon();
}

void TMainForm::quitProgram()
{
    m_quitRequested = true;
    // An installed quit handler takes over completely. Otherwise the close is marked as confirmed,
    // so closeEvent skips its question, and the event loop ends with code 1.
    if (m_quit) {
        m_quit();
        return;
    }
    m_closeConfirmed = true;
    close();
    QCoreApplication::exit(1);
}

// ---- feature windows -----------------------------------------------------------------------------

TMDIInfo* TMainForm::mdiEntry(const QString& formName)
{
    for (TMDIInfo& entry : m_MDIInfo) {
        if (entry.FormName == formName)
            return &entry;
    }
    return nullptr;
}

QMdiSubWindow* TMainForm::subWindow(const QString& formName) const
{
    // Windows are matched by the object name of their widget, which is the form name.
    for (QMdiSubWindow* sub : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        if (sub->widget() && sub->widget()->objectName() == formName)
            return sub;
    }
    return nullptr;
}

void TMainForm::setPressed(QToolButton* button, bool pressed)
{
    if (!button)
        return;
    // A checkable action shows its state through checked; a plain button only through its down
    // state.
    if (QAction* a = button->defaultAction(); a && a->isCheckable())
        a->setChecked(pressed);
    else
        button->setDown(pressed);
}

void TMainForm::LockClientWindowUpdate()
{
    // The counter lets calls nest: updates are turned off on the first lock and back on at the
    // last unlock. An unlock at 0 is ignored, so an extra unlock cannot drive the count negative.
    if (m_lockCount++ == 0)
        m_mdi->setUpdatesEnabled(false);
}

void TMainForm::UnlockClientWindowUpdate()
{
    if (m_lockCount == 0)
        return;
    if (--m_lockCount == 0) {
        m_mdi->setUpdatesEnabled(true);
        m_mdi->update();
    }
}

void TMainForm::OpenChildForm(const QString& name, QAction* sender, QToolButton* button)
{
    // Before login, both the button and the action are released, so the ribbon does not look as if
    // a window had opened.
    if (!m_LoginInfo.Login) {
        setPressed(button, false);
        if (sender && sender->isCheckable())
            sender->setChecked(false);
        prompter().messageBox(MessageKind::Error, QStringLiteral("Error"), QStringLiteral("User Belum Login"));
        return;
    }
    // A window that is already open is activated instead of being created a second time.
    if (QMdiSubWindow* existing = subWindow(name)) {
        m_mdi->setActiveSubWindow(existing);
    } else {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        LockClientWindowUpdate();
        FeatureWindow* child = nullptr;
        QString failure;
        try {
            // The registry gives null for an unknown name; both a null result and an exception end
            // in the same error dialog.
            child = m_registry.create(name, *this);
            if (!child)
                failure = QStringLiteral("Jendela %1 tidak dikenal").arg(name);
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        if (!child) {
            // The lock and the cursor are undone before the dialog, so the dialog is shown with a
            // normal cursor and a repainted client area.
            UnlockClientWindowUpdate();
            QApplication::restoreOverrideCursor();
            setPressed(button, false);
            prompter().dialogApp(tdError, QStringLiteral("Aplikasi Error"),
                                 QStringLiteral("Jendela tidak dapat dibuka"), QStringLiteral("OK"), QString(), 1,
                                 failure);
            return;
        }
        QMdiSubWindow* sub = m_mdi->addSubWindow(child);
        sub->setObjectName(QStringLiteral("sub") + name);
        // Closing deletes both the sub-window and its child; the destroyed connection below then
        // removes the entry.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowTitle(sender ? sender->text() : child->windowTitle());
        if (sender)
            sub->setWindowIcon(sender->icon());
        // Two filters: a Close on the sub comes from the tab's close button, while a Close on the
        // child means the window closes itself.
        sub->installEventFilter(this);
        child->installEventFilter(this);
        connect(sub, &QObject::destroyed, this, [this, name] { rebuildMDIInfo(name); });
        sub->showMaximized();
        UnlockClientWindowUpdate();
        QApplication::restoreOverrideCursor();
        // Tabs as wide as their caption, not stretched over the strip.
        if (auto* tabs = m_mdi->findChild<QTabBar*>())
            tabs->setExpanding(false);
        // Registered after the window has been added, so subWindowList already contains it when
        // TabPos is computed.
        RegisterChildTab(sender, button, name, sub);
        m_mdi->setActiveSubWindow(sub);
    }
    setPressed(button, true);
    updateActions();
}

void TMainForm::RegisterChildTab(QAction* sender, QToolButton* button, const QString& name, QMdiSubWindow* sub)
{
    TMDIInfo* entry = mdiEntry(name);
    if (!entry) {
        m_MDIInfo.push_back(TMDIInfo());
        entry = &m_MDIInfo.back();
    }
    entry->FormName = name;
    entry->ToolbarCaption = sender ? sender->text() : sub->windowTitle();
    entry->CanClose = true;
    // The index in creation order equals the tab index, because tabs cannot be moved.
    entry->TabPos = static_cast<int>(m_mdi->subWindowList(QMdiArea::CreationOrder).indexOf(sub));
    entry->ToolBar = button;
}

void TMainForm::rebuildMDIInfo(const QString& removedForm)
{
    // The removed form is dropped, and every remaining TabPos is recomputed from the live windows;
    // an entry with no matching window keeps -1.
    std::vector<TMDIInfo> kept;
    const QList<QMdiSubWindow*> subs = m_mdi->subWindowList(QMdiArea::CreationOrder);
    for (TMDIInfo& entry : m_MDIInfo) {
        if (entry.FormName == removedForm)
            continue;
        entry.TabPos = -1;
        for (int i = 0; i < subs.size(); ++i) {
            if (subs[i]->widget() && subs[i]->widget()->objectName() == entry.FormName)
                entry.TabPos = i;
        }
        kept.push_back(entry);
    }
    m_MDIInfo = std::move(kept);
    updateActions();
}

void TMainForm::MDIChildActive(QWidget* FormChild)
{
    m_MDIFormActive = FormChild->objectName();
    if (TMDIInfo* entry = mdiEntry(m_MDIFormActive))
        setPressed(entry->ToolBar, true);
}

void TMainForm::MDIChildClose(QWidget* FormChild)
{
    TMDIInfo* entry = mdiEntry(FormChild->objectName());
    if (!entry)
        return;
    // The flag is reset, so the next close of this form asks canClose again.
    if (!entry->CanClose)
        entry->CanClose = true;
    setPressed(entry->ToolBar, false);
}

void TMainForm::CloseForm(const QString& FormName)
{
    TMDIInfo* entry = mdiEntry(FormName);
    if (!entry)
        return;
    QToolButton* button = entry->ToolBar;
    if (QMdiSubWindow* sub = subWindow(FormName)) {
        // m_forceClose makes the event filter let the window close even when canClose refuses;
        // close runs synchronously, so the flag can be reset right after.
        m_forceClose = true;
        sub->close();
        m_forceClose = false;
    }
    setPressed(button, false);
    // The list is rebuilt at once rather than waiting for the destroyed signal.
    rebuildMDIInfo(FormName);
}

void TMainForm::CloseAllTabs()
{
    const QList<QMdiSubWindow*> subs = m_mdi->subWindowList(QMdiArea::CreationOrder);
    m_forceClose = true;
    // Windows close newest first; the QPointer skips a window that an earlier close has already
    // deleted.
    for (auto it = subs.crbegin(); it != subs.crend(); ++it) {
        QPointer<QMdiSubWindow> sub(*it);
        if (!sub)
            continue;
        if (TMDIInfo* entry = sub->widget() ? mdiEntry(sub->widget()->objectName()) : nullptr)
            setPressed(entry->ToolBar, false);
        sub->close();
    }
    m_forceClose = false;
    m_mdi->update();
}

void TMainForm::CloseAllForm()
{
    m_forceClose = true;
    const QList<QMdiSubWindow*> subs = m_mdi->subWindowList(QMdiArea::CreationOrder);
    for (auto it = subs.crbegin(); it != subs.crend(); ++it)
        (*it)->close();
    m_forceClose = false;
    for (TMDIInfo& entry : m_MDIInfo)
        setPressed(entry.ToolBar, false);
    // All entries are cleared after the forced closes, whatever each window's canClose says.
    m_MDIInfo.clear();
    updateActions();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(watched)) {
            // The tab's close button: a window that may not close now keeps its tab.
            const QString name = sub->widget() ? sub->widget()->objectName() : QString();
            TMDIInfo* entry = mdiEntry(name);
            const auto* window = dynamic_cast<const FeatureWindow*>(sub->widget());
            // canClose is asked on every close; a widget that is not a FeatureWindow may always
            // close.
            if (entry)
                entry->CanClose = !window || window->canClose();
            if (entry && !entry->CanClose && !m_forceClose) {
                event->ignore();
                return true;
            }
            if (entry)
                setPressed(entry->ToolBar, false);
            // Closing the sub also closes its child. This property tells the child branch below
            // that the close came from the tab, so it does not schedule a second close.
            sub->setProperty("tolipClosing", true);
            return false;
        }
        auto* child = qobject_cast<QWidget*>(watched);
        if (child && child->parentWidget()) {
            auto* sub = qobject_cast<QMdiSubWindow*>(child->parentWidget());
            if (sub && !sub->property("tolipClosing").toBool()) {
                // The window closes itself (for example after its work is done): its tab goes with it.
                MDIChildClose(child);
                QPointer<QMdiSubWindow> guarded(sub);
                // The close is deferred to the next loop turn so the child's own close finishes
                // first. The QPointer skips a sub deleted in between, and the forced close
                // bypasses canClose.
                QTimer::singleShot(0, this, [this, guarded] {
                    if (guarded) {
                        m_forceClose = true;
                        guarded->close();
                        m_forceClose = false;
                    }
                });
            }
        }
    }
    // Events that are not consumed above still reach the base class filter.
    return QMainWindow::eventFilter(watched, event);
}

// ---- window events --------------------------------------------------------------------------------

void TMainForm::FormResize()
{
    // The snapped size may differ from the current one; the resize then raises another
    // resizeEvent, which runs this method again at the snapped size.
    const QSize wanted = FrameLayout::snapped(size());
    if (wanted != size())
        resize(wanted);
    const QSize client = m_client->size();
    const int panelWidth = m_panel->isVisible() ? m_panel->width() : 0;
    m_image2->setGeometry(FrameLayout::backgroundPicture(client, panelWidth));
    m_mdi->setGeometry(0, 0, client.width(), client.height());
    // The login panel is pinned to the right edge at full client height, whether or not it is
    // visible.
    m_panel->setGeometry(client.width() - LoginPanel::PanelWidth, 0, LoginPanel::PanelWidth, client.height());
    m_panel->relayout(client.height());
    m_panel->raise();
    m_versionLabel->adjustSize();
    // The version label is placed 12 px from the left and 8 px above the bottom edge.
    m_versionLabel->move(12, client.height() - m_versionLabel->height() - 8);
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    FormShow();
    QWindow* handle = windowHandle();
    // The window handle exists only once the window has been shown, and the flag keeps the
    // connection from being made twice.
    if (handle && !m_screenWatched) {
        // The ribbon follows the monitor's pixels per inch.
        m_screenWatched = true;
        connect(handle, &QWindow::screenChanged, this, [this](QScreen*) { m_ribbon->applyHeight(logicalDpiY()); });
    }
}

void TMainForm::applyPictures()
{
    // The pictures are loaded once, on the first show.
    if (m_picturesApplied)
        return;
    m_picturesApplied = true;
    m_image2->setPixmap(AppPictures::backgroundPicture());
    m_panel->setPicture(AppPictures::loginPanelPicture());
}

void TMainForm::FormShow()
{
    applyPictures();
    m_ribbon->applyHeight(logicalDpiY());
    FormResize();
    // Everything below runs only on the first show.
    if (!m_firstShow)
        return;
    m_firstShow = false;
    m_msgChangeLog = ReleaseNotes::changeLogHtml(AppVersion());
    if (!dbReady())
        return;
    try {
        AppConfig config(m_dm);
        // The release notes are shown once for each version, then the version is recorded as seen.
        if (config.notesShownFor() != AppVersion()) {
            prompter().infoMessage(m_msgChangeLog);
            config.setNotesShownFor(AppVersion());
        }
        // The time is truncated to the full hour: 14:37 is stored as "…14:00:00".
        const QString hour = Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:00:00"));
        config.setExtraFundCheck(hour);
        m_dm.CommitCon();
    } catch (const std::exception&) {
        // A year file that cannot be read shows nothing here; the login says why.
    }
    // Reached even if the configuration step above failed; the check argument true runs the
    // integrity check only when it is due.
    m_timerUpdateConfig.start();
    startIntegrityCheck(true);
}

void TMainForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Acts only when the window becomes active, not when it loses activation.
    if (event->type() != QEvent::ActivationChange || !isActiveWindow())
        return;
    // Back from another window (a dialog that submitted a budget, say): the commands follow the file.
    updateActions();
    // Focus goes to the e-mail box only when the panel is not showing its waiting state.
    if (m_panel->isVisible() && !m_panel->waiting())
        m_panel->focusEmail();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // A close that is already confirmed (by quitProgram or by an earlier answer) skips the
    // question.
    if (m_closeConfirmed) {
        event->accept();
        return;
    }
    // A false answer from the dialog keeps the window open.
    if (!prompter().dialogApp(tdInfo, QStringLiteral("Keluar Aplikasi"), QStringLiteral("Apakah akan keluar aplikasi"),
                              QStringLiteral("Keluar"), QStringLiteral("Batal"), 2)) {
        event->ignore();
        return;
    }
    if (m_LoginInfo.Login) {
        try {
            // The session is marked expired before the program ends; the wait that follows keeps
            // events flowing with user input excluded.
            m_dm.expiredSession(m_LoginInfo.SessionID);
            m_dm.CommitCon();
        } catch (const std::exception&) {
            // The program ends anyway; a session row left open only shows as a longer session.
        }
        waitMs(m_exitWaitMs);
    }
    m_closeConfirmed = true;
    // The timers stop so none of their handlers fire while the window is being torn down.
    m_timerInternet.stop();
    m_timerSendTracker.stop();
    event->accept();
}
