// The shipped template: encrypted with the installation's key, readable by the stock sqlcipher shell,
// and holding every table and column of a year file in declaration order, with the reference rows.
#include "TestSupport.h"
#include "db/Database.h"
#include "db/Statement.h"

#include <QMap>
#include <QProcess>

namespace {

// The template is app.db in the installation folder that TolipTest reports.
QString templatePath()
{
    return TolipTest::installDir() + QStringLiteral("app.db");
}

// Runs statements in the sqlcipher shell after keying the file.
QStringList sqlcipherShell(const QString& statements)
{
    // The shell reads its statements from standard input. With "-separator |", each result row
    // comes back as one line with its cells joined by '|'.
    QProcess p;
    p.start(QStringLiteral("sqlcipher"), {QStringLiteral("-batch"), QStringLiteral("-separator"),
                                          QStringLiteral("|"), templatePath()});
    EXPECT_TRUE(p.waitForStarted()) << "the sqlcipher shell is not installed";
    p.write(QStringLiteral("PRAGMA key = '%1';\n").arg(TolipTest::dbKey()).toUtf8());
    p.write(statements.toUtf8());
    // Closing the write channel ends the input, so the shell exits after the last statement
    // instead of waiting for more.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    // A non-zero exit code is reported together with the shell's error output. Output lines are
    // split with empty ones skipped, so an empty result gives an empty list.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Every table of a year file with its columns in order.
const QMap<QString, QString>& expectedTables()
{
    // The map is keyed by table name, and each value holds that table's column names joined by
    // single spaces in declaration order. QMap keeps its keys sorted, which is the same order
    // "order by name" gives for these lowercase ASCII names, so keys() can be compared with the
    // shell's list directly.
    static const QMap<QString, QString> tables = {
        {"app_config", "varName varValue"},
        {"pengguna", "pengguna_id nama email password telepon tempat_lahir tanggal_lahir jenis_kelamin kode_pos "
                     "show_telepon nip status_approval soft_delete create_date last_update updater_id alamat kode_wilayah"},
        {"instansi", "instansi_id nama jenis_instansi_id kode_wilayah alamat npsn soft_delete create_date "
                     "last_update updater_id"},
        {"instansi_pengguna", "instansi_pengguna_id pengguna_id instansi_id jabatan_id sk soft_delete create_date "
                              "last_update updater_id"},
        {"role", "role_id app_id nama keterangan soft_delete create_date last_update updater_id"},
        {"user_role", "userrole_id instansi_pengguna_id role_id soft_delete create_date last_update updater_id"},
        {"token", "token_id userrole_id app_id ipaddr browser create_date last_update expired_date"},
        {"mst_sekolah", "sekolah_id npsn nama kode_wilayah alamat status_sekolah bentuk_pendidikan_id kepsek "
                        "nip_kepsek telepon_kepsek email_kepsek tu nip_tu telepon_tu email_tu jumlah_siswa "
                        "soft_delete create_date last_update updater_id telepon"},
        {"mst_wilayah", "kode_wilayah nama mst_kode_wilayah negara_id id_level_wilayah create_date last_update "
                        "expired_date"},
        {"sekolah_penjab", "id_penjab sekolah_id tanggal_mulai tanggal_selesai ks nip_ks email_ks telp_ks bendahara "
                           "nip_bendahara email_bendahara telp_bendahara komite nip_komite soft_delete create_date "
                           "last_update updater_id"},
        {"ptk", "sekolah_id ptk_id tahun_ajaran_id nama jenis_kelamin masa_kerja_tahun masa_kerja_bulan nuptk "
                "jenis_ptk_tolip pernah_serfikasi is_cut_off create_date last_update soft_delete"},
        {"salur", "sekolah_id npsn tahap jenis id_ref_sumber_dana nilai_salur_bersih pengurang_denda_persen "
                  "pengurang_denda_total pengurang_silpa pengurang_carry_over tanggal_disetujui tidak_terima_dana "
                  "tahun selesai_laporan_tahun_lalu"},
        {"ref_sumber_dana", "id_ref_sumber_dana kode nama_sumber_dana create_date last_update expired_date"},
        {"ref_periode", "id_periode periode create_date last_update expired_date"},
        {"ref_bku", "id_ref_bku bku kode_bku create_date last_update expired_date"},
        {"ref_kode", "id_ref_kode id_kode parent_kode uraian_kode is_bos_pusat is_bos_prop is_bos_kab is_komite "
                     "is_lainnnya id_level_kode bentuk_pendidikan_id create_date last_update expired_date"},
        {"ref_rekening", "kode_rekening rekening neraca blokid batas_atas batas_bawah validasi_type is_ppn is_pph21 "
                         "is_pph22 is_pph23 is_pph4 is_sspd bhp is_custom_pajak_1 is_honor is_buku is_custom_satuan "
                         "create_date last_update expired_date"},
        {"ref_acuan_barang", "id_barang kode_rekening nama_barang satuan harga_barang batas_bawah batas_atas "
                             "create_date last_update expired_date kategori spesifikasi"},
        {"ref_rekening_transfer", "kode_rekening_old rekening_old kode_rekening_new rekening_new create_date "
                                  "last_update"},
        {"anggaran", "id_anggaran id_ref_sumber_dana sekolah_id volume harga_satuan jumlah sisa_anggaran "
                     "is_pengesahan tanggal_pengajuan tanggal_pengesahan is_approve is_revisi alasan_penolakan "
                     "is_aktif soft_delete create_date last_update updater_id id_penjab"},
        {"rapbs", "id_rapbs sekolah_id id_anggaran id_ref_kode id_ref_tahun_anggaran kode_rekening id_barang urutan "
                  "uraian uraian_text volume satuan harga_satuan jumlah v1 s1 v2 s2 v3 s3 v4 s4 keterangan "
                  "soft_delete create_date last_update updater_id"},
        {"rapbs_periode", "id_rapbs_periode id_rapbs id_periode volume satuan harga_satuan jumlah v1 s1 v2 s2 v3 s3 "
                          "v4 s4 soft_delete create_date last_update updater_id"},
        {"rapbs_ptk", "id_rapbs ptk_id nama create_date last_update"},
        {"rencana_kerja_anggaran", "id_rka id_kode instansi_id id_anggaran id_ref_tahun_anggaran soft_delete "
                                   "create_date last_update updater_id"},
        {"aktivasi_bku", "id_anggaran id_periode tanggal_aktivasi tanggal_finish saldo_awal_bank saldo_awal_tunai "
                         "saldo_akhir_bank saldo_akhir_tunai saldo_awal_bank_sisa saldo_awal_tunai_sisa "
                         "saldo_akhir_bank_sisa saldo_akhir_tunai_sisa soft_delete create_date last_update "
                         "updater_id"},
        {"kas_umum", "id_kas_umum id_kas_nota id_rapbs_periode kode_rekening id_ref_bku id_anggaran "
                     "parent_id_kas_umum tanggal_transaksi no_bukti uraian uraian_pajak saldo status_bku volume "
                     "is_ppn is_pph_21 is_pph_22 is_pph_23 is_pph_4 is_sspd is_lock tanggal_lock soft_delete "
                     "create_date last_update updater_id"},
        {"kas_umum_nota", "id_kas_nota no_bukti tanggal_nota no_nota nama_toko alamat_toko npwp total kode_rekening "
                          "id_ref_kode has_ppn has_pph_22 create_date last_update soft_delete updater_id"},
        {"rpt_bku", "tanggal_transaksi id_rapbs_periode id_anggaran kode_rekening uraian no_bukti is_ppn is_pph_21 "
                    "is_pph_22 is_pph_23 is_pph_4 is_sspd id_ref_bku saldo create_date"},
        {"tracker", "id timestamp app_version npsn os_version stage screen_name event_name attributes flag_send "
                    "last_sync"},
    };
    return tables;
}

TEST(Template, IsEncryptedWithTheDeploymentKey)
{
    // A plain SQLite file begins with the fixed 16-byte header "SQLite format 3" and a zero byte,
    // so any other first 16 bytes show the file is encrypted. The size assert stops a missing or
    // short file before the comparison.
    const QByteArray head = readFileBytes(templatePath()).left(16);
    ASSERT_EQ(head.size(), 16);
    EXPECT_NE(head, QByteArray("SQLite format 3\0", 16));
    Database db;
    // Opening with another key or with no key must throw DbError, so only the deployment key reads
    // the file.
    EXPECT_THROW(db.open(templatePath(), QStringLiteral("another key"), true), DbError);
    EXPECT_THROW(db.open(templatePath(), QString(), true), DbError);
}

TEST(Template, TheSqlcipherShellSeesEveryTableAndColumnInOrder)
{
    const QStringList tables = sqlcipherShell(
        QStringLiteral("select name from sqlite_master where type='table' order by name;\n"));
    QStringList expectedNames = expectedTables().keys();
    // Comparing whole lists means an extra table fails the test as surely as a missing one.
    EXPECT_EQ(tables, expectedNames);

    QString pragmas;
    for (const QString& t : expectedNames)
        pragmas += QStringLiteral("select '#%1';\nPRAGMA table_info(%1);\n").arg(t);
    QMap<QString, QStringList> columns;
    QString current;
    for (const QString& line : sqlcipherShell(pragmas)) {
        if (line.startsWith(QLatin1Char('#')))
            current = line.mid(1);
        else
            columns[current] << line.section(QLatin1Char('|'), 1, 1);
    }
    // Joining the names with spaces gives the same form as the map's value, so one string
    // comparison checks both the count and the order of the columns.
    for (auto it = expectedTables().begin(); it != expectedTables().end(); ++it)
        EXPECT_EQ(columns.value(it.key()).join(QLatin1Char(' ')), it.value()) << it.key().toStdString();
}

TEST(Template, KeysTypesNullRulesAndDefaultsOfTheCashBook)
{
    // cid|name|type|notnull|default|pk of a few columns whose rules other code relies on
    const QStringList lines = sqlcipherShell(QStringLiteral("PRAGMA table_info(kas_umum);\nPRAGMA table_info(anggaran);\n"));
    // Each expected entry is a whole table_info row, so position, declared type, not-null flag,
    // default and key flag are checked together. For example, "14|is_ppn|numeric(1,0)|1|0|0" means
    // column 14, not null, default 0, not part of the key. Rows of kas_umum and anggaran share one
    // list, so each entry only has to appear in one of them.
    for (const char* expected : {"0|id_kas_umum|varchar(22)|1||1", "4|id_ref_bku|int|1||0",
                                 "7|tanggal_transaksi|datetime|1||0", "11|saldo|money|1||0",
                                 "14|is_ppn|numeric(1,0)|1|0|0", "22|soft_delete|numeric(1,0)|1|0|0",
                                 "25|updater_id|varchar(22)|0||0", "10|is_approve|numeric(1,0)|1|0|0",
                                 "11|is_revisi|numeric(3,0)|1|0|0", "1|id_ref_sumber_dana|numeric(2,0)|1||0"})
        EXPECT_TRUE(lines.contains(QString::fromLatin1(expected))) << expected;
    // Only index names are checked, not their columns. sqlite_autoindex_kas_umum_1 is the name
    // SQLite gives the index behind a primary key or unique constraint that is not a rowid alias.
    const QStringList indexes = sqlcipherShell(QStringLiteral(
        "select name from sqlite_master where type='index' and tbl_name in ('kas_umum','salur','tracker','rapbs') "
        "order by name;\n"));
    for (const char* name : {"sqlite_autoindex_kas_umum_1", "salur_unique_index",
                             "salur_id_ref_sumber_dana_tahun_index", "idx_tracker_last_sync", "REL_ANGGARAN_FK",
                             "IDX_KAS_UMUM_ANGGARAN_TANGGAL"})
        EXPECT_TRUE(indexes.contains(QString::fromLatin1(name))) << name;
}

class TemplateRows : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        // The fixture opens the template itself with the deployment key.
        db.open(templatePath(), dbKey(), true);
    }
    // rows returns each result row as its cells' text joined by '|'. An empty or null last cell
    // leaves a trailing '|', as in "1|Saldo Awal|".
    QStringList rows(const QString& sql)
    {
        Statement st(db, sql);
        QStringList out;
        while (st.step()) {
            QStringList cells;
            for (int i = 0; i < st.columnCount(); ++i)
                cells << st.text(i);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    Database db;
};

TEST_F(TemplateRows, CashBookCodesPeriodsAndFundSources)
{
    // Twenty-eight cash-book codes are live. The query for 16 to 22 has no expiry filter, so those
    // ids must be absent altogether and not merely expired.
    const QStringList bku = rows("select id_ref_bku, bku, kode_bku from ref_bku where expired_date is null "
                                 "order by id_ref_bku");
    EXPECT_EQ(bku.size(), 28);
    EXPECT_EQ(bku.first(), QStringLiteral("1|Saldo Awal|"));
    EXPECT_TRUE(bku.contains("15|Kas Keluar Non Tunai|BNU"));
    EXPECT_TRUE(bku.contains("34|Pengembalian Dana BOS|PTS"));
    EXPECT_TRUE(rows("select 1 from ref_bku where id_ref_bku in (16,17,18,19,20,21,22)").isEmpty());
    // The periods run from 81 to 92 with no gap, since there are twelve of them, and 88 is named
    // Agustus. The fund sources must be exactly the eight listed, in id order.
    EXPECT_EQ(rows("select min(id_periode), max(id_periode), count(*) from ref_periode"),
              QStringList{"81|92|12"});
    EXPECT_EQ(rows("select periode from ref_periode where id_periode=88"), QStringList{"Agustus"});
    EXPECT_EQ(rows("select id_ref_sumber_dana, nama_sumber_dana from ref_sumber_dana order by 1"),
              QStringList({"1|BOS Reguler", "3|BOS Daerah", "5|Lainnya", "11|BOS Afirmasi", "12|BOS Kinerja",
                           "33|SiLPA BOS Reguler", "34|SiLPA BOS Afirmasi", "35|SiLPA BOS Kinerja"}));
    EXPECT_EQ(rows("select kode from ref_sumber_dana where id_ref_sumber_dana=33"), QStringList{"4.3.1.33."});
}

TEST_F(TemplateRows, ReferenceTablesAreConsistent)
{
    // activity codes: three levels per form of education, parents within the same form
    EXPECT_EQ(rows("select distinct bentuk_pendidikan_id from ref_kode order by 1"),
              QStringList({"5", "6", "13", "15", "29"}));
    EXPECT_EQ(rows("select distinct id_level_kode from ref_kode order by 1"), QStringList({"1", "2", "3"}));
    // A parent that exists only under another form of education counts as missing. Every id must
    // be exactly 22 characters.
    EXPECT_EQ(rows("select count(*) from ref_kode k where parent_kode is not null and not exists "
                   "(select 1 from ref_kode p where p.id_ref_kode = k.parent_kode "
                   "and p.bentuk_pendidikan_id = k.bentuk_pendidikan_id)"),
              QStringList{"0"});
    EXPECT_EQ(rows("select count(*) from ref_kode where length(id_ref_kode) <> 22"), QStringList{"0"});
    // every tax kind of the spending entry has at least one account
    for (const char* flag : {"is_ppn", "is_pph21", "is_pph22", "is_pph23", "is_pph4", "is_sspd", "is_honor",
                             "is_buku"})
        EXPECT_NE(rows(QStringLiteral("select count(*) from ref_rekening where %1 = 1").arg(QLatin1String(flag))),
                  QStringList{"0"})
            << flag;
    // "like" with the block between two wildcards matches it anywhere in the account code, not
    // only as a prefix.
    for (const char* block : {"5.1.02", "5.2.02", "5.2.05"})
        EXPECT_NE(rows(QStringLiteral("select count(*) from ref_rekening where kode_rekening like '%1%'")
                           .arg(QLatin1String(block))),
                  QStringList{"0"})
            << block;
    // goods belong to existing accounts and their prices lie within their limits
    EXPECT_EQ(rows("select count(*) from ref_acuan_barang b where not exists "
                   "(select 1 from ref_rekening r where r.kode_rekening = b.kode_rekening) "
                   "or harga_barang < batas_bawah or harga_barang > batas_atas"),
              QStringList{"0"});
    // In the range check above, a comparison with a null bound is null, so a good without limits
    // never counts as out of range. This count keeps that check from passing on an empty table.
    EXPECT_NE(rows("select count(*) from ref_acuan_barang"), QStringList{"0"});
    EXPECT_EQ(rows("select distinct id_level_wilayah from mst_wilayah where id_level_wilayah > 0 order by 1"),
              QStringList({"1", "2", "3"}));
    // Only rows with a parent code are checked, and each parent must exist in the same table.
    EXPECT_EQ(rows("select count(*) from mst_wilayah w where mst_kode_wilayah is not null and not exists "
                   "(select 1 from mst_wilayah p where p.kode_wilayah = w.mst_kode_wilayah)"),
              QStringList{"0"});
}

} // namespace
