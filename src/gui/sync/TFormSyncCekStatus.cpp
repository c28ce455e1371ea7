/*
 * Shows a check window whose timer starts one approval check shortly after it opens, then reports
 * the outcome. runCheck builds a server context from the frame's login session and runs the work
 * through the frame's busy runner: first a connection check, then ApprovalStatusCheck on the year
 * file's connection, with a relay that drives the step label and the parts bar. The outcome is
 * chosen in a fixed order: cancel, then thrown error, then no connection, then the check's own
 * result. m_running links runCheck and reject: while it is set, reject only raises m_cancel and
 * runCheck closes the window once the work returns.
 */
#include "gui/sync/TFormSyncCekStatus.h"

#include "db/TDM.h"
#include "db/TLoginInfo.h"
#include "gui/BusyRunner.h"
#include "gui/ConnectionLine.h"
#include "gui/FrameProgress.h"
#include "gui/FrameServices.h"
#include "gui/UiCall.h"
#include "gui/app/Prompter.h"
#include "server/ServerConnectionCheck.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TFormSyncCekStatus::TFormSyncCekStatus(FrameServices& frame, QWidget* parent, int tickMs)
    : QDialog(parent), m_frame(frame)
{
    setObjectName(QStringLiteral("FormSyncCekStatus"));
    setWindowTitle(QStringLiteral("Cek Status Pengesahan"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    m_step = new QLabel(this);
    m_step->setObjectName(QStringLiteral("arInfo"));
    m_step->setTextFormat(Qt::RichText);
    m_step->setWordWrap(true);
    m_step->setMinimumHeight(48);
    QFont big = m_step->font();
    // Scales the step label's font by 1.4, so a 10 pt font becomes 14 pt.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    m_step->setFont(big);
    m_busy = new QProgressBar(this);
    // A 0..0 range makes Qt draw an indeterminate busy indicator instead of a percentage.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setMaximumHeight(8);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progBar"));
    // The format shows the parts done against the maximum, e.g. "1 / 3".
    m_progress->setRange(0, 3);
    m_progress->setValue(0);
    m_progress->setFormat(QStringLiteral("%v / %m"));
    m_connection = new ConnectionLine(this);
    layout->addWidget(m_step);
    layout->addWidget(m_busy);
    layout->addWidget(m_progress);
    layout->addStretch();
    layout->addWidget(m_connection);
    setMinimumWidth(460);

    m_timer.setInterval(tickMs);
    connect(&m_timer, &QTimer::timeout, this, &TFormSyncCekStatus::tick);
    m_timer.start();
}

TFormSyncCekStatus::~TFormSyncCekStatus() = default;

void TFormSyncCekStatus::tick()
{
    try {
        // With the default 2000 ms, the first timeout at about 2 s only counts, and the check runs
        // at about 4 s.
        if (++m_ticks < 2)
            return;
        // The timer stops before the check so that no later timeout can start a second check while
        // this one waits.
        m_timer.stop();
        runCheck();
    } catch (const std::exception& e) {
        finish(QString::fromUtf8(e.what()));
    } catch (...) {
        finish(QStringLiteral("kesalahan tidak dikenal"));
    }
}

void TFormSyncCekStatus::runCheck()
{
    const TLoginInfo& session = m_frame.loginInfo();
    MonthServerContext context;
    context.server = m_frame.server();
    context.account = m_frame.schoolAccount();
    context.userName = session.Username;
    context.penggunaId = session.pengguna_id;
    context.sekolahId = session.sekolah_id;
    context.budgetYear = session.tahun_anggaran.toInt();
    context.tokenRetryDelayMs = 500;
    // The check reads this flag, so reject() can stop it between requests.
    context.cancel = &m_cancel;
    Database& db = m_frame.dm().Con1;
    WindowProgress relay(this, m_frame, m_step, m_progress, m_cancel, WindowProgress::Bar::Parts);

    ServerConnectionCheck::Result probe;
    ApprovalCheckResult result;
    bool checked = false;
    QString failure;
    m_running = true;
    try {
        m_frame.busy().run(
            [&] {
                probe = ServerConnectionCheck(m_isCheckCon).check(context.server);
                // Without a connection or after a cancel, checked stays false and the decision
                // after run() picks the branch.
                if (!probe.connected || m_cancel.load())
                    return;
                // The QPointer guard skips the update if the line widget is gone by the time the
                // queued call runs.
                runOnUi(m_connection, [line = QPointer<ConnectionLine>(m_connection)] {
                    if (line) {
                        line->setConnected(true);
                        line->label()->setText(ServerConnectionCheck::connectedText());
                    }
                });
                result = ApprovalStatusCheck(db, context, relay).run();
                checked = true;
            },
            this);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    m_running = false;
    // Lets updates queued from the work reach the widgets before the outcome is written over them,
    // without taking clicks or keys meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Cancel is tested first, so a cancelled check closes Rejected even if it also threw.
    if (m_cancel.load()) {
        QDialog::reject();
        return;
    }
    if (!failure.isEmpty()) {
        finish(failure);
        return;
    }
    // Not checked, not cancelled and no exception means the connection check said the server did
    // not answer.
    if (!checked) {
        m_connection->setConnected(false);
        m_connection->label()->setText(ServerConnectionCheck::notConnectedText());
        // Nothing more happens in this window: the user closes it and tries again later.
        finish(ServerConnectionCheck::notConnectedText());
        return;
    }
    // m_result is filled only here, so it stays empty after a failure, a cancel or no connection.
    m_result = result;
    if (!result.notice.isEmpty())
        m_frame.prompter().alertMessage(result.notice);
    if (result.ok()) {
        accept();
        return;
    }
    // A result that is not ok leaves the window open with its status in the status bar and its
    // step in the label.
    m_frame.updateStatusBar(result.status);
    finish(result.step);
}

void TFormSyncCekStatus::finish(const QString& stepText)
{
    m_running = false;
    m_busy->hide();
    // An empty text keeps the last step the relay showed.
    if (!stepText.isEmpty())
        m_step->setText(stepText);
}

void TFormSyncCekStatus::reject()
{
    // A check that runs is asked to stop at its next request; the window closes when it has.
    m_cancel = true;
    m_timer.stop();
    // When nothing runs, including before the second tick, the window closes at once; otherwise
    // runCheck closes it after the work returns.
    if (!m_running)
        QDialog::reject();
}
