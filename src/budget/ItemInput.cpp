/*
 * Turns values given as data into the fields the item dialog would set, checking each chosen value
 * against the list the dialog would offer. newItemValues seeds a blank item from a budget row, and
 * applyItemInput then applies the input in a fixed order: codes, description mode, description,
 * unit and price, months, and finally the remainder switch. The order matters because the
 * description mode depends on the account chosen just before it, and a change of codes clears a
 * description picked for the old ones.
 */
#include "budget/ItemInput.h"

#include <algorithm>

namespace {

// Every refusal ends the input here with ItemInputError; steps already applied to v stay applied,
// so an accepted activity remains set when the account after it is refused.
[[noreturn]] void refuse(const QString& text)
{
    throw ItemInputError(text.toStdString());
}

template <typename List, typename Match> auto findChoice(const List& list, Match match)
{
    return std::find_if(list.cbegin(), list.cend(), match);
}

} // namespace

ItemEntryValues newItemValues(const PlanBudget& budget, int budgetYear)
{
    ItemEntryValues v;
    v.budgetYear = budgetYear;
    v.idAnggaran = budget.id;
    v.idRefSumberDana = budget.source;
    v.idRevisi = budget.isRevisi;
    // The hundreds of isRevisi count revisions, so 100 or 203 marks a revision while 5, a shift
    // only, does not; idRevisi keeps the raw number either way.
    v.isRevisi = budget.isRevisi > 99;
    return v;
}

void applyItemInput(Database& db, unsigned bentukPendidikan, ItemEntryValues& v, const ItemInput& in)
{
    // What the dialog would have switched off is not refused here: the item's write refuses it (ItemEntryLocks),
    // and tolip-cli asks the same rule before it validates.
    bool codesChanged = false;
    // An activity equal to the current one is not looked up, so ref_kode, the sequence number and
    // the description stay as they are.
    if (in.activity && *in.activity != v.id_ref_kode) {
        const QList<ActivityChoice> list =
            activityChoices(db, int(bentukPendidikan), v.idRefSumberDana, v.budgetYear, jenisKinerja(db));
        const auto it = findChoice(list, [&](const ActivityChoice& a) { return a.idRefKode == *in.activity; });
        if (it == list.cend())
            refuse(QStringLiteral("Kegiatan %1 tidak ada dalam daftar kegiatan sumber dana ini.").arg(*in.activity));
        v.id_ref_kode = it->idRefKode;
        v.ref_kode = it->kode;
        codesChanged = true;
    }
    if (in.account && *in.account != v.ref_rekening) {
        const QList<AccountChoice> list = accountChoices(db);
        const auto it = findChoice(list, [&](const AccountChoice& a) { return a.kodeRekening == *in.account; });
        if (it == list.cend())
            refuse(QStringLiteral("Kode rekening %1 tidak ada atau sudah tidak berlaku.").arg(*in.account));
        v.ref_rekening = it->kodeRekening;
        codesChanged = true;
    }
    // The sequence number is recomputed only once both codes are set; a new item given only an
    // account keeps its urutan until the activity arrives.
    if (codesChanged) {
        if (!v.id_ref_kode.isEmpty() && !v.ref_rekening.isEmpty())
            v.urutan = nextUrutan(db, v.idAnggaran, v.id_ref_kode, v.ref_rekening);
        // a description chosen for the old codes goes with them, and so do its price limits
        if (!v.id_barang.isEmpty() || !v.ptkID.isEmpty()) {
            v.description.clear();
            v.id_barang.clear();
            v.ptkID.clear();
            v.hargaBarang = v.batasAtas = v.batasBawah = Money();
        }
    }
    // Any kind other than trNone forces the staff list whatever the account; otherwise the mode
    // comes from the account and how many goods it lists.
    const TTypeRekGTK kind = v.kind();
    v.descriptionMode = kind != TTypeRekGTK::trNone
                            ? DescriptionMode::TeacherList
                            : descriptionMode(kind, v.ref_rekening, goodsCountOfAccount(db, v.ref_rekening));

    // Each mode takes its description only one way; giving another field at all, even an empty
    // one, is refused before anything in this mode is applied.
    switch (v.descriptionMode) {
    case DescriptionMode::TeacherList:
        if (in.goods || in.description)
            refuse(QStringLiteral("Uraian rincian ini dipilih dari daftar pegawai: berikan ptk_id."));
        if (in.staff) {
            const QList<TeacherChoice> list = teacherChoices(db, kind);
            const auto it = findChoice(list, [&](const TeacherChoice& t) { return t.ptkId == *in.staff; });
            if (it == list.cend())
                refuse(QStringLiteral("Pegawai %1 tidak ada dalam daftar pegawai kegiatan ini.").arg(*in.staff));
            applyTeacherChoice(v, *it);
        }
        break;
    case DescriptionMode::GoodsList:
        if (in.staff || in.description)
            refuse(QStringLiteral("Uraian rincian ini dipilih dari daftar barang: berikan id_barang."));
        if (in.goods) {
            const QList<GoodsChoice> list = goodsChoices(db, v.ref_rekening);
            const auto it = findChoice(list, [&](const GoodsChoice& g) { return g.idBarang == *in.goods; });
            if (it == list.cend())
                refuse(QStringLiteral("Barang %1 tidak ada dalam daftar barang rekening %2.")
                           .arg(*in.goods, v.ref_rekening));
            applyGoodsChoice(v, *it);
        }
        break;
    case DescriptionMode::FreeText:
        if (in.goods || in.staff)
            refuse(QStringLiteral("Rekening %1 tidak memakai daftar barang: uraian diisi sebagai teks.")
                       .arg(v.ref_rekening));
        if (in.description)
            v.description = *in.description;
        break;
    }

    if (in.unit)
        v.satuan = *in.unit;
    if (in.factorUnits)
        v.s = *in.factorUnits;
    if (in.unitPrice)
        v.unitPrice = *in.unitPrice;
    // The month map replaces all twelve months: a month absent from it is unchecked with zero
    // factors, so {3: {2,1,0,0}} leaves March as the only checked month.
    if (in.months) {
        for (int m = 1; m <= 12; ++m) {
            ItemMonth& month = v.months[m - 1];
            const bool checked = in.months->contains(m);
            // An absent month yields four zero factors, which pass the range check and are then
            // discarded because the month is unchecked.
            const std::array<qint64, 4> factors = in.months->value(m, std::array<qint64, 4>{});
            for (const qint64 f : factors)
                if (f < 0 || f > 99999)
                    refuse(QStringLiteral("Faktor volume bulan %1 harus 0 sampai 99999.").arg(m));
            month.checked = checked;
            month.v = checked ? factors : std::array<qint64, 4>{};
        }
    }
    // setGunakanSisa runs only on an actual change, so repeating the current setting does nothing.
    if (in.useRemainder && *in.useRemainder != v.isUseSisa)
        setGunakanSisa(v, *in.useRemainder);
}
