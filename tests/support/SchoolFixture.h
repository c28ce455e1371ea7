#pragma once

#include <QString>

class Database;

// The id of the fixture school's user, who writes the rows of the services a test runs.
inline const QString FixtureUserId = QStringLiteral("PenggunaAAAAAAAAAAAAAA");
// The fixture school is a primary school (SD, bentuk_pendidikan_id 5), the form the template's references are for.
inline constexpr unsigned SdBentukPendidikan = 5;

// A small school as the first configuration leaves it in a year file: one school, one user with a
// role of this program, persons in charge, and the configuration rows.
struct SchoolFixture
{
    QString sekolahId = QStringLiteral("SekolahAAAAAAAAAAAAAAA");
    QString npsn = QStringLiteral("20301234");
    QString nama = QStringLiteral("SD Negeri 1 Contoh");
    QString email = QStringLiteral("bendahara@sekolah.sch.id");
    QString password = QStringLiteral("rahasia");
    QString penggunaId = FixtureUserId;
    QString roleAppId = QStringLiteral("Qx7Lm2Pv9Rt4Wz1Kb8Nd3F");
    QString roleId = QStringLiteral("vMAH-nqtp1gwqVEtR3KIaw"); // "Bendahara" of the template
    bool active = true;
    QString yearText = QStringLiteral("2022");

    // Writes the rows into an open year file (committed).
    void writeTo(Database& db) const;
};

// Copies the build's template to path (a fresh, empty year file).
void copyTemplateTo(const QString& path);
// A fresh year file at path holding the school.
void makeSchoolFile(const QString& path, const SchoolFixture& school);
// The school's year file of that year ("DUMAClient" + year + ".db") in folder; returns its path.
QString makeSchoolYearFile(const QString& folder, int year, SchoolFixture school = SchoolFixture());
