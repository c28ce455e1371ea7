#include "cli/CliContext.h"

int cmdDev(CliContext&)
{
    throw UsageError{QStringLiteral("dev commands are not available yet")};
}
