/*
 * Turns a ledger book into one text line per row, the code then debit, credit and balance as plain
 * text, so tests can compare whole books.
 */
#pragma once

#include "cashbook/LedgerBooks.h"

#include <QList>
#include <QStringList>

// A book as "code:debit:credit:balance" lines.
inline QStringList bookLines(const QList<LedgerBookRow>& book)
{
    QStringList out;
    for (const LedgerBookRow& r : book)
        out << QStringLiteral("%1:%2:%3:%4")
                   .arg(r.id_ref_bku)
                   .arg(r.debit.toPlainText(), r.credit.toPlainText(), r.balance.toPlainText());
    return out;
}
