// A school's year from a new installation to a month sent, through tolip-cli against tolip-devserver: register,
// synchronise, make and fill a work paper, submit it, the office approves it, the status check applies it, a
// month is activated, booked (a receipt, a withdrawal, a spending), closed, sent and printed; then the server holds
// what the year file holds. Run for 2023 and for the current year of a clock set to 14 December 2026.
#include "DevServerProcess.h"
#include "TestSupport.h"
#include "core/Ids.h"
#include "db/Database.h"
#include "db/Statement.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>

namespace {

class CliChainTest : public TolipTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        // Server and tolip-cli both read the clock from the environment.
        qputenv("TOLIP_NOW", "2026-12-14 09:00:00");
        ASSERT_EQ(server.start(true), QString());
    }
    void TearDown() override
    {
        qunsetenv("TOLIP_NOW");
        TolipTest::TearDown();
    }
    QString year() const { return QString::number(GetParam()); }
    // A date of the budget year: "01-10" gives "2026-01-10".
    QString day(const char* monthDay) const { return year() + QLatin1Char('-') + QLatin1String(monthDay); }
    QString yearFile() const { return home() + "DUMAClient" + year() + ".db"; }
    // tolip-cli against the test's server; standard output as JSON (the part from the first "{" or "[").
    QJsonDocument cli(const QStringList& args, const QByteArray& input = QByteArray())
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TOLIP_INSTALL_DIR", installDir());
        p.setProcessEnvironment(env);
        p.start(installDir() + "tolip-cli",
                QStringList{"--data-dir", home(), "--year", year(), "--server", server.url()} + args);
        if (!input.isEmpty())
            p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(120000);
        const QByteArray out = p.readAllStandardOutput();
        EXPECT_EQ(p.exitCode(), 0) << args.join(' ').toStdString() << "\n"
                                   << p.readAllStandardError().toStdString() << out.toStdString();
        const qsizetype start = [&out] {
            const qsizetype brace = out.indexOf('{'), bracket = out.indexOf('[');
            return brace < 0 ? bracket : bracket < 0 ? brace : std::min(brace, bracket);
        }();
        return QJsonDocument::fromJson(start < 0 ? QByteArray() : out.mid(start));
    }
    QString local(const QString& sql)
    {
        Database db;
        db.open(yearFile(), dbKey(), true);
        Statement st(db, sql);
        return st.step() ? st.text(0) : QString();
    }
    // Rows of a table for the budget, as "id|…" lines, from the year file or from the server's store (which keeps
    // identifiers as lower-case GUID text).
    QSet<QString> rows(Database& db, const QString& sql, const QString& budget, bool serverSide)
    {
        Statement st(db, sql);
        st.bind(1, serverSide ? IdToGuidText(budget).mid(1, 36).toLower() : budget);
        QSet<QString> out;
        while (st.step()) {
            QString id = st.text(0);
            if (!serverSide)
                id = IdToGuidText(id).mid(1, 36).toLower();
            out << id + QLatin1Char('|') + st.text(1);
        }
        return out;
    }

    DevServerProcess server;
};

} // namespace

TEST_P(CliChainTest, ANewSchoolYearFromRegistrationToAMonthSent)
{
    // A new installation: the first configuration and the full synchronisation.
    const QJsonDocument registered = cli({"register", "--npsn", "20301234", "--email", "baru@sdn1contoh.sch.id",
                                          "--name", "Bendahara Baru", "--phone", "081234567890"},
                                         "rahasia-baru\n");
    cli({"sync", "full"});
    ASSERT_EQ(local("select varValue from app_config where varName='active'"), QStringLiteral("1"));

    ASSERT_EQ(local("select varValue from app_config where varName='tahun_anggaran'"), year());

    // A work paper of BOS Daerah for one photocopier and a month of data packages, with the committee chair its
    // submission asks for.
    cli({"budget", "create", "--source", "3", "--amount", "36000000"});
    QString budget;
    for (const QJsonValue& b : cli({"plan", "budgets"}).array())
        if (b.toObject()["id_ref_sumber_dana"].toInt() == 3)
            budget = b.toObject()["id_anggaran"].toString();
    ASSERT_FALSE(budget.isEmpty());
    QJsonObject penjab = cli({"penjab", "list"}).object();
    QJsonArray periods = penjab["periods"].toArray();
    for (qsizetype i = 0; i < periods.size(); ++i) {
        QJsonObject p = periods[i].toObject();
        p["komite"] = QStringLiteral("Hj. Siti Aminah");
        p["nip_komite"] = QStringLiteral("-");
        p["nip_ks"] = QStringLiteral("196805121990032004");
        periods[i] = p;
    }
    penjab["periods"] = periods;
    writeTextFile(scratch("in") + "penjab.json", QJsonDocument(penjab).toJson());
    cli({"penjab", "save", scratch("in") + "penjab.json"});
    const QString goods = local("select id_barang from ref_acuan_barang where kode_rekening='5.2.02.05.01.0004' "
                                "and harga_barang = 35000000 order by id_barang limit 1");
    const QString activity = local("select id_ref_kode from ref_kode where expired_date is null and "
                                   "uraian_kode='Penyediaan Buku Teks Utama untuk Peserta Didik'");
    ASSERT_FALSE(goods.isEmpty());
    ASSERT_FALSE(activity.isEmpty());
    writeTextFile(scratch("in") + "item.json",
                  QStringLiteral(R"({"budget": "%1", "id_ref_kode": "%2", "kode_rekening": "5.2.02.05.01.0004", )"
                                 R"("id_barang": "%3", "satuan": "Unit", "harga_satuan": "35000000", )"
                                 R"("bulan": {"1": [1]}})")
                      .arg(budget, activity, goods)
                      .toUtf8());
    cli({"plan", "add", scratch("in") + "item.json"});
    writeTextFile(scratch("in") + "data.json",
                  QStringLiteral(R"({"budget": "%1", "id_ref_kode": "%2", "kode_rekening": "5.1.02.02.01.0063", )"
                                 R"("id_barang": "BRG-5.1.02.02.01.0063-0002", "satuan": "Paket", )"
                                 R"("harga_satuan": "50000", "bulan": {"1": [20]}})")
                      .arg(budget, activity)
                      .toUtf8());
    const QString dataItem = cli({"plan", "add", scratch("in") + "data.json"}).object()["id_rapbs"].toString();
    ASSERT_FALSE(dataItem.isEmpty());

    // Submitted, approved by the district office, and the approval applied.
    EXPECT_EQ(cli({"sync", "submit", "--budget", budget}).object()["outcome"].toString(), QStringLiteral("done"));
    QString out;
    ASSERT_EQ(server.admin({"budget", "approve", IdToGuidText(budget).mid(1, 36).toLower()}, &out), 0)
        << out.toStdString();
    EXPECT_EQ(cli({"sync", "status"}).object()["outcome"].toString(), QStringLiteral("decided"));
    EXPECT_EQ(local("select is_approve from anggaran where id_anggaran='" + budget + "'"), QStringLiteral("1"));

    // January: activated, the transfer received, cash withdrawn and spent on the data packages, closed and sent.
    cli({"months", "activate", "--budget", budget, "--month", "1"});
    cli({"receipt", "add", "--budget", budget, "--date", day("01-10"), "--amount", "36000000", "--yes"});
    cli({"ledger", "transfer", "--budget", budget, "--kind", "tarik", "--amount", "1000000", "--date", day("01-12")});
    const QString line = local("select id_rapbs_periode from rapbs_periode where id_rapbs='" + dataItem + "'");
    writeTextFile(scratch("in") + "spend.json",
                  QStringLiteral(R"({"budget": "%1", "payment": "cash", "month": 1, "account": "5.1.02.02.01.0063", )"
                                 R"("line": "%2", "volume": 20, "unit_price": 50000, "date": "%3", "kenanga": false, )"
                                 R"("taxes": {"use": true, "npwp": true}, "yes": true})")
                      .arg(budget, line, day("01-20"))
                      .toUtf8());
    EXPECT_EQ(cli({"ledger", "spend", scratch("in") + "spend.json"}).object()["no_bukti"].toString(),
              QStringLiteral("BPU01"));
    const QJsonObject closed =
        cli({"months", "close", "--budget", budget, "--month", "1", "--interest", "1000", "--interest-tax", "100"})
            .object();
    EXPECT_TRUE(closed["sent"].toBool());

    // The month's cash book prints with the year's report and closes at 36,000,000 - 1,000,000 + 1,000 - 100.
    const QString pdf = scratch("out") + "bku.pdf";
    const QJsonObject printed =
        cli({"report", "bku", "--budgets", budget, "--month", "1", "--kind", "umum", "--pdf", pdf}).object();
    EXPECT_EQ(printed["report"].toString(), "bku-" + year());
    EXPECT_GE(printed["pages"].toInt(), 1);
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    EXPECT_EQ(local("select saldo_akhir_bank + saldo_akhir_tunai from aktivasi_bku where id_periode = 81 and "
                    "soft_delete = 0 and id_anggaran='" +
                    budget + "'"),
              QStringLiteral("35000900"));

    // The server holds what the year file holds: the budget, its plan lines and its cash book.
    Database file;
    file.open(yearFile(), dbKey(), true);
    Database store;
    store.open(server.dataFolder() + QStringLiteral("/devserver.db"), QString(), true);
    const struct
    {
        const char* local;
        const char* server;
    } tables[] = {
        // The office's decision lives beside the uploaded budget on the server, as "/api/anggaran/last" reports it.
        {"select id_anggaran, jumlah || '|' || is_approve from anggaran where id_anggaran=?1",
         "select a.id_anggaran, a.jumlah || '|' || case p.status when 1 then 1 when 2 then 0 else a.is_approve end "
         "from anggaran a left join pengajuan p on p.npsn = a.npsn and p.tahun = a.tahun and p.id_anggaran = "
         "a.id_anggaran where a.id_anggaran=?1"},
        {"select rp.id_rapbs_periode, rp.id_periode || '|' || rp.jumlah from rapbs_periode rp join rapbs r on "
         "r.id_rapbs = rp.id_rapbs where r.id_anggaran=?1 and rp.soft_delete = 0",
         "select rp.id_rapbs_periode, rp.id_periode || '|' || rp.jumlah from rapbs_periode rp join rapbs r on "
         "r.id_rapbs = rp.id_rapbs and r.npsn = rp.npsn where r.id_anggaran=?1 and rp.soft_delete = 0"},
        {"select id_kas_umum, id_ref_bku || '|' || saldo || '|' || substr(tanggal_transaksi, 1, 10) from kas_umum "
         "where id_anggaran=?1 and soft_delete = 0",
         "select id_kas_umum, id_ref_bku || '|' || saldo || '|' || substr(tanggal_transaksi, 1, 10) from kas_umum "
         "where id_anggaran=?1 and soft_delete = 0"},
    };
    for (const auto& t : tables) {
        const QSet<QString> mine = rows(file, QString::fromLatin1(t.local), budget, false);
        EXPECT_FALSE(mine.isEmpty()) << t.local;
        EXPECT_EQ(rows(store, QString::fromLatin1(t.server), budget, true), mine) << t.local;
    }
}

INSTANTIATE_TEST_SUITE_P(Years, CliChainTest, ::testing::Values(2023, 2026),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });
