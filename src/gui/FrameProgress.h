#pragma once

#include "core/ProgressObserver.h"

#include <QPointer>

#include <atomic>
#include <functional>

class FrameServices;

// Relays the progress of work running on any thread to the frame's status bar (texts and the progress bar),
// on the thread of the window given as context, and only while that window exists. Step texts go to onStep
// when one is given (a step label, a waiting panel). cancel() marks the work to stop at its next safe point.
class FrameProgress : public ProgressObserver
{
public:
    FrameProgress(QObject* context, FrameServices& frame, std::function<void(const QString&)> onStep = {});

    void status(const QString& text) override;
    void step(const QString& text) override;
    void progress(qint64 done, qint64 total) override;
    bool cancelRequested() const override { return m_cancel.load(); }

    void cancel() { m_cancel = true; }

    // done of total as a percentage of 0 to 100 (0 while total is not known).
    static int percent(qint64 done, qint64 total);

private:
    QPointer<QObject> m_context;
    FrameServices& m_frame;
    std::function<void(const QString&)> m_onStep;
    std::atomic_bool m_cancel{false};
};

class QLabel;
class QProgressBar;
class QWidget;

// A window's own step label and progress bar besides the frame's status bar, and the window's cancel flag
// ("Batal") asked together with the frame's. The bar shows a percentage, or the parts done of the total.
class WindowProgress : public FrameProgress
{
public:
    enum class Bar { Percent, Parts };

    // format turns a step text into the label's text (larger type, say); the text as it is when empty.
    WindowProgress(QWidget* context, FrameServices& frame, QLabel* step, QProgressBar* bar,
                   const std::atomic_bool& cancel, Bar mode = Bar::Percent,
                   std::function<QString(const QString&)> format = {});

    void progress(qint64 done, qint64 total) override;
    bool cancelRequested() const override { return m_cancel.load() || FrameProgress::cancelRequested(); }

private:
    QPointer<QProgressBar> m_bar;
    const std::atomic_bool& m_cancel;
    Bar m_mode;
};
