#pragma once

#include "server/docs/DocTable.h"

// Persons in charge named by the budgets (of one fund source), for "/api/sekolah/penjab".
class TFAnggaranPenjab : public DocTable
{
public:
    explicit TFAnggaranPenjab(Database& db, int idSumberDana = 0);
};
