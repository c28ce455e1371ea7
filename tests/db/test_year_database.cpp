/*
 * Checks how YearDatabase makes, finds and opens the year files kept in home(), one file per
 * budget year. A new file takes its school identity from the newest older file that opens and is
 * configured; files that cannot be read or are empty are skipped and logged. The file is built
 * under a temporary name, so a failed build leaves nothing. Leftovers of an interrupted build are
 * removed, file modes are narrowed to the owner, and a file with many free pages is compacted.
 * Results are read back through valueIn on a separate connection, so they do not depend on what
 * dm.Con1 has open.
 */
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "db/IntegrityCheck.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "db/UpgradeLedgerScan.h"
#include "db/YearDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace {

class YearFileTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        // The vacuum flag is static and outlives any one YearDatabase, so it is reset here to give
        // each test the same starting state for compaction.
        YearDatabase::resetVacuumFlag();
    }
    // For example, file(2023) is home() followed by "DUMAClient2023.db".
    QString file(int year) { return home() + QStringLiteral("DUMAClient%1.db").arg(year); }
    QString one(Database& db, const QString& sql)
    {
        Statement st(db, sql);
        return st.step() ? st.text(0) : QStringLiteral("<none>");
    }
    // Opens a year file on its own connection and reads one value.
    QString valueIn(const QString& path, const QString& sql)
    {
        Database db;
        // The Database is destroyed when valueIn returns, so every read opens and closes its own
        // connection.
        db.open(path, dbKey(), true);
        return one(db, sql);
    }
    // Files are active by default; the search test passes false to make a file that counts as not
    // configured.
    SchoolFixture schoolNamed(const QString& name, bool active = true)
    {
        SchoolFixture s;
        s.nama = name;
        s.active = active;
        return s;
    }
    TDM dm;
};

TEST_F(YearFileTest, NewFileTakesTheIdentityOfTheNewestOlderFile)
{
    makeSchoolFile(file(2021), schoolNamed("Sekolah 2021"));
    makeSchoolFile(file(2022), schoolNamed("Sekolah 2022"));
    {
        Database db;
        db.open(file(2022), dbKey(), true);
        // The 2022 file is left with a single item row that neither the 2021 file nor the template
        // has, so its presence in 2023 shows which file was copied.
        db.exec("delete from ref_acuan_barang; insert into ref_acuan_barang (id_barang, kode_rekening, nama_barang, "
                "create_date, last_update) values ('ONLY-2022', '5.1.02.01.01.0024', 'Barang 2022', '2022-01-01', "
                "'2022-01-01')");
    }
    YearDatabase years(dm);
    // True means a file was made; the second call further down returns false because the 2023 file
    // already exists.
    EXPECT_TRUE(years.PrepareYearDatabase(2023));
    EXPECT_EQ(years.fileDBBefore(), QStringLiteral("DUMAClient2022.db"));
    // After preparing, Con1 is closed, and the ".new" file is gone because the finished build took
    // the year's name.
    EXPECT_FALSE(dm.Con1.isOpen());
    EXPECT_FALSE(QFileInfo::exists(file(2023) + ".new"));

    EXPECT_EQ(valueIn(file(2023), "select nama from mst_sekolah"), QStringLiteral("Sekolah 2022"));
    // The copy made when a year file is prepared keeps the sekolah_penjab row; the search copy
    // made at start-up, tested further down, does not.
    EXPECT_EQ(valueIn(file(2023), "select count(*) from sekolah_penjab"), QStringLiteral("1"));
    EXPECT_EQ(valueIn(file(2023), "select group_concat(id_barang) from ref_acuan_barang"), QStringLiteral("ONLY-2022"));
    EXPECT_EQ(valueIn(file(2023), "select varValue from app_config where varName='tahun_anggaran'"),
              QStringLiteral("2023"));
    EXPECT_EQ(valueIn(file(2023), "select varValue from app_config where varName='tahun_aktif'"),
              QStringLiteral("2023"));
    // The identity is copied, but the year values are rewritten to 2023 and the file is marked
    // active.
    EXPECT_EQ(valueIn(file(2023), "select varValue from app_config where varName='active'"), QStringLiteral("1"));

    // an existing file is left alone
    EXPECT_FALSE(years.PrepareYearDatabase(2023));
    const auto connected = years.ConnectYearDatabase(2023, true);
    EXPECT_TRUE(connected.configured);
    EXPECT_FALSE(connected.startFirstConfiguration);
    // The fixture school's account logs in on the new file, which shows its user rows came across
    // with the identity.
    EXPECT_EQ(dm.checkLogin("bendahara@sekolah.sch.id", "rahasia"), QStringLiteral("PenggunaAAAAAAAAAAAAAA"));
}

TEST_F(YearFileTest, WithoutOlderFilesTheNewFileIsTheTemplateForItsYear)
{
    YearDatabase years(dm);
    EXPECT_TRUE(years.PrepareYearDatabase(2023));
    // With no older files there is nothing to copy, so no source name is reported and the file
    // stays unconfigured.
    EXPECT_EQ(years.fileDBBefore(), QString());
    const auto connected = years.ConnectYearDatabase(2023, true);
    EXPECT_FALSE(connected.configured);
    EXPECT_TRUE(connected.startFirstConfiguration);
    EXPECT_EQ(connected.dbLocation, file(2023));
    EXPECT_EQ(connected.tempLoc, home() + "query/");
    // The computer name is stored in lower case and is never empty.
    EXPECT_EQ(connected.compName, connected.compName.toLower());
    EXPECT_FALSE(connected.compName.isEmpty());
    EXPECT_EQ(dm.getConfig("tahun_anggaran"), QStringLiteral("2023"));
    // The first-configuration request is raised only when the second argument is true.
    EXPECT_FALSE(years.ConnectYearDatabase(2023, false).startFirstConfiguration);
}

TEST_F(YearFileTest, UnreadableOlderFilesAreSkippedWithALogLine)
{
    makeSchoolFile(file(2020), schoolNamed("Sekolah 2020"));
    // 8192 bytes of 'z' are not a database header, so this file cannot be opened at all.
    writeTextFile(file(2022), QByteArray(8192, 'z')); // not a database
    copyTemplateTo(file(2021));
    {
        Database db;
        db.open(file(2021), dbKey(), true);
        // The 2021 file is a real database, but after the rekey dbKey() no longer opens it.
        db.exec("PRAGMA rekey = 'another key'");
    }
    const QByteArray before2022 = readFileBytes(file(2022));
    YearDatabase years(dm);
    ASSERT_NO_THROW(years.PrepareYearDatabase(2023));
    EXPECT_EQ(years.fileDBBefore(), QStringLiteral("DUMAClient2020.db"));
    // Skipped files are listed newest first, 2022 and then 2021, so the search went down from 2022
    // and stopped at the readable 2020.
    EXPECT_EQ(years.skippedFiles(), QStringList({file(2022), file(2021)}));
    EXPECT_EQ(valueIn(file(2023), "select nama from mst_sekolah"), QStringLiteral("Sekolah 2020"));
    const QString log = QString::fromUtf8(readFileBytes(home() + "err-yearFile.log"));
    EXPECT_TRUE(log.contains("DUMAClient2022.db")) << log.toStdString();
    EXPECT_TRUE(log.contains("DUMAClient2021.db")) << log.toStdString();
    // A skipped file is not touched: its bytes are the same after the search.
    EXPECT_EQ(readFileBytes(file(2022)), before2022); // nothing lost
}

TEST_F(YearFileTest, SearchTakesTheNewestConfiguredOlderFile)
{
    // The 2023 file is a plain template copy, so connecting must search for an identity. The
    // inactive 2022 file does not count, and 2021 is chosen.
    copyTemplateTo(file(2023)); // made before the school was set up: not configured
    makeSchoolFile(file(2022), schoolNamed("Belum dikonfigurasi", false));
    makeSchoolFile(file(2021), schoolNamed("Sekolah 2021"));
    writeTextFile(file(2019), "garbage");
    YearDatabase years(dm);
    const auto r = years.ConnectYearDatabase(2023, true);
    EXPECT_TRUE(r.configured);
    EXPECT_FALSE(r.startFirstConfiguration);
    EXPECT_EQ(years.fileDBBefore(), QStringLiteral("DUMAClient2021.db"));
    EXPECT_EQ(dm.getNamaSekolah(), QStringLiteral("Sekolah 2021"));
    EXPECT_EQ(dm.getConfig("active"), QStringLiteral("1"));
    EXPECT_EQ(dm.getConfig("tahun_anggaran"), QStringLiteral("2023"));
    // The start-up search copies the identity but not the sekolah_penjab rows, unlike the file
    // made when a year is prepared.
    EXPECT_EQ(one(dm.Con1, "select count(*) from sekolah_penjab"), QStringLiteral("0")); // not part of the search copy
    EXPECT_FALSE(dm.Con2.isOpen());
}

TEST_F(YearFileTest, YearSwitchMakesAFileFromThePreviouslySelectedYear)
{
    makeSchoolFile(file(2023), schoolNamed("Sekolah 2023"));
    YearDatabase years(dm);
    // The source year may be later than the target: 2021 is made from 2023 and carries 2021 as its
    // active year.
    years.createFrom(2021, 2023);
    EXPECT_EQ(years.fileDBBefore(), QStringLiteral("DUMAClient2023.db"));
    EXPECT_EQ(valueIn(file(2021), "select nama from mst_sekolah"), QStringLiteral("Sekolah 2023"));
    EXPECT_EQ(valueIn(file(2021), "select varValue from app_config where varName='tahun_aktif'"),
              QStringLiteral("2021"));
    EXPECT_EQ(valueIn(file(2021), "select count(*) from sekolah_penjab"), QStringLiteral("1"));
    years.openExisting(2021);
    EXPECT_EQ(dm.getConfig("tahun_anggaran"), QStringLiteral("2021"));
}

TEST_F(YearFileTest, MissingTemplateStopsWithTheInstallMessage)
{
    const QString install = scratch("install");
    QFile::copy(installDir() + "deployment.ini", install + "deployment.ini");
    // The install folder has deployment.ini but no template, so preparing must throw before it
    // creates any year file.
    qputenv("TOLIP_INSTALL_DIR", install.toUtf8());
    YearDatabase years(dm);
    try {
        years.PrepareYearDatabase(2023);
        FAIL() << "no error without app.db";
    } catch (const MissingTemplateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Terjadi kesalahan aplikasi, mohon install ulang aplikasi"));
    }
    EXPECT_FALSE(QFileInfo::exists(file(2023)));
}

TEST_F(YearFileTest, AFailedCopyLeavesNoHalfMadeFile)
{
    makeSchoolFile(file(2022), schoolNamed("Sekolah 2022"));
    {
        Database db;
        db.open(file(2022), dbKey(), true);
        // With the item table gone, copying from 2022 fails partway, and neither the year file nor
        // its ".new" file may remain.
        db.exec("drop table ref_acuan_barang"); // the copy of the item table fails
    }
    YearDatabase years(dm);
    EXPECT_ANY_THROW(years.PrepareYearDatabase(2023));
    EXPECT_FALSE(QFileInfo::exists(file(2023)));
    EXPECT_FALSE(QFileInfo::exists(file(2023) + ".new"));
}

TEST_F(YearFileTest, CompactsOnlyAFileWithManyFreePages)
{
    makeSchoolFile(file(2023), schoolNamed("Sekolah 2023"));
    Database db;
    db.open(file(2023), dbKey(), true);
    EXPECT_FALSE(YearDatabase::worthCompacting(db)) << "a fresh file has nothing to give back";

    // Fill a table and delete it again: the pages stay in the file as free pages.
    db.exec("create table ballast (x blob)");
    // Each of the 400 rows holds 4000 random bytes, about 1.6 MB in total.
    db.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 400) "
            "insert into ballast select randomblob(4000) from n");
    db.exec("delete from ballast");
    EXPECT_TRUE(YearDatabase::worthCompacting(db));
    // The test's own connection is closed first, so only the start's connection holds the file
    // when it compacts.
    db.close();

    // The start compacts it once, and the free pages are gone.
    YearDatabase(dm).ConnectYearDatabase(2023, false);
    // dm.Con1 is the connection the start opened; no free pages remain on it.
    EXPECT_FALSE(YearDatabase::worthCompacting(dm.Con1));
}

TEST_F(YearFileTest, YearFilesAreReadableByTheirOwnerOnly)
{
    // Under umask 022 a new file would get mode 0644, so the 0600 results show the modes are set
    // by the code itself.
    const mode_t previousMask = ::umask(022);
    makeSchoolFile(file(2022), schoolNamed("Sekolah 2022"));
    ::chmod(QFile::encodeName(file(2022)).constData(), 0644); // as older versions left it
    YearDatabase years(dm);
    years.PrepareYearDatabase(2023);
    years.createFrom(2021, 2022);
    ::umask(previousMask);
    EXPECT_EQ(modeOf(file(2023)), 0600u);
    EXPECT_EQ(modeOf(file(2021)), 0600u);
    // a file an older version left readable by others is narrowed when it is opened
    years.openExisting(2022);
    // Opening an existing file narrows its mode as well, not only making a file.
    EXPECT_EQ(modeOf(file(2022)), 0600u);
}

TEST_F(YearFileTest, AnEmptyOrSchemalessFileIsRefusedNamingIt)
{
    // A zero-byte file and a database without the year schema must both be refused, and the
    // message must name the path.
    writeTextFile(file(2023), QByteArray());
    {
        Database db;
        db.open(file(2021), dbKey());
        db.exec("create table other (x)");
    }
    for (int year : {2023, 2021}) {
        try {
            dm.openCon1(file(year));
            ADD_FAILURE() << year << " opened";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(file(year))) << e.what();
            EXPECT_TRUE(e.message().contains("not a year file")) << e.what();
        }
        // A refused file leaves Con1 closed.
        EXPECT_FALSE(dm.Con1.isOpen());
    }
    // The empty file is still zero bytes, so it was refused before anything was written to it.
    EXPECT_EQ(readFileBytes(file(2023)), QByteArray()); // left as it was
}

TEST_F(YearFileTest, EmptyOlderFilesAreSkippedLikeUnreadableOnes)
{
    makeSchoolFile(file(2020), schoolNamed("Sekolah 2020"));
    // A zero-byte older file is skipped and listed just like an unreadable one.
    writeTextFile(file(2022), QByteArray());
    YearDatabase years(dm);
    ASSERT_NO_THROW(years.PrepareYearDatabase(2023));
    EXPECT_EQ(years.fileDBBefore(), QStringLiteral("DUMAClient2020.db"));
    EXPECT_EQ(years.skippedFiles(), QStringList({file(2022)}));
    EXPECT_EQ(valueIn(file(2023), "select nama from mst_sekolah"), QStringLiteral("Sekolah 2020"));

    // the search for an identity at the start skips it too
    QFile::remove(file(2023));
    // The year file is replaced with a template copy, so connecting has to search again, and that
    // search skips the empty 2022 file too.
    copyTemplateTo(file(2023));
    const auto r = years.ConnectYearDatabase(2023, true);
    EXPECT_TRUE(r.configured);
    EXPECT_EQ(years.fileDBBefore(), QStringLiteral("DUMAClient2020.db"));
    EXPECT_EQ(dm.getNamaSekolah(), QStringLiteral("Sekolah 2020"));
}

TEST_F(YearFileTest, LeftoversOfAnInterruptedCreationAreRemovedAtTheNextRun)
{
    // The leftovers are the unfinished new file, its journal and a ".part" file; preparing must
    // remove them and still build the year file.
    const QStringList leftovers = {file(2023) + ".new", file(2023) + ".new-journal", file(2023) + ".part"};
    // killed before the new file took its name
    for (const QString& f : leftovers)
        writeTextFile(f, "half");
    YearDatabase years(dm);
    EXPECT_TRUE(years.PrepareYearDatabase(2023));
    EXPECT_EQ(valueIn(file(2023), "select varValue from app_config where varName='tahun_anggaran'"),
              QStringLiteral("2023"));
    for (const QString& f : leftovers)
        EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();

    // killed after it: the year file is there, the ".new" file stays behind until the next open
    for (const QString& f : leftovers)
        writeTextFile(f, "half");
    // Preparing removes the leftovers even when it makes nothing because the year file already
    // exists.
    EXPECT_FALSE(years.PrepareYearDatabase(2023));
    for (const QString& f : leftovers)
        EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
    writeTextFile(file(2023) + ".new", "half");
    // Connecting also removes a stray ".new" file, and so does openExisting below.
    years.ConnectYearDatabase(2023, false);
    EXPECT_FALSE(QFileInfo::exists(file(2023) + ".new"));
    writeTextFile(file(2023) + ".new", "half");
    years.openExisting(2023);
    EXPECT_FALSE(QFileInfo::exists(file(2023) + ".new"));
}

TEST_F(YearFileTest, ANewFileDoesNotInheritWhatWasCheckedInTheOlderOne)
{
    makeSchoolFile(file(2022), schoolNamed("Sekolah 2022"));
    {
        Database db;
        db.open(file(2022), dbKey(), true);
        rememberIntegrityCheck(db, QDate(2023, 1, 2));
        // The integrity and ledger-check marks in the source must not appear in the new file,
        // because they vouch only for the file they were written in.
        rememberLedgerChecks(db, 2022);
    }
    YearDatabase years(dm);
    years.PrepareYearDatabase(2023);
    EXPECT_EQ(valueIn(file(2023), "select count(*) from app_config where varName in ('integrity_checked', "
                                  "'ledger_checked')"),
              QStringLiteral("0"));
    EXPECT_EQ(valueIn(file(2023), "select varValue from app_config where varName='active'"), QStringLiteral("1"));
}

} // namespace
