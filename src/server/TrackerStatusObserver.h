#pragma once

#include <QString>

// Status texts of the tracker sends ("Send Tracker", "Tracker Send", "Valid", ...). Called on the
// sending thread; a window hands them to its own thread before it writes the status bar.
class TrackerStatusObserver
{
public:
    virtual ~TrackerStatusObserver() = default;
    virtual void trackerStatus(const QString& text) = 0;
};
