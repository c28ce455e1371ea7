/*
 * Keeps the dev server's state in one SQLite file inside the data folder: the constructor creates
 * the folder, opens the file without a key and adds any missing tables. Small key-value settings
 * live in the meta table, and the release announcement is read and written there as three keys.
 * Configuration values merge rows with an empty NPSN with a school's own rows. School lookups
 * share one column list and one row reader. Each query prepares its own statement on the single
 * shared connection, so callers serialise their use through the store's mutex.
 */
#include "DevStore.h"

#include "UploadDocument.h"
#include "core/TolipError.h"
#include "db/Statement.h"
#include "db/Transaction.h"

#include <QDir>

namespace {

// Every statement uses IF NOT EXISTS, so opening a data folder that already holds a store keeps
// its rows and only adds missing tables or indexes. fault.status and fault.remaining allow NULL so
// that their readers can tell an unset value from zero.
const char* const Schema = R"sql(
CREATE TABLE IF NOT EXISTS meta (name TEXT PRIMARY KEY, value TEXT);
CREATE TABLE IF NOT EXISTS sekolah (
    sekolah_id TEXT PRIMARY KEY, npsn TEXT NOT NULL UNIQUE, nama TEXT NOT NULL, kode_wilayah TEXT, alamat TEXT,
    status_sekolah INTEGER, bentuk_pendidikan_id INTEGER NOT NULL, telepon TEXT,
    kepsek TEXT, nip_kepsek TEXT, telepon_kepsek TEXT, email_kepsek TEXT,
    tu TEXT, nip_tu TEXT, telepon_tu TEXT, email_tu TEXT,
    create_date TEXT NOT NULL, last_update TEXT NOT NULL, updater_id TEXT);
CREATE TABLE IF NOT EXISTS sekolah_tahun (
    npsn TEXT NOT NULL, tahun INTEGER NOT NULL, jumlah_siswa INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (npsn, tahun));
CREATE TABLE IF NOT EXISTS sekolah_akun (npsn TEXT PRIMARY KEY, password_hash TEXT NOT NULL, set_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS ptk (
    sekolah_id TEXT NOT NULL, ptk_id TEXT NOT NULL, tahun_ajaran_id INTEGER NOT NULL, nama TEXT NOT NULL,
    jenis_kelamin TEXT NOT NULL, masa_kerja_tahun INTEGER NOT NULL, masa_kerja_bulan INTEGER NOT NULL, nuptk TEXT,
    jenis_ptk_tolip INTEGER NOT NULL, pernah_serfikasi INTEGER NOT NULL, is_cut_off INTEGER NOT NULL,
    soft_delete INTEGER NOT NULL, create_date TEXT NOT NULL, last_update TEXT NOT NULL,
    PRIMARY KEY (sekolah_id, ptk_id, tahun_ajaran_id));
CREATE TABLE IF NOT EXISTS config_value (
    scope TEXT NOT NULL, npsn TEXT NOT NULL, varname TEXT NOT NULL, varvalue TEXT, PRIMARY KEY (scope, npsn, varname));
CREATE TABLE IF NOT EXISTS pagu (
    npsn TEXT NOT NULL, tahun INTEGER NOT NULL, id_sumber_dana INTEGER NOT NULL, revisi_ke INTEGER NOT NULL,
    volume INTEGER NOT NULL, jumlah NUMERIC NOT NULL, PRIMARY KEY (npsn, tahun, id_sumber_dana, revisi_ke));
CREATE TABLE IF NOT EXISTS salur (npsn TEXT NOT NULL, tahun INTEGER NOT NULL, body TEXT NOT NULL,
    PRIMARY KEY (npsn, tahun));
CREATE TABLE IF NOT EXISTS pengguna (
    pengguna_id TEXT PRIMARY KEY, npsn TEXT NOT NULL, email TEXT NOT NULL, nama TEXT, telepon TEXT, password TEXT,
    instansi_pengguna_id TEXT NOT NULL, userrole_id TEXT NOT NULL, is_aktif INTEGER NOT NULL,
    create_date TEXT NOT NULL, last_update TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS pengguna_npsn ON pengguna (npsn);
CREATE TABLE IF NOT EXISTS reset_request (
    id INTEGER PRIMARY KEY AUTOINCREMENT, npsn TEXT NOT NULL, pengguna_id TEXT NOT NULL, email TEXT NOT NULL,
    nama TEXT, create_date TEXT NOT NULL, status INTEGER NOT NULL DEFAULT 0, password TEXT, decided_at TEXT);
CREATE TABLE IF NOT EXISTS pengajuan (
    npsn TEXT NOT NULL, tahun INTEGER NOT NULL, id_anggaran TEXT NOT NULL, tanggal_pengajuan TEXT NOT NULL,
    status INTEGER NOT NULL DEFAULT 0, alasan_penolakan TEXT, tanggal_pengesahan TEXT,
    PRIMARY KEY (npsn, tahun, id_anggaran));
CREATE TABLE IF NOT EXISTS hapus_bku (
    approval_id TEXT PRIMARY KEY, npsn TEXT NOT NULL, tahun INTEGER NOT NULL, id_sumber_dana INTEGER NOT NULL,
    bulan_hapus TEXT NOT NULL, alasan_hapus TEXT NOT NULL, status_code INTEGER NOT NULL DEFAULT 0, message TEXT,
    create_date TEXT NOT NULL, decided_at TEXT);
CREATE TABLE IF NOT EXISTS sync_session (
    session_id TEXT PRIMARY KEY, token_hash TEXT NOT NULL, npsn TEXT NOT NULL, tahun INTEGER NOT NULL,
    type_session INTEGER NOT NULL, pengguna_id TEXT NOT NULL, time_local TEXT NOT NULL, versi TEXT NOT NULL,
    opened_at TEXT NOT NULL, final_rapbs_at TEXT, final_bku_at TEXT, closed_at TEXT);
CREATE TABLE IF NOT EXISTS token (
    token_hash TEXT PRIMARY KEY, kind INTEGER NOT NULL, account TEXT NOT NULL, npsn TEXT, tahun INTEGER,
    expires_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS report_file (
    filename TEXT PRIMARY KEY, content BLOB NOT NULL, md5 TEXT NOT NULL, last_update TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS fault (
    path TEXT PRIMARY KEY, delay_ms INTEGER NOT NULL DEFAULT 0, drop_connection INTEGER NOT NULL DEFAULT 0,
    status INTEGER, body TEXT, remaining INTEGER);
CREATE TABLE IF NOT EXISTS tracker_event (
    id TEXT PRIMARY KEY, received_at TEXT NOT NULL, event_name TEXT NOT NULL, data TEXT NOT NULL);
)sql";

// Column indexes follow the order of SchoolColumns (sekolah_id, npsn, nama, bentuk_pendidikan_id,
// kode_wilayah); changing that select list means changing these indexes too.
SchoolRecord readSchool(const Statement& st)
{
    return SchoolRecord{st.text(0), st.text(1), st.text(2), st.integer(3), st.text(4)};
}

// Keys of the meta table under which setRelease stores, and release reads, the announced release.
const char* const ReleaseVersionKey = "release_version";
const char* const ReleaseUrlKey = "release_url";
const char* const ReleaseNotesKey = "release_notes";

// The trailing space lets callers append a where or order by clause directly.
const char* const SchoolColumns = "select sekolah_id, npsn, nama, bentuk_pendidikan_id, kode_wilayah from sekolah ";

} // namespace

// The folder is made absolute and given a trailing slash, so that file names such as fileName()
// and the request log's can be appended directly.
DevStore::DevStore(const QString& folder) : m_folder(QDir(folder).absolutePath() + QLatin1Char('/'))
{
    // mkpath also succeeds when the folder already exists, so only a folder that cannot be created
    // throws.
    if (!QDir().mkpath(m_folder))
        throw TolipError(QStringLiteral("cannot create the data folder %1").arg(m_folder));
    // An empty key keeps the store a plain SQLite file that any SQLite tool can inspect.
    m_db.open(m_folder + fileName(), QString());
    createSchema();
}

void DevStore::createSchema()
{
    // One transaction covers both the schema and the upload tables, which are committed together
    // after both have run.
    Transaction tx(m_db);
    m_db.exec(QString::fromUtf8(Schema));
    UploadDocument::createTables(m_db);
    tx.commit();
}

QString DevStore::meta(const QString& name) const
{
    Statement st(m_db, QStringLiteral("select value from meta where name = ?"));
    st.bind(1, name);
    // A name that was never set gives an empty string, the same as a stored empty value.
    return st.step() ? st.text(0) : QString();
}

void DevStore::setMeta(const QString& name, const QString& value)
{
    // insert or replace keys on the primary key name, so setting a name twice keeps only the
    // latest value.
    Statement st(m_db, QStringLiteral("insert or replace into meta (name, value) values (?, ?)"));
    st.bind(1, name).bind(2, value).execute();
}

DevStore::Release DevStore::release() const
{
    // Three separate meta rows; any key that was never set yields an empty field.
    return {meta(QLatin1String(ReleaseVersionKey)), meta(QLatin1String(ReleaseUrlKey)),
            meta(QLatin1String(ReleaseNotesKey))};
}

void DevStore::setRelease(const Release& release)
{
    // Url and notes belong to their version: a new release or none drops the old ones.
    const bool set = !release.version.isEmpty();
    // The transaction makes the three keys change together, so a reader does not see a new version
    // paired with the previous URL or notes.
    Transaction tx(m_db);
    setMeta(QLatin1String(ReleaseVersionKey), release.version);
    // Example: an empty version with a URL given stores three empty values.
    setMeta(QLatin1String(ReleaseUrlKey), set ? release.url : QString());
    setMeta(QLatin1String(ReleaseNotesKey), set ? release.notes : QString());
    tx.commit();
}

std::vector<std::pair<QString, QString>> DevStore::configValues(const QString& scope, const QString& npsn) const
{
    // The school's own row sorts after the default of the same name and replaces it.
    Statement st(m_db, QStringLiteral("select varname, varvalue from config_value where scope = ? and npsn in ('', ?) "
                                      "order by varname, npsn"));
    st.bind(1, scope).bind(2, npsn);
    std::vector<std::pair<QString, QString>> values;
    while (st.step()) {
        // Rows come sorted by name, then by NPSN, so a name's default and the school's own row are
        // adjacent. Given the default ("a", "1") followed by this NPSN's ("a", "2"), the second
        // overwrites the first and the list holds ("a", "2"). Each name appears once, in name
        // order.
        if (!values.empty() && values.back().first == st.text(0))
            values.back().second = st.text(1);
        else
            values.emplace_back(st.text(0), st.text(1));
    }
    return values;
}

QString DevStore::configValue(const QString& scope, const QString& npsn, const QString& name) const
{
    // A linear scan over the merged list, so the school's own value wins here too; an unknown name
    // gives an empty string, which cannot be told from a stored empty value.
    for (const auto& [key, value] : configValues(scope, npsn)) {
        if (key == name)
            return value;
    }
    return QString();
}

void DevStore::setConfig(const QString& scope, const QString& npsn, const QString& name, const QString& value)
{
    Statement st(m_db, QStringLiteral("insert or replace into config_value (scope, npsn, varname, varvalue) "
                                      "values (?, ?, ?, ?)"));
    // An empty npsn stores the default that holds for every school.
    st.bind(1, scope).bind(2, npsn).bind(3, name).bind(4, value).execute();
}

bool DevStore::unsetConfig(const QString& scope, const QString& npsn, const QString& name)
{
    // Only the row matching exactly this scope, NPSN and name is removed; removing a school's own
    // value lets the default with an empty NPSN show again.
    Statement st(m_db, QStringLiteral("delete from config_value where scope = ? and npsn = ? and varname = ?"));
    st.bind(1, scope).bind(2, npsn).bind(3, name).execute();
    // changes() counts the rows of this delete, so false means no such row existed.
    return m_db.changes() > 0;
}

std::optional<SchoolRecord> DevStore::schoolByNpsn(const QString& npsn) const
{
    Statement st(m_db, QString::fromLatin1(SchoolColumns) + QStringLiteral("where npsn = ?"));
    st.bind(1, npsn);
    // npsn is UNIQUE in the schema, so at most one row matches.
    if (!st.step())
        return std::nullopt;
    return readSchool(st);
}

QList<SchoolRecord> DevStore::schools() const
{
    // Ordered by NPSN for a stable listing; an empty list when no school exists.
    Statement st(m_db, QString::fromLatin1(SchoolColumns) + QStringLiteral("order by npsn"));
    QList<SchoolRecord> list;
    while (st.step())
        list << readSchool(st);
    return list;
}

QList<int> DevStore::schoolYears(const QString& npsn) const
{
    // Years come in ascending order; an NPSN without rows, including an unknown one, gives an
    // empty list.
    Statement st(m_db, QStringLiteral("select tahun from sekolah_tahun where npsn = ? order by tahun"));
    st.bind(1, npsn);
    QList<int> years;
    while (st.step())
        years << st.integer(0);
    return years;
}
