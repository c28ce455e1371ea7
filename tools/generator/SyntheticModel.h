#pragma once

#include "core/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <array>
#include <compare>
#include <vector>

// The synthetic school in memory: everything is decided here first and written in one go afterwards,
// because receipts, plan volumes and month balances are only known once the whole ledger exists.
namespace synth {

// A wall-clock time stamp. Kept as date and seconds of the day rather than a QDateTime so that no time
// zone of the machine can shift it.
struct Stamp
{
    QDate date;
    int secs = 0;

    Stamp() = default;
    Stamp(QDate d, int hour, int minute = 0, int second = 0) : date(d), secs(hour * 3600 + minute * 60 + second) {}
    bool isNull() const { return date.isNull(); }
    Stamp plusSecs(int s) const
    {
        Stamp r = *this;
        r.secs += s;
        while (r.secs >= 86400) {
            r.secs -= 86400;
            r.date = r.date.addDays(1);
        }
        return r;
    }
    std::strong_ordering operator<=>(const Stamp& o) const
    {
        if (date != o.date)
            return date.toJulianDay() <=> o.date.toJulianDay();
        return secs <=> o.secs;
    }
    bool operator==(const Stamp& o) const = default;
    // "yyyy-mm-dd hh:nn:ss"
    QString text() const
    {
        return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", date.year(), date.month(), date.day(), secs / 3600,
                                 secs / 60 % 60, secs % 60);
    }
};

// Reference rows of the template that items and spending use.
struct Activity
{
    QString idRefKode;
    QString idKode;
    QString uraian;
    bool pusat = false, prop = false, kab = false, komite = false, lainnya = false;
    bool honor() const { return idKode.startsWith(QLatin1String("07.12.")); }
};

struct Goods
{
    QString id;
    QString nama;
    QString satuan;
    Money harga;
    Money batasBawah;
};

// Tax kinds of a spending account, as the spending dialog derives them from the account's flags.
enum TaxKind {
    TaxNone = 0,
    TaxGoods,
    TaxServices,
    TaxConstruction,
    TaxStaff,
    TaxRegional,
    TaxHonor,
    TaxRent,
    TaxBooks,
    TaxRentNoVat,
    TaxServicesNoVat
};

struct Account
{
    QString kode;
    QString nama;
    int taxKind = TaxNone;
    bool honor = false;
    QList<Goods> goods;
    // Goods, construction and books are bought against a shop note.
    bool usesNote() const { return taxKind == TaxGoods || taxKind == TaxConstruction || taxKind == TaxBooks; }
    // The spending dialog offers the Kenanga/Non Kenanga choice for these kinds.
    bool kenangaShown() const { return taxKind != TaxConstruction && taxKind != TaxStaff && taxKind != TaxHonor; }
};

struct Teacher
{
    QString ptkId;
    QString nama;
    QString nuptk;
    QString jenisKelamin;
    int masaKerjaTahun = 0;
};

constexpr int Months = 12;

struct Item
{
    QString idRapbs;
    int budget = 0;
    const Activity* activity = nullptr;
    const Account* account = nullptr;
    const Goods* goods = nullptr;
    const Teacher* teacher = nullptr;
    QString uraianText;
    QString satuan;
    Money price;
    QString urutan;
    Stamp created;
    QString updaterId;                      // the item it was copied from (shift), else null
    std::array<bool, Months + 1> planned{}; // index 1..12
    std::array<int, Months + 1> spentVol{};
    std::array<int, Months + 1> vol{};
    std::array<QString, Months + 1> periodeId{};
    std::array<QString, Months + 1> periodeUpdaterId{};
    bool quarterly = false; // planned by quarter: each quarter's volume sits in its first month

    int volume() const;
    Money jumlah() const;
    QString uraian() const; // text + " [B1: 10, B7: 5]" (by quarter " [Tr1: 10, Tr3: 5]")
};

enum class Receipts { None, TwoTranches, ThreeTranches, Quarterly, Single };

struct Budget
{
    QString id;
    int source = 0;
    int isRevisi = 0;
    bool silpa = false;
    bool hasLedger = false;
    int months = 0;       // activated months, January on
    bool lastOpen = true; // the last activated month is still open
    Receipts receipts = Receipts::None;
    int volume = 1;
    Money hargaSatuan;
    Money jumlah;
    Stamp created, submitted, approved;
    QString updaterId;
    int activityRows = 0;
    std::vector<int> items;
    Money silpaCash; // cash part of the carried-over money (SiLPA budgets)
    Money silpaBank;

    std::array<Money, Months + 2> openBank{}, openCash{}, closeBank{}, closeCash{};
    std::array<Stamp, Months + 2> activated{}, closed{};

    // Tranches actually received: index 1..4.
    std::array<Money, 5> trancheTotal{};
    std::array<QDate, 5> trancheFirstDate{};
    std::array<Stamp, 5> trancheCreated{}, trancheUpdated{};
};

struct LedgerRow
{
    QString id;
    QString notaId;
    QString periodeId;
    QString kodeRekening;
    int code = 0;
    int budget = 0;
    QString parentId;
    int parentCode = 0; // decides where a tax child's money lies
    QDate date;
    QString noBukti;
    QString uraian;
    Money saldo;
    QString statusBku;
    int volume = -1; // -1: null
    bool isPpn = false, isPph21 = false, isPph23 = false, isPph4 = false, isSspd = false;
    bool deleted = false;
    bool carriesVoucher = false;
    int entry = -1;
    Stamp created, updated;
    int seq = 0; // order of generation, the last tie-breaker when rows are sorted
};

struct Note
{
    QString id;
    QDate date;
    QString noBukti;
    QString noNota;
    QString toko;
    QString alamat;
    QString npwp;
    Money total;
    QString kodeRekening;
    QString idRefKode;
    bool deleted = false;
    int entry = -1;
    Stamp created, updated;
};

// One booking with one voucher number (a spending with its items and taxes, a transfer pair, a receipt).
struct Entry
{
    int voucherCode = 0; // the code whose ref_bku prefix and counter the voucher uses
    int budget = 0;
    Stamp created;
    QString noBukti;
};

struct Person
{
    QString id;
    QDate mulai, selesai;
    QString ks, nipKs, bendahara, nipBendahara, komite, nipKomite;
};

struct School
{
    int year = 0;
    QString npsn = QStringLiteral("20301234");
    QString nama = QStringLiteral("SD Negeri 1 Contoh");
    int bentukPendidikan = 5; // SD
    QString alamat = QStringLiteral("Jl. Merdeka No. 1");
    QString emailKepsek = QStringLiteral("kepsek@sdn1contoh.sch.id");
    QString teleponKepsek = QStringLiteral("081311112222");
    QString tu = QStringLiteral("Rina Wulandari, S.E.");
    QString emailTu = QStringLiteral("tu@sdn1contoh.sch.id");
    QString teleponTu = QStringLiteral("081377778888");
    QString teleponBendahara = QStringLiteral("081234567890");
    QString sekolahId;
    QString instansiId;
    QString penggunaId;
    QString instansiPenggunaId;
    QString userRoleId;
    QString email;
    QString password;
    QString kodeWilayah;
    int jumlahSiswa = 0;
    QList<Person> penjab;
    QList<Teacher> teachers;
    QList<Budget> budgets;
    std::vector<Item> items;
    std::vector<LedgerRow> rows;
    std::vector<Note> notes;
    std::vector<Entry> entries;
    Stamp now; // the moment the school's file stands at
};

} // namespace synth
