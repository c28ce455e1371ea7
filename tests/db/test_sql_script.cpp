// Scripts run statement by statement: where one statement ends, and what a failing one answers.
#include "TestSupport.h"
#include "db/Database.h"
#include "db/SqlScript.h"
#include "db/Statement.h"

namespace {

// Each case pairs a script with the statements it must split into. A semicolon inside a quoted
// string, a double-quoted name or a line comment does not end a statement. Comments and bare
// semicolons alone give nothing. A last statement without a semicolon is still kept. A trigger's
// inner semicolons stay inside its one create statement up to its final end.
TEST(SqlScript, StatementsEndWhereSqliteSeesTheEnd)
{
    const struct
    {
        const char* script;
        QStringList statements;
    } cases[] = {
        {"", {}},
        {"  -- hanya komentar\n /* dan ini; juga */ ;;", {}},
        {"select 1; select 2", {"select 1;", "select 2"}},
        {"insert into t values ('a;b');\nselect \"x;y\";", {"insert into t values ('a;b');", "select \"x;y\";"}},
        {"select 1 -- ; bukan akhir\n;", {"select 1 -- ; bukan akhir\n;"}},
        {"create trigger tr after insert on t begin update t set a = 1; delete from u; end;\nselect 3;",
         {"create trigger tr after insert on t begin update t set a = 1; delete from u; end;", "select 3;"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(SqlScript::statements(QString::fromUtf8(c.script)), c.statements);
    }
}

// Each test gets a fresh keyed file with one table whose only column refuses null, so a null
// insert fails with SQLite's constraint message.
class SqlScriptTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        db.open(home() + "t.db", "k");
        db.exec("create table t (a text not null)");
    }
    qint64 count()
    {
        Statement st(db, "select count(*) from t");
        st.step();
        return st.int64(0);
    }
    Database db;
};

TEST_F(SqlScriptTest, TryExecAnswersWithSqlitesMessageInsteadOfThrowing)
{
    const struct
    {
        const char* statement;
        const char* message; // empty: it ran
    } cases[] = {
        {"insert into t values ('a');", ""},
        {"select * from t;", ""},
        {"-- nothing to run", ""},
        {"insert into t values (null);", "NOT NULL constraint failed: t.a"},
        {"insert into nirgends values (1);", "no such table: nirgends"},
        {"insert into t values (", "near \"(\": syntax error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        EXPECT_EQ(SqlScript::tryExec(db, QString::fromUtf8(c.statement)), QString::fromUtf8(c.message));
    }
    // Only the first case inserts a row, so a count of one shows that none of the failing
    // statements wrote anything.
    EXPECT_EQ(count(), 1);
}

TEST_F(SqlScriptTest, TryExecKeepsAConnectionsRefusalToWrite)
{
    // A refused write answers with a message holding the given reason, while a read still answers
    // empty. A null reason lifts the refusal, and the count of zero shows the refused insert left
    // no row.
    db.refuseWrites("the file is damaged");
    const QString answer = SqlScript::tryExec(db, "insert into t values ('a')");
    EXPECT_TRUE(answer.contains("the file is damaged")) << answer.toStdString();
    EXPECT_TRUE(SqlScript::tryExec(db, "select count(*) from t").isEmpty());
    db.refuseWrites(QString());
    EXPECT_EQ(count(), 0);
}

} // namespace
