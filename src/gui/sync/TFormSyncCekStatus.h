#pragma once

#include "sync/ApprovalStatus.h"

#include <QDialog>
#include <QTimer>

#include <atomic>
#include <optional>

class ConnectionLine;
class FrameServices;
class QLabel;
class QProgressBar;

// "Cek Status Pengesahan": a moment after it shows, the window asks the server once whether it answers, then
// fetches the decisions on the submitted budgets and writes them. It closes with Accepted after telling what
// was decided (or that nothing was); a server that does not answer or a failed check leaves it open.
class TFormSyncCekStatus : public QDialog
{
public:
    // tickMs: the start-up timer's interval; the check starts on its second tick.
    TFormSyncCekStatus(FrameServices& frame, QWidget* parent = nullptr, int tickMs = 2000);
    ~TFormSyncCekStatus() override;

    const std::optional<ApprovalCheckResult>& checkResult() const { return m_result; }
    QLabel* stepLabel() const { return m_step; }
    ConnectionLine* connectionLine() const { return m_connection; }
    bool running() const { return m_running; }

    void reject() override;

private:
    void tick();
    void runCheck();
    void finish(const QString& stepText);

    FrameServices& m_frame;
    QTimer m_timer;
    int m_ticks = 0;
    bool m_running = false;
    std::atomic_bool m_isCheckCon{false};
    std::atomic_bool m_cancel{false};
    std::optional<ApprovalCheckResult> m_result;

    QLabel* m_step = nullptr;
    QProgressBar* m_busy = nullptr;
    QProgressBar* m_progress = nullptr;
    ConnectionLine* m_connection = nullptr;
};
