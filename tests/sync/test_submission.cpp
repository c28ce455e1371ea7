// The submission of a work paper for approval: the local checks refusing with their texts, the upload against
// tolip-devserver followed by the office's decision coming back through the approval status check, and a fault
// on any upload step returning the budget to "not submitted".
#include "Builders.h"
#include "DbTestSupport.h"
#include "SchoolFixture.h"
#include "SyncTestSupport.h"
#include "core/Ids.h"
#include "core/ProgressObserver.h"
#include "db/AppConfig.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "sync/ApprovalStatus.h"
#include "sync/Submission.h"
#include "test_http_devserver.h"

#include <functional>

namespace {

// Ids of the two ref_kode rows inserted in SetUp; KodeGuru's row is the activity that
// ATeacherItemWithoutStaffIsCountedButDoesNotStop plans.
const QString Kode = QStringLiteral("KodeAAAAAAAAAAAAAAAAAA");
const QString KodeGuru = QStringLiteral("KodeGuruAAAAAAAAAAAAAA");

class SubmissionTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        school.yearText = QStringLiteral("2023");
        // The static local makes addSchoolUser run once per process, and its result is not checked
        // here.
        static const int added = addSchoolUser(school, SchoolPassword);
        Q_UNUSED(added);
        // The server's database is read directly, to take its school id and a usable account.
        serverDb.open(server().dataFolder() + QStringLiteral("/devserver.db"), QString(), true);
        // The file belongs to the server's school: the server refuses rows of another one.
        school.sekolahId = GuidTextToId(firstValue(serverDb, "select sekolah_id from sekolah where npsn='20301234'"));
        // An account for which the server knows no goods, so that an item of it needs to name none.
        Account = firstValue(serverDb, "select min(r.kode_rekening) from ref_rekening r where r.kode_rekening like "
                                       "'5.1.02.%' and r.expired_date is null and not exists (select 1 from "
                                       "ref_acuan_barang b where b.kode_rekening = r.kode_rekening)");
        ASSERT_FALSE(Account.isEmpty());
        dm.openCon1(makeSchoolYearFile(home(), 2023, school));
        ASSERT_TRUE(dm.setConfig(ConfigKey::SchoolAccountPassword, SchoolPassword));
        // Three shifts are allowed by default. EachLocalCheckRefusesWithItsTexts lowers the limit
        // per case and sets it back to 3 before each one.
        dm.setConfig(ConfigKey::CountAllowPergeseran, QStringLiteral("3"));
        exec("update mst_sekolah set sekolah_id='" + school.sekolahId + "'");
        // The committee chair and both NIPs are filled, so the default budget passes the
        // persons-in-charge check. Individual tests blank these fields.
        exec("update sekolah_penjab set sekolah_id='" + school.sekolahId +
             "', komite='Ketua Komite', nip_ks='1970', nip_bendahara='1980'");
        // insert or replace makes the rows safe to insert again over ones the template already
        // holds.
        exec("insert or replace into ref_kode (id_ref_kode, id_kode, uraian_kode, is_bos_pusat, is_bos_prop, "
             "is_bos_kab, is_komite, is_lainnnya, id_level_kode, bentuk_pendidikan_id, create_date, last_update) "
             "values ('" +
             Kode +
             "', '05.03.01', 'Alat tulis', 1, 0, 0, 0, 0, 3, 5, '2023-01-01', '2023-01-01'), "
             "('" +
             KodeGuru + "', '07.12.01', 'Honor guru', 1, 0, 0, 0, 0, 3, 5, '2023-01-01', '2023-01-01')");
        exec("insert or replace into ref_rekening (kode_rekening, rekening, create_date, last_update) values ('" +
             Account + "', 'Belanja Alat Tulis', '2023-01-01', '2023-01-01')");
        // Items of an account with live goods must name one; this account has none.
        exec("delete from ref_acuan_barang where kode_rekening='" + Account + "'");
    }

public:
    void exec(const QString& sql) { dm.Con1.exec(sql); }
    // Returns the first value as text, so counts are compared as strings such as "0".
    QString one(const QString& sql) { return firstValue(dm.Con1, sql); }

    // A budget of source 1 whose plan uses its whole ceiling of 1,000,000 in one item.
    QString budget(int revisi = 0, const QString& revises = QString(), qint64 planned = 1000000,
                   const QString& kode = Kode)
    {
        const QString id = UniqueId();
        BudgetRow row;
        row.id(id).school(school.sekolahId).source(1).revision(revisi).total(Money::fromRupiah(1000000)).active();
        if (!revises.isEmpty())
            row.updater(revises);
        row.insert(dm.Con1);
        item(id, planned, kode);
        return id;
    }
    // Volume is 1, so setting harga_satuan to jumlah makes the unit price equal the item's amount.
    // A single month row in period 81 carries the same amount.
    QString item(const QString& budgetId, qint64 amount, const QString& kode = Kode)
    {
        const QString id = UniqueId();
        ItemRow()
            .id(id)
            .school(school.sekolahId)
            .budget(budgetId)
            .activity(kode)
            .account(Account)
            .volume(1)
            .unit(QStringLiteral("Paket"))
            .total(Money::fromRupiah(amount))
            .insert(dm.Con1);
        exec("update rapbs set harga_satuan=jumlah where id_rapbs='" + id + "'");
        ItemMonthRow().id(UniqueId()).item(id).period(81).volume(1).total(Money::fromRupiah(amount)).insert(dm.Con1);
        return id;
    }
    MonthServerContext context() { return schoolServerContext(school, SchoolPassword, settings()); }
    // The callback records each question's title and gives the same answer to all of them. asked
    // is cleared first, so it holds only this check's questions.
    SubmissionCheckResult check(const QString& id, bool answer = true)
    {
        asked.clear();
        return Submission(dm, context(), recorder, 2023).check(id, [&](const SubmissionMessage& m) {
            asked << m.title;
            return answer;
        });
    }
    // recorder.texts is cleared so assertions see only this upload's progress texts.
    SubmissionResult upload(const QString& id)
    {
        recorder.texts.clear();
        return Submission(dm, context(), recorder, 2023).upload(id);
    }

    SchoolFixture school;
    TDM dm;
    Database serverDb;
    Recorder recorder;
    QStringList asked;
    QString Account;
};

} // namespace

TEST_F(SubmissionTest, EachLocalCheckRefusesWithItsTexts)
{
    const struct
    {
        const char* name;
        std::function<QString(SubmissionTest&)> arrange;
        const char* caption;
        const char* title;
        const char* text;
    } cases[] = {
        {"no shifts allowed, first revision",
         [](SubmissionTest& t) {
             t.dm.setConfig(ConfigKey::CountAllowPergeseran, QStringLiteral("0"));
             // With no shifts allowed, a first revision that revises a base budget is refused.
             return t.budget(1, t.budget());
         },
         "Pergeseran Dibatasi", "Jumlah pergeseran dibatasi dinas",
         "Tidak diperbolehkan melakukan pergeseran oleh dinas, anda sudah melakukan sebanyak 1, silahkan batal "
         "pergeseran"},
        {"limit 2, second shift of a changed budget",
         [](SubmissionTest& t) {
             t.dm.setConfig(ConfigKey::CountAllowPergeseran, QStringLiteral("2"));
             return t.budget(102, t.budget());
         },
         "Pergeseran Dibatasi", "Jumlah pergeseran dibatasi dinas",
         "Maximal pergeseran yang dibolehkan oleh dinas 2, anda sudah melakukan sebanyak 2, silahkan batal "
         "pergeseran"},
        {"no committee chair",
         [](SubmissionTest& t) {
             t.exec("update sekolah_penjab set komite=''");
             return t.budget();
         },
         "Peringatan Penanggung Jawab", "Komite belum diisi",
         "Silahkan kembali ke menu Penanggung Jawab untuk mengubah"},
        {"expired account",
         [](SubmissionTest& t) {
             t.exec("update ref_rekening set expired_date='2023-01-01'");
             return t.budget();
         },
         "Validasi Anggaran", "Periksa Kembali Kertas Kerja !!",
         "-Terdapat 1 Rekening Belanja Yang Tidak Ada Dalam Referensi Rekening (warna Merah pada kertas kerja)"},
        {"expired activity and unknown goods",
         [](SubmissionTest& t) {
             // The extra item of 0 keeps the plan at the ceiling, so only the reference checks
             // fail. One item names goods that do not exist, and the activity code is expired.
             const QString id = t.budget();
             const QString other = t.item(id, 0);
             t.exec("update rapbs set id_barang='TIDAK-ADA' where id_rapbs='" + other + "'");
             t.exec("update ref_kode set expired_date='2023-01-01'");
             return id;
         },
         "Validasi Anggaran", "Periksa Kembali Kertas Kerja !!",
         "-Terdapat 1 Uraian Kegiatan / Barang Yang Tidak Ada Dalam Referensi Barang (warna Biru Tua pada kertas "
         "kerja) dan \r-Terdapat 1 Kegiatan Yang Tidak Ada Dalam Referensi Kegiatan / Referensi Kode (warna Ungu "
         "pada kertas kerja)"},
        {"shift that moves money between account blocks",
         [](SubmissionTest& t) {
             // The base plan is 1,000,000; the shift plans 600,000 plus 400,000 moved to another
             // account. That account and its goods are registered, so the totals and references
             // pass and only the account-block comparison fails.
             const QString first = t.budget();
             const QString shift = t.budget(1, first, 600000);
             const QString moved = t.item(shift, 400000);
             t.exec("update rapbs set kode_rekening='5.2.05.01.01.0001', id_barang='BRG-MESIN' where id_rapbs='" +
                    moved + "'");
             t.exec("insert or replace into ref_acuan_barang (id_barang, kode_rekening, nama_barang, create_date, "
                    "last_update) values ('BRG-MESIN', '5.2.05.01.01.0001', 'Mesin', '2023-01-01', '2023-01-01')");
             t.exec("insert or replace into ref_rekening (kode_rekening, rekening, create_date, last_update) values "
                    "('5.2.05.01.01.0001', 'Mesin', '2023-01-01', '2023-01-01')");
             return shift;
         },
         "Error Validasi Pergeseran", "Pergeseran tidak sesuai",
         "Pergerseran Anggaran Ke 1, tidak dapat dilakukan pengesahan karena tidak sesuai antara akun sebelum dan "
         "sesudah"},
        {"planned 10 below the ceiling", [](SubmissionTest& t) { return t.budget(0, QString(), 999990); },
         "Error Validasi Saldo", "Pagu belum habis dibuat",
         "Masih tersisa pagu, buat kegiatan sampai pagu sudah sudah habis digunakan"},
        {"planned 10 above the ceiling", [](SubmissionTest& t) { return t.budget(0, QString(), 1000010); },
         "Error Validasi Saldo", "Penggunaan Pagu berlebih", "Penggunaan pagu berlebih, kurangi kegiatan atau harga"},
        {"a negative item",
         [](SubmissionTest& t) {
             // 1,000,010 plus -10 gives a total of exactly 1,000,000. Only the negative item is
             // left to trip the check.
             const QString id = t.budget(0, QString(), 1000010);
             t.item(id, -10);
             return id;
         },
         "Error Validasi Saldo", "Harga minus", "Ada kegiatan yang minus, silahkan cek kembali"},
    };
    // Every case starts from no budgets, filled persons in charge, unexpired references and a
    // limit of 3. A case's changes therefore do not leak into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec("delete from rapbs_periode");
        exec("delete from rapbs");
        exec("delete from anggaran");
        exec("update sekolah_penjab set komite='Ketua Komite'");
        exec("update ref_rekening set expired_date=null");
        exec("update ref_kode set expired_date=null");
        dm.setConfig(ConfigKey::CountAllowPergeseran, QStringLiteral("3"));
        const QString id = c.arrange(*this);
        const SubmissionCheckResult r = check(id);
        EXPECT_FALSE(r.passed);
        EXPECT_EQ(r.message.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(r.message.title, QString::fromUtf8(c.title));
        EXPECT_EQ(r.message.text, QString::fromUtf8(c.text));
        // A refused check marks no budget as submitted.
        EXPECT_EQ(one("select count(1) from anggaran where tanggal_pengajuan is not null"), "0");
    }
}

TEST_F(SubmissionTest, MissingNumbersAreAskedAndABudgetWithoutPenjabTakesJanuarysRecord)
{
    dm.setConfig(ConfigKey::CountAllowPergeseran, QStringLiteral("2"));
    // An empty text and a null are both treated as a missing NIP.
    exec("update sekolah_penjab set nip_ks='', nip_bendahara=null");
    const QString id = budget(101, budget());
    // Having no where clause, this points both budgets at a persons-in-charge row that does not
    // exist.
    exec("update anggaran set id_penjab='Hilang'");

    SubmissionCheckResult r = check(id, false);
    EXPECT_FALSE(r.passed);
    // Answering no to the first question stops the check before the second is asked.
    EXPECT_EQ(asked, QStringList{"NIP Kepala Sekolah belum diisi"});
    EXPECT_EQ(r.message.caption, "Konfirmasi Penanggung Jawab");
    EXPECT_EQ(r.message.text, "Lanjutkan tanpa memiliki NIP ?");
    // Even a refused check has moved both budgets onto an existing persons-in-charge record, hence
    // "2".
    EXPECT_EQ(one("select count(1) from anggaran where id_penjab='PenjabAAAAAAAAAAAAAAAA'"), "2");

    r = check(id, true);
    EXPECT_TRUE(r.passed) << r.message.title.toStdString();
    // Answering yes lets the check ask about both missing NIPs, in this order.
    EXPECT_EQ(asked, (QStringList{"NIP Kepala Sekolah belum diisi", "NIP Bendahara belum diisi"}));
}

TEST_F(SubmissionTest, ATeacherItemWithoutStaffIsCountedButDoesNotStop)
{
    const QString id = budget(0, QString(), 1000000, KodeGuru);
    const SubmissionCheckResult r = check(id);
    EXPECT_TRUE(r.passed) << r.message.title.toStdString();
    // The teacher item is counted in category 4 of the validation counts while the check still
    // passes; the other categories stay empty.
    EXPECT_EQ(r.validation.count(4), 1);
    EXPECT_EQ(r.validation.count(1) + r.validation.count(2) + r.validation.count(3) + r.validation.count(5), 0);
}

TEST_F(SubmissionTest, TheListOffersTheNewestUnsubmittedRevisionPerSource)
{
    const QString first = budget();
    const QString shift = budget(1, first);
    // Source 3 is already submitted, so it is left out of the list.
    BudgetRow().id(UniqueId()).school(school.sekolahId).source(3).active().submittedOn("2023-02-01").insert(dm.Con1);
    const QList<SubmissionBudget> list = Submission::budgets(dm.Con1, 2023);
    ASSERT_EQ(list.size(), 1);
    // Of the base budget and its shift for source 1, only the newest revision is offered.
    EXPECT_EQ(list[0].idAnggaran, shift);
    EXPECT_EQ(list[0].isRevisi, 1);
    EXPECT_EQ(list[0].nama, "BOSP Reguler Revisi Ke 1");
}

TEST_F(SubmissionTest, ASubmittedBudgetIsApprovedByTheOfficeAndTheStatusCheckAppliesIt)
{
    const QString id = budget();
    Submission submission(dm, context(), recorder, 2023);
    // References are refreshed from the server before the check.
    EXPECT_TRUE(submission.refreshReferences().ok) << recorder.texts.join('\n').toStdString();
    const SubmissionCheckResult checked = submission.check(id, [](const SubmissionMessage&) { return true; });
    ASSERT_TRUE(checked.passed) << checked.message.text.toStdString();
    const SubmissionResult r = upload(id);
    ASSERT_TRUE(r.ok()) << r.status.toStdString() << recorder.texts.join('\n').toStdString();
    EXPECT_EQ(r.notice, "<b>Sync Data Berhasil</b>");
    EXPECT_GT(r.pagesPosted, 0);
    EXPECT_TRUE(recorder.texts.contains("step: Final BKU ...."));
    EXPECT_NE(one("select ifnull(tanggal_pengajuan,'') from anggaran where id_anggaran='" + id + "'"), "");
    // Once submitted, the budget no longer appears among the budgets offered for submission.
    EXPECT_TRUE(Submission::budgets(dm.Con1, 2023).isEmpty());

    // The server is given the 36 characters after the first one of the GUID text, in lower case.
    const QString guid = IdToGuidText(id).mid(1, 36).toLower();
    ASSERT_EQ(server().admin({"budget", "approve", guid}), 0);
    const ApprovalCheckResult status = ApprovalStatusCheck(dm.Con1, context(), recorder).run();
    ASSERT_TRUE(status.ok()) << status.status.toStdString();
    // Both the approval flag and the approval date come back from the status check.
    EXPECT_EQ(one("select is_approve || '|' || (tanggal_pengesahan is not null) from anggaran where id_anggaran='" +
                  id + "'"),
              "1|1");
}

TEST_F(SubmissionTest, AFaultOnAnUploadStepResetsTheBudget)
{
    const struct
    {
        const char* path;
        int status;
        const char* body;
        const char* detail;
    } cases[] = {
        {"/api/sync/init", 200, "", "Init Res = null"},
        {"/api/anggaran", 200, "0", "Post Anggaran Result = 0"},
        {"/api/rapbs", 200, "0", "Post Rapbs Result = 0"},
        {"/api/rapbs/periode", 200, "0", "Post Rapbs Periode Result = 0"},
        {"/api/sync/singlefinalrapbs", 200, "0", "Final Rapbs Single Result = 0"},
        {"/api/sync/singlefinalbku", 200, "2", "Final BKU Single Result = 2"},
    };
    // One budget serves every case, because each failed upload returns it to "not submitted".
    const QString id = budget();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        server().clearFaults();
        // Each step answers with status 200 but a body the upload reads as failure. The status
        // text then names the step and the body, as in "Post Anggaran Result = 0".
        server().setFault(QString::fromLatin1(c.path), c.status, QString::fromLatin1(c.body));
        const SubmissionResult r = upload(id);
        EXPECT_EQ(r.outcome, SubmissionResult::Outcome::Failed);
        EXPECT_EQ(r.status, QString::fromUtf8(c.detail));
        EXPECT_EQ(r.step, "Pengajuan Gagal ....");
        EXPECT_EQ(r.notice, "<b>Sync Gagal</b><br />Ada kesalahan sistem");
        // "-00" means no submission date, is_approve 0 and is_pengesahan 0.
        EXPECT_EQ(one("select ifnull(tanggal_pengajuan,'-') || is_approve || is_pengesahan from anggaran where "
                      "id_anggaran='" +
                      id + "'"),
                  "-00");
    }
    server().clearFaults();
    // A request that raises an error (the server's 500) ends with the error texts instead.
    server().setFault(QStringLiteral("/api/users/pengguna"), 500, QStringLiteral(R"({"Message":"down"})"));
    const SubmissionResult r = upload(id);
    EXPECT_EQ(r.outcome, SubmissionResult::Outcome::Error);
    EXPECT_TRUE(r.status.startsWith("Error Sync : ")) << r.status.toStdString();
    EXPECT_EQ(r.notice, "<font color=\"FF0000\"><b>Sync Data Error</b></font>");
    // After the error as well, the budget has no submission date.
    EXPECT_EQ(one("select ifnull(tanggal_pengajuan,'-') from anggaran where id_anggaran='" + id + "'"), "-");
}
