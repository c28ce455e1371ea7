#include "Builders.h"
#include "DbTestSupport.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "db/Database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// penjab list and save run the window's service on the year file: the same refusal, the same writing.
class CliPenjabTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        makeSchoolYearFile(home(), 2023);
        Database db;
        db.open(home() + "DUMAClient2023.db", dbKey(), true);
        db.exec("update sekolah_penjab set komite='Komite'");
        BudgetRow().id("TanpaPenjabAAAAAAAAAAA").insert(db);
    }

    QJsonObject run(const QStringList& args, int* status, QString* err = nullptr)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TOLIP_INSTALL_DIR", installDir());
        p.setProcessEnvironment(env);
        p.start(installDir() + "tolip-cli", QStringList{"--data-dir", home(), "--year", "2023"} + args);
        p.waitForFinished(60000);
        *status = p.exitCode();
        if (err)
            *err = QString::fromUtf8(p.readAllStandardError());
        return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    }

    QString saveFile(const QJsonArray& periods)
    {
        const QString path = home() + "periods.json";
        writeTextFile(path, QJsonDocument(periods).toJson());
        return path;
    }

    QString table()
    {
        Database db;
        db.open(home() + "DUMAClient2023.db", dbKey(), true);
        return queryRowsText(db, "select tanggal_mulai, tanggal_selesai, ks, bendahara, komite, soft_delete "
                                 "from sekolah_penjab order by soft_delete, tanggal_mulai") +
               "\n" + firstValue(db, "select id_penjab from anggaran");
    }
};

TEST_F(CliPenjabTest, ListThenSaveASplitYear)
{
    int status = -1;
    const QJsonObject listed = run({"penjab", "list"}, &status);
    ASSERT_EQ(status, 0);
    QJsonArray periods = listed["periods"].toArray();
    ASSERT_EQ(periods.size(), 1);
    EXPECT_EQ(periods[0].toObject()["id"].toString(), "PenjabAAAAAAAAAAAAAAAA");
    EXPECT_EQ(periods[0].toObject()["caption"].toString(), "Januari - Desember");
    EXPECT_EQ(periods[0].toObject()["ks"].toString(), "Kepala Sekolah");
    EXPECT_FALSE(listed["penanggung_jawab_anggaran"].toBool());

    // a second period from July without names is refused with the window's message, writing nothing
    const QString before = table();
    periods.append(QJsonObject{{"bulan_start", 7}});
    QString err;
    run({"penjab", "save", saveFile(periods)}, &status, &err);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(err.startsWith("Kepala Sekolah, Bendahara atau Komite belum diisi\n")) << err.toStdString();
    EXPECT_EQ(table(), before);

    periods[1] = QJsonObject{{"bulan_start", 7}, {"ks", "Ani"}, {"bendahara", "Budi"}, {"komite", "Citra"}};
    const QJsonObject saved = run({"penjab", "save", saveFile(periods)}, &status);
    ASSERT_EQ(status, 0);
    const QJsonArray after = saved["periods"].toArray();
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0].toObject()["caption"].toString(), "Januari - Juni");
    EXPECT_EQ(after[1].toObject()["caption"].toString(), "Juli - Desember");
    EXPECT_EQ(after[1].toObject()["id"].toString().size(), 22);
    EXPECT_EQ(table(), "2023-01-01|2023-06-30|Kepala Sekolah|Bendahara|Komite|0\n"
                       "2023-07-01|2023-12-31|Ani|Budi|Citra|0\n"
                       "PenjabAAAAAAAAAAAAAAAA");

    // periods out of order are not the window's and are refused as usage
    run({"penjab", "save", saveFile(QJsonArray{QJsonObject{{"ks", "a"}}, QJsonObject{{"bulan_start", 1}}})}, &status);
    EXPECT_EQ(status, 2);
}

} // namespace
