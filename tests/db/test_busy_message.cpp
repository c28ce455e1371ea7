// A year file another program holds: every way of reaching it waits the busy time-out and then says, in the
// user's words, which file is in use.
#include "DbTestSupport.h"
#include "TestSupport.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/Transaction.h"

#include <QElapsedTimer>

#include <functional>

namespace {

// Each test makes a one-row table in a scratch file and shortens the process-wide default busy
// time-out; TearDown puts the earlier value back so other tests keep their own wait.
class BusyMessageTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        path = scratch("data") + "DUMAClient2023.db";
        Database make;
        make.open(path, "k");
        make.exec("create table t (a text)");
        make.exec("insert into t values ('satu')");
        // Saved before the change, so TearDown restores the value that was in force before the
        // test.
        previousTimeout = Database::defaultBusyTimeoutMs();
        Database::setDefaultBusyTimeoutMs(TimeoutMs);
    }
    void TearDown() override
    {
        Database::setDefaultBusyTimeoutMs(previousTimeout);
        TolipTest::TearDown();
    }

    // Short enough to keep four locked cases quick, long enough to measure; the elapsed check
    // allows 50 ms of slack.
    static constexpr int TimeoutMs = 600;
    QString path;
    int previousTimeout = 0;
};

TEST_F(BusyMessageTest, LockedFileWaitsTheTimeOutAndNamesTheFile)
{
    // Each case pairs a lock held by a second connection with work that must run into it: the
    // write cases meet an IMMEDIATE lock, the rest an EXCLUSIVE one.
    const struct
    {
        const char* what;
        const char* holderLock;
        std::function<void(Database&)> work;
    } cases[] = {
        // A transaction that reads before it writes must not fail at once when it comes to the write.
        {"transaction reading then writing", "BEGIN IMMEDIATE",
         [](Database& db) {
             Transaction t(db);
             firstValue(db, "select a from t");
             db.exec("insert into t values ('dua')");
             t.commit();
         }},
        {"write transaction", "BEGIN IMMEDIATE",
         [](Database& db) {
             WriteTransaction t(db, "uji");
             t.commit();
         }},
        {"statement reading", "BEGIN EXCLUSIVE",
         [](Database& db) {
             Statement st(db, "select a from t");
             st.step();
         }},
        {"single write", "BEGIN EXCLUSIVE", [](Database& db) { db.exec("insert into t values ('dua')"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Database db;
        db.open(path, "k", true);
        Database holder;
        holder.open(path, "k", true);
        holder.exec(c.holderLock);
        // The exclusive holder also writes a row that is rolled back at the end of each case, so
        // it never stays in the file.
        if (QString(c.holderLock) == "BEGIN EXCLUSIVE")
            holder.exec("insert into t values ('milik program lain')");

        QElapsedTimer waited;
        waited.start();
        try {
            c.work(db);
            // Reaching this line means the work ran despite the lock, which fails the case.
            ADD_FAILURE() << "worked on a locked file";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), "Berkas data DUMAClient2023.db sedang dipakai program lain; tutup program itu "
                                   "lalu coba lagi");
            EXPECT_TRUE(e.inUse());
        }
        // The error may come only after the busy wait: with 600 ms, anything under 550 ms fails.
        EXPECT_GE(waited.elapsed(), TimeoutMs - 50);
        // The failed work must leave no transaction open on the waiting connection.
        EXPECT_FALSE(db.inTransaction());
        holder.exec("ROLLBACK");
    }
    Database db;
    db.open(path, "k", true);
    // Only the row from SetUp remains: every write in the cases failed on the lock or was rolled
    // back with the holder.
    EXPECT_EQ(firstValue(db, "select count(*) from t"), "1");
}

} // namespace
