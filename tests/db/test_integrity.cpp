// The integrity check of a year file, the record of when it last ran, the classification of errors that
// mean damage, and the damaged state of the data module.
#include "DbTestSupport.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "db/IntegrityCheck.h"
#include "db/Statement.h"
#include "db/TDM.h"

#include <QFile>
#include <sqlcipher/sqlite3.h>

namespace {

class IntegrityTest : public TolipTest
{
protected:
    // A school's year file with enough cash-book rows to span many pages.
    QString makeFile(const QString& name)
    {
        const QString path = makeSchoolYearFile(scratch(name), 2023);
        // 3000 rows spread the data over many pages, so damaged pages at the end of the file hold
        // rows that the check and a full read reach.
        addCashBookRows(path, 3000);
        return path;
    }
};

TEST_F(IntegrityTest, ASoundFileIsOkAndADamagedPageIsFound)
{
    const QString sound = makeFile("sound");
    // With no depth given, a sound file checks as ok and the result text is "ok".
    const IntegrityResult ok = checkYearFileIntegrity(sound);
    EXPECT_TRUE(ok.ok()) << ok.text.toStdString();
    EXPECT_EQ(ok.text, QStringLiteral("ok"));
    EXPECT_TRUE(checkYearFileIntegrity(sound, IntegrityDepth::Full).ok());

    const QString broken = makeFile("broken");
    damageTailPages(broken);
    // Both depths must find the damage and give some text for it.
    for (IntegrityDepth depth : {IntegrityDepth::Quick, IntegrityDepth::Full}) {
        const IntegrityResult r = checkYearFileIntegrity(broken, depth);
        EXPECT_TRUE(r.damaged()) << r.text.toStdString();
        EXPECT_FALSE(r.text.isEmpty());
    }

    // Reading the damaged rows fails with an error that the program takes for damage.
    TDM dm;
    dm.openCon1(broken);
    try {
        // Summing the lengths of every description forces every row to be read, so the read
        // reaches the damaged pages.
        firstValue(dm.Con1, "select sum(length(uraian)) from kas_umum");
        ADD_FAILURE() << "read a damaged page";
    } catch (const DbError& e) {
        EXPECT_TRUE(suggestsDamage(e)) << e.what();
        EXPECT_TRUE(e.message().contains(broken)) << e.what();
    }

    // A file that is not there is not called damaged.
    EXPECT_EQ(checkYearFileIntegrity(home() + "missing.db").status, IntegrityResult::Status::NotChecked);
}

TEST_F(IntegrityTest, ErrorsThatMeanDamage)
{
    // Damage is judged by code and message together: CORRUPT and NOTADB are damage, a plain ERROR
    // only when its message speaks of a malformed schema, while I/O, missing-table, constraint and
    // busy errors are not.
    const struct
    {
        int code;
        const char* message;
        bool damage;
    } cases[] = {
        {SQLITE_CORRUPT, "database disk image is malformed", true},
        {SQLITE_NOTADB, "file is encrypted or is not a database", true},
        {SQLITE_IOERR, "disk I/O error", false},
        {SQLITE_ERROR, "malformed database schema (kas_umum)", true},
        {SQLITE_ERROR, "no such table: app_config", false},
        {SQLITE_CONSTRAINT, "UNIQUE constraint failed", false},
        {SQLITE_BUSY, "database is locked", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(suggestsDamage(c.code, c.message), c.damage) << c.message;
        // The same answer must come from the code and message and from a DbError carrying them;
        // any other exception is not damage.
        EXPECT_EQ(suggestsDamage(DbError(c.message, c.code, "x.db")), c.damage) << c.message;
    }
    EXPECT_FALSE(suggestsDamage(std::runtime_error("network down")));
}

TEST_F(IntegrityTest, TheCheckIsDueOncePerDay)
{
    TDM dm;
    dm.openCon1(makeSchoolYearFile(home(), 2023));
    const QDate day(2023, 5, 2);
    // A file never checked is due; once a day is recorded it is not due that day, but it is due on
    // any other day, later or earlier.
    EXPECT_TRUE(integrityCheckDue(dm.Con1, day));
    rememberIntegrityCheck(dm.Con1, day);
    EXPECT_FALSE(integrityCheckDue(dm.Con1, day));
    EXPECT_TRUE(integrityCheckDue(dm.Con1, day.addDays(1)));
    // a clock set back does not keep the file from being checked
    EXPECT_TRUE(integrityCheckDue(dm.Con1, day.addDays(-1)));
    // the record is in the file itself
    dm.Con1.reopen();
    // After reopen the check is still not due, so the record is read from the file, not kept in
    // memory.
    EXPECT_FALSE(integrityCheckDue(dm.Con1, day));
}

TEST_F(IntegrityTest, ADamagedFileIsNotWrittenUntilAnotherFileIsOpen)
{
    const QString path = makeSchoolYearFile(home(), 2023);
    const QString other = makeSchoolYearFile(scratch("other"), 2022);
    TDM dm;
    dm.openCon1(path);
    EXPECT_FALSE(dm.isDamaged());
    // After markDamaged, setConfig returns false, a direct write throws with the path and the
    // stored message, and changePassword fails, while getConfig and checkLogin still read.
    dm.markDamaged("database disk image is malformed");
    EXPECT_TRUE(dm.isDamaged());
    EXPECT_EQ(dm.damageMessage(), QStringLiteral("database disk image is malformed"));

    EXPECT_FALSE(dm.setConfig("x", "1"));
    try {
        dm.Con1.exec("update app_config set varValue='0' where varName='active'");
        ADD_FAILURE() << "wrote to a damaged file";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(path)) << e.what();
        EXPECT_TRUE(e.message().contains("database disk image is malformed")) << e.what();
    }
    EXPECT_FALSE(dm.changePassword("bendahara@sekolah.sch.id", "baru"));
    // The refused update left "active" at its old value.
    EXPECT_EQ(dm.getConfig("active"), QStringLiteral("1"));
    EXPECT_EQ(dm.checkLogin("bendahara@sekolah.sch.id", "rahasia"), QStringLiteral("PenggunaAAAAAAAAAAAAAA"));

    // Opening the same file again keeps the state; another file is written as usual.
    dm.openCon1(path);
    EXPECT_TRUE(dm.isDamaged());
    EXPECT_FALSE(dm.setConfig("x", "1"));
    dm.openCon1(other);
    EXPECT_FALSE(dm.isDamaged());
    EXPECT_TRUE(dm.setConfig("x", "1"));
}

TEST_F(IntegrityTest, AFinishedCheckIsRememberedOrMarksTheFileItChecked)
{
    using S = IntegrityResult::Status;
    const QDate day(2023, 5, 2);
    struct Case
    {
        const char* name;
        S status;
        bool sameFile;
        bool damaged;
        bool remembered;
    };
    // applyIntegrityResult marks damage only for a Damaged result on the file that is open, and
    // records the check day only for Ok. Its message is non-empty exactly when it marks damage,
    // and then it names the path and equals damageMessage.
    const Case cases[] = {
        {"sound", S::Ok, true, false, true},
        {"damaged", S::Damaged, true, true, false},
        {"not checked", S::NotChecked, true, false, false},
        {"damaged, but another file is open now", S::Damaged, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = makeSchoolYearFile(scratch(c.name), 2023);
        TDM dm;
        dm.openCon1(c.sameFile ? path : makeSchoolYearFile(scratch(QString::fromUtf8(c.name) + "-other"), 2023));
        IntegrityResult result;
        result.status = c.status;
        // The text is the same in every case, so only the status and which file is open decide the
        // outcome.
        result.text = QStringLiteral("*** in database main ***\nPage 7: btreeInitPage() returns error code 11");
        const QString message = applyIntegrityResult(dm, path, result, day);
        EXPECT_EQ(dm.isDamaged(), c.damaged);
        EXPECT_EQ(!message.isEmpty(), c.damaged);
        if (c.damaged) {
            EXPECT_TRUE(message.contains(path)) << message.toStdString();
            EXPECT_EQ(dm.damageMessage(), message);
        }
        // Remembered means the check is no longer due that day.
        EXPECT_EQ(!integrityCheckDue(dm.Con1, day), c.remembered);
    }
}

} // namespace
