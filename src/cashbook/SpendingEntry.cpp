/*
 * Checks and books one spending entry (belanja) in the cash book, kas_umum. A SpendingEntry is
 * built from a SpendingStart that fixes the budget, the month, bank or cash and whether the budget
 * is silpa. prepare() decides whether the dialog may open and proposes a voucher number and a date
 * window. planLines() reads plan lines with what is already spent, and accounts(), activities(),
 * noteItems() and line() build on it. balance() gives the available balance, and save() checks
 * everything again under the write lock, then writes the note, the spending rows and the tax
 * pairs. The preparation and the balance are kept between calls and read again only when
 * m_db.writeStamp() changes.
 */
#include "cashbook/SpendingEntry.h"

#include "cashbook/DUMAHelper.h"
#include "cashbook/LedgerMonth.h"
#include "cashbook/LedgerWrite.h"
#include "core/Clock.h"
#include "core/DateText.h"
#include "core/Ids.h"
#include "core/IndonesianFormat.h"
#include "core/Refusal.h"
#include "core/TolipError.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/Transaction.h"

#include <QHash>
#include <QMap>
#include <QSet>

namespace {

// Wraps the three texts as an Error-kind message. The dialog checks use it, and save throws the
// text of the same messages.
SpendingMessage error(const QString& caption, const QString& title, const QString& text)
{
    return SpendingMessage{SpendingMessage::Error, caption, title, text};
}

// Turns a tax question from the tax layout into a Question-kind message with the same caption,
// title and text.
SpendingMessage question(const TaxQuestion& q)
{
    return SpendingMessage{SpendingMessage::Question, q.caption, q.title, q.text};
}

// "Rp. %.0n,-": grouped thousands, no decimals.
QString balanceText(const QString& place, const Money& amount)
{
    // With place "Bank" the label is "Saldo Bank : Rp. " followed by Money::toDisplay and ",-".
    return QStringLiteral("Saldo ") + place + QStringLiteral(" : Rp. ") + amount.toDisplay() + QStringLiteral(",-");
}

// Goods, construction and books take their amount from the note or as typed, never as volume × unit price.
bool amountIsTyped(TTaxKind kind)
{
    // For these three kinds checkAmount returns an empty check, so volume × unit price never
    // raises a budget or balance error for them.
    return kind == spBarang || kind == spKons || kind == spBuku;
}

// The digits of a telephone number once the usual separators are gone; empty when another character is in it.
QString phoneDigits(const QString& number)
{
    QString digits;
    // Only ASCII digits are kept, so a non-ASCII digit counts as a foreign character. Spaces,
    // hyphens and parentheses are dropped. "(021) 555-1234" gives "0215551234"; "021/555" gives an
    // empty string because of the slash.
    for (const QChar c : number.trimmed()) {
        if (c.isDigit() && c.unicode() < 128)
            digits += c;
        else if (c != QLatin1Char(' ') && c != QLatin1Char('-') && c != QLatin1Char('(') && c != QLatin1Char(')'))
            return QString();
    }
    return digits;
}

// Every refusal in save goes through here; the thrown TolipError leaves save before tx.commit() is
// reached.
[[noreturn]] void refuse(const QString& text)
{
    throw TolipError(text);
}

} // namespace

// Reads the approval date of the tahap-0 silpa report of the year, taking only the first 10
// characters as yyyy-MM-dd. When there is no such row or the text does not parse, 1901-01-01 is
// returned instead of an invalid date.
QDate previousReportApproval(Database& db, int budgetYear)
{
    Statement st(db, QStringLiteral("select substr(tanggal_disetujui,1,10) from salur where jenis='silpa' "
                                    "and tahun=:year and tahap=0 and tanggal_disetujui is not null"));
    st.bind(":year", budgetYear);
    const QDate d = st.step() ? QDate::fromString(st.text(0), QStringLiteral("yyyy-MM-dd")) : QDate();
    return d.isValid() ? d : QDate(1901, 1, 1);
}

// The id_ref_bku of the spending row: 4 for cash and 15 for bank on a regular budget, 24 for cash
// and 35 for bank on a silpa budget. planLines and monthTotal filter on the same codes.
int SpendingStart::spendingCode() const
{
    if (silpa)
        return bank ? 35 : 24;
    return bank ? 15 : 4;
}

// Before 2021 the plan is read by quarter, so the month goes through DUMAHelper::quarterOf. From
// 2021 idPeriode is used as it stands.
int SpendingStart::planPeriode() const
{
    return budgetYear < 2021 ? DUMAHelper::quarterOf(idPeriode) : idPeriode;
}

// Only the account kind decides whether the Kenanga choice is shown; the other tax inputs stay at
// their defaults.
bool SpendingForm::kenangaShown() const
{
    TaxInput in;
    in.accountKind = accountKind;
    return taxLayout(in).kenangaShown;
}

// A Kenanga choice not yet made counts as non-Kenanga for the tax computation.
TaxInput SpendingForm::taxInput() const
{
    TaxInput in;
    in.accountKind = accountKind;
    in.kenanga = kenanga.value_or(false);
    in.amount = amount;
    in.date = date;
    in.npwp = npwp;
    in.rate = rate;
    return in;
}

// errTotal 1 means the amount is above the line's budget total, 2 means it is above the balance;
// the budget check wins when both hold. Example: 50,000 × 3 = 150,000 against totalKeg 120,000
// gives 1. With totalKeg 200,000 and a balance of 100,000 it gives 2.
AmountCheck checkAmount(TTaxKind accountKind, bool bank, qint64 volume, const Money& hargaSatuan, const Money& totalKeg,
                        const Money& balance)
{
    AmountCheck c;
    if (amountIsTyped(accountKind))
        return c;
    // For the typed kinds c.amount keeps its default, because the early return happens before this
    // line.
    c.amount = hargaSatuan * volume;
    if (c.amount > totalKeg) {
        c.errTotal = 1;
        c.text = QStringLiteral("Tidak dapat melebihi anggaran, silahkan edit ulang");
    } else if (c.amount > balance) {
        c.errTotal = 2;
        c.text =
            QStringLiteral("Tidak dapat melebihi saldo ") + (bank ? QStringLiteral("Bank") : QStringLiteral("Tunai"));
    }
    return c;
}

SpendingMessage kenangaChoiceMissing()
{
    return error(QStringLiteral("Error Pilihan"), QStringLiteral("Pilih Metode Belanja"),
                 QStringLiteral("Belum ada pilihan metode belanja\n(Kenanga atau Non Kenanga)"));
}

// Messages are in dialog order. A missing Kenanga choice, no chosen line, a zero amount or
// exceeding maxBelanja ends the list at once. The tax questions are added before those checks, and
// checking goes on after them.
QList<SpendingMessage> okChecks(const SpendingForm& form)
{
    QList<SpendingMessage> out;
    if (form.kenangaShown() && !form.kenanga) {
        out << kenangaChoiceMissing();
        return out;
    }
    // Unchecked "Menggunakan Pajak" hides every tax field, so nothing is asked about them.
    if (form.usesTax) {
        const TaxLayout layout = taxLayout(form.taxInput());
        if (const TaxQuestion q = zeroPpnQuestion(layout, form.ppn); q.asked())
            out << question(q);
        if (const TaxQuestion q = ppnMaximumQuestion(layout, form.bank, form.amount, form.date, form.ppn); q.asked())
            out << question(q);
    }
    if (!form.lineChosen) {
        out << error(QStringLiteral("Informasi"), QString(), QStringLiteral("Kegiatan belum dipilih !!!"));
        return out;
    }
    if (form.amount.isZero()) {
        out << error(QStringLiteral("Informasi"), QString(), QStringLiteral("Jumlah Belanja masih 0 !!!"));
        return out;
    }
    const QString place = form.bank ? QStringLiteral("Bank") : QStringLiteral("Tunai");
    // This compares the typed amount. The checkAmount call after it judges volume × unit price,
    // which can differ from the typed amount.
    if (form.amount > form.maxBelanja) {
        out << error(QStringLiteral("Validasi Saldo"), QStringLiteral("Melebihi Batas Saldo ") + place,
                     QStringLiteral("Harga barang ditambah pajak melebihi saldo atau Pagu Kegiatan"));
        return out;
    }
    const AmountCheck c =
        checkAmount(form.accountKind, form.bank, form.volume, form.hargaSatuan, form.totalKeg, form.maxBelanja);
    if (c.errTotal != 0)
        out << error(QStringLiteral("Informasi"), QString(), c.text);
    return out;
}

// Sums jumlahBelanja over every item, zero items included; an empty note gives the default Money.
Money SpendingNote::total() const
{
    Money sum;
    for (const NoteItem& i : items)
        sum += i.jumlahBelanja;
    return sum;
}

// Needs 7 to 13 digits starting with 0 once separators are dropped. "021 555 1234" passes with 10
// digits, while "21 5551234" fails on its first digit.
bool validTelephone(const QString& number)
{
    const QString d = phoneDigits(number);
    return d.size() >= 7 && d.size() <= 13 && d.startsWith(QLatin1Char('0'));
}

// Needs 10 to 13 digits starting with 08, with neither the third nor the fourth digit 0. The size
// test comes first, so d[2] and d[3] exist when they are read. "0812-3456-789" passes;
// "0801234567" fails.
bool validMobile(const QString& number)
{
    const QString d = phoneDigits(number);
    return d.size() >= 10 && d.size() <= 13 && d.startsWith(QLatin1String("08")) && d[2] != QLatin1Char('0') &&
           d[3] != QLatin1Char('0');
}

// Only the first failure is returned, in this order: no shop name, a malformed telephone, a
// malformed mobile, neither number given, then the note total above the balance. One number is
// enough, but a second one that is filled in must also be well formed.
std::optional<SpendingMessage> noteCheck(const SpendingNote& note, bool bank, const Money& balance)
{
    if (note.namaToko.trimmed().isEmpty())
        return error(QStringLiteral("Inputan Kosong"), QString(), QStringLiteral("Toko belum diisi"));
    const bool hasTelp = !note.telp.trimmed().isEmpty();
    const bool hasHp = !note.handphone.trimmed().isEmpty();
    if (hasTelp && !validTelephone(note.telp))
        return error(QStringLiteral("Inputan Telpon Salah"), QString(),
                     QStringLiteral("Mohon Masukan Nomer Telp dengan benar"));
    if (hasHp && !validMobile(note.handphone))
        return error(QStringLiteral("Inputan Telpon Salah"), QString(),
                     QStringLiteral("Mohon Masukan Nomer Handphone dengan benar"));
    if (!hasTelp && !hasHp)
        return error(QStringLiteral("Inputan Harus diisi"), QString(),
                     QStringLiteral("Nomer Telepon atau Handphone wajib diisi"));
    if (note.total() > balance)
        return error(QStringLiteral("Validasi Saldo"), QString(),
                     QStringLiteral("Sisa ") + (bank ? QStringLiteral("bank") : QStringLiteral("tunai")) +
                         QStringLiteral(" tidak mencukupi"));
    return std::nullopt;
}

// The notice shown when split-note candidates are found; splitNoteQuestion then asks whether to
// merge them, and splitNoteRefusal ends the entry when they are not merged.
SpendingMessage splitNoteNotice()
{
    return error(QStringLiteral("Informasi"), QString(),
                 QStringLiteral("Ada belanja sebelumnya, yang terindikasi memecah nota !!!"));
}

SpendingMessage splitNoteQuestion()
{
    return SpendingMessage{SpendingMessage::Question, QStringLiteral("Konfirmasi"), QString(),
                           QStringLiteral("Hapus nota sebelumnya, dan digabungkan menjadi satu ?")};
}

SpendingMessage splitNoteRefusal()
{
    return error(QStringLiteral("Informasi"), QString(),
                 QStringLiteral("Anda harus belanja dibawah ketentuan berlaku "));
}

// bentukPendidikan is the school level that noteActivity looks up in ref_kode.
SpendingEntry::SpendingEntry(Database& db, SpendingStart start, QString updaterId, int bentukPendidikan)
    : m_db(db), m_start(std::move(start)), m_updaterId(std::move(updaterId)), m_bentuk(bentukPendidikan)
{
}

SpendingPreparation SpendingEntry::prepare()
{
    // OK checks again what the dialog was opened with; unless the file was written since, nothing changed.
    const QString stamp = m_db.writeStamp();
    // The kept pair is (write stamp, result). A refusal is kept just like a successful
    // preparation, and both are read again only once the stamp differs.
    if (m_keptPreparation && m_keptPreparation->first == stamp)
        return m_keptPreparation->second;
    m_keptPreparation = {stamp, readPreparation()};
    return m_keptPreparation->second;
}

// Runs its checks in order: the ledger month is open, the cash or bank balance is above zero, and
// for a regular budget the month is not before the month of the approved previous report. The
// first failure sets the refusal and leaves the other fields at their defaults.
SpendingPreparation SpendingEntry::readPreparation()
{
    SpendingPreparation p;
    const SpendingStart& s = m_start;
    // The rule of every ledger write: the entry's month is the open month of this budget.
    if (const std::optional<Refusal> r =
            ledgerWriteRefusal(openLedgerMonth(m_db, s.idAnggaran, isSilpaBudget(m_db, s.idAnggaran)), s.firstDay())) {
        p.refusal = error(r->caption, r->title, r->text);
        return p;
    }
    if (!s.bank && s.saldoTunai <= Money()) {
        p.refusal = error(QStringLiteral("Saldo Tunai Kosong"), QString(),
                          QStringLiteral("Saldo tunai 0 atau kurang (unbalance) !!!, Silahkan tarik tunai dari bank"));
        return p;
    }
    if (s.bank && s.saldoBank <= Money()) {
        const QString fund = DUMAHelper(m_db, s.budgetYear, m_updaterId).FundLabel();
        p.refusal = error(s.silpa ? QStringLiteral("Error Saldo Bank") : QStringLiteral("Error Saldo"),
                          QStringLiteral("Saldo Bank Kosong"),
                          QStringLiteral("Saldo bank 0 atau kurang (unbalance) !!!, Pastikan transfer ") + fund +
                              QStringLiteral(" sudah diinput"));
        return p;
    }
    const QDate report = s.tanggalLaporanSebelum;
    // Example: a report approved on 2021-03-15 with a February entry gives 2021-02-01 <
    // 2021-03-01, so it is refused; a March entry passes this check.
    if (!s.silpa && report.isValid() && s.firstDay() < QDate(report.year(), report.month(), 1)) {
        p.refusal = error(QStringLiteral("Error Pengisian"),
                          QStringLiteral("Bulan pengisian tidak sama dengan tanggal pelaporan sebelum"),
                          QStringLiteral("Tanggal pelaporan yang sudah disetujui dinas adalah\n") +
                              IndonesianFormat::formatDate(report, QStringLiteral("dd mmmm yyyy")));
        return p;
    }
    p.noBukti = nextVoucherNumber(m_db, s.spendingCode(), true);
    p.minDate = s.firstDay();
    p.maxDate = s.lastDay();
    // The proposal is the month's latest transaction date, so a new row follows the existing ones;
    // a month with no rows proposes its first day.
    p.proposedDate = latestTransactionDate(m_db, s.idAnggaran, s.year, s.month).value_or(s.firstDay());
    // When the approval falls inside this month, the earliest allowed date moves to it. Example:
    // approval 2021-03-15 in March gives minDate 2021-03-15, and a latest transaction dated 03-10
    // is lifted to 03-15.
    if (!s.silpa && report >= p.minDate && report <= p.maxDate) {
        p.minDate = report;
        p.proposedDate = std::max(p.proposedDate, report);
    }
    p.lTunai = balanceText(s.placeWord(), s.bank ? s.saldoBank : s.saldoTunai);
    return p;
}

QList<SpendingLine> SpendingEntry::planLines(const QString& kodeRekening, const QString& idRapbsPeriode)
{
    // What the budget spent per line; summed here so that the amounts stay exact. One line is read through
    // the index on id_rapbs_periode (the "+" keeps the planner off the budget's index), not the whole budget.
    QHash<QString, QPair<Money, qint64>> spent;
    {
        Statement st(m_db, QStringLiteral("select id_rapbs_periode, saldo, ifnull(volume,0) from kas_umum "
                                          "where +id_anggaran=:id and soft_delete=0 and id_ref_bku in (4,15,24,35) "
                                          "and %1")
                               .arg(idRapbsPeriode.isEmpty() ? QStringLiteral("id_rapbs_periode is not null")
                                                             : QStringLiteral("id_rapbs_periode = :rp")));
        st.bind(":id", m_start.idAnggaran);
        if (!idRapbsPeriode.isEmpty())
            st.bind(":rp", idRapbsPeriode);
        // Rows with the same id_rapbs_periode add up both saldo and volume; a null volume counts
        // as 0.
        while (st.step()) {
            auto& s = spent[st.text(0)];
            s.first += st.money(1);
            s.second += st.int64(2);
        }
    }
    const int periode = m_start.planPeriode();
    // Reads the regular lines of every period up to the plan period. For periods 1 to 3 it also
    // reads the negative period-4 lines, which accounts() treats as a later cut. An empty
    // kodeRekening or idRapbsPeriode matches every value.
    Statement st(m_db,
                 QStringLiteral("select rp.id_rapbs_periode, r.id_ref_kode, r.kode_rekening, r.uraian, "
                                "rp.id_periode, rp.jumlah, rp.volume, rp.harga_satuan from rapbs r "
                                "join rapbs_periode rp on rp.id_rapbs = r.id_rapbs "
                                "where r.id_anggaran=:id and r.soft_delete=0 and rp.soft_delete=0 "
                                "and ((rp.id_periode > 0 and rp.id_periode <= :periode) "
                                "or (:periode < 4 and rp.id_periode = 4 and rp.jumlah < 0)) "
                                "and (:rek = '' or r.kode_rekening = :rek) and (:rp = '' or rp.id_rapbs_periode = :rp) "
                                "order by r.kode_rekening, r.id_ref_kode, r.urutan, r.create_date, rp.id_periode"));
    st.bind(":id", m_start.idAnggaran).bind(":periode", periode).bind(":rek", kodeRekening).bind(":rp", idRapbsPeriode);
    QList<SpendingLine> lines;
    while (st.step()) {
        SpendingLine l;
        l.idRapbsPeriode = st.text(0);
        l.idRefKode = st.text(1);
        l.kodeRekening = st.text(2);
        l.uraian = st.text(3);
        l.idPeriode = st.integer(4);
        l.jumlah = st.money(5);
        l.volume = st.int64(6);
        l.hargaSatuan = st.money(7);
        // A line never spent on gets a zero pair from value(), so its sisa equals jumlah. Example:
        // jumlah 1,000,000 with two spent rows of 300,000 and 100,000 at volumes 2 and 1, out of
        // volume 10, gives sisa 600,000 and volumeSisa 7.
        const auto used = spent.value(l.idRapbsPeriode);
        l.sisa = l.jumlah - used.first;
        l.volumeSisa = l.volume - used.second;
        lines << l;
    }
    return lines;
}

// Groups the plan lines by account code in code order (QMap). Only accounts with both money and
// volume left are kept, and their name, balance-sheet text and tax flags are filled from
// ref_rekening. An account with no ref_rekening row is left out.
QList<SpendingAccount> SpendingEntry::accounts()
{
    QMap<QString, SpendingAccount> byCode;
    const int periode = m_start.planPeriode();
    for (const SpendingLine& l : planLines(QString())) {
        SpendingAccount& a = byCode[l.kodeRekening];
        a.kodeRekening = l.kodeRekening;
        // A later cut is planned as a negative amount in the fourth quarter; it lowers what is left before then.
        const bool cut = periode < 4 && l.idPeriode == 4 && l.jumlah.isNegative();
        if (!cut) {
            a.jumlah += l.jumlah;
            a.volume += l.volume;
        }
        // saldo counts what was spent, cut lines included. A cut line's negative jumlah reaches
        // sisa, so a cut of 200,000 lowers the account's sisa by 200,000 while its jumlah does not
        // change.
        a.saldo += l.jumlah - l.sisa;
        a.volumeSaldo += l.volume - l.volumeSisa;
        a.sisa += l.sisa;
        a.volumeSisa += l.volumeSisa;
    }
    QList<SpendingAccount> out;
    for (SpendingAccount& a : byCode) {
        if (a.sisa <= Money() || a.volumeSisa <= 0)
            continue;
        Statement st(m_db,
                     QStringLiteral("select rekening, ifnull(neraca,'') from ref_rekening where kode_rekening=:k"));
        st.bind(":k", a.kodeRekening);
        if (!st.step())
            continue;
        a.rekening = st.text(0);
        a.neraca = st.text(1);
        a.flags = readAccountTaxFlags(m_db, a.kodeRekening).value_or(AccountTaxFlags());
        a.kind = taxKindFromFlags(a.flags);
        out << a;
    }
    return out;
}

// Groups the account's non-negative lines by id_ref_kode in plan order and names each group from
// ref_kode; a group with no ref_kode row stays unnamed. An empty account code gives an empty list.
QList<SpendingActivity> SpendingEntry::activities(const QString& kodeRekening)
{
    QList<SpendingActivity> out;
    if (kodeRekening.isEmpty())
        return out;
    QHash<QString, int> index;
    for (const SpendingLine& l : planLines(kodeRekening)) {
        if (l.jumlah.isNegative())
            continue;
        if (!index.contains(l.idRefKode)) {
            SpendingActivity a;
            a.idRefKode = l.idRefKode;
            Statement st(m_db,
                         QStringLiteral("select id_kode, uraian_kode from ref_kode where id_ref_kode=:k limit 1"));
            st.bind(":k", l.idRefKode);
            if (st.step()) {
                a.idKode = st.text(0);
                a.uraian = st.text(1);
            }
            // The stored positions stay valid because the sort runs only after every line has been
            // placed.
            index.insert(l.idRefKode, static_cast<int>(out.size()));
            out << a;
        }
        out[index.value(l.idRefKode)].lines << l;
    }
    // A stable sort, so groups with equal id_kode keep the plan order.
    std::stable_sort(out.begin(), out.end(),
                     [](const SpendingActivity& a, const SpendingActivity& b) { return a.idKode < b.idKode; });
    return out;
}

// Reads only that one line through planLines' id_rapbs_periode filter. A line that is deleted or
// outside the plan period gives nullopt.
std::optional<SpendingLine> SpendingEntry::line(const QString& idRapbsPeriode)
{
    if (idRapbsPeriode.isEmpty())
        return std::nullopt;
    for (const SpendingLine& l : planLines(QString(), idRapbsPeriode))
        if (l.idRapbsPeriode == idRapbsPeriode)
            return l;
    return std::nullopt;
}

// Subtracts from the balance up to the chosen day the bank or cash transfer totals that
// BalanceBeforeDay reports up to the day NextCashDepositDay returns. The result is kept per date
// and write stamp, so changing only totalKeg reuses it.
SpendingBalance SpendingEntry::balance(const QDate& date, const Money& totalKeg)
{
    const SpendingStart& s = m_start;
    const QString stamp = m_db.writeStamp();
    if (!m_kept || m_kept->date != date || m_kept->stamp != stamp) {
        DUMAHelper helper(m_db, s.budgetYear, m_updaterId);
        const TBalanceSummary upTo = helper.PeriodBalance(s.idAnggaran, s.year, s.month, date.day(), 2);
        const int deposit = helper.NextCashDepositDay(s.idAnggaran, s.year, s.month, date.day());
        const TBalanceSummary before = helper.BalanceBeforeDay(s.idAnggaran, s.year, s.month, deposit);
        const Money balance =
            s.bank ? upTo.saldo_nontunai - before.total_tr_bank : upTo.saldo_tunai - before.total_tr_tunai;
        m_kept = KeptBalance{date, stamp, balance};
    }
    SpendingBalance b;
    b.balance = m_kept->balance;
    // Example: a balance of 5,000,000 with totalKeg 3,000,000 gives a maximum of 3,000,000.
    b.maximum = std::min(b.balance, totalKeg);
    b.lTunai = balanceText(s.placeWord(), b.balance);
    return b;
}

// Sums the saldo of this budget's cash and bank spending rows of its kind, dated within the entry
// month. The end bound is the next month's first day and is excluded, so a time on the last day
// still counts.
Money SpendingEntry::monthTotal()
{
    Statement st(m_db, QStringLiteral("select saldo from kas_umum where id_anggaran=:id and soft_delete=0 "
                                      "and id_ref_bku in (:cash, :bank) and tanggal_transaksi >= :start "
                                      "and tanggal_transaksi < :end"));
    st.bind(":id", m_start.idAnggaran)
        .bind(":cash", m_start.silpa ? 24 : 4)
        .bind(":bank", m_start.silpa ? 35 : 15)
        .bind(":start", isoDate(m_start.firstDay()))
        .bind(":end", isoDate(m_start.firstDay().addMonths(1)));
    Money sum;
    while (st.step())
        sum += st.money(0);
    return sum;
}

// Every distinct non-empty shop name in kas_umum_nota, with no budget or soft_delete filter.
QStringList SpendingEntry::shops()
{
    Statement st(m_db, QStringLiteral("select nama_toko from kas_umum_nota where ifnull(nama_toko,'') <> '' "
                                      "group by nama_toko"));
    QStringList out;
    while (st.step())
        out << st.text(0);
    return out;
}

// The newest note of the shop by create_date, with rowid breaking ties, supplies the address,
// NPWP, note number and date. A missing or malformed date gives an invalid QDate.
std::optional<ShopNote> SpendingEntry::lastNote(const QString& namaToko)
{
    Statement st(m_db, QStringLiteral("select ifnull(alamat_toko,''), ifnull(npwp,''), ifnull(no_nota,''), "
                                      "substr(tanggal_nota,1,10) from kas_umum_nota where nama_toko=:n "
                                      "order by create_date desc, rowid desc limit 1"));
    st.bind(":n", namaToko);
    if (!st.step())
        return std::nullopt;
    ShopNote n;
    n.alamatToko = st.text(0);
    n.npwp = st.text(1);
    n.noNota = st.text(2);
    n.tanggalNota = QDate::fromString(st.text(3), QStringLiteral("yyyy-MM-dd"));
    return n;
}

// Returns the account's lines that still have both money and volume left, limited to one activity
// when idRefKode is given. Each item copies the line's remaining amounts and unit price.
QList<NoteItem> SpendingEntry::noteItems(const QString& kodeRekening, const QString& idRefKode)
{
    QList<NoteItem> out;
    if (kodeRekening.isEmpty())
        return out;
    for (const SpendingLine& l : planLines(kodeRekening)) {
        if (l.sisa <= Money() || l.volumeSisa <= 0 || (!idRefKode.isEmpty() && l.idRefKode != idRefKode))
            continue;
        NoteItem i;
        i.idRapbsPeriode = l.idRapbsPeriode;
        i.uraianKode = l.uraian;
        i.volumeSisa = l.volumeSisa;
        i.sisa = l.sisa;
        i.hargaSatuan = l.hargaSatuan;
        out << i;
    }
    return out;
}

QString SpendingEntry::noteActivity(const QString& idRefKode)
{
    // The note names the activity of the school's own level, which may be the twin of the plan's code.
    Statement st(m_db, QStringLiteral("select t.id_ref_kode from ref_kode k join ref_kode t on t.id_kode = k.id_kode "
                                      "where k.id_ref_kode=:k and t.bentuk_pendidikan_id=:level limit 1"));
    st.bind(":k", idRefKode).bind(":level", m_bentuk);
    // Falls back to the plan's own code when no twin exists for this school level.
    return st.step() ? st.text(0) : idRefKode;
}

// Only taxed, non-Kenanga purchases are checked. It gathers the live notes of the same account and
// note activity that have a live row of this budget dated in this month. They are returned only
// when their totals plus this purchase exceed VatThreshold, so each note may be under the
// threshold on its own.
SplitNote SpendingEntry::splitNote(const QString& kodeRekening, const QString& idRefKodeOfLine, const Money& total,
                                   bool usesTax, bool kenanga)
{
    SplitNote split;
    if (!usesTax || kenanga)
        return split;
    Statement st(m_db, QStringLiteral("select n.id_kas_nota, n.total from kas_umum_nota n where n.soft_delete=0 "
                                      "and n.kode_rekening=:rek and n.id_ref_kode=:kode and exists (select 1 from "
                                      "kas_umum k where k.id_kas_nota=n.id_kas_nota and k.id_anggaran=:id "
                                      "and k.soft_delete=0 and k.tanggal_transaksi >= :start "
                                      "and k.tanggal_transaksi < :end) order by n.create_date"));
    st.bind(":rek", kodeRekening)
        .bind(":kode", noteActivity(idRefKodeOfLine))
        .bind(":id", m_start.idAnggaran)
        .bind(":start", isoDate(m_start.firstDay()))
        .bind(":end", isoDate(m_start.firstDay().addMonths(1)));
    SplitNote found;
    while (st.step()) {
        found.noteIds << st.text(0);
        // A note with a null total adds nothing to earlier.
        found.earlier += st.isNull(1) ? Money() : st.money(1);
    }
    if (found.found() && total + found.earlier > VatThreshold)
        return found;
    return split;
}

// For each note it soft-deletes the note's ledger rows, the rows whose parent is one of them, and
// then the note itself, all with one timestamp. save calls it inside its write transaction.
void SpendingEntry::markNotesDeleted(const QStringList& noteIds)
{
    const QString now = Clock::nowText();
    for (const QString& id : noteIds) {
        Statement rows(m_db, QStringLiteral("update kas_umum set soft_delete=1, last_update=:now where soft_delete=0 "
                                            "and (id_kas_nota=:n or parent_id_kas_umum in "
                                            "(select id_kas_umum from kas_umum where id_kas_nota=:n))"));
        rows.bind(":now", now).bind(":n", id);
        rows.execute();
        Statement note(m_db,
                       QStringLiteral("update kas_umum_nota set soft_delete=1, last_update=:now where id_kas_nota=:n"));
        note.bind(":now", now).bind(":n", id);
        note.execute();
    }
}

// The tax figures the form proposes. An account with no tax flags keeps the default kind, and a
// note's total replaces the typed amount.
TaxAmounts SpendingEntry::proposedTaxes(const SpendingInput& input)
{
    TaxInput tax;
    if (const auto flags = readAccountTaxFlags(m_db, input.kodeRekening))
        tax.accountKind = taxKindFromFlags(*flags);
    tax.kenanga = input.kenanga.value_or(false);
    tax.amount = input.note ? input.note->total() : input.amount;
    tax.date = input.date;
    tax.npwp = input.npwp;
    tax.rate = input.rate;
    return taxAmounts(tax);
}

// Checks again, under the lock, everything the dialog checked, then writes the optional note and
// the spending rows. It writes one row per non-zero note item, or one row for the chosen line. For
// each non-zero tax it adds a receipt row and a payment row hung on the last spending row. Any
// refusal throws TolipError before the commit.
WrittenSpending SpendingEntry::save(const SpendingInput& input)
{
    const SpendingStart& s = m_start;
    // The file's write lock before anything is read: the month checked open next, the balances and what the
    // plan lines have left stay as read until the rows are written. All or nothing.
    WriteTransaction tx(m_db, "spending_entry");
    requireLedgerMonthOpen(m_db, s.idAnggaran, s.firstDay());
    const std::optional<AccountTaxFlags> flags = readAccountTaxFlags(m_db, input.kodeRekening);
    if (!flags)
        refuse(QStringLiteral("Rekening %1 tidak ada").arg(input.kodeRekening));
    if (input.idRapbsPeriode.isEmpty())
        refuse(QStringLiteral("Kegiatan belum dipilih !!!"));
    // The chosen line must belong to the given account and must not be a negative cut line.
    const std::optional<SpendingLine> chosen = line(input.idRapbsPeriode);
    if (!chosen || chosen->kodeRekening != input.kodeRekening || chosen->jumlah.isNegative())
        refuse(QStringLiteral("Rincian %1 bukan rincian rekening %2 pada periode ini")
                   .arg(input.idRapbsPeriode, input.kodeRekening));
    if (!chosen->choosable())
        refuse(QStringLiteral("Rincian Object Kegiatan sudah digunakan !!!"));

    SpendingForm form;
    form.bank = s.bank;
    form.accountKind = taxKindFromFlags(*flags);
    form.kenanga = input.kenanga;
    // The Kenanga answer must match its visibility: it is allowed only when the account shows the
    // choice, and required when it does.
    if (!form.kenangaShown() && input.kenanga.value_or(false))
        refuse(QStringLiteral("Metode belanja Kenanga tidak tersedia untuk rekening %1").arg(input.kodeRekening));
    if (form.kenangaShown() && !input.kenanga)
        refuse(kenangaChoiceMissing().text);

    // Supplies the date window and the voucher number; a refusal from it becomes the thrown text.
    const SpendingPreparation prep = prepare();
    if (prep.refusal)
        refuse(prep.refusal->text);
    if (!input.date.isValid() || input.date < prep.minDate || input.date > prep.maxDate)
        refuse(QStringLiteral("Tanggal Transaksi harus di antara %1 dan %2")
                   .arg(isoDate(prep.minDate), isoDate(prep.maxDate)));
    // The rate is on RateScale, so 0 to RateScale stands for 0 to 100 percent.
    if (input.rate && (*input.rate < 0 || *input.rate > RateScale))
        refuse(QStringLiteral("Tarif PPh di luar 0 sampai 100%"));

    const Money amount = input.note ? input.note->total() : input.amount;
    // With a note the typed amount may be left zero, but a non-zero typed amount must equal the
    // note total.
    if (input.note && input.amount != Money() && input.amount != amount)
        refuse(QStringLiteral("Jumlah Belanja %1 tidak sama dengan total nota %2")
                   .arg(input.amount.toDisplay(), amount.toDisplay()));
    if (amount <= Money())
        refuse(QStringLiteral("Jumlah Belanja masih 0 !!!"));
    // The line's remainder is passed as totalKeg, but only bal.balance is used below.
    const SpendingBalance bal = balance(input.date, chosen->sisa);
    if (input.note) {
        if (const auto m = noteCheck(*input.note, s.bank, bal.balance))
            refuse(m->text);
        // Each item is a line of the account with enough left.
        QHash<QString, NoteItem> offered;
        for (const NoteItem& i : noteItems(input.kodeRekening, QString()))
            offered.insert(i.idRapbsPeriode, i);
        // Zero items are skipped. Every other item must be a line of this account that still has
        // something left, and must fit within that line's remaining money and volume.
        for (const NoteItem& i : input.note->items) {
            if (i.jumlahBelanja.isZero())
                continue;
            if (!offered.contains(i.idRapbsPeriode))
                refuse(QStringLiteral("Barang %1 bukan rincian rekening %2 yang masih bersisa")
                           .arg(i.idRapbsPeriode, input.kodeRekening));
            const NoteItem& o = offered.value(i.idRapbsPeriode);
            if (i.jumlahBelanja.isNegative() || i.jumlahBelanja > o.sisa || i.volumeBelanja > o.volumeSisa)
                refuse(QStringLiteral("Tidak dapat melebihi anggaran, silahkan edit ulang"));
        }
    }
    // Without a note the whole amount is held to the chosen line's remainder; with a note the
    // per-item checks already did that.
    if (amount > bal.balance || (!input.note && amount > chosen->sisa))
        refuse(QStringLiteral("Harga barang ditambah pajak melebihi saldo atau Pagu Kegiatan"));

    // The merge must match exactly: replacedNotes may name only notes found as split, and every
    // split note found must be in it.
    const SplitNote split = input.note ? splitNote(input.kodeRekening, chosen->idRefKode, amount, input.usesTax,
                                                   input.kenanga.value_or(false))
                                       : SplitNote();
    for (const QString& id : input.replacedNotes)
        if (!split.noteIds.contains(id))
            refuse(QStringLiteral("Nota %1 bukan nota yang digabungkan").arg(id));
    for (const QString& id : split.noteIds)
        if (!input.replacedNotes.contains(id))
            refuse(splitNoteRefusal().text);

    TaxPairInput taxes;
    taxes.tax.accountKind = form.accountKind;
    taxes.tax.kenanga = input.kenanga.value_or(false);
    taxes.tax.amount = amount;
    taxes.tax.date = input.date;
    taxes.tax.npwp = input.npwp;
    taxes.tax.rate = input.rate;
    taxes.usesTax = input.usesTax;
    taxes.silpa = s.silpa;
    const TaxAmounts proposed = taxAmounts(taxes.tax);
    // A typed PPN or PPh overrides the proposal; when neither is given nor proposed, zero is
    // booked.
    taxes.ppn = input.ppn.value_or(proposed.ppn.value_or(Money()));
    taxes.pph = input.pph.value_or(proposed.pph.value_or(Money()));
    if (taxes.ppn.isNegative() || taxes.pph.isNegative())
        refuse(QStringLiteral("Nilai pajak tidak boleh negatif"));
    taxes.lineText = chosen->uraian;

    WrittenSpending w;
    w.noBukti = input.noBukti.isEmpty() ? prep.noBukti : input.noBukti;
    w.date = input.date;
    // status_bku is "S" for Kenanga, "N" for non-Kenanga, and empty when the account does not show
    // the choice.
    const QString status =
        form.kenangaShown() ? (input.kenanga.value_or(false) ? QStringLiteral("S") : QStringLiteral("N")) : QString();

    markNotesDeleted(input.replacedNotes);
    // Decided after the merged notes are gone: their rows no longer count as the month's latest.
    w.reSorted = needsReSort(m_db, s.idAnggaran, input.date);
    // Each row gets the budget, account and date here and is added to w.rows in writing order; the
    // lambda returns the new row id.
    const auto write = [&](KasUmumRow row) {
        row.id_anggaran = s.idAnggaran;
        row.kode_rekening = input.kodeRekening;
        row.tanggal_transaksi = input.date;
        const QString id = insertKasUmum(m_db, row, m_updaterId);
        w.rows << WrittenRow{id,         row.id_ref_bku, row.parent_id_kas_umum, row.id_kas_nota, row.id_rapbs_periode,
                             row.uraian, row.saldo,      row.taxFlagColumn};
        return id;
    };
    QString parentId, parentLine;
    if (input.note) {
        const SpendingNote& n = *input.note;
        w.idKasNota = UniqueId();
        const QString now = Clock::nowText();
        Statement st(
            m_db, QStringLiteral("insert into kas_umum_nota (id_kas_nota, no_bukti, tanggal_nota, no_nota, nama_toko, "
                                 "alamat_toko, npwp, total, kode_rekening, id_ref_kode, has_ppn, has_pph_22, "
                                 "create_date, last_update, soft_delete, updater_id) values (:id, :bukti, :tgl, "
                                 ":no, :toko, :alamat, :npwp, :total, :rek, :kode, :ppn, :pph, :now, :now, 0, :user)"));
        // has_ppn and has_pph_22 both follow whether the amount exceeds VatThreshold.
        const int above = amount > VatThreshold ? 1 : 0;
        st.bind(":id", w.idKasNota)
            .bind(":bukti", w.noBukti)
            .bindVariant(st.parameterIndex(":tgl"),
                         n.tanggalNota.isValid() ? QVariant(isoDate(n.tanggalNota)) : QVariant())
            .bind(":no", n.noNota)
            .bind(":toko", n.namaToko.trimmed())
            .bind(":alamat", n.alamatToko)
            .bind(":npwp", n.npwp)
            .bind(":total", amount)
            .bind(":rek", input.kodeRekening)
            .bind(":kode", noteActivity(chosen->idRefKode))
            .bind(":ppn", above)
            .bind(":pph", above)
            .bind(":now", now)
            .bind(":user", m_updaterId);
        st.execute();
        for (const NoteItem& i : n.items) {
            if (i.jumlahBelanja.isZero())
                continue;
            KasUmumRow row;
            row.id_ref_bku = s.spendingCode();
            row.id_kas_nota = w.idKasNota;
            row.id_rapbs_periode = i.idRapbsPeriode;
            row.no_bukti = w.noBukti;
            row.uraian = i.uraianKode;
            row.volume = static_cast<int>(i.volumeBelanja);
            row.saldo = i.jumlahBelanja;
            row.status_bku = status;
            // With several items, the last item written becomes parentId and parentLine, so the
            // tax rows hang on that row.
            parentId = write(row);
            parentLine = i.idRapbsPeriode;
        }
    } else {
        KasUmumRow row;
        row.id_ref_bku = s.spendingCode();
        row.id_rapbs_periode = chosen->idRapbsPeriode;
        row.no_bukti = w.noBukti;
        row.uraian = chosen->uraian;
        row.volume = static_cast<int>(input.volume);
        row.saldo = amount;
        row.status_bku = status;
        parentId = write(row);
        parentLine = chosen->idRapbsPeriode;
    }
    for (const TaxPair& p : taxPairs(taxes)) {
        // A tax typed down to 0 books nothing rather than two empty lines.
        if (p.amount.isZero())
            continue;
        // Each pair books a receipt row and a payment row for the same amount, both children of
        // the spending row; the note id goes only on the pairs that carry it.
        for (const int code : {p.receiptCode, p.paymentCode}) {
            KasUmumRow row;
            row.id_ref_bku = code;
            row.parent_id_kas_umum = parentId;
            row.id_rapbs_periode = parentLine;
            row.id_kas_nota = p.carriesNote ? w.idKasNota : QString();
            row.uraian = code == p.receiptCode ? p.receiptUraian : p.paymentUraian;
            row.saldo = p.amount;
            row.taxFlagColumn = p.flagColumn;
            write(row);
        }
    }
    // The re-sort covers the whole month and runs before commit, so it belongs to the same
    // transaction.
    if (w.reSorted)
        dbReSortBKU(m_db, s.idAnggaran, s.firstDay(), s.lastDay());
    tx.commit();
    return w;
}
