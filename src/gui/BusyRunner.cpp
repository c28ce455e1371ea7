#include "gui/BusyRunner.h"

#include <QEventLoop>
#include <QThread>

#include <exception>
#include <memory>

void BusyRunner::run(const std::function<void()>& work)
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
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    ++m_depth;
    worker->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    --m_depth;
    if (failure)
        std::rethrow_exception(failure);
}
