/*
 * File helpers for folders, permissions, copies and logs. copyFileReplace copies to target +
 * ".part" and then swaps that file in, optionally creating it owner-only; copyFilesMatching
 * applies it to each file of a folder that matches a mask.
 */
#include "core/FileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace FileUtils {

bool forceDirectories(const QString& path)
{
    return QDir().mkpath(path);
}

namespace {

constexpr QFileDevice::Permissions OwnerReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The copy is made owner-only from its first byte: a file made readable by others and narrowed afterwards
// can be opened by them in between.
bool copyOwnerOnly(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QFile out(target);
    // NewOnly fails if the file exists, which is why copyFileReplace removes any leftover ".part"
    // first; the permissions apply from creation.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerReadWrite))
        return false;
    // A 1 MiB buffer; a read error or a short write removes the partial copy.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0 || (n > 0 && out.write(buffer.constData(), n) != n)) {
            out.close();
            QFile::remove(target);
            return false;
        }
        if (n == 0)
            break;
    }
    if (!out.flush()) {
        out.close();
        QFile::remove(target);
        return false;
    }
    out.close();
    return true;
}

} // namespace

bool makeOwnerOnly(const QString& path)
{
    return QFile::setPermissions(path, OwnerReadWrite);
}

bool copyFileReplace(const QString& source, const QString& target, Access access)
{
    // Copy to a temporary name first, so a failed copy never leaves half a file under the real name.
    const QString temp = target + QStringLiteral(".part");
    QFile::remove(temp);
    if (access == Access::OwnerOnly) {
        if (!copyOwnerOnly(source, temp))
            return false;
    } else {
        if (!QFile::copy(source, temp))
            return false;
        // QFile::copy carries over the source's permissions, so owner write is added to let a
        // later copy remove or replace this file.
        QFile::setPermissions(temp, QFile::permissions(temp) | QFileDevice::WriteOwner);
    }
    // QFile::rename does not overwrite, so the old target is removed first; for a moment no file
    // exists under the real name.
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        QFile::remove(temp);
        return false;
    }
    return QFile::rename(temp, target);
}

int copyFilesMatching(const QString& sourceFolder, const QString& mask, const QString& targetFolder)
{
    QDir source(sourceFolder);
    if (!source.exists())
        return 0;
    forceDirectories(targetFolder);
    int copied = 0;
    // Only successful copies are counted; a missing source folder returns 0 without creating the
    // target folder.
    const auto files = source.entryInfoList({mask}, QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& fi : files)
        if (copyFileReplace(fi.absoluteFilePath(), QDir(targetFolder).filePath(fi.fileName())))
            ++copied;
    return copied;
}

bool appendLogLine(const QString& fileName, const QString& line)
{
    const QFileInfo fi(fileName);
    QDir().mkpath(fi.absolutePath());
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    // Exactly one newline is added; Text mode lets the platform translate it.
    const QByteArray data = line.toUtf8() + '\n';
    return f.write(data) == data.size();
}

} // namespace FileUtils
