#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The rows of an upload document, each rendered once as a JSON object, served as numbered records
// and as pages of a JSON array. The whole selection is read when the document opens, so every page
// of one run sees the same rows in the same order.
class DocPages
{
public:
    virtual ~DocPages() = default;

    int Count() const { return static_cast<int>(m_rows.size()); }
    // Pages of perPage rows, the last one possibly short; 0 rows give 0 pages.
    int TotalPage(int perPage) const;
    // The object of a record (1-based); the empty text outside 1..Count.
    QString GetJson(int recordNumber) const;
    // The array of page `page` (1-based); the empty text, not "[]", past the last row.
    QString ToJsonList(int perPage, int page) const;
    // The array of at most perPage rows after skipping `offset` rows; the empty text past the last row.
    QString ToJsonListOffset(int perPage, int offset) const;

protected:
    DocPages() = default;

    void clearRows();
    // A row is rendered into the returned buffer (UTF-8 JSON object text) and kept by endRow().
    std::string& beginRow()
    {
        m_row.clear();
        return m_row;
    }
    void endRow();

    // Index range [first, last) of the rows after `offset`, at most perPage of them; throws on a page
    // size below 1 or a negative offset.
    std::pair<int, int> rowRange(int perPage, qint64 offset) const;
    static qint64 pageOffset(int perPage, int page);

private:
    static void checkPageSize(int perPage);
    std::string_view row(int index) const;

    struct RowRef
    {
        std::uint32_t block;
        std::uint32_t begin;
        std::uint32_t size;
    };
    // Rows are packed into blocks of fixed capacity rather than one growing text: tens of megabytes
    // of rows would otherwise be copied and paged in again at every doubling.
    std::vector<std::string> m_blocks;
    std::vector<RowRef> m_rows;
    std::string m_row;
};
