#pragma once

#include <QStringList>

// Runs one tolip-cli command line (without the program name). Results go to standard output, errors
// to standard error; the result is the exit status.
int runCli(const QStringList& args);
