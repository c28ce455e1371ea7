#include "server/docs/DocBudgetTable.h"

void DocBudgetTable::SetIdAnggaran(const QString& idAnggaran)
{
    m_idAnggaran = idAnggaran;
    reopen();
}

void DocBudgetTable::SetIdPeriode(int idPeriode)
{
    m_idPeriode = idPeriode;
    reopen();
}

void DocBudgetTable::reopen()
{
    open(selection(), m_idAnggaran);
}
