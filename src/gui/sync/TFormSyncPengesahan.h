#pragma once

#include "sync/Submission.h"

#include <QDialog>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class ConnectionLine;
class FrameServices;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

// The declaration the user confirms before a work paper is sent: "Kirim" only while the box is ticked.
class TFormagreementpengesahan : public QDialog
{
public:
    explicit TFormagreementpengesahan(QWidget* parent = nullptr);

    QCheckBox* agreeBox() const { return m_agree; }
    QPushButton* sendButton() const { return m_send; }

private:
    QCheckBox* m_agree = nullptr;
    QPushButton* m_send = nullptr;
};

// "Sinkronisasi Pengesahan": the user picks a budget and presses "Sinkron"; the references are refreshed, the
// local checks run, the declaration is confirmed, and the budget goes to the district office for approval.
// A refusal of a check leaves the window open for another choice; the end of an upload closes it.
class TFormSyncPengesahan : public QDialog
{
public:
    // probeMs: the interval of the connection probe.
    TFormSyncPengesahan(FrameServices& frame, QWidget* parent = nullptr, int probeMs = 5000);
    ~TFormSyncPengesahan() override;

    // The declaration; by default the modal TFormagreementpengesahan. True continues.
    void setAgreement(std::function<bool()> agreement) { m_agreement = std::move(agreement); }
    // Pauses between the steps the user should see; 1000 ms unless set.
    void setPauseMs(int ms) { m_pauseMs = ms; }

    QComboBox* budgetList() const { return m_list; }
    QPushButton* syncButton() const { return m_btnSync; }
    QPushButton* cancelButton() const { return m_btnBatal; }
    QLabel* stepLabel() const { return m_step; }
    ConnectionLine* connectionLine() const { return m_connection; }
    const std::optional<SubmissionCheckResult>& checkResult() const { return m_check; }
    const std::optional<SubmissionResult>& uploadResult() const { return m_upload; }

    QString idAnggaran;
    int idRefSumberDana = 0;
    QString resSelAnggaran;
    int tickTime = 0;

    void reject() override;
    void sync();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void openList();
    void probe();
    void showWork(bool working);
    void errorEnd();
    MonthServerContext context();

    FrameServices& m_frame;
    QTimer m_probeTimer;
    std::shared_ptr<std::atomic_bool> m_isCheckCon;
    std::atomic_bool m_cancel{false};
    bool m_running = false;
    int m_pauseMs = 1000;
    std::function<bool()> m_agreement;
    std::optional<SubmissionCheckResult> m_check;
    std::optional<SubmissionResult> m_upload;

    QWidget* m_choice = nullptr;
    QComboBox* m_list = nullptr;
    QPushButton* m_btnSync = nullptr;
    QWidget* m_work = nullptr;
    QLabel* m_step = nullptr;
    QProgressBar* m_busy = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_btnBatal = nullptr;
    ConnectionLine* m_connection = nullptr;
};
