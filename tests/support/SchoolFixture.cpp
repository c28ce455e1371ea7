/*
 * Builds year files for tests by copying the installation's app.db template to a path, opening it
 * with the deployment key, and writing one school's rows. makeSchoolYearFile names the file after
 * the year and sets yearText first, so tahun_anggaran and tahun_aktif match the file name. All
 * rows go in through one transaction that writeTo commits at the end.
 */
#include "SchoolFixture.h"

#include "TestSupport.h"
#include "core/Ids.h"
#include "db/Database.h"
#include "db/Statement.h"

#include <QFile>

void SchoolFixture::writeTo(Database& db) const
{
    db.begin();
    const QString ts = QStringLiteral("2022-01-05 10:00:00");
    // "insert or replace" overwrites any configuration keys the template already holds instead of
    // adding a second row. The one statement is rebound and run again for each pair.
    Statement cfg(db, QStringLiteral("insert or replace into app_config (varName, varValue) values (?1, ?2)"));
    const QList<QPair<QString, QString>> config = {
        {QStringLiteral("active"), active ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("sekolah_id"), sekolahId},
        {QStringLiteral("tahun_anggaran"), yearText},
        {QStringLiteral("tahun_aktif"), yearText},
    };
    for (const auto& [k, v] : config) {
        cfg.bind(1, k).bind(2, v);
        cfg.execute();
    }
    Statement p(db, QStringLiteral("insert into pengguna (pengguna_id, nama, email, password, jenis_kelamin, "
                                   "soft_delete, create_date, last_update, updater_id) "
                                   "values (?1, 'Bendahara', ?2, ?3, 'L', 0, ?4, ?4, ?5)"));
    // The password is stored as Md5Hex of the plain text. ts fills both create and last-update
    // dates through the repeated ?4, and the school id is the updater.
    p.bind(1, penggunaId).bind(2, email).bind(3, Md5Hex(password)).bind(4, ts).bind(5, sekolahId);
    p.execute();
    Statement i(db, QStringLiteral("insert into instansi (instansi_id, nama, npsn, create_date, last_update) "
                                   "values (?1, ?2, ?3, ?4, ?4)"));
    i.bind(1, sekolahId).bind(2, nama).bind(3, npsn).bind(4, ts);
    i.execute();
    Statement ip(db, QStringLiteral("insert into instansi_pengguna (instansi_pengguna_id, pengguna_id, instansi_id, "
                                    "soft_delete, create_date, last_update) values (?1, ?2, ?3, 0, ?4, ?4)"));
    // This fixed id must match the literal in the user_role insert below, which links the role to
    // this same user–school pair.
    ip.bind(1, QStringLiteral("InstPengAAAAAAAAAAAAAA")).bind(2, penggunaId).bind(3, sekolahId).bind(4, ts);
    ip.execute();
    // The template ships the roles of this program; a role of another application is added here.
    if (roleAppId != QLatin1String("Qx7Lm2Pv9Rt4Wz1Kb8Nd3F")) {
        Statement r(db, QStringLiteral("insert into role (role_id, app_id, nama, create_date, last_update) "
                                       "values (?3, ?1, 'Lain', ?2, ?2)"));
        // roleId becomes the new role's id, so the user_role row below points at it.
        r.bind(1, roleAppId).bind(2, ts).bind(3, roleId);
        r.execute();
    }
    Statement ur(db, QStringLiteral("insert into user_role (userrole_id, instansi_pengguna_id, role_id, soft_delete, "
                                    "create_date, last_update) values ('UserRoleAAAAAAAAAAAAAA', "
                                    "'InstPengAAAAAAAAAAAAAA', ?2, 0, ?1, ?1)"));
    ur.bind(1, ts).bind(2, roleId);
    ur.execute();
    Statement s(db, QStringLiteral("insert into mst_sekolah (sekolah_id, npsn, nama, bentuk_pendidikan_id, "
                                   "create_date, last_update) values (?1, ?2, ?3, 5, ?4, ?4)"));
    s.bind(1, sekolahId).bind(2, npsn).bind(3, nama).bind(4, ts);
    s.execute();
    // The person-in-charge period is fixed to 2022, whatever yearText says.
    Statement pj(db, QStringLiteral("insert into sekolah_penjab (id_penjab, sekolah_id, tanggal_mulai, "
                                    "tanggal_selesai, ks, bendahara, create_date, last_update, updater_id) "
                                    "values ('PenjabAAAAAAAAAAAAAAAA', ?1, '2022-01-01', '2022-12-31', "
                                    "'Kepala Sekolah', 'Bendahara', ?2, ?2, ?1)"));
    pj.bind(1, sekolahId).bind(2, ts);
    pj.execute();
    db.commit();
}

void copyTemplateTo(const QString& path)
{
    // If the template cannot be read, readFileBytes returns nothing and the result is an empty
    // file.
    QFile::remove(path);
    writeTextFile(path, readFileBytes(TolipTest::installDir() + QStringLiteral("app.db")));
}

void makeSchoolFile(const QString& path, const SchoolFixture& school)
{
    copyTemplateTo(path);
    Database db;
    db.open(path, TolipTest::dbKey(), true);
    school.writeTo(db);
}

QString makeSchoolYearFile(const QString& folder, int year, SchoolFixture school)
{
    // The school is taken by value, so setting the year leaves the caller's copy unchanged. Folder
    // must end in a separator: "/tmp/a/" with 2023 gives "/tmp/a/DUMAClient2023.db".
    school.yearText = QString::number(year);
    const QString path = folder + QStringLiteral("DUMAClient%1.db").arg(year);
    makeSchoolFile(path, school);
    return path;
}
