#pragma once

#include <QString>
#include <QStringList>

// The notes of this release, shown once per version and year file and in the about window.
namespace ReleaseNotes {

const QStringList& items();
// "<font size=10><b>Change Log " + version + ":</b>" + "<br/>1. ..." ... + "</font>"
QString changeLogHtml(const QString& version);

} // namespace ReleaseNotes
