#pragma once

// The states of a spending plan and of one of its items, and the plan operations the plan window offers in each.
// One table drives the services' tests (each operation not offered is refused with its text and writes nothing)
// and the window's tests (its commands and the item dialog's controls are on exactly for these operations), so
// that the window and the writes cannot drift apart.

#include "Builders.h"
#include "DbTestSupport.h"
#include "MoneyTestSupport.h"
#include "PlanBuilders.h"
#include "db/Database.h"
#include "db/Statement.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <stdexcept>
#include <utility>

// The budget row the plan shows: its approval state, and whether it is a shift (is_revisi 1) or the revision
// (is_revisi 100) of an approved row, whose items are copies of the approved row's items.
enum class PlanGateBudget {
    Draft,
    Submitted,
    Rejected,
    Approved,
    ApprovedShift, // a shift that was approved in turn
    Shift,         // a shift being drafted
    ShiftSubmitted,
    ShiftRejected,
    Revision, // the revision being drafted
};

// What the cash book did with the item: January and March, 10 pieces at 10,000 each.
enum class PlanGateItem {
    Untouched,         // nothing spent
    PartlySpent,       // 6 of January's 10 pieces spent, for 60,000
    FullyRealised,     // every piece spent, for the whole 200,000
    RemainderReleased, // every piece spent for 180,000, and "Gunakan Sisa" released the 20,000 left
};

// The operations, by letter:
//   A add an item ("Sisip", "Tambah Baru")      E raise the amounts of the item's months
//   M add a month (June) to the item            U uncheck January, the month the cash book spent on
//   L lower January to 5 pieces, below its 6 spent    D delete the item
//   K move the item up ("Urut Keatas")           B move it down ("Urut Kebawah")
inline constexpr char PlanGateOperations[] = "AEMULDKB";

struct PlanGateCase
{
    const char* name;
    PlanGateBudget budget;
    PlanGateItem item;
    const char* offered; // the letters of the operations offered
    // The exact text of refusals where the reason matters to the treasurer: letter, text.
    QList<std::pair<char, const char*>> texts;
};

inline constexpr char PlanGateReadOnlyText[] =
    "Kertas kerja ini sudah diajukan atau disahkan, rinciannya tidak dapat diubah";
inline constexpr char PlanGateDeleteText[] =
    "Tidak dapat dihapus, karena sudah dianggarkan sebelum perubahan atau pergeseran !!!";
inline constexpr char PlanGateUncheckText[] = "Bulan Januari sudah terealisasi, pilihannya tidak dapat dihilangkan";
inline constexpr char PlanGateLowerText[] = "Sudah melakukan realisasi volume Januari tidak dapat kurang dari :6";
inline constexpr char PlanGateMonthLockedText[] = "Bulan Januari sudah terealisasi seluruhnya, tidak dapat diubah";
inline constexpr char PlanGateReleasedText[] =
    "Sisa kegiatan ini sudah digunakan, rinciannya tidak dapat diubah kembali";

// Every operation of a read-only plan is refused with the same text.
inline QList<std::pair<char, const char*>> planGateReadOnlyTexts()
{
    QList<std::pair<char, const char*>> texts;
    for (const char* op = PlanGateOperations; *op; ++op)
        texts.append({*op, PlanGateReadOnlyText});
    return texts;
}

inline const QList<PlanGateCase>& planGateCases()
{
    using B = PlanGateBudget;
    using I = PlanGateItem;
    const auto partly = QList<std::pair<char, const char*>>{
        {'U', PlanGateUncheckText}, {'L', PlanGateLowerText}, {'D', PlanGateDeleteText}};
    const auto realised = QList<std::pair<char, const char*>>{{'E', PlanGateMonthLockedText},
                                                              {'U', PlanGateMonthLockedText},
                                                              {'L', PlanGateMonthLockedText},
                                                              {'D', PlanGateDeleteText}};
    const auto released = QList<std::pair<char, const char*>>{{'E', PlanGateReleasedText},
                                                              {'M', PlanGateReleasedText},
                                                              {'U', PlanGateReleasedText},
                                                              {'L', PlanGateReleasedText},
                                                              {'D', PlanGateDeleteText}};
    static const QList<PlanGateCase> cases{
        // nothing is spent before a plan is approved: its first version has untouched items only
        {"draft", B::Draft, I::Untouched, "AEMULDKB"},
        {"submitted", B::Submitted, I::Untouched, "", planGateReadOnlyTexts()},
        {"rejected", B::Rejected, I::Untouched, "AEMULDKB"},
        {"approved, untouched", B::Approved, I::Untouched, "", planGateReadOnlyTexts()},
        {"approved, partly spent", B::Approved, I::PartlySpent, "", planGateReadOnlyTexts()},
        {"approved, fully realised", B::Approved, I::FullyRealised, "", planGateReadOnlyTexts()},
        {"approved shift, remainder released", B::ApprovedShift, I::RemainderReleased, "", planGateReadOnlyTexts()},
        // a shift's copies show what was spent on the approved row's items
        {"shift, untouched", B::Shift, I::Untouched, "AEMULDKB"},
        {"shift, partly spent", B::Shift, I::PartlySpent, "AEMKB", partly},
        {"shift, fully realised", B::Shift, I::FullyRealised, "AMKB", realised},
        {"shift, remainder released", B::Shift, I::RemainderReleased, "AKB", released},
        {"shift submitted, partly spent", B::ShiftSubmitted, I::PartlySpent, "", planGateReadOnlyTexts()},
        {"shift rejected, partly spent", B::ShiftRejected, I::PartlySpent, "AEMKB", partly},
        {"revision, untouched", B::Revision, I::Untouched, "AEMULDKB"},
        {"revision, partly spent", B::Revision, I::PartlySpent, "AEMKB", partly},
        {"revision, fully realised", B::Revision, I::FullyRealised, "AMKB", realised},
        {"revision, remainder released", B::Revision, I::RemainderReleased, "AKB", released},
    };
    return cases;
}

// The case of that name.
inline const PlanGateCase& planGateCase(const char* name)
{
    for (const PlanGateCase& c : planGateCases())
        if (qstrcmp(c.name, name) == 0)
            return c;
    throw std::invalid_argument(name);
}

// The plan's budget row (BOS Daerah), the approved row a shift or revision was made from, the item of the case
// between two neighbours of the same activity and account, and the approved row's item it was copied from.
inline const QString PlanGateBudgetId = QStringLiteral("GatePlanAAAAAAAAAAAAAA");
inline const QString PlanGateApprovedId = QStringLiteral("GatePlanAwalAAAAAAAAAA");
inline const QString PlanGateItemId = QStringLiteral("GateItemAAAAAAAAAAAAAA");
inline const QString PlanGateSourceItemId = QStringLiteral("GateItemAwalAAAAAAAAAA");
inline const QString PlanGateAboveId = QStringLiteral("GateItemAtasAAAAAAAAAA");
inline const QString PlanGateBelowId = QStringLiteral("GateItemBawahAAAAAAAAA");
inline constexpr int PlanGateSource = 3;
inline const QString PlanGateActivity = QStringLiteral("A1");
// "5.2." without goods references: the description is free text, so the item dialog's OK needs no goods
inline const QString PlanGateAccount = QStringLiteral("5.2.02.99.01");

inline bool planGateIsCopy(PlanGateBudget b)
{
    return b == PlanGateBudget::ApprovedShift || b == PlanGateBudget::Shift || b == PlanGateBudget::ShiftSubmitted ||
           b == PlanGateBudget::ShiftRejected || b == PlanGateBudget::Revision;
}

// A period row of an item: `pieces` × 10,000 in one period (81 January .. 92 December), linked to the row it was
// copied from when `source` is set.
inline void planGatePeriodRow(Database& db, const QString& item, int period, qint64 pieces, const QString& source)
{
    const QString id = item + QStringLiteral("m") + QString::number(period);
    ItemMonthRow()
        .id(id)
        .item(item)
        .period(period)
        .volume(pieces)
        .unit(QStringLiteral("Buah"))
        .unitPrice(rp(10000))
        .total(rp(10000 * pieces))
        .insert(db);
    execTyped(
        db,
        QStringLiteral("update rapbs_periode set v1=?2, v2=0, v3=0, v4=0, s1='Buah', updater_id=?3 "
                       "where id_rapbs_periode=?1"),
        {id, pieces, source.isEmpty() ? QVariant() : QVariant(source + QStringLiteral("m") + QString::number(period))});
}

// An item of "Kertas HVS" at 10,000 a piece: pieces per period, linked to `source` (its period rows to the
// source's rows of the same periods) when that is set.
inline void planGateItemRow(Database& db, const QString& item, const QString& budget, const QString& urutan,
                            const QList<std::pair<int, qint64>>& periods, const QString& source = QString())
{
    qint64 pieces = 0;
    for (const auto& p : periods)
        pieces += p.second;
    ItemRow()
        .id(item)
        .budget(budget)
        .activity(PlanGateActivity)
        .account(PlanGateAccount)
        .uraian(QStringLiteral("Kertas HVS"))
        .uraianText(QStringLiteral("Kertas HVS"))
        .volume(pieces)
        .unit(QStringLiteral("Buah"))
        .unitPrice(rp(10000))
        .total(rp(10000 * pieces))
        .insert(db);
    execTyped(db,
              QStringLiteral("update rapbs set urutan=?2, v1=?3, v2=0, v3=0, v4=0, s1='Buah', updater_id=?4 "
                             "where id_rapbs=?1"),
              {item, urutan, pieces, source.isEmpty() ? QVariant() : QVariant(source)});
    for (const auto& [period, n] : periods)
        planGatePeriodRow(db, item, period, n, source);
}

// A spending of the cash book on a period row, booked under a budget row.
inline void planGateSpend(Database& db, const QString& periodRow, const QString& budget, const Money& amount,
                          qint64 pieces)
{
    const QString id = QStringLiteral("GateKas") + periodRow;
    LedgerRow()
        .id(id)
        .budget(budget)
        .itemMonth(periodRow)
        .code(4)
        .amount(amount)
        .uraian(QStringLiteral("Kertas"))
        .insert(db);
    execTyped(db, QStringLiteral("update kas_umum set volume=?2 where id_kas_umum=?1"), {id, pieces});
}

// Writes the case into a year file of 2023 with the fixture school.
inline void writePlanGateCase(Database& db, const PlanGateCase& c)
{
    using B = PlanGateBudget;
    insertPlanReferences(db);
    const bool copy = planGateIsCopy(c.budget);
    BudgetRow plan;
    plan.id(PlanGateBudgetId).source(PlanGateSource).volume(1).unitPrice(rp(10000000)).total(rp(10000000)).active();
    if (copy) {
        BudgetRow()
            .id(PlanGateApprovedId)
            .source(PlanGateSource)
            .volume(1)
            .unitPrice(rp(10000000))
            .total(rp(10000000))
            .submittedOn(QStringLiteral("2023-01-10"))
            .approve()
            .approvedOn(QStringLiteral("2023-01-20"))
            .insert(db);
        plan.revision(c.budget == B::Revision ? 100 : 1)
            .updater(PlanGateApprovedId)
            .created(QStringLiteral("2023-04-01"));
        planGateItemRow(db, PlanGateSourceItemId, PlanGateApprovedId, QStringLiteral("001"), {{81, 10}, {83, 10}});
    }
    switch (c.budget) {
    case B::Submitted:
    case B::ShiftSubmitted:
        plan.submittedOn(QStringLiteral("2023-04-10"));
        break;
    case B::Rejected:
    case B::ShiftRejected:
        plan.submittedOn(QStringLiteral("2023-04-10")).rejection(QStringLiteral("Harga kertas terlalu tinggi"));
        break;
    case B::Approved:
    case B::ApprovedShift:
        plan.submittedOn(QStringLiteral("2023-04-10")).approve().approvedOn(QStringLiteral("2023-04-20"));
        break;
    default:
        break;
    }
    plan.insert(db);

    planGateItemRow(db, PlanGateAboveId, PlanGateBudgetId, QStringLiteral("001"), {{82, 3}});
    planGateItemRow(db, PlanGateItemId, PlanGateBudgetId, QStringLiteral("002"), {{81, 10}, {83, 10}},
                    copy ? PlanGateSourceItemId : QString());
    planGateItemRow(db, PlanGateBelowId, PlanGateBudgetId, QStringLiteral("003"), {{82, 4}});

    // An approved row's cash book spends on its own rows; a draft's copies show what was spent on the rows they
    // were copied from, under the approved row.
    const bool approved = c.budget == B::Approved || c.budget == B::ApprovedShift;
    const QString spentItem = approved ? PlanGateItemId : PlanGateSourceItemId;
    const QString spentBudget = approved ? PlanGateBudgetId : PlanGateApprovedId;
    const QString january = spentItem + QStringLiteral("m81");
    const QString march = spentItem + QStringLiteral("m83");
    switch (c.item) {
    case PlanGateItem::Untouched:
        break;
    case PlanGateItem::PartlySpent:
        planGateSpend(db, january, spentBudget, rp(60000), 6);
        break;
    case PlanGateItem::FullyRealised:
        planGateSpend(db, january, spentBudget, rp(100000), 10);
        planGateSpend(db, march, spentBudget, rp(100000), 10);
        break;
    case PlanGateItem::RemainderReleased: {
        planGateSpend(db, january, spentBudget, rp(80000), 10);
        planGateSpend(db, march, spentBudget, rp(100000), 10);
        // the released 20,000: a December row of minus the remainder, v1 -1, and the item's total less it
        ItemMonthRow()
            .id(PlanGateItemId + QStringLiteral("sisa"))
            .item(PlanGateItemId)
            .period(92)
            .volume(0)
            .unit(QStringLiteral("Buah"))
            .unitPrice(rp(20000))
            .total(rp(-20000))
            .insert(db);
        execTyped(
            db, QStringLiteral("update rapbs_periode set v1=-1, v2=0, v3=0, v4=0, s1='Buah' where id_rapbs_periode=?1"),
            {PlanGateItemId + QStringLiteral("sisa")});
        Statement total(db, QStringLiteral("update rapbs set jumlah=?2, keterangan='isUseSisa=1' where id_rapbs=?1"));
        total.bind(1, PlanGateItemId).bind(2, rp(180000));
        total.execute();
        break;
    }
    }
}
