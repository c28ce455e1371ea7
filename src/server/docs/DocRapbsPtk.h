#pragma once

#include "server/docs/DocTable.h"

// Staff paid from the selected work-paper items, one per item (the greatest ptk_id), for "/api/rapbs/ptk".
class TFRapbsPtk : public DocTable
{
public:
    explicit TFRapbsPtk(Database& db, int idSumberDana = 0);
};
