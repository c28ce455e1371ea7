#pragma once

#include "PlanValidation.h"

#include <QString>

class Database;

// "/api/sync/validasirapbs": the checks a work paper must pass before it is sent, counted the way the
// program counts them locally, over the newest live budget of each fund source the school uploaded.
// An item falls into the first category it matches; items with spending in the budget they revise are
// exempt from categories 1 to 3; an item with several staff links counts once per link.
class PlanValidator
{
public:
    explicit PlanValidator(Database& db) : m_db(db) {}

    PlanValidation validate(const QString& npsn, int tahun, int jenisKinerja);

private:
    Database& m_db;
};
