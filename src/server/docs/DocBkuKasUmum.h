#pragma once

#include "server/docs/DocBudgetTable.h"

// Cash-book rows of the selected budgets, soft-deleted ones included (the server learns deletions
// from them), for "/api/bku/kasumum".
class TFBkuKasUmum : public DocBudgetTable
{
public:
    explicit TFBkuKasUmum(Database& db, int idSumberDana = 0);

    int Tahun() const { return m_tahun; }
    void setTahun(int tahun) { m_tahun = tahun; }

protected:
    QString selection() const override;

private:
    int m_tahun = 0;
};
