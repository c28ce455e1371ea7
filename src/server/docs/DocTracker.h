#pragma once

#include "server/docs/DocPages.h"

#include <QStringList>

class Database;

// The queued activity events (tracker rows not sent yet), each rendered as the envelope the event
// tracker receives: {"event_name":"tolip_event_tracker_v1","data":"<the event object as JSON text>"}.
class TFTracker : public DocPages
{
public:
    explicit TFTracker(Database& db);

    // The id of each row of that page, in the order ToJsonList renders them; empty past the last row.
    QStringList ToListArray(int perPage, int page) const;

private:
    QStringList m_ids;
};
