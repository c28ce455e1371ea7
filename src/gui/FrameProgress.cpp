#include "gui/FrameProgress.h"

#include "gui/FrameServices.h"
#include "gui/UiCall.h"

FrameProgress::FrameProgress(QObject* context, FrameServices& frame, std::function<void(const QString&)> onStep)
    : m_context(context), m_frame(frame), m_onStep(std::move(onStep))
{
}

int FrameProgress::percent(qint64 done, qint64 total)
{
    return total > 0 ? static_cast<int>(qBound<qint64>(qint64(0), done * 100 / total, qint64(100))) : 0;
}

void FrameProgress::status(const QString& text)
{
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
