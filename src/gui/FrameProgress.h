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
