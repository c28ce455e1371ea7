#pragma once

#include <QString>

// Start-up preparation of the user folder and the data folder.
namespace AppFolders {

// Creates the user folder and download/, writes config.ini with debug=false when it does not exist,
// and fills query/ and report/ from the installation when those folders do not exist yet (an
// existing folder is never refreshed from the installation). Missing dashboard queries of 2021 are
// taken from the 2020 ones.
void prepareUserFolders();
// Creates the data folder and copies the templates and queries fetched from the server
// (download/*.fr3 and download/*.sql of the data folder) over report/ and query/.
void refreshFromDownloads();

} // namespace AppFolders
