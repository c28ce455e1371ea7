/*
 * Turns a seed and a reference database into a complete synthetic School. Activities, accounts
 * with goods, regions and voucher prefixes are read first; then identity, five budgets and their
 * items are drawn, and each ledger budget is simulated month by month, with opening and receipt
 * rows left at zero. Afterwards plan volumes are fitted to what was spent, receipts are sized so
 * the bank never dips below a margin, and opening and closing balances are chained through the
 * rows. Every row index kept in members (opening rows, receipt rows, row ranges) is a position in
 * m_school.rows that holds only until sortLedger reorders the rows at the end. All randomness
 * comes from one GenRandom in call order, so changing the order of calls or the number of draws
 * changes the school a seed gives.
 */
#include "SyntheticBuilder.h"

#include "core/Ids.h"
#include "core/TolipError.h"
#include "db/Database.h"
#include "db/Statement.h"

#include <algorithm>

using namespace synth;

namespace {

// Index 0 is empty so that a month number 1 to 12 indexes its own name; simulate reads
// MonthNames[m - 1] for the month before.
const char* const MonthNames[] = {"",     "Januari", "Februari",  "Maret",   "April",    "Mei",     "Juni",
                                  "Juli", "Agustus", "September", "Oktober", "November", "Desember"};

struct Shop
{
    const char* nama;
    const char* alamat;
};
const Shop Shops[] = {
    {"Toko Sumber Rejeki", "Jl. Pasar Baru No. 12"},      {"CV Maju Jaya", "Jl. Ahmad Yani No. 45"},
    {"Toko Buku Pelita", "Jl. Diponegoro No. 7"},         {"UD Bangun Sejahtera", "Jl. Raya Cikini No. 88"},
    {"Toko ATK Sinar Terang", "Jl. Kramat Raya No. 21"},  {"Koperasi Sekolah Mandiri", "Jl. Merdeka No. 1"},
    {"Toko Elektronik Cahaya", "Jl. Gajah Mada No. 103"}, {"CV Karya Abadi", "Jl. Salemba Raya No. 5"},
};

const char* const TeacherNames[] = {"Dewi Lestari, S.Pd.", "Agus Setiawan, S.Pd.", "Nur Hidayah, S.Pd.I.",
                                    "Rudi Hartono",        "Maya Sari, S.Pd.",     "Yusuf Maulana, S.Pd."};

// Raw units per rupiah: multiplying a rupiah count by Rp gives the raw value of Money, as roundUp
// does.
constexpr std::int64_t Rp = Money::Scale;

Money rupiah(std::int64_t r)
{
    return Money::fromRupiah(r);
}

// Up to the next multiple of unit rupiah (amounts of receipts and withdrawals are round).
Money roundUp(const Money& m, std::int64_t unit)
{
    // With unit 100000, an amount of 150,000 rupiah becomes 200,000 and exactly 200,000 stays as
    // it is. Zero and negative amounts give an empty Money rather than rounding toward zero.
    const std::int64_t step = unit * Rp;
    if (m.raw() <= 0)
        return Money();
    return Money::fromRaw((m.raw() + step - 1) / step * step);
}

// Lowers everything, then raises only a letter at the start or right after whitespace. "KERTAS
// HVS" becomes "Kertas Hvs", while "SET-TOP" becomes "Set-top" because a hyphen does not start a
// word.
QString titleCase(const QString& text)
{
    QString out = text.toLower();
    bool start = true;
    for (QChar& c : out) {
        if (start && c.isLetter())
            c = c.toUpper();
        start = c.isSpace();
    }
    return out;
}

bool isOneOf(int code, std::initializer_list<int> codes)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Each digit is one draw of the generator, so the text may begin with zero and a call advances the
// sequence by n draws.
QString digits(GenRandom& rng, int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(u'0' + rng.below(10));
    return s;
}

} // namespace

// vol[0] is never counted; the sum runs over months 1 to Months.
int Item::volume() const
{
    int v = 0;
    for (int m = 1; m <= Months; ++m)
        v += vol[m];
    return v;
}

Money Item::jumlah() const
{
    return price * volume();
}

// A quarterly item labels its volumes by quarter and a monthly one by month: volume 6 in April
// gives "Tr2: 6" or "B4: 6". With no volume in any month, the text stays as it is, without
// brackets.
QString Item::uraian() const
{
    QStringList parts;
    for (int m = 1; m <= Months; ++m) {
        if (vol[m] > 0 && quarterly)
            parts << QStringLiteral("Tr%1: %2").arg((m - 1) / 3 + 1).arg(vol[m]);
        else if (vol[m] > 0)
            parts << QStringLiteral("B%1: %2").arg(m).arg(vol[m]);
    }
    return parts.isEmpty() ? uraianText : uraianText + QStringLiteral(" [") + parts.join(QStringLiteral(", ")) + u']';
}

// The generator is seeded once here; every later step draws from it in the order build calls them.
SyntheticBuilder::SyntheticBuilder(Database& db, const SyntheticSchoolOptions& options)
    : m_db(db), m_options(options), m_year(options.year), m_rng(options.seed)
{
}

// Each id costs two draws of the generator, the sixteen bytes of bytes16.
QString SyntheticBuilder::newId()
{
    return GuidToId(guidFromBytes(m_rng.bytes16()));
}

// Every ledger budget is simulated before any is planned or sized, and the first version is copied
// only after sizing, so that it takes the final total and volumes of the main budget.
School SyntheticBuilder::build()
{
    loadReference();
    m_school.year = m_year;
    makeIdentity();
    makeBudgets();
    // Bookkeeping indexed by budget position; budgets without a ledger keep empty entries.
    m_openingRow.resize(m_school.budgets.size());
    m_receiptRows.resize(m_school.budgets.size());
    m_rowRange.resize(m_school.budgets.size());
    for (int b = 0; b < m_school.budgets.size(); ++b) {
        if (m_school.budgets[b].hasLedger)
            simulate(b);
    }
    for (int b = 0; b < m_school.budgets.size(); ++b) {
        if (!m_school.budgets[b].hasLedger)
            continue;
        finishPlan(b);
        sizeMoney(b);
        chainBalances(b);
    }
    makeFirstVersion();
    // Folding runs after the first version is copied, so its items and period ids are folded in
    // the same pass as the shifted ones.
    if (m_year <= 2020)
        foldIntoQuarters();
    // Budgets of source 1 keep the student count and per-student price that makeFirstVersion gave
    // them.
    for (Budget& b : m_school.budgets) {
        if (b.source == 1)
            continue;
        // Other sources keep the amount itself as unit price; SiLPA BOS Reguler has neither.
        b.volume = b.source == 33 ? 0 : 1;
        b.hargaSatuan = b.source == 33 ? Money() : b.jumlah;
    }
    // Numbering needs the entry times set by placeEvents, so it can only follow the simulation.
    numberVouchers();
    // Sorting comes last because the opening rows, receipt rows and row ranges kept so far are row
    // positions that the sort invalidates.
    sortLedger();
    return std::move(m_school);
}

// Each block reads one reference table with its own Statement. Expired rows are excluded
// everywhere, and the order by clauses fix the order that later random picks index into.
void SyntheticBuilder::loadReference()
{
    {
        Statement st(m_db,
                     QStringLiteral("select id_ref_kode, id_kode, uraian_kode, is_bos_pusat, is_bos_prop, is_bos_kab, "
                                    "is_komite, is_lainnnya from ref_kode where id_level_kode = 3 and "
                                    "bentuk_pendidikan_id = 5 and expired_date is null order by id_kode"));
        while (st.step()) {
            Activity a;
            a.idRefKode = st.text(0);
            a.idKode = st.text(1);
            a.uraian = st.text(2);
            a.pusat = st.integer(3) == 1;
            a.prop = st.integer(4) == 1;
            a.kab = st.integer(5) == 1;
            a.komite = st.integer(6) == 1;
            a.lainnya = st.integer(7) == 1;
            m_activities << a;
        }
    }
    {
        Statement st(m_db,
                     QStringLiteral("select kode_rekening, rekening, ifnull(validasi_type, ''), is_ppn, is_pph21, "
                                    "is_pph23, is_pph4, is_sspd, is_honor, is_buku from ref_rekening "
                                    "where expired_date is null order by kode_rekening"));
        Statement goods(m_db, QStringLiteral("select id_barang, nama_barang, satuan, harga_barang, batas_bawah "
                                             "from ref_acuan_barang where kode_rekening = ?1 and expired_date is null "
                                             "and harga_barang > 0 order by id_barang"));
        while (st.step()) {
            Account a;
            a.kode = st.text(0);
            a.nama = st.text(1);
            // Only validasi_type "1" counts as rent; a null type arrives as empty text through
            // ifnull.
            const bool rent = st.text(2) == QLatin1String("1");
            const bool ppn = st.integer(3) == 1, pph21 = st.integer(4) == 1, pph23 = st.integer(5) == 1;
            const bool pph4 = st.integer(6) == 1, sspd = st.integer(7) == 1;
            a.honor = st.integer(8) == 1;
            const bool buku = st.integer(9) == 1;
            // The spending dialog's rule: every matching flag overrides the ones before it.
            int kind = TaxNone;
            if (ppn)
                kind = TaxGoods;
            if (ppn && pph23 && rent)
                kind = TaxRent;
            if (ppn && pph23 && !rent)
                kind = TaxServices;
            if (ppn && pph4)
                kind = TaxConstruction;
            if (pph21)
                kind = TaxStaff;
            if (sspd)
                kind = TaxRegional;
            if (a.honor)
                kind = TaxHonor;
            if (buku)
                kind = TaxBooks;
            if (!ppn && !sspd && pph23 && !rent)
                kind = TaxServicesNoVat;
            if (!ppn && !sspd && pph23 && rent)
                kind = TaxRentNoVat;
            a.taxKind = kind;
            // One goods statement is rebound for each account and reset after its rows are read,
            // so that it can run again for the next account.
            goods.bind(1, a.kode);
            while (goods.step())
                a.goods << Goods{goods.text(0), goods.text(1), goods.text(2), goods.money(3), goods.money(4)};
            goods.reset();
            // Accounts without priced goods are left out, so every account in m_accounts has at
            // least one goods entry for makeItems to pick from.
            if (!a.goods.isEmpty())
                m_accounts << a;
        }
    }
    {
        Statement st(m_db, QStringLiteral("select kode_wilayah from mst_wilayah where id_level_wilayah = 3 and "
                                          "expired_date is null order by kode_wilayah"));
        while (st.step())
            m_regions << st.text(0);
    }
    {
        Statement st(m_db, QStringLiteral("select id_ref_bku, kode_bku from ref_bku where expired_date is null"));
        // A voucher code missing here later numbers with an empty prefix, since QHash::value gives
        // an empty string for an absent key.
        while (st.step())
            m_voucherPrefix.insert(st.integer(0), st.text(1));
    }
    // An empty list of any of these three would leave makeIdentity or makeItems with nothing to
    // draw from.
    if (m_activities.isEmpty() || m_accounts.isEmpty() || m_regions.isEmpty())
        throw TolipError(QStringLiteral("the template lacks activity codes, accounts with goods or regions"));
}

void SyntheticBuilder::makeIdentity()
{
    School& s = m_school;
    // The same school as the development server's demo seed, so that a generated file can be synchronised
    // with it (the server accepts rows of the token's school only).
    newId();
    s.sekolahId = GuidTextToId(QStringLiteral("3f2b8c1e-7d4a-4e91-a6b2-5c0d9e8f7a13"));
    s.instansiId = newId();
    s.penggunaId = newId();
    s.instansiPenggunaId = newId();
    s.userRoleId = newId();
    s.email = QStringLiteral("bendahara@sdn1contoh.sch.id");
    s.password = QStringLiteral("tolip-demo");
    s.kodeWilayah = m_regions[m_rng.below(m_regions.size())];
    s.jumlahSiswa = static_cast<int>(m_rng.range(180, 420));

    const QString ks = QStringLiteral("Drs. Bambang Sutrisno, M.Pd.");
    // Eight fixed leading digits followed by ten drawn ones give an eighteen-character number.
    const QString nipKs = QStringLiteral("19680512") + digits(m_rng, 10);
    const QString komite = QStringLiteral("H. Ahmad Fauzi");
    Person first{newId(),
                 QDate(m_year, 1, 1),
                 QDate(m_year, 6, 30),
                 ks,
                 nipKs,
                 QStringLiteral("Siti Rahmawati, S.Pd."),
                 QStringLiteral("19850317") + digits(m_rng, 10),
                 komite,
                 QStringLiteral("-")};
    // A new treasurer from July: the persons in charge change within the year.
    Person second = first;
    // The copy keeps the head and the committee of the first half-year; only id, period and
    // treasurer change.
    second.id = newId();
    second.mulai = QDate(m_year, 7, 1);
    second.selesai = QDate(m_year, 12, 31);
    second.bendahara = QStringLiteral("Rina Wulandari, S.E.");
    second.nipBendahara = QStringLiteral("19900821") + digits(m_rng, 10);
    s.penjab << first << second;

    // One teacher per name in TeacherNames, in that order; makeItems hands them to teacher items
    // by position.
    for (const char* name : TeacherNames) {
        Teacher t;
        t.ptkId = newId();
        t.nama = QString::fromUtf8(name);
        t.nuptk = digits(m_rng, 16);
        t.jenisKelamin = m_rng.chance(50) ? QStringLiteral("L") : QStringLiteral("P");
        t.masaKerjaTahun = static_cast<int>(m_rng.range(1, 15));
        s.teachers << t;
    }
}

void SyntheticBuilder::makeBudgets()
{
    School& s = m_school;
    // Months of the initial work paper the activation window offers (January to June up to 2019, to
    // August from 2020 on).
    const int lastMonth = m_year <= 2019 ? 6 : 8;
    m_nowMonth = lastMonth;
    // The generation's "now" is 21:59:59 on day m_nowDay of the last month offered; placeEvents
    // ends the open month on that same day.
    s.now = Stamp(QDate(m_year, lastMonth, m_nowDay), 21, 59, 59);

    // Sources 31 and above are SiLPA budgets, which start with carried-over money rather than
    // receipts.
    auto budget = [&](int source, int isRevisi, bool ledger, int months, bool lastOpen, Receipts receipts) {
        Budget b;
        b.id = newId();
        b.source = source;
        b.isRevisi = isRevisi;
        b.silpa = source >= 31;
        b.hasLedger = ledger;
        b.months = months;
        b.lastOpen = lastOpen;
        b.receipts = receipts;
        return b;
    };
    // Receipt scheme of the main budget by year: two tranches from 2023, three from 2020 to 2022,
    // quarterly before 2020.
    const Receipts regular = m_year >= 2023   ? Receipts::TwoTranches
                             : m_year >= 2020 ? Receipts::ThreeTranches
                                              : Receipts::Quarterly;
    // Budget positions are fixed from here on: 0 is the first version without a ledger, 1 the
    // shifted main budget, 2 and 3 the other funds, 4 the SiLPA budget. In 2021, lastMonth 8 gives
    // ledgers of 8, 7, 7 and 6 months, and only budgets 1 and 2 end with an open month.
    s.budgets << budget(1, 0, false, 0, false, Receipts::None);
    s.budgets << budget(1, 1, true, lastMonth, true, regular);
    s.budgets << budget(3, 0, true, lastMonth - 1, true, Receipts::Quarterly);
    s.budgets << budget(m_year >= 2021 ? 12 : 5, 0, true, lastMonth - 1, false, Receipts::Single);
    // From 2023 the upgrade closes the budgets of SiLPA BOS Reguler, so the carried-over money is Kinerja's.
    s.budgets << budget(m_year >= 2023 ? 35 : 33, 0, true, lastMonth - 2, false, Receipts::None);
    m_firstVersion = 0;
    m_mainBudget = 1;
    // Carried-over cash of 0 to 3,000,000 rupiah in steps of 100,000; sizeMoney fixes the bank
    // part later.
    s.budgets[4].silpaCash = rupiah(m_rng.range(0, 30) * 100000);

    // Creation, submission and approval fall on January 3, 5 and 7, each budget ten minutes after
    // the one before it.
    for (int i = 0; i < s.budgets.size(); ++i) {
        Budget& b = s.budgets[i];
        b.created = Stamp(QDate(m_year, 1, 3), 9, 10 * i);
        b.submitted = Stamp(QDate(m_year, 1, 5), 10, 10 * i);
        b.approved = Stamp(QDate(m_year, 1, 7), 14, 10 * i);
    }
    // The shift of BOS Reguler is approved at the end of a month; spending from the next month on may
    // follow the shifted amounts.
    m_shiftMonth = static_cast<int>(m_rng.range(2, std::min(5, lastMonth - 1)));
    Budget& shift = s.budgets[m_mainBudget];
    const QDate shiftMonthStart = monthStart(m_shiftMonth - 1);
    shift.created = Stamp(shiftMonthStart.addDays(23), 10, 0);
    shift.submitted = Stamp(shiftMonthStart.addDays(24), 9, 0);
    shift.approved = Stamp(shiftMonthStart.addDays(26), 13, 0);
    // The shifted budget names the first version as the one it was updated from.
    shift.updaterId = s.budgets[m_firstVersion].id;

    // Ledger rows: first what every activated month needs (opening rows, interest at closing, receipts),
    // the rest spread by weight.
    const double weights[] = {0, 0.60, 0.15, 0.10, 0.15};
    int structural = 0;
    for (const Budget& b : s.budgets) {
        if (!b.hasLedger)
            continue;
        const int closedMonths = b.lastOpen ? b.months - 1 : b.months;
        int receipts = 0;
        for (int m = 1; m <= b.months; ++m)
            receipts += trancheOf(b, m) > 0 ? 1 : 0;
        // Four opening rows per month, interest and its tax per closed month, and one receipt per
        // tranche month: an 8-month budget with an open last month and tranches in months 1 and 7
        // needs 32 + 14 + 2 = 48 rows.
        structural += 4 * b.months + 2 * closedMonths + receipts;
    }
    const int activity = m_options.ledgerRows - structural;
    // At least 100 rows must remain for payments and transfers; the message gives the smallest
    // ledgerRows that passes.
    if (activity < 100)
        throw TolipError(QStringLiteral("a synthetic school needs at least %1 ledger rows").arg(structural + 100));
    int given = 0;
    // Budgets 1 to 3 take their weight's share, rounded down, and the last budget takes whatever
    // is left, so the shares add up to exactly activity.
    for (int i = 1; i < s.budgets.size(); ++i) {
        s.budgets[i].activityRows =
            i + 1 < s.budgets.size() ? static_cast<int>(activity * weights[i]) : activity - given;
        given += s.budgets[i].activityRows;
    }

    // Items: BOS Reguler appears twice (first version and shift), the rest once each.
    const int n = m_options.items;
    if (n < 8)
        throw TolipError(QStringLiteral("a synthetic school needs at least 8 items"));
    // For 40 items: reg = max(2, min(12, 18)) = 12, rest 16, split 6, 4 and 6 over budgets 2, 3
    // and 4. For the minimum of 8: reg 2 and rest 4, split 1, 1 and 2. The cap (n - 3) / 2 leaves
    // at least three items for the other budgets, one each.
    const int reg = std::max(2, std::min((n * 3 + 5) / 10, (n - 3) / 2));
    const int rest = n - 2 * reg;
    const int daerah = std::max(1, rest * 40 / 100);
    const int kinerja = std::max(1, rest * 25 / 100);
    const int silpa = rest - daerah - kinerja;
    // Only the main budget gets the two forced kinds and up to three teacher items: reg / 5, so 12
    // items give 2.
    makeItems(m_mainBudget, reg, true, std::min(3, reg / 5));
    makeItems(2, daerah, false, 0);
    makeItems(3, kinerja, false, 0);
    makeItems(4, silpa, false, 0);
}

bool SyntheticBuilder::activityAllowed(const Activity& a, int source) const
{
    // The activity list of the item dialog filters by the fund flags ("jenis_kinerja" is 1 here).
    switch (source) {
    // Sources 1 and 33 need the pusat flag, and 34 and 35 switch flags from 2023 on; a source not
    // listed accepts every activity.
    case 1:
    case 33:
        return a.pusat;
    case 3:
        return a.kab;
    case 5:
        return a.lainnya;
    case 11:
        return a.prop;
    case 12:
        return a.komite;
    case 34:
        return m_year < 2023 ? a.pusat : a.prop;
    case 35:
        return m_year < 2023 ? a.pusat : a.komite;
    default:
        return true;
    }
}

// Draws only when a candidate exists. The pointer points into m_activities, which loadReference
// fills once, so it stays valid for the rest of the build.
const Activity* SyntheticBuilder::pickActivity(int source, bool honor, bool teacher)
{
    QList<const Activity*> candidates;
    for (const Activity& a : m_activities) {
        if (!activityAllowed(a, source) || a.honor() != honor)
            continue;
        if (teacher && !a.uraian.contains(QLatin1String("guru"), Qt::CaseInsensitive))
            continue;
        candidates << &a;
    }
    return candidates.isEmpty() ? nullptr : candidates[m_rng.below(candidates.size())];
}

int SyntheticBuilder::pickAccount(int budget, bool honorAllowed, int wantedKind)
{
    const Budget& b = m_school.budgets[budget];
    // Items share accounts often enough for a shop note to cover several plan lines.
    if (wantedKind < 0 && !b.items.empty() && m_rng.chance(25)) {
        const Item& other = m_school.items[b.items[m_rng.below(static_cast<int>(b.items.size()))]];
        if (!other.teacher && !other.account->honor)
            return static_cast<int>(other.account - m_accounts.constData());
    }
    QList<int> candidates;
    for (int i = 0; i < m_accounts.size(); ++i) {
        const Account& a = m_accounts[i];
        if (a.honor && !honorAllowed)
            continue;
        if (wantedKind >= 0 && a.taxKind != wantedKind)
            continue;
        candidates << i;
    }
    // -1 when no account fits both the honorarium rule and the wanted kind; makeItems then retries
    // without a kind.
    if (candidates.isEmpty())
        return -1;
    return candidates[m_rng.below(candidates.size())];
}

void SyntheticBuilder::makeItems(int budget, int count, bool withForcedKinds, int teacherItems)
{
    Budget& b = m_school.budgets[budget];
    // Honorarium accounts are offered only when the fund has at least one honorarium activity.
    const bool honorAllowed = pickActivity(b.source, true, false) != nullptr;
    QHash<QString, int> urutan;
    for (int k = 0; k < count; ++k) {
        Item item;
        item.idRapbs = newId();
        item.budget = budget;
        // Teacher items are the last teacherItems of the count and also need an honorarium
        // activity mentioning "guru". That check draws from the generator, and so does the second
        // pick below.
        const bool teacher = k >= count - teacherItems && honorAllowed && pickActivity(b.source, true, true);
        if (teacher) {
            int acc = -1;
            // The first honorarium account in kode order serves every teacher item; with none, the
            // item falls through to the goods path below.
            for (int i = 0; i < m_accounts.size() && acc < 0; ++i) {
                if (m_accounts[i].honor)
                    acc = i;
            }
            item.account = acc >= 0 ? &m_accounts[acc] : nullptr;
            item.activity = pickActivity(b.source, true, true);
            // Teachers are reused in turn by k: with six teachers, items 0, 6 and 12 get the first
            // one.
            item.teacher = &m_school.teachers[k % m_school.teachers.size()];
            item.uraianText = item.teacher->nama + QStringLiteral(" (") + item.teacher->nuptk + u')';
            item.satuan = QStringLiteral("Orang Bulan");
            item.price = rupiah(m_rng.range(8, 20) * 100000);
        }
        if (!item.account) {
            int wanted = -1;
            // The main budget's first item is forced to goods and its second to services with or
            // without VAT; simulate uses them for its deleted note and deleted payment.
            if (withForcedKinds && k == 0)
                wanted = TaxGoods;
            else if (withForcedKinds && k == 1)
                wanted = m_rng.chance(50) ? TaxServices : TaxServicesNoVat;
            int acc = pickAccount(budget, honorAllowed, wanted);
            // If no account has the wanted kind, any allowed account is taken.
            if (acc < 0)
                acc = pickAccount(budget, honorAllowed, -1);
            item.account = &m_accounts[acc];
            item.activity = pickActivity(b.source, item.account->honor, false);
            if (!item.activity) { // an account whose activities this fund cannot pay
                // The retry takes a non-honorarium account; when the fund has no non-honorarium
                // activity either, the check below throws.
                item.account = &m_accounts[pickAccount(budget, false, -1)];
                item.activity = pickActivity(b.source, false, false);
            }
            if (!item.activity)
                throw TolipError(QStringLiteral("no activity code may be paid from fund source %1").arg(b.source));
            const QList<Goods>& goods = item.account->goods;
            // goods is never empty here, because loadReference keeps only accounts that have
            // goods.
            item.goods = &goods[m_rng.below(goods.size())];
            item.uraianText = item.goods->nama;
            item.satuan = titleCase(item.goods->satuan);
            item.price = item.goods->harga;
            if (m_rng.chance(12)) {
                // A price below the reference, on the half rupiah.
                const std::int64_t raw = item.goods->harga.raw() * m_rng.range(970, 999) / 1000 / 5000 * 5000;
                if (raw >= item.goods->batasBawah.raw())
                    item.price = Money::fromRaw(raw);
            }
        }
        // The index is read before the push, so it equals the item's position in m_school.items.
        if (withForcedKinds && k == 0)
            m_goodsItem = static_cast<int>(m_school.items.size());
        if (withForcedKinds && k == 1)
            m_serviceItem = static_cast<int>(m_school.items.size());
        const QString key = item.activity->idRefKode + u'|' + item.account->kode;
        // Numbered per activity and account pair within one call, so per budget: the second item
        // with the same pair gets "002".
        item.urutan = QString::number(++urutan[key]).rightJustified(3, u'0');
        // Items are stamped 37 seconds apart, counted from the budget's creation.
        item.created = b.created.plusSecs(37 * (k + 1));
        for (int m = 1; m <= Months; ++m)
            item.planned[m] = m_rng.chance(45);
        b.items.push_back(static_cast<int>(m_school.items.size()));
        m_school.items.push_back(item);
    }
}

// Returns the tranche received in that month, or 0. Two tranches arrive in months 1 and 7, three
// in months 1, 4 and 9, quarterly ones in months 1, 4, 7 and 10 as tranches 1 to 4, and a single
// one in month 1.
int SyntheticBuilder::trancheOf(const Budget& b, int month) const
{
    switch (b.receipts) {
    case Receipts::TwoTranches:
        return month == 1 || month == 7 ? (month <= 6 ? 1 : 2) : 0;
    case Receipts::ThreeTranches:
        return month == 1 ? 1 : month == 4 ? 2 : month == 9 ? 3 : 0;
    case Receipts::Quarterly:
        return month % 3 == 1 ? (month - 1) / 3 + 1 : 0;
    case Receipts::Single:
        return month == 1 ? 1 : 0;
    case Receipts::None:
        break;
    }
    return 0;
}

// The year follows the trailing space of each text, as in "Terima dana BOS Tahap 2 2021".
QString SyntheticBuilder::receiptText(const Budget& b, int month) const
{
    const int t = trancheOf(b, month);
    const QString year = QString::number(m_year);
    if (b.receipts == Receipts::TwoTranches)
        return QStringLiteral("Terima dana BOSP Tahap %1 ").arg(t) + year;
    if (b.receipts == Receipts::ThreeTranches)
        return QStringLiteral("Terima dana BOS Tahap %1 ").arg(t) + year;
    static const char* const quarters[] = {
        "", "Terima dana BOS bulan Januari - Maret ", "Terima dana BOS bulan April - Juni ",
        "Terima dana BOS bulan Juli - September ", "Terima dana BOS bulan Oktober - November "};
    return QString::fromUtf8(quarters[t]) + year;
}

// Each month draws a weight of 80 to 120, cut to 60 % in January and to 55 % in an open last
// month. Rows are the weight's share of activityRows, rounded down.
std::vector<int> SyntheticBuilder::monthRowSplit(const Budget& b)
{
    std::vector<int> weights(b.months + 1, 0);
    int total = 0;
    for (int m = 1; m <= b.months; ++m) {
        int w = static_cast<int>(m_rng.range(80, 120));
        if (m == 1)
            w = w * 6 / 10; // the cash book starts once the work papers are approved
        if (m == b.months && b.lastOpen)
            w = w * 55 / 100; // the open month is under way
        weights[m] = w;
        total += w;
    }
    std::vector<int> rows(b.months + 1, 0);
    int given = 0;
    for (int m = 1; m <= b.months; ++m) {
        rows[m] = static_cast<int>(static_cast<std::int64_t>(b.activityRows) * weights[m] / total);
        given += rows[m];
    }
    // What rounding lost is handed out one row at a time from month 1 on. With 10 rows and weights
    // 60, 100 and 55 (total 215) the shares are 2, 4 and 2, and the two rows left over make them
    // 3, 5 and 2.
    for (int m = 1; given < b.activityRows; m = m % b.months + 1, ++given)
        ++rows[m];
    return rows;
}

// seq is the row's position at creation; it is returned as the row index and later breaks ties in
// sortLedger.
int SyntheticBuilder::addRow(int budget, int code, const QString& uraian, const Money& saldo)
{
    LedgerRow r;
    r.id = newId();
    r.budget = budget;
    r.code = code;
    r.uraian = uraian;
    r.saldo = saldo;
    r.seq = static_cast<int>(m_school.rows.size());
    m_school.rows.push_back(r);
    return r.seq;
}

// m_cash follows cash on hand through all months of this budget, starting at the carried-over cash
// for SiLPA budgets. Bank money is not tracked here; it is derived from the rows later.
void SyntheticBuilder::simulate(int budget)
{
    Budget& b = m_school.budgets[budget];
    const std::vector<int> split = monthRowSplit(b);
    m_cash = b.silpa ? b.silpaCash : Money();
    const int first = static_cast<int>(m_school.rows.size());
    int forcedMonth = 0;
    // The forced month is the one with the most planned rows among all but the last, the earliest
    // on a tie; only the main budget has one.
    if (budget == m_mainBudget) {
        for (int m = 1; m < b.months; ++m) {
            if (forcedMonth == 0 || split[m] > split[forcedMonth])
                forcedMonth = m;
        }
    }

    for (int m = 1; m <= b.months; ++m) {
        const bool closed = m < b.months || !b.lastOpen;
        // January is activated on the 9th at 15:00, other months on their first day at 07:30; a
        // closed month is closed at 07:00 on the first day of the next month.
        b.activated[m] = m == 1 ? Stamp(QDate(m_year, 1, 9), 15, 0) : Stamp(monthStart(m), 7, 30);
        if (closed)
            b.closed[m] = Stamp(monthStart(m).addMonths(1), 7, 0);

        // The opening rows name the month before, so January's name December of the previous year.
        const QString prev = m == 1 ? QStringLiteral("Desember ") + QString::number(m_year - 1)
                                    : QString::fromUtf8(MonthNames[m - 1]) + u' ' + QString::number(m_year);
        const QString bank = QStringLiteral("Saldo Kas Bank Bulan ") + prev;
        const QString tunai = QStringLiteral("Saldo Kas Tunai Bulan ") + prev;
        // The first of four consecutive opening rows, all zero until chainBalances fills the first
        // two for regular budgets and the last two for SiLPA budgets.
        m_openingRow[budget][m] = static_cast<int>(m_school.rows.size());
        const std::pair<int, QString> openings[] = {{8, bank}, {9, tunai}, {28, bank}, {29, tunai}};
        for (const auto& [code, text] : openings) {
            LedgerRow& r = m_school.rows[addRow(budget, code, text, Money())];
            r.date = monthStart(m);
            r.created = r.updated = b.activated[m];
        }

        // Each event is a run of rows made together, which placeEvents gives one day and one time.
        std::vector<Event> events;
        if (trancheOf(b, m) > 0)
            addReceipt(budget, m, events);
        int left = split[m];
        // The busiest closed month of the main budget holds a deleted note and a deleted payment with its
        // tax rows, so that every reader of the ledger meets soft-deleted rows.
        bool deletedNote = m == forcedMonth;
        bool deletedSpending = m == forcedMonth;
        while (left > 0) {
            // The deleted note is planned in at most three rows: one line of the forced goods
            // item, pushed above 2,000,000 rupiah by forceTax, and room for its tax pair.
            if (deletedNote && left >= 3) {
                const SpendPlan p = planSpending(budget, m, 3, m_goodsItem, true);
                addSpending(budget, m, p, false, true, events);
                left -= p.rows();
                deletedNote = false;
                continue;
            }
            if (deletedSpending && left >= 3) {
                // The deleted payment of the services item may use every row still left in the
                // month.
                const SpendPlan p = planSpending(budget, m, left, m_serviceItem, true);
                addSpending(budget, m, p, false, true, events);
                left -= p.rows();
                deletedSpending = false;
                continue;
            }
            // Rolls 1 to 4 withdraw cash (two rows, 500,000 to 5,000,000 rupiah), and rolls 5 to 8
            // deposit cash if at least 100,000 is on hand. Every other roll, and any roll whose
            // branch cannot apply, becomes a payment.
            const int roll = static_cast<int>(m_rng.range(1, 100));
            if (roll <= 4 && left >= 2) {
                addTransfer(budget, true, rupiah(m_rng.range(5, 50) * 100000), events);
                left -= 2;
                continue;
            }
            if (roll <= 8 && left >= 2 && m_cash >= rupiah(100000)) {
                // 30 % to 100 % of cash on hand, truncated to whole thousands of rupiah: 50 % of
                // 1,234,567 deposits 617,000.
                const Money amount =
                    Money::fromRaw(m_cash.raw() * m_rng.range(30, 100) / 100 / (1000 * Rp) * (1000 * Rp));
                if (amount >= rupiah(1000)) {
                    addTransfer(budget, false, amount, events);
                    left -= 2;
                    continue;
                }
            }
            const SpendPlan p = planSpending(budget, m, left, -1, false);
            // One payment in a hundred is deleted; a deleted payment neither spends cash nor adds
            // to spentVol.
            const bool deleted = m_rng.chance(1);
            // Honoraria are mostly paid in cash, large purchases by transfer.
            const bool honor = m_school.items[p.lines.front().item].account->honor;
            // The chance of paying in cash is 80 % for honorarium accounts, 15 % for totals above
            // 5,000,000 rupiah, and 50 % otherwise.
            bool cash = m_rng.chance(honor ? 80 : p.total > rupiah(5000000) ? 15 : 50);
            // A cash payment larger than the cash on hand is preceded by a withdrawal if the month
            // still has room for its two rows; otherwise it is paid from the bank. Paying
            // 1,250,000 with 300,000 on hand withdraws 1,000,000 plus 500,000 to 5,000,000 extra.
            if (cash && m_cash < p.total) {
                if (!deleted && left >= p.rows() + 2) {
                    // Treasurers draw more than the one payment needs.
                    addTransfer(budget, true, roundUp(p.total - m_cash, 100000) + rupiah(m_rng.range(5, 50) * 100000),
                                events);
                    left -= 2;
                } else {
                    cash = false;
                }
            }
            addSpending(budget, m, p, cash, deleted, events);
            left -= p.rows();
        }
        // Events are placed before the interest rows are added, so the interest keeps the
        // month-end date and closing stamp set below.
        placeEvents(budget, m, events);

        if (closed) {
            // Interest and its tax are booked when the month is closed, dated its last day.
            const Money interest =
                Money::fromRaw(m_rng.range(10000, 150000) * Rp + (m_rng.chance(50) ? m_rng.range(1, 99) * 100 : 0));
            const Money tax = Money::fromRaw(interest.raw() * 20 / 100 / 100 * 100); // 20 %, down to the sen
            // Regular budgets book codes 6 and 7, SiLPA budgets 26 and 27.
            const int i = addRow(budget, b.silpa ? 26 : 6, QStringLiteral("Bunga Bank"), interest);
            const int t = addRow(budget, b.silpa ? 27 : 7, QStringLiteral("Pajak Bunga"), tax);
            for (int k : {i, t}) {
                m_school.rows[k].date = monthEnd(m);
                m_school.rows[k].created = m_school.rows[k].updated = b.closed[m];
            }
        }
    }
    // Budgets are simulated one after another, so each budget's rows form one contiguous range
    // [first, end) until sorting.
    m_rowRange[budget] = {first, static_cast<int>(m_school.rows.size())};
}

void SyntheticBuilder::addReceipt(int budget, int month, std::vector<Event>& events)
{
    const Budget& b = m_school.budgets[budget];
    Entry e;
    e.voucherCode = 2;
    e.budget = budget;
    m_school.entries.push_back(e);
    // The amount follows once the whole ledger of the budget is known.
    const int r = addRow(budget, 2, receiptText(b, month), Money());
    m_school.rows[r].carriesVoucher = true;
    m_school.rows[r].entry = static_cast<int>(m_school.entries.size()) - 1;
    m_receiptRows[budget].push_back({r, month});
    // Event fields in order: first row, end row, note (none), entry.
    events.push_back({r, r + 1, -1, m_school.rows[r].entry});
}

void SyntheticBuilder::addTransfer(int budget, bool withdrawal, const Money& amount, std::vector<Event>& events)
{
    const bool silpa = m_school.budgets[budget].silpa;
    // Withdrawals book 3 with child 12 and deposits 5 with child 13; SiLPA budgets use 23/32 and
    // 25/33. Both rows share one entry, and so one voucher number.
    const int code = withdrawal ? (silpa ? 23 : 3) : (silpa ? 25 : 5);
    const int child = withdrawal ? (silpa ? 32 : 12) : (silpa ? 33 : 13);
    Entry e;
    e.voucherCode = code;
    e.budget = budget;
    m_school.entries.push_back(e);
    const int entry = static_cast<int>(m_school.entries.size()) - 1;
    const int p =
        addRow(budget, code, withdrawal ? QStringLiteral("Tarik Tunai") : QStringLiteral("Setor Tunai"), amount);
    const int c = addRow(
        budget, child,
        withdrawal ? QStringLiteral("Pergeseran uang di Bank") : QStringLiteral("Pergeseran uang ke Bank"), amount);
    for (int k : {p, c}) {
        m_school.rows[k].carriesVoucher = true;
        m_school.rows[k].entry = entry;
    }
    m_school.rows[c].parentId = m_school.rows[p].id;
    m_school.rows[c].parentCode = code;
    // A withdrawal adds the amount to cash on hand and a deposit takes it away; the bank side
    // follows from the row codes in bankDelta.
    m_cash += withdrawal ? amount : -amount;
    events.push_back({p, c + 1, -1, entry});
}

SyntheticBuilder::SpendPlan SyntheticBuilder::planSpending(int budget, int month, int maxRows, int forcedItem,
                                                           bool forceTax)
{
    const Budget& b = m_school.budgets[budget];
    int itemIndex = forcedItem;
    // Without a forced item, 85 % of picks come from the items planned for this month, when there
    // are any, and the rest from any item of the budget.
    if (itemIndex < 0) {
        std::vector<int> planned;
        for (int i : b.items) {
            if (m_school.items[i].planned[month])
                planned.push_back(i);
        }
        if (!planned.empty() && m_rng.chance(85))
            itemIndex = planned[m_rng.below(static_cast<int>(planned.size()))];
        else
            itemIndex = b.items[m_rng.below(static_cast<int>(b.items.size()))];
    }
    const Item& item = m_school.items[itemIndex];
    const Account& acc = *item.account;
    // The new VAT ratio applies from April 2022 on.
    const bool vatNew = m_year > 2022 || (m_year == 2022 && month >= 4);

    SpendPlan plan;
    plan.note = acc.usesNote() && !item.teacher;
    auto line = [&](int i) {
        const Item& it = m_school.items[i];
        // Teacher and honorarium lines buy one unit, others 1 to 3.
        int vol = it.teacher || it.account->honor ? 1 : static_cast<int>(m_rng.range(1, 3));
        if (forceTax && plan.note) // above 2,000,000 so that the purchase carries VAT
            vol = std::max<int>(vol, static_cast<int>(rupiah(2000001).raw() / it.price.raw()) + 1);
        Money amount = it.price * vol;
        if (plan.note && m_rng.chance(12)) // bought a little under the planned price
            amount = Money::fromRaw(amount.raw() * m_rng.range(950, 999) / 1000 / 5000 * 5000);
        return SpendLine{i, vol, amount};
    };
    plan.lines.push_back(line(itemIndex));
    // 30 % of unforced note purchases add other items of the same account, up to three lines and
    // never more than maxRows.
    if (plan.note && forcedItem < 0 && m_rng.chance(30)) {
        for (int i : b.items) {
            if (i != itemIndex && m_school.items[i].account == &acc && plan.lines.size() < 3 &&
                static_cast<int>(plan.lines.size()) < maxRows)
                plan.lines.push_back(line(i));
        }
    }
    // Keeps two rows free for a tax pair where maxRows allows it: maxRows 3 leaves one line, and
    // maxRows 1 or 2 still keep one.
    while (static_cast<int>(plan.lines.size()) > std::max(1, maxRows - 2))
        plan.lines.pop_back();
    for (const SpendLine& l : plan.lines)
        plan.total += l.amount;

    // Kenanga purchases are drawn only for goods accounts under the new VAT ratio and never for
    // forced items; statusBku is set only when the account shows the flag.
    const bool kenanga = acc.taxKind == TaxGoods && vatNew && forcedItem < 0 && m_rng.chance(15);
    if (acc.kenangaShown())
        plan.statusBku = kenanga ? QStringLiteral("S") : QStringLiteral("N");

    const Money a = plan.total;
    const QString text = m_school.items[plan.lines.back().item].uraianText;
    const bool big = a > rupiah(2000000);
    // VAT is taken as contained in the total, floored to whole rupiah: a total of 2,220,000 gives
    // 220,000 at 11/111 and 201,818 at 10/110.
    const Money vat =
        vatNew ? a.mulRatio(11, 111, Money::Rounding::FloorRupiah) : a.mulRatio(10, 110, Money::Rounding::FloorRupiah);
    const int rate23 = m_rng.chance(85) ? 2 : 4; // doubled without a tax number
    auto ppn = [&](const Money& amount) {
        TaxPair t{QStringLiteral("Terima PPn ") + text, QStringLiteral("Setor PPn ") + text, amount};
        t.ppn = true;
        t.withNote = plan.note;
        return t;
    };
    auto sspd = [&]() {
        TaxPair t{QStringLiteral("Terima SSPD ") + text, QStringLiteral("Setor SSPD ") + text,
                  a.mulRatio(10, 100, Money::Rounding::HalfEvenToGrid)};
        t.sspd = true;
        t.withNote = plan.note;
        return t;
    };
    // Builds a PPh pair at rate percent of the total, rounded to the grid, and switches on the
    // flag the member pointer names; the rate goes into both labels, as in "Setor PPh 23 2% "
    // followed by the item text.
    auto pph = [&](const char* label, int rate, bool TaxPair::*flag) {
        const QString r = QStringLiteral("%1 %2% ").arg(QLatin1String(label)).arg(rate);
        TaxPair t{QStringLiteral("Terima ") + r + text, QStringLiteral("Setor ") + r + text,
                  a.mulRatio(rate, 100, Money::Rounding::HalfEvenToGrid)};
        t.*flag = true;
        return t;
    };
    // Kenanga purchases always carry VAT, whatever their size; other purchases carry their account
    // kind's taxes in 90 % of cases, and always when forced.
    if (kenanga) {
        plan.taxes.push_back(ppn(a.mulRatio(11, 111, Money::Rounding::FloorRupiah)));
    } else if (forceTax || m_rng.chance(90)) {
        switch (acc.taxKind) {
        case TaxGoods:
            if (big)
                plan.taxes.push_back(ppn(vat));
            break;
        case TaxServices:
        case TaxRent:
            if (big)
                plan.taxes.push_back(ppn(vat));
            plan.taxes.push_back(pph("PPh 23", rate23, &TaxPair::pph23));
            break;
        case TaxConstruction:
            if (big)
                plan.taxes.push_back(ppn(vat));
            plan.taxes.push_back(pph("PPh 24", static_cast<int>(m_rng.range(2, 4)), &TaxPair::pph4));
            break;
        case TaxStaff:
            plan.taxes.push_back(pph("PPh 21", m_rng.chance(70) ? 5 : 15, &TaxPair::pph21));
            break;
        case TaxRegional:
            plan.taxes.push_back(sspd());
            plan.taxes.push_back(pph("PPh 23", rate23, &TaxPair::pph23));
            break;
        case TaxServicesNoVat:
        case TaxRentNoVat:
            plan.taxes.push_back(pph("PPh 23", rate23, &TaxPair::pph23));
            break;
        default: // honoraria, books and accounts without tax
            break;
        }
    }
    // A rate applied to a tiny total can round to zero; such pairs are dropped rather than booked.
    std::erase_if(plan.taxes, [](const TaxPair& t) { return t.amount.isZero(); });
    // Taxes are dropped from the back until the plan fits maxRows; lines are never dropped here.
    while (plan.rows() > maxRows && !plan.taxes.empty())
        plan.taxes.pop_back();
    return plan;
}

void SyntheticBuilder::addSpending(int budget, int month, const SpendPlan& plan, bool cash, bool deleted,
                                   std::vector<Event>& events)
{
    const bool silpa = m_school.budgets[budget].silpa;
    // Regular budgets pay in cash with 4 and by bank with 15; SiLPA budgets use 24 and 35.
    const int code = silpa ? (cash ? 24 : 35) : (cash ? 4 : 15);
    Entry e;
    e.voucherCode = code;
    e.budget = budget;
    m_school.entries.push_back(e);
    const int entry = static_cast<int>(m_school.entries.size()) - 1;

    int note = -1;
    QString notaId;
    // A note is made for a deleted payment too and is marked deleted with it; its number counts up
    // over the whole file.
    if (plan.note) {
        const Item& firstItem = m_school.items[plan.lines.front().item];
        const Shop& shop = Shops[m_rng.below(static_cast<int>(std::size(Shops)))];
        Note n;
        n.id = notaId = newId();
        n.noNota = QStringLiteral("NT-%1").arg(++m_noteCounter, 5, 10, QLatin1Char('0'));
        n.toko = QString::fromUtf8(shop.nama);
        n.alamat = QString::fromUtf8(shop.alamat);
        // The pattern NN.NNN.NNN.N-NNN.000 takes twelve drawn digits.
        n.npwp = QStringLiteral("%1.%2.%3.%4-%5.000")
                     .arg(digits(m_rng, 2), digits(m_rng, 3), digits(m_rng, 3), digits(m_rng, 1), digits(m_rng, 3));
        n.total = plan.total;
        n.kodeRekening = firstItem.account->kode;
        n.idRefKode = firstItem.activity->idRefKode;
        n.deleted = deleted;
        n.entry = entry;
        m_school.notes.push_back(n);
        note = static_cast<int>(m_school.notes.size()) - 1;
    }

    const int first = static_cast<int>(m_school.rows.size());
    int parent = -1;
    for (const SpendLine& l : plan.lines) {
        Item& it = m_school.items[l.item];
        // The first spending in a month gives the item a period id for that month, shared by all
        // its rows there, and marks the month planned.
        if (it.periodeId[month].isEmpty())
            it.periodeId[month] = newId();
        it.planned[month] = true;
        if (!deleted)
            it.spentVol[month] += l.vol;
        // After the loop, parent is the last line's row, under which every tax row hangs.
        parent = addRow(budget, code, it.uraianText, l.amount);
        LedgerRow& r = m_school.rows[parent];
        r.notaId = notaId;
        r.periodeId = it.periodeId[month];
        r.kodeRekening = it.account->kode;
        r.volume = l.vol;
        r.statusBku = plan.statusBku;
        r.carriesVoucher = true;
        r.entry = entry;
        r.deleted = deleted;
    }
    for (const TaxPair& t : plan.taxes) {
        for (int k = 0; k < 2; ++k) {
            // Each pair is a receipt row (10, or 30 for SiLPA) and a payment row (11 or 31) for
            // the same amount. Both copy the parent's period and account, and take the note only
            // when the tax is tied to it.
            const int i = addRow(budget, silpa ? 30 + k : 10 + k, k == 0 ? t.terima : t.setor, t.amount);
            LedgerRow& r = m_school.rows[i];
            const LedgerRow& p = m_school.rows[parent];
            r.parentId = p.id;
            r.parentCode = code;
            r.periodeId = p.periodeId;
            r.kodeRekening = p.kodeRekening;
            if (t.withNote)
                r.notaId = notaId;
            r.isPpn = t.ppn;
            r.isSspd = t.sspd;
            r.isPph21 = t.pph21;
            r.isPph23 = t.pph23;
            r.isPph4 = t.pph4;
            r.deleted = deleted;
            r.entry = entry;
        }
    }
    // Bank payments leave m_cash alone; their bank effect is derived from the rows later.
    if (cash && !deleted)
        m_cash -= plan.total;
    // One event covers the lines and all tax rows, together with the note and the entry.
    events.push_back({first, static_cast<int>(m_school.rows.size()), note, entry});
}

void SyntheticBuilder::placeEvents(int budget, int month, std::vector<Event>& events)
{
    if (events.empty())
        return;
    const Budget& b = m_school.budgets[budget];
    // January rows start on the 10th, the day after activation, and the open current month stops
    // at m_nowDay; Sundays are skipped below.
    const int firstDay = month == 1 ? 10 : 1;
    const int lastDay = month == m_nowMonth && month == b.months && b.lastOpen ? m_nowDay : monthEnd(month).day();
    std::vector<QDate> days;
    for (int d = firstDay; d <= lastDay; ++d) {
        const QDate date(m_year, month, d);
        if (date.dayOfWeek() != Qt::Sunday)
            days.push_back(date);
    }
    const int n = static_cast<int>(events.size());
    const int nd = static_cast<int>(days.size());
    std::size_t i = 0;
    while (i < events.size()) {
        // Event i goes to day i * nd / n, which keeps days in event order, and a run of events on
        // the same day forms one group: 30 events over 20 days put events 0 and 1 on the first day
        // and event 2 on the second.
        const QDate day = days[static_cast<std::size_t>(static_cast<std::int64_t>(i) * nd / n)];
        std::size_t j = i;
        while (j < events.size() && days[static_cast<std::size_t>(static_cast<std::int64_t>(j) * nd / n)] == day)
            ++j;
        // Entries of one day get strictly increasing times between eight in the morning and the evening,
        // so that the ledger order (date, time of entry, code) is the order they were made in.
        const int maxStep = std::max(1, 48000 / static_cast<int>(j - i));
        // The first event starts up to ten minutes after eight and each following one 1 to maxStep
        // seconds later, so a group ends before 600 + 48000 seconds after eight, that is before
        // 21:30.
        Stamp t(day, 8, 0, static_cast<int>(m_rng.range(0, std::min(600, maxStep))));
        for (std::size_t k = i; k < j; ++k) {
            if (k > i)
                t = t.plusSecs(static_cast<int>(m_rng.range(1, maxStep)));
            const Event& e = events[k];
            for (int r = e.firstRow; r < e.endRow; ++r) {
                LedgerRow& row = m_school.rows[r];
                row.date = day;
                row.created = t;
                // Deleted rows and notes show an update half an hour after their creation.
                row.updated = row.deleted ? t.plusSecs(1800) : t;
            }
            if (e.entry >= 0)
                m_school.entries[e.entry].created = t;
            if (e.note >= 0) {
                Note& note = m_school.notes[e.note];
                note.date = day;
                note.created = t;
                note.updated = note.deleted ? t.plusSecs(1800) : t;
            }
        }
        i = j;
    }
}

// A spent month gets its spent volume plus 0 to a quarter more (at least 0 to 1), and an unspent
// planned month 1 to typical + 1, where typical is the mean volume of the spent months. An item
// spent as 4 and 8 in two months has typical 6, and its month of 8 becomes 8 to 10.
void SyntheticBuilder::finishPlan(int budget)
{
    Budget& b = m_school.budgets[budget];
    b.jumlah = Money();
    for (int i : b.items) {
        Item& it = m_school.items[i];
        int spentMonths = 0, spent = 0;
        for (int m = 1; m <= Months; ++m) {
            if (it.spentVol[m] > 0) {
                ++spentMonths;
                spent += it.spentVol[m];
            }
        }
        // With no spending, the typical monthly volume is 3.
        const int typical = spentMonths > 0 ? std::max(1, spent / spentMonths) : 3;
        bool any = false;
        for (int m = 1; m <= Months; ++m) {
            if (it.spentVol[m] > 0)
                it.vol[m] = it.spentVol[m] + static_cast<int>(m_rng.range(0, std::max(1, it.spentVol[m] / 4)));
            else if (it.planned[m])
                it.vol[m] = static_cast<int>(m_rng.range(1, typical + 1));
            any = any || it.vol[m] > 0;
        }
        // An item with no volume anywhere gets 1 to 5 units in December, so that every item has a
        // non-zero total.
        if (!any)
            it.vol[Months] = static_cast<int>(m_rng.range(1, 5));
        for (int m = 1; m <= Months; ++m) {
            // The planned flags are rewritten to match the final volumes, and every planned month
            // gets a period id.
            it.planned[m] = it.vol[m] > 0;
            if (it.planned[m] && it.periodeId[m].isEmpty())
                it.periodeId[m] = newId();
        }
        // The budget total is rebuilt from scratch as the sum of its items.
        b.jumlah += it.jumlah();
    }
}

void SyntheticBuilder::addSlack(int budget, Money amount)
{
    // More planned in December, which no cash book has reached yet.
    Budget& b = m_school.budgets[budget];
    while (amount > Money()) {
        // Picks the highest-priced item among those under 90000 units in December; the first item
        // stays chosen only when every item is at that cap.
        int best = b.items.front();
        for (int i : b.items) {
            const Item& it = m_school.items[i];
            if (it.vol[Months] < 90000 &&
                (m_school.items[best].vol[Months] >= 90000 || it.price > m_school.items[best].price))
                best = i;
        }
        Item& it = m_school.items[best];
        // Units are rounded up: 1,500,000 rupiah at a price of 400,000 adds 4 units and 1,600,000,
        // so the total may overshoot by less than one unit price and the loop ends.
        const std::int64_t units =
            std::min<std::int64_t>((amount.raw() + it.price.raw() - 1) / it.price.raw(), 90000 - it.vol[Months]);
        // units is zero only when the chosen item is already at the cap, which happens only when
        // every item of the budget is.
        if (units <= 0)
            throw TolipError(QStringLiteral("the plan of a budget cannot hold its spending"));
        it.vol[Months] += static_cast<int>(units);
        if (it.periodeId[Months].isEmpty())
            it.periodeId[Months] = newId();
        it.planned[Months] = true;
        b.jumlah += it.price * units;
        amount -= it.price * units;
    }
}

void SyntheticBuilder::foldIntoQuarters()
{
    // Each quarter keeps one period row, under the id of its first month that had one; its volume is the three
    // months' sum and it stays in the quarter's first month, which the writer turns into id_periode 1 .. 4.
    QHash<QString, QString> quarterOf;
    for (Item& it : m_school.items) {
        it.quarterly = true;
        for (int first = 1; first <= Months; first += 3) {
            QString id;
            int vol = 0;
            for (int m = first; m < first + 3; ++m) {
                if (id.isEmpty())
                    id = it.periodeId[m];
                vol += it.vol[m];
            }
            for (int m = first; m < first + 3; ++m) {
                if (!it.periodeId[m].isEmpty())
                    quarterOf.insert(it.periodeId[m], id);
                it.vol[m] = m == first ? vol : 0;
                it.planned[m] = m == first && vol > 0;
                it.periodeId[m] = m == first && vol > 0 ? id : QString();
            }
            // A quarter with volume but no period id in any of its months gets a new one.
            if (vol > 0 && id.isEmpty())
                it.periodeId[first] = newId();
        }
    }
    // Updater ids are folded only after every item's ids are mapped, because a shifted item's
    // updater ids name the period ids of its first-version copy.
    for (Item& it : m_school.items) {
        for (int first = 1; first <= Months; first += 3) {
            QString updater;
            for (int m = first; m < first + 3 && updater.isEmpty(); ++m)
                updater = quarterOf.value(it.periodeUpdaterId[m], it.periodeUpdaterId[m]);
            for (int m = first; m < first + 3; ++m)
                it.periodeUpdaterId[m] = m == first && it.vol[first] > 0 ? updater : QString();
        }
    }
    // Rows of a quarter's second and third months now point at the quarter's single period row.
    for (LedgerRow& r : m_school.rows) {
        if (!r.periodeId.isEmpty())
            r.periodeId = quarterOf.value(r.periodeId, r.periodeId);
    }
}

Money SyntheticBuilder::bankDelta(const LedgerRow& r) const
{
    // Tax children move money where their parent does: the bank under a bank payment.
    const bool underBank = r.parentCode == 15 || r.parentCode == 35;
    // Money into the bank: receipts 2, deposits 5 and 25, interest 6 and 26, bank openings 8 and
    // 28, code 22, and tax received under a bank payment. Money out: withdrawals 3 and 23,
    // interest tax 7 and 27, bank payments 15 and 35, codes 14 and 34, and tax paid under a bank
    // payment.
    if (isOneOf(r.code, {2, 5, 6, 8, 22, 25, 26, 28}) || (underBank && isOneOf(r.code, {10, 30})))
        return r.saldo;
    if (isOneOf(r.code, {3, 7, 14, 15, 23, 27, 34, 35}) || (underBank && isOneOf(r.code, {11, 31})))
        return -r.saldo;
    return Money();
}

Money SyntheticBuilder::cashDelta(const LedgerRow& r) const
{
    // Cash in: withdrawals 3 and 23, cash openings 9 and 29, and tax received under a cash
    // payment; cash out: cash payments 4 and 24, deposits 5 and 25, and tax paid under a cash
    // payment. Transfer child rows (12, 13, 32, 33) move money in neither function.
    const bool underCash = r.parentCode == 4 || r.parentCode == 24;
    if (isOneOf(r.code, {3, 9, 23, 29}) || (underCash && isOneOf(r.code, {10, 30})))
        return r.saldo;
    if (isOneOf(r.code, {4, 5, 24, 25}) || (underCash && isOneOf(r.code, {11, 31})))
        return -r.saldo;
    return Money();
}

void SyntheticBuilder::sizeMoney(int budget)
{
    Budget& b = m_school.budgets[budget];
    const auto [begin, end] = m_rowRange[budget];
    const Money margin = rupiah(1000000);
    // Replays the bank movements of rows [from, to) from start, skipping deleted and opening rows;
    // it returns the end balance and writes the lowest balance seen to lowest.
    auto movement = [&](int from, int to, Money start, Money* lowest) {
        Money s = start;
        *lowest = s;
        for (int k = from; k < to; ++k) {
            const LedgerRow& r = m_school.rows[k];
            if (r.deleted || r.code == 8 || r.code == 9 || r.code == 28 || r.code == 29)
                continue;
            s += bankDelta(r);
            *lowest = std::min(*lowest, s);
        }
        return s;
    };

    if (b.silpa) {
        // The carried-over money is the budget: its January opening, bank and cash.
        Money lowest;
        movement(begin, end, Money(), &lowest);
        // The SiLPA bank opening must cover the deepest bank dip plus the 1,000,000 margin; when
        // the plan minus cash on hand falls short, the plan grows by the gap.
        const Money need = -lowest + margin;
        if (b.jumlah - b.silpaCash < need)
            addSlack(budget, need - (b.jumlah - b.silpaCash));
        b.silpaBank = b.jumlah - b.silpaCash;
        return;
    }

    static const int shares3[] = {0, 30, 40, 30};
    static const int shares4[] = {0, 20, 40, 20, 20};
    const auto& receipts = m_receiptRows[budget];
    Money running;
    Money received;
    Money firstTranche;
    for (std::size_t j = 0; j < receipts.size(); ++j) {
        const int row = receipts[j].first;
        // Each receipt covers the rows up to the next receipt, or to the budget's end for the last
        // one; the balance before it carries over from the earlier segments.
        const int to = j + 1 < receipts.size() ? receipts[j + 1].first : end;
        Money lowest;
        const Money after = movement(row + 1, to, running, &lowest);
        // need is the deepest dip below zero plus the margin, or the margin alone when the segment
        // never dips.
        const Money need = lowest < Money() ? -lowest + margin : margin;
        const int tranche = trancheOf(b, receipts[j].second);
        Money amount;
        switch (b.receipts) {
        case Receipts::TwoTranches:
            if (tranche == 1) {
                // The first of two tranches is the larger of need rounded up to a million and half
                // the plan rounded up to a thousand: with a plan of 150,000,000 and need 3,200,000
                // it is max(4,000,000, 75,000,000) = 75,000,000.
                amount = std::max(roundUp(need, 1000000),
                                  roundUp(b.jumlah.mulRatio(1, 2, Money::Rounding::HalfEvenToGrid), 1000));
                firstTranche = amount;
            } else {
                // The second tranche is the rest of the budget.
                if (b.jumlah - firstTranche < need)
                    addSlack(budget, need - (b.jumlah - firstTranche));
                amount = b.jumlah - firstTranche;
            }
            break;
        case Receipts::ThreeTranches:
        case Receipts::Quarterly: {
            const int share = b.receipts == Receipts::ThreeTranches ? shares3[tranche] : shares4[tranche];
            // Three tranches take 30, 40 and 30 % of the plan and quarterly ones 20, 40, 20 and 20
            // %, each rounded up to a thousand and raised to need when that is larger.
            amount = std::max(roundUp(need, 1000),
                              roundUp(b.jumlah.mulRatio(share, 100, Money::Rounding::HalfEvenToGrid), 1000));
            break;
        }
        case Receipts::Single:
            if (b.jumlah < need)
                addSlack(budget, need - b.jumlah);
            // A single receipt is the whole plan, grown first when the plan is below need.
            amount = b.jumlah;
            break;
        case Receipts::None:
            break;
        }
        LedgerRow& r = m_school.rows[row];
        r.saldo = amount;
        received += amount;
        running = after + amount;
        // Per tranche, the first receipt's date and creation are kept, while later receipts only
        // add to the total and move the update stamp.
        if (b.trancheFirstDate[tranche].isNull()) {
            b.trancheFirstDate[tranche] = r.date;
            b.trancheCreated[tranche] = r.created;
        }
        b.trancheTotal[tranche] += amount;
        b.trancheUpdated[tranche] = r.created;
    }
    // Rounding and raising to need can push receipts past the plan; the plan then grows so that it
    // holds at least what was received.
    if (received > b.jumlah)
        addSlack(budget, received - b.jumlah);
}

void SyntheticBuilder::chainBalances(int budget)
{
    Budget& b = m_school.budgets[budget];
    const auto [begin, end] = m_rowRange[budget];
    // SiLPA budgets open January with the sizes sizeMoney fixed; other budgets open at zero.
    Money bank = b.silpa ? b.silpaBank : Money();
    Money cash = b.silpa ? b.silpaCash : Money();
    int k = begin;
    for (int m = 1; m <= b.months; ++m) {
        b.openBank[m] = bank;
        b.openCash[m] = cash;
        const int o = m_openingRow[budget][m];
        // Offsets into the four opening rows: bank and cash are the first two for regular budgets
        // and the last two for SiLPA ones.
        m_school.rows[o + (b.silpa ? 2 : 0)].saldo = bank;
        m_school.rows[o + (b.silpa ? 3 : 1)].saldo = cash;
        // Rows are walked in creation order and grouped by their date's month, which holds because
        // simulate adds all rows of a month, interest included, before the next month's.
        for (; k < end && m_school.rows[k].date.month() == m; ++k) {
            const LedgerRow& r = m_school.rows[k];
            if (r.deleted || r.code == 8 || r.code == 9 || r.code == 28 || r.code == 29)
                continue;
            bank += bankDelta(r);
            cash += cashDelta(r);
            // sizeMoney sizes the bank against dips and simulate keeps cash payments within cash
            // on hand; a balance below zero still stops the build.
            if (bank < Money() || cash < Money())
                throw TolipError(
                    QStringLiteral("synthetic ledger goes below zero in month %1 of budget %2").arg(m).arg(b.source));
        }
        b.closeBank[m] = bank;
        b.closeCash[m] = cash;
    }
}

void SyntheticBuilder::makeFirstVersion()
{
    Budget& first = m_school.budgets[m_firstVersion];
    Budget& shift = m_school.budgets[m_mainBudget];
    first.jumlah = shift.jumlah;
    for (Budget* b : {&first, &shift}) {
        // Both versions of the main budget state their total as students times a per-student
        // price, rounded half up to the rupiah: 150,000,000 over 300 students is 500,000.
        b->volume = m_school.jumlahSiswa;
        b->hargaSatuan = b->jumlah.mulRatio(1, b->volume, Money::Rounding::HalfUpRupiah);
    }
    for (std::size_t k = 0; k < shift.items.size(); ++k) {
        Item& later = m_school.items[shift.items[k]];
        // The copy becomes the first version: new ids, new period ids for its planned months, and
        // no updater links of its own.
        Item item = later;
        item.idRapbs = newId();
        item.budget = m_firstVersion;
        item.created = first.created.plusSecs(37 * static_cast<int>(k + 1));
        item.updaterId = QString();
        for (int m = 1; m <= Months; ++m) {
            item.periodeId[m] = item.planned[m] ? newId() : QString();
            item.periodeUpdaterId[m] = QString();
        }
        // The shift moved volume between months that no spending had reached yet.
        std::vector<int> movable;
        for (int m = m_shiftMonth; m <= Months; ++m) {
            if (later.vol[m] > 0)
                movable.push_back(m);
        }
        // In 30 % of items with at least two volume months from the shift month on, d units lie in
        // a different month in the copy. With months {3, 5, 7} and at = 1, from is 5 and to is 7
        // or 3; later.vol[from] must be at least 2 so that both months keep a volume.
        if (movable.size() >= 2 && m_rng.chance(30)) {
            const int at = m_rng.below(static_cast<int>(movable.size()));
            const int from = movable[at];
            const int to = movable[(at + 1 + m_rng.below(static_cast<int>(movable.size()) - 1)) % movable.size()];
            if (later.vol[from] >= 2) {
                const int d = static_cast<int>(m_rng.range(1, later.vol[from] - 1));
                item.vol[from] = later.vol[from] - d;
                item.vol[to] = later.vol[to] + d;
            }
        }
        // Copied rows point back at the rows they were copied from.
        later.updaterId = item.idRapbs;
        later.created = shift.created;
        for (int m = 1; m <= Months; ++m)
            later.periodeUpdaterId[m] = item.periodeId[m];
        first.items.push_back(static_cast<int>(m_school.items.size()));
        m_school.items.push_back(item);
    }
}

void SyntheticBuilder::numberVouchers()
{
    std::vector<int> order(m_school.entries.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    // Entries are numbered in order of creation time, ties going by budget position and then,
    // through the stable sort, by creation order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const Entry& x = m_school.entries[a];
        const Entry& y = m_school.entries[b];
        if (x.created != y.created)
            return x.created < y.created;
        return x.budget < y.budget;
    });
    // One counter per code over the whole file, like the entry dialogs' "last number + 1".
    QHash<int, int> counter;
    for (int i : order) {
        Entry& e = m_school.entries[i];
        // The third withdrawal in the file gets its prefix plus "03"; past 99 the number simply
        // grows to three digits.
        e.noBukti =
            m_voucherPrefix.value(e.voucherCode) + QString::number(++counter[e.voucherCode]).rightJustified(2, u'0');
    }
    // Only rows marked carriesVoucher take their entry's number.
    for (LedgerRow& r : m_school.rows) {
        if (r.carriesVoucher && r.entry >= 0)
            r.noBukti = m_school.entries[r.entry].noBukti;
    }
    // Notes, deleted ones included, take the number of the entry they were paid under.
    for (Note& n : m_school.notes)
        n.noBukti = m_school.entries[n.entry].noBukti;
}

void SyntheticBuilder::sortLedger()
{
    // The order the ledger rewrite of the upgrade produces, so that a fresh file is already in it: per
    // budget, date and time of entry, then a rank of the code (a SiLPA code ranks as its regular twin;
    // codes without a rank come first).
    static const int rankOfRegular[16] = {0, 1, 4, 5, 8, 11, 14, 15, 2, 3, 9, 10, 6, 12, 13, 7};
    auto rank = [](int code) {
        // SiLPA codes fold onto regular ones by code % 20: 24 ranks as 4 (rank 8) and 35 as 15
        // (rank 7). At equal time a bank payment (15, rank 7) sorts before its tax rows (10 and
        // 11, ranks 9 and 10).
        const int regular = code % 20;
        return code < 40 && regular <= 15 ? rankOfRegular[regular] : 0;
    };
    const QList<Budget>& budgets = m_school.budgets;
    std::stable_sort(m_school.rows.begin(), m_school.rows.end(), [&](const LedgerRow& a, const LedgerRow& b) {
        // Budgets order by the text of their ids, not by their position in budgets.
        const int byBudget = QString::compare(budgets[a.budget].id, budgets[b.budget].id, Qt::CaseSensitive);
        if (byBudget != 0)
            return byBudget < 0;
        if (a.date != b.date)
            return a.date < b.date;
        if (a.created != b.created)
            return a.created < b.created;
        if (rank(a.code) != rank(b.code))
            return rank(a.code) < rank(b.code);
        // seq keeps creation order for rows that tie on everything else.
        return a.seq < b.seq;
    });
    // Notes are ordered by creation time alone, across all budgets.
    std::stable_sort(m_school.notes.begin(), m_school.notes.end(),
                     [](const Note& a, const Note& b) { return a.created < b.created; });
}
