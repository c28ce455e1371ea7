#include "cli/CliContext.h"

int cmdUpgrade(CliContext&)
{
    throw UsageError{QStringLiteral("upgrade is not available yet")};
}
