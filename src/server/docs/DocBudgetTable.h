#pragma once

#include "server/docs/DocTable.h"

// A cash-book document that can be narrowed to one budget. Writing IdAnggaran or IdPeriode reads the
// selection again, so a document kept across a month closing sees the rows as they are now.
class DocBudgetTable : public DocTable
{
public:
    const QString& IdAnggaran() const { return m_idAnggaran; }
    // One budget; empty for every budget of the fund source.
    void setIdAnggaran(const QString& idAnggaran);
    int IdPeriode() const { return m_idPeriode; }
    // Kept with the document; it does not narrow the selection.
    void setIdPeriode(int idPeriode);

protected:
    using DocTable::DocTable;

    // The selection's "from" part for DocTable::open, using budgetsSelect(IdAnggaran()).
    virtual QString selection() const = 0;
    void reopen();

private:
    QString m_idAnggaran;
    int m_idPeriode = 0;
};
