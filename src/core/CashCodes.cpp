/*
 * Defines the cash-book code table and the fixed code lists and column sets that the ledger and
 * the year summary read. Each accessor builds its list once in a function-local static and returns
 * a reference to it, so a caller may keep the reference or a pointer into it for the life of the
 * program. buildSets makes the column sets in two flavours: the ledger one adds the tr_ and flag_
 * columns, and the year one drops the opening codes 8, 9, 28 and 29 from the debit sets. Lookups
 * by column name throw TolipError for an unknown name, while lookups by code give nullptr or 0.
 */
#include "core/CashCodes.h"

#include "core/TolipError.h"

#include <QStringList>
#include <array>

namespace CashCodes {

using D = Direction;
using P = Place;
using K = Kind;

const QList<CodeInfo>& allCodes()
{
    // SiLPA codes mirror this year's codes at an offset of 20 with the same direction and place (3
    // and 23 are both Out/Both); codes 16 to 21 are absent, so find() gives nullptr for them.
    static const QList<CodeInfo> codes = {
        {1, D::None, P::None, K::None},    // legacy opening balance: counted nowhere
        {2, D::In, P::Bank, K::Reg},       // fund receipt (tranche)
        {3, D::Out, P::Both, K::Reg},      // cash withdrawal: bank out, cash in
        {4, D::Out, P::Cash, K::Reg},      // cash spending
        {5, D::In, P::Both, K::Reg},       // cash deposit: cash out, bank in
        {6, D::In, P::Bank, K::Reg},       // bank interest
        {7, D::Out, P::Bank, K::Reg},      // tax on interest
        {8, D::In, P::Bank, K::Reg},       // opening bank balance
        {9, D::In, P::Cash, K::Reg},       // opening cash balance
        {10, D::In, P::AsParent, K::Reg},  // tax withheld
        {11, D::Out, P::AsParent, K::Reg}, // tax paid over
        {12, D::In, P::None, K::Reg},      // counter-row of a withdrawal
        {13, D::Out, P::None, K::Reg},     // counter-row of a deposit
        {14, D::Out, P::Bank, K::Reg},     // funds paid back
        {15, D::Out, P::Bank, K::Reg},     // bank spending
        {22, D::In, P::Bank, K::Silpa},      {23, D::Out, P::Both, K::Silpa}, {24, D::Out, P::Cash, K::Silpa},
        {25, D::In, P::Both, K::Silpa},      {26, D::In, P::Bank, K::Silpa},  {27, D::Out, P::Bank, K::Silpa},
        {28, D::In, P::Bank, K::Silpa},      {29, D::In, P::Cash, K::Silpa},  {30, D::In, P::AsParent, K::Silpa},
        {31, D::Out, P::AsParent, K::Silpa}, {32, D::In, P::None, K::Silpa},  {33, D::Out, P::None, K::Silpa},
        {34, D::Out, P::Bank, K::Silpa},     {35, D::Out, P::Bank, K::Silpa},
    };
    return codes;
}

// Linear scan over the static table; the returned pointer stays valid for the whole run, and an
// unlisted code such as 16 gives nullptr.
const CodeInfo* find(int code)
{
    for (const CodeInfo& c : allCodes())
        if (c.code == code)
            return &c;
    return nullptr;
}

// The caller passes the parent's code for a tax child: isTunaiOf(24) is 1 and isTunaiOf(35) is 2,
// but a tax row's own code such as 10 gives 0.
int isTunaiOf(int hangingCode)
{
    if (cashSpendingCodes().contains(hangingCode))
        return 1;
    if (bankSpendingCodes().contains(hangingCode))
        return 2;
    return 0;
}

namespace {

// The sets shared by the ledger and the year summary; only the debit sets differ (the year summary
// leaves out the opening codes 8, 9, 28 and 29, which it reads separately).
QList<CodeSet> buildSets(bool year)
{
    // The list is taken by value, so each literal is filtered on its own copy; in year mode
    // debit_tunai {3, 9, 23, 29} becomes {3, 23}.
    const auto without = [year](QList<int> codes) {
        if (year)
            codes.removeIf([](int c) { return c == 8 || c == 9 || c == 28 || c == 29; });
        return codes;
    };
    // taxIsTunai 0 with empty taxCodes never counts a tax child, because contains() requires a
    // non-zero is_tunai; credit_tunai.contains(11, 1) is true, while contains(11, 2) is false and
    // is counted by credit_nontunai instead.
    QList<CodeSet> sets = {
        {QStringLiteral("debit"), without({2, 5, 6, 8, 9, 10, 12, 22, 25, 26, 28, 29, 30, 32}), {}, 0},
        {QStringLiteral("credit"), {3, 4, 7, 11, 13, 14, 15, 23, 24, 27, 31, 33, 34, 35}, {}, 0},
        {QStringLiteral("debit_reg"), without({2, 5, 6, 8, 9, 10, 12}), {}, 0},
        {QStringLiteral("credit_reg"), {3, 4, 7, 11, 13, 14, 15}, {}, 0},
        {QStringLiteral("debit_silpa"), without({22, 25, 26, 28, 29, 30, 32}), {}, 0},
        {QStringLiteral("credit_silpa"), {23, 24, 27, 31, 33, 34, 35}, {}, 0},
        {QStringLiteral("debit_tunai"), without({3, 9, 23, 29}), {10, 30}, 1},
        {QStringLiteral("credit_tunai"), {4, 5, 24, 25}, {11, 31}, 1},
        {QStringLiteral("debit_tunai_reg"), without({3, 9}), {10}, 1},
        {QStringLiteral("credit_tunai_reg"), {4, 5}, {11}, 1},
        {QStringLiteral("debit_tunai_silpa"), without({23, 29}), {30}, 1},
        {QStringLiteral("credit_tunai_silpa"), {24, 25}, {31}, 1},
        {QStringLiteral("debit_nontunai"), without({2, 5, 6, 8, 22, 25, 26, 28}), {10, 30}, 2},
        {QStringLiteral("credit_nontunai"), {3, 7, 14, 15, 23, 27, 34, 35}, {11, 31}, 2},
        {QStringLiteral("debit_nontunai_reg"), without({2, 5, 6, 8}), {10}, 2},
        {QStringLiteral("credit_nontunai_reg"), {3, 7, 14, 15}, {11}, 2},
        {QStringLiteral("debit_nontunai_silpa"), without({22, 25, 26, 28}), {30}, 2},
        {QStringLiteral("credit_nontunai_silpa"), {23, 27, 34, 35}, {31}, 2},
    };
    // Appended after the shared columns, so the ledger order matches the year order up to
    // credit_nontunai_silpa.
    if (!year) {
        sets << CodeSet{QStringLiteral("tr_bank"), {3, 15, 23, 35}, {}, 0}
             << CodeSet{QStringLiteral("tr_tunai"), {4, 5, 24, 25}, {}, 0}
             << CodeSet{QStringLiteral("flag_tunai"), {3, 4, 5, 9, 23, 24, 25, 29}, {10, 11, 30, 31}, 1}
             << CodeSet{QStringLiteral("flag_nontunai"),
                        {2, 3, 5, 6, 7, 8, 14, 15, 22, 23, 25, 26, 27, 28, 34, 35},
                        {10, 11, 30, 31},
                        2};
    }
    return sets;
}

// Matches the column name exactly; a misspelt name throws instead of yielding an empty set that
// would silently sum to nothing.
const CodeSet& byColumn(const QList<CodeSet>& sets, const QString& column)
{
    for (const CodeSet& s : sets)
        if (s.column == column)
            return s;
    throw TolipError(QStringLiteral("no cash-book column %1").arg(column));
}

} // namespace

const QList<CodeSet>& ledgerSets()
{
    // Initialised on the first call only; C++ guarantees that concurrent first calls build it
    // once.
    static const QList<CodeSet> sets = buildSets(false);
    return sets;
}

const QList<CodeSet>& yearSets()
{
    static const QList<CodeSet> sets = buildSets(true);
    return sets;
}

const CodeSet& ledgerSet(const QString& column)
{
    return byColumn(ledgerSets(), column);
}

const CodeSet& yearSet(const QString& column)
{
    return byColumn(yearSets(), column);
}

// Holds the opening codes 8, 9, 28 and 29 but neither the tax children 10, 11, 30 and 31 nor code
// 1; yearRowCodes below is the same list without the opening codes.
const QList<int>& ledgerOwnRowCodes()
{
    static const QList<int> codes = {2,  3,  4,  5,  6,  7,  8,  9,  12, 13, 14, 15,
                                     22, 23, 24, 25, 26, 27, 28, 29, 32, 33, 34, 35};
    return codes;
}

const QList<int>& yearRowCodes()
{
    static const QList<int> codes = {2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 22, 23, 24, 25, 26, 27, 32, 33, 34, 35};
    return codes;
}

const QList<int>& spendingCodes()
{
    static const QList<int> codes = {Code::CashSpending, Code::BankSpending, Code::SilpaCashSpending,
                                     Code::SilpaBankSpending};
    return codes;
}

const QList<int>& taxChildCodes()
{
    static const QList<int> codes = {Code::TaxWithheld, Code::TaxPaid, Code::SilpaTaxWithheld, Code::SilpaTaxPaid};
    return codes;
}

const QList<int>& cashSpendingCodes()
{
    static const QList<int> codes = {Code::CashSpending, Code::SilpaCashSpending};
    return codes;
}

const QList<int>& bankSpendingCodes()
{
    static const QList<int> codes = {Code::BankSpending, Code::SilpaBankSpending};
    return codes;
}

const QList<int>& taxWithheldCodes()
{
    static const QList<int> codes = {Code::TaxWithheld, Code::SilpaTaxWithheld};
    return codes;
}

const QList<int>& taxPaidCodes()
{
    static const QList<int> codes = {Code::TaxPaid, Code::SilpaTaxPaid};
    return codes;
}

const QList<int>& regTaxChildCodes()
{
    static const QList<int> codes = {Code::TaxWithheld, Code::TaxPaid};
    return codes;
}

// Returns the very same list object as regTaxChildCodes, so the two can never differ.
const QList<int>& kenangaTaxCodes()
{
    // Kenanga payments are booked with this year's money only.
    return regTaxChildCodes();
}

const QList<int>& cashDepositCodes()
{
    static const QList<int> codes = {Code::CashDeposit, Code::SilpaCashDeposit};
    return codes;
}

const QList<int>& openingCodes()
{
    static const QList<int> codes = {Code::OpeningBank, Code::OpeningCash, Code::SilpaOpeningBank,
                                     Code::SilpaOpeningCash};
    return codes;
}

// Each of this year's codes shares its rank with its SiLPA twin: 8 and 28 are both rank 2, and 7
// and 27 are both rank 15.
const QList<QPair<int, int>>& ledgerRanks()
{
    static const QList<QPair<int, int>> ranks = {
        {1, 1},  {21, 1},  {8, 2},   {28, 2},  {9, 3},   {29, 3},  {2, 4},  {22, 4},  {3, 5},   {23, 5},
        {12, 6}, {32, 6},  {15, 7},  {35, 7},  {4, 8},   {24, 8},  {10, 9}, {30, 9},  {11, 10}, {31, 10},
        {5, 11}, {25, 11}, {13, 12}, {33, 12}, {14, 13}, {34, 13}, {6, 14}, {26, 14}, {7, 15},  {27, 15}};
    return ranks;
}

// The zero-filled table has 64 slots, enough for every code up to 35; ledgerRank(35) gives 7,
// while ledgerRank(16), ledgerRank(-1) and ledgerRank(100) all give 0.
int ledgerRank(int code)
{
    // Read for every row of the upgrade's ledger scan: a table by code.
    static const auto table = [] {
        std::array<int, 64> t{};
        for (const auto& [c, r] : ledgerRanks())
            t[static_cast<size_t>(c)] = r;
        return t;
    }();
    return code >= 0 && code < static_cast<int>(table.size()) ? table[static_cast<size_t>(code)] : 0;
}

// A withdrawal (3) is subtracted from the bank and added to the cash, and a deposit (5) does the
// reverse, matching their Place::Both role in the table.
const ClosingCodes& closingBank()
{
    static const ClosingCodes c = {{8, 2, 5, 6}, {3, 7, 14, 15}};
    return c;
}

const ClosingCodes& closingCash()
{
    static const ClosingCodes c = {{3, 9}, {4, 5}};
    return c;
}

const ClosingCodes& closingSilpaBank()
{
    static const ClosingCodes c = {{28, 25, 26}, {23, 27, 34, 35}};
    return c;
}

const ClosingCodes& closingSilpaCash()
{
    static const ClosingCodes c = {{23, 29}, {24, 25}};
    return c;
}

// {2, 3, 4} gives "2,3,4"; an empty list gives empty text.
QString joined(const QList<int>& codes)
{
    QStringList parts;
    for (int c : codes)
        parts << QString::number(c);
    return parts.join(QLatin1Char(','));
}

} // namespace CashCodes
