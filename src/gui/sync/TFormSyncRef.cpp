/*
 * Copies the signed-in user's identity when built, then starts a half-second timer the first time
 * it is shown. The second tick of that timer hands over to the probe timer. On each probe tick,
 * unless a probe is already running or the run has started, a connection check goes to the global
 * thread pool, and its answer is posted back to the window. The first answer that reports a
 * connection stops probing and calls runSync. runSync runs FullSync through the frame's busy
 * runner and closes the dialog according to the outcome. Batal, and reject during a run, only
 * raise the cancel flag that the run reads.
 */
#include "gui/sync/TFormSyncRef.h"

#include "core/AppPaths.h"
#include "db/TDM.h"
#include "db/TLoginInfo.h"
#include "gui/BusyRunner.h"
#include "gui/ConnectionLine.h"
#include "gui/FrameProgress.h"
#include "gui/FrameServices.h"
#include "gui/UiCall.h"
#include "gui/app/Prompter.h"
#include "server/ServerConnectionCheck.h"
#include "server/ServerSettings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>

TFormSyncRef::TFormSyncRef(FrameServices& frame, TTypeSync type, QWidget* parent)
    : QDialog(parent), typeSync(type), m_frame(frame), m_server(frame.server())
{
    setObjectName(QStringLiteral("FormSyncRef"));
    setWindowTitle(QStringLiteral("Sinkronisasi"));
    setModal(true);
    const TLoginInfo& session = frame.loginInfo();
    // The display name falls back to the email when the session has no username.
    getUsername = session.Username.isEmpty() ? session.email : session.Username;
    getNPSN = session.NPSN;
    getSekolahID = session.sekolah_id;
    getPenggunaID = session.pengguna_id;
    buildUi();
    // With the two-tick rule in timerFormTick, probing starts about one second after the window
    // shows, and the first probe goes out one probe interval (1000 ms by default) later.
    m_timerForm.setInterval(500);
    connect(&m_timerForm, &QTimer::timeout, this, &TFormSyncRef::timerFormTick);
    m_timerCon.setInterval(1000);
    connect(&m_timerCon, &QTimer::timeout, this, &TFormSyncRef::timerConTick);
}

TFormSyncRef::~TFormSyncRef() = default;

void TFormSyncRef::buildUi()
{
    auto* outer = new QVBoxLayout(this);
    m_awProg = new QProgressBar(this);
    m_awProg->setObjectName(QStringLiteral("awProg"));
    m_awProg->setRange(0, 0);
    m_awProg->setTextVisible(false);
    m_arInfo = new QLabel(this);
    m_arInfo->setObjectName(QStringLiteral("arInfo"));
    m_arInfo->setTextFormat(Qt::RichText);
    m_arInfo->setWordWrap(true);
    m_arInfo->setAlignment(Qt::AlignCenter);
    m_arInfo->setMinimumHeight(60);
    m_progBar = new QProgressBar(this);
    m_progBar->setObjectName(QStringLiteral("progBar"));
    m_progBar->setRange(0, 1);
    m_progBar->setValue(0);
    m_connection = new ConnectionLine(this);
    m_connection->label()->setObjectName(QStringLiteral("lInfoCon"));
    m_connection->label()->setText(QStringLiteral("Tidak ada koneksi internet"));
    outer->addWidget(m_awProg);
    outer->addWidget(m_arInfo);
    outer->addWidget(m_progBar);

    auto* foot = new QHBoxLayout;
    foot->addWidget(m_connection, 1);
    m_batal = new QPushButton(QStringLiteral("Batal"), this);
    m_batal->setObjectName(QStringLiteral("btnBatal"));
    m_batal->setAutoDefault(false);
    connect(m_batal, &QPushButton::clicked, this, &TFormSyncRef::batalClick);
    foot->addWidget(m_batal);
    outer->addLayout(foot);
    setMinimumWidth(480);
}

void TFormSyncRef::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // This guard keeps a second show from restarting the timers once the run has begun or while
    // one of them is still counting.
    if (!m_started && !m_timerForm.isActive() && !m_timerCon.isActive())
        m_timerForm.start();
}

void TFormSyncRef::timerFormTick()
{
    // The first tick only lets the window paint; the second hands over to the probe.
    if (++m_tickTime < 2)
        return;
    m_timerForm.stop();
    m_timerCon.start();
}

void TFormSyncRef::timerConTick()
{
    if (m_isCheckCon->load() || m_started)
        return;
    // The request waits on a pool thread; only its answer comes back to this window.
    const ServerSettings server = m_server;
    const QPointer<TFormSyncRef> self(this);
    const std::shared_ptr<std::atomic_bool> busy = m_isCheckCon;
    const auto job = [self, server, busy] {
        ServerConnectionCheck::Result probe;
        try {
            probe = ServerConnectionCheck(*busy).check(server);
        } catch (...) {
            // A throwing check is turned into the result for an empty body, so it follows the same
            // path as an empty answer.
            probe = ServerConnectionCheck::fromBody(QString());
        }
        // No text means nothing is posted; the line keeps its old text and the next tick probes
        // again.
        if (probe.text.isEmpty())
            return;
        runOnUi(qApp, [self, probe] {
            // The QPointer is null once the window is destroyed, so a late answer is dropped.
            if (TFormSyncRef* w = self.data())
                w->probeAnswered(probe.connected, probe.text);
        });
    };
    try {
        QThreadPool::globalInstance()->start(job);
    } catch (...) {
        // The next tick tries again.
    }
}

void TFormSyncRef::probeAnswered(bool connected, const QString& text)
{
    try {
        // A window closed meanwhile does not start a run.
        if (m_started || !isVisible())
            return;
        m_connection->setConnected(connected);
        m_connection->label()->setText(text);
        if (!connected)
            return;
        // Probing stops before the run begins, so no new probes are queued while it works.
        m_timerCon.stop();
        runSync();
    } catch (const std::exception& e) {
        m_frame.updateStatusBar(QStringLiteral("Error Sync : ") + QString::fromUtf8(e.what()));
    } catch (...) {
        m_frame.updateStatusBar(QStringLiteral("Error Sync : kesalahan tidak dikenal"));
    }
}

void TFormSyncRef::batalClick()
{
    // The run stops at its next safe point and closes the window itself; while the window still waits for
    // the server, the run starts once it answers and then ends at once.
    m_isTerminate = true;
    // The button is disabled so the request is made once; reject keeps calling this while the run
    // lasts.
    m_batal->setEnabled(false);
}

void TFormSyncRef::reject()
{
    if (m_isSync) {
        batalClick();
        return;
    }
    m_timerForm.stop();
    m_timerCon.stop();
    QDialog::reject();
}

void TFormSyncRef::runSync()
{
    // m_started blocks later probe answers and any restart from showEvent. m_isSync turns Escape
    // and the close box into a cancellation.
    m_started = true;
    m_isSync = true;
    const TLoginInfo& session = m_frame.loginInfo();
    FullSyncContext c;
    c.server = m_server;
    c.account = m_frame.schoolAccount();
    c.userName = getUsername;
    c.npsn = getNPSN;
    c.sekolahId = getSekolahID;
    c.penggunaId = getPenggunaID;
    c.budgetYear = session.tahun_anggaran.toInt();
    c.activeYear = session.tahun_aktif.toInt();
    c.loggedIn = session.Login;
    c.dataFolder = AppPaths::dataFolder();
    // For example, a data folder ".../data" becomes ".../data/", so the run can append file names
    // directly.
    if (!c.dataFolder.endsWith(QLatin1Char('/')))
        c.dataFolder += QLatin1Char('/');
    c.typeSync = typeSync;
    c.cancel = &m_isTerminate;
    TDM& dm = m_frame.dm();
    // Step texts are wrapped in a size-5 font tag, because the info label shows rich text.
    WindowProgress relay(
        this, m_frame, m_arInfo, m_progBar, m_isTerminate, WindowProgress::Bar::Parts,
        [](const QString& text) { return QStringLiteral("<font size=\"5\">") + text + QStringLiteral("</font>"); });
    m_awProg->show();
    try {
        m_frame.busy().run([&] { m_result = FullSync(dm, c, relay).run(); }, this);
    } catch (const std::exception& e) {
        // An exception becomes a failed result with a status prefixed "Error Sync : " and the
        // error notice.
        m_result = FullSyncResult{};
        m_result.status = QStringLiteral("Error Sync : ") + QString::fromUtf8(e.what());
        m_result.notice = FullSyncErrorNotice;
    }
    m_isSync = false;
    // The texts the run queued arrive before the outcome.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_awProg->hide();
    // An empty user id from the run keeps the one read from the session.
    getPenggunaID = m_result.penggunaId.isEmpty() ? getPenggunaID : m_result.penggunaId;
    m_frame.setProgress(0);
    // A cancelled run closes as Rejected without a status-bar text or an alert.
    if (m_result.outcome == FullSyncResult::Outcome::Cancelled) {
        QDialog::reject();
        return;
    }
    if (!m_result.status.isEmpty())
        m_frame.updateStatusBar(m_result.status);
    m_frame.prompter().alertMessage(m_result.notice);
    // Only a result that reports ok closes with Accepted; everything else is Rejected.
    if (m_result.ok())
        accept();
    else
        QDialog::reject();
}
