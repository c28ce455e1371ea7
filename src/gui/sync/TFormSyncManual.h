#pragma once

#include "sync/ManualSync.h"

#include <QDialog>
#include <QTimer>

#include <atomic>

class FrameServices;
class QLabel;
class QProgressBar;
class QPushButton;

// Runs a manual synchronisation package against the open year file, modal: a busy indicator, the step
// and the script's progress. It starts itself shortly after it shows, closes with Accepted when every
// script has run, and with Rejected on "Batal" (which stops the work at its next statement). A package
// that is refused leaves the window open with the reason until "Batal".
class TFormSyncManual : public QDialog
{
public:
    TFormSyncManual(FrameServices& frame, QString fileName, QWidget* parent = nullptr);
    ~TFormSyncManual() override;

    // The package chosen in the open-file dialog; empty when the user cancelled it.
    static QString choosePackage(QWidget* parent);

    const ManualSyncResult& result() const { return m_result; }
    bool running() const { return m_running; }

    // "Batal", Escape and the window's close: while the work runs it is asked to stop first.
    void reject() override;

private:
    void buildUi();
    void tick();
    void runPackage();
    void showFailure(const QString& text);

    FrameServices& m_frame;
    QString m_fileName;
    QTimer m_timer;
    int m_ticks = 0;
    bool m_running = false;
    std::atomic_bool m_cancel{false};
    ManualSyncResult m_result;

    QProgressBar* m_busy = nullptr;
    QLabel* m_step = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_batal = nullptr;
};
