/*
 * Checks and writes a budget item planned by quarters. Totals come from each quarter's factors and
 * unit price. checkQuarterItem runs its checks in a fixed order and returns the first failure, or
 * one quarter's whole list, so the window can show it, focus a field or ask a question, then call
 * again with the matching accepted flag. QuarterItemEntryService reads an item through the monthly
 * ItemEntryService and adds its quarter rows, realised amounts and the room left in the budget. It
 * writes the item row, the remainder, the periods and the staff link in one write transaction
 * after the lock check.
 */
#include "budget/QuarterItemEntry.h"

#include "budget/ItemEntryLocks.h"
#include "budget/QuarterPlan.h"
#include "core/Clock.h"
#include "core/IndonesianFormat.h"
#include "core/TolipError.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/Transaction.h"

#include <QStringList>

#include <utility>

namespace {

using Failure = ItemCheckFailure;

// The check is stored as its int value so callers can tell which rule fired; focus, month and list
// keep ItemCheckFailure's defaults unless the caller sets them.
Failure failure(QuarterCheck check, Failure::Kind kind, const QString& caption, const QString& title,
                const QString& text)
{
    Failure f;
    f.check = static_cast<int>(check);
    f.kind = kind;
    f.caption = caption;
    f.title = title;
    f.text = text;
    return f;
}

Failure warning(QuarterCheck check, const QString& title, const QString& text)
{
    return failure(check, Failure::Kind::Warning, ValidationCaption, title, text);
}

// The price limits of the checked quarters, the first broken one.
std::optional<Failure> priceLimitFailure(const QuarterItemValues& values)
{
    // When the price box is disabled, no limit is enforced. Checked quarters are tested from 1 to
    // 4 and the first breach is returned, the upper limit before the lower. A zero limit means no
    // limit, and a zero price is left to checkQuarter: with batasBawah 5,000, a price of 0 passes
    // here but 3,000 fails.
    if (!values.priceEnabled)
        return std::nullopt;
    for (int q = 1; q <= 4; ++q) {
        const ItemQuarter& quarter = values.quarters[q - 1];
        if (!quarter.checked)
            continue;
        QString text;
        if (values.batasAtas > Money() && quarter.unitPrice > values.batasAtas)
            text = QStringLiteral("Harga satuan ") + quarterName(q) +
                   QStringLiteral(" tidak dapat melebihi batas atas (") + rupiahLabel(values.batasAtas) +
                   QLatin1Char(')');
        else if (values.batasBawah > Money() && quarter.unitPrice < values.batasBawah && !quarter.unitPrice.isZero())
            text = QStringLiteral("Harga satuan ") + quarterName(q) +
                   QStringLiteral(" tidak dapat kurang dari batas bawah (") + rupiahLabel(values.batasBawah) +
                   QLatin1Char(')');
        if (text.isEmpty())
            continue;
        Failure f = warning(QuarterCheck::PriceLimit, QStringLiteral("Validasi Harga Satuan ") + quarterName(q), text);
        f.focus = Failure::Focus::UnitPrice;
        f.month = q;
        return f;
    }
    return std::nullopt;
}

std::optional<Failure> ceilingFailure(const QuarterItemValues& values, const QuarterItemTotals& t,
                                      bool fundWarningAccepted)
{
    const int source = values.idRefSumberDana;
    // The room left is the ceiling less what other items plan over all quarters. A ceiling of
    // 100,000,000 with others at 60,000,000 leaves 40,000,000, so an item totalling 45,000,000 is
    // over.
    const Money remaining = values.room.ceiling - values.room.othersTotal();
    const QString overRemaining = QStringLiteral("Penggunaan anggaran total lebih besar dari sisa anggaran (Rp. ") +
                                  remaining.toDisplay() + QStringLiteral(") !!!");
    if (source == 1 || source == 3 || source == 5 || source == 11 || source == 12) {
        // Where quarter shares apply, each quarter is limited to its share of the ceiling less the
        // other items' plans in that quarter, and the whole-year comparison below is not made.
        if (quarterSharesApply(source, values.budgetYear)) {
            const std::array<Money, 4> shares = quarterShares(values.room.ceiling);
            for (int q = 1; q <= 4; ++q) {
                const Money limit = shares[q - 1] - values.room.others[q - 1];
                // a quarter this item does not plan is not its concern, even when others overran it
                if (t.totalTr[q - 1].isZero() || t.totalTr[q - 1] <= limit)
                    continue;
                Failure f = warning(QuarterCheck::QuarterShare, QStringLiteral("Validasi Anggaran"),
                                    QStringLiteral("Penggunaan anggaran triwulan %1 lebih besar dari batas maksimal "
                                                   "(Rp. %2) !!!")
                                        .arg(q)
                                        .arg(limit.toDisplay()));
                f.month = q;
                return f;
            }
            return std::nullopt;
        }
        // Only a positive remainder is compared for these sources. A revision gets a question that
        // passes once the caller sets fundWarningAccepted; an item outside a revision gets a plain
        // warning.
        if (remaining > Money() && remaining < t.tempTotal) {
            if (values.idRevisi > 0) {
                if (fundWarningAccepted)
                    return std::nullopt;
                Failure f = failure(QuarterCheck::Ceiling, Failure::Kind::Warning, QStringLiteral("Peringatan Dana"),
                                    QStringLiteral("Validasi Anggaran"),
                                    QStringLiteral("Penggunaan anggaran lebih besar dari batas maksimal (Rp. ") +
                                        remaining.toDisplay() + QStringLiteral(") !\r\rApakah akan dilanjut ?"));
                f.question = true;
                return f;
            }
            return warning(QuarterCheck::Ceiling, QStringLiteral("Validasi Anggaran"), overRemaining);
        }
        return std::nullopt;
    }
    // Sources 33 to 35 compare even against a zero or negative remainder; every other source has
    // no ceiling check.
    if (source >= 33 && source <= 35 && t.tempTotal > remaining)
        return warning(QuarterCheck::Ceiling, QStringLiteral("Validasi Anggaran"), overRemaining);
    return std::nullopt;
}

} // namespace

TTypeRekGTK quarterTypeRekGTK(const QString& refKode, int fundSource, int budgetYear)
{
    // Staff kinds exist only from 2020 and for sources 1 and 33. The activity code must equal one
    // of the four exactly, trailing dot included.
    if (budgetYear < 2020 || (fundSource != 1 && fundSource != 33))
        return TTypeRekGTK::trNone;
    if (refKode == QLatin1String("07.12.01."))
        return TTypeRekGTK::trGuru;
    if (refKode == QLatin1String("07.12.02."))
        return TTypeRekGTK::trTenagaAdm;
    if (refKode == QLatin1String("07.12.03."))
        return TTypeRekGTK::trPerpus;
    if (refKode == QLatin1String("07.12.04."))
        return TTypeRekGTK::trPenjaga;
    return TTypeRekGTK::trNone;
}

// Staff activities choose from the teacher list, and an account under 5.2.3. with no goods takes
// free text. Everything else picks from goods.
DescriptionMode quarterDescriptionMode(TTypeRekGTK kind, const QString& account, qint64 goodsOfAccount)
{
    if (kind != TTypeRekGTK::trNone)
        return DescriptionMode::TeacherList;
    if (goodsOfAccount == 0 && account.startsWith(QLatin1String("5.2.3.")))
        return DescriptionMode::FreeText;
    return DescriptionMode::GoodsList;
}

Money QuarterBudgetRoom::othersTotal() const
{
    Money total;
    for (const Money& m : others)
        total += m;
    return total;
}

QString quarterName(int quarter)
{
    return QStringLiteral("Triwulan ") + QString::number(quarter);
}

// Gives the text of the quarter factors: quarter 1 with v {2, 3, 0, 0} and units "orang", "bulan"
// gives "Tr1: (2 orang X 3 bulan)", and later quarters follow after a comma. Unchecked quarters,
// quarters without positive volume and zero factors are left out, and an empty unit drops its
// space.
QString quarterSummary(const std::array<ItemQuarter, 4>& quarters)
{
    QString summary;
    for (int q = 0; q < 4; ++q) {
        const ItemQuarter& quarter = quarters[q];
        if (!quarter.checked || monthVolume(quarter.v) <= 0)
            continue;
        QStringList factors;
        for (int i = 0; i < 4; ++i) {
            if (quarter.v[i] == 0)
                continue;
            const QString unit = quarter.s[i].trimmed();
            factors << QString::number(quarter.v[i]) + (unit.isEmpty() ? QString() : QStringLiteral(" ") + unit);
        }
        summary += (summary.isEmpty() ? QString() : QStringLiteral(",")) + QStringLiteral("Tr%1: (").arg(q + 1) +
                   factors.join(QStringLiteral(" X ")) + QLatin1Char(')');
    }
    return summary;
}

QuarterItemTotals quarterItemTotals(const QuarterItemValues& values)
{
    QuarterItemTotals t;
    // Header factors add up over checked quarters only, and a quarter gets a volume only when
    // checked. Its total is its own unit price times that volume, and its label shows zero when it
    // has no volume.
    for (int q = 0; q < 4; ++q) {
        const ItemQuarter& quarter = values.quarters[q];
        if (quarter.checked) {
            for (int i = 0; i < 4; ++i)
                t.headerV[i] += quarter.v[i];
            t.volTr[q] = monthVolume(quarter.v);
        }
        t.totalTr[q] = quarter.unitPrice * t.volTr[q];
        t.tempTotal += t.totalTr[q];
        t.tempVol += t.volTr[q];
        t.quarterLabels[q] = rupiahLabel(t.volTr[q] > 0 ? t.totalTr[q] : Money());
    }
    finishItemTotals(values, t);
    return t;
}

bool quarterGunakanSisaOffered(const QuarterItemValues& values, const QuarterItemTotals& totals)
{
    return remainderOffered(values, totals);
}

bool quarterFullyRealised(const QuarterItemValues& values, const QuarterItemTotals& totals)
{
    return realisedInFull(values, totals);
}

// Using the remainder is refused once quarter 4 is planned; quarters 1 to 3 alone do not block it.
std::optional<ItemCheckFailure> gunakanSisaRefusal(const QuarterItemValues& values)
{
    if (!values.quarters[3].checked)
        return std::nullopt;
    Failure f;
    f.kind = Failure::Kind::Error;
    f.caption = QStringLiteral("Error Pengurangan");
    f.title = QStringLiteral("Tidak dapat menggunakan sisa");
    f.text = QStringLiteral("Karena triwulan 4 sudah di anggarkan");
    return f;
}

void setQuarterGunakanSisa(QuarterItemValues& values, bool checked)
{
    // Both fields are cleared first, so unchecking leaves no old amount. When checked, the
    // remainder is the item's total less what is realised: 5,000,000 − 3,200,000 = 1,800,000.
    values.isUseSisa = false;
    values.tempHargaGunakanSisa = Money();
    if (checked) {
        values.tempHargaGunakanSisa = quarterItemTotals(values).tempTotal - values.tempPenggunaan;
        values.isUseSisa = true;
    }
}

// Unlike checkQuarterItem, this collects every failure of the quarter. A quarter number outside 1
// to 4, or an unchecked quarter, gives an empty list.
QList<ItemCheckFailure> checkQuarter(const QuarterItemValues& values, int quarter)
{
    QList<ItemCheckFailure> failures;
    if (quarter < 1 || quarter > 4)
        return failures;
    const ItemQuarter& q = values.quarters[quarter - 1];
    if (!q.checked)
        return failures;
    const QString name = quarterName(quarter);
    // the misspelt "Triwuan" is the program's own text
    const QString realisedName = QStringLiteral("Triwuan ") + QString::number(quarter);
    auto add = [&](const QString& title, const QString& text, Failure::Focus focus) {
        Failure f = warning(QuarterCheck::Quarter, title, text);
        f.focus = focus;
        f.month = quarter;
        failures.append(f);
    };
    if (q.v[0] == 0)
        add(QStringLiteral("Validasi Volume ") + name,
            QStringLiteral("Volume ") + name + QStringLiteral(" belum diisi !!!"), Failure::Focus::MonthV1);
    if (q.unitPrice.isZero())
        add(QStringLiteral("Validasi Harga Satuan ") + name,
            QStringLiteral("Harga Satuan ") + name + QStringLiteral(" belum diisi !!!"), Failure::Focus::UnitPrice);
    // These checks run only when the quarter has both realised and unrealised volume. The product
    // of the factors may not fall below the realised volume, nor its amount below the realised
    // amount: 10 realised against a product of 6 fails.
    if (q.sisaVol != 0 && q.pakaiVol != 0) {
        const qint64 volume = factorProduct(q.v);
        if (volume < q.pakaiVol)
            add(QStringLiteral("Validasi Realisasi ") + name,
                QStringLiteral("Sudah melakukan realisasi volume ") + realisedName +
                    QStringLiteral(" tidak dapat kurang dari :") + IndonesianFormat::formatThousands(q.pakaiVol),
                Failure::Focus::MonthV1);
        if (q.unitPrice * volume < q.pakaiJum)
            add(QStringLiteral("Validasi Realisasi ") + name,
                QStringLiteral("Sudah melakukan realisasi ") + realisedName +
                    QStringLiteral(" tidak dapat kurang dari :") + q.pakaiJum.toDisplay(),
                Failure::Focus::MonthV1);
    }
    return failures;
}

// The checks run in a fixed order and the first failure ends the run. The two questions are
// skipped once the caller passes the matching accepted flag after the user agreed, and an empty
// list means the item may be written.
QList<ItemCheckFailure> checkQuarterItem(const QuarterItemValues& values, bool volumeOverTotalAccepted,
                                         bool fundWarningAccepted)
{
    const QuarterItemTotals t = quarterItemTotals(values);
    const TTypeRekGTK kind = values.kind();
    const bool fromList = values.descriptionMode != DescriptionMode::FreeText;
    bool anyChecked = false;
    bool checkedAndOpen = false;
    for (const ItemQuarter& q : values.quarters) {
        anyChecked = anyChecked || q.checked;
        checkedAndOpen = checkedAndOpen || (q.checked && q.panelEnabled);
    }

    if (const std::optional<Failure> price = priceLimitFailure(values))
        return {*price};
    // A teacher who is no longer registered blocks saving only while some checked quarter is still
    // open for editing.
    if (values.isPTKDelete && checkedAndOpen)
        return {failure(QuarterCheck::TeacherGone, Failure::Kind::Error,
                        QStringLiteral("Uraian Kegiatan telah berubah"), QStringLiteral("Guru sudah tidak terdaftar"),
                        QStringLiteral("Guru ini sudah tidak terdaftar sebagai Guru Honor pada Kelimpo Satuan "
                                       "Pendidikan\rSilahkan hilangkan pilihan bulan yang belum direalisasikan"))};
    // The volume cap applies only to new items, so an edited item may keep a larger volume.
    if (!values.isEdit && t.tempVol > NewItemVolumeLimit)
        return {failure(QuarterCheck::VolumeCap, Failure::Kind::Error, ValidationCaption,
                        QStringLiteral("Validasi Volume"), QStringLiteral("Volume melebihi batas atas, 99.999"))};
    // The volume, read as rupiah, is compared with the total: a volume of 5,000 against a total of
    // 4,000 rupiah raises the question.
    if (!volumeOverTotalAccepted && Money::fromRupiah(t.tempVol) > t.tempTotal) {
        Failure f = warning(QuarterCheck::VolumeOverTotal, QStringLiteral("Validasi Volume dan Harga"),
                            QStringLiteral("Volume lebih besar dari total harga \rApakah akan dilanjutkan ?"));
        f.question = true;
        return {f};
    }
    // rerunDescriptionMode and openList let the window reopen the goods list at the description.
    // This applies only when the description comes from a list and can be edited.
    if (fromList && values.id_barang.isEmpty() && kind == TTypeRekGTK::trNone && values.descriptionEnabled) {
        Failure f = failure(QuarterCheck::GoodsNotChosen, Failure::Kind::Error, ErrorValidationCaption,
                            QStringLiteral("Pilihan barang tidak benar"),
                            QStringLiteral("Barang belum dipilih dengan benar, silahkan pilih barang"));
        f.focus = Failure::Focus::Description;
        f.rerunDescriptionMode = true;
        f.openList = Failure::OpenList::Goods;
        return {f};
    }
    if (fromList && values.ptkID.isEmpty() && kind != TTypeRekGTK::trNone && values.descriptionEnabled) {
        Failure f = failure(QuarterCheck::TeacherNotChosen, Failure::Kind::Error, ErrorValidationCaption,
                            QStringLiteral("Pilihan Guru tidak benar"),
                            QStringLiteral("Guru belum dipilih dengan benar, silahkan pilih guru"));
        f.focus = Failure::Focus::Description;
        f.rerunDescriptionMode = true;
        f.openList = Failure::OpenList::Teacher;
        return {f};
    }
    if (values.id_ref_kode.isEmpty()) {
        Failure f = warning(QuarterCheck::Activity, QStringLiteral("Validasi Kode Kegiatan"),
                            QStringLiteral("Kode Kegiatan belum dipilih !!!"));
        f.openList = Failure::OpenList::Activity;
        return {f};
    }
    if (values.ref_rekening.isEmpty()) {
        Failure f = warning(QuarterCheck::Account, QStringLiteral("Validasi Kode Rekening"),
                            QStringLiteral("Kode Rekening belum dipilih !!!"));
        f.openList = Failure::OpenList::Account;
        return {f};
    }
    if (values.description.trimmed().isEmpty()) {
        Failure f = warning(QuarterCheck::Description, QStringLiteral("Validasi Uraian"),
                            QStringLiteral("Uraian Kegiatan belum diisi !!!"));
        f.focus = Failure::Focus::Description;
        if (fromList && values.descriptionEnabled)
            f.openList = kind == TTypeRekGTK::trNone ? Failure::OpenList::Goods : Failure::OpenList::Teacher;
        return {f};
    }
    // In a revision an item may have no volume, and the quarter-chosen check below also skips
    // revisions.
    if (!values.isRevisi && t.tempVol == 0) {
        Failure f = warning(QuarterCheck::VolumeEmpty, QStringLiteral("Validasi Volume"),
                            QStringLiteral("Volume belum diisi !!!"));
        f.focus = Failure::Focus::HeaderV1;
        return {f};
    }
    if (values.satuan.trimmed().isEmpty()) {
        Failure f = warning(QuarterCheck::Unit, QStringLiteral("Validasi Satuan Item"),
                            QStringLiteral("Satuan Item belum diisi !!!"));
        f.focus = Failure::Focus::Unit;
        return {f};
    }
    if (!values.isRevisi && !anyChecked) {
        Failure f = warning(QuarterCheck::NoQuarter, QStringLiteral("Validasi Pilihan Triwulan"),
                            QStringLiteral("Triwulan belum dipilih !!!"));
        f.focus = Failure::Focus::UnitPrice;
        return {f};
    }
    // Quarters are checked from 1 to 4, and the first quarter with any failure returns all of its
    // failures.
    for (int q = 1; q <= 4; ++q) {
        const QList<ItemCheckFailure> quarter = checkQuarter(values, q);
        if (!quarter.isEmpty())
            return quarter;
    }
    if (const std::optional<Failure> ceiling = ceilingFailure(values, t, fundWarningAccepted))
        return {*ceiling};
    // A revision may not plan less than is already realised, in amount or in volume.
    if (values.idRevisi > 0) {
        if (t.tempTotal < values.tempPenggunaan)
            return {failure(QuarterCheck::Realised, Failure::Kind::Error, ValidationCaption,
                            QStringLiteral("Validasi Realisasi"),
                            QStringLiteral("Anggaran tidak dapat kurang dari yang di SPJ kan (Rp. ") +
                                values.tempPenggunaan.toDisplay() + QStringLiteral(") !!!"))};
        if (t.tempVol < values.tempVolPenggunaan)
            return {failure(QuarterCheck::Realised, Failure::Kind::Error, ValidationCaption,
                            QStringLiteral("Validasi Realisasi"),
                            QStringLiteral("Volume tidak dapat dikurangi dari yang sudah digunakan (") +
                                IndonesianFormat::formatThousands(values.tempVolPenggunaan) + QStringLiteral(") !!!"))};
    }
    return {};
}

QuarterItemEntryService::QuarterItemEntryService(Database& db, WorkPaperSession session)
    : m_db(db), m_session(std::move(session))
{
}

// The ceiling is the budget row's jumlah, or zero when that row is missing. The others' amounts
// are summed per quarter over every plan period row except exceptItem's, ignoring periods that map
// to no quarter.
QuarterBudgetRoom QuarterItemEntryService::budgetRoom(const QString& idAnggaran, const QString& exceptItem)
{
    QuarterBudgetRoom room;
    Statement ceiling(m_db, QStringLiteral("select jumlah from anggaran where id_anggaran=?1"));
    ceiling.bind(1, idAnggaran);
    if (ceiling.step())
        room.ceiling = ceiling.money(0);
    for (const PlanPeriodRow& row : planPeriodRows(m_db, idAnggaran)) {
        const int quarter = quarterOfPeriod(row.period);
        if (quarter != 0 && row.item != exceptItem)
            room.others[quarter - 1] += row.jumlah;
    }
    return room;
}

std::optional<QuarterItemValues> QuarterItemEntryService::loadItem(const QString& idRapbs)
{
    // The item's own columns, goods limits and teacher link are read as for the monthly dialog; its months are
    // none, its quarters are read here.
    const std::optional<ItemEntryValues> item = ItemEntryService(m_db, m_session).loadItem(idRapbs);
    if (!item)
        return std::nullopt;
    QuarterItemValues v;
    v.budgetYear = item->budgetYear;
    v.idAnggaran = item->idAnggaran;
    v.idRefSumberDana = item->idRefSumberDana;
    v.id_ref_kode = item->id_ref_kode;
    v.ref_kode = item->ref_kode;
    v.ref_rekening = item->ref_rekening;
    v.id_barang = item->id_barang;
    v.ptkID = item->ptkID;
    v.urutan = item->urutan;
    v.description = item->description;
    v.descriptionEnabled = item->descriptionEnabled;
    v.priceEnabled = item->priceEnabled;
    v.satuan = item->satuan;
    v.keterangan = item->keterangan;
    v.isEdit = true;
    v.isRevisi = item->isRevisi;
    v.idRevisi = item->idRevisi;
    v.isInsertNew = item->isInsertNew;
    v.isPTKDelete = item->isPTKDelete;
    v.hargaBarang = item->hargaBarang;
    v.batasAtas = item->batasAtas;
    v.batasBawah = item->batasBawah;
    v.descriptionMode = quarterDescriptionMode(v.kind(), v.ref_rekening, goodsCountOfAccount(m_db, v.ref_rekening));
    if (v.ptkID.isEmpty() && v.kind() != TTypeRekGTK::trNone) {
        // the monthly reading knows only teachers; staff of the other kinds are linked the same way
        Statement link(m_db, QStringLiteral("select ptk_id from rapbs_ptk where id_rapbs=?1 order by rowid limit 1"));
        link.bind(1, idRapbs);
        if (link.step())
            v.ptkID = link.text(0);
    }

    for (int q = 0; q < 4; ++q) {
        ItemQuarter& quarter = v.quarters[q];
        // an unplanned quarter starts from the item's price and units
        quarter.unitPrice = item->unitPrice;
        quarter.s = item->s;
        // Each quarter's stored period row is read by its number, 1 to 4. Only a quarter with a
        // row becomes checked, and that row's factors, units and price replace the defaults.
        const std::optional<ItemPeriodLoad> row = loadItemPeriod(m_db, idRapbs, q + 1);
        if (!row)
            continue;
        quarter.checked = true;
        quarter.idRapbsPeriode = row->id;
        quarter.v = row->v;
        quarter.s = row->s;
        quarter.unitPrice = row->hargaSatuan;
        quarter.pakaiVol = row->pakaiVol;
        quarter.pakaiJum = row->pakaiJum;
        // What remains is planned minus realised: a volume of 10 with 4 realised leaves 6.
        quarter.sisaVol = row->volume - quarter.pakaiVol;
        quarter.sisaJum = row->jumlah - quarter.pakaiJum;
        // A single period that differs from its source marks the whole item as re-edited.
        if (row->differsFromSource)
            v.isReEdit = true;
        // In a revision, a quarter already planned stays editable only while it has unrealised
        // volume; otherwise the quarter is open.
        quarter.panelEnabled = !(v.idRevisi > 0 && row->volume > 0) || quarter.sisaVol > 0;
        // A quarter is highlighted unless idRevisi is below 100 and volume remains unrealised.
        quarter.highlighted = !(v.idRevisi < 100 && quarter.sisaVol > 0);
        v.tempPenggunaan += quarter.pakaiJum;
        v.tempVolPenggunaan += quarter.pakaiVol;
    }
    // A stored remainder for the remainder period marks the item as using it and brings its
    // amount.
    if (const std::optional<Money> remainder = loadReleasedRemainder(m_db, idRapbs, QuarterRemainderPeriod)) {
        v.isUseSisa = true;
        v.tempHargaGunakanSisa = *remainder;
    }
    // The room leaves this item out, so its own amounts are not counted against it.
    v.room = budgetRoom(v.idAnggaran, idRapbs);
    return v;
}

void QuarterItemEntryService::writeNewItem(const QString& idRapbs, const QuarterItemValues& values)
{
    writeItem(idRapbs, values, true);
}

void QuarterItemEntryService::writeEditedItem(const QString& idRapbs, const QuarterItemValues& values)
{
    writeItem(idRapbs, values, false);
}

void QuarterItemEntryService::writeItem(const QString& idRapbs, const QuarterItemValues& values, bool insert)
{
    const QuarterItemTotals totals = quarterItemTotals(values);
    const QString now = Clock::nowText();
    // The item row has one unit price and one set of factor units: those of its first checked quarter.
    const ItemQuarter* first = &values.quarters[0];
    for (const ItemQuarter& q : values.quarters) {
        if (q.checked) {
            first = &q;
            break;
        }
    }
    ItemRowWrite row;
    row.idAnggaran = values.idAnggaran;
    row.idRefKode = values.id_ref_kode;
    row.kodeRekening = values.ref_rekening;
    row.idBarang = values.id_barang;
    row.urutan = values.urutan;
    row.uraian = itemUraian(values.description, quarterSummary(values.quarters));
    row.uraianText = values.description;
    row.volume = totals.tempVol;
    row.satuan = unitCode(values.satuan);
    row.hargaSatuan = first->unitPrice;
    row.jumlah = totals.tempTotal;
    row.v = totals.headerV;
    row.s = first->s;
    // A new item is written with an empty note; an edited one keeps its note, adjusted for the
    // use-remainder flag.
    row.keterangan = insert ? QString() : keteranganWithUseSisa(values.keterangan, values.isUseSisa);
    QList<ItemPeriodWrite> periods;
    // All four quarters are passed, checked or not, with their volume and total taken from the
    // totals.
    for (int q = 0; q < 4; ++q) {
        const ItemQuarter& quarter = values.quarters[q];
        periods.append({q + 1, quarter.checked, totals.volTr[q], values.satuan, quarter.unitPrice, totals.totalTr[q],
                        quarter.v, quarter.s});
    }

    WriteTransaction work(m_db, insert ? "quarter_item_new" : "quarter_item_edit");
    // the plan's locks, read under the write lock: the budget row's state and what the item as stored allows
    std::optional<QuarterItemValues> stored;
    if (!insert) {
        stored = loadItem(idRapbs);
        // An edit of an item that is no longer stored throws before any write, so commit is never
        // reached.
        if (!stored)
            throw TolipError(QStringLiteral("while writing item %1: the item is not there").arg(idRapbs));
    }
    // The lock check comes before every write. The writes then follow in order: item row,
    // remainder on edits only, periods, staff link, then commit.
    refuseLockedItemWrite(m_db, m_session.budgetYear, stored, values);
    writeItemRow(m_db, m_session, idRapbs, row, insert, now);
    if (!insert)
        writeReleasedRemainder(m_db, idRapbs, QuarterRemainderPeriod, values.isUseSisa, values.tempHargaGunakanSisa,
                               values.satuan, first->s, now);
    writeItemPeriods(m_db, idRapbs, periods, now);
    writeItemTeacherLink(m_db, idRapbs, values.ptkID, m_session.budgetYear, now);
    work.commit();
}
