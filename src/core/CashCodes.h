#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The cash-book transaction codes (kas_umum.id_ref_bku) and every set of codes the program uses. A
// row's amount is never negative: whether it is money in or out, cash or bank, this year's money or
// carried-over (SiLPA) money follows from its code alone, and for tax rows from the parent's code.
namespace CashCodes {

// Codes that the program's own rules name one by one.
namespace Code {
constexpr int CashWithdrawal = 3;
constexpr int CashSpending = 4;
constexpr int CashDeposit = 5;
constexpr int OpeningBank = 8;
constexpr int OpeningCash = 9;
constexpr int TaxWithheld = 10;
constexpr int TaxPaid = 11;
constexpr int BankSpending = 15;
constexpr int SilpaCashSpending = 24;
constexpr int SilpaCashDeposit = 25;
constexpr int SilpaOpeningBank = 28;
constexpr int SilpaOpeningCash = 29;
constexpr int SilpaTaxWithheld = 30;
constexpr int SilpaTaxPaid = 31;
constexpr int SilpaBankSpending = 35;
} // namespace Code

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
// Spending codes (parents of tax rows), split by where the money leaves from, and tax-child codes.
const QList<int>& spendingCodes();
const QList<int>& cashSpendingCodes();
const QList<int>& bankSpendingCodes();
const QList<int>& taxChildCodes();
// Tax children by what they do: withheld (money in) and paid over (money out).
const QList<int>& taxWithheldCodes();
const QList<int>& taxPaidCodes();
// Tax children of this year's (not carried-over) money: the rows the login-time repair and the Kenanga
// fix look at.
const QList<int>& regTaxChildCodes();
const QList<int>& kenangaTaxCodes();
// Cash deposits into the bank (this year's and SiLPA money).
const QList<int>& cashDepositCodes();
// Opening rows of a month: 8 bank, 9 cash, 28 SiLPA bank, 29 SiLPA cash.
const QList<int>& openingCodes();

// The rank of a code among the rows of one day with the same creation time in the ledger order; 0 for
// codes without one (they come first).
int ledgerRank(int code);
// (code, rank) of every ranked code.
const QList<QPair<int, int>>& ledgerRanks();

// A month's closing balance of the 2021 repair: codes added and codes subtracted.
struct ClosingCodes
{
    QList<int> plus;
    QList<int> minus;
};
const ClosingCodes& closingBank();
const ClosingCodes& closingCash();
const ClosingCodes& closingSilpaBank();
const ClosingCodes& closingSilpaCash();

// "2,3,4" for SQL text built from these constant lists.
QString joined(const QList<int>& codes);

} // namespace CashCodes
