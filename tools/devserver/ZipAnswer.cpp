/*
 * Builds the zipped answer in memory: the prefix text goes in first, then libarchive writes a ZIP
 * stream through a callback that appends every block to the same byte array. Any libarchive
 * failure becomes a TolipError that names the step it failed at.
 */
#include "ZipAnswer.h"

#include "core/TolipError.h"

#include <QDateTime>
#include <archive.h>
#include <archive_entry.h>
#include <memory>

namespace {

// Write callback: appends to the QByteArray passed as client data and reports every byte as
// written, so libarchive never sees a short write.
la_ssize_t appendBytes(archive*, void* target, const void* buffer, size_t length)
{
    static_cast<QByteArray*>(target)->append(static_cast<const char*>(buffer), static_cast<qsizetype>(length));
    return static_cast<la_ssize_t>(length);
}

void check(archive* a, int rc, const char* step)
{
    // ARCHIVE_OK and ARCHIVE_WARN pass; only the codes below ARCHIVE_WARN (ARCHIVE_FAILED,
    // ARCHIVE_FATAL) throw.
    if (rc < ARCHIVE_WARN)
        throw TolipError(QStringLiteral("zipping the answer failed at %1: %2")
                             .arg(QLatin1String(step), QString::fromUtf8(archive_error_string(a))));
}

} // namespace

namespace ZipAnswer {

QByteArray make(const QByteArray& json)
{
    QByteArray out("TOLIPZIP\n");
    Q_ASSERT(out.size() == PrefixSize);
    std::unique_ptr<archive, decltype(&archive_write_free)> a(archive_write_new(), archive_write_free);
    check(a.get(), archive_write_set_format_zip(a.get()), "format");
    // A last block of one byte keeps libarchive from padding the end of the stream with zeros up
    // to its block size.
    check(a.get(), archive_write_set_bytes_in_last_block(a.get(), 1), "block");
    check(a.get(), archive_write_open(a.get(), &out, nullptr, appendBytes, nullptr), "open");
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(entry.get(), "data");
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_size(entry.get(), json.size());
    archive_entry_set_mtime(entry.get(), QDateTime::currentSecsSinceEpoch(), 0);
    check(a.get(), archive_write_header(a.get(), entry.get()), "header");
    // A short data write has no return code of its own, so it is reported as fatal through check,
    // with the archive's error text.
    if (archive_write_data(a.get(), json.constData(), static_cast<size_t>(json.size())) != json.size())
        check(a.get(), ARCHIVE_FATAL, "data");
    // Closing writes the ZIP central directory; the bytes in out form a complete archive only
    // after this returns.
    check(a.get(), archive_write_close(a.get()), "close");
    return out;
}

} // namespace ZipAnswer
