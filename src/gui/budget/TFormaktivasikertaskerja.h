#pragma once

#include "budget/WorkPaperOps.h"
#include "budget/WorkPaperState.h"
#include "gui/ConnectionLine.h"
#include "gui/FeatureWindow.h"
#include "server/ProbeObserver.h"

#include <QHash>
#include <QTimer>

#include <functional>
#include <memory>

class ConnectionProbe;
class QGridLayout;
class QDialog;
class QGroupBox;

class QLabel;
class QPushButton;
class QWidget;

// "Aktivasi Kertas Kerja": creates, shifts, revises, cancels, resets and deletes the work papers of every
// fund source. The rules of what each panel offers and the writing live in the budget layer; the window asks
// the questions, shows the dialogs and the wait panel, and closes the windows that would hold stale rows.
class TFormaktivasikertaskerja : public FeatureWindow, public ProbeObserver
{
public:
    // ops: the operations (tests give their own); empty uses the data module's.
    explicit TFormaktivasikertaskerja(FrameServices& frame, std::unique_ptr<WorkPaperOps> ops = {},
                                      QWidget* parent = nullptr);
    ~TFormaktivasikertaskerja() override;

    void refresh() override;

    // Runs a modal dialog and returns its result; tests fill the dialog and answer instead.
    using DialogRunner = std::function<int(QDialog&)>;
    void setDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }
    // Turns the probe of the connection line off (tests without a server).
    void setProbing(bool on);

    const QList<PanelState>& panels() const { return m_panels; }
    QPushButton* button(const QString& name) const { return m_buttons.value(name); }
    QGroupBox* panelBox(const QString& key) const { return m_boxes.value(key); }
    QLabel* connectionLabel() const { return m_connectionLine->label(); }
    QWidget* waitPanel() const { return m_wait; }

    // The handlers of the five roles; source is the button's tag.
    void createClick(const QString& setKey);
    void btnPusatGClick(int source);
    void btnPusatGRClick(const QString& setKey);
    void btnPusatRClick(int source);
    void btnPusatHClick(const QString& setKey);
    void resetClick();

    // ProbeObserver (probe thread)
    void probeConnected() override;
    void probeNotConnected() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Prepared
    {
        bool ok = false;
        qint64 students = 0;
        Money ceiling;
    };
    void buildUi();
    const PanelState* panelOf(const QString& key) const;
    int sessionYear() const;
    void closeDependentWindows();
    // The server preparation with the wait panel; ok false when the operation must stop.
    Prepared prepare(int source, bool forRevision);
    void showWait(const QString& text);
    void hideWait();
    // Runs work off the window's thread with the copy's progress window; errors are shown, false then.
    bool runCopy(const std::function<void(ProgressObserver*)>& work);
    void showResult(const WorkPaperResult& result);
    void createPlain(int source);
    void createSilpaReguler();
    void createSilpaAfkin();
    void guardedClick(const std::function<void()>& handler);

    std::unique_ptr<WorkPaperOps> m_ops;
    WorkPaperSession m_session;
    QList<PanelState> m_panels;
    QHash<QString, QPushButton*> m_buttons;
    QHash<QString, QGroupBox*> m_boxes;
    QHash<QString, QLabel*> m_stateLines;
    QGridLayout* m_grid = nullptr;
    ConnectionLine* m_connectionLine = nullptr;
    QWidget* m_wait = nullptr;
    QLabel* m_waitText = nullptr;
    QTimer m_probeTimer;
    std::unique_ptr<ConnectionProbe> m_probe;
    bool m_probing = true;
    int m_chosenAfkin = 0; // 34 or 35 once the user chose, before the row exists
    DialogRunner m_runDialog;
};
