/*
 * Checks a budget (anggaran) locally before it is submitted, sends it and its related records to
 * the server, and refreshes server-side configuration, reference tables and staff into the local
 * database. check reads the budget, its planned totals and its persons in charge, runs validate,
 * and then applies its refusal rules in a fixed order; the first rule that fails ends the check.
 * upload gets a token, opens a sync session, stamps the submission date and posts eight documents
 * in pages of 25 plus two final calls; any failure inside that sequence clears the submission
 * again through resetBudget. Step, status and progress texts go to the ProgressObserver.
 * Cancellation comes from the context's shared flag or from the observer, and pause waits between
 * steps.
 */
#include "sync/Submission.h"

#include "budget/SpendingPlan.h"
#include "core/BudgetName.h"
#include "core/Clock.h"
#include "core/Ids.h"
#include "core/ProgressObserver.h"
#include "db/AppConfig.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "db/Transaction.h"
#include "server/ApiAnswer.h"
#include "server/DUMAApi.h"
#include "server/HttpClient.h"
#include "server/HttpResponse.h"
#include "server/OAuthClient.h"
#include "server/docs/DUMAJson.h"
#include "sync/FullSync.h"

#include <QMap>
#include <QThread>
#include <QUrl>
#include <QUuid>

#include <memory>

namespace {

// Step text shown after a failed token or sync in refreshReferences and after any errorEnd in
// upload.
const QString FailedStep = QStringLiteral("Sync Gagal.....");
// Caption and title shared by both shift-limit refusals in check.
const QString ShiftCaption = QStringLiteral("Pergeseran Dibatasi");
const QString ShiftTitle = QStringLiteral("Jumlah pergeseran dibatasi dinas");
// Caption shared by the three ceiling refusals: under-used ceiling, over-used ceiling and negative
// amounts.
const QString CeilingCaption = QStringLiteral("Error Validasi Saldo");

// A step of the upload the server refused: the detail goes to the status bar.
struct RefusedStep
{
    // Text for the status bar, such as a request prefix followed by the server's short answer,
    // "Init Res = null", "Data Nil" or "Batal".
    QString detail;
};

// Builds the message in the field order kind, caption, title, text.
SubmissionMessage message(SubmissionMessage::Kind kind, const QString& caption, const QString& title,
                          const QString& text)
{
    return {kind, caption, title, text};
}

// Attaches the validation counts to the refusal so the caller sees them even when check stops
// early; the other result fields keep their defaults.
SubmissionCheckResult refused(SubmissionMessage m, const SubmissionValidation& v = {})
{
    SubmissionCheckResult r;
    r.message = std::move(m);
    r.validation = v;
    return r;
}

// The account block a planned item counts in when a revision is compared with the budget it revises.
QString accountBlockOf(const QString& account, int activeYear)
{
    // Worked cases: in 2020 "5.2.2.01.01" counts in "5.2.2"; in 2021 it counts in "5.2".
    if (activeYear == 2020)
        return account.left(5);
    if (activeYear == 2021)
        return account.left(3);
    // From 2022 there are only three blocks, and any account outside 5.1.02 and 5.2.05 falls into
    // 5.2.02, so "5.2.03.x" and "5.2.02.x" sum together.
    if (activeYear > 2021) {
        if (account.startsWith(QLatin1String("5.1.02")))
            return QStringLiteral("5.1.02");
        if (account.startsWith(QLatin1String("5.2.05")))
            return QStringLiteral("5.2.05");
        return QStringLiteral("5.2.02");
    }
    // Years before 2020 compare each account on its own.
    return account;
}

// The activity codes a fund source may not use: "column != value"; empty for a source without a rule.
QString notAllowedCondition(int source, const QString& jenisKinerja)
{
    // An empty kinerja setting counts as "1". For example, source 3 with "2" gives "is_bos_kab !=
    // 2". Sources 1, 33, 34 and 35 always use 1, whatever the setting.
    const QString p = jenisKinerja.isEmpty() ? QStringLiteral("1") : jenisKinerja;
    switch (source) {
    case 1:
    case 33:
    case 34:
    case 35:
        return QStringLiteral("is_bos_pusat != 1");
    case 3:
        return QStringLiteral("is_bos_kab != ") + p;
    case 5:
        return QStringLiteral("is_lainnnya != ") + p;
    case 11:
        return QStringLiteral("is_bos_prop != ") + p;
    case 12:
        return QStringLiteral("is_komite != ") + p;
    default:
        return QString();
    }
}

} // namespace

Submission::Submission(TDM& dm, MonthServerContext context, ProgressObserver& observer, int activeYear)
    : m_dm(dm), m_context(std::move(context)), m_observer(observer), m_activeYear(activeYear)
{
}

// The shared flag is optional and is read only when it is set; the observer can also ask for
// cancellation.
bool Submission::cancelled() const
{
    return (m_context.cancel && m_context.cancel->load()) || m_observer.cancelRequested();
}

// Sleeps in slices of at most 50 ms and checks for cancellation between slices, so a cancel ends
// the wait within one slice. For example, pauseMs 120 sleeps 50, 50 and then 20 ms; zero or a
// negative value does not wait.
void Submission::pause()
{
    for (int waited = 0; waited < m_context.pauseMs && !cancelled(); waited += 50)
        QThread::msleep(static_cast<unsigned long>(std::min(50, m_context.pauseMs - waited)));
}

// For each fund source the subquery picks the highest is_revisi among live rows. Only active,
// not-yet-submitted rows at that revision are listed, and only if the school row exists. If that
// latest revision is inactive or already submitted, the source does not appear. Rows come out in
// source order.
QList<SubmissionBudget> Submission::budgets(Database& db, int year)
{
    Statement st(db, QStringLiteral(
                         "select a.id_anggaran, s.kode, s.nama_sumber_dana, a.jumlah, a.id_ref_sumber_dana, "
                         "a.is_revisi from anggaran a "
                         "join (select id_ref_sumber_dana, max(is_revisi) as is_revisi from anggaran where "
                         "soft_delete=0 group by id_ref_sumber_dana) c on a.id_ref_sumber_dana = c.id_ref_sumber_dana "
                         "and a.is_revisi = c.is_revisi "
                         "join ref_sumber_dana s on s.id_ref_sumber_dana = a.id_ref_sumber_dana "
                         "join mst_sekolah m on m.sekolah_id = a.sekolah_id "
                         "where a.soft_delete=0 and a.is_aktif=1 and a.tanggal_pengajuan is null "
                         "order by a.id_ref_sumber_dana"));
    QList<SubmissionBudget> list;
    while (st.step()) {
        SubmissionBudget b;
        b.idAnggaran = st.text(0);
        b.kode = st.text(1);
        b.jumlah = st.money(3);
        b.idRefSumberDana = st.integer(4);
        b.isRevisi = st.integer(5);
        // The display name is built from the source name, the revision number and the year.
        b.nama = planBudgetName(st.text(2), b.isRevisi, year);
        list << b;
    }
    return list;
}

// Clears the submission date and both approval flags in one transaction, so budgets lists this
// budget again as unsubmitted.
void Submission::resetBudget(Database& db, const QString& idAnggaran)
{
    Transaction tx(db);
    Statement st(db, QStringLiteral("update anggaran set tanggal_pengajuan=null,is_pengesahan=0, is_approve=0,"
                                    "tanggal_pengesahan=null where id_anggaran=:id"));
    st.bind(":id", idAnggaran);
    st.execute();
    tx.commit();
}

// Reads the configured limit. For example, "3" gives 3, while "-1" or a value that does not parse
// gives 99. A limit of 0 forbids any revision in check.
int Submission::shiftLimit(Database& db)
{
    bool ok = false;
    const int limit = readConfig(db, ConfigKey::CountAllowPergeseran).trimmed().toInt(&ok);
    return !ok || limit == -1 ? 99 : limit;
}

// Counts the live work-sheet items of a budget in problem categories 1 to 5; within the query the
// first matching case wins. An item is counted only if it has at least one live period. "spent" is
// the kas_umum saldo of BKU types 4, 24, 15 and 35 booked against the budget's updater_id and the
// item's period updater_ids. Categories 1 to 3 apply only to items with nothing spent. Any
// exception gives an all-zero result.
SubmissionValidation Submission::validate(Database& db, const QString& idAnggaran, int year)
{
    SubmissionValidation v;
    try {
        int source = 0;
        {
            Statement st(db, QStringLiteral("select id_ref_sumber_dana from anggaran where id_anggaran=:id"));
            st.bind(":id", idAnggaran);
            if (st.step())
                source = st.integer(0);
        }
        // The condition's column comes from our fixed list; its value is bound.
        const QString condition = notAllowedCondition(source, readConfig(db, ConfigKey::JenisKinerja).trimmed());
        // Source rules apply only from 2022; before that, %1 becomes "0" and category 3 depends
        // only on expired activity codes.
        const bool checkSource = year >= 2022;
        // Sources without a rule are not validated at all.
        if (checkSource && condition.isEmpty())
            return v;
        // Keeps the column part of the condition and binds its value. For example, source 3 gives
        // "k.is_bos_kab != :cond" with :cond bound to the part after "!= ".
        const QString notAllowed =
            checkSource ? QStringLiteral("k.") + condition.section(QLatin1Char(' '), 0, 0) + QStringLiteral(" != :cond")
                        : QStringLiteral("0");
        // Turns on category 4 (a teacher activity whose staff link is missing or deleted) and
        // category 5 (a unit price above a positive upper bound or below the lower bound) from
        // 2022.
        const QString later = year >= 2022 ? QStringLiteral("1") : QStringLiteral("0");
        Statement st(
            db,
            QStringLiteral(
                "select kategori, count(1) from (select case "
                "when spent = 0 and rk.expired_date is not null then 1 "
                "when spent = 0 and ((b.id_barang is not null and b.expired_date is not null) "
                "  or (ifnull(r.id_barang,'') <> '' and b.id_barang is null) "
                "  or (ifnull(r.id_barang,'') = '' and substr(k.id_kode,4,2) <> '12' and exists (select 1 from "
                "      ref_acuan_barang g where g.kode_rekening = r.kode_rekening and g.expired_date is null)) "
                "  or (substr(r.kode_rekening,1,3) = '5.2' and ifnull(r.id_barang,'') = '')) then 2 "
                "when spent = 0 and (k.expired_date is not null or %1) then 3 "
                "when %2 and k.uraian_kode like '%guru%' and k.expired_date is null and substr(k.id_kode,4,2) = '12' "
                "  and (x.ptk_id is null or ifnull(p.soft_delete,1) <> 0) then 4 "
                "when %2 and ifnull(r.id_barang,'') <> '' and b.id_barang is not null and b.expired_date is null and "
                "  ((b.batas_atas > 0 and r.harga_satuan > b.batas_atas) or r.harga_satuan < b.batas_bawah) then 5 "
                "else 0 end as kategori from (select r.*, ifnull((select sum(ku.saldo) from kas_umum ku where "
                "  ku.soft_delete=0 and ku.id_ref_bku in (4,24,15,35) and ku.id_anggaran = a.updater_id and "
                "  ku.id_rapbs_periode in (select rp.updater_id from rapbs_periode rp where rp.id_rapbs = r.id_rapbs "
                "  and rp.soft_delete=0)),0) as spent from rapbs r join anggaran a on a.id_anggaran = r.id_anggaran "
                "  where r.id_anggaran=:id and r.soft_delete=0 and exists (select 1 from rapbs_periode rp where "
                "  rp.id_rapbs = r.id_rapbs and rp.soft_delete=0)) r "
                "join ref_rekening rk on rk.kode_rekening = r.kode_rekening "
                "join ref_kode k on k.id_ref_kode = r.id_ref_kode "
                "left join ref_acuan_barang b on b.id_barang = r.id_barang "
                "left join rapbs_ptk x on x.id_rapbs = r.id_rapbs "
                "left join ptk p on p.ptk_id = x.ptk_id) group by kategori")
                .arg(notAllowed, later));
        st.bind(":id", idAnggaran);
        if (checkSource)
            st.bind(":cond", condition.section(QLatin1Char(' '), 2));
        // Category 0 is the no-problem group and is skipped; category n is stored at index n-1.
        SubmissionValidation counted;
        while (st.step()) {
            const int category = st.integer(0);
            if (category >= 1 && category <= 5)
                counted.counts[static_cast<size_t>(category - 1)] = st.integer(1);
        }
        // The result is copied only after all rows are read.
        v = counted;
    } catch (const std::exception&) {
        v = {};
    }
    return v;
}

// Refreshes configuration, the three reference tables and staff, in that order, with pauses
// between steps. Token failures are reported through the observer and return at once; the token
// request uses NoTokenRetry.
SubmissionRefreshResult Submission::refreshReferences()
{
    SubmissionRefreshResult result;
    Database& db = m_dm.Con1;
    HttpClient client;
    OAuthClient oauth(client);
    TokenResult token;
    if (!SetupSessionAuth(client, oauth, m_context.server, m_context.account)) {
        token.failureText = QStringLiteral("Error Token Sync : the deployment settings cannot be read");
    } else {
        token = obtainToken(oauth, NoTokenRetry, m_context.cancel);
    }
    if (!token.ok) {
        result.status = token.failureText;
        m_observer.status(result.status);
        m_observer.step(FailedStep);
        return result;
    }
    client.setCancelFlag(m_context.cancel);
    const QString base = m_context.server.APIUrl;
    try {
        m_observer.step(QStringLiteral("Sinkron Config ...."));
        const HttpResponse config = client.get(base + QStringLiteral("/api/utils/config"));
        // The answer status is checked before the body is read as name/value pairs.
        ApiAnswer::requireSuccessStatus(config, QStringLiteral("/api/utils/config"));
        {
            Transaction tx(db);
            // Pairs with an empty name or value are skipped; all other pairs are written in a
            // single transaction.
            for (const ApiAnswer::NameValue& nv :
                 ApiAnswer::nameValueList(config.body, QStringLiteral("/api/utils/config")))
                if (!nv.name.isEmpty() && !nv.value.isEmpty())
                    m_dm.setConfig(nv.name, nv.value);
            tx.commit();
        }
        pause();
        m_observer.step(QStringLiteral("Sync Referensi ...."));
        pause();
        m_observer.step(QStringLiteral("Sync Referensi Kegiatan ...."));
        FullSync::refreshReference(db, client, base, QStringLiteral("ref_kode"), false, nullptr, m_context.cancel);
        m_observer.step(QStringLiteral("Sync Referensi Rekening ...."));
        FullSync::refreshReference(db, client, base, QStringLiteral("ref_rekening"), true, nullptr, m_context.cancel);
        pause();
        m_observer.step(QStringLiteral("Sync Referensi Barang ...."));
        FullSync::refreshReference(db, client, base, QStringLiteral("ref_acuan_barang"), true, nullptr,
                                   m_context.cancel);
        m_observer.step(QStringLiteral("Sync Referensi Selesai ...."));
        pause();
        m_observer.step(QStringLiteral("Sync GTK ...."));
        FullSync::replaceStaff(db, client, base, nullptr, m_context.cancel);
        result.ok = true;
    } catch (const std::exception& e) {
        result.status = QStringLiteral("Error Sync : ") + QString::fromUtf8(e.what());
    } catch (...) {
        // An exception that is not a std::exception is reported as a cancellation when a cancel
        // was requested.
        result.status = QStringLiteral("Error Sync : ") +
                        (cancelled() ? QStringLiteral("cancelled") : QStringLiteral("unexpected error"));
    }
    if (!result.ok) {
        m_observer.status(result.status);
        m_observer.step(FailedStep);
    }
    return result;
}

// Checks run in this order, and the first failure returns: budget found, shift limit, persons in
// charge, validation findings, NIP questions, revision account blocks, ceiling, negative amounts.
// ask answers the NIP questions. result.passed is set only at the end.
SubmissionCheckResult Submission::check(const QString& idAnggaran, const Ask& ask)
{
    Database& db = m_dm.Con1;
    const int year = planConfiguredYear(db, m_context.budgetYear);
    int source = 0, revisi = 0;
    QString updaterId;
    Money totalAnggaran, totalSisa;
    {
        Statement st(db, QStringLiteral("select id_ref_sumber_dana, is_revisi, ifnull(updater_id,''), jumlah, "
                                        "ifnull(sisa_anggaran,0) from anggaran where id_anggaran=:id"));
        st.bind(":id", idAnggaran);
        if (!st.step())
            return refused(message(SubmissionMessage::Kind::Error, QStringLiteral("Pengajuan"),
                                   QStringLiteral("Anggaran tidak ditemukan"), idAnggaran));
        source = st.integer(0);
        revisi = st.integer(1);
        updaterId = st.text(2);
        totalAnggaran = st.money(3);
        totalSisa = st.money(4);
    }
    const int limit = shiftLimit(db);

    // The planned totals, summed per month and then over the months.
    Money jumlahTanpaSisa, jumlahSisa;
    {
        Statement st(db, QStringLiteral("select ifnull(sum(rp.jumlah),0) from rapbs r join rapbs_periode rp on "
                                        "rp.id_rapbs = r.id_rapbs where r.id_anggaran=:id and r.soft_delete=0 and "
                                        "rp.soft_delete=0"));
        st.bind(":id", idAnggaran);
        const Money planned = st.step() ? st.money(0) : Money();
        (source < 30 ? jumlahTanpaSisa : jumlahSisa) = planned;
    }

    Money minItem, minMonth;
    // Only the first version (revisi 0) reads the smallest item and period amounts; revisions and
    // query errors leave them at zero, so the negative check passes.
    if (revisi == 0) {
        try {
            Statement st(db, QStringLiteral("select ifnull(max(r.jumlah),0) max_jumlah, ifnull(max(rr.jumlah),0) as "
                                            "max_det_jumlah, ifnull(min(r.jumlah),0) min_jumlah, "
                                            "ifnull(min(rr.jumlah),0) as min_det_jumlah from rapbs r join "
                                            "rapbs_periode rr on rr.id_rapbs = r.id_rapbs join anggaran a on "
                                            "a.id_anggaran = r.id_anggaran where r.id_anggaran=:id and "
                                            "r.soft_delete=0 and rr.soft_delete=0"));
            st.bind(":id", idAnggaran);
            if (st.step()) {
                minItem = st.money(2);
                minMonth = st.money(3);
            }
        } catch (const std::exception&) {
            minItem = minMonth = Money();
        }
    }

    // Budgets whose person-in-charge record is gone take January's record.
    QString ks, nipKs, bendahara, nipBendahara, komite;
    {
        // Repairs every budget, not only this one: any id_penjab absent from sekolah_penjab,
        // soft-deleted rows included, is set to the first live record starting in January. Without
        // such a record nothing changes, and the empty names then fail the checks below.
        Transaction tx(db);
        Statement count(db, QStringLiteral("select count(1) from anggaran where ifnull(id_penjab,'') not in "
                                           "(select id_penjab from sekolah_penjab) "));
        if (count.step() && count.integer(0) > 0) {
            Statement jan(db, QStringLiteral("select id_penjab from sekolah_penjab where soft_delete=0 and "
                                             "cast(strftime('%m', tanggal_mulai) as int) = 1"));
            if (jan.step()) {
                Statement up(db, QStringLiteral("update anggaran set id_penjab=:p where ifnull(id_penjab,'') not in "
                                                "(select id_penjab from sekolah_penjab)"));
                up.bind(":p", jan.text(0));
                up.execute();
            }
        }
        Statement st(db, QStringLiteral("select ifnull(p.ks,''), ifnull(p.nip_ks,''), ifnull(p.bendahara,''), "
                                        "ifnull(p.nip_bendahara,''), ifnull(p.komite,''), m.status_sekolah from "
                                        "anggaran a left join sekolah_penjab p on p.id_penjab = a.id_penjab left "
                                        "join mst_sekolah m on m.sekolah_id = a.sekolah_id where a.id_anggaran=:id"));
        st.bind(":id", idAnggaran);
        if (st.step()) {
            ks = st.text(0).trimmed();
            nipKs = st.text(1).trimmed();
            bendahara = st.text(2).trimmed();
            nipBendahara = st.text(3).trimmed();
            komite = st.text(4).trimmed();
        }
        tx.commit();
    }

    // Computed before any refusal so that every result carries the counts.
    const SubmissionValidation validation = validate(db, idAnggaran, year);

    // Shift limit
    if (limit == 0 && revisi >= 1)
        return refused(message(SubmissionMessage::Kind::Warning, ShiftCaption, ShiftTitle,
                               QStringLiteral("Tidak diperbolehkan melakukan pergeseran oleh dinas, anda sudah "
                                              "melakukan sebanyak %1, silahkan batal pergeseran")
                                   .arg(revisi)),
                       validation);
    // Only the last two digits count. For example, revisi 102 gives 2 shifts and is refused at
    // limit 2, while revisi 100 gives 0 and passes. The first version is never refused here.
    const int shifts = revisi % 100;
    if (shifts >= limit && shifts >= 1)
        return refused(message(SubmissionMessage::Kind::Warning, ShiftCaption, ShiftTitle,
                               QStringLiteral("Maximal pergeseran yang dibolehkan oleh dinas %1, anda sudah "
                                              "melakukan sebanyak %2, silahkan batal pergeseran")
                                   .arg(limit)
                                   .arg(shifts)),
                       validation);

    // Persons in charge
    const QString penjabCaption = QStringLiteral("Peringatan Penanggung Jawab");
    const QString penjabText = QStringLiteral("Silahkan kembali ke menu Penanggung Jawab untuk mengubah");
    // The head is checked first, then the treasurer, then the committee; only the first empty one
    // is reported.
    if (ks.isEmpty())
        return refused(message(SubmissionMessage::Kind::Warning, penjabCaption,
                               QStringLiteral("Kepala Sekolah belum diisi"), penjabText),
                       validation);
    if (bendahara.isEmpty())
        return refused(message(SubmissionMessage::Kind::Warning, penjabCaption, QStringLiteral("Bendahara belum diisi"),
                               penjabText),
                       validation);
    if (komite.isEmpty())
        return refused(
            message(SubmissionMessage::Kind::Warning, penjabCaption, QStringLiteral("Komite belum diisi"), penjabText),
            validation);

    // Validation results; the teacher-without-staff category alone does not stop.
    QStringList findings;
    if (validation.count(1) > 0)
        findings << QStringLiteral("Terdapat %1 Rekening Belanja Yang Tidak Ada Dalam Referensi Rekening (warna Merah "
                                   "pada kertas kerja)")
                        .arg(validation.count(1));
    if (validation.count(2) > 0)
        findings << QStringLiteral("Terdapat %1 Uraian Kegiatan / Barang Yang Tidak Ada Dalam Referensi Barang (warna "
                                   "Biru Tua pada kertas kerja)")
                        .arg(validation.count(2));
    if (validation.count(3) > 0)
        findings << QStringLiteral("Terdapat %1 Kegiatan Yang Tidak Ada Dalam Referensi Kegiatan / Referensi Kode "
                                   "(warna Ungu pada kertas kerja)")
                        .arg(validation.count(3));
    if (validation.count(5) > 0)
        findings << QStringLiteral("Terdapat %1 Kegiatan dengan harga satuan melebihi batas atas atau batas bawah "
                                   "(warna Biru Tua pada kertas kerja)")
                        .arg(validation.count(5));
    // Findings are joined as "-A dan \r-B"; the leading "-" marks the first one.
    if (!findings.isEmpty())
        return refused(message(SubmissionMessage::Kind::Warning, QStringLiteral("Validasi Anggaran"),
                               QStringLiteral("Periksa Kembali Kertas Kerja !!"),
                               QStringLiteral("-") + findings.join(QStringLiteral(" dan \r-"))),
                       validation);

    // From here on, result records each question asked, even when the check later passes.
    SubmissionCheckResult result;
    result.validation = validation;
    // Missing numbers of the persons in charge are asked about.
    const QString nipCaption = QStringLiteral("Konfirmasi Penanggung Jawab");
    const QString nipText = QStringLiteral("Lanjutkan tanpa memiliki NIP ?");
    // An empty NIP becomes a question. A missing ask callback or a "no" answer returns with that
    // question as the message and passed unset. Both questions can be asked in one call.
    for (const auto& [nip, title] : {std::pair{nipKs, QStringLiteral("NIP Kepala Sekolah belum diisi")},
                                     std::pair{nipBendahara, QStringLiteral("NIP Bendahara belum diisi")}}) {
        if (!nip.isEmpty())
            continue;
        const SubmissionMessage q = message(SubmissionMessage::Kind::Question, nipCaption, title, nipText);
        result.asked << q;
        if (!ask || !ask(q)) {
            result.message = q;
            return result;
        }
    }

    // Account blocks of a revision
    if (revisi != 0 && revisi != 100) {
        QMap<QString, Money> now, before;
        // Sums each item's own jumlah, not its periods; only items with a live period count.
        // Blocks follow m_activeYear rather than the configured year.
        auto sumInto = [&](const QString& budget, QMap<QString, Money>& sums) {
            Statement st(db, QStringLiteral("select r.kode_rekening, r.jumlah from rapbs r where r.id_anggaran=:id "
                                            "and r.soft_delete=0 and exists (select 1 from rapbs_periode rp where "
                                            "rp.id_rapbs = r.id_rapbs and rp.soft_delete=0)"));
            st.bind(":id", budget);
            while (st.step())
                sums[accountBlockOf(st.text(0), m_activeYear)] += st.money(1);
        };
        sumInto(idAnggaran, now);
        sumInto(updaterId, before);
        QStringList blocks = now.keys() + before.keys();
        for (const QString& block : blocks)
            if (now.value(block) != before.value(block))
                return refused(message(SubmissionMessage::Kind::Error, QStringLiteral("Error Validasi Pergeseran"),
                                       QStringLiteral("Pergeseran tidak sesuai"),
                                       QStringLiteral("Pergerseran Anggaran Ke %1, tidak dapat dilakukan pengesahan "
                                                      "karena tidak sesuai antara akun sebelum dan sesudah")
                                           .arg(revisi)),
                               validation);
    }

    // Ceiling
    const bool below30 = source < 30;
    // Source 30 is neither below nor above 30 and skips both ceiling checks.
    const bool above30 = source > 30;
    // An under-used ceiling is refused before an over-used one. Sources below 30 compare both
    // totals; sources above 30 compare the planned total with jumlah.
    if ((below30 && (jumlahTanpaSisa < totalAnggaran || jumlahSisa < totalSisa)) ||
        (above30 && jumlahSisa < totalAnggaran))
        return refused(message(SubmissionMessage::Kind::Error, CeilingCaption,
                               QStringLiteral("Pagu belum habis dibuat"),
                               QStringLiteral("Masih tersisa pagu, buat kegiatan sampai pagu sudah sudah habis "
                                              "digunakan")),
                       validation);
    if ((below30 && (jumlahTanpaSisa > totalAnggaran || jumlahSisa > totalSisa)) ||
        (above30 && jumlahSisa > totalAnggaran))
        return refused(message(SubmissionMessage::Kind::Error, CeilingCaption,
                               QStringLiteral("Penggunaan Pagu berlebih"),
                               QStringLiteral("Penggunaan pagu berlebih, kurangi kegiatan atau harga")),
                       validation);
    // Default Money serves as zero.
    if (minItem < Money() || minMonth < Money())
        return refused(message(SubmissionMessage::Kind::Error, CeilingCaption, QStringLiteral("Harga minus"),
                               QStringLiteral("Ada kegiatan yang minus, silahkan cek kembali")),
                       validation);

    result.passed = true;
    return result;
}

// Returns Done, Failed (the server refused a step), Cancelled or Error (an exception or token
// failure). Every failure after the token clears the budget's submission through resetBudget.
SubmissionResult Submission::upload(const QString& idAnggaran)
{
    SubmissionResult result;
    Database& db = m_dm.Con1;
    HttpClient client;
    OAuthClient oauth(client);
    const QString base = m_context.server.APIUrl;

    // Ends with Error: reports the status and two step texts, pauses, then returns the result with
    // the error notice.
    auto errorEnd = [&](const QString& status) {
        result.outcome = SubmissionResult::Outcome::Error;
        result.status = status;
        m_observer.status(status);
        m_observer.step(FailedStep);
        m_observer.step(QStringLiteral("Sync Data Error ...."));
        result.step = QStringLiteral("Sync Data Error ....");
        pause();
        result.notice = SubmissionErrorNotice;
        return result;
    };

    TokenResult token;
    if (!SetupSessionAuth(client, oauth, m_context.server, m_context.account)) {
        token.failureText = QStringLiteral("Error Token Sync : the deployment settings cannot be read");
    } else {
        // Unlike refreshReferences, the token request here retries with the context's delay.
        token = obtainToken(oauth, m_context.tokenRetryDelayMs, m_context.cancel);
    }
    if (!token.ok)
        return errorEnd(token.failureText);
    client.setCancelFlag(m_context.cancel);

    try {
        m_observer.step(QStringLiteral("Sync Data Init ...."));
        pause();
        QString userId;
        {
            // Only a GUID or "null" is taken: anything else (an error page, a cut-off body) ends the upload.
            const QString guid = ApiAnswer::userGuid(
                client.get(base + QStringLiteral("/api/users/pengguna?email=") +
                           QString::fromUtf8(QUrl::toPercentEncoding(m_context.userName))),
                QStringLiteral("/api/users/pengguna"));
            // The GUID is wrapped in braces.
            if (!guid.isEmpty())
                userId = QLatin1Char('{') + guid + QLatin1Char('}');
        }
        FormFields init;
        init.append({QStringLiteral("type_session"), QStringLiteral("2")});
        init.append({QStringLiteral("time_local"), Clock::now().toString(QStringLiteral("yyyyMMddHHmmss"))});
        // When userId is not a valid UUID, IdToGuidText of it is sent instead.
        init.append({QStringLiteral("pengguna_id"), QUuid(userId).isNull() ? IdToGuidText(userId) : userId});
        init.append({QStringLiteral("versi"), readConfig(db, ConfigKey::AppVersion)});
        const HttpResponse session = client.postForm(base + QStringLiteral("/api/sync/init"), init);
        // An empty JSON answer from init ends the upload as a refusal; because it is thrown inside
        // the try, resetBudget still runs.
        if (ApiAnswer::jsonText(session, QStringLiteral("/api/sync/init")).isEmpty())
            throw RefusedStep{QStringLiteral("Init Res = null")};

        {
            // The submission date is stamped before the documents are read and posted, and the
            // catch blocks below clear it on any failure.
            Transaction tx(db);
            Statement st(db, QStringLiteral("update anggaran set tanggal_pengajuan=datetime('now','localtime'),"
                                            "alasan_penolakan=null where id_anggaran=:id"));
            st.bind(":id", idAnggaran);
            st.execute();
            tx.commit();
        }

        int source = 0;
        {
            Statement st(db, QStringLiteral("select id_ref_sumber_dana from anggaran where id_anggaran=:id"));
            st.bind(":id", idAnggaran);
            if (st.step())
                source = st.integer(0);
        }
        const int chunk = 25;
        TFAnggaranPenjab penjab(db, source);
        TFAnggaran anggaran(db, source);
        TFRapbs rapbs(db, source);
        TFRapbsPeriode periode(db, source);
        TFRapbsPtk rapbsPtk(db, source);
        TFBkuAktivasi aktivasi(db, source);
        TFBkuKasUmumNota nota(db, source);
        nota.setTahun(m_context.budgetYear);
        TFBkuKasUmum kasUmum(db, source);
        kasUmum.setTahun(m_context.budgetYear);
        // The progress total covers all eight documents and is fixed before posting starts; final
        // calls do not advance it.
        const int totalPages = penjab.TotalPage(chunk) + anggaran.TotalPage(chunk) + rapbs.TotalPage(chunk) +
                               periode.TotalPage(chunk) + rapbsPtk.TotalPage(chunk) + aktivasi.TotalPage(chunk) +
                               nota.TotalPage(chunk) + kasUmum.TotalPage(chunk);
        // With nothing to post, the upload is refused as "Data Nil" and the budget is reset.
        if (totalPages == 0)
            throw RefusedStep{QStringLiteral("Data Nil")};
        m_observer.progress(0, totalPages);

        // Cancellation is thrown as a refusal so that the catch block resets the budget and
        // returns Cancelled.
        auto checkCancel = [&] {
            if (cancelled())
                throw RefusedStep{QStringLiteral("Batal")};
        };
        // Reopens the client for each document and posts pages 1..pages. A page succeeds only with
        // HTTP status below 400 and a trimmed body of exactly "1"; any other answer stops the
        // whole upload, with the detail prefix and the server's short text.
        auto postAll = [&](const DocPages& doc, const QString& stepText, const QString& path, const QString& detail) {
            m_observer.step(stepText);
            client.reopen();
            const int pages = doc.TotalPage(chunk);
            for (int page = 1; page <= pages; ++page) {
                checkCancel();
                const HttpResponse answer = client.postJson(base + path, doc.ToJsonList(chunk, page).toUtf8());
                const QString text = answer.text().trimmed();
                if (answer.status >= 400 || text != QLatin1String("1"))
                    throw RefusedStep{detail + ApiAnswer::shortText(answer)};
                m_observer.progress(++result.pagesPosted, totalPages);
            }
        };
        // Posts an empty form with the same success rule as a page; cancellation is checked once
        // before the post.
        auto finalOf = [&](const QString& stepText, const QString& path, const QString& detail) {
            m_observer.step(stepText);
            client.reopen();
            checkCancel();
            const HttpResponse answer = client.postForm(base + path, {});
            if (answer.status >= 400 || answer.text().trimmed() != QLatin1String("1"))
                throw RefusedStep{detail + ApiAnswer::shortText(answer)};
        };
        // The posts run in this fixed order: persons in charge, budget, work sheet, periods, staff
        // links, work-sheet final, then BKU activation, notes, cash book and BKU final.
        postAll(penjab, QStringLiteral("Penanggung Jawab ...."), QStringLiteral("/api/sekolah/penjab"),
                QStringLiteral("Post Penjab Result = "));
        postAll(anggaran, QStringLiteral("Anggaran ...."), QStringLiteral("/api/anggaran"),
                QStringLiteral("Post Anggaran Result = "));
        postAll(rapbs, QStringLiteral("Kertas Kerja ...."), QStringLiteral("/api/rapbs"),
                QStringLiteral("Post Rapbs Result = "));
        postAll(periode, QStringLiteral("Kertas Kerja Detail ...."), QStringLiteral("/api/rapbs/periode"),
                QStringLiteral("Post Rapbs Periode Result = "));
        postAll(rapbsPtk, QStringLiteral("Kertas Kerja PTK ...."), QStringLiteral("/api/rapbs/ptk"),
                QStringLiteral("Post Rapbs PTK Result = "));
        finalOf(QStringLiteral("Final Kertas Kerja ...."), QStringLiteral("/api/sync/singlefinalrapbs"),
                QStringLiteral("Final Rapbs Single Result = "));
        postAll(aktivasi, QStringLiteral("Aktivasi BKU ...."), QStringLiteral("/api/bku/aktivasi"),
                QStringLiteral("Post Aktivasi BKU Result = "));
        postAll(nota, QStringLiteral("Nota ...."), QStringLiteral("/api/bku/kasumumnota"),
                QStringLiteral("Post Kas Umum Nota Result = "));
        postAll(kasUmum, QStringLiteral("Kas Umum ...."), QStringLiteral("/api/bku/kasumum"),
                QStringLiteral("Post Kas Umum Result = "));
        finalOf(QStringLiteral("Final BKU ...."), QStringLiteral("/api/sync/singlefinalbku"),
                QStringLiteral("Final BKU Single Result = "));
    } catch (const RefusedStep& refusal) {
        resetBudget(db, idAnggaran);
        // A cancelled upload returns with no status, step or notice.
        if (cancelled()) {
            result.outcome = SubmissionResult::Outcome::Cancelled;
            return result;
        }
        // A server refusal shows "Pengajuan Gagal" and its detail, and returns the failed notice.
        result.outcome = SubmissionResult::Outcome::Failed;
        result.step = QStringLiteral("Pengajuan Gagal ....");
        result.status = refusal.detail;
        m_observer.step(result.step);
        m_observer.status(result.status);
        pause();
        result.notice = SubmissionFailedNotice;
        return result;
    } catch (const std::exception& e) {
        const QString status = QStringLiteral("Error Sync : ") + QString::fromUtf8(e.what());
        resetBudget(db, idAnggaran);
        if (cancelled()) {
            result.outcome = SubmissionResult::Outcome::Cancelled;
            return result;
        }
        return errorEnd(status);
    } catch (...) {
        resetBudget(db, idAnggaran);
        if (cancelled()) {
            result.outcome = SubmissionResult::Outcome::Cancelled;
            return result;
        }
        return errorEnd(QStringLiteral("Error Sync : unexpected error"));
    }

    // Reached only after both final calls have answered "1".
    result.outcome = SubmissionResult::Outcome::Done;
    result.step = QStringLiteral("Sync Selesai ....");
    m_observer.step(result.step);
    pause();
    result.notice = SubmissionOkNotice;
    return result;
}
