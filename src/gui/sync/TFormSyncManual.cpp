/*
 * Runs one manual synchronisation package in a modal window: a busy bar, a step label, a percent
 * bar and a "Batal" button. A 500 ms timer starts runPackage on its third tick, so the window has
 * painted first. runPackage runs ManualSync over the year file's connection through the frame's
 * busy runner, with a relay for the step and progress and a shared cancel flag. Afterwards it
 * resets the frame's progress and closes Rejected on cancel, stays open with the text on an
 * exception or a refused package, and otherwise closes Accepted. m_running tells reject whether to
 * ask the work to stop or to close at once.
 */
#include "gui/sync/TFormSyncManual.h"

#include "core/AppPaths.h"
#include "db/TDM.h"
#include "db/TLoginInfo.h"
#include "gui/BusyRunner.h"
#include "gui/FrameProgress.h"
#include "gui/FrameServices.h"
#include "gui/UiCall.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TFormSyncManual::TFormSyncManual(FrameServices& frame, QString fileName, QWidget* parent)
    : QDialog(parent), m_frame(frame), m_fileName(std::move(fileName))
{
    setObjectName(QStringLiteral("FormSyncManual"));
    setWindowTitle(QStringLiteral("Sinkronisasi NISN"));
    setModal(true);
    buildUi();
    // The window paints itself before the work holds the year file.
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, &TFormSyncManual::tick);
    m_timer.start();
}

TFormSyncManual::~TFormSyncManual() = default;

void TFormSyncManual::buildUi()
{
    auto* outer = new QVBoxLayout(this);
    auto* panel = new QGroupBox(QStringLiteral("Sinkronisasi NISN"), this);
    panel->setObjectName(QStringLiteral("pnlSync"));
    auto* layout = new QVBoxLayout(panel);
    m_busy = new QProgressBar(panel);
    m_busy->setObjectName(QStringLiteral("pbBusy"));
    // A 0..0 range shows an indeterminate busy indicator.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_step = new QLabel(panel);
    m_step->setObjectName(QStringLiteral("lbStep"));
    m_step->setWordWrap(true);
    m_progress = new QProgressBar(panel);
    m_progress->setObjectName(QStringLiteral("pbProgress"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    layout->addWidget(m_busy);
    layout->addWidget(m_step);
    layout->addWidget(m_progress);
    outer->addWidget(panel);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_batal = new QPushButton(QStringLiteral("Batal"), this);
    m_batal->setObjectName(QStringLiteral("btnBatal"));
    // With auto-default off, pressing Enter in the dialog does not trigger "Batal".
    m_batal->setAutoDefault(false);
    // This goes to the overridden reject, so a running package is asked to stop instead of the
    // window closing under it.
    connect(m_batal, &QPushButton::clicked, this, &TFormSyncManual::reject);
    buttons->addWidget(m_batal);
    outer->addLayout(buttons);
    setMinimumWidth(420);
}

QString TFormSyncManual::choosePackage(QWidget* parent)
{
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Open File Syncronize Manual"), QString(),
                                        QStringLiteral("Paket Sinkronisasi (*.7z *.zip)"));
}

void TFormSyncManual::tick()
{
    try {
        // Three ticks of 500 ms put the start about 1500 ms after construction.
        if (++m_ticks < 3)
            return;
        // The timer stops before the work so no later timeout starts the package a second time.
        m_timer.stop();
        runPackage();
    } catch (const std::exception& e) {
        // A thrown error leaves the window open with its text until "Batal".
        showFailure(QString::fromUtf8(e.what()));
    } catch (...) {
        showFailure(QStringLiteral("kesalahan tidak dikenal"));
    }
}

void TFormSyncManual::runPackage()
{
    const QString dataFolder = AppPaths::dataFolder();
    Database& db = m_frame.dm().Con1;
    WindowProgress relay(this, m_frame, m_step, m_progress, m_cancel);
    QString failure;
    m_running = true;
    try {
        m_frame.busy().run(
            [&] {
                ManualSync sync(db, dataFolder);
                sync.setObserver(&relay);
                sync.setCancelFlag(&m_cancel);
                // The result is written inside the work and read only after run() has returned.
                m_result = sync.run(m_fileName);
            },
            this);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    m_running = false;
    // The steps the worker queued arrive before the outcome is shown.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The frame's progress goes back to 0 whatever the outcome, cancel included.
    m_frame.setProgress(0);
    // Cancel wins over an error or a refusal: a stopped package always closes Rejected.
    if (m_cancel.load()) {
        QDialog::reject();
        return;
    }
    if (!failure.isEmpty()) {
        showFailure(failure);
        return;
    }
    // A non-empty refusedReason means the package was not applied; its reason is shown instead of
    // closing.
    if (!m_result.refusedReason.isEmpty()) {
        showFailure(m_result.refusedReason);
        return;
    }
    accept();
}

void TFormSyncManual::showFailure(const QString& text)
{
    // Clearing m_running here lets a later "Batal" close the window directly.
    m_running = false;
    m_busy->hide();
    m_step->setText(text);
    m_frame.updateStatusBar(text);
}

void TFormSyncManual::reject()
{
    m_timer.stop();
    // The work stops at its next statement; the window closes once it has (runPackage).
    if (m_running) {
        m_cancel = true;
        // The button is disabled so repeated clicks do nothing while waiting; runPackage closes
        // the window after the work returns.
        m_batal->setEnabled(false);
        return;
    }
    QDialog::reject();
}
