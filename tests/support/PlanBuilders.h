#pragma once

#include "core/Money.h"

#include <QList>
#include <QString>

#include <utility>

class Database;

// A small reference set for spending plans: program 97 with a general sub-program (activities A1 allowed
// for every fund source, A2 expired, A3 for the central fund only) and a teachers' pay sub-program (AT);
// accounts 5.1.02.99.01 (with goods G1, and G2 expired), 5.1.02.99.02 (expired), 5.1.02.99.03,
// 5.2.02.99.01, 5.2.05.99.01; and "jenis_kinerja" set but empty.
void insertPlanReferences(Database& db);

// A live item with one month row per (period, amount), its total the sum of them; the month rows are named
// item + "m" + period.
void insertPlanItem(Database& db, const QString& id, const QString& budget, const QString& activity,
                    const QString& account, const QList<std::pair<int, Money>>& months,
                    const QString& urutan = QStringLiteral("001"));
