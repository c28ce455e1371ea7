#include "cli/CliContext.h"

int cmdBalance(CliContext&)
{
    throw UsageError{QStringLiteral("balance is not available yet")};
}

int cmdBudget(CliContext&)
{
    throw UsageError{QStringLiteral("budget is not available yet")};
}
