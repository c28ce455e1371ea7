/*
 * Decides which parts of a stored spending item may still change and refuses a write that would
 * break those locks. Both the monthly and the quarterly dialog's values are first turned into one
 * ItemLockView with one ItemLockPeriod per month or quarter. itemLocks derives field and period
 * locks from the stored view alone. itemChangeRefusal compares the stored view with the proposed
 * one against those locks and against what the cash book already realised. refuseLockedItemWrite
 * checks the budget row first, then the item, and throws for the first refusal found.
 */
#include "budget/ItemEntryLocks.h"

#include "budget/ItemEntry.h"
#include "budget/QuarterItemEntry.h"
#include "budget/SpendingPlan.h"
#include "core/IndonesianFormat.h"
#include "core/TolipError.h"

namespace {

// A period counts as realised only while it is checked and the cash book used some volume or some
// amount of it.
bool periodRealised(const ItemLockPeriod& p)
{
    return p.checked && (p.pakaiVol > 0 || p.pakaiJum > Money());
}

Refusal itemRefusal(const QString& text, const QString& title = QString())
{
    return Refusal{ItemLockTexts::ItemCaption, title, text};
}

// The name the realisation texts of the dialogs use: "Maret", or the older dialog's "Triwuan 1".
QString realisedPeriodName(const ItemLockView& view, int index)
{
    // The quarterly text keeps the dialogs' own spelling "Triwuan" so the refusal reads the same
    // as the dialog's realisation message.
    return view.quarterly ? QStringLiteral("Triwuan ") + QString::number(index + 1)
                          : IndonesianFormat::longMonthName(index + 1);
}

// The unit is compared by its stored code, so two shown texts that map to the same code count as
// the same unit.
bool sameHead(const ItemLockView& a, const ItemLockView& b)
{
    return a.activity == b.activity && a.account == b.account && a.goods == b.goods && a.staff == b.staff &&
           a.description == b.description && a.unitCode == b.unitCode;
}

bool samePeriod(const ItemLockPeriod& a, const ItemLockPeriod& b)
{
    // Two unchecked periods are equal whatever their factors and price; checked ones must match in
    // all four factors and the unit price.
    return a.checked == b.checked && (!a.checked || (a.v == b.v && a.unitPrice == b.unitPrice));
}

} // namespace

QString ItemLockTexts::periodLocked(const QString& period)
{
    return period + QStringLiteral(" sudah terealisasi seluruhnya, tidak dapat diubah");
}

QString ItemLockTexts::periodUncheckLocked(const QString& period)
{
    return period + QStringLiteral(" sudah terealisasi, pilihannya tidak dapat dihilangkan");
}

std::optional<Refusal> planCommandsRefusal(const PlanBudget& budget)
{
    if (budget.editable())
        return std::nullopt;
    return Refusal{ItemLockTexts::PlanCaption, QString(), ItemLockTexts::ReadOnlyPlan};
}

QString ItemLockView::periodName(int index) const
{
    return quarterly ? quarterName(index + 1) : QStringLiteral("Bulan ") + IndonesianFormat::longMonthName(index + 1);
}

namespace {

// What the month and the quarter item share.
template <class Values> ItemLockView commonLockView(const Values& values)
{
    ItemLockView view;
    view.isEdit = values.isEdit;
    view.isRevisi = values.isRevisi;
    view.priceEnabled = values.priceEnabled;
    view.isUseSisa = values.isUseSisa;
    view.activity = values.id_ref_kode;
    view.account = values.ref_rekening;
    view.goods = values.id_barang;
    view.staff = values.ptkID;
    view.description = values.description;
    // Reducing the shown unit to its stored code lets a stored view and a proposed view compare
    // units the way the item row stores them.
    view.unitCode = unitCode(values.satuan);
    return view;
}

} // namespace

ItemLockView itemLockView(const ItemEntryValues& values)
{
    // The totals are computed first because whether the remainder is offered and whether the item
    // is fully realised both depend on tempVol and tempTotal.
    const ItemTotals totals = itemTotals(values);
    ItemLockView view = commonLockView(values);
    view.remainderOffered = gunakanSisaOffered(values, totals);
    view.fullyRealised = fullyRealised(values, totals);
    for (const ItemMonth& m : values.months)
        view.periods.append({m.checked, m.v, values.unitPrice, m.panelEnabled, m.pakaiVol, m.pakaiJum});
    return view;
}

ItemLockView itemLockView(const QuarterItemValues& values)
{
    const QuarterItemTotals totals = quarterItemTotals(values);
    ItemLockView view = commonLockView(values);
    view.quarterly = true;
    view.remainderOffered = quarterGunakanSisaOffered(values, totals);
    view.fullyRealised = quarterFullyRealised(values, totals);
    for (const ItemQuarter& q : values.quarters)
        view.periods.append({q.checked, q.v, q.unitPrice, q.panelEnabled, q.pakaiVol, q.pakaiJum});
    return view;
}

ItemLocks itemLocks(const ItemLockView& stored)
{
    ItemLocks locks;
    const int n = static_cast<int>(stored.periods.size());
    locks.periodLocked = QList<bool>(n, false);
    locks.uncheckLocked = QList<bool>(n, false);
    locks.periodTips = QList<QString>(n);
    // The lists are still sized to the periods, so callers can index them for a new item too.
    if (!stored.isEdit)
        return locks; // a new item has nothing realised yet
    // Codes and description lock for a revision or a realised item; the unit locks only for a
    // realised one, and the price follows the disabled price edit.
    const bool realised = stored.remainderOffered || stored.fullyRealised;
    locks.codes = stored.isRevisi || realised;
    locks.description = stored.isRevisi || realised;
    locks.unit = realised;
    locks.price = !stored.priceEnabled;
    locks.allPeriods = stored.isUseSisa;
    // The first matching case wins: a released remainder locks every period, a disabled panel
    // locks that period, and a realised period only forbids unchecking it.
    for (int i = 0; i < n; ++i) {
        const ItemLockPeriod& p = stored.periods[i];
        if (locks.allPeriods) {
            locks.periodLocked[i] = true;
            locks.periodTips[i] = ItemLockTexts::RemainderReleased;
        } else if (!p.panelEnabled) {
            locks.periodLocked[i] = true;
            locks.periodTips[i] = ItemLockTexts::periodLocked(stored.periodName(i));
        } else if (periodRealised(p)) {
            locks.uncheckLocked[i] = true;
            locks.periodTips[i] = ItemLockTexts::periodUncheckLocked(stored.periodName(i));
        }
    }
    return locks;
}

std::optional<Refusal> itemChangeRefusal(const ItemLockView& stored, const ItemLockView& proposed)
{
    if (!stored.isEdit)
        return std::nullopt;
    // Only the shorter list's periods are compared; with a released remainder a change in the
    // number of periods is refused separately below.
    const int n = static_cast<int>(std::min(stored.periods.size(), proposed.periods.size()));
    // Once a remainder is released, the only accepted write keeps it released and leaves the head
    // and every period unchanged.
    if (stored.isUseSisa) {
        if (!proposed.isUseSisa)
            return itemRefusal(ItemLockTexts::RemainderWithdrawn);
        bool same = sameHead(stored, proposed) && stored.periods.size() == proposed.periods.size();
        for (int i = 0; same && i < n; ++i)
            same = samePeriod(stored.periods[i], proposed.periods[i]);
        if (!same)
            return itemRefusal(ItemLockTexts::RemainderReleased);
        return std::nullopt;
    }
    if (proposed.isUseSisa && !stored.remainderOffered)
        return itemRefusal(ItemLockTexts::RemainderNotOffered);

    // The locks come from the stored view, so what the user proposes cannot unlock itself.
    const ItemLocks locks = itemLocks(stored);
    if (locks.codes && (stored.activity != proposed.activity || stored.account != proposed.account))
        return itemRefusal(ItemLockTexts::CodesLocked);
    if (locks.description && (stored.description != proposed.description || stored.goods != proposed.goods ||
                              stored.staff != proposed.staff))
        return itemRefusal(ItemLockTexts::DescriptionLocked);
    if (locks.unit && stored.unitCode != proposed.unitCode)
        return itemRefusal(ItemLockTexts::UnitLocked);
    for (int i = 0; i < n; ++i) {
        const ItemLockPeriod& before = stored.periods[i];
        const ItemLockPeriod& after = proposed.periods[i];
        if (locks.price && after.checked && after.unitPrice != before.unitPrice)
            return itemRefusal(ItemLockTexts::PriceLocked);
        if (locks.periodLocked[i] && !samePeriod(before, after))
            return itemRefusal(ItemLockTexts::periodLocked(stored.periodName(i)));
        // The realisation checks below run only for periods the stored item had realised.
        if (!periodRealised(before))
            continue;
        if (!after.checked)
            return itemRefusal(ItemLockTexts::periodUncheckLocked(stored.periodName(i)));
        // the texts of the dialogs' realisation check
        const QString title = QStringLiteral("Validasi Realisasi ") +
                              (stored.quarterly ? quarterName(i + 1) : IndonesianFormat::longMonthName(i + 1));
        // With v = {2, 0, 3, 0} the volume is 6; a realised volume of 8 is refused, and at a unit
        // price of 10,000 an amount of 60,000 is refused when 70,000 was realised.
        const qint64 volume = monthVolume(after.v);
        if (volume < before.pakaiVol)
            return itemRefusal(QStringLiteral("Sudah melakukan realisasi volume ") + realisedPeriodName(stored, i) +
                                   QStringLiteral(" tidak dapat kurang dari :") +
                                   IndonesianFormat::formatThousands(before.pakaiVol),
                               title);
        if (after.unitPrice * volume < before.pakaiJum)
            return itemRefusal(QStringLiteral("Sudah melakukan realisasi ") + realisedPeriodName(stored, i) +
                                   QStringLiteral(" tidak dapat kurang dari :") + before.pakaiJum.toDisplay(),
                               title);
    }
    return std::nullopt;
}

void refuseLockedItemWrite(Database& db, int budgetYear, const QString& budgetId,
                           const std::optional<ItemLockView>& stored, const ItemLockView& proposed)
{
    const std::optional<PlanBudget> budget = planBudgetById(db, budgetId, budgetYear);
    // A missing budget row is an error rather than a refusal shown to the user.
    if (!budget)
        throw TolipError(QStringLiteral("while writing an item: budget row %1 is not there").arg(budgetId));
    if (const std::optional<Refusal> refusal = planCommandsRefusal(*budget))
        throw RefusedError(*refusal);
    // Without a stored view, as for a new item, only the budget's own lock applies.
    if (!stored)
        return;
    if (const std::optional<Refusal> refusal = itemChangeRefusal(*stored, proposed))
        throw RefusedError(*refusal);
}
