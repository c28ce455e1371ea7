#pragma once

#include "core/Money.h"
#include "core/Refusal.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

class Database;
struct ItemEntryValues;
struct PlanBudget;
struct QuarterItemValues;

// The locks of the spending plan on its items: what the plan window and the item dialog switch off, and what the
// item writes, delete and reorder refuse. One rule for both: the windows enable their controls from itemLocks()
// and planCommandsRefusal(); the services read the same functions inside their write transaction.

// The plan's item commands ("Sisip", "Tambah Baru", "Ubah Data", "Hapus", "Urut Keatas", "Urut Kebawah").
enum class PlanCommand {
    Insert,
    Add,
    Edit,
    Delete,
    MoveUp,
    MoveDown,
};

// The texts of the locks. A read-only plan has its commands switched off; the other texts are the tooltips of
// the controls that the item dialog switches off, and the refusals of the writes.
struct ItemLockTexts
{
    static inline const QString PlanCaption = QStringLiteral("Kertas Kerja");
    static inline const QString ItemCaption = QStringLiteral("Peringatan Validasi");
    static inline const QString ReadOnlyPlan =
        QStringLiteral("Kertas kerja ini sudah diajukan atau disahkan, rinciannya tidak dapat diubah");
    static inline const QString RemainderReleased =
        QStringLiteral("Sisa kegiatan ini sudah digunakan, rinciannya tidak dapat diubah kembali");
    static inline const QString RemainderWithdrawn =
        QStringLiteral("Sisa kegiatan yang sudah digunakan tidak dapat dibatalkan");
    static inline const QString RemainderNotOffered =
        QStringLiteral("\"Gunakan Sisa\" hanya untuk rincian yang sudah terealisasi seluruh volumenya");
    static inline const QString CodesLocked =
        QStringLiteral("Kode kegiatan dan kode rekening rincian ini tidak dapat diubah");
    static inline const QString DescriptionLocked = QStringLiteral("Uraian rincian ini tidak dapat diubah");
    static inline const QString UnitLocked = QStringLiteral("Satuan rincian ini tidak dapat diubah");
    static inline const QString PriceLocked =
        QStringLiteral("Harga satuan tidak dapat diubah pada pergeseran atau perubahan anggaran");
    // "Bulan Maret" / "Triwulan 1"
    static QString periodLocked(const QString& period);
    static QString periodUncheckLocked(const QString& period);
};

// The plan's item commands are off, and refused, unless the budget row is a draft or was rejected.
std::optional<Refusal> planCommandsRefusal(const PlanBudget& budget);

// One period (month or quarter) of an item as the locks see it.
struct ItemLockPeriod
{
    bool checked = false;
    std::array<qint64, 4> v{};
    Money unitPrice;
    bool panelEnabled = true; // the loaded item's own lock: a fully realised period of a shift or revision
    qint64 pakaiVol = 0;      // realised volume
    Money pakaiJum;           // realised amount
};

// An item as the locks see it: as it is stored (the reference) or as it is proposed for writing.
struct ItemLockView
{
    bool quarterly = false; // periods are quarters ("Triwulan 1") instead of months ("Bulan Januari")
    bool isEdit = false;
    bool isRevisi = false;
    bool priceEnabled = true;
    bool remainderOffered = false; // "Gunakan Sisa" offered (see gunakanSisaOffered)
    bool fullyRealised = false;    // see fullyRealised
    bool isUseSisa = false;
    QString activity, account, goods, staff, description, unitCode;
    QList<ItemLockPeriod> periods;

    QString periodName(int index) const;
};
ItemLockView itemLockView(const ItemEntryValues& values);
ItemLockView itemLockView(const QuarterItemValues& values);

// What the item dialog switches off for an item as loaded.
struct ItemLocks
{
    bool codes = false;       // activity and account (and the sequence number)
    bool description = false; // description and its pick buttons
    bool unit = false;
    bool price = false;
    bool allPeriods = false;   // remainder released: every period panel is off
    QList<bool> periodLocked;  // the period's panel (check box and factors) is off
    QList<bool> uncheckLocked; // the period's check box is off: it has a realisation and may not go
    QList<QString> periodTips; // why, for the tooltip
};
ItemLocks itemLocks(const ItemLockView& stored);

// Whether the proposed values change only what the locks of the stored item allow: the first change that is
// locked, with its text; nullopt when the change may be written. A realised period keeps its check and may not
// fall below its realisation (volume or amount); a released remainder allows no change of the item at all.
std::optional<Refusal> itemChangeRefusal(const ItemLockView& stored, const ItemLockView& proposed);

// The plan's locks on an item write, read inside the write's transaction before anything is written: throws
// RefusedError when the budget row's state or the stored item's locks forbid the change (stored: the item as
// stored for an edit, nullopt for a new item), TolipError when the budget row is not there.
void refuseLockedItemWrite(Database& db, int budgetYear, const QString& budgetId,
                           const std::optional<ItemLockView>& stored, const ItemLockView& proposed);

// The same for the values of a month or a quarter item: stored is the item as stored for an edit.
template <class Values>
void refuseLockedItemWrite(Database& db, int budgetYear, const std::optional<Values>& stored, const Values& proposed)
{
    refuseLockedItemWrite(db, budgetYear, stored ? stored->idAnggaran : proposed.idAnggaran,
                          stored ? std::optional<ItemLockView>(itemLockView(*stored)) : std::nullopt,
                          itemLockView(proposed));
}
