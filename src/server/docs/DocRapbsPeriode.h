#pragma once

#include "server/docs/DocTable.h"

// Monthly amounts of the selected work-paper items, for "/api/rapbs/periode".
class TFRapbsPeriode : public DocTable
{
public:
    explicit TFRapbsPeriode(Database& db, int idSumberDana = 0);
};
