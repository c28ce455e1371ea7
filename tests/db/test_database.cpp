/*
 * Tests of the encrypted connection wrapper and its statements: files that open only with their
 * key, values bound as parameters and read back by type, exact money reads, transactions that roll
 * back or join an open one, errors that name the statement, and the MaxLastUpdate stamp helper.
 * Each test works on its own t.db in the test's home folder, so no test sees another's data.
 */
#include "TestSupport.h"
#include "db/Database.h"
#include "db/DbUtils.h"
#include "db/Statement.h"
#include "db/Transaction.h"

namespace {

class DatabaseTest : public TolipTest
{
protected:
    QString path() { return home() + "t.db"; }
};

TEST_F(DatabaseTest, FilesAreEncryptedAndReopenOnlyWithTheirKey)
{
    {
        Database db;
        db.open(path(), "k1");
        db.exec("create table t (a text); insert into t values ('geheim');");
    }
    const QByteArray bytes = readFileBytes(path());
    // A plain SQLite file begins with this header; without it, and without the plain text of the
    // row, the content cannot be read as stored.
    EXPECT_FALSE(bytes.startsWith("SQLite format 3"));
    EXPECT_FALSE(bytes.contains("geheim"));
    Database db;
    try {
        // A wrong key must fail inside open itself, with the path in the message, and leave the
        // object closed so the right key can be tried on the same object.
        db.open(path(), "k2", true);
        FAIL() << "opened with the wrong key";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(path())) << e.what();
    }
    EXPECT_FALSE(db.isOpen());
    db.open(path(), "k1", true);
    Statement st(db, "select a from t");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.text(0), QStringLiteral("geheim"));
}

TEST_F(DatabaseTest, AFileThatIsNotADatabaseFailsAtOpen)
{
    // 4096 bytes of 'x' are no database under any key, and a missing file also throws here instead
    // of opening.
    writeTextFile(path(), QByteArray(4096, 'x'));
    Database db;
    EXPECT_THROW(db.open(path(), "k1", true), DbError);
    EXPECT_THROW(db.open(home() + "missing.db", "k1", true), DbError);
}

TEST_F(DatabaseTest, ValuesGoInAsParametersAndComeBackTyped)
{
    Database db;
    db.open(path(), "k");
    db.exec("create table t (s text, n int, m money)");
    Statement ins(db, "insert into t values (:s, :n, :m)");
    // The text is full of quotes and SQL; bound as a parameter it comes back unchanged and the
    // table survives. Bind calls chain, and execute can be repeated with new values.
    ins.bind(":s", QStringLiteral("O'Brien \"x\"; drop table t;--")).bind(":n", 42).bind(":m", Money::fromRaw(15000));
    ins.execute();
    // A null QString binds as an empty text, not as NULL; only bindNull gives a real NULL, as the
    // isNull checks on the second row show.
    ins.bind(":s", QString()).bindNull(":n").bind(":m", Money::fromRupiah(1500000));
    ins.execute();
    Statement st(db, "select s, n, m, typeof(m) from t order by rowid");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.text(0), QStringLiteral("O'Brien \"x\"; drop table t;--"));
    EXPECT_EQ(st.int64(1), 42);
    EXPECT_EQ(st.money(2), Money::fromRaw(15000));
    // Money has four decimals: fromRaw(15000) is 1.5 and is stored as real, while the whole amount
    // fromRupiah(1500000) is stored as integer.
    EXPECT_EQ(st.text(3), QStringLiteral("real"));
    ASSERT_TRUE(st.step());
    EXPECT_FALSE(st.isNull(0)); // an empty text stays a text
    EXPECT_TRUE(st.isNull(1));
    EXPECT_EQ(st.money(2), Money::fromRupiah(1500000));
    EXPECT_EQ(st.text(3), QStringLiteral("integer"));
}

TEST_F(DatabaseTest, MoneyReadsEveryStorageClassExactly)
{
    Database db;
    db.open(path(), "k");
    Statement st(db, "select 1234, 0.1 + 0.2, '1234.5678', NULL, '12abc'");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.money(0), Money::fromRupiah(1234));
    // 0.1 + 0.2 is not exactly 0.3 as a double, yet money reads it as exactly 3000 raw units; the
    // text '1234.5678' gives 12345678.
    EXPECT_EQ(st.money(1), Money::fromRaw(3000));
    EXPECT_EQ(st.money(2), Money::fromRaw(12345678));
    // NULL reads as a default Money, while text that is not a number throws rather than reading as
    // zero.
    EXPECT_EQ(st.money(3), Money());
    EXPECT_THROW(st.money(4), DbError);
}

TEST_F(DatabaseTest, TransactionRollsBackUnlessCommittedAndJoinsAnOpenOne)
{
    Database db;
    db.open(path(), "k");
    db.exec("create table t (a int)");
    {
        // Without commit the destructor rolls back, so row 1 never stays.
        Transaction tx(db);
        db.exec("insert into t values (1)");
    }
    {
        Transaction tx(db);
        db.exec("insert into t values (2)");
        tx.commit();
    }
    // A transaction begun by hand is joined by the inner Transaction: its commit leaves the outer
    // one open, and the rollback drops row 3, leaving only row 2.
    db.begin();
    {
        Transaction inner(db);
        db.exec("insert into t values (3)");
        inner.commit(); // the outer transaction decides
    }
    EXPECT_TRUE(db.inTransaction());
    db.rollback();
    Statement st(db, "select group_concat(a) from t");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.text(0), QStringLiteral("2"));
}

TEST_F(DatabaseTest, ErrorsNameTheStatement)
{
    Database db;
    db.open(path(), "k");
    try {
        db.exec("insert into nowhere values (1)");
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("nowhere")) << e.what();
    }
    // A parameter name the SQL does not contain throws.
    EXPECT_THROW(Statement(db, "select * from t where a = :a").parameterIndex(":b"), DbError);
}

TEST_F(DatabaseTest, MaxLastUpdateStamps)
{
    Database db;
    db.open(path(), "k");
    db.exec("create table r (last_update datetime)");
    // An empty table gives this fixed fallback stamp.
    EXPECT_EQ(MaxLastUpdate(db, "r"), QStringLiteral("19010101000000"));
    // Stored times with seconds, with fractions, without seconds or without a time all become a
    // 14-digit yyyyMMddhhmmss stamp: missing parts read as zeros and fractions are dropped.
    const struct { const char* stored; const char* stamp; } cases[] = {
        {"2021-12-22 18:00:00", "20211222180000"},
        {"2022-04-21 00:00:00.123", "20220421000000"},
        {"2022-05-01 07:30", "20220501073000"},
        {"2022-06-01", "20220601000000"},
    };
    for (const auto& c : cases) {
        db.exec("delete from r");
        Statement ins(db, "insert into r values (?1)");
        ins.bind(1, c.stored);
        ins.execute();
        EXPECT_EQ(MaxLastUpdate(db, "r"), QString::fromLatin1(c.stamp)) << c.stored;
    }
    // As the largest value, 'zzz' is what MaxLastUpdate reads, and since it is no date the call
    // throws instead of returning a stamp.
    db.exec("insert into r values ('zzz')"); // text sorts after every date
    EXPECT_THROW(MaxLastUpdate(db, "r"), DbError);
    // A table name carrying extra SQL throws as well.
    EXPECT_THROW(MaxLastUpdate(db, "r; drop table r"), DbError);
}

} // namespace
