// The answer forms of the endpoints that hand data to the program.
#include "DevserverHarness.h"
#include "ServerIds.h"
#include "core/AppPaths.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace {

// True only for a JSON string in the bare lower-case 8-4-4-4-12 form without braces, which tells
// the server's identifiers apart from the braced upper-case form PlanRows builds.
bool isServerGuid(const Json& v)
{
    static const QRegularExpression form(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    return v.is_string() && form.match(QString::fromStdString(v.get<std::string>())).hasMatch();
}

// Returns the first entry whose VarName matches; entries without VarName count as "". The
// "<missing>" marker lets an absent name fail an EXPECT with a readable value.
QString nameValue(const Json& list, const char* name)
{
    for (const Json& e : list) {
        if (e.value("VarName", "") == name)
            return QString::fromStdString(e.value("VarValue", ""));
    }
    return QStringLiteral("<missing>");
}

// Every test here starts with the SD school registered and holding its school-account token; the
// ASSERT in SetUp stops the test when registration gives no token.
class DevserverAnswers : public DevserverTest
{
protected:
    void SetUp() override
    {
        DevserverTest::SetUp();
        m_school = registerSchool();
        ASSERT_FALSE(m_school.isEmpty());
    }

    QString m_school;
};

TEST_F(DevserverAnswers, ConfigurationIsANameValueListWithSchoolOverrides)
{
    const Json sd = parseJson(get(QStringLiteral("/api/utils/config"), m_school));
    ASSERT_TRUE(sd.is_array());
    // Each entry must hold exactly the two string keys and nothing more.
    for (const Json& e : sd) {
        EXPECT_EQ(e.size(), 2u);
        EXPECT_TRUE(e["VarName"].is_string() && e["VarValue"].is_string());
    }
    for (const char* key : {"count_allow_pergeseran", "jenis_kinerja", "month_perubahan", "periode_perubahan",
                            "approval_bku", "lock_bku"})
        EXPECT_NE(nameValue(sd, key), QStringLiteral("<missing>")) << key;
    // The same setting differs per school: "1" for the SD school and "0" for the SMP school
    // registered next.
    EXPECT_EQ(nameValue(sd, "approval_bku"), QStringLiteral("1"));
    const QString smp = registerSchool(QLatin1String(SmpNpsn), 2023, QStringLiteral("tu@smp.example.invalid"));
    EXPECT_EQ(nameValue(parseJson(get(QStringLiteral("/api/utils/config"), smp)), "approval_bku"), QStringLiteral("0"));
    // Changed at the district office while the server runs.
    ASSERT_EQ(admin({"config", "set", "count_allow_pergeseran", "5", "--npsn", SdNpsn}).status, 0);
    // The running server answers the value set by the admin command without a restart, so
    // configuration is read per request.
    EXPECT_EQ(nameValue(parseJson(get(QStringLiteral("/api/utils/config"), m_school)), "count_allow_pergeseran"),
              QStringLiteral("5"));

    const Json settings = parseJson(get(QStringLiteral("/api/sekolah/config"), m_school));
    ASSERT_TRUE(settings.is_object());
    EXPECT_EQ(settings.value("allow_upsiswa", ""), "1");
    EXPECT_EQ(settings.value("allow_non_tunai_bank", ""), "1");
}

TEST_F(DevserverAnswers, SchoolYearsRegionsAndStaff)
{
    // Lookups by NPSN use the registration token, while the school's own endpoints use the
    // school-account token.
    const QString reg = registrationToken();
    // Both schools carry every year from 2019 to next year, whatever years the seed names.
    Json years = Json::array();
    // The expected list is built from AppPaths::lastYear rather than written out, and the next
    // check keeps it reaching at least 2027.
    for (int year = 2019; year <= AppPaths::lastYear(); ++year)
        years.push_back(year);
    EXPECT_GE(years.back().get<int>(), 2027);
    EXPECT_EQ(parseJson(get(QStringLiteral("/api/utils/listtahun?npsn=20301234"), reg)), years);
    EXPECT_EQ(parseJson(get(QStringLiteral("/api/utils/listtahun?npsn=20504321"), reg)), years);
    // An unknown NPSN answers an empty array, not an error.
    EXPECT_EQ(parseJson(get(QStringLiteral("/api/utils/listtahun?npsn=99999999"), reg)), Json::array());

    const Json sd = parseJson(get(QStringLiteral("/api/sekolah"), m_school));
    EXPECT_TRUE(isServerGuid(sd["sekolah_id"]));
    EXPECT_EQ(sd.value("npsn", ""), SdNpsn);
    EXPECT_EQ(sd.value("nama", ""), "SD Negeri 1 Contoh");
    EXPECT_EQ(sd.value("bentuk_pendidikan_id", 0), 5);
    EXPECT_EQ(sd.value("jumlah_siswa", 0), 240);
    // The trailing spaces belong to the expected code, so an answer with trimmed spaces fails.
    EXPECT_EQ(sd.value("kode_wilayah", ""), "016001  ");
    for (const char* key : {"kepsek", "nip_kepsek", "tu", "nip_tu", "create_date", "last_update"})
        EXPECT_TRUE(sd[key].is_string()) << key;
    const Json smp = parseJson(get(QStringLiteral("/api/sekolah/param?npsn=20504321&tahun=2023"), reg));
    EXPECT_EQ(smp.value("bentuk_pendidikan_id", 0), 6);
    // A year the school list does not carry answers the literal body "null".
    EXPECT_EQ(get(QStringLiteral("/api/sekolah/param?npsn=20504321&tahun=2018"), reg).text(), QStringLiteral("null"));

    const Json regions = parseJson(get(QStringLiteral("/api/referensi/wilayahsekolah"), m_school));
    ASSERT_EQ(regions.size(), 3u);
    // Levels must descend 3, 2, 1, and each entry's parent code must equal the next entry's code,
    // so the list walks up the region chain one level at a time.
    for (std::size_t i = 0; i < regions.size(); ++i) {
        EXPECT_EQ(regions[i].value("id_level_wilayah", 0), 3 - static_cast<int>(i));
        if (i + 1 < regions.size()) {
            EXPECT_EQ(regions[i]["mst_kode_wilayah"], regions[i + 1]["kode_wilayah"]);
        }
    }
    const Json smpRegions =
        parseJson(get(QStringLiteral("/api/referensi/wilayahsekolah?npsn=20504321&tahun=2023"), reg));
    ASSERT_EQ(smpRegions.size(), 3u);
    EXPECT_EQ(smpRegions[0].value("kode_wilayah", ""), "036302  ");

    const Json staff = parseJson(get(QStringLiteral("/api/sekolah/ptk"), m_school));
    // The set of staff kinds must be exactly these eight, and at least one soft-deleted row must
    // still be delivered.
    QSet<int> kinds;
    bool anyDeleted = false;
    for (const Json& p : staff) {
        kinds << p.value("jenis_ptk_tolip", 0);
        anyDeleted = anyDeleted || p.value("soft_delete", 0) == 1;
        EXPECT_TRUE(isServerGuid(p["ptk_id"]) && isServerGuid(p["sekolah_id"]));
        EXPECT_EQ(p.value("tahun_ajaran_id", 0), 2023);
    }
    EXPECT_EQ(kinds, (QSet<int>{10, 11, 20, 21, 30, 31, 40, 41}));
    EXPECT_TRUE(anyDeleted);
}

TEST_F(DevserverAnswers, CeilingsPerFundSourceAndRevision)
{
    struct Case
    {
        QString query;
        Json jumlah; // null: the answer is "null"
        int volume;
    };
    // A null jumlah means the whole body must be "null". revisi_ke=100 answers like no revision
    // for source 1 but null for source 3.
    const Case cases[] = {
        {QStringLiteral("id_sumber_dana=1"), 216000000, 240},
        {QStringLiteral("id_sumber_dana=1&revisi_ke=0"), 216000000, 240},
        {QStringLiteral("id_sumber_dana=1&revisi_ke=100"), 216000000, 240},
        {QStringLiteral("id_sumber_dana=12"), 45000000, 1},
        {QStringLiteral("id_sumber_dana=33"), 12500000, 0},
        {QStringLiteral("id_sumber_dana=11"), nullptr, 0},
        {QStringLiteral("id_sumber_dana=3&revisi_ke=100"), nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        const HttpReply r = get(QStringLiteral("/api/anggaran/pagu?") + c.query, m_school);
        ASSERT_EQ(r.status, 200);
        if (c.jumlah.is_null()) {
            EXPECT_EQ(r.text(), QStringLiteral("null"));
            continue;
        }
        const Json pagu = parseJson(r);
        EXPECT_EQ(pagu["Jumlah"], c.jumlah);
        EXPECT_EQ(pagu.value("Volume", -1), c.volume);
        // The source is taken from the query's first &-section after the 15 characters of
        // "id_sumber_dana=": "id_sumber_dana=1&revisi_ke=0" gives "1", and the answer must carry
        // it as a string.
        EXPECT_EQ(pagu.value("IdSumberDana", ""), c.query.section(QLatin1Char('&'), 0, 0).mid(15).toStdString());
    }
    // The second school has Afirmasi (11) and no Kinerja (12).
    const QString smp = registerSchool(QLatin1String(SmpNpsn), 2023, QStringLiteral("tu@smp.example.invalid"));
    EXPECT_EQ(get(QStringLiteral("/api/anggaran/pagu?id_sumber_dana=12"), smp).text(), QStringLiteral("null"));
    EXPECT_EQ(parseJson(get(QStringLiteral("/api/anggaran/pagu?id_sumber_dana=11"), smp)).value("Jumlah", 0), 60000000);
}

TEST_F(DevserverAnswers, TransfersAsOneObjectOrAnEmptyBody)
{
    const Json salur = parseJson(get(QStringLiteral("/api/bku/salur"), m_school));
    EXPECT_EQ(salur.value("selesai_laporan_tahun_lalu", ""), "true");
    EXPECT_EQ(salur["silpa"].value("total", 0), 12500000);
    EXPECT_EQ(salur.value("carry_over", 0), 2500000);
    ASSERT_EQ(salur["penerimaan"].size(), 2u);
    const Json& second = salur["penerimaan"][1];
    EXPECT_EQ(second.value("tahap", ""), "2");
    EXPECT_EQ(second["pengurang"]["denda"].value("persen", 0), 2);
    EXPECT_EQ(second["pengurang"]["denda"].value("total", 0), 2160000);

    // A year the seed does not name has the transfers of its newest earlier year, moved into it.
    const Json later =
        parseJson(get(QStringLiteral("/api/bku/salur"), token(QStringLiteral("203012342026"), schoolPassword())));
    EXPECT_EQ(later["silpa"].value("tanggal", ""), "2026-01-16");
    ASSERT_EQ(later["penerimaan"].size(), 2u);
    EXPECT_EQ(later["penerimaan"][0].value("tanggal", ""), "2026-02-14");
    EXPECT_EQ(later["penerimaan"][1].value("total", 0), 105840000);

    // Registering the SMP school creates its 2022 account; for that year the test expects status
    // 200 with an empty body rather than "null" or an error.
    registerSchool(QLatin1String(SmpNpsn), 2023, QStringLiteral("tu@smp.example.invalid"));
    const HttpReply none =
        get(QStringLiteral("/api/bku/salur"), token(QStringLiteral("205043212022"), schoolPassword()));
    EXPECT_EQ(none.status, 200);
    EXPECT_TRUE(none.body.isEmpty());
}

TEST_F(DevserverAnswers, UserLookupAnswersAQuotedGuidOrNull)
{
    // The e-mail is given with an upper-case local part, so the lookup must ignore case; the
    // answer is a quoted JSON string.
    const HttpReply known = get(QStringLiteral("/api/users/pengguna?email=BENDAHARA@example.invalid"), m_school);
    ASSERT_TRUE(known.text().startsWith(QLatin1Char('"')));
    EXPECT_TRUE(isServerGuid(parseJson(known)));
    EXPECT_EQ(get(QStringLiteral("/api/users/pengguna?email=nobody%40example.invalid"), m_school).text(),
              QStringLiteral("null"));
    // Registration during the synchronisation updates the known user and answers its identifier.
    const HttpReply posted = postForm(QStringLiteral("/api/users/pengguna"),
                                      {{QStringLiteral("email"), QStringLiteral("bendahara@example.invalid")},
                                       {QStringLiteral("nama"), QStringLiteral("Bendahara Baru")},
                                       {QStringLiteral("password"), QStringLiteral("0123456789ABCDEF0123456789ABCDEF")},
                                       {QStringLiteral("telepon"), QString()}},
                                      m_school);
    // Posting an e-mail that is already known answers the same identifier text as the lookup
    // above.
    EXPECT_EQ(posted.text(), known.text());
    // Another e-mail while the school has an active user: "null".
    EXPECT_EQ(postForm(QStringLiteral("/api/users/pengguna"),
                       {{QStringLiteral("email"), QStringLiteral("other@example.invalid")},
                        {QStringLiteral("nama"), QStringLiteral("X")},
                        {QStringLiteral("password"), QStringLiteral("X")},
                        {QStringLiteral("telepon"), QString()}},
                       m_school)
                  .text(),
              QStringLiteral("null"));
}

TEST_F(DevserverAnswers, ReportFilesAreListedWithTheirDigestsAndDownloaded)
{
    const Json list = parseJson(get(QStringLiteral("/api/report/list"), m_school));
    ASSERT_GE(list.size(), 2u);
    // Each listed VarName is a file name and its VarValue is the hex MD5 of the bytes the download
    // returns.
    for (const Json& e : list) {
        const QString name = QString::fromStdString(e.value("VarName", ""));
        SCOPED_TRACE(name.toStdString());
        const HttpReply file = get(QStringLiteral("/api/report/download?filename=") + name, m_school);
        ASSERT_EQ(file.status, 200);
        EXPECT_EQ(QCryptographicHash::hash(file.body, QCryptographicHash::Md5).toHex().toStdString(),
                  e.value("VarValue", ""));
    }
    EXPECT_EQ(get(QStringLiteral("/api/report/download?filename=missing.fr3"), m_school).status, 404);
    // A new template published by the district office changes the listed digest.
    const QString file = dataDir() + QStringLiteral("/rka-unit-2023.fr3");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("<TfrxReport Version=\"2\"/>");
    out.close();
    ASSERT_EQ(admin({"report", "put", file}).status, 0);
    EXPECT_EQ(get(QStringLiteral("/api/report/download?filename=rka-unit-2023.fr3"), m_school).body,
              QByteArray("<TfrxReport Version=\"2\"/>"));
}

TEST_F(DevserverAnswers, ReferencesAreZippedRowsAfterNineBytes)
{
    struct Case
    {
        const char* path;
        const char* key;
        std::size_t atLeast;
    };
    const Case cases[] = {{"/api/referensi/kode", "id_ref_kode", 100},
                          {"/api/referensi/rekening", "kode_rekening", 50},
                          {"/api/referensi/barang", "id_barang", 50},
                          {"/api/referensi/transfer", "kode_rekening_new", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The early 14-digit stamp asks for every row; the body is octet-stream bytes that
        // unzipRows turns into a row array.
        const HttpReply r = get(QLatin1String(c.path) + QStringLiteral("?last_update=19010101000000"), m_school);
        ASSERT_EQ(r.status, 200);
        EXPECT_EQ(r.contentType, QStringLiteral("application/octet-stream"));
        QString error;
        const Json rows = unzipRows(r.body, &error);
        ASSERT_TRUE(rows.is_array()) << error.toStdString();
        EXPECT_GE(rows.size(), c.atLeast);
        EXPECT_TRUE(rows[0].contains(c.key));
        EXPECT_TRUE(rows[0].contains("last_update"));
    }
    // Activity codes and their parents travel as GUID text, the form the program turns into row identifiers.
    const Json codes = unzipRows(get(QStringLiteral("/api/referensi/kode?last_update=19010101000000"), m_school).body);
    // At least one code must have a parent, and every non-null parent must be in the server's GUID
    // form.
    int parents = 0;
    for (const Json& row : codes) {
        EXPECT_TRUE(isServerGuid(row["id_ref_kode"]));
        parents += row["parent_kode"].is_null() ? 0 : 1;
        EXPECT_TRUE(row["parent_kode"].is_null() || isServerGuid(row["parent_kode"]));
    }
    EXPECT_GT(parents, 0);
}

TEST_F(DevserverAnswers, ReferencesHonourLastUpdate)
{
    const QString path = QStringLiteral("/api/referensi/rekening?last_update=");
    const Json all = unzipRows(get(path + QStringLiteral("19010101000000"), m_school).body);
    ASSERT_FALSE(all.empty());
    std::string newest;
    // Comparing stamps as strings finds the newest because they are fixed-width
    // yyyy-mm-ddThh:nn:ss text, where text order is time order.
    for (const Json& row : all)
        newest = std::max(newest, row.value("last_update", std::string()));
    // Stripping every non-digit turns "2023-03-01T09:00:00" into "20230301090000", the 14-digit
    // form the query takes.
    const QString stamp = QString::fromStdString(newest).remove(QRegularExpression(QStringLiteral("[^0-9]")));
    ASSERT_EQ(stamp.size(), 14);
    // Asking with the newest stamp must give an empty array, so only rows changed strictly after
    // the stamp count.
    EXPECT_EQ(unzipRows(get(path + stamp, m_school).body), Json::array()) << "nothing changed since the newest stamp";

    // One changed row: the client gets the whole table again (so that it keeps every current row), with the
    // changed row's new stamp and expiry.
    const std::string account = all[0].value("kode_rekening", "");
    // The admin command gives one account row a new stamp and, with --expire, an expiry date.
    ASSERT_EQ(admin({"reference", "touch", "ref_rekening", QString::fromStdString(account), "--expire"}).status, 0);
    const Json again = unzipRows(get(path + stamp, m_school).body);
    // One changed row brings the whole table back, so the size must match the full download.
    ASSERT_EQ(again.size(), all.size());
    for (const Json& row : again) {
        if (row.value("kode_rekening", "") == account) {
            EXPECT_GT(row.value("last_update", std::string()), newest);
            EXPECT_TRUE(row["expired_date"].is_string());
        }
    }
}

} // namespace
