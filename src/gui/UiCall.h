#pragma once

#include <QDebug>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <exception>
#include <utility>

// Hands a job to the thread of context, from any thread. The job runs only if context still exists
// when its turn comes, and an exception it throws ends there: nothing escapes into the event loop.
template <typename Job> void runOnUi(QObject* context, Job job)
{
    QPointer<QObject> guard(context);
    QMetaObject::invokeMethod(
        context,
        [guard, job = std::move(job)]() mutable {
            if (!guard)
                return;
            try {
                job();
            } catch (const std::exception& e) {
                // Jobs report their own failures; one that slipped through must not end the program.
                qWarning("%s", e.what());
            }
        },
        Qt::QueuedConnection);
}
