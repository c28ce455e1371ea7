#pragma once

#include <QString>

// What the report template update tells its window: step texts and progress for the window, status
// texts for the main window's status bar. Called on the thread that runs the update.
class ReportUpdateObserver
{
public:
    virtual ~ReportUpdateObserver() = default;
    virtual void reportStep(const QString& text) { Q_UNUSED(text); }
    virtual void reportProgress(int position, int maximum)
    {
        Q_UNUSED(position);
        Q_UNUSED(maximum);
    }
    virtual void reportStatus(const QString& text) { Q_UNUSED(text); }
};
