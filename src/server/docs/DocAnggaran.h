#pragma once

#include "server/docs/DocTable.h"

// Budgets (of one fund source), for "/api/anggaran".
class TFAnggaran : public DocTable
{
public:
    explicit TFAnggaran(Database& db, int idSumberDana = 0);
};
