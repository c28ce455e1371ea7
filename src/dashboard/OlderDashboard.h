#pragma once

#include "core/Money.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

class Database;
class Statement;

// The dashboard of budget years up to 2020: a header per fund source and four chart queries that are text
// files of the data folder's query subfolder ("dash-q1-2020.sql", ...), each taking the fund-source id as its
// first parameter. Read-only.

struct OlderDashboardHeader
{
    QString npsn;
    QString nama;
    QString kecamatan; // the school's region and the two above it; empty when missing
    QString kabupaten;
    QString provinsi;
    QString kepsek;    // the live sekolah_penjab row that begins in January, else mst_sekolah.kepsek
    QString bendahara; // the same row's bendahara, else mst_sekolah.tu
    qint64 jumlahSiswa = 0;
    Money jumlah;       // the newest active revision of the fund source ("Penerimaan")
    Money sisaAnggaran; // the newest active revision of source 33 ("Sisa Angaran")
};

// A query file's result as it came: the column names and the rows' values.
struct QueryTable
{
    QStringList columns;
    QList<QVariantList> rows;
};

// A labelled amount of a chart (slice or bar).
struct ChartValue
{
    QString label;
    Money value;
};

struct OlderDashboardData
{
    std::optional<OlderDashboardHeader> header;
    QList<ChartValue> buku;         // q1: jenis, total ("Perbandingan Penganggaran Buku")
    QList<ChartValue> jenisBelanja; // q2: jenis_belanja, jumlah ("Perbandingan Jenis Belanja")
    QList<ChartValue> triwulan;     // q3: triwulan, jumlah ("Chart per Triwulan")
    QueryTable q5;                  // opened, not shown
};

class OlderDashboard
{
public:
    // queryFolder: the folder of the query files, with a trailing "/"; empty: the data folder's "query/".
    OlderDashboard(Database& db, int sessionYear, QString queryFolder = QString());

    // "dash-q<number>-<year>.sql" in the query folder.
    QString queryFilePath(int number) const;

    std::optional<OlderDashboardHeader> header(int source);
    // Runs query file 1, 2, 3 or 5 with the fund source as its first parameter. A missing or unreadable file,
    // or a query that fails, throws a TolipError naming the file.
    QueryTable fileQuery(int number, int source);
    // Everything the window loads for one fund source. The chart files must give the columns named above.
    OlderDashboardData load(int source);

private:
    std::unique_ptr<Statement> prepareFile(int number, int source);
    QList<ChartValue> chartValues(int number, int source, const char* labelColumn, const char* valueColumn);

    Database& m_db;
    int m_year;
    QString m_folder;
};
