#include "core/BudgetName.h"

QString planBudgetName(const QString& sourceName, int isRevisi, int year)
{
    QString name = planBudgetBaseName(sourceName, isRevisi, year);
    if (year > 2022)
        name.replace(QLatin1String("BOS"), QLatin1String("BOSP"));
    return name;
}

QString planBudgetBaseName(const QString& sourceName, int isRevisi, int year)
{
    // Before 2019 a first change was revision 1; from 2019 on it is 100, and later revisions count on from
    // there (102: the second revision after the change).
    QString name = sourceName;
    if ((year < 2019 && isRevisi == 1) || (year >= 2019 && isRevisi == 100))
        name += QStringLiteral(" Perubahan");
    else if (year >= 2019 && isRevisi != 0)
        name += (isRevisi / 100 == 1 ? QStringLiteral(" Perubahan") : QString()) + QStringLiteral(" Revisi Ke ") +
                QString::number(isRevisi % 100);
    return name;
}
