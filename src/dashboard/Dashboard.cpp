#include "dashboard/Dashboard.h"

// Stand-in until the queries exist.
Dashboard::Dashboard(Database& db, int sessionYear) : m_db(db), m_year(sessionYear) {}

std::optional<DashboardSchool> Dashboard::school()
{
    return std::nullopt;
}

QList<DashboardBudget> Dashboard::budgets()
{
    return {};
}

QList<RealisationRow> Dashboard::realisationSummary()
{
    return {};
}

QList<ExpensiveItem> Dashboard::expensiveItems()
{
    return {};
}

QList<FrequentItem> Dashboard::frequentItems()
{
    return {};
}

QList<LatestEntry> Dashboard::latestEntries()
{
    return {};
}

std::array<AchievementPoint, 12> Dashboard::achievement(int)
{
    return {};
}

Money Dashboard::achievementTotal(int)
{
    return Money();
}

QList<ExpenditureKind> Dashboard::expenditureKinds(int)
{
    return {};
}

std::array<DistributionMonth, 12> Dashboard::distribution(int)
{
    return {};
}
