/*
 * Holds the rules and storage of one spending item (a rapbs row) with its twelve month rows
 * (periods 81 to 92), its released-remainder row and its teacher link. The pure functions derive
 * month volumes, totals, labels and the stored text from an ItemEntryValues, and checkItem applies
 * the entry rules in a fixed order. The choice queries read the lists a form offers: activities,
 * accounts, goods and teachers. ItemEntryService::loadItem builds the values from the rapbs,
 * rapbs_periode, kas_umum, ref_acuan_barang and ptk tables. writeItem recomputes the totals and,
 * inside one write transaction, re-reads the stored item, lets refuseLockedItemWrite refuse the
 * write, then writes the row, the remainder, the months and the teacher link before it commits.
 */
#include "budget/ItemEntry.h"

#include "budget/ItemEntryLocks.h"
#include "budget/SpendingPlan.h"
#include "core/Refusal.h"

#include "core/Clock.h"
#include "core/Ids.h"
#include "core/IndonesianFormat.h"
#include "core/TolipError.h"
#include "db/AppConfig.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/Transaction.h"

#include <QStringList>

#include <utility>

namespace {

// Compared for equality with the item's activity code; only together with fund source 1 or 33 does
// it mark an honorary-teacher item.
const QString HonorTeacherActivity = QStringLiteral("07.12.01.");
// The period of the released remainder; December shares it, so month rows are told apart by v1 = -1.
constexpr int RemainderPeriod = 92;

using Failure = ItemCheckFailure;

// Only these five fields are set; focus, month, openList, question and rerunDescriptionMode keep
// the defaults of ItemCheckFailure.
Failure failure(int check, Failure::Kind kind, const QString& caption, const QString& title, const QString& text)
{
    Failure f;
    f.check = check;
    f.kind = kind;
    f.caption = caption;
    f.title = title;
    f.text = text;
    return f;
}

// Every warning carries ValidationCaption, while errors pass their own caption to failure.
Failure warning(int check, const QString& title, const QString& text)
{
    return failure(check, Failure::Kind::Warning, ValidationCaption, title, text);
}

// An empty text is stored as SQL NULL, so an item without goods keeps id_barang null rather than
// an empty string.
void bindTextOrNull(Statement& st, int index, const QString& value)
{
    if (value.isEmpty())
        st.bindNull(index);
    else
        st.bind(index, value);
}

} // namespace

QString rupiahLabel(const Money& amount)
{
    return QStringLiteral("Rp. ") + amount.toDisplay();
}

// Returns only trGuru or trNone; the other staff kinds that teacherChoices accepts never come from
// here. Code "07.12.01." with fund 33 gives trGuru, and the same code with fund 3 gives trNone.
TTypeRekGTK getTypeRekGTK(const QString& refKode, int fundSource)
{
    if (refKode == HonorTeacherActivity && (fundSource == 1 || fundSource == 33))
        return TTypeRekGTK::trGuru;
    return TTypeRekGTK::trNone;
}

// A teacher kind always lists teachers; an account starting "5.2." with no goods of its own takes
// free text; any other account lists goods, and goodsChoices then falls back to the general goods
// when a non-"5.2." account has none.
DescriptionMode descriptionMode(TTypeRekGTK kind, const QString& account, qint64 goodsOfAccount)
{
    if (kind != TTypeRekGTK::trNone)
        return DescriptionMode::TeacherList;
    if (goodsOfAccount == 0 && account.startsWith(QLatin1String("5.2.")))
        return DescriptionMode::FreeText;
    return DescriptionMode::GoodsList;
}

// The list is built once, on the first call, as pairs of display text and stored code.
const QList<UnitEntry>& unitList()
{
    static const QList<UnitEntry> units = [] {
        QList<UnitEntry> list;
        const char* pairs[][2] = {
            {"Orang", "OR"},          {"Orang Perjalanan", "OP"},
            {"Orang Hari", "OH"},     {"Jam Pelajaran", "JPL"},
            {"Orang Lembur", "OL"},   {"Orang Angkatan", "OA"},
            {"Orang Bulan", "OB"},    {"Orang Tahun", "OTA"},
            {"Orang Kegiatan", "OK"}, {"Orang Materi", "OM"},
            {"Buah", "Buah"},         {"Unit", "Unit"},
            {"Paket", "Paket"},       {"Set", "Set"},
            {"Exemplar", "Exp"},      {"Lembar", "Lembar"},
            {"Hari", "Hari"},         {"Bulan", "Bulan"},
            {"Tahun", "Tahun"},       {"Box", "Box"},
            {"Dus", "Dus"},
        };
        for (const auto& p : pairs)
            list.append({QString::fromLatin1(p[0]), QString::fromLatin1(p[1])});
        return list;
    }();
    return units;
}

// Text not in the list is returned unchanged, so a unit typed freely is stored as typed; "Orang
// Hari" is stored as "OH", and unitTextOfCode turns "OH" back into "Orang Hari".
QString unitCode(const QString& text)
{
    for (const UnitEntry& u : unitList())
        if (u.text == text)
            return u.code;
    return text;
}

QString unitTextOfCode(const QString& code)
{
    for (const UnitEntry& u : unitList())
        if (u.code == code)
            return u.text;
    return code;
}

// Only whitespace starts a word, so "BUAH KECIL" becomes "Buah Kecil" while "x-RAY" becomes
// "X-ray".
QString titleCase(const QString& text)
{
    QString out = text;
    bool wordStart = true;
    for (QChar& c : out) {
        if (c.isSpace()) {
            wordStart = true;
            continue;
        }
        c = wordStart ? c.toUpper() : c.toLower();
        wordStart = false;
    }
    return out;
}

// Apostrophes are removed from the name, and the NUPTK is added in parentheses only when it is not
// empty.
QString teacherDescription(const QString& nama, const QString& nuptk)
{
    QString text = nama;
    text.remove(QLatin1Char('\''));
    if (!nuptk.isEmpty())
        text += QStringLiteral(" (") + nuptk + QLatin1Char(')');
    return text;
}

// All-zero factors give 0; otherwise a zero factor counts as 1, so {3,0,2,0} gives 6, whereas
// factorProduct alone would give 1 for all zeros.
qint64 monthVolume(const std::array<qint64, 4>& v)
{
    if (v[0] == 0 && v[1] == 0 && v[2] == 0 && v[3] == 0)
        return 0;
    return factorProduct(v);
}

qint64 factorProduct(const std::array<qint64, 4>& v)
{
    qint64 product = 1;
    for (qint64 factor : v)
        product *= factor == 0 ? 1 : factor;
    return product;
}

// Lists the months with a positive volume, numbered from 1: volume 5 in January and 2 in March
// gives "B1: 5, B3: 2", and no such month gives an empty text.
QString monthSummary(const std::array<qint64, 12>& volBulan)
{
    QStringList parts;
    for (int m = 0; m < 12; ++m)
        if (volBulan[m] > 0)
            parts.append(QStringLiteral("B%1: %2").arg(m + 1).arg(volBulan[m]));
    return parts.join(QStringLiteral(", "));
}

// With a summary the stored uraian becomes, for example, "Kertas [B1: 5]"; without one it is the
// description alone.
QString itemUraian(const QString& description, const QString& summary)
{
    if (summary.isEmpty())
        return description;
    return description + QStringLiteral(" [") + summary + QLatin1Char(']');
}

// An unchecked month adds nothing to headerV, volume or total but still gets a label. Each factor
// of headerV is summed over the checked months. With a unit price of 1000 and January factors
// {2,3,0,0}, January's volume is 6 and its total 6000; the finished totals then go through
// finishItemTotals.
ItemTotals itemTotals(const ItemEntryValues& values)
{
    ItemTotals t;
    for (int m = 0; m < 12; ++m) {
        const ItemMonth& month = values.months[m];
        if (month.checked) {
            for (int i = 0; i < 4; ++i)
                t.headerV[i] += month.v[i];
            t.volBulan[m] = monthVolume(month.v);
        }
        t.totalBulan[m] = values.unitPrice * t.volBulan[m];
        t.tempTotal += t.totalBulan[m];
        t.tempVol += t.volBulan[m];
        t.monthLabels[m] = rupiahLabel(t.volBulan[m] > 0 ? t.totalBulan[m] : Money());
    }
    finishItemTotals(values, t);
    return t;
}

bool gunakanSisaOffered(const ItemEntryValues& values, const ItemTotals& totals)
{
    return remainderOffered(values, totals);
}

bool fullyRealised(const ItemEntryValues& values, const ItemTotals& totals)
{
    return realisedInFull(values, totals);
}

// Both fields are always cleared first, so unchecking leaves false and zero. Checking stores the
// current total minus what was already used: a total of 6000 with 4000 used gives 2000.
void setGunakanSisa(ItemEntryValues& values, bool checked)
{
    values.isUseSisa = false;
    values.tempHargaGunakanSisa = Money();
    if (checked) {
        values.tempHargaGunakanSisa = itemTotals(values).tempTotal - values.tempPenggunaan;
        values.isUseSisa = true;
    }
}

// The month is 1-based; a month out of range or unchecked gives an empty list. Up to three
// check-14 warnings can come back, each pointing at that month's first factor. The realisation
// rules apply only when both the remaining and the used volume are nonzero: 5 units used against
// new factors whose product is 4 gives a warning.
QList<ItemCheckFailure> checkMonth(const ItemEntryValues& values, int month)
{
    QList<ItemCheckFailure> failures;
    if (month < 1 || month > 12)
        return failures;
    const ItemMonth& m = values.months[month - 1];
    if (!m.checked)
        return failures;
    const QString name = IndonesianFormat::longMonthName(month);
    auto add = [&](const QString& title, const QString& text) {
        Failure f = warning(14, title, text);
        f.focus = Failure::Focus::MonthV1;
        f.month = month;
        failures.append(f);
    };
    if (m.v[0] == 0)
        add(QStringLiteral("Validasi Volume ") + name,
            QStringLiteral("Volume ") + name + QStringLiteral(" belum diisi !!!"));
    if (m.sisaVol != 0 && m.pakaiVol != 0) {
        const qint64 volume = factorProduct(m.v);
        if (volume < m.pakaiVol)
            add(QStringLiteral("Validasi Realisasi ") + name, QStringLiteral("Sudah melakukan realisasi volume ") +
                                                                  name + QStringLiteral(" tidak dapat kurang dari :") +
                                                                  IndonesianFormat::formatThousands(m.pakaiVol));
        if (values.unitPrice * volume < m.pakaiJum)
            add(QStringLiteral("Validasi Realisasi ") + name, QStringLiteral("Sudah melakukan realisasi ") + name +
                                                                  QStringLiteral(" tidak dapat kurang dari :") +
                                                                  m.pakaiJum.toDisplay());
    }
    return failures;
}

// The rules run from check 1 to 14 and the first one that fails returns alone; only the month
// rules can return several failures, all for one month. Check 3 is a question, and the caller
// accepts it by calling again with volumeOverTotalAccepted set to true.
QList<ItemCheckFailure> checkItem(const ItemEntryValues& values, bool volumeOverTotalAccepted)
{
    const ItemTotals t = itemTotals(values);
    const TTypeRekGTK kind = values.kind();
    const bool fromList = values.descriptionMode != DescriptionMode::FreeText;
    bool anyChecked = false;
    bool checkedAndOpen = false;
    for (const ItemMonth& m : values.months) {
        anyChecked = anyChecked || m.checked;
        checkedAndOpen = checkedAndOpen || (m.checked && m.panelEnabled);
    }

    // Refused when the linked teacher is gone and any checked month still has an open panel.
    if (values.isPTKDelete && checkedAndOpen)
        return {failure(1, Failure::Kind::Error, QStringLiteral("Uraian Kegiatan telah berubah"),
                        QStringLiteral("Guru sudah tidak terdaftar"),
                        QStringLiteral("Guru ini sudah tidak terdaftar sebagai Guru Honor pada Kelimpo Satuan "
                                       "Pendidikan\rSilahkan hilangkan pilihan bulan yang belum direalisasikan"))};
    // The volume limit applies to new items only; an edited item may keep a larger volume.
    if (!values.isEdit && t.tempVol > NewItemVolumeLimit)
        return {failure(2, Failure::Kind::Error, ValidationCaption, QStringLiteral("Validasi Volume"),
                        QStringLiteral("Volume melebihi batas atas, 99.999"))};
    // The volume is compared as rupiah with the total, so a volume of 10 at a unit price of 0
    // gives a total of 0 and raises the question.
    if (!volumeOverTotalAccepted && Money::fromRupiah(t.tempVol) > t.tempTotal) {
        Failure f = warning(3, QStringLiteral("Validasi Volume dan Harga"),
                            QStringLiteral("Volume lebih besar dari total harga \rApakah akan dilanjutkan ?"));
        f.question = true;
        return {f};
    }
    // A list mode with no picked goods id is refused unless the description is locked, as it is
    // for a revision.
    if (fromList && values.id_barang.isEmpty() && kind == TTypeRekGTK::trNone && values.descriptionEnabled) {
        Failure f =
            failure(4, Failure::Kind::Error, ErrorValidationCaption, QStringLiteral("Pilihan barang tidak benar"),
                    QStringLiteral("Barang belum dipilih dengan benar, silahkan pilih barang"));
        f.focus = Failure::Focus::Description;
        f.rerunDescriptionMode = true;
        f.openList = Failure::OpenList::Goods;
        return {f};
    }
    if (fromList && values.ptkID.isEmpty() && kind != TTypeRekGTK::trNone && values.descriptionEnabled) {
        Failure f = failure(5, Failure::Kind::Error, ErrorValidationCaption, QStringLiteral("Pilihan Guru tidak benar"),
                            QStringLiteral("Guru belum dipilih dengan benar, silahkan pilih guru"));
        f.focus = Failure::Focus::Description;
        f.rerunDescriptionMode = true;
        f.openList = Failure::OpenList::Teacher;
        return {f};
    }
    // Each price bound counts only when it is positive and the price can still be edited; a zero
    // price passes the lower bound.
    if (values.batasAtas > Money() && values.unitPrice > values.batasAtas && values.priceEnabled) {
        Failure f = warning(6, QStringLiteral("Validasi Harga Satuan"),
                            QStringLiteral("Harga satuan tidak dapat melebihi batas atas"));
        f.focus = Failure::Focus::UnitPrice;
        return {f};
    }
    if (values.batasBawah > Money() && values.unitPrice < values.batasBawah && !values.unitPrice.isZero() &&
        values.priceEnabled) {
        Failure f = warning(7, QStringLiteral("Validasi Harga Satuan"),
                            QStringLiteral("Harga satuan tidak dapat kurang dari batas bawah"));
        f.focus = Failure::Focus::UnitPrice;
        return {f};
    }
    if (values.id_ref_kode.isEmpty()) {
        Failure f =
            warning(8, QStringLiteral("Validasi Kode Kegiatan"), QStringLiteral("Kode Kegiatan belum dipilih !!!"));
        f.openList = Failure::OpenList::Activity;
        return {f};
    }
    if (values.ref_rekening.isEmpty()) {
        Failure f =
            warning(9, QStringLiteral("Validasi Kode Rekening"), QStringLiteral("Kode Rekening belum dipilih !!!"));
        f.openList = Failure::OpenList::Account;
        return {f};
    }
    // Whitespace-only text counts as empty, and the list to open follows the item's kind.
    if (values.description.trimmed().isEmpty()) {
        Failure f = warning(10, QStringLiteral("Validasi Uraian"), QStringLiteral("Uraian Kegiatan belum diisi !!!"));
        f.focus = Failure::Focus::Description;
        if (fromList && values.descriptionEnabled)
            f.openList = kind == TTypeRekGTK::trNone ? Failure::OpenList::Goods : Failure::OpenList::Teacher;
        return {f};
    }
    // A revision budget skips the volume and month-choice rules.
    if (!values.isRevisi && t.tempVol == 0) {
        Failure f = warning(11, QStringLiteral("Validasi Volume"), QStringLiteral("Volume belum diisi !!!"));
        f.focus = Failure::Focus::HeaderV1;
        return {f};
    }
    if (values.satuan.trimmed().isEmpty()) {
        Failure f = warning(12, QStringLiteral("Validasi Satuan Item"), QStringLiteral("Satuan Item belum diisi !!!"));
        f.focus = Failure::Focus::Unit;
        return {f};
    }
    if (!values.isRevisi && !anyChecked) {
        Failure f = warning(13, QStringLiteral("Validasi Pilihan Bulan"),
                            QStringLiteral("Pilihan bulan kegiatan belum dipilih !!!"));
        f.focus = Failure::Focus::UnitPrice;
        return {f};
    }
    // The months are checked only after every item-level rule has passed, January first.
    for (int m = 1; m <= 12; ++m) {
        const QList<ItemCheckFailure> month = checkMonth(values, m);
        if (!month.isEmpty())
            return month;
    }
    return {};
}

// The text is read as comma-separated key=value pairs. Every pair whose key is isUseSisa is
// replaced and the other pairs are kept as they are, else the pair is appended: "a=1,isUseSisa=0"
// with true gives "a=1,isUseSisa=1", and an empty text gives "isUseSisa=1".
QString keteranganWithUseSisa(const QString& keterangan, bool isUseSisa)
{
    const QString pair = QStringLiteral("isUseSisa=") + (isUseSisa ? QLatin1Char('1') : QLatin1Char('0'));
    QStringList pairs = keterangan.isEmpty() ? QStringList() : keterangan.split(QLatin1Char(','));
    bool found = false;
    for (QString& p : pairs) {
        if (p.section(QLatin1Char('='), 0, 0).trimmed() == QLatin1String("isUseSisa")) {
            p = pair;
            found = true;
        }
    }
    if (!found)
        pairs.append(pair);
    return pairs.join(QLatin1Char(','));
}

QString ActivityChoice::editText() const
{
    return QStringList{kode, program, subProgram, kegiatan}.join(QStringLiteral(" | "));
}

QString AccountChoice::editText() const
{
    return kodeRekening + QStringLiteral(" | ") + uraian;
}

// A configured value that does not parse as an integer, empty text included, gives 1.
int jenisKinerja(Database& db)
{
    bool ok = false;
    const int value = readConfig(db, ConfigKey::JenisKinerja).trimmed().toInt(&ok);
    return ok ? value : 1;
}

// Lists the level-3 codes with their level-2 and level-1 parents, all of the same education form.
// The fund source picks a flag filter; sources 34 and 35 use the central flag before 2023 and the
// province or committee flag from 2023 on. The order is added only with a filter, so an unknown
// source gets no filter and no order.
QList<ActivityChoice> activityChoices(Database& db, int bentukPendidikan, int fundSource, int budgetYear,
                                      int jenisKinerja)
{
    const QString pusat = QStringLiteral(" and k3.is_bos_pusat = 1");
    const QString prop = QStringLiteral(" and k3.is_bos_prop = ?2");
    const QString komite = QStringLiteral(" and k3.is_komite = ?2");
    QString filter;
    switch (fundSource) {
    case 1:
    case 33:
        filter = pusat;
        break;
    case 3:
        filter = QStringLiteral(" and k3.is_bos_kab = 1");
        break;
    case 5:
        filter = QStringLiteral(" and k3.is_lainnnya = 1");
        break;
    case 11:
        filter = prop;
        break;
    case 12:
        filter = komite;
        break;
    case 34:
        filter = budgetYear < 2023 ? pusat : prop;
        break;
    case 35:
        filter = budgetYear < 2023 ? pusat : komite;
        break;
    default:
        break;
    }
    QString sql = QStringLiteral(
        "select k3.id_ref_kode,k3.id_kode as kode,k1.uraian_kode as program,k2.uraian_kode as sub_program,"
        "k3.uraian_kode as kegiatan from ref_kode k3 join ref_kode k2 on k3.parent_kode = k2.id_ref_kode "
        "join ref_kode k1 on k2.parent_kode = k1.id_ref_kode where k3.expired_date is null and k3.id_level_kode = 3 "
        "and k3.bentuk_pendidikan_id=?1 and k2.bentuk_pendidikan_id=?1 and k1.bentuk_pendidikan_id=?1");
    if (!filter.isEmpty())
        sql += filter + QStringLiteral(" ORDER BY k3.id_kode");
    Statement st(db, sql);
    st.bind(1, bentukPendidikan);
    // Only the province and committee filters use ?2, so jenisKinerja is bound only when the
    // statement has that parameter.
    if (st.parameterCount() >= 2)
        st.bind(2, jenisKinerja);
    QList<ActivityChoice> rows;
    while (st.step())
        rows.append({st.text(0), st.text(1), st.text(2), st.text(3), st.text(4)});
    return rows;
}

QList<AccountChoice> accountChoices(Database& db)
{
    Statement st(db, QStringLiteral("select kode_rekening,rekening as uraian,neraca from ref_rekening "
                                    "where expired_date is null order by kode_rekening"));
    QList<AccountChoice> rows;
    while (st.step())
        rows.append({st.text(0), st.text(1), st.text(2)});
    return rows;
}

// The goods of the account come first; when there are none and the account does not start with
// "5.2.", the general goods with a null account are listed instead.
QList<GoodsChoice> goodsChoices(Database& db, const QString& account)
{
    const QString columns = QStringLiteral("select id_barang,nama_barang,satuan,batas_bawah,batas_atas,harga_barang "
                                           "from ref_acuan_barang where expired_date is null and ");
    auto read = [&](Statement& st) {
        QList<GoodsChoice> rows;
        while (st.step())
            rows.append({st.text(0), st.text(1), st.text(2), st.money(3), st.money(4), st.money(5)});
        return rows;
    };
    Statement ofAccount(db, columns + QStringLiteral("kode_rekening=?1"));
    ofAccount.bind(1, account);
    QList<GoodsChoice> rows = read(ofAccount);
    if (rows.isEmpty() && !account.startsWith(QLatin1String("5.2."))) {
        Statement general(db, columns + QStringLiteral("kode_rekening is null"));
        rows = read(general);
    }
    return rows;
}

qint64 goodsCountOfAccount(Database& db, const QString& account)
{
    Statement st(db, QStringLiteral("select count(1) from ref_acuan_barang where kode_rekening=?1 and "
                                    "expired_date is null"));
    st.bind(1, account);
    return st.step() ? st.int64(0) : 0;
}

// Each kind maps to two jenis_ptk_tolip codes, its first and the next (teachers 10 and 11); trNone
// returns an empty list without a query. Soft-deleted staff are left out.
QList<TeacherChoice> teacherChoices(Database& db, TTypeRekGTK kind)
{
    int first = 0;
    switch (kind) {
    case TTypeRekGTK::trGuru:
        first = 10;
        break;
    case TTypeRekGTK::trTenagaAdm:
        first = 20;
        break;
    case TTypeRekGTK::trPerpus:
        first = 30;
        break;
    case TTypeRekGTK::trPenjaga:
        first = 40;
        break;
    case TTypeRekGTK::trNone:
        return {};
    }
    Statement st(db, QStringLiteral("select nuptk,nama,case when jenis_kelamin = 'P' then 'Perempuan' else "
                                    "'Laki-Laki' end as jenis_kelamin,masa_kerja_tahun, masa_kerja_bulan,ptk_id "
                                    "from ptk where jenis_ptk_tolip in (?1,?2) and soft_delete = 0"));
    st.bind(1, first).bind(2, first + 1);
    QList<TeacherChoice> rows;
    while (st.step())
        rows.append({st.text(0), st.text(1), st.text(2), st.integer(3), st.integer(4), st.text(5)});
    return rows;
}

// In SQLite a null part makes the whole concatenation null, so a missing parent or no row falls
// back to the code passed in.
QString activityEditText(Database& db, const QString& idRefKode, const QString& kode)
{
    Statement st(db, QStringLiteral("select k3.id_kode ||' - '||k1.uraian_kode ||' - '||k2.uraian_kode ||' - '||"
                                    "k3.uraian_kode as edittext from ref_kode k3 join ref_kode k2 on k3.parent_kode = "
                                    "k2.id_ref_kode join ref_kode k1 on k2.parent_kode = k1.id_ref_kode where "
                                    "k3.id_ref_kode=?1"));
    st.bind(1, idRefKode);
    return st.step() && !st.isNull(0) ? st.text(0) : kode;
}

QString accountEditText(Database& db, const QString& kodeRekening)
{
    Statement st(db, QStringLiteral("select kode_rekening||' - '||rekening as kode from ref_rekening where "
                                    "expired_date is null and kode_rekening=?1"));
    st.bind(1, kodeRekening);
    return st.step() && !st.isNull(0) ? st.text(0) : kodeRekening;
}

// Gives the next sequence within the budget, activity and account as its last three digits: a
// highest urutan of 7 gives "008". With no live rows max is null, and ifnull gives "001".
QString nextUrutan(Database& db, const QString& idAnggaran, const QString& idRefKode, const QString& kodeRekening)
{
    Statement st(db, QStringLiteral("select ifnull(substr('000'||(max(urutan)+1),length('000'||(max(urutan)+1))-2,3),"
                                    "'001') as urutan from rapbs where id_anggaran=?1 and id_ref_kode=?2 and "
                                    "kode_rekening=?3 and soft_delete=0"));
    st.bind(1, idAnggaran).bind(2, idRefKode).bind(3, kodeRekening);
    return st.step() ? st.text(0) : QStringLiteral("001");
}

// The service holds the database by reference, so the database must outlive it.
ItemEntryService::ItemEntryService(Database& db, WorkPaperSession session) : m_db(db), m_session(std::move(session)) {}

// Returns nullopt when no rapbs row has this id; a missing budget row reads as revision 0 and fund
// source 0.
std::optional<ItemEntryValues> ItemEntryService::loadItem(const QString& idRapbs)
{
    Statement item(m_db,
                   QStringLiteral("select r.uraian_text,r.s1,r.s2,r.s3,r.s4,r.harga_satuan,r.satuan,"
                                  "(select id_kode from ref_kode where id_ref_kode=r.id_ref_kode limit 1),"
                                  "r.id_ref_kode,r.kode_rekening,r.id_barang,r.urutan,r.updater_id,r.id_anggaran,"
                                  "r.keterangan,ifnull(a.is_revisi,0),ifnull(a.id_ref_sumber_dana,0) from rapbs r "
                                  "left join anggaran a on a.id_anggaran=r.id_anggaran where r.id_rapbs=?1"));
    item.bind(1, idRapbs);
    if (!item.step())
        return std::nullopt;
    ItemEntryValues v;
    v.budgetYear = m_session.budgetYear;
    v.isEdit = true;
    v.description = item.text(0);
    for (int i = 0; i < 4; ++i)
        v.s[i] = item.text(1 + i);
    // The stored unit price is rounded half-even to whole rupiah before it is shown or checked.
    v.unitPrice = item.money(5).rounded(Money::Rounding::HalfEvenRupiah);
    v.satuan = unitTextOfCode(item.text(6));
    v.ref_kode = item.text(7);
    v.id_ref_kode = item.text(8);
    v.ref_rekening = item.text(9);
    v.id_barang = item.text(10);
    v.urutan = item.text(11);
    // The item counts as newly inserted when its updater_id equals the session's school id.
    v.isInsertNew = !item.isNull(12) && item.text(12) == m_session.schoolId;
    v.idAnggaran = item.text(13);
    v.keterangan = item.text(14);
    // A revision value above 99 puts the item in revision mode, any nonzero value locks the price,
    // and only revision mode locks the description: a value of 1 locks the price but keeps the
    // description open.
    const int isRevisi = item.integer(15);
    v.idRefSumberDana = item.integer(16);
    v.idRevisi = isRevisi;
    v.isRevisi = isRevisi > 99;
    v.priceEnabled = isRevisi == 0;
    v.descriptionEnabled = !v.isRevisi;
    v.descriptionMode = descriptionMode(v.kind(), v.ref_rekening, goodsCountOfAccount(m_db, v.ref_rekening));

    // The price bounds come only from a goods row that still exists; otherwise they keep their
    // defaults.
    if (!v.id_barang.isEmpty()) {
        Statement goods(
            m_db,
            QStringLiteral("select harga_barang,batas_atas,batas_bawah from ref_acuan_barang where id_barang=?1"));
        goods.bind(1, v.id_barang);
        if (goods.step()) {
            v.hargaBarang = goods.money(0);
            v.batasAtas = goods.money(1);
            v.batasBawah = goods.money(2);
        }
    }

    // Applies only to items whose activity is a teacher one (uraian containing guru, code digits 4
    // and 5 equal to "12"). With no link the teacher counts as deleted; a linked teacher with no
    // row for this year and kind 10 or 11 reads as 0, so only a matching soft-deleted row also
    // counts as deleted.
    Statement teacher(
        m_db,
        QStringLiteral("select p.ptk_id,case when p.ptk_id is null then 1 else ifnull(b.soft_delete,0) end as "
                       "soft_delete from rapbs r left join rapbs_ptk p on r.id_rapbs = p.id_rapbs left join ptk b "
                       "on p.ptk_id = b.ptk_id and b.tahun_ajaran_id=?2 and b.jenis_ptk_tolip in (10,11) where "
                       "r.id_ref_kode in (select id_ref_kode from ref_kode where uraian_kode like '%guru%' and "
                       "expired_date is null and substr(id_kode,4,2) = '12') and r.id_rapbs=?1"));
    teacher.bind(1, idRapbs).bind(2, m_session.budgetYear);
    if (teacher.step()) {
        v.ptkID = teacher.text(0);
        v.isPTKDelete = teacher.integer(1) == 1;
    }

    // Month m is period 81 + m; a month without a live row stays unchecked.
    for (int m = 0; m < 12; ++m) {
        const std::optional<ItemPeriodLoad> row = loadItemPeriod(m_db, idRapbs, 81 + m);
        if (!row)
            continue;
        ItemMonth& im = v.months[m];
        im.checked = true;
        im.idRapbsPeriode = row->id;
        im.v = row->v;
        im.pakaiVol = row->pakaiVol;
        im.pakaiJum = row->pakaiJum;
        // The remainder is planned minus used: a volume of 10 with 4 used leaves 6.
        im.sisaVol = row->volume - im.pakaiVol;
        im.sisaJum = row->jumlah - im.pakaiJum;
        if (row->differsFromSource)
            v.isReEdit = true;
        // In a budget with a revision value, a month that had volume is closed unless some volume
        // remains; with revision 1, volume 10 and nothing left, the panel is closed.
        im.panelEnabled = !(isRevisi > 0 && row->volume > 0) || im.sisaVol > 0;
        im.highlighted = !(isRevisi < 100 && im.sisaVol > 0);
        v.tempPenggunaan += im.pakaiJum;
        v.tempVolPenggunaan += im.pakaiVol;
    }

    // A live remainder row switches isUseSisa on and brings its amount back as a positive figure.
    if (const std::optional<Money> remainder = loadReleasedRemainder(m_db, idRapbs, RemainderPeriod)) {
        v.isUseSisa = true;
        v.tempHargaGunakanSisa = *remainder;
    }
    return v;
}

void ItemEntryService::writeNewItem(const QString& idRapbs, const ItemEntryValues& values)
{
    writeItem(idRapbs, values, true);
}

void ItemEntryService::writeEditedItem(const QString& idRapbs, const ItemEntryValues& values)
{
    writeItem(idRapbs, values, false);
}

// The totals are recomputed from the values, so the stored volume, amount and months always agree
// with the factors. A new item gets an empty keterangan and no remainder row.
void ItemEntryService::writeItem(const QString& idRapbs, const ItemEntryValues& values, bool insert)
{
    const ItemTotals totals = itemTotals(values);
    const QString now = Clock::nowText();
    ItemRowWrite row;
    row.idAnggaran = values.idAnggaran;
    row.idRefKode = values.id_ref_kode;
    row.kodeRekening = values.ref_rekening;
    row.idBarang = values.id_barang;
    row.urutan = values.urutan;
    row.uraian = itemUraian(values.description, monthSummary(totals.volBulan));
    row.uraianText = values.description;
    row.volume = totals.tempVol;
    row.satuan = unitCode(values.satuan);
    row.hargaSatuan = values.unitPrice;
    row.jumlah = totals.tempTotal;
    row.v = totals.headerV;
    row.s = values.s;
    row.keterangan = insert ? QString() : keteranganWithUseSisa(values.keterangan, values.isUseSisa);
    QList<ItemPeriodWrite> months;
    for (int m = 0; m < 12; ++m) {
        const ItemMonth& month = values.months[m];
        months.append({81 + m, month.checked, totals.volBulan[m], values.satuan, values.unitPrice, totals.totalBulan[m],
                       month.v, values.s});
    }

    // Every read and write below happens in this one transaction; commit is the last step, so a
    // throw at any earlier step never reaches it.
    WriteTransaction work(m_db, insert ? "item_entry_new" : "item_entry_edit");
    // the plan's locks, read under the write lock: the budget row's state and what the item as stored allows
    std::optional<ItemEntryValues> stored;
    // The stored item is read inside the write lock, so the lock check sees the state this write
    // replaces; a missing item throws.
    if (!insert) {
        stored = loadItem(idRapbs);
        if (!stored)
            throw TolipError(QStringLiteral("while writing item %1: the item is not there").arg(idRapbs));
    }
    refuseLockedItemWrite(m_db, m_session.budgetYear, stored, values);
    writeItemRow(m_db, m_session, idRapbs, row, insert, now);
    if (!insert)
        writeReleasedRemainder(m_db, idRapbs, RemainderPeriod, values.isUseSisa, values.tempHargaGunakanSisa,
                               values.satuan, values.s, now);
    writeItemPeriods(m_db, idRapbs, months, now);
    writeItemTeacherLink(m_db, idRapbs, values.ptkID, m_session.budgetYear, now);
    work.commit();
}

// Reads the live, non-remainder row of one period. Its realisation sums the kas_umum rows of kinds
// 4, 15, 24 and 35 recorded against the source period (rp.updater_id) in the source item's budget.
// differsFromSource is set when a source row exists and any compared column differs; "is not"
// compares nulls as equal values.
std::optional<ItemPeriodLoad> loadItemPeriod(Database& db, const QString& idRapbs, int period)
{
    // The realisation of a period is what the cash book spent on the period row this one was copied from, in
    // the budget of that copy; the amounts are summed here as exact money.
    Statement st(
        db,
        QStringLiteral(
            "select rp.id_rapbs_periode,rp.v1,rp.v2,rp.v3,rp.v4,rp.jumlah,rp.volume,ifnull(k.volume,0) as volume_pakai,"
            "ifnull(k.saldo,0) as pemakaian,case when rp2.id_rapbs_periode is not null and (rp.volume is not "
            "rp2.volume or rp.satuan is not rp2.satuan or rp.harga_satuan is not rp2.harga_satuan or rp.jumlah is not "
            "rp2.jumlah or rp.soft_delete is not rp2.soft_delete or rp.v1 is not rp2.v1 or rp.v2 is not rp2.v2 or "
            "rp.v3 is not rp2.v3 or rp.v4 is not rp2.v4 or rp.s1 is not rp2.s1 or rp.s2 is not rp2.s2 or rp.s3 is not "
            "rp2.s3 or rp.s4 is not rp2.s4) then 1 else 0 end as "
            "is_edit,rp.harga_satuan,ifnull(rp.s1,''),ifnull(rp.s2,''),"
            "ifnull(rp.s3,''),ifnull(rp.s4,'') from rapbs_periode rp join rapbs r on "
            "r.id_rapbs = rp.id_rapbs left join rapbs r2 on r.updater_id = r2.id_rapbs left join (select "
            "id_rapbs_periode,id_anggaran,sum(volume) volume,sum(saldo) saldo from kas_umum where soft_delete=0 and "
            "id_ref_bku in (4,15,24,35) group by id_rapbs_periode,id_anggaran) k on rp.updater_id = k.id_rapbs_periode "
            "and r2.id_anggaran = k.id_anggaran left join rapbs_periode rp2 on rp.updater_id = rp2.id_rapbs_periode "
            "where rp.id_rapbs=?1 and rp.id_periode=?2 and (rp.v1 is null or rp.v1 <> -1) and rp.soft_delete = 0"));
    st.bind(1, idRapbs).bind(2, period);
    if (!st.step())
        return std::nullopt;
    ItemPeriodLoad row;
    row.id = st.text(0);
    for (int i = 0; i < 4; ++i) {
        // The factors come from columns 1 to 4 and their units from columns 11 to 14, with a null
        // unit read as empty text.
        row.v[i] = st.int64(1 + i);
        row.s[i] = st.text(11 + i);
    }
    row.jumlah = st.money(5);
    row.volume = st.int64(6);
    row.pakaiVol = st.int64(7);
    row.pakaiJum = st.money(8);
    row.differsFromSource = st.integer(9) == 1;
    row.hargaSatuan = st.money(10);
    return row;
}

// The remainder is stored as a negative jumlah and returned negated: a stored -2000 gives 2000.
std::optional<Money> loadReleasedRemainder(Database& db, const QString& idRapbs, int period)
{
    Statement st(db, QStringLiteral("select jumlah from rapbs_periode where id_rapbs=?1 and soft_delete=0 "
                                    "and id_periode=?2 and v1 = -1"));
    st.bind(1, idRapbs).bind(2, period);
    if (!st.step())
        return std::nullopt;
    return -st.money(0);
}

// Both statements share one numbering: the insert alone binds 22 to 24, and an update also resets
// create_date to now and brings a soft-deleted row back. An update that matches no row throws.
void writeItemRow(Database& db, const WorkPaperSession& session, const QString& idRapbs, const ItemRowWrite& row,
                  bool insert, const QString& now)
{
    Statement st(db, insert ? QStringLiteral("insert into rapbs (id_rapbs,id_ref_kode,kode_rekening,id_barang,urutan,"
                                             "uraian,uraian_text,volume,satuan,harga_satuan,jumlah,v1,s1,v2,s2,v3,s3,"
                                             "v4,s4,keterangan,create_date,last_update,sekolah_id,id_anggaran,"
                                             "id_ref_tahun_anggaran,soft_delete) values (?1,?2,?3,?4,?5,?6,?7,?8,?9,"
                                             "?10,?11,?12,?13,?14,?15,?16,?17,?18,?19,?20,?21,?21,?22,?23,?24,0)")
                            : QStringLiteral("update rapbs set id_ref_kode=?2,kode_rekening=?3,id_barang=?4,urutan=?5,"
                                             "uraian=?6,uraian_text=?7,volume=?8,satuan=?9,harga_satuan=?10,"
                                             "jumlah=?11,v1=?12,s1=?13,v2=?14,s2=?15,v3=?16,s3=?17,v4=?18,s4=?19,"
                                             "keterangan=?20,create_date=?21,last_update=?21,soft_delete=0 "
                                             "where id_rapbs=?1"));
    st.bind(1, idRapbs).bind(2, row.idRefKode).bind(3, row.kodeRekening);
    bindTextOrNull(st, 4, row.idBarang);
    st.bind(5, row.urutan).bind(6, row.uraian).bind(7, row.uraianText).bind(8, row.volume);
    st.bind(9, row.satuan).bind(10, row.hargaSatuan).bind(11, row.jumlah);
    for (int i = 0; i < 4; ++i)
        st.bind(12 + 2 * i, row.v[i]).bind(13 + 2 * i, row.s[i]);
    st.bind(20, row.keterangan).bind(21, now);
    if (insert)
        st.bind(22, session.schoolId).bind(23, row.idAnggaran).bind(24, session.activeYear);
    st.execute();
    if (!insert && db.changes() == 0)
        throw TolipError(QStringLiteral("while writing item %1: the item is not there").arg(idRapbs));
}

// The four statements are prepared once and reset for each period. An unchecked period
// soft-deletes its live month rows; a checked one updates its first matching row or inserts one
// with a new id.
void writeItemPeriods(Database& db, const QString& idRapbs, const QList<ItemPeriodWrite>& periods, const QString& now)
{
    Statement find(db, QStringLiteral("select id_rapbs_periode from rapbs_periode where id_rapbs=?1 and "
                                      "id_periode=?2 and (v1 is null or v1 <> -1) limit 1"));
    Statement insert(db, QStringLiteral("insert into rapbs_periode (id_rapbs_periode,id_rapbs,id_periode,volume,"
                                        "satuan,harga_satuan,jumlah,v1,s1,v2,s2,v3,s3,v4,s4,soft_delete,create_date,"
                                        "last_update) values (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,0,"
                                        "?16,?16)"));
    Statement update(db, QStringLiteral("update rapbs_periode set id_rapbs=?2,id_periode=?3,volume=?4,satuan=?5,"
                                        "harga_satuan=?6,jumlah=?7,v1=?8,s1=?9,v2=?10,s2=?11,v3=?12,s3=?13,v4=?14,"
                                        "s4=?15,soft_delete=0,last_update=?16 where id_rapbs_periode=?1"));
    // every live row of an unchecked period goes, never the remainder row that may share its period
    Statement remove(db, QStringLiteral("update rapbs_periode set soft_delete=1,last_update=?3 where id_rapbs=?1 and "
                                        "id_periode=?2 and (v1 is null or v1 <> -1) and soft_delete=0"));
    for (const ItemPeriodWrite& p : periods) {
        if (!p.checked) {
            remove.reset();
            remove.bind(1, idRapbs).bind(2, p.period).bind(3, now);
            remove.execute();
            continue;
        }
        find.reset();
        find.bind(1, idRapbs).bind(2, p.period);
        // The lookup does not filter on soft_delete, so a month deleted earlier is brought back by
        // the update rather than added a second time.
        const bool found = find.step();
        Statement& write = found ? update : insert;
        write.reset();
        write.bind(1, found ? find.text(0) : UniqueId()).bind(2, idRapbs).bind(3, p.period);
        write.bind(4, p.volume).bind(5, p.satuan).bind(6, p.hargaSatuan).bind(7, p.jumlah);
        for (int i = 0; i < 4; ++i)
            write.bind(8 + 2 * i, p.v[i]).bind(9 + 2 * i, p.s[i]);
        write.bind(16, now);
        write.execute();
    }
}

// An existing remainder row, deleted or not, is updated with price = remainder and jumlah =
// -remainder (2000 gives -2000), and its soft_delete follows isUseSisa. Without such a row nothing
// is written unless the remainder is used; the new row then has volume 0, v1 = -1 and the other
// factors 0.
void writeReleasedRemainder(Database& db, const QString& idRapbs, int period, bool isUseSisa, const Money& remainder,
                            const QString& satuan, const std::array<QString, 4>& s, const QString& now)
{
    Statement find(db, QStringLiteral("select id_rapbs_periode from rapbs_periode where id_rapbs=?1 and "
                                      "id_periode=?2 and v1 = -1 limit 1"));
    find.bind(1, idRapbs).bind(2, period);
    if (find.step()) {
        Statement st(db, QStringLiteral("update rapbs_periode set harga_satuan=?2,jumlah=?3,soft_delete=?4,"
                                        "last_update=?5 where id_rapbs_periode=?1"));
        st.bind(1, find.text(0)).bind(2, remainder).bind(3, -remainder);
        st.bind(4, isUseSisa ? 0 : 1).bind(5, now);
        st.execute();
        return;
    }
    if (!isUseSisa)
        return;
    Statement st(db, QStringLiteral("insert into rapbs_periode (id_rapbs_periode,id_rapbs,id_periode,volume,satuan,"
                                    "harga_satuan,jumlah,v1,s1,v2,s2,v3,s3,v4,s4,soft_delete,create_date,last_update) "
                                    "values (?1,?2,?3,0,?4,?5,?6,-1,?7,0,?8,0,?9,0,?10,0,?11,?11)"));
    st.bind(1, UniqueId()).bind(2, idRapbs).bind(3, period).bind(4, satuan);
    st.bind(5, remainder).bind(6, -remainder);
    for (int i = 0; i < 4; ++i)
        st.bind(7 + i, s[i]);
    st.bind(11, now);
    st.execute();
}

void writeItemTeacherLink(Database& db, const QString& idRapbs, const QString& ptkID, int budgetYear,
                          const QString& now)
{
    // staff links came with the budget year 2020
    if (budgetYear <= 2019)
        return;
    // An empty teacher id removes every link of the item.
    if (ptkID.isEmpty()) {
        Statement st(db, QStringLiteral("delete from rapbs_ptk where id_rapbs=?1"));
        st.bind(1, idRapbs);
        st.execute();
        return;
    }
    // the link to this teacher if there is one, else the item's first link
    Statement find(db, QStringLiteral("select rowid from rapbs_ptk where id_rapbs=?1 order by ptk_id=?2 desc, rowid "
                                      "limit 1"));
    find.bind(1, idRapbs).bind(2, ptkID);
    // Only one row is updated, the link to this teacher when there is one, and its name is
    // cleared; any other links stay as they are.
    if (find.step()) {
        Statement st(db, QStringLiteral("update rapbs_ptk set ptk_id=?2,nama='',last_update=?3 where rowid=?1"));
        st.bind(1, find.int64(0)).bind(2, ptkID).bind(3, now);
        st.execute();
        return;
    }
    Statement st(db, QStringLiteral("insert into rapbs_ptk (id_rapbs,ptk_id,nama,create_date,last_update) values "
                                    "(?1,?2,'',?3,?3)"));
    st.bind(1, idRapbs).bind(2, ptkID).bind(3, now);
    st.execute();
}

// Picking goods clears the teacher. The title-cased unit fills satuan and all four factor units,
// and the price takes the goods price when it is positive, else zero.
void applyGoodsChoice(ItemEntryValues& values, const GoodsChoice& goods)
{
    values.description = goods.namaBarang;
    values.id_barang = goods.idBarang;
    values.ptkID.clear();
    const QString unit = titleCase(goods.satuan);
    values.satuan = unit;
    values.s.fill(unit);
    values.hargaBarang = goods.hargaBarang;
    values.batasAtas = goods.batasAtas;
    values.batasBawah = goods.batasBawah;
    values.unitPrice = goods.hargaBarang > Money() ? goods.hargaBarang : Money();
}

// Picking a teacher clears the goods id and leaves the price, unit and bounds unchanged.
void applyTeacherChoice(ItemEntryValues& values, const TeacherChoice& teacher)
{
    values.description = teacherDescription(teacher.nama, teacher.nuptk);
    values.ptkID = teacher.ptkId;
    values.id_barang.clear();
}
