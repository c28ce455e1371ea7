#pragma once

#include <QString>
#include <QtGlobal>

// What long work tells whoever watches it, and how the watcher asks it to stop. The work calls these on its
// own thread; a window hands the values to its thread before it touches a widget (gui/FrameProgress does).
// Every call has a default that ignores it, so a watcher overrides only what it shows.
class ProgressObserver
{
public:
    virtual ~ProgressObserver() = default;

    // A line for the status bar (the CLI prints it on standard error).
    virtual void status(const QString& text) { Q_UNUSED(text); }
    // The step now running, for a step label or a waiting panel.
    virtual void step(const QString& text) { Q_UNUSED(text); }
    // done of total units (bytes, rows, files); total is 0 while it is not known.
    virtual void progress(qint64 done, qint64 total)
    {
        Q_UNUSED(done);
        Q_UNUSED(total);
    }
    // The watcher asks the work to stop. Work that can stop asks at its safe points and ends as cancelled,
    // leaving the data as a finished step left them.
    virtual bool cancelRequested() const { return false; }
};
