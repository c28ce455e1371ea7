/*
 * Lets the user send one budget for approval ("pengesahan") and shows the server's answer. The
 * window lists the budgets of the login's budget year. On show and then on each probe timeout, a
 * pool thread checks the server and, on the UI thread, enables "Sinkron" only while it answers and
 * no work runs. sync refreshes references, runs the submission check (asking its questions), asks
 * for agreement through TFormagreementpengesahan or an injected callback, uploads, commits and
 * closes by outcome. showWork switches between the choice row and the work panel and sets
 * m_running, which reject uses to choose between cancelling the work and resetting the chosen
 * budget.
 */
#include "gui/sync/TFormSyncPengesahan.h"

#include "db/TDM.h"
#include "db/TLoginInfo.h"
#include "gui/BusyRunner.h"
#include "gui/ConnectionLine.h"
#include "gui/FrameProgress.h"
#include "gui/FrameServices.h"
#include "gui/UiCall.h"
#include "gui/app/Prompter.h"
#include "server/ServerConnectionCheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>

namespace {

// The frame's status bar, the window's step label and its parts progress bar.
class SubmissionProgress : public FrameProgress
{
public:
    // Step texts go to the label through a QPointer, so a text arriving after the label is gone is
    // dropped.
    SubmissionProgress(QWidget* context, FrameServices& frame, QLabel* step, QProgressBar* bar,
                       const std::atomic_bool& cancel)
        : FrameProgress(context, frame,
                        [label = QPointer<QLabel>(step)](const QString& text) {
                            if (label)
                                label->setText(text);
                        }),
          m_bar(bar), m_cancel(cancel)
    {
    }
    void progress(qint64 done, qint64 total) override
    {
        if (QProgressBar* bar = m_bar.data())
            runOnUi(bar, [bar = QPointer<QProgressBar>(bar), done, total] {
                if (!bar)
                    return;
                // The maximum is set before the value: with the bar at 0..100 and done 150 of 200,
                // setting the value first would be ignored as out of range.
                bar->setMaximum(static_cast<int>(total));
                bar->setValue(static_cast<int>(done));
            });
    }
    // A stop is requested either by this window's flag or by the frame's own cancel.
    bool cancelRequested() const override { return m_cancel.load() || FrameProgress::cancelRequested(); }

private:
    QPointer<QProgressBar> m_bar;
    const std::atomic_bool& m_cancel;
};

// Question maps to tdQuest and Error to tdError; Warning, and any value the switch does not list,
// gives tdWarning.
TTypeDialog dialogType(SubmissionMessage::Kind kind)
{
    switch (kind) {
    case SubmissionMessage::Kind::Error:
        return tdError;
    case SubmissionMessage::Kind::Question:
        return tdQuest;
    case SubmissionMessage::Kind::Warning:
        break;
    }
    return tdWarning;
}

} // namespace

TFormagreementpengesahan::TFormagreementpengesahan(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Formagreementpengesahan"));
    setWindowTitle(QStringLiteral("Persetujuan Untuk Melakukan Pengesahan Kertas Kerja"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Informasi Sebelum Melakukan Pengiriman Pengesahan Kertas Kerja"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    auto* text = new QPlainTextEdit(this);
    text->setReadOnly(true);
    text->setPlainText(QStringLiteral(
        "1. Pagu anggaran sudah habis digunakan, tidak ada sisa anggaran.\n"
        "2. Kertas kerja rinci sudah dicetak.\n"
        "3. Cetakan kertas kerja sudah diketahui dan disetujui oleh Kepala Sekolah, Bendahara dan Ketua Komite.\n"
        "4. Pengajuan pengesahan dapat diterima atau ditolak oleh dinas.\n"
        "5. Komputer dalam keadaan terhubung dengan internet (online)."));
    m_agree = new QCheckBox(QStringLiteral("Setuju telah melakukan hal diatas"), this);
    m_send = new QPushButton(QStringLiteral("Kirim"), this);
    // "Kirim" starts disabled and follows the checkbox both ways, so unticking disables it again.
    m_send->setEnabled(false);
    auto* cancel = new QPushButton(QStringLiteral("Batal"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_send);
    buttons->addWidget(cancel);
    layout->addWidget(heading);
    layout->addWidget(text);
    layout->addWidget(m_agree);
    layout->addLayout(buttons);
    setMinimumWidth(480);
    connect(m_agree, &QCheckBox::toggled, m_send, &QPushButton::setEnabled);
    // Accepting through "Kirim" is what sync counts as agreement.
    connect(m_send, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFormSyncPengesahan::TFormSyncPengesahan(FrameServices& frame, QWidget* parent, int probeMs)
    : QDialog(parent), m_frame(frame), m_isCheckCon(std::make_shared<std::atomic_bool>(false))
{
    setObjectName(QStringLiteral("FormSyncPengesahan"));
    setWindowTitle(QStringLiteral("Sinkronisasi Pengesahan"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    m_choice = new QWidget(this);
    auto* choice = new QHBoxLayout(m_choice);
    choice->setContentsMargins(0, 0, 0, 0);
    choice->addWidget(new QLabel(QStringLiteral("Sumber Dana"), m_choice));
    m_list = new QComboBox(m_choice);
    m_list->setObjectName(QStringLiteral("QList"));
    m_list->setMinimumWidth(260);
    choice->addWidget(m_list, 1);
    m_btnSync = new QPushButton(QStringLiteral("Sinkron"), m_choice);
    m_btnSync->setObjectName(QStringLiteral("btnSync"));
    // Only a probe answer that reports a connection enables this button.
    m_btnSync->setEnabled(false);
    choice->addWidget(m_btnSync);

    m_work = new QWidget(this);
    auto* work = new QVBoxLayout(m_work);
    work->setContentsMargins(0, 0, 0, 0);
    m_step = new QLabel(m_work);
    m_step->setObjectName(QStringLiteral("arInfo"));
    m_step->setTextFormat(Qt::RichText);
    m_step->setWordWrap(true);
    m_step->setMinimumHeight(48);
    m_busy = new QProgressBar(m_work);
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setMaximumHeight(8);
    m_progress = new QProgressBar(m_work);
    m_progress->setObjectName(QStringLiteral("progBar"));
    m_progress->setFormat(QStringLiteral("%v / %m"));
    m_btnBatal = new QPushButton(QStringLiteral("Batal"), m_work);
    work->addWidget(m_step);
    work->addWidget(m_busy);
    work->addWidget(m_progress);
    work->addWidget(m_btnBatal, 0, Qt::AlignRight);
    // The work panel stays hidden until showWork(true).
    m_work->hide();

    m_connection = new ConnectionLine(this);
    // This text stays until the first probe answers.
    m_connection->label()->setText(QStringLiteral("Tidak ada koneksi internet"));
    layout->addWidget(m_choice);
    layout->addWidget(m_work);
    layout->addStretch();
    layout->addWidget(m_connection);
    setMinimumWidth(520);

    connect(m_btnSync, &QPushButton::clicked, this, [this] { sync(); });
    connect(m_btnBatal, &QPushButton::clicked, this, [this] { reject(); });
    m_probeTimer.setInterval(probeMs);
    connect(&m_probeTimer, &QTimer::timeout, this, [this] { probe(); });
    // The list is filled once, at construction.
    openList();
}

TFormSyncPengesahan::~TFormSyncPengesahan()
{
    // Stopping the timer prevents new probes; tasks already started only hold a QPointer to this
    // window.
    m_probeTimer.stop();
}

void TFormSyncPengesahan::openList()
{
    m_list->clear();
    const int year = m_frame.loginInfo().tahun_anggaran.toInt();
    // Each entry keeps idAnggaran at index 0 and idRefSumberDana at index 1 of its data, which
    // sync and reject read back.
    for (const SubmissionBudget& b : Submission::budgets(m_frame.dm().Con1, year))
        m_list->addItem(b.nama, QVariantList{b.idAnggaran, b.idRefSumberDana});
}

void TFormSyncPengesahan::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // One probe runs as soon as the window shows, then one on every probeMs timeout.
    probe();
    m_probeTimer.start();
}

void TFormSyncPengesahan::probe()
{
    // The probe runs on a pool thread; only its answer comes back to this window.
    const ServerSettings server = m_frame.server();
    QPointer<TFormSyncPengesahan> self(this);
    std::shared_ptr<std::atomic_bool> busy = m_isCheckCon;
    // The task captures the server settings by value, the shared flag and a QPointer, never a raw
    // pointer to the window.
    QThreadPool::globalInstance()->start([self, server, busy] {
        ServerConnectionCheck::Result r;
        try {
            r = ServerConnectionCheck(*busy).check(server);
        } catch (...) {
            r.connected = false;
            r.text = ServerConnectionCheck::notConnectedText();
        }
        // An answer with no text changes nothing on screen.
        if (r.text.isEmpty())
            return;
        if (TFormSyncPengesahan* w = self.data())
            runOnUi(w, [self, r] {
                // The window is checked again on the UI thread because it can be destroyed after
                // the task posted the call.
                if (TFormSyncPengesahan* w = self.data()) {
                    w->m_connection->setConnected(r.connected);
                    w->m_connection->label()->setText(r.text);
                    // While work runs, "Sinkron" stays disabled even when the server answers.
                    w->m_btnSync->setEnabled(r.connected && !w->m_running);
                }
            });
    });
}

MonthServerContext TFormSyncPengesahan::context()
{
    const TLoginInfo& session = m_frame.loginInfo();
    MonthServerContext c;
    c.server = m_frame.server();
    c.account = m_frame.schoolAccount();
    c.userName = session.Username;
    c.penggunaId = session.pengguna_id;
    c.sekolahId = session.sekolah_id;
    c.budgetYear = session.tahun_anggaran.toInt();
    c.pauseMs = m_pauseMs;
    c.tokenRetryDelayMs = 2000;
    c.cancel = &m_cancel;
    return c;
}

void TFormSyncPengesahan::showWork(bool working)
{
    // m_running and the work panel's visibility change together here; reject relies on both.
    m_running = working;
    m_choice->setVisible(!working);
    m_work->setVisible(working);
}

void TFormSyncPengesahan::sync()
{
    try {
        // Without a selected budget, "Sinkron" does nothing.
        if (m_list->currentIndex() < 0)
            return;
        const QVariantList chosen = m_list->currentData().toList();
        idAnggaran = chosen.value(0).toString();
        // QVariantList::value gives an invalid QVariant for a missing index, so a short list
        // yields an empty id and 0.
        idRefSumberDana = chosen.value(1).toInt();
        // The cancel flag and the last check and upload results are cleared so they describe only
        // this attempt.
        m_cancel = false;
        m_check.reset();
        m_upload.reset();
        showWork(true);
        m_progress->setValue(0);

        const TLoginInfo& session = m_frame.loginInfo();
        const int activeYear =
            session.tahun_aktif.toInt() > 0 ? session.tahun_aktif.toInt() : session.tahun_anggaran.toInt();
        SubmissionProgress relay(this, m_frame, m_step, m_progress, m_cancel);
        Submission submission(m_frame.dm(), context(), relay, activeYear);
        SubmissionRefreshResult refresh;
        m_frame.busy().run([&] { refresh = submission.refreshReferences(); }, this);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // A cancel during the refresh closes the window without running the check.
        if (m_cancel.load()) {
            QDialog::reject();
            return;
        }
        // A failed refresh is only reported in the status bar; the check still runs.
        if (!refresh.ok)
            m_frame.updateStatusBar(refresh.status);
        // The choice row returns while the check asks its questions, so m_running is false during
        // them.
        showWork(false);

        Prompter& ask = m_frame.prompter();
        // Each question of the check is shown as a modal OK/Batal dialog, and its answer goes back
        // to the check.
        m_check = submission.check(idAnggaran, [&ask](const SubmissionMessage& q) {
            return ask.dialogApp(tdQuest, q.caption, q.title, QStringLiteral("OK"), QStringLiteral("Batal"), 1, q.text);
        });
        if (!m_check->passed) {
            const SubmissionMessage& m = m_check->message;
            // A declined question has already been asked; a refusal is told.
            if (m.kind != SubmissionMessage::Kind::Question)
                ask.dialogApp(dialogType(m.kind), m.caption, m.title, QStringLiteral("OK"), QString(), 1, m.text);
            return;
        }
        // An injected agreement callback, when set, replaces the modal agreement dialog.
        const bool agreed = m_agreement ? m_agreement() : [this] {
            TFormagreementpengesahan dialog(this);
            return dialog.exec() == QDialog::Accepted;
        }();
        if (!agreed)
            return;

        // errorEnd resets the budget stored here when a later step throws.
        resSelAnggaran = idAnggaran;
        showWork(true);
        SubmissionResult result;
        m_frame.busy().run([&] { result = submission.upload(resSelAnggaran); }, this);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_upload = result;
        // m_running is cleared before the outcome dialogs, so closing during them goes straight
        // through reject.
        m_running = false;
        // The connection is committed after every upload, whatever its outcome.
        m_frame.dm().CommitCon();
        switch (result.outcome) {
        case SubmissionResult::Outcome::Done:
            ask.alertMessage(result.notice);
            accept();
            return;
        case SubmissionResult::Outcome::Failed:
            m_frame.updateStatusBar(result.status);
            ask.alertMessage(result.notice);
            // QDialog::reject is called directly, bypassing this class's reject and its budget
            // reset.
            QDialog::reject();
            return;
        case SubmissionResult::Outcome::Error:
            m_frame.updateStatusBar(result.status);
            ask.alertMessage(result.notice);
            QDialog::reject();
            return;
        case SubmissionResult::Outcome::Cancelled:
            QDialog::reject();
            return;
        }
    } catch (const std::exception& e) {
        m_frame.updateStatusBar(QStringLiteral("Error Sync : ") + QString::fromUtf8(e.what()));
        // Any thrown error ends through errorEnd, which resets the budget and closes the window.
        errorEnd();
    } catch (...) {
        m_frame.updateStatusBar(QStringLiteral("Error Sync : kesalahan tidak dikenal"));
        errorEnd();
    }
}

void TFormSyncPengesahan::errorEnd()
{
    m_running = false;
    // A failing reset is swallowed so the error notice and the close still happen.
    try {
        if (!resSelAnggaran.isEmpty())
            Submission::resetBudget(m_frame.dm().Con1, resSelAnggaran);
    } catch (...) {
        // The budget stays as it is; the status bar already tells the error.
    }
    m_step->setText(QStringLiteral("Sync Data Error ...."));
    // The same fixed notice is shown for every error before the window closes Rejected.
    m_frame.prompter().alertMessage(SubmissionErrorNotice);
    QDialog::reject();
}

void TFormSyncPengesahan::reject()
{
    // Stopping the probe timer first means no probe starts while the window closes.
    m_probeTimer.stop();
    // sync closes the window itself once the work reacts to the flag, after the refresh or via the
    // Cancelled outcome.
    if (m_running) {
        // The work stops at its next safe point; an upload that stops resets the budget itself.
        m_cancel = true;
        return;
    }
    try {
        // "Batal" of the work resets the submission fields of the budget chosen in the list.
        if (m_work->isVisible() && m_list->currentIndex() >= 0)
            Submission::resetBudget(m_frame.dm().Con1, m_list->currentData().toList().value(0).toString());
    } catch (...) {
        // Closing must not fail; nothing was submitted by this window then.
    }
    QDialog::reject();
}
