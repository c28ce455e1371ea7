#pragma once

#include <QString>

struct ServerSettings;

// The released version of the program as the server announces it.
struct UpdateInfo
{
    bool newer = false; // the server's version is above the running one
    QString version;
    QString url;   // where to download it; may be empty
    QString notes; // what changed; may be empty
};

// Asks "/api/utils/tolip" (no token needed). Throws TolipError with a clear message when the server cannot
// be reached, answers with an error status, or answers something else than a release.
UpdateInfo checkForUpdate(const ServerSettings& server, const QString& currentVersion);

// Dotted version numbers, part by part; a missing part counts as 0 ("3.4" equals "3.4.0"). The digits that
// start a part are its number, so "290-rc1" counts as 290. Negative, 0 or positive like a comparison.
int compareVersions(const QString& a, const QString& b);
