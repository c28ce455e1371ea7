/*
 * Holds rendered JSON rows packed into string blocks, with a (block, begin, size) reference per
 * row. It serves them as single records or as comma-joined page arrays. endRow copies the row
 * buffer filled since beginRow into the last block, opening a new block when the row would not
 * fit, so a block's buffer never grows or moves. Paging methods validate the page size and offset,
 * then clamp to Count.
 */
#include "server/docs/DocPages.h"

#include "core/TolipError.h"

#include <algorithm>

namespace {

// Blocks grow from 64 KiB to 1 MiB, so that a document of a few rows stays small.
constexpr std::size_t FirstBlockSize = 1 << 16;
constexpr std::size_t BlockSize = 1 << 20;

} // namespace

void DocPages::clearRows()
{
    m_blocks.clear();
    m_rows.clear();
}

void DocPages::endRow()
{
    // Opening a new block whenever the row would exceed the reserved capacity keeps every append
    // within capacity, so a block never reallocates.
    if (m_blocks.empty() || m_blocks.back().size() + m_row.size() > m_blocks.back().capacity()) {
        // Capacities run 64, 128, 256 and 512 KiB, then 1 MiB for every later block. A row larger
        // than that gets a block of its own size.
        const std::size_t capacity =
            m_blocks.empty() ? FirstBlockSize : std::min(BlockSize, 2 * m_blocks.back().capacity());
        m_blocks.emplace_back();
        m_blocks.back().reserve(std::max(capacity, m_row.size()));
    }
    std::string& block = m_blocks.back();
    // References are indices, so moving the block strings when m_blocks grows does not invalidate
    // them.
    m_rows.push_back({static_cast<std::uint32_t>(m_blocks.size() - 1), static_cast<std::uint32_t>(block.size()),
                      static_cast<std::uint32_t>(m_row.size())});
    block += m_row;
}

std::string_view DocPages::row(int index) const
{
    const RowRef& r = m_rows[static_cast<std::size_t>(index)];
    return std::string_view(m_blocks[r.block]).substr(r.begin, r.size);
}

void DocPages::checkPageSize(int perPage)
{
    if (perPage < 1)
        throw TolipError(QStringLiteral("page size %1: a page holds at least one row").arg(perPage));
}

std::pair<int, int> DocPages::rowRange(int perPage, qint64 offset) const
{
    checkPageSize(perPage);
    if (offset < 0)
        throw TolipError(QStringLiteral("row offset %1: the first row is at offset 0").arg(offset));
    // Both ends are clamped to Count, and offset + perPage is summed in 64 bits. For Count 25,
    // perPage 10 and offset 20, the range is [20, 25).
    const qint64 first = std::min<qint64>(offset, Count());
    const qint64 last = std::min<qint64>(offset + perPage, Count());
    return {static_cast<int>(first), static_cast<int>(std::max(first, last))};
}

qint64 DocPages::pageOffset(int perPage, int page)
{
    if (page < 1)
        throw TolipError(QStringLiteral("page %1: pages are counted from 1").arg(page));
    // Page 3 of 10 rows starts at offset 20. The product is formed in 64 bits.
    return static_cast<qint64>(perPage) * (page - 1);
}

int DocPages::TotalPage(int perPage) const
{
    checkPageSize(perPage);
    // Ceiling division: 25 rows at 10 per page give 3 pages, and 0 rows give 0.
    return (Count() + perPage - 1) / perPage;
}

QString DocPages::GetJson(int recordNumber) const
{
    if (recordNumber < 1 || recordNumber > Count())
        return QString();
    const std::string_view text = row(recordNumber - 1);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString DocPages::ToJsonList(int perPage, int page) const
{
    // The offset is clamped to Count before narrowing to int, so a page far past the end gives an
    // empty range rather than an overflowed offset.
    return ToJsonListOffset(perPage, static_cast<int>(std::min<qint64>(pageOffset(perPage, page), Count())));
}

QString DocPages::ToJsonListOffset(int perPage, int offset) const
{
    const auto [first, last] = rowRange(perPage, offset);
    if (first == last)
        return QString();
    // k rows need k-1 commas plus two brackets, which is k+1 bytes beyond the row texts.
    std::size_t size = 1 + static_cast<std::size_t>(last - first);
    for (int i = first; i < last; ++i)
        size += m_rows[static_cast<std::size_t>(i)].size;
    std::string page;
    page.reserve(size);
    page += '[';
    for (int i = first; i < last; ++i) {
        if (i > first)
            page += ',';
        page += row(i);
    }
    page += ']';
    return QString::fromUtf8(page.data(), static_cast<qsizetype>(page.size()));
}
