/*
 * Tests TDM over year files: config reads and writes, login and password checks, session rows in
 * the token table, school and budget status questions, and copying rows between two files. Every
 * test starts from a school file built by makeSchoolFile from SchoolFixture values and opened as
 * Con1, with error logs written to the test home. CopyTest also opens an older file of the same
 * school as Con2, and the copy methods bring its rows into Con1. Several tests break the schema on
 * purpose to check which failures are answered or logged and which throw DbError.
 */
#include "Builders.h"
#include "DbTestSupport.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "core/Ids.h"
#include "db/Statement.h"
#include "db/TDM.h"

#include <QFile>

namespace {

class TDMTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        makeSchoolFile(home() + "DUMAClient2023.db", school);
        dm.openCon1(home() + "DUMAClient2023.db");
        dm.errorLogFolder = home();
    }
    QString one(const QString& sql)
    {
        Statement st(dm.Con1, sql);
        return st.step() ? st.text(0) : QStringLiteral("<none>");
    }
    // The whole content of a table as text, in key order, for before/after comparisons.
    QString dump(Database& db, const QString& table, const QString& key)
    {
        return queryRowsText(db, QStringLiteral("select * from %1 order by %2").arg(table, key));
    }
    SchoolFixture school;
    TDM dm;
};

// getConfig strips the surrounding double quotes that getConfig2 returns raw, and it gives a null
// string for an unknown key. Setting an existing key replaces its value instead of adding a second
// row, and an apostrophe in the value is stored as it is.
TEST_F(TDMTest, ConfigValuesWithAndWithoutQuotes)
{
    dm.Con1.exec("insert into app_config values ('approval_bku', '\"1\"')");
    EXPECT_EQ(dm.getConfig("approval_bku"), QStringLiteral("1"));
    EXPECT_EQ(dm.getConfig2("approval_bku"), QStringLiteral("\"1\""));
    EXPECT_EQ(dm.getConfig("no_such_key"), QString());

    EXPECT_TRUE(dm.setConfig("nama_komite", "Pak O'Neil"));
    EXPECT_EQ(dm.getConfig("nama_komite"), QStringLiteral("Pak O'Neil"));
    EXPECT_TRUE(dm.setConfig("nama_komite", "Bu Sari"));
    EXPECT_EQ(one("select count(*) from app_config where varName='nama_komite'"), QStringLiteral("1"));
    EXPECT_EQ(dm.getConfig("nama_komite"), QStringLiteral("Bu Sari"));
    dm.delConfig("nama_komite");
    EXPECT_EQ(dm.getConfig("nama_komite"), QString());
}

TEST_F(TDMTest, ConfigWriteFailuresGoToTheLogWithoutTheValue)
{
    // The trigger makes every insert into app_config abort, so the first setConfig fails at its
    // insert. Dropping the table then makes the second one fail with an "Error Connection :" line.
    // Each failure adds one line to err-setConfig.log that names the key but never the value.
    dm.Con1.exec("create trigger no_insert before insert on app_config "
                 "begin select raise(abort, 'refused'); end");
    EXPECT_FALSE(dm.setConfig("password_sekolah", "S3cret!"));
    dm.Con1.exec("drop table app_config");
    EXPECT_FALSE(dm.setConfig("active", "1"));
    const QString log = QString::fromUtf8(readFileBytes(home() + "err-setConfig.log"));
    const QStringList lines = log.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << log.toStdString();
    EXPECT_TRUE(lines[0].startsWith("Error Exec :insert into app_config")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("password_sekolah"));
    EXPECT_FALSE(log.contains("S3cret!"));
    EXPECT_TRUE(lines[1].startsWith("Error Connection :")) << lines[1].toStdString();
}

// A login succeeds only with the exact e-mail and password, a live user, a live institution link,
// a live role link, and a role whose app id is TDM's own. Each case breaks one of these.
TEST_F(TDMTest, LoginNeedsALiveUserWithALiveLinkToARoleOfThisProgram)
{
    const struct
    {
        const char* name;
        const char* sql; // what breaks the login, run before the check
        const char* email;
        const char* password;
        bool ok;
    } cases[] = {
        {"right password", "", "bendahara@sekolah.sch.id", "rahasia", true},
        {"wrong password", "", "bendahara@sekolah.sch.id", "Rahasia", false},
        {"e-mail is case-sensitive", "", "Bendahara@sekolah.sch.id", "rahasia", false},
        {"unknown user", "", "x@y.id", "rahasia", false},
        {"deleted institution link", "update instansi_pengguna set soft_delete=1", "bendahara@sekolah.sch.id",
         "rahasia", false},
        {"deleted role link", "update user_role set soft_delete=1", "bendahara@sekolah.sch.id", "rahasia", false},
        {"deleted user", "update pengguna set soft_delete=1", "bendahara@sekolah.sch.id", "rahasia", false},
        {"role of another program", "update role set app_id='OtherAppAAAAAAAAAAAAAA'", "bendahara@sekolah.sch.id",
         "rahasia", false},
    };
    for (const auto& c : cases) {
        // Each case's breaking statement runs inside a transaction that is rolled back after the
        // check, so the cases never see one another's changes.
        dm.Con1.begin();
        if (*c.sql)
            dm.Con1.exec(QString::fromLatin1(c.sql));
        const QString id = dm.checkLogin(QString::fromLatin1(c.email), QString::fromLatin1(c.password));
        EXPECT_EQ(id, c.ok ? school.penggunaId : QString()) << c.name;
        dm.Con1.rollback();
    }
}

TEST_F(TDMTest, QuotesInEmailAndPasswordJustWork)
{
    // The stored password is Md5Hex of the plain text. Quotes and a comment marker in the e-mail
    // and password must pass as plain data, and an e-mail with an appended or-clause must match no
    // user.
    Statement st(dm.Con1, "update pengguna set email=?1, password=?2");
    st.bind(1, QStringLiteral("o'brien@sekolah.sch.id")).bind(2, Md5Hex("it's'--"));
    st.execute();
    EXPECT_EQ(dm.checkLogin("o'brien@sekolah.sch.id", "it's'--"), school.penggunaId);
    EXPECT_TRUE(dm.checkUserPass("o'brien@sekolah.sch.id", "it's'--"));
    EXPECT_EQ(dm.checkLogin("o'brien@sekolah.sch.id' or '1'='1", "x"), QString());
    // changePassword stores the new hash, so the old password stops matching and the new one logs
    // in.
    EXPECT_TRUE(dm.changePassword("o'brien@sekolah.sch.id", "baru'"));
    EXPECT_FALSE(dm.checkUserPass("o'brien@sekolah.sch.id", "it's'--"));
    EXPECT_EQ(dm.checkLogin("o'brien@sekolah.sch.id", "baru'"), school.penggunaId);
    EXPECT_EQ(dm.getPenggunaId("o'brien@sekolah.sch.id"), school.penggunaId);
}

TEST_F(TDMTest, SessionsAreWrittenAndExpired)
{
    // createSession writes a token row for the user's role link, holding TDM::AppId, the given
    // address and the browser name, with no expiry. expiredSession then sets expired_date on that
    // row.
    const QUuid session = dm.createSession(school.email, "pc-tu", "192.168.1.7");
    ASSERT_FALSE(session.isNull());
    const QString tokenId = SessionTokenId(session);
    Statement st(dm.Con1, "select userrole_id, app_id, ipaddr, browser, expired_date is null from token "
                          "where token_id=?1");
    st.bind(1, tokenId);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.text(0), QStringLiteral("UserRoleAAAAAAAAAAAAAA"));
    EXPECT_EQ(st.text(1), TDM::AppId);
    EXPECT_EQ(st.text(2), QStringLiteral("192.168.1.7"));
    EXPECT_EQ(st.text(3), QStringLiteral("pc-tu"));
    EXPECT_EQ(st.int64(4), 1);
    // The statement is reset before the token table is dropped further down.
    st.reset();
    dm.expiredSession(session);
    EXPECT_EQ(one("select count(*) from token where expired_date is not null"), QStringLiteral("1"));
    // An unknown e-mail gives a null session. With the token table gone, creating a session also
    // returns null and expiring one does not throw.
    EXPECT_TRUE(dm.createSession("nobody@x.id", "pc", "1.1.1.1").isNull());
    dm.Con1.exec("drop table token");
    EXPECT_TRUE(dm.createSession(school.email, "pc", "1.1.1.1").isNull()); // swallowed
    dm.expiredSession(session);
}

TEST_F(TDMTest, SchoolAndBudgetQuestions)
{
    EXPECT_EQ(dm.getNamaSekolah(), school.nama);
    EXPECT_EQ(dm.getNPSN(), school.npsn);
    EXPECT_EQ(dm.getSekolahID(), school.sekolahId);
    // The fixture file holds no budget rows, so all three status flags start false.
    EXPECT_FALSE(dm.getCheckSatatus());
    EXPECT_FALSE(dm.getApproveStatus());
    EXPECT_FALSE(dm.getIsPengesahan());
    // Every budget row shares school "S" and one creation date, and only the id and the fund
    // source vary.
    const auto budget = [](const char* id, int source) {
        return BudgetRow().id(id).source(source).school("S").created("2023-01-01");
    };
    // source 1: first version approved, a shift (revision 1) active and not submitted
    budget("a1", 1).active().submittedOn("2023-01-10").approvedOn("2023-01-12").approve().insert(dm.Con1);
    EXPECT_TRUE(dm.getApproveStatus());
    EXPECT_FALSE(dm.getIsPengesahan());
    budget("a2", 1).revision(1).active().insert(dm.Con1);
    EXPECT_TRUE(dm.getIsPengesahan());
    // a deleted higher revision does not count as current
    budget("a3", 1).revision(2).deleted().insert(dm.Con1);
    EXPECT_TRUE(dm.getIsPengesahan());
    // source 3 submitted, waiting
    budget("b1", 3).active().submittedOn("2023-02-01").insert(dm.Con1);
    // A submitted, active row of source 3 that has no approval makes getCheckSatatus true.
    EXPECT_TRUE(dm.getCheckSatatus());
}

class CopyTest : public TDMTest
{
protected:
    void SetUp() override
    {
        TDMTest::SetUp();
        // The older file copies the fixture under a changed school name, then gains an extra user
        // and a changed tahun_min. This way copied rows can be recognised once they arrive in
        // Con1.
        SchoolFixture older = school;
        older.nama = QStringLiteral("SD Negeri 1 Contoh (lama)");
        makeSchoolFile(home() + "DUMAClient2022.db", older);
        dm.openCon2(home() + "DUMAClient2022.db");
        dm.Con2.exec("insert into pengguna (pengguna_id, nama, email, password, soft_delete, create_date, last_update) "
                     "values ('Pengguna2BBBBBBBBBBBBBB', 'Operator', 'op@sekolah.sch.id', 'X', 0, '2022-01-01', "
                     "'2022-01-01')");
        dm.Con2.exec("update app_config set varValue='2019' where varName='tahun_min'");
    }
};

// CopyTableRows returns the number of source rows written, and it overwrites target rows that have
// the same key. The three pengguna rows come from the fixture user (overwritten), Con2's extra
// user, and the local-only user, which stays. Running all three copies again must leave every dump
// unchanged.
TEST_F(CopyTest, CopyTableRowsOverwritesByKeyAndTwiceIsOnce)
{
    dm.Con1.exec("insert into pengguna (pengguna_id, nama, email, password, soft_delete, create_date, last_update) "
                 "values ('OnlyHereCCCCCCCCCCCCCC', 'Lokal', 'l@x.id', 'X', 0, '2023-01-01', '2023-01-01')");
    // The three copies run inside one transaction on Con1.
    dm.Con1.begin();
    EXPECT_EQ(dm.CopyTableRows("mst_sekolah", "sekolah_id"), 1);
    EXPECT_EQ(dm.CopyTableRows("pengguna", "pengguna_id"), 2);
    EXPECT_EQ(dm.CopyTableRows("app_config", "varname"), 5); // the template keys and the school's
    dm.Con1.commit();
    EXPECT_EQ(dm.getNamaSekolah(), QStringLiteral("SD Negeri 1 Contoh (lama)"));
    EXPECT_EQ(dm.getConfig("tahun_min"), QStringLiteral("2019"));
    EXPECT_EQ(one("select count(*) from pengguna"), QStringLiteral("3")); // rows only in the target stay
    const QString once = dump(dm.Con1, "pengguna", "pengguna_id") + dump(dm.Con1, "app_config", "varName") +
                         dump(dm.Con1, "mst_sekolah", "sekolah_id");
    dm.CopyTableRows("mst_sekolah", "sekolah_id");
    dm.CopyTableRows("pengguna", "pengguna_id");
    dm.CopyTableRows("app_config", "varname");
    EXPECT_EQ(dump(dm.Con1, "pengguna", "pengguna_id") + dump(dm.Con1, "app_config", "varName") +
                  dump(dm.Con1, "mst_sekolah", "sekolah_id"),
              once);
}

TEST_F(CopyTest, ARowTheTargetRefusesIsSkipped)
{
    dm.Con1.exec("create trigger refuse before insert on pengguna when new.email = 'op@sekolah.sch.id' "
                 "begin select raise(abort, 'no'); end");
    // The trigger refuses only Con2's extra user, so just one of the two source rows is written
    // and counted. A bad table name, a name carrying a second statement, or an unknown key column
    // throw DbError instead of being skipped.
    EXPECT_EQ(dm.CopyTableRows("pengguna", "pengguna_id"), 1);
    EXPECT_EQ(one("select count(*) from pengguna"), QStringLiteral("1"));
    EXPECT_THROW(dm.CopyTableRows("no_such_table", "id"), DbError);
    EXPECT_THROW(dm.CopyTableRows("pengguna; drop table pengguna", "id"), DbError);
    EXPECT_THROW(dm.CopyTableRows("pengguna", "no_such_column"), DbError);
}

TEST_F(CopyTest, ItemReferenceTableIsReplacedWhole)
{
    // Con2's reference table is replaced by two rows: one with a fractional price, and one with
    // null bounds and a null category.
    dm.Con2.exec("delete from ref_acuan_barang");
    dm.Con2.exec("insert into ref_acuan_barang (id_barang, kode_rekening, nama_barang, satuan, harga_barang, "
                 "batas_bawah, batas_atas, create_date, last_update, kategori) values "
                 "('B1', '5.1.02.01.01.0024', 'Kertas', 'Rim', 45000.5, 40000, 55000, '2022-01-01', '2022-01-01', 'ATK'),"
                 "('B2', '5.1.02.01.01.0024', 'Pena', 'Buah', 3000, NULL, NULL, '2022-01-01', '2022-01-01', NULL)");
    EXPECT_EQ(dm.CopyItemReferenceTable(), 2);
    // After the copy, the target's dump equals the source's row for row, so none of the rows the
    // target held before remain beside the copied ones.
    EXPECT_EQ(dump(dm.Con1, "ref_acuan_barang", "id_barang"), dump(dm.Con2, "ref_acuan_barang", "id_barang"));
    Statement st(dm.Con1, "select typeof(harga_barang), harga_barang from ref_acuan_barang where id_barang='B1'");
    ASSERT_TRUE(st.step());
    // The price stays a real instead of turning into text. money reads 45000.5 as raw 450005000,
    // which is the rupiah value scaled by 10000.
    EXPECT_EQ(st.text(0), QStringLiteral("real"));
    EXPECT_EQ(st.money(1), Money::fromRaw(450005000));
}

} // namespace
