/*
 * Builds archives on disk for the manual-synchronisation tests and lists the files an extraction
 * leaves behind. A test describes each member with Member and passes the list to writePackage.
 * writePackage writes the members in the given order with libarchive, as a zip or 7z file. After
 * running the code under test, the test compares filesUnder of the target folder with what it
 * expects. writePackage uses gtest ASSERT macros, so a failed step returns only from writePackage,
 * and the calling test must check for a fatal failure itself before going on.
 */
#pragma once
// Packages of the manual synchronisation as a data carrier brings them, for the tests of the synchronisation.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

struct Member
{
    // Folders carry no content, and a symlink's content is its target text rather than file bytes.
    enum Kind { File, Folder, Symlink };
    QString name;
    QByteArray content; // a file's bytes; a link's target
    Kind kind = File;
};

enum class Format { Zip, SevenZip };

// Writes an archive as a data carrier would bring it, members as given (unsafe ones too).
inline void writePackage(const QString& path, const QList<Member>& members, Format format = Format::Zip)
{
    // The archive's folder is created first, so opening the output file works even when the test's
    // folder does not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // unique_ptr frees the write handle on every path, including the early return of a failed
    // ASSERT.
    std::unique_ptr<archive, decltype(&archive_write_free)> a(archive_write_new(), &archive_write_free);
    if (format == Format::Zip)
        ASSERT_EQ(archive_write_set_format_zip(a.get()), ARCHIVE_OK);
    else
        ASSERT_EQ(archive_write_set_format_7zip(a.get()), ARCHIVE_OK);
    ASSERT_EQ(archive_write_open_filename(a.get(), QFile::encodeName(path).constData()), ARCHIVE_OK);
    for (const Member& m : members) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> e(archive_entry_new(), &archive_entry_free);
        archive_entry_set_pathname(e.get(), m.name.toUtf8().constData());
        switch (m.kind) {
        case Member::File:
            archive_entry_set_filetype(e.get(), AE_IFREG);
            archive_entry_set_perm(e.get(), 0644);
            // The size goes into the header before the data is written, and the data that follows
            // must match it.
            archive_entry_set_size(e.get(), m.content.size());
            break;
        case Member::Folder:
            archive_entry_set_filetype(e.get(), AE_IFDIR);
            archive_entry_set_perm(e.get(), 0755);
            break;
        case Member::Symlink:
            archive_entry_set_filetype(e.get(), AE_IFLNK);
            archive_entry_set_perm(e.get(), 0777);
            archive_entry_set_symlink(e.get(), m.content.constData());
            break;
        }
        ASSERT_EQ(archive_write_header(a.get(), e.get()), ARCHIVE_OK) << m.name.toStdString();
        // An empty file gets only its header with size 0; folders and links have no data block at
        // all.
        if (m.kind == Member::File && !m.content.isEmpty()) {
            ASSERT_EQ(archive_write_data(a.get(), m.content.constData(), m.content.size()), m.content.size());
        }
    }
    ASSERT_EQ(archive_write_close(a.get()), ARCHIVE_OK);
}

// Every file under a folder, relative, sorted.
inline QStringList filesUnder(const QString& folder)
{
    QStringList files;
    // Hidden and system entries are listed too, so a dot file or special entry left by an
    // extraction is not missed; Subdirectories walks the whole tree.
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(folder.size());
    // Sorting makes the list independent of the order the iterator visits entries.
    files.sort();
    return files;
}
