#pragma once

#include "server/docs/DocTable.h"

// Work-paper items of the selected budgets, for "/api/rapbs".
class TFRapbs : public DocTable
{
public:
    explicit TFRapbs(Database& db, int idSumberDana = 0);
};
