#pragma once

#include "db/Database.h"
#include "gui/UiCall.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// Reads for a window off its thread: one connection of its own to the year file, opened by the first read,
// used by one read at a time in the order they were asked; each result is handed to the window on its
// thread. When the window goes, reads not started are dropped and the running one is waited for.
class BackgroundReader
{
public:
    BackgroundReader(QObject* owner, QString path, QString key)
        : m_owner(owner), m_state(std::make_shared<State>())
    {
        m_state->path = std::move(path);
        m_state->key = std::move(key);
        m_pool.setMaxThreadCount(1);
    }
    ~BackgroundReader()
    {
        m_state->closing = true;
        m_pool.clear();
        m_pool.waitForDone();
    }
    BackgroundReader(const BackgroundReader&) = delete;
    BackgroundReader& operator=(const BackgroundReader&) = delete;

    // Reads still running or waiting.
    int pending() const { return m_pending; }

    // work runs off the window's thread; done (or failed, with the error's text) on it.
    template <typename Result>
    void read(std::function<Result(Database&)> work, std::function<void(const Result&)> done,
              std::function<void(const QString&)> failed)
    {
        ++m_pending;
        const std::shared_ptr<State> state = m_state;
        QObject* owner = m_owner;
        int* pending = &m_pending;
        m_pool.start([state, owner, pending, work = std::move(work), done = std::move(done),
                      failed = std::move(failed)] {
            std::optional<Result> result;
            QString error;
            if (state->closing)
                return;
            try {
                if (!state->db.isOpen())
                    state->db.open(state->path, state->key, true);
                result = work(state->db);
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
            }
            // the owner outlives this job (its destructor waits), and runOnUi drops the call once it is gone
            runOnUi(owner, [pending, result = std::move(result), error, done, failed] {
                --*pending;
                try {
                    if (result)
                        done(*result);
                    else
                        failed(error);
                } catch (const std::exception& e) {
                    failed(QString::fromUtf8(e.what()));
                }
            });
        });
    }

private:
    struct State
    {
        QString path;
        QString key;
        std::atomic<bool> closing{false};
        Database db;
    };

    QObject* m_owner;
    std::shared_ptr<State> m_state;
    QThreadPool m_pool;
    int m_pending = 0;
};
