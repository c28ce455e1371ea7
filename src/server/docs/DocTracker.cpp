/*
 * Reads every tracker row whose last_sync is null, in rowid order, and renders each as one page
 * row. The event is first built as JSON text and then embedded as a string value under "data" in a
 * fixed envelope. Each row's id goes into m_ids in the same order as the rendered rows. That
 * shared order lets ToListArray slice the ids with the same range that selects a page of rows. Any
 * failure while reading is rethrown with context naming the tracker queue.
 */
#include "server/docs/DocTracker.h"

#include "core/TolipError.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "server/docs/DocJsonText.h"

namespace {

// Writes "key": followed by the column's text as a JSON string. The key is appended raw, so
// callers pass only keys that need no escaping.
void appendTextKey(std::string& out, const char* key, const Statement& st, int column)
{
    out += '"';
    out += key;
    out += "\":";
    DocJsonText::appendString(out, st.text(column));
}

// The column is read with int64 and written as a bare JSON number; stage and screen_name go
// through here.
void appendNumberKey(std::string& out, const char* key, const Statement& st, int column)
{
    out += '"';
    out += key;
    out += "\":";
    DocJsonText::appendInteger(out, st.int64(column));
}

} // namespace

TFTracker::TFTracker(Database& db)
{
    try {
        Statement st(db, QStringLiteral("select id, timestamp, app_version, npsn, os_version, stage, screen_name, "
                                        "event_name, attributes from tracker where last_sync is null order by rowid"));
        std::string event;
        while (st.step()) {
            // One buffer is reused for every row, so it must be cleared before each event is
            // built.
            event.clear();
            event += '{';
            appendTextKey(event, "id", st, 0);
            event += ',';
            appendTextKey(event, "timestamp", st, 1);
            event += ',';
            appendTextKey(event, "app_version", st, 2);
            event += ',';
            appendTextKey(event, "npsn", st, 3);
            event += ',';
            appendTextKey(event, "os_version", st, 4);
            event += ',';
            appendNumberKey(event, "stage", st, 5);
            event += ',';
            appendNumberKey(event, "screen_name", st, 6);
            event += ',';
            appendTextKey(event, "event_name", st, 7);
            // attributes always holds exactly one pair: a fixed key with column 8 as its value.
            event += ",\"attributes\":[{\"key\":\"sekolah_id\",";
            appendTextKey(event, "value", st, 8);
            event += "}]}";
            // The event travels as a string holding its JSON, not as a nested object.
            std::string& out = beginRow();
            out += "{\"event_name\":\"tolip_event_tracker_v1\",\"data\":";
            DocJsonText::appendUtf8String(out, event);
            out += '}';
            endRow();
            // The id is appended right after the row is rendered, so index i of m_ids matches
            // rendered row i.
            m_ids << st.text(0);
        }
    } catch (const std::exception& e) {
        throw TolipError::withContext(QStringLiteral("while reading the tracker queue"), e);
    }
}

QStringList TFTracker::ToListArray(int perPage, int page) const
{
    const auto [first, last] = rowRange(perPage, pageOffset(perPage, page));
    // mid takes a length, not an end, so the count is last - first.
    return m_ids.mid(first, last - first);
}
