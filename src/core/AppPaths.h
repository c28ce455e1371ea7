#pragma once

#include <QString>
#include <QStringList>

// Where the program keeps its files. Folders are returned with a trailing "/".
//
// user folder:          application data + "Meranti/DUMA/" (TOLIP_HOME names it instead): config.ini,
//                       download/, query/, report/
// installation folder:  the folder of the executables (TOLIP_INSTALL_DIR names it instead): app.db,
//                       deployment.ini, query/*.sql, report/*.fr3
// data folder:          the year files and err-setConfig.log: the user folder, or the installation
//                       folder when config.ini has debug=true in section config
namespace AppPaths {

constexpr int FirstYear = 2018;
// The last supported budget year: next year by the clock, so that a school can prepare its coming year;
// deployment.ini [years] last_year may set an earlier one.
int lastYear();

QString userFolder();
QString installFolder();
QString dataFolder();
QString configIniPath();

// "DUMAClient" + year + ".db"
QString yearFileName(int year);
QString yearFilePath(int year);
// The file names of every supported year (FirstYear to lastYear()), oldest first.
QStringList arrFile();
bool isSupportedYear(int year);
// The budget year the program starts with: the current year, at most the last supported one.
int initialBudgetYear();

} // namespace AppPaths

// The user folder's config.ini by section and key (the CLI's "config get/set"; the program's own keys go
// through ConfigIni below).
QString getConfigIni(const QString& section, const QString& ident);
bool setConfigIni(const QString& section, const QString& ident, const QString& value);

// The program's own keys of config.ini, each read and written here only.
namespace ConfigIni {
// [config] debug=true: the year files live in the installation folder instead of the user folder.
bool debugFolders();
bool setDebugFolders(bool on);
// [App] DevMode=1: the developer servers are used.
bool devMode();
bool setDevMode(bool on);
} // namespace ConfigIni
