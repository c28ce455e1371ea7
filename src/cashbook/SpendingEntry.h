#pragma once

#include "cashbook/SpendingTax.h"
#include "core/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class Database;

// The spending entry ("SPJ" and "SPJ Non Tunai" of the ledger window) without its dialogs: the start checks,
// what the dialogs offer, their checks as data, and the booking of the rows. The dialogs and tolip-cli
// both go through it, so the command line cannot book what the dialog refuses.

// What the ledger window knows when an entry starts.
struct SpendingStart
{
    QString idAnggaran;
    bool silpa = false; // the SiLPA ledger window: codes 24, 35 and taxes 30, 31
    bool bank = false;  // "SPJ Non Tunai"
    int budgetYear = 0;
    int year = 0; // the open month
    int month = 0;
    int idPeriode = 0; // the open month's id_periode (81..92)
    Money saldoTunai;  // the ledger's closing balances
    Money saldoBank;
    QDate tanggalLaporanSebelum; // 1 January 1901 when the previous year's report was never approved

    int spendingCode() const;
    // The plan period the accounts are read up to: the open month, or its quarter for budget years before 2021.
    int planPeriode() const;
    QDate firstDay() const { return QDate(year, month, 1); }
    QDate lastDay() const { return firstDay().addMonths(1).addDays(-1); }
    QString placeWord() const { return bank ? QStringLiteral("Bank") : QStringLiteral("Tunai"); }
};

// tanggalLaporanSebelum: the day the district approved the previous year's report, 1 January 1901 when never.
QDate previousReportApproval(Database& db, int budgetYear);

// A refusal, a notice or a question as the window shows it.
struct SpendingMessage
{
    enum Kind { Error, Question };
    Kind kind = Error;
    QString caption;
    QString title;
    QString text;
    bool isQuestion() const { return kind == Question; }
};

struct SpendingPreparation
{
    std::optional<SpendingMessage> refusal;
    QString noBukti;
    QDate minDate;
    QDate maxDate;
    QDate proposedDate;
    QString lTunai; // "Saldo Tunai : Rp. 1.234.567,-"
};

// One account of the account selector: planned, spent and remaining up to the plan period.
struct SpendingAccount
{
    QString kodeRekening;
    QString rekening;
    QString neraca;
    Money jumlah;
    Money saldo;
    Money sisa;
    qint64 volume = 0;
    qint64 volumeSaldo = 0;
    qint64 volumeSisa = 0;
    AccountTaxFlags flags;
    TTaxKind kind = spNone; // ppnSelTemp
};

// A plan line (rapbs_periode) with what is left of it.
struct SpendingLine
{
    QString idRapbsPeriode;
    QString idRefKode; // the activity
    QString kodeRekening;
    QString uraian;
    int idPeriode = 0;
    Money jumlah;
    Money sisa; // itemMax
    qint64 volume = 0;
    qint64 volumeSisa = 0; // volMax
    Money hargaSatuan;     // hargaSat
    bool choosable() const { return sisa > Money(); }
};

// An activity of the popup with its lines.
struct SpendingActivity
{
    QString idRefKode;
    QString idKode; // "06.05.01."
    QString uraian;
    QList<SpendingLine> lines;
};

// The balance an entry of a day may spend (totalTunai or totalBank), and the amount field's maximum.
struct SpendingBalance
{
    Money balance; // maxBelanja
    Money maximum; // the smaller of balance and the line's remaining amount
    QString lTunai;
};

// The amounts as the dialog holds them when OK is pressed.
struct SpendingForm
{
    bool bank = false;
    TTaxKind accountKind = spNone;
    std::optional<bool> kenanga; // nullopt: neither "Kenanga" nor "Non Kenanga" chosen
    bool usesTax = true;
    bool npwp = true;
    std::optional<int> rate;
    Money ppn;
    Money pph;
    bool lineChosen = false;
    Money totalKeg; // the chosen line's remaining amount
    qint64 volume = 0;
    Money hargaSatuan;
    Money amount;
    Money maxBelanja;
    QDate date;

    bool kenangaShown() const;
    TaxInput taxInput() const;
};

// errTotal of an amount typed as volume × unit price: 0 ok, 1 over the line, 2 over the balance, with the
// message the dialog shows. Goods, construction and books take their amount otherwise and are never checked.
struct AmountCheck
{
    int errTotal = 0;
    Money amount; // volume × unit price
    QString text;
};

AmountCheck checkAmount(TTaxKind accountKind, bool bank, qint64 volume, const Money& hargaSatuan, const Money& totalKeg,
                        const Money& balance);

// The OK checks in their order: the questions to ask and, when one refuses, the refusal last. The dialog
// asks each question and stops on "Tidak"; it closes with OK when the list holds no error.
QList<SpendingMessage> okChecks(const SpendingForm& form);

// The error of "Pilih Metode Belanja".
SpendingMessage kenangaChoiceMissing();

// The note dialog of goods.
struct NoteItem
{
    QString idRapbsPeriode;
    QString uraianKode;
    qint64 volumeSisa = 0;
    Money sisa;
    Money hargaSatuan;
    // What the user ticked ("pilih") and typed.
    bool pilih = false;
    qint64 volumeBelanja = 0;
    Money hargaSatuanBelanja;
    Money jumlahBelanja;
};

struct SpendingNote
{
    QString noNota;
    QDate tanggalNota;
    QString namaToko;
    QString alamatToko;
    QString npwp;
    QString telp;
    QString handphone;
    QList<NoteItem> items; // the rows written are the items whose jumlahBelanja is not 0
    Money total() const;
};

// The last note of a known shop: what choosing it fills in.
struct ShopNote
{
    QString alamatToko;
    QString npwp;
    QString noNota;
    QDate tanggalNota;
};

// A landline number: digits after removing spaces, '-', '(' and ')', beginning with "0", 7 to 13 digits.
bool validTelephone(const QString& number);
// A mobile number: the same characters, beginning with "08", third and fourth digits not 0, 10 to 13 digits.
bool validMobile(const QString& number);

// The note dialog's OK checks up to the balance: the first refusal, or none.
std::optional<SpendingMessage> noteCheck(const SpendingNote& note, bool bank, const Money& balance);

// Earlier notes of the same account and activity in the open month, which a new note would split from.
struct SplitNote
{
    Money earlier;       // what they total
    QStringList noteIds; // id_kas_nota
    bool found() const { return !noteIds.isEmpty(); }
};

// The two questions of a split note and the refusal after "No".
SpendingMessage splitNoteNotice();
SpendingMessage splitNoteQuestion();
SpendingMessage splitNoteRefusal();

// Everything the booking needs.
struct SpendingInput
{
    QString kodeRekening;
    QString idRapbsPeriode; // the chosen line
    qint64 volume = 0;
    Money amount;
    QDate date;
    QString noBukti; // the proposed number when empty
    std::optional<bool> kenanga;
    bool usesTax = true;
    bool npwp = true;
    std::optional<int> rate;
    std::optional<Money> ppn; // typed over; else as proposed
    std::optional<Money> pph;
    std::optional<SpendingNote> note;
    QStringList replacedNotes; // earlier notes the user agreed to merge into this one (split note "Yes")
};

struct WrittenRow
{
    QString idKasUmum;
    int idRefBku = 0;
    QString parentIdKasUmum;
    QString idKasNota;
    QString idRapbsPeriode;
    QString uraian;
    Money saldo;
    QString taxFlag;
};

struct WrittenSpending
{
    QString idKasNota; // empty without a note
    QString noBukti;
    QDate date;
    QList<WrittenRow> rows;
    bool reSorted = false;
};

class SpendingEntry
{
public:
    SpendingEntry(Database& db, SpendingStart start, QString updaterId, int bentukPendidikan);

    const SpendingStart& start() const { return m_start; }

    // The start checks (the entry's month the budget's open month, the balances, the previous year's report),
    // the voucher number, the date limits and the balance text; kept until the file is written.
    SpendingPreparation prepare();
    // The accounts the selector offers (remaining amount and volume above 0), by account code.
    QList<SpendingAccount> accounts();
    // The popup's tree: the activities with lines of the account up to the plan period.
    QList<SpendingActivity> activities(const QString& kodeRekening);
    std::optional<SpendingLine> line(const QString& idRapbsPeriode);
    // The balance an entry dated on the day may spend; totalKeg is the chosen line's remaining amount. The
    // balance of a day is kept until the file is written, so that OK does not read the month again.
    SpendingBalance balance(const QDate& date, const Money& totalKeg);
    // What the budget spent in the open month ("Total belanja bulan ini").
    Money monthTotal();

    QStringList shops();
    std::optional<ShopNote> lastNote(const QString& namaToko);
    // The note's items: the lines of the account (of the chosen line's activity) with something left.
    QList<NoteItem> noteItems(const QString& kodeRekening, const QString& idRefKode);
    // The earlier notes a note of this total would be split from, when the rule applies.
    SplitNote splitNote(const QString& kodeRekening, const QString& idRefKodeOfLine, const Money& total, bool usesTax,
                        bool kenanga);

    // The proposed tax amounts for the input (what the dialog shows before any typing).
    TaxAmounts proposedTaxes(const SpendingInput& input);

    // Books the entry in one write transaction: the file's lock, then the budget's open month (RefusedError when
    // the entry's month is not it), then the dialogs' checks (TolipError with the dialog's message), then the
    // rows. A refused entry writes nothing.
    WrittenSpending save(const SpendingInput& input);

private:
    SpendingPreparation readPreparation();
    // The plan lines of an account (all accounts when empty), or the one line given, with what is left.
    QList<SpendingLine> planLines(const QString& kodeRekening, const QString& idRapbsPeriode = QString());
    QString noteActivity(const QString& idRefKode);
    void markNotesDeleted(const QStringList& noteIds);

    struct KeptBalance
    {
        QDate date;
        QString stamp;
        Money balance;
    };

    Database& m_db;
    SpendingStart m_start;
    std::optional<KeptBalance> m_kept;
    std::optional<std::pair<QString, SpendingPreparation>> m_keptPreparation; // with the write stamp
    QString m_updaterId;
    int m_bentuk;
};
