/*
 * Turns progress reports from any thread into queued calls on the context window's thread, and
 * each call is skipped once that window is gone. WindowProgress also drives a window's own label
 * and bar, besides the frame's status bar.
 */
#include "gui/FrameProgress.h"

#include "gui/FrameServices.h"
#include "gui/UiCall.h"

#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <limits>

FrameProgress::FrameProgress(QObject* context, FrameServices& frame, std::function<void(const QString&)> onStep)
    : m_context(context), m_frame(frame), m_onStep(std::move(onStep))
{
}

int FrameProgress::percent(qint64 done, qint64 total)
{
    // A total of zero or less gives 0; otherwise the value is clamped. For example, done 3 of 8
    // gives 300/8 = 37, and done 10 of 8 gives 100.
    return total > 0 ? static_cast<int>(qBound<qint64>(qint64(0), done * 100 / total, qint64(100))) : 0;
}

void FrameProgress::status(const QString& text)
{
    // Does nothing once the context window is gone.
    if (QObject* context = m_context.data())
        runOnUi(context, [frame = &m_frame, text] { frame->updateStatusBar(text); });
}

void FrameProgress::step(const QString& text)
{
    if (!m_onStep)
        return;
    if (QObject* context = m_context.data())
        runOnUi(context, [onStep = m_onStep, text] { onStep(text); });
}

void FrameProgress::progress(qint64 done, qint64 total)
{
    const int value = percent(done, total);
    if (QObject* context = m_context.data())
        runOnUi(context, [frame = &m_frame, value] { frame->setProgress(value); });
}

WindowProgress::WindowProgress(QWidget* context, FrameServices& frame, QLabel* step, QProgressBar* bar,
                               const std::atomic_bool& cancel, Bar mode, std::function<QString(const QString&)> format)
    : FrameProgress(context, frame,
                    [label = QPointer<QLabel>(step), format = std::move(format)](const QString& text) {
                        // The label is held weakly, so a step that arrives after the label is
                        // deleted does nothing.
                        if (label)
                            label->setText(format ? format(text) : text);
                    }),
      m_bar(bar), m_cancel(cancel), m_mode(mode)
{
}

void WindowProgress::progress(qint64 done, qint64 total)
{
    FrameProgress::progress(done, total);
    QProgressBar* bar = m_bar.data();
    if (!bar)
        return;
    if (m_mode == Bar::Percent) {
        const int value = percent(done, total);
        runOnUi(bar, [bar, value] { bar->setValue(value); });
        return;
    }
    // In Parts mode, total is capped at the int range and done is capped at total. For example, 5
    // of 12 shows range 0 to 12 at 5, and a negative total gives range 0 to 0.
    const int max = static_cast<int>(std::min<qint64>(total, std::numeric_limits<int>::max()));
    const int value = static_cast<int>(std::min<qint64>(done, max));
    runOnUi(bar, [bar, max, value] {
        bar->setRange(0, std::max(0, max));
        bar->setValue(value);
    });
}
