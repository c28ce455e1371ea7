#pragma once

#include "budget/ItemEntry.h"
#include "budget/SpendingPlan.h"

#include <QMap>

#include <array>
#include <optional>
#include <stdexcept>

// An item given as data instead of through the dialog (tolip-cli's plan add and edit). Every value goes
// through the choice the dialog would offer for it: an activity from the fund source's activity list, an
// account from the live accounts, goods from the account's goods list, a staff member from the staff list;
// what the dialog would lock stays locked. The result is checked with checkItem like the dialog's OK.
struct ItemInput
{
    std::optional<QString> activity; // id_ref_kode
    std::optional<QString> account;  // kode_rekening
    std::optional<QString> goods;    // id_barang
    std::optional<QString> staff;    // ptk_id
    std::optional<QString> description;
    std::optional<QString> unit;
    std::optional<std::array<QString, 4>> factorUnits;
    std::optional<Money> unitPrice;
    // the checked months (1 .. 12) with their factors V1 .. V4; the others are unchecked
    std::optional<QMap<int, std::array<qint64, 4>>> months;
    std::optional<bool> useRemainder; // "Gunakan Sisa"
};

// A value the dialog would not have let through; what() names it.
class ItemInputError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The values the plan window gives the dialog for a new item of the budget row.
ItemEntryValues newItemValues(const PlanBudget& budget, int budgetYear);

// Applies the input to the values as the dialog's choices would; throws ItemInputError.
void applyItemInput(Database& db, unsigned bentukPendidikan, ItemEntryValues& values, const ItemInput& input);
