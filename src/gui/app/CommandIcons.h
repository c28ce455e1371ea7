#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

// The icons of the main window's commands: outline SVGs compiled into the program (data/icons), drawn at
// whatever size the ribbon or a menu asks for.
namespace CommandIcons {

// Icon of a command by its action's object name ("actPrintAPBS"); an unknown name gets the fallback.
QIcon commandIcon(const QString& actionName);
// Resource path of that icon's file (":/icons/book.svg").
QString commandIconFile(const QString& actionName);
// The plain icon of a command that has none of its own.
QString fallbackIconFile();
// The names of the commands on windows' own bars ("planTambah", ...), which take their icons from here too.
QStringList windowCommandNames();

} // namespace CommandIcons
