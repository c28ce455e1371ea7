#include "core/FileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace FileUtils {

bool forceDirectories(const QString& path)
{
    return QDir().mkpath(path);
}

bool copyFileReplace(const QString& source, const QString& target)
{
    // Copy to a temporary name first, so a failed copy never leaves half a file under the real name.
    const QString temp = target + QStringLiteral(".part");
    QFile::remove(temp);
    if (!QFile::copy(source, temp))
        return false;
    QFile::setPermissions(temp, QFile::permissions(temp) | QFileDevice::WriteOwner);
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
    const QByteArray data = line.toUtf8() + '\n';
    return f.write(data) == data.size();
}

} // namespace FileUtils
