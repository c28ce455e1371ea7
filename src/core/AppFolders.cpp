/*
 * Prepares the working folders at start-up. It creates the user folder with its download, query
 * and report subfolders, and seeds query and report from the installation's *.sql and *.fr3 files.
 * A subfolder that does not exist yet gets every matching file, while an existing one only gets
 * the files it lacks, by name. refreshFromDownloads then copies the data folder's downloaded
 * templates and queries into its report and query folders.
 */
#include "core/AppFolders.h"

#include "core/AppPaths.h"
#include "core/FileUtils.h"

#include <QDir>
#include <QFileInfo>

namespace AppFolders {

namespace {

// Reports a newer installation brings reach a user folder made by an older one; the files already there (the
// user's own, or newer ones downloaded from the server) are kept.
void copyMissing(const QString& sourceFolder, const QString& mask, const QString& targetFolder)
{
    const QDir target(targetFolder);
    // Files are matched by name alone: a file already in the target is never compared or replaced,
    // whatever its contents.
    for (const QFileInfo& fi : QDir(sourceFolder).entryInfoList({mask}, QDir::Files | QDir::NoDotAndDotDot))
        if (!QFileInfo::exists(target.filePath(fi.fileName())))
            FileUtils::copyFileReplace(fi.absoluteFilePath(), target.filePath(fi.fileName()));
}

} // namespace

void prepareUserFolders()
{
    const QString user = AppPaths::userFolder();
    FileUtils::forceDirectories(user);
    FileUtils::forceDirectories(user + QStringLiteral("download"));
    // The debug setting is written only when config.ini is absent, so an existing file and its
    // settings are left as they are.
    if (!QFileInfo::exists(AppPaths::configIniPath()))
        ConfigIni::setDebugFolders(false);

    const QString install = AppPaths::installFolder();
    const QString query = user + QStringLiteral("query/");
    if (!QDir(query).exists()) {
        FileUtils::forceDirectories(query);
        FileUtils::copyFilesMatching(install + QStringLiteral("query"), QStringLiteral("*.sql"), query);
    } else {
        copyMissing(install + QStringLiteral("query"), QStringLiteral("*.sql"), query);
    }
    // For dashboard queries q1 to q5 in the user query folder, a 2021 file is copied from its 2020
    // one only when the 2021 file is missing and the 2020 file exists.
    for (int i = 1; i <= 5; ++i) {
        const QString target = query + QStringLiteral("dash-q%1-2021.sql").arg(i);
        const QString source = query + QStringLiteral("dash-q%1-2020.sql").arg(i);
        if (!QFileInfo::exists(target) && QFileInfo::exists(source))
            FileUtils::copyFileReplace(source, target);
    }

    const QString report = user + QStringLiteral("report/");
    if (!QDir(report).exists()) {
        FileUtils::forceDirectories(report);
        FileUtils::copyFilesMatching(install + QStringLiteral("report"), QStringLiteral("*.fr3"), report);
    } else {
        copyMissing(install + QStringLiteral("report"), QStringLiteral("*.fr3"), report);
    }
}

void refreshFromDownloads()
{
    // This works in the data folder, which is the installation folder when config.ini sets
    // debug=true, so it is not always the user folder prepared above.
    const QString data = AppPaths::dataFolder();
    FileUtils::forceDirectories(data);
    const QString download = data + QStringLiteral("download");
    FileUtils::copyFilesMatching(download, QStringLiteral("*.fr3"), data + QStringLiteral("report"));
    FileUtils::copyFilesMatching(download, QStringLiteral("*.sql"), data + QStringLiteral("query"));
}

} // namespace AppFolders
