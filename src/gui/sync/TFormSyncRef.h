#pragma once

#include "sync/FullSync.h"

#include <QDialog>
#include <QTimer>

#include <atomic>
#include <memory>

class ConnectionLine;
class FrameServices;
class QLabel;
class QProgressBar;
class QPushButton;

// The full synchronisation, modal: it probes the server every second (off the window's thread, so a server
// that does not answer never freezes the window) until it answers, then runs the
// synchronisation off the window's thread, showing the step and its progress. Closes with Accepted after a
// complete run and Rejected after a failure or a cancellation.
class TFormSyncRef : public QDialog
{
public:
    TFormSyncRef(FrameServices& frame, TTypeSync type = TTypeSync::tsAll, QWidget* parent = nullptr);
    ~TFormSyncRef() override;

    TTypeSync typeSync;
    QString getUsername;
    QString getNPSN;
    QString getSekolahID;
    QString getPenggunaID;

    bool isSync() const { return m_isSync; }
    bool isTerminate() const { return m_isTerminate.load(); }
    const FullSyncResult& result() const { return m_result; }
    // The server address the probes and the run use (tests point it elsewhere).
    void setServer(const ServerSettings& server) { m_server = server; }
    // The interval of the probe while the server does not answer.
    void setProbeIntervalMs(int ms) { m_timerCon.setInterval(ms); }

    // Escape and the close box: while the run is going they become a cancellation the window waits for.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildUi();
    void timerFormTick();
    void timerConTick();
    // The answer of a probe, back on the window's thread.
    void probeAnswered(bool connected, const QString& text);
    void batalClick();
    void runSync();

    FrameServices& m_frame;
    ServerSettings m_server;
    QTimer m_timerForm;
    QTimer m_timerCon;
    int m_tickTime = 0;
    // Set while a probe runs on a pool thread; shared with it, since the window may close first.
    std::shared_ptr<std::atomic_bool> m_isCheckCon = std::make_shared<std::atomic_bool>(false);
    std::atomic_bool m_isTerminate{false};
    bool m_isSync = false;
    bool m_started = false;
    FullSyncResult m_result;

    QProgressBar* m_awProg = nullptr;
    QLabel* m_arInfo = nullptr;
    QProgressBar* m_progBar = nullptr;
    ConnectionLine* m_connection = nullptr;
    QPushButton* m_batal = nullptr;
};
