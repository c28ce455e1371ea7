#pragma once

#include "core/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class Database;

// Goods and services above this amount carry VAT (and the split-note check of the spending entry).
inline const Money VatThreshold = Money::fromRupiah(2000000);

// The tax type of a spending entry; the numbers are the ones stored and compared by the entry dialog.
enum TTaxKind {
    spNone = 0,
    spBarang = 1,     // goods
    spJasa = 2,       // services
    spKons = 3,       // construction
    spPeg = 4,        // staff
    spSSPD = 5,       // regional tax
    spHonor = 6,      // honoraria
    spSewa = 7,       // rent
    spBuku = 8,       // books
    spSewaMurni = 9,  // rent without VAT
    spJasaMurni = 10, // services without VAT
};

// The tax flags of one account in ref_rekening; a null flag counts as 0.
struct AccountTaxFlags
{
    bool isPpn = false;
    bool isPph21 = false;
    bool isPph23 = false;
    bool isPph4 = false;
    bool isSspd = false;
    bool isHonor = false;
    bool isBuku = false;
    QString validasiType; // '1' marks rent; empty when null
};

// The account's flags, or nullopt when ref_rekening has no such account.
std::optional<AccountTaxFlags> readAccountTaxFlags(Database& db, const QString& kodeRekening);

// The account's own tax type (ppnSelTemp). The rules are applied in order and a later match wins, so an
// account with both is_ppn and is_pph4 is construction, not goods.
TTaxKind taxKindFromFlags(const AccountTaxFlags& flags);

// ppnSel: Kenanga purchases are taxed as goods whatever the account.
TTaxKind effectiveTaxKind(TTaxKind accountKind, bool kenanga);

// Rates are held in ten-thousandths (0.015 is 150) so that every product with a Money stays exact.
constexpr int RateScale = 10000;

// "1.5", "2", "15": a rate as the percent the labels and texts show.
QString percentText(int rate);

// The PPh rate a type starts with before any choice (1.5 % goods, 15 % staff, 5 % honoraria, 2 % else).
int defaultPphRate(TTaxKind kind);

// Without an NPWP the withholding rate is raised: 1.5 % to 3 %, 2 % to 4 %, 5 % to 6 %; other rates stay.
int rateWithoutNpwp(int rate);

// VAT went from 10 % to 11 % for transactions after 31 March 2022.
bool isNewVatRate(const QDate& date);

struct TaxField
{
    bool shown = false;
    bool enabled = false;
    QString label;
};

// Which tax controls the entry dialog shows for a type, and their labels.
struct TaxLayout
{
    TaxField ppn;
    TaxField pph;
    int pphRate = 0; // after the NPWP rule
    bool pphEditable = false;
    bool npwpShown = false;
    bool kenangaShown = false;
    bool percentChoiceShown = false; // construction: 2 %, 3 %, 4 %
    bool gradeChoiceShown = false;   // staff: the civil-service grade
    // "Menggunakan Pajak" is offered whenever a tax field is.
    bool usesTaxShown() const { return ppn.shown || pph.shown; }
};

struct TaxInput
{
    TTaxKind accountKind = spNone; // ppnSelTemp
    bool kenanga = false;
    Money amount;
    QDate date;
    bool npwp = true;
    std::optional<int> rate; // the percent or grade choice, or a typed honorarium rate; else the type's default
};

TaxLayout taxLayout(const TaxInput& in);

// The tax amounts the dialog proposes. ppn is absent for the types without a VAT field.
struct TaxAmounts
{
    std::optional<Money> ppn;
    std::optional<Money> pph;
};

TaxAmounts taxAmounts(const TaxInput& in);

// The VAT an entry may carry at most: the VAT share of a gross amount, rounded down.
Money maximumPpn(const Money& amount, const QDate& date);

// One tax booked as a receipt row and a payment row of the same amount.
struct TaxPair
{
    int receiptCode = 10;
    int paymentCode = 11;
    QString flagColumn; // is_ppn, is_pph_21, is_pph_23, is_pph_4 or is_sspd
    Money amount;
    QString receiptUraian;
    QString paymentUraian;
    bool carriesNote = false; // goods' PPN or SSPD pair also carries the note's id_kas_nota
};

struct TaxPairInput
{
    TaxInput tax;
    bool usesTax = true; // "Menggunakan Pajak"
    bool silpa = false;  // the SiLPA book writes 30 and 31
    Money ppn;           // the amounts as the dialog holds them (possibly typed over)
    Money pph;
    QString lineText; // the budget line's text, appended to every uraian
};

// The pairs, in writing order.
QList<TaxPair> taxPairs(const TaxPairInput& in);

// The tax questions of OK, after the Kenanga choice is made. Empty texts when nothing is asked.
struct TaxQuestion
{
    QString caption;
    QString title;
    QString text;
    bool asked() const { return !text.isEmpty(); }
};

// Asked when the Kenanga choice is shown and an enabled, shown VAT field holds 0.
TaxQuestion zeroPpnQuestion(const TaxLayout& layout, const Money& ppn);
// Asked for a bank entry with the Kenanga choice shown when the VAT exceeds its maximum.
TaxQuestion ppnMaximumQuestion(const TaxLayout& layout, bool bank, const Money& amount, const QDate& date,
                               const Money& ppn);
