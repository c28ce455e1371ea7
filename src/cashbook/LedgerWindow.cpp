/*
 * Helpers for the ledger window: the budgets it lists, its code column titles and its balance
 * text.
 */
#include "cashbook/LedgerWindow.h"

#include "core/IndonesianFormat.h"
#include "db/Database.h"

QList<MonthBudget> ledgerBudgets(Database& db, int budgetYear, bool silpa)
{
    QList<MonthBudget> out;
    for (const MonthBudget& b : approvedBudgets(db, budgetYear))
        if ((b.idRefSumberDana > 30) == silpa)
            out << b;
    return out;
}

QStringList ledgerCodeTitles(int budgetYear, const QString& fundLabel)
{
    if (budgetYear < 2020)
        return {QStringLiteral("Std"), fundLabel, QStringLiteral("Sub")};
    return {QStringLiteral("Prog"), QStringLiteral("Sub"), QStringLiteral("Keg")};
}

QString ledgerBalanceText(const QString& place, const Money& amount)
{
    // Formats with zero decimals: place "Tunai" gives "Tunai : Rp. ", then the formatted amount
    // and ",-".
    return QStringLiteral("%1 : Rp. %2,-").arg(place, IndonesianFormat::formatNumber(amount, 0));
}
