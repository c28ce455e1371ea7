/*
 * Runs a job on a new QThread while the calling thread spins a local event loop that the thread's
 * finished signal quits. User input is either held back by that loop or, when a widget is given,
 * filtered by InputGate. An exception from the job is rethrown on the caller.
 */
#include "gui/BusyRunner.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <exception>
#include <memory>

namespace {

// Eats the user's input for every widget but one subtree, and the shortcuts and window closes meanwhile.
class InputGate : public QObject
{
public:
    // The filter sees events of every object in the application from construction until
    // destruction, so the gate's lifetime is exactly the blocked span.
    explicit InputGate(QWidget* open) : m_open(open) { qApp->installEventFilter(this); }
    ~InputGate() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Shortcuts are checked whatever their origin, while the other input below is checked only
        // when spontaneous. Returning true drops the event.
        switch (event->type()) {
        case QEvent::Shortcut:
            return !inOpen(watched);
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Close:
            // The window system's events reach the window first and the widget next; the widget decides.
            return event->spontaneous() && watched->isWidgetType() && !inOpen(watched);
        default:
            return false;
        }
    }

private:
    bool inOpen(QObject* watched) const
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* open = m_open.data();
        // Once the open widget is deleted, nothing counts as inside it, and all gated input is
        // dropped.
        return widget && open && (widget == open || open->isAncestorOf(widget));
    }

    QPointer<QWidget> m_open;
};

} // namespace

void BusyRunner::run(const std::function<void()>& work)
{
    run(work, nullptr);
}

void BusyRunner::run(const std::function<void()>& work, QWidget* openTo)
{
    std::exception_ptr failure;
    QEventLoop loop;
    std::unique_ptr<QThread> worker(QThread::create([&work, &failure] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    // Queued, so a finish that comes before exec() starts still leaves a quit waiting in the
    // loop's queue.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    ++m_depth;
    worker->start();
    if (openTo) {
        InputGate gate(openTo);
        loop.exec(QEventLoop::AllEvents);
    } else {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // Makes sure the thread has fully ended before failure is read and the QThread is destroyed.
    worker->wait();
    --m_depth;
    if (failure)
        std::rethrow_exception(failure);
}
