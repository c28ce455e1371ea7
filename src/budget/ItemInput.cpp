#include "budget/ItemInput.h"

#include <algorithm>

namespace {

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
    v.isRevisi = budget.isRevisi > 99;
    return v;
}

void applyItemInput(Database& db, unsigned bentukPendidikan, ItemEntryValues& v, const ItemInput& in)
{
    const bool codesLocked = v.isEdit && (v.isRevisi || !v.descriptionEnabled);
    bool codesChanged = false;
    if (in.activity && *in.activity != v.id_ref_kode) {
        if (codesLocked)
            refuse(QStringLiteral("Kegiatan rincian ini tidak dapat diubah."));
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
        if (codesLocked)
            refuse(QStringLiteral("Kode rekening rincian ini tidak dapat diubah."));
        const QList<AccountChoice> list = accountChoices(db);
        const auto it = findChoice(list, [&](const AccountChoice& a) { return a.kodeRekening == *in.account; });
        if (it == list.cend())
            refuse(QStringLiteral("Kode rekening %1 tidak ada atau sudah tidak berlaku.").arg(*in.account));
        v.ref_rekening = it->kodeRekening;
        codesChanged = true;
    }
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
    const TTypeRekGTK kind = v.kind();
    v.descriptionMode = kind != TTypeRekGTK::trNone
                            ? DescriptionMode::TeacherList
                            : descriptionMode(kind, v.ref_rekening, goodsCountOfAccount(db, v.ref_rekening));

    const bool descriptionLocked = !v.descriptionEnabled || fullyRealised(v, itemTotals(v));
    if ((in.goods || in.staff || in.description) && descriptionLocked)
        refuse(QStringLiteral("Uraian rincian ini tidak dapat diubah."));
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
    if (in.unitPrice && *in.unitPrice != v.unitPrice) {
        if (!v.priceEnabled)
            refuse(QStringLiteral("Harga satuan rincian ini tidak dapat diubah."));
        v.unitPrice = *in.unitPrice;
    }
    if (in.months) {
        for (int m = 1; m <= 12; ++m) {
            ItemMonth& month = v.months[m - 1];
            const bool checked = in.months->contains(m);
            const std::array<qint64, 4> factors = in.months->value(m, std::array<qint64, 4>{});
            if ((checked != month.checked || (checked && factors != month.v)) && !month.panelEnabled)
                refuse(QStringLiteral("Bulan %1 sudah direalisasikan dan tidak dapat diubah.").arg(m));
            for (const qint64 f : factors)
                if (f < 0 || f > 99999)
                    refuse(QStringLiteral("Faktor volume bulan %1 harus 0 sampai 99999.").arg(m));
            month.checked = checked;
            month.v = checked ? factors : std::array<qint64, 4>{};
        }
    }
    if (in.useRemainder && *in.useRemainder != v.isUseSisa) {
        if (v.isUseSisa || !gunakanSisaOffered(v, itemTotals(v)))
            refuse(QStringLiteral("\"Gunakan Sisa\" tidak tersedia untuk rincian ini."));
        setGunakanSisa(v, *in.useRemainder);
    }
}
