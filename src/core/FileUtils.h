#pragma once

#include <QString>

namespace FileUtils {

// Creates the folder with every missing parent; true when it exists afterwards.
bool forceDirectories(const QString& path);
// Copies a file over another, replacing it; false when the copy failed (the target is left as it was).
bool copyFileReplace(const QString& source, const QString& target);
// Copies every file of sourceFolder matching the wildcard mask (e.g. "*.sql") into targetFolder,
// replacing existing files and skipping folders. Returns the number of files copied.
int copyFilesMatching(const QString& sourceFolder, const QString& mask, const QString& targetFolder);
// Appends the line and a line break, creating the file when missing; false when it cannot be written.
bool appendLogLine(const QString& fileName, const QString& line);

} // namespace FileUtils
