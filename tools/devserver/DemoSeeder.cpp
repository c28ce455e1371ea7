/*
 * Fills an empty development store with demo data. seed() returns false when any school exists.
 * Otherwise, inside one transaction, it reads devserver/demo.json from the install folder, copies
 * reference tables from the installation's app.db, and adds transfer accounts when that table is
 * still empty. It then stores the global config, every school with its years, ceilings, transfers
 * and staff, and finally the report and query templates. Seed values go through bindJson so SQLite
 * keeps their JSON types. Years the seed does not list are copied from a neighbouring listed year,
 * with the transfer dates moved into the new year.
 */
#include "DemoSeeder.h"

#include "DevStore.h"
#include "ReportFiles.h"
#include "ServerIds.h"
#include "core/AppPaths.h"
#include "core/TolipError.h"
#include "db/Statement.h"
#include "db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <map>
#include <nlohmann/json.hpp>

namespace {

using SeedJson = nlohmann::json;

// Fixed timestamp written as create_date and last_update of the seeded schools and staff.
const char* const SeedTime = "2023-01-02 08:00:00";

// A missing or null key gives an empty QString. A value that is not a string makes
// get<std::string> throw a JSON exception.
QString text(const SeedJson& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? QString() : QString::fromStdString(it->get<std::string>());
}

// Binds a seed value as SQLite keeps it: numbers as numbers, texts as texts, null as NULL.
void bindJson(Statement& st, int index, const SeedJson& value)
{
    // Integers bind as 64-bit and other numbers as double. Booleans, arrays and objects bind as
    // their JSON text, so true becomes "true".
    if (value.is_null())
        st.bindNull(index);
    else if (value.is_number_integer())
        st.bind(index, static_cast<qint64>(value.get<long long>()));
    else if (value.is_number())
        st.bind(index, value.get<double>());
    else if (value.is_string())
        st.bind(index, QString::fromStdString(value.get<std::string>()));
    else
        st.bind(index, QString::fromStdString(value.dump()));
}

SeedJson readSeed(const QString& path)
{
    QFile file(path);
    // An unreadable file and invalid JSON both end in a TolipError naming the path.
    if (!file.open(QIODevice::ReadOnly))
        throw TolipError(QStringLiteral("cannot read the demo seed %1").arg(path));
    try {
        return SeedJson::parse(file.readAll().toStdString());
    } catch (const SeedJson::exception& e) {
        throw TolipError(QStringLiteral("the demo seed %1 is not JSON: %2").arg(path, QString::fromUtf8(e.what())));
    }
}

void seedConfig(DevStore& store, const SeedJson& config, const QString& npsn)
{
    // Only the "utils" and "sekolah" objects are read, and each key is stored under its scope for
    // the given npsn. The global config passes an empty npsn. Every value must be a string, or
    // get<std::string> throws.
    for (const char* scope : {"utils", "sekolah"}) {
        if (!config.contains(scope))
            continue;
        for (auto it = config[scope].begin(); it != config[scope].end(); ++it)
            store.setConfig(QLatin1String(scope), npsn, QString::fromStdString(it.key()),
                            QString::fromStdString(it.value().get<std::string>()));
    }
}

// The first year the demo schools carry; the last is next year by the clock, as for the program.
constexpr int FirstDemoYear = 2019;

// Moves every "yyyy-..." date text of a seed value into another year.
void moveDates(SeedJson& value, int year)
{
    // Matches texts that begin with yyyy-mm-dd. Whatever follows the first ten characters, such as
    // a time, is kept unchanged.
    static const QRegularExpression date(QStringLiteral(R"(\A\d{4}-\d{2}-\d{2})"));
    if (value.is_object() || value.is_array()) {
        for (SeedJson& child : value)
            moveDates(child, year);
    } else if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>());
        if (date.match(text).hasMatch()) {
            QDate d = QDate::fromString(text.left(10), Qt::ISODate);
            // The day is clamped to the length of the target month, so "2020-02-29" moved to 2021
            // becomes "2021-02-28".
            d = QDate(year, d.month(), std::min(d.day(), QDate(year, d.month(), 1).daysInMonth()));
            value = (d.toString(Qt::ISODate) + text.mid(10)).toStdString();
        }
    }
}

// The budget years of a school: those the seed names, and every other year from 2019 to next year made from
// the seed's newest year before it (or its oldest one), with the dates of its transfers moved into that year.
std::map<int, SeedJson> schoolYears(const SeedJson& s)
{
    // A later seed entry with the same tahun replaces an earlier one.
    std::map<int, SeedJson> years;
    for (const SeedJson& y : s.at("years"))
        years[y.at("tahun").get<int>()] = y;
    // A school with no listed years gets none. Otherwise every year from FirstDemoYear to
    // AppPaths::lastYear() gets an entry.
    if (years.empty())
        return years;
    const std::map<int, SeedJson> listed = years;
    const int last = AppPaths::lastYear();
    for (int year = FirstDemoYear; year <= last; ++year) {
        if (listed.count(year))
            continue;
        // upper_bound finds the first listed year after this one. Stepping back gives the newest
        // listed year before it, and when none is earlier the oldest listed year stays. With 2021
        // and 2023 listed, 2019, 2020 and 2022 copy 2021, and 2024 copies 2023.
        auto from = listed.upper_bound(year);
        if (from != listed.begin())
            --from;
        SeedJson y = from->second;
        y["tahun"] = year;
        // Only the dates inside salur move; pagu and the other values are copied unchanged.
        if (y.contains("salur"))
            moveDates(y["salur"], year);
        years[year] = std::move(y);
    }
    return years;
}

void seedSchool(DevStore& store, const SeedJson& s)
{
    Database& db = store.db();
    const QString npsn = text(s, "npsn");
    const QString sekolahId = ServerIds::canonical(text(s, "sekolah_id"));
    // sekolah_id must canonicalise as a GUID. The school is later written as its own updater_id.
    if (npsn.isEmpty() || sekolahId.isEmpty())
        throw TolipError(QStringLiteral("a demo school needs \"npsn\" and a GUID \"sekolah_id\""));
    static const char* const columns[] = {
        "nama",    "kode_wilayah", "alamat",     "status_sekolah", "bentuk_pendidikan_id",
        "telepon", "kepsek",       "nip_kepsek", "telepon_kepsek", "email_kepsek",
        "tu",      "nip_tu",       "telepon_tu", "email_tu"};
    QStringList names{QStringLiteral("sekolah_id"), QStringLiteral("npsn")};
    for (const char* c : columns)
        names << QLatin1String(c);
    names << QStringLiteral("create_date") << QStringLiteral("last_update") << QStringLiteral("updater_id");
    // The placeholders match the columns one for one: two ids, fourteen seed columns and three
    // audit columns, 19 in all. The binding below therefore ends at index 19.
    Statement school(db, QStringLiteral("insert into sekolah (%1) values (%2)")
                             .arg(names.join(QLatin1Char(',')),
                                  QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','))));
    school.bind(1, sekolahId).bind(2, npsn);
    int i = 3;
    for (const char* c : columns)
        bindJson(school, i++, s.value(c, SeedJson()));
    school.bind(i, SeedTime).bind(i + 1, SeedTime).bind(i + 2, sekolahId).execute();

    // The statements are prepared once, outside the year loop, and run once for each row.
    Statement year(db, QStringLiteral("insert into sekolah_tahun (npsn, tahun, jumlah_siswa) values (?, ?, ?)"));
    Statement pagu(db, QStringLiteral("insert into pagu (npsn, tahun, id_sumber_dana, revisi_ke, volume, jumlah) "
                                      "values (?, ?, ?, ?, ?, ?)"));
    Statement salur(db, QStringLiteral("insert into salur (npsn, tahun, body) values (?, ?, ?)"));
    Statement ptk(db, QStringLiteral("insert into ptk (sekolah_id, ptk_id, tahun_ajaran_id, nama, jenis_kelamin, "
                                     "masa_kerja_tahun, masa_kerja_bulan, nuptk, jenis_ptk_tolip, pernah_serfikasi, "
                                     "is_cut_off, soft_delete, create_date, last_update) "
                                     "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const auto& [tahun, y] : schoolYears(s)) {
        year.bind(1, npsn).bind(2, tahun).bind(3, y.value("jumlah_siswa", 0)).execute();
        for (const SeedJson& p : y.value("pagu", SeedJson::array())) {
            pagu.bind(1, npsn).bind(2, tahun).bind(3, p.at("id_sumber_dana").get<int>());
            // revisi_ke and volume default to 0. id_sumber_dana and jumlah must be present, or
            // at() throws.
            pagu.bind(4, p.value("revisi_ke", 0)).bind(5, p.value("volume", 0));
            bindJson(pagu, 6, p.at("jumlah"));
            pagu.execute();
        }
        if (y.contains("salur"))
            salur.bind(1, npsn).bind(2, tahun).bind(3, QString::fromStdString(y["salur"].dump())).execute();
        // The staff list is kept per school year (tahun_ajaran_id), as the program stores it.
        for (const SeedJson& p : s.value("ptk", SeedJson::array())) {
            const QString name = text(p, "nama");
            // ptk_id is a name-based id built from the npsn and the staff name, so the same person
            // gets the same ptk_id in every year.
            ptk.bind(1, sekolahId).bind(2, ServerIds::nameBased(QStringLiteral("ptk:%1:%2").arg(npsn, name)));
            ptk.bind(3, tahun).bind(4, name).bind(5, text(p, "jenis_kelamin"));
            ptk.bind(6, p.value("masa_kerja_tahun", 0)).bind(7, p.value("masa_kerja_bulan", 0));
            bindJson(ptk, 8, p.value("nuptk", SeedJson()));
            ptk.bind(9, p.at("jenis_ptk_tolip").get<int>()).bind(10, p.value("pernah_serfikasi", 0));
            ptk.bind(11, p.value("is_cut_off", 0)).bind(12, p.value("soft_delete", 0));
            ptk.bind(13, SeedTime).bind(14, SeedTime).execute();
        }
    }
    // The school's own config is stored under its npsn, after its rows.
    seedConfig(store, s.value("config", SeedJson::object()), npsn);
}

} // namespace

DemoSeeder::DemoSeeder(DevStore& store, QString installFolder, QString dbKey)
    : m_store(store), m_installFolder(QDir(installFolder).absolutePath() + QLatin1Char('/')), m_dbKey(std::move(dbKey))
{
}

bool DemoSeeder::seed()
{
    // A store that already has any school is left as it is.
    if (!m_store.schools().isEmpty())
        return false;
    const SeedJson seed = readSeed(m_installFolder + QStringLiteral("devserver/demo.json"));
    Database& db = m_store.db();
    Transaction tx(db);
    // Reference tables are copied first, including ref_rekening_transfer. The seed's transfer
    // accounts are inserted only when that copy left the table empty.
    copyTemplateTables();
    if (seed.contains("ref_rekening_transfer")) {
        Statement count(db, QStringLiteral("select count(*) from ref_rekening_transfer"));
        if (count.step() && count.integer(0) == 0) {
            Statement st(db, QStringLiteral("insert into ref_rekening_transfer (kode_rekening_old, rekening_old, "
                                            "kode_rekening_new, rekening_new, create_date, last_update) "
                                            "values (?, ?, ?, ?, ?, ?)"));
            for (const SeedJson& r : seed["ref_rekening_transfer"]) {
                st.bind(1, text(r, "kode_rekening_old")).bind(2, text(r, "rekening_old"));
                st.bind(3, text(r, "kode_rekening_new")).bind(4, text(r, "rekening_new"));
                st.bind(5, QStringLiteral("2021-01-04 00:00:00")).bind(6, QStringLiteral("2021-01-04 00:00:00"));
                st.execute();
            }
        }
    }
    // An empty npsn stores the global config.
    seedConfig(m_store, seed.value("config", SeedJson::object()), QString());
    for (const SeedJson& school : seed.at("schools"))
        seedSchool(m_store, school);
    seedReports();
    tx.commit();
    return true;
}

void DemoSeeder::copyTemplateTables()
{
    Database source;
    source.open(m_installFolder + QStringLiteral("app.db"), m_dbKey, true);
    Database& target = m_store.db();
    for (const char* name : {"mst_wilayah", "ref_kode", "ref_rekening", "ref_acuan_barang", "ref_rekening_transfer"}) {
        const QString table = QLatin1String(name);
        Statement create(source, QStringLiteral("select sql from sqlite_master where type = 'table' and name = ?"));
        create.bind(1, table);
        if (!create.step())
            throw TolipError(QStringLiteral("the template database has no table %1").arg(table));
        // A missing table is created from app.db's own CREATE statement. An existing table keeps
        // its schema but loses all its rows, and then receives the source's columns in source
        // order.
        if (!target.tableExists(table))
            target.exec(create.text(0));
        target.exec(QStringLiteral("delete from %1").arg(table));
        const QStringList columns = source.tableColumns(table);
        Statement read(source, QStringLiteral("select %1 from %2").arg(columns.join(QLatin1Char(',')), table));
        Statement write(target, QStringLiteral("insert into %1 (%2) values (%3)")
                                    .arg(table, columns.join(QLatin1Char(',')),
                                         QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))));
        while (read.step()) {
            for (int c = 0; c < columns.size(); ++c)
                write.bindColumnOf(c + 1, read, c);
            write.execute();
        }
    }
}

void DemoSeeder::seedReports()
{
    ReportFiles files(m_store);
    // Later folders win: the installation's own templates replace the placeholders of the same name.
    const QList<std::pair<QString, QStringList>> folders = {
        {QStringLiteral("devserver/reports"), {QStringLiteral("*")}},
        {QStringLiteral("report"), {QStringLiteral("*.fr3")}},
        {QStringLiteral("query"), {QStringLiteral("*.sql")}},
    };
    for (const auto& [folder, patterns] : folders) {
        QDir dir(m_installFolder + folder);
        // Files are read in name order within each folder. Names that ReportFiles refuses and
        // files that fail to open are skipped without error.
        for (const QFileInfo& info : dir.entryInfoList(patterns, QDir::Files, QDir::Name)) {
            QFile file(info.absoluteFilePath());
            if (!ReportFiles::isValidName(info.fileName()) || !file.open(QIODevice::ReadOnly))
                continue;
            files.put(info.fileName(), file.readAll());
        }
    }
}
