#pragma once

#include <QList>
#include <QString>

// The cash-book transaction codes (kas_umum.id_ref_bku) and every set of codes the program uses. A
// row's amount is never negative: whether it is money in or out, cash or bank, this year's money or
// carried-over (SiLPA) money follows from its code alone, and for tax rows from the parent's code.
namespace CashCodes {

enum class Direction { None, In, Out };
enum class Place { None, Bank, Cash, Both, AsParent };
enum class Kind { None, Reg, Silpa };

struct CodeInfo
{
    int code;
    Direction direction; // for the total
    Place place;
    Kind kind;
};

// Every code with its role (code 22 has no ref_bku row but belongs to the sets).
const QList<CodeInfo>& allCodes();
const CodeInfo* find(int code);

// Where a row hangs for cash or bank: 1 cash spending (4, 24), 2 bank spending (15, 35), else 0.
// For an ordinary row the row's own code decides; for a tax child its parent's.
int isTunaiOf(int hangingCode);

// A set: the codes that count always, and the tax-child codes that count only with a given is_tunai.
struct CodeSet
{
    QString column;
    QList<int> codes;
    QList<int> taxCodes; // counted when is_tunai equals taxIsTunai
    int taxIsTunai = 0;

    bool contains(int code, int isTunai) const
    {
        return codes.contains(code) || (isTunai != 0 && isTunai == taxIsTunai && taxCodes.contains(code));
    }
};

// The ledger columns in their order: debit, credit, ..., tr_bank, tr_tunai, flag_tunai, flag_nontunai.
const QList<CodeSet>& ledgerSets();
// The same columns for the year summary (no opening codes; no tr_ or flag_ columns).
const QList<CodeSet>& yearSets();
const CodeSet& ledgerSet(const QString& column);
const CodeSet& yearSet(const QString& column);

// Codes of rows read by the ledger for themselves, and of the year summary.
const QList<int>& ledgerOwnRowCodes();
const QList<int>& yearRowCodes();
// Spending codes (parents of tax rows) and tax-child codes.
const QList<int>& spendingCodes();
const QList<int>& taxChildCodes();
// Opening rows of a month: 8 bank, 9 cash, 28 SiLPA bank, 29 SiLPA cash.
const QList<int>& openingCodes();

// "2,3,4" for SQL text built from these constant lists.
QString joined(const QList<int>& codes);

} // namespace CashCodes
