#pragma once

#include <QString>

class QToolButton;

// One feature window opened through a ribbon command.
struct TMDIInfo
{
    QString FormName;               // component name of the child window
    QString ToolbarCaption;         // caption of the command that opened it
    bool CanClose = true;           // false: the tab's close button leaves the window open
    int TabPos = -1;                // index of its tab in the tab strip
    QToolButton* ToolBar = nullptr; // the ribbon button that opened it
};
