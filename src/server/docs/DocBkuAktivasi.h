#pragma once

#include "server/docs/DocBudgetTable.h"

// Activated cash-book months (and tranche totals) of the selected budgets, for "/api/bku/aktivasi".
class TFBkuAktivasi : public DocBudgetTable
{
public:
    explicit TFBkuAktivasi(Database& db, int idSumberDana = 0);

protected:
    QString selection() const override;
};
