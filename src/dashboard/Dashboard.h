#pragma once

#include "core/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class Database;

// The dashboard's data: read-only queries over one year file. Every function reads on the connection it is
// given, so the window can run them off its own thread on a connection of their own.

// The school header: the first school row with its region and the persons in charge.
struct DashboardSchool
{
    QString npsn;
    QString nama;
    QString alamat;
    QString kepsek;       // sekolah_penjab.ks, else mst_sekolah.kepsek
    QString nipKepsek;    // "-" when empty
    QString bendahara;    // sekolah_penjab.bendahara, else mst_sekolah.tu
    QString nipBendahara; // "-" when empty
    qint64 jumlahSiswa = 0;
};

// A row of the budget grid: the newest active revision of a fund source.
struct DashboardBudget
{
    QString id;
    int source = 0;
    QString nama; // "BOSP ..." from 2023
    Money jumlah;
    QString status; // "Belum pengesahan", ..., "Pengesahan ditolak: <reason>"
};

// A row of "Rangkuman Realisasi".
struct RealisationRow
{
    QString idAnggaran;
    QString nama;
    QString bulanPeriode; // the month name of the last entry, "-" when only 1 January
    Money totalTransaksi;
    Money sisaBank;
    Money sisaTunai;
};

struct ExpensiveItem
{
    QString kode;
    QString kegiatan;
    QString namaBarang;
    Money harga;
};

struct FrequentItem
{
    QString namaBarang;
    qint64 jumlahKegiatan = 0;
    qint64 volume = 0;
    QString satuan;
};

struct LatestEntry
{
    QString sumberDana;
    QDate tanggal;
    QString kode;
    QString kegiatan;
    QString rekening;
    QString noBukti;
    QString uraian;
    Money saldo;
    qint64 volume = 0;
};

// One month of "Capaian Anggaran": running sums from January.
struct AchievementPoint
{
    QString bulan;
    Money perencanaan; // graph_perencanaan
    Money realisasi;   // graph_realisasi
};

// A slice of "Perbandingan Anggaran" (jenis empty: accounts that match no rule).
struct ExpenditureKind
{
    QString jenis;
    Money belanja;
};

// One month of "Distribusi Bulan".
struct DistributionMonth
{
    QString bulan;
    Money perencanaan, perencanaan51, perencanaan52;
    Money realisasi, realisasi51, realisasi52;
};

// A fund source the charts are drawn for: every live source but 2, 4 and 99, with the amount of its newest live
// revision (0 without one).
struct ChartedSource
{
    int source = 0;
    QString nama; // the source's own name, as the reference table gives it
    Money jumlah;
};

// "Status" of the budget grid; empty dates mean NULL. A rejection wins whatever the dates; approved without
// having been submitted matches no rule and gives empty text.
QString dashboardBudgetStatus(const QString& submittedOn, const QString& approvedOn, const QString& rejection);
// The kind of expenditure of an account ("Honorarium", "Barang", ..., "Modal Aset"), empty when no rule holds.
QString expenditureKindOf(const QString& kodeRekening);

class Dashboard
{
public:
    // sessionYear: the session's budget year (the "-" month's test); the names follow the file's
    // "tahun_anggaran".
    Dashboard(Database& db, int sessionYear);

    std::optional<DashboardSchool> school();
    QList<DashboardBudget> budgets();
    QList<RealisationRow> realisationSummary();
    QList<ExpensiveItem> expensiveItems(); // 20, dearest first
    QList<FrequentItem> frequentItems();   // 20, largest volume first
    QList<LatestEntry> latestEntries();    // 20, newest first
    // The charts of one fund source: twelve months each, January first.
    std::array<AchievementPoint, 12> achievement(int source);
    Money achievementTotal(int source); // total_perencanaan: the source's budget amount
    QList<ExpenditureKind> expenditureKinds(int source);
    std::array<DistributionMonth, 12> distribution(int source);
    // The fund sources the charts can show, by id.
    QList<ChartedSource> chartedSources();

private:
    // The file's "tahun_anggaran", which the budget names follow; the session year when the file has none.
    int namingYear();
    QString budgetName(const QString& sourceName, int isRevisi);
    // The newest live revisions of a fund source (usually one row).
    QStringList newestBudgets(int source);
    // The planned month rows of the live items of the source's newest revisions.
    struct PlannedRow
    {
        QString idRapbsPeriode;
        int idPeriode = 0;
        QString kodeRekening;
        bool accountCurrent = false; // found in ref_rekening and not expired
        Money jumlah;
    };
    QList<PlannedRow> plannedRows(int source);
    // The live spending rows booked in the session year on live month plans and items of the source's newest
    // revisions: month 1..12 and the item's account.
    struct SpentRow
    {
        int month = 0;
        QString kodeRekening;
        Money saldo;
    };
    // planned: the source's plannedRows, which resolve most rows' month plans without a lookup.
    QList<SpentRow> spentRows(int source, const QList<PlannedRow>& planned);

    Database& m_db;
    int m_year;
};
