#pragma once

#include "server/docs/DocBudgetTable.h"

// Receipts referred to by the cash-book rows of the selected budgets, for "/api/bku/kasumumnota".
class TFBkuKasUmumNota : public DocBudgetTable
{
public:
    explicit TFBkuKasUmumNota(Database& db, int idSumberDana = 0);

    int Tahun() const { return m_tahun; }
    void setTahun(int tahun) { m_tahun = tahun; }

protected:
    QString selection() const override;

private:
    int m_tahun = 0;
};
