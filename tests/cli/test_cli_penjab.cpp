/*
 * Checks tolip-cli's penjab list and penjab save on a 2023 year file. Periods are listed as JSON,
 * edited as a JSON array written to a file, and saved back. SetUp gives the seeded period a komite
 * name and adds a budget. run starts the CLI and parses standard output, saveFile writes the
 * period list, and table snapshots the sekolah_penjab rows with the first budget's id_penjab.
 * Comparing snapshots before and after a refused save shows that nothing was written.
 */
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
        // Filling komite completes the seeded period, so only the periods a test adds can lack
        // names.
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
        // This run does not close stdin, and it waits for the process for at most 60 seconds.
        p.waitForFinished(60000);
        *status = p.exitCode();
        if (err)
            *err = QString::fromUtf8(p.readAllStandardError());
        // Output that does not parse as a JSON object gives an empty object.
        return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    }

    QString saveFile(const QJsonArray& periods)
    {
        // One fixed path is overwritten by each call.
        const QString path = home() + "periods.json";
        writeTextFile(path, QJsonDocument(periods).toJson());
        return path;
    }

    QString table()
    {
        Database db;
        db.open(home() + "DUMAClient2023.db", dbKey(), true);
        // Rows are ordered by soft_delete and then start date, so live rows come first in date
        // order and two snapshots compare reliably.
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
    // The new period has only a start month: it has no names and no id.
    periods.append(QJsonObject{{"bulan_start", 7}});
    QString err;
    run({"penjab", "save", saveFile(periods)}, &status, &err);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(err.startsWith("Kepala Sekolah, Bendahara atau Komite belum diisi\n")) << err.toStdString();
    EXPECT_EQ(table(), before);

    // the listed period still says it ends in December: it would overlap the new one, so it ends in June now
    QJsonObject first = periods[0].toObject();
    // Ending the first period in June leaves July to December for the new one, 1-6 then 7-12, with
    // no gap.
    first["bulan_end"] = 6;
    periods[0] = first;
    periods[1] = QJsonObject{{"bulan_start", 7}, {"ks", "Ani"}, {"bendahara", "Budi"}, {"komite", "Citra"}};
    const QJsonObject saved = run({"penjab", "save", saveFile(periods)}, &status);
    ASSERT_EQ(status, 0);
    const QJsonArray after = saved["periods"].toArray();
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0].toObject()["caption"].toString(), "Januari - Juni");
    EXPECT_EQ(after[1].toObject()["caption"].toString(), "Juli - Desember");
    // A new period gets a generated id of 22 characters, the same length as the seeded id.
    EXPECT_EQ(after[1].toObject()["id"].toString().size(), 22);
    // After the split, the budget still points to the first period.
    EXPECT_EQ(table(), "2023-01-01|2023-06-30|Kepala Sekolah|Bendahara|Komite|0\n"
                       "2023-07-01|2023-12-31|Ani|Budi|Citra|0\n"
                       "PenjabAAAAAAAAAAAAAAAA");
}

TEST_F(CliPenjabTest, APeriodListThatDoesNotTileTheYearIsRefused)
{
    const QJsonObject names{{"ks", "Ani"}, {"bendahara", "Budi"}, {"komite", "Citra"}};
    // Builds a fully named period from the start month to the end month, with an id only when one
    // is given.
    const auto period = [&](int start, int end, const QString& id = QString()) {
        QJsonObject p = names;
        p["bulan_start"] = start;
        p["bulan_end"] = end;
        if (!id.isEmpty())
            p["id"] = id;
        return p;
    };
    const QString tiled = "Periode penanggung jawab harus bersambung dari Januari sampai Desember, tanpa celah dan "
                          "tanpa tumpang tindih";
    // Each case is refused without writing. The cases are: April missing, months 7 and 8 in two
    // periods, two whole-year periods, a year that ends in June, and an id the table does not
    // hold.
    const struct
    {
        const char* name;
        QJsonArray periods;
        QString text;
    } cases[] = {
        {"gap", {period(1, 3), period(5, 12)}, tiled},
        {"overlap", {period(1, 8), period(7, 12)}, tiled},
        {"out of order", {period(1, 12), period(1, 12)}, tiled},
        {"not to December", {period(1, 6)}, tiled},
        {"unknown id",
         {period(1, 6, "PenjabAAAAAAAAAAAAAAAA"), period(7, 12, "PenjabTakAdaAAAAAAAAAA")},
         "Periode penanggung jawab PenjabTakAdaAAAAAAAAAA tidak ditemukan, muat ulang data lalu simpan kembali"},
    };
    int status = -1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = table();
        QString err;
        run({"penjab", "save", saveFile(c.periods)}, &status, &err);
        EXPECT_EQ(status, 1);
        // The whole of standard error is compared: the dialog title line, the message and the
        // final newline.
        EXPECT_EQ(err, "Penanggung Jawab\n" + c.text + "\n");
        EXPECT_EQ(table(), before);
    }

    // a list that leaves out a stored period replaces the whole set: no period stays live beside it
    run({"penjab", "save", saveFile({period(1, 3, "PenjabAAAAAAAAAAAAAAAA"), period(4, 12)})}, &status);
    // The first save splits the year at March and adds a new period that runs from April.
    ASSERT_EQ(status, 0);
    // The second save gives no id for the April period created by the first save. That stored
    // period is therefore left out of the list and must not stay live.
    run({"penjab", "save", saveFile({period(1, 6, "PenjabAAAAAAAAAAAAAAAA"), period(7, 12)})}, &status);
    ASSERT_EQ(status, 0);
    Database db;
    db.open(home() + "DUMAClient2023.db", dbKey(), true);
    // substr takes the month digits of each yyyy-mm-dd date. Exactly two live periods remain:
    // January to June and July to December.
    EXPECT_EQ(queryRowsText(db, "select substr(tanggal_mulai,6,2)||'-'||substr(tanggal_selesai,6,2) from "
                                "sekolah_penjab where soft_delete=0 order by tanggal_mulai"),
              "01-06\n07-12");
}

} // namespace
