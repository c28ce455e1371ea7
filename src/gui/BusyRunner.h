#pragma once

#include <functional>

class QWidget;

// Runs long work on a worker thread while the calling (window) thread keeps painting and running its
// timers; the user's clicks and keys wait until the work is done. An exception of the work is thrown
// again on the calling thread.
class BusyRunner
{
public:
    void run(const std::function<void()>& work);
    // The same, but the user's input still reaches openTo and its children (a wait panel's cancel button);
    // everything else waits as above.
    void run(const std::function<void()>& work, QWidget* openTo);
    // Work is running (possibly nested).
    bool busy() const { return m_depth > 0; }

private:
    int m_depth = 0;
};
