// What the connection wrapper guarantees about the file it works on: errors name it, a lock held by another
// program is reported as such, new files are private, and writes can be refused.
#include "DbTestSupport.h"
#include "TestSupport.h"
#include "db/Database.h"
#include "db/Statement.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <sqlcipher/sqlite3.h>
#include <sys/stat.h>

namespace {

// makeFile stores one row whose money column holds a text that is no amount, so a money read
// fails, and whose unique column makes a second 'satu' fail when stepped.
class FileSafetyTest : public TolipTest
{
protected:
    QString path() { return home() + "kas.db"; }
    void makeFile()
    {
        Database db;
        db.open(path(), "k");
        db.exec("create table t (a text not null unique, m money)");
        db.exec("insert into t values ('satu', 'bukan angka')");
    }
};

// Restores the process's umask when the test ends.
class Umask
{
public:
    // umask returns the mask it replaces; the destructor sets that back, so the change lasts only
    // while the object lives.
    explicit Umask(mode_t mask) : m_previous(::umask(mask)) {}
    ~Umask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

TEST_F(FileSafetyTest, EveryDatabaseErrorNamesTheFile)
{
    makeFile();
    Database db;
    db.open(path(), "k", true);
    // Each case fails at a different layer: prepare, step, exec, a later statement inside one
    // exec, a cached statement, a parameter lookup and a money conversion. Every one must carry
    // the file path both in the message and in path().
    const struct
    {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        {"prepare", [&] { Statement st(db, "select * from app_config"); }},
        {"step", [&] { Statement(db, "insert into t values ('satu', 1)").execute(); }},
        {"exec", [&] { db.exec("insert into t values ('satu', 1)"); }},
        {"exec of a later statement", [&] { db.exec("select 1; select * from no_such_table"); }},
        {"cached", [&] { db.cached("select nothing from t").step(); }},
        {"unknown parameter", [&] { Statement(db, "select ?1").bind(":x", 1); }},
        {"not an amount",
         [&] {
             Statement st(db, "select m from t");
             st.step();
             st.money(0);
         }},
    };
    for (const auto& c : cases) {
        try {
            c.run();
            ADD_FAILURE() << c.name << ": no error";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(path())) << c.name << ": " << e.what();
            EXPECT_EQ(e.path(), path()) << c.name;
        }
    }
}

TEST_F(FileSafetyTest, AFileLockedByAnotherProgramIsReportedAsInUseAfterTheTimeOut)
{
    makeFile();
    Database holder;
    holder.open(path(), "k", true);
    // An exclusive transaction on another connection keeps even open from getting at the file.
    holder.exec("BEGIN EXCLUSIVE");

    const int previous = Database::defaultBusyTimeoutMs();
    // The default time-out is process-wide, so the earlier value is saved here and put back at the
    // end of the test.
    Database::setDefaultBusyTimeoutMs(300);
    Database db;
    QElapsedTimer waited;
    waited.start();
    try {
        db.open(path(), "k", true);
        ADD_FAILURE() << "opened a locked file";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QFileInfo(path()).fileName())) << e.what();
        EXPECT_TRUE(e.message().contains("sedang dipakai program lain")) << e.what();
        // A busy file must not be reported as a wrong key.
        EXPECT_FALSE(e.message().contains("another key")) << e.what();
        // The low byte is the primary result code, so any extended busy code also passes.
        EXPECT_EQ(e.code() & 0xff, SQLITE_BUSY);
    }
    // Open must wait out the 300 ms time-out before failing; 50 ms of slack is allowed.
    EXPECT_GE(waited.elapsed(), 250);
    EXPECT_FALSE(db.isOpen());

    // Once the other program lets go, the file opens as usual.
    holder.exec("ROLLBACK");
    db.open(path(), "k", true);
    EXPECT_EQ(firstValue(db, "select a from t"), QStringLiteral("satu"));
    Database::setDefaultBusyTimeoutMs(previous);
}

TEST_F(FileSafetyTest, NewFilesAreReadableByTheirOwnerOnlyWhateverTheUmask)
{
    // With 022 a new file would be readable by group and others; the file must still end up 0600.
    const Umask mask(022);
    {
        Database db;
        db.open(path(), "k");
        db.exec("create table t (a text); begin; insert into t values ('x'); commit;");
    }
    EXPECT_EQ(modeOf(path()), 0600u);
}

TEST_F(FileSafetyTest, RefusedWritesFailWithTheReasonWhileReadsGoOn)
{
    makeFile();
    Database db;
    db.open(path(), "k", true);
    // Prepared before the refusal, so the test shows the refusal also reaches statements that
    // already exist.
    Statement& cachedInsert = db.cached("insert into t values (?1, 2)");
    // From here every write, whether exec, a later statement in one exec, a new or cached
    // statement or a schema change, must throw with the path and this reason, while reads still
    // run.
    db.refuseWrites("the file is damaged");

    const struct
    {
        const char* name;
        std::function<void()> run;
    } writes[] = {
        {"exec", [&] { db.exec("delete from t"); }},
        {"exec after a read", [&] { db.exec("select 1; update t set a='dua'"); }},
        {"statement", [&] { Statement(db, "insert into t values ('dua', 2)").execute(); }},
        {"statement prepared before", [&] { cachedInsert.bind(1, "dua").execute(); }},
        {"schema", [&] { db.exec("create table u (x)"); }},
    };
    for (const auto& w : writes) {
        try {
            w.run();
            ADD_FAILURE() << w.name << ": written";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(path())) << w.name << ": " << e.what();
            EXPECT_TRUE(e.message().contains("the file is damaged")) << w.name << ": " << e.what();
        }
    }
    // Only the original row is left: no refused write reached the file.
    EXPECT_EQ(firstValue(db, "select group_concat(a) from t"), QStringLiteral("satu"));

    // The refusal stays with the file when it is opened again, and ends with another file.
    db.reopen();
    EXPECT_THROW(db.exec("delete from t"), DbError);
    db.open(home() + "other.db", "k");
    EXPECT_NO_THROW(db.exec("create table u (x)"));
}

TEST_F(FileSafetyTest, BulkWorkRaisesThePageCacheAndPutsItBack)
{
    makeFile();
    Database db;
    db.open(path(), "k", true);
    EXPECT_EQ(firstValue(db, "pragma cache_size"), QString::number(-Database::NormalCacheKiB));
    {
        // BulkCache raises the cache size while it lives, and once it is gone the normal size is
        // back.
        const BulkCache bulk(db);
        EXPECT_EQ(firstValue(db, "pragma cache_size"), QString::number(-Database::BulkCacheKiB));
    }
    EXPECT_EQ(firstValue(db, "pragma cache_size"), QString::number(-Database::NormalCacheKiB));
}

} // namespace
