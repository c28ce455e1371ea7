/*
 * Each setter stores its value and then reads the document again through the subclass's selection.
 */
#include "server/docs/DocBudgetTable.h"

void DocBudgetTable::setIdAnggaran(const QString& idAnggaran)
{
    m_idAnggaran = idAnggaran;
    reopen();
}

void DocBudgetTable::setIdPeriode(int idPeriode)
{
    m_idPeriode = idPeriode;
    reopen();
}

void DocBudgetTable::reopen()
{
    open(selection(), m_idAnggaran);
}
