#pragma once

#include <QString>

namespace FileUtils {

// Creates the folder with every missing parent; true when it exists afterwards.
bool forceDirectories(const QString& path);
// Who may read a copy: the source's permissions (program files), or the owner only (anything holding a
// school's data: year files, backups, exports).
enum class Access { AsSource, OwnerOnly };

// Copies a file over another, replacing it; false when the copy failed (the target is left as it was).
bool copyFileReplace(const QString& source, const QString& target, Access access = Access::AsSource);
// Makes an existing file readable and writable by its owner only.
bool makeOwnerOnly(const QString& path);
// Copies every file of sourceFolder matching the wildcard mask (e.g. "*.sql") into targetFolder,
// replacing existing files and skipping folders. Returns the number of files copied.
int copyFilesMatching(const QString& sourceFolder, const QString& mask, const QString& targetFolder);
// Appends the line and a line break, creating the file when missing; false when it cannot be written.
bool appendLogLine(const QString& fileName, const QString& line);

} // namespace FileUtils
