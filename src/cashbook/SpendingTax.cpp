/*
 * Reads an account's tax flags from ref_rekening, turns them into a tax kind, and from that kind
 * and the Kenanga choice derives the tax part of the spending dialog: which fields show and their
 * labels, the PPh rate, the proposed PPN and PPh, the receipt and payment row pairs to book, and
 * two warning questions. taxAmounts and taxPairs both go through taxLayout, so the rate that is
 * shown, computed and written in the row text is the same. Rates are held in hundredths of a
 * percent, as percentText formats them.
 */
#include "cashbook/SpendingTax.h"

#include "db/Database.h"
#include "db/Statement.h"

namespace {

// The last day of 10% VAT. Any later date uses 11% and the gross divisor 111.
const QDate LastOldVatDay(2022, 3, 31);

bool isRent(const AccountTaxFlags& f)
{
    // A trimmed validasi_type of "1" marks rent, which splits the PPh 23 kinds into rent and
    // services.
    return f.validasiType == QLatin1String("1");
}

// The account types whose VAT field is the regional tax rather than VAT.
bool isSspdAccount(const TaxInput& in)
{
    return in.accountKind == spSSPD;
}

// The VAT (or a rate of it) of a gross amount: amount × 100/111 × rate after March 2022, × 100/110 × rate
// before, rounded down.
Money netShare(const Money& amount, const QDate& date, int rate)
{
    // Example from the formula: 1,110,000 after March 2022 at 11% gives 1,110,000 × 100/111 =
    // 1,000,000, then × 11% = 110,000.
    const std::int64_t gross = isNewVatRate(date) ? 111 : 110;
    return amount.mulRatio(100LL * rate, gross * RateScale, Money::Rounding::FloorRupiah);
}

int vatRate(const QDate& date)
{
    return isNewVatRate(date) ? 1100 : 1000;
}

Money times(const Money& amount, int rate)
{
    return amount.mulRatio(rate, RateScale, Money::Rounding::HalfEvenToGrid);
}

int pphRate(const TaxInput& in, bool npwpShown)
{
    // A rate given in the input wins over the kind's default. It is raised to the no-NPWP rate
    // only when the NPWP field is shown and unticked, e.g. 200 becomes 400.
    const int rate = in.rate.value_or(defaultPphRate(effectiveTaxKind(in.accountKind, in.kenanga)));
    return npwpShown && !in.npwp ? rateWithoutNpwp(rate) : rate;
}

TaxPair pair(const TaxPairInput& in, const QString& column, const Money& amount, const QString& name)
{
    TaxPair p;
    // The SiLPA window books tax receipts and payments under codes 30 and 31, the others under 10
    // and 11.
    p.receiptCode = in.silpa ? 30 : 10;
    p.paymentCode = in.silpa ? 31 : 11;
    p.flagColumn = column;
    p.amount = amount;
    p.receiptUraian = QStringLiteral("Terima ") + name + in.lineText;
    p.paymentUraian = QStringLiteral("Setor ") + name + in.lineText;
    return p;
}

} // namespace

std::optional<AccountTaxFlags> readAccountTaxFlags(Database& db, const QString& kodeRekening)
{
    // ifnull makes a null flag read as not set. nullopt comes only when the account code has no
    // row.
    Statement q(db, QStringLiteral("select ifnull(is_ppn,0), ifnull(is_pph21,0), ifnull(is_pph23,0), "
                                   "ifnull(is_pph4,0), ifnull(is_sspd,0), ifnull(is_honor,0), ifnull(is_buku,0), "
                                   "ifnull(validasi_type,'') from ref_rekening where kode_rekening=?1"));
    q.bind(1, kodeRekening);
    if (!q.step())
        return std::nullopt;
    AccountTaxFlags f;
    f.isPpn = q.int64(0) == 1;
    f.isPph21 = q.int64(1) == 1;
    f.isPph23 = q.int64(2) == 1;
    f.isPph4 = q.int64(3) == 1;
    f.isSspd = q.int64(4) == 1;
    f.isHonor = q.int64(5) == 1;
    f.isBuku = q.int64(6) == 1;
    f.validasiType = q.text(7).trimmed();
    return f;
}

// Later tests override earlier ones, so their order matters. PPN with non-rent PPh 23 gives
// spJasa, but an added PPh 21 flag makes it spPeg. The last two tests apply only without PPN and
// SSPD and beat every earlier result, e.g. PPh 21 with PPh 23 gives spJasaMurni.
TTaxKind taxKindFromFlags(const AccountTaxFlags& f)
{
    TTaxKind kind = spNone;
    if (f.isPpn)
        kind = spBarang;
    if (f.isPpn && f.isPph23 && isRent(f))
        kind = spSewa;
    if (f.isPpn && f.isPph23 && !isRent(f))
        kind = spJasa;
    if (f.isPpn && f.isPph4)
        kind = spKons;
    if (f.isPph21)
        kind = spPeg;
    if (f.isSspd)
        kind = spSSPD;
    if (f.isHonor)
        kind = spHonor;
    if (f.isBuku)
        kind = spBuku;
    if (!f.isPpn && !f.isSspd && f.isPph23 && !isRent(f))
        kind = spJasaMurni;
    if (!f.isPpn && !f.isSspd && f.isPph23 && isRent(f))
        kind = spSewaMurni;
    return kind;
}

TTaxKind effectiveTaxKind(TTaxKind accountKind, bool kenanga)
{
    // Choosing Kenanga treats any account as goods for the layout, amounts and pairs.
    return kenanga ? spBarang : accountKind;
}

QString percentText(int rate)
{
    // Two decimals of a percent at most; trailing zeros dropped.
    QString text =
        QString::number(rate / 100) + QLatin1Char('.') + QStringLiteral("%1").arg(rate % 100, 2, 10, QLatin1Char('0'));
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

int defaultPphRate(TTaxKind kind)
{
    switch (kind) {
    case spBarang:
        // In hundredths of a percent: 1.5%, 15%, 5%, and 2% for every other kind.
        return 150;
    case spPeg:
        return 1500;
    case spHonor:
        return 500;
    case spNone:
    case spBuku:
        return 0;
    default:
        return 200;
    }
}

int rateWithoutNpwp(int rate)
{
    // Rates other than these three pass unchanged.
    switch (rate) {
    case 150:
        return 300;
    case 200:
        return 400;
    case 500:
        return 600;
    default:
        return rate;
    }
}

bool isNewVatRate(const QDate& date)
{
    return date > LastOldVatDay;
}

TaxLayout taxLayout(const TaxInput& in)
{
    TaxLayout l;
    const TTaxKind kind = effectiveTaxKind(in.accountKind, in.kenanga);
    // Both helpers show and enable their field. Kinds that call neither leave that field hidden.
    const auto showPpn = [&l](const QString& label) {
        l.ppn.shown = true;
        l.ppn.enabled = true;
        l.ppn.label = label;
    };
    const auto showPph = [&l](const QString& label) {
        l.pph.shown = true;
        l.pph.enabled = true;
        l.pph.label = label;
    };
    switch (kind) {
    case spNone:
    case spBuku:
        showPpn(QStringLiteral("PPN"));
        l.pph.label = QStringLiteral("PPh");
        l.kenangaShown = true;
        break;
    case spBarang:
        showPpn(isSspdAccount(in) ? QStringLiteral("SSPD 10%")
                                  : QStringLiteral("PPn %1%").arg(isNewVatRate(in.date) ? 11 : 10));
        l.npwpShown = true;
        l.kenangaShown = true;
        break;
    case spJasa:
    case spSewa:
    case spSSPD:
        showPpn(kind == spSSPD ? QStringLiteral("SSPD 10%") : QStringLiteral("PPN"));
        l.npwpShown = true;
        l.kenangaShown = true;
        break;
    case spKons:
        showPpn(QStringLiteral("PPN"));
        l.percentChoiceShown = true;
        break;
    case spPeg:
        l.gradeChoiceShown = true;
        break;
    case spHonor:
        l.npwpShown = true;
        l.pphEditable = true;
        break;
    case spSewaMurni:
    case spJasaMurni:
        l.npwpShown = true;
        l.kenangaShown = true;
        break;
    }
    // Placed after the first switch because the no-NPWP raise depends on whether that switch
    // showed the NPWP field.
    l.pphRate = pphRate(in, l.npwpShown);
    const QString rate = percentText(l.pphRate) + QLatin1Char('%');
    switch (kind) {
    case spNone:
    case spBuku:
        break;
    case spBarang:
        // Shown to the user's records only: the PPh 22 of goods is never booked.
        l.pph.label = QStringLiteral("PPh Pasal 22 ") + rate;
        break;
    case spKons:
        showPph(QStringLiteral("PPh Pasal 4 ") + rate);
        break;
    case spPeg:
    case spHonor:
        showPph(QStringLiteral("PPh Pasal 21 ") + rate);
        break;
    default:
        showPph(QStringLiteral("PPh Pasal 23 ") + rate);
        break;
    }
    return l;
}

TaxAmounts taxAmounts(const TaxInput& in)
{
    const TaxLayout layout = taxLayout(in);
    const TTaxKind kind = effectiveTaxKind(in.accountKind, in.kenanga);
    const Money& a = in.amount;
    const int r = layout.pphRate;
    // Strictly above VatThreshold. An amount equal to it proposes no VAT, and for goods no PPh
    // either.
    const bool above = a > VatThreshold;
    TaxAmounts t;
    switch (kind) {
    case spNone:
    case spBuku:
        break;
    case spBarang:
        t.ppn = above ? netShare(a, in.date, vatRate(in.date)) : Money();
        t.pph = above ? netShare(a, in.date, r) : Money();
        break;
    case spJasa:
    case spSewa:
    case spKons:
        t.ppn = above ? netShare(a, in.date, vatRate(in.date)) : Money();
        t.pph = times(a, r);
        break;
    case spPeg:
    case spHonor:
    case spSewaMurni:
    case spJasaMurni:
        t.pph = times(a, r);
        break;
    case spSSPD:
        // The SSPD kind takes 10% of the whole amount, not the net share used for VAT.
        t.ppn = times(a, 1000);
        t.pph = times(a, r);
        break;
    }
    // Kenanga overrides the PPN of every kind, whatever the date. SSPD accounts take 10% of the
    // amount; the others take 11/111, so 1,110,000 gives 110,000, floored to the rupiah.
    if (in.kenanga) {
        t.ppn = isSspdAccount(in) ? a.mulRatio(1000, RateScale, Money::Rounding::FloorRupiah)
                                  : a.mulRatio(11, 111, Money::Rounding::FloorRupiah);
    }
    return t;
}

Money maximumPpn(const Money& amount, const QDate& date)
{
    return netShare(amount, date, vatRate(date));
}

QList<TaxPair> taxPairs(const TaxPairInput& in)
{
    QList<TaxPair> pairs;
    // Without tax, no pairs are booked, whatever the kind.
    if (!in.usesTax)
        return pairs;
    const TTaxKind kind = effectiveTaxKind(in.tax.accountKind, in.tax.kenanga);
    const bool above = in.tax.amount > VatThreshold;
    const QString rate = percentText(taxLayout(in.tax).pphRate) + QStringLiteral("% ");
    const TaxPair ppn = pair(in, QStringLiteral("is_ppn"), in.ppn, QStringLiteral("PPn "));
    const TaxPair sspd = pair(in, QStringLiteral("is_sspd"), in.ppn, QStringLiteral("SSPD "));
    const TaxPair pph23 = pair(in, QStringLiteral("is_pph_23"), in.pph, QStringLiteral("PPh 23 ") + rate);
    switch (kind) {
    case spBarang:
        // Goods book only the VAT or SSPD pair, and only above the threshold or under Kenanga.
        // That pair is the one marked to carry the note.
        if (above || in.tax.kenanga) {
            TaxPair p = isSspdAccount(in.tax) ? sspd : ppn;
            p.carriesNote = true;
            pairs << p;
        }
        break;
    case spJasa:
    case spSewa:
        if (above)
            pairs << ppn;
        pairs << pph23;
        break;
    case spKons:
        if (above)
            pairs << ppn;
        // Construction books its PPh under the is_pph_4 flag column, after the VAT pair when above
        // the threshold.
        pairs << pair(in, QStringLiteral("is_pph_4"), in.pph, QStringLiteral("PPh 24 ") + rate);
        break;
    case spPeg:
        pairs << pair(in, QStringLiteral("is_pph_21"), in.pph, QStringLiteral("PPh 21 ") + rate);
        break;
    case spSSPD:
        pairs << sspd << pph23;
        break;
    case spSewaMurni:
    case spJasaMurni:
        pairs << pph23;
        break;
    case spNone:
    // These kinds yield no pairs here, even though honoraria show an editable PPh 21.
    case spHonor:
    case spBuku:
        break;
    }
    return pairs;
}

TaxQuestion zeroPpnQuestion(const TaxLayout& layout, const Money& ppn)
{
    TaxQuestion q;
    // The question is filled only when Kenanga is offered and the PPN field is shown, enabled and
    // zero. Otherwise its fields keep their defaults.
    if (layout.kenangaShown && layout.ppn.shown && layout.ppn.enabled && ppn.isZero()) {
        q.caption = QStringLiteral("Warning Pajak");
        q.title = QStringLiteral("Konfirmasi Nilai Pajak");
        q.text = QStringLiteral("Apakah anda akan melanjutkan tanpa nilai pajak ?");
    }
    return q;
}

TaxQuestion ppnMaximumQuestion(const TaxLayout& layout, bool bank, const Money& amount, const QDate& date,
                               const Money& ppn)
{
    TaxQuestion q;
    // Only bank entries are checked. The typed PPN is compared with the VAT net share of the
    // amount at the date's rate.
    if (bank && layout.kenangaShown && ppn > maximumPpn(amount, date)) {
        q.caption = QStringLiteral("Warning Validasi Pajak");
        q.title = QStringLiteral("Nilai Pajak Tidak Sesuai");
        q.text = QStringLiteral("Input nilai pajak tidak dapat melebihi batas maksimal (%1% dari total Belanja)\n"
                                "Apakah akan dilanjutkan")
                     .arg(isNewVatRate(date) ? 11 : 10);
    }
    return q;
}
