#pragma once

#include "cashbook/MonthActivation.h"
#include "cashbook/MonthBook.h"
#include "gui/ConnectionLine.h"
#include "gui/FeatureWindow.h"
#include "server/ProbeObserver.h"
#include "sync/MonthSync.h"

#include <QDate>
#include <QList>
#include <QTimer>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

class ConnectionProbe;
class QComboBox;
class QDialog;
class QFrame;

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

// "Aktivasi BKU": the cash book's months of one budget, one button each. A month is activated here before
// anything is booked in it, and closed here (interest and tax booked, closing balances fixed) and sent to the
// server before the next month may open. The rules of which button is offered and the writing live in the cash
// book (MonthActivation, MonthBook) and the exchange in MonthSync; the window asks, shows and waits.
class TFormAktivasiBKU : public FeatureWindow, public ProbeObserver
{
    Q_OBJECT

public:
    explicit TFormAktivasiBKU(FrameServices& frame, QWidget* parent = nullptr);
    ~TFormAktivasiBKU() override;

    bool canClose() const override { return !m_sending; }
    // Reads the budget list again and recomputes the buttons of the chosen budget.
    void refresh() override;

    // Runs a modal dialog and returns its result; tests fill the dialog and answer instead.
    using DialogRunner = std::function<int(QDialog&)>;
    void setDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }
    // Asks for the file a rejection reason is saved to; empty when cancelled. Tests answer instead.
    using SaveChooser = std::function<QString(const QString& title, const QString& filter)>;
    void setSaveChooser(SaveChooser chooser) { m_chooseSave = std::move(chooser); }
    // Turns the probe of the connection line off (tests without a server).
    void setProbing(bool on);
    // The pauses that let the user read the wait panel's steps (1000 ms; tests use 0).
    void setPauseMs(int ms) { m_pauseMs = ms; }

    // As the user does it: a budget of the selector, a month button, the wait panel's "Batal".
    void chooseBudget(int index);
    void monthClick(int idPeriode);
    void cancelClick();

    QComboBox* budgetList() const { return m_budgets; }
    QPushButton* monthButton(int idPeriode) const;
    // The button shows the active image: its month is open and clicking it closes the month.
    bool hasActiveImage(int idPeriode) const;
    QPushButton* command(const QString& objectName) const;
    QWidget* waitPanel() const;
    QString waitText() const;
    QWidget* frozenPanel() const;
    QLabel* connectionLabel() const { return m_connectionLine->label(); }
    int activePeriode() const { return m_activePeriode; }
    bool isMonthOpen() const { return m_statusOpenCloseMonth; }
    const MonthWindowState& monthState() const { return m_state; }

    // ProbeObserver (probe thread)
    void probeConnected() override;
    void probeNotConnected() override;

protected:
    // The commands whose dialogs live elsewhere.
    virtual void onReceipt();
    virtual void onDeleteCommand();
    virtual void onCheckStatus();

    // For those commands: the chosen budget, the buttons recomputed as after a budget change, the wait panel.
    const MonthBudget* selectedBudget() const;
    void printSptmh();
    void budgetChanged(bool fromSelector);
    void showWait(const QString& text, bool cancellable = false);
    void setWaitText(const QString& text);
    void hideWait();
    void pause();
    int budgetYear() const;
    bool serverReachable() const { return m_connected; }
    void startProbeTimer();
    void stopProbeTimer();
    void closeLedgerWindows();
    int runDialog(QDialog& dialog) { return m_runDialog(dialog); }

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildUi();
    void applyButtons();
    void placeDeletionCommand(int idPeriode);
    void setMonthImage(int idPeriode, bool active);
    void updateDeletionEnabled();
    void activateMonth(int idPeriode);
    void closeMonth(int idPeriode);
    // The month send after closing; false when it did not reach the server's final.
    void postMonth(int idPeriode);
    void sentOrKept(bool sent);
    void continuation(const QString& status, const QString& panel);
    bool fetchTransfers();
    MonthServerContext serverContext();
    void guarded(const std::function<void()>& handler);
    void showFailure(const QString& message);
    void notAvailable(const QString& caption);
    // Runs one of MonthSync's exchanges off the UI thread with the wait panel up; the exception's text, or empty.
    QString runServer(const std::function<void(MonthSync&)>& call);
    void directDeletion();
    void deletionRequest();
    void showRejection(const QString& reason);
    // The ends of a deletion exchange: "Sync Data Berhasil" or "Gagal Sync", then the buttons again.
    void finishSynced();
    void finishFailed();

    QList<MonthBudget> m_budgetRows;
    MonthWindowState m_state;
    int m_activePeriode = 0;
    bool m_statusOpenCloseMonth = false;
    int m_nextTag = 0;
    QString m_nextProcAfterCheckCon;
    QDate m_tglStart;
    QDate m_tglEnd;
    bool m_connected = false;
    bool m_sending = false;
    bool m_checking = false;
    bool m_statusCheckedOnce = false;
    int m_pauseMs = 1000;
    std::atomic_bool m_cancel{false};

    QComboBox* m_budgets = nullptr;
    std::array<QPushButton*, 12> m_months{};
    std::array<QVBoxLayout*, 2> m_columns{};
    QPushButton* m_delBku = nullptr;
    QPushButton* m_reqDel = nullptr;
    QPushButton* m_transfer = nullptr;
    QPushButton* m_tr1 = nullptr;
    QPushButton* m_tr2 = nullptr;
    QPushButton* m_sptmh = nullptr;
    QFrame* m_wait = nullptr;
    QLabel* m_waitText = nullptr;
    QProgressBar* m_waitProgress = nullptr;
    QPushButton* m_waitCancel = nullptr;
    QFrame* m_frozen = nullptr;
    QLabel* m_frozenText = nullptr;
    QPushButton* m_checkStatus = nullptr;
    ConnectionLine* m_connectionLine = nullptr;
    QTimer m_probeTimer;
    std::unique_ptr<ConnectionProbe> m_probe;
    bool m_probing = true;
    DialogRunner m_runDialog;
    SaveChooser m_chooseSave;
};
