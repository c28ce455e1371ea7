/*
 * Turns the finished in-memory synth::School into rows of the open database, one writer per area:
 * app settings, school identity and its user, the plan (budgets, items, item periods, teacher
 * links), month activations with tranche totals, the cash book with its shop notes, and, from
 * 2023, the disbursements. Each writer prepares one statement per table and rebinds and executes
 * it once for every row, so each row depends only on the School and not on what was written before
 * it. Budgets are addressed by index into s.budgets, and index 1 is read as the main budget.
 * Months become period ids 80 + month, so month 1 is period 81.
 */
#include "SyntheticWriter.h"

#include "core/DateText.h"
#include "core/Ids.h"
#include "db/Database.h"
#include "db/Statement.h"

using namespace synth;

namespace {

// Fixed role_id given to the single login user's user_role row; it is bound exactly as written.
const QString BendaharaRole = QStringLiteral("vMAH-nqtp1gwqVEtR3KIaw");

// A null QString becomes SQL NULL, while an empty but non-null QString is bound as text. This
// keeps "not set" apart from "set to nothing" for ids such as a parent or a note.
void bindOptional(Statement& st, int index, const QString& value)
{
    if (value.isNull())
        st.bindNull(index);
    else
        st.bind(index, value);
}

// Every row written here carries the same time stamp. s.penjab must hold at least one person,
// because front() and back() are read without any check.
void writeIdentity(Database& db, const School& s)
{
    // For year 2023 this gives "2023-01-02 08:00:00", which is used for create_date, last_update
    // and the ptk dates.
    const Stamp configured(QDate(s.year, 1, 2), 8, 0);
    const QString ts = configured.text();
    const Person& head = s.penjab.front();

    Statement sekolah(
        db, QStringLiteral("insert into mst_sekolah (sekolah_id, npsn, nama, kode_wilayah, alamat, status_sekolah, "
                           "bentuk_pendidikan_id, kepsek, nip_kepsek, telepon_kepsek, email_kepsek, tu, nip_tu, "
                           "telepon_tu, email_tu, jumlah_siswa, soft_delete, create_date, last_update, updater_id) "
                           "values (:id, :npsn, :nama, :wilayah, :alamat, 1, :bentuk, :ks, :nip_ks, :telp_ks, "
                           ":email_ks, :tu, :nip_tu, :telp_tu, :email_tu, :siswa, 0, :ts, :ts, :id)"));
    sekolah.bind(":id", s.sekolahId).bind(":npsn", s.npsn).bind(":nama", s.nama).bind(":wilayah", s.kodeWilayah);
    sekolah.bind(":alamat", s.alamat).bind(":bentuk", s.bentukPendidikan).bind(":ks", head.ks);
    sekolah.bind(":nip_ks", head.nipKs).bind(":telp_ks", s.teleponKepsek).bind(":email_ks", s.emailKepsek);
    // nip_tu is taken from the last penjab entry, while the other officials come from the first;
    // with a single entry both are the same person.
    sekolah.bind(":tu", s.tu).bind(":nip_tu", s.penjab.back().nipBendahara).bind(":telp_tu", s.teleponTu);
    sekolah.bind(":email_tu", s.emailTu).bind(":siswa", s.jumlahSiswa).bind(":ts", ts);
    sekolah.execute();

    Statement instansi(db, QStringLiteral("insert into instansi (instansi_id, nama, jenis_instansi_id, kode_wilayah, "
                                          "alamat, npsn, soft_delete, create_date, last_update, updater_id) "
                                          "values (:id, :nama, :jenis, :wilayah, :alamat, :npsn, 0, :ts, :ts, :by)"));
    instansi.bind(":id", s.instansiId).bind(":nama", s.nama).bind(":jenis", s.bentukPendidikan);
    instansi.bind(":wilayah", s.kodeWilayah).bind(":alamat", s.alamat).bind(":npsn", s.npsn).bind(":ts", ts);
    instansi.bind(":by", s.sekolahId);
    instansi.execute();

    Statement user(
        db, QStringLiteral("insert into pengguna (pengguna_id, nama, email, password, telepon, tempat_lahir, "
                           "tanggal_lahir, jenis_kelamin, kode_pos, show_telepon, nip, status_approval, soft_delete, "
                           "create_date, last_update, updater_id) values (:id, :nama, :email, :password, :telp, "
                           ":tempat, :lahir, :jk, :pos, 1, :nip, 1, 0, :ts, :ts, :by)"));
    user.bind(":id", s.penggunaId).bind(":nama", head.bendahara).bind(":email", s.email);
    // Only the MD5 hex of the password is stored; the plain password goes back to the caller in
    // the result so that someone can log in.
    user.bind(":password", Md5Hex(s.password)).bind(":telp", s.teleponBendahara);
    user.bind(":tempat", QStringLiteral("Jakarta")).bind(":lahir", QStringLiteral("1985-03-17"));
    user.bind(":jk", QStringLiteral("P")).bind(":pos", QStringLiteral("10110")).bind(":nip", head.nipBendahara);
    user.bind(":ts", ts).bind(":by", s.sekolahId);
    user.execute();

    Statement link(db, QStringLiteral("insert into instansi_pengguna (instansi_pengguna_id, pengguna_id, instansi_id, "
                                      "jabatan_id, sk, soft_delete, create_date, last_update, updater_id) "
                                      "values (?1, ?2, ?3, ?4, ?5, 0, ?6, ?6, ?7)"));
    // ?6 appears twice in the SQL, so create_date and last_update both receive ts from the one
    // binding.
    link.bind(1, s.instansiPenggunaId).bind(2, s.penggunaId).bind(3, s.instansiId).bind(4, 10);
    link.bind(5, QStringLiteral("-")).bind(6, ts).bind(7, s.sekolahId);
    link.execute();

    Statement role(db, QStringLiteral("insert into user_role (userrole_id, instansi_pengguna_id, role_id, soft_delete, "
                                      "create_date, last_update, updater_id) values (?1, ?2, ?3, 0, ?4, ?4, ?5)"));
    role.bind(1, s.userRoleId).bind(2, s.instansiPenggunaId).bind(3, BendaharaRole).bind(4, ts).bind(5, s.sekolahId);
    role.execute();

    Statement penjab(
        db, QStringLiteral("insert into sekolah_penjab (id_penjab, sekolah_id, tanggal_mulai, tanggal_selesai, ks, "
                           "nip_ks, email_ks, telp_ks, bendahara, nip_bendahara, email_bendahara, telp_bendahara, "
                           "komite, nip_komite, soft_delete, create_date, last_update, updater_id) values (:id, "
                           ":sekolah, :mulai, :selesai, :ks, :nip_ks, :email_ks, :telp_ks, :bendahara, "
                           ":nip_bendahara, :email_bendahara, :telp_bendahara, :komite, :nip_komite, 0, :ts, :ts, "
                           ":by)"));
    // The statement is prepared once, and every parameter is rebound for each person, so no value
    // from the previous person can remain in a row.
    for (const Person& p : s.penjab) {
        penjab.bind(":id", p.id).bind(":sekolah", s.sekolahId).bind(":mulai", isoDate(p.mulai));
        penjab.bind(":selesai", isoDate(p.selesai)).bind(":ks", p.ks).bind(":nip_ks", p.nipKs);
        penjab.bind(":email_ks", s.emailKepsek).bind(":telp_ks", s.teleponKepsek).bind(":bendahara", p.bendahara);
        penjab.bind(":nip_bendahara", p.nipBendahara).bind(":email_bendahara", s.email);
        penjab.bind(":telp_bendahara", s.teleponBendahara).bind(":komite", p.komite).bind(":nip_komite", p.nipKomite);
        penjab.bind(":ts", ts).bind(":by", s.penggunaId);
        penjab.execute();
    }

    Statement ptk(db, QStringLiteral("insert into ptk (sekolah_id, ptk_id, tahun_ajaran_id, nama, jenis_kelamin, "
                                     "masa_kerja_tahun, masa_kerja_bulan, nuptk, jenis_ptk_tolip, pernah_serfikasi, "
                                     "is_cut_off, create_date, last_update, soft_delete) "
                                     "values (?1, ?2, ?3, ?4, ?5, ?6, 0, ?7, ?8, 0, 0, ?9, ?9, 0)"));
    for (const Teacher& t : s.teachers) {
        ptk.bind(1, s.sekolahId).bind(2, t.ptkId).bind(3, s.year).bind(4, t.nama).bind(5, t.jenisKelamin);
        ptk.bind(6, t.masaKerjaTahun).bind(7, t.nuptk).bind(8, 10).bind(9, ts); // 10: honorary teacher
        ptk.execute();
    }
}

// Reads s.budgets[1] as the main budget, so at least two budgets must exist. bos_tambahan is
// written when any budget has source 11 or 12.
void writeConfig(Database& db, const School& s)
{
    const Budget& main = s.budgets[1];
    bool bosTambahan = false;
    for (const Budget& b : s.budgets)
        bosTambahan = bosTambahan || b.source == 11 || b.source == 12;
    const QString year = QString::number(s.year);
    // Both version keys hold the build's own version text. cek_bos_tambahan holds the school's
    // "now" date at 08:00:00.
    QList<QPair<QString, QString>> values = {
        {QStringLiteral("active"), QStringLiteral("1")},
        {QStringLiteral("sekolah_id"), s.sekolahId},
        {QStringLiteral("id_anggaran"), main.id},
        {QStringLiteral("tahun_anggaran"), year},
        {QStringLiteral("tahun_aktif"), year},
        {QStringLiteral("version_app"), QStringLiteral(TOLIP_VERSION_TEXT)},
        {QStringLiteral("show_after_update"), QStringLiteral(TOLIP_VERSION_TEXT)},
        {QStringLiteral("cek_bos_tambahan"), s.now.date.toString(Qt::ISODate) + QStringLiteral(" 08:00:00")},
        {QStringLiteral("harga_bos_pusat"), main.hargaSatuan.toPlainText()},
        {QStringLiteral("harga_bos_prop"), QStringLiteral("0")},
        {QStringLiteral("harga_bos_kab"), QStringLiteral("0")},
        {QStringLiteral("allow_create_reguler"), QStringLiteral("1")},
        {QStringLiteral("allow_non_tunai_bank"), QStringLiteral("1")},
        {QStringLiteral("allow_upsiswa"), QStringLiteral("0")},
        {QStringLiteral("count_allow_pergeseran"), QStringLiteral("3")},
        {QStringLiteral("jenis_kinerja"), QStringLiteral("1")},
        {QStringLiteral("lock_bku"), QStringLiteral("0")},
        {QStringLiteral("approval_bku"), QStringLiteral("0")},
        {QStringLiteral("nama_komite"), s.penjab.front().komite},
        {QStringLiteral("nip_komite"), s.penjab.front().nipKomite},
    };
    if (bosTambahan)
        values << QPair<QString, QString>{QStringLiteral("bos_tambahan"), QStringLiteral("ok")};
    // The month after which the work paper is revised: August from 2020 on.
    if (s.year >= 2020)
        values << QPair<QString, QString>{QStringLiteral("month_perubahan"), QStringLiteral("3")};
    // 88 follows the 80 + month period numbering used in writePlan and writeMonths.
    if (s.year >= 2023)
        values << QPair<QString, QString>{QStringLiteral("periode_perubahan"), QStringLiteral("88")};
    // The months the server took: all closed ones where a month is open, else all but the last closed one,
    // so that the months window meets every state.
    for (const Budget& b : s.budgets) {
        // Example: months = 5 with the last month open gives closed = 4 and sent = 4, so the value
        // is 84. months = 5 with all months closed gives closed = 5 and sent = 4, also 84. months
        // = 1 and open gives sent = 0, so no key is written. Budgets without a ledger never get a
        // key.
        const int closed = b.lastOpen ? b.months - 1 : b.months;
        const int sent = b.lastOpen ? closed : closed - 1;
        if (b.hasLedger && sent > 0)
            values << QPair<QString, QString>{QStringLiteral("bku_terkirim_") + b.id, QString::number(80 + sent)};
    }
    // "insert or replace" overwrites any key the template already holds in app_config, so a
    // duplicate varName does not make the insert fail.
    Statement st(db, QStringLiteral("insert or replace into app_config (varName, varValue) values (?1, ?2)"));
    for (const auto& [name, value] : values) {
        st.bind(1, name).bind(2, value);
        st.execute();
    }
}

// Writes one anggaran row per budget, one rapbs row per item, one rapbs_periode row for each month
// with a positive volume, and one rapbs_ptk row for each item that has a teacher. Every item must
// have a non-null activity and account, because both are dereferenced without a check.
void writePlan(Database& db, const School& s)
{
    Statement anggaran(
        db, QStringLiteral("insert into anggaran (id_anggaran, id_ref_sumber_dana, sekolah_id, volume, harga_satuan, "
                           "jumlah, sisa_anggaran, is_pengesahan, tanggal_pengajuan, tanggal_pengesahan, is_approve, "
                           "is_revisi, alasan_penolakan, is_aktif, soft_delete, create_date, last_update, updater_id, "
                           "id_penjab) values (?1, ?2, ?3, ?4, ?5, ?6, 0, 1, ?7, ?8, 1, ?9, null, 1, 0, ?10, ?8, ?11, "
                           "?12)"));
    for (const Budget& b : s.budgets) {
        anggaran.bind(1, b.id).bind(2, b.source).bind(3, s.sekolahId).bind(4, b.volume).bind(5, b.hargaSatuan);
        anggaran.bind(6, b.jumlah).bind(7, b.submitted.text()).bind(8, b.approved.text()).bind(9, b.isRevisi);
        // A budget with no updater is attributed to the school's user.
        anggaran.bind(10, b.created.text()).bind(11, b.updaterId.isNull() ? s.penggunaId : b.updaterId);
        anggaran.bind(12, s.penjab.front().id);
        anggaran.execute();
    }

    // v1 repeats the total volume (?11), and s1 to s4 all repeat the unit (?12), while v2 to v4
    // are zero. The whole item therefore reads as a single volume-times-unit factor.
    Statement rapbs(
        db,
        QStringLiteral("insert into rapbs (id_rapbs, sekolah_id, id_anggaran, id_ref_kode, id_ref_tahun_anggaran, "
                       "kode_rekening, id_barang, urutan, uraian, uraian_text, volume, satuan, harga_satuan, jumlah, "
                       "v1, s1, v2, s2, v3, s3, v4, s4, keterangan, soft_delete, create_date, last_update, "
                       "updater_id) values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?11, ?12, "
                       "0, ?12, 0, ?12, 0, ?12, ?17, 0, ?15, ?15, ?16)"));
    Statement periode(
        db, QStringLiteral("insert into rapbs_periode (id_rapbs_periode, id_rapbs, id_periode, volume, satuan, "
                           "harga_satuan, jumlah, v1, s1, v2, s2, v3, s3, v4, s4, soft_delete, create_date, "
                           "last_update, updater_id) values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?4, ?5, 0, ?5, 0, ?5, 0, ?5, "
                           "0, ?8, ?8, ?9)"));
    Statement ptk(db, QStringLiteral("insert into rapbs_ptk (id_rapbs, ptk_id, nama, create_date, last_update) "
                                     "values (?1, ?2, ?3, ?4, ?4)"));
    for (const Item& it : s.items) {
        const QString created = it.created.text();
        // it.budget is an index into s.budgets, not an id.
        rapbs.bind(1, it.idRapbs).bind(2, s.sekolahId).bind(3, s.budgets[it.budget].id);
        rapbs.bind(4, it.activity->idRefKode).bind(5, s.year).bind(6, it.account->kode);
        bindOptional(rapbs, 7, it.goods ? it.goods->id : QString());
        rapbs.bind(8, it.urutan).bind(9, it.uraian()).bind(10, it.uraianText).bind(11, it.volume());
        rapbs.bind(12, it.satuan).bind(13, it.price).bind(14, it.jumlah()).bind(15, created);
        bindOptional(rapbs, 16, it.updaterId);
        rapbs.bind(17, QString()); // keterangan: empty text
        rapbs.execute();
        for (int m = 1; m <= Months; ++m) {
            if (it.vol[m] <= 0)
                continue;
            // Up to 2020 the plan's periods are the quarters 1 .. 4 (the builder keeps each in its first month).
            const int idPeriode = s.year <= 2020 ? (m - 1) / 3 + 1 : 80 + m;
            periode.bind(1, it.periodeId[m]).bind(2, it.idRapbs).bind(3, idPeriode).bind(4, it.vol[m]);
            // The period amount is price × vol[m], for example 15,000 × 4 = 60,000; the item's
            // total jumlah() was written to rapbs separately.
            periode.bind(5, it.satuan).bind(6, it.price).bind(7, it.price * it.vol[m]).bind(8, created);
            bindOptional(periode, 9, it.periodeUpdaterId[m]);
            periode.execute();
        }
        if (it.teacher) {
            ptk.bind(1, it.idRapbs).bind(2, it.teacher->ptkId).bind(3, it.teacher->nama).bind(4, created);
            ptk.execute();
        }
    }
}

// Writes one aktivasi_bku row per activated month (period 80 + month) for each budget. It then
// adds one row per received tranche, with period 1 to 4, through the same statement.
void writeMonths(Database& db, const School& s)
{
    Statement st(db,
                 QStringLiteral(
                     "insert into aktivasi_bku (id_anggaran, id_periode, tanggal_aktivasi, tanggal_finish, "
                     "saldo_awal_bank, saldo_awal_tunai, saldo_akhir_bank, saldo_akhir_tunai, saldo_awal_bank_sisa, "
                     "saldo_awal_tunai_sisa, saldo_akhir_bank_sisa, saldo_akhir_tunai_sisa, soft_delete, create_date, "
                     "last_update, updater_id) values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, 0, ?13, "
                     "?14, ?15)"));
    // present = false binds NULL, which leaves an amount unset; this is different from a bound
    // Money, even a default one.
    auto money = [&](int index, bool present, const Money& m) {
        if (present)
            st.bind(index, m);
        else
            st.bindNull(index);
    };
    for (const Budget& b : s.budgets) {
        for (int m = 1; m <= b.months; ++m) {
            const QDate start(s.year, m, 1);
            const bool closed = !b.closed[m].isNull();
            // January keeps the four amounts the activation wrote; later months carry one pair and null
            // the other, the way re-chaining leaves them.
            const bool january = m == 1;
            st.bind(1, b.id).bind(2, 80 + m).bind(3, isoDate(start)).bind(4, isoDate(start.addMonths(1).addDays(-1)));
            // Non-SiLPA budgets fill the plain columns 5 to 8, and SiLPA budgets fill the _sisa
            // columns 9 to 12. Example, a non-SiLPA budget in March, closed: 5 and 6 get the
            // opening amounts, 7 and 8 the closing ones, and 9 to 12 are NULL. In January the
            // unused pair is bound as a default Money instead of NULL.
            money(5, january || !b.silpa, january && b.silpa ? Money() : b.openBank[m]);
            money(6, january || !b.silpa, january && b.silpa ? Money() : b.openCash[m]);
            money(7, closed && !b.silpa, b.closeBank[m]);
            money(8, closed && !b.silpa, b.closeCash[m]);
            money(9, january || b.silpa, b.silpa ? b.openBank[m] : Money());
            money(10, january || b.silpa, b.silpa ? b.openCash[m] : Money());
            money(11, closed && b.silpa, b.closeBank[m]);
            money(12, closed && b.silpa, b.closeCash[m]);
            // last_update is the closing stamp for closed months and the activation stamp for open
            // ones.
            st.bind(13, b.activated[m].text()).bind(14, (closed ? b.closed[m] : b.activated[m]).text());
            st.bind(15, s.penggunaId);
            st.execute();
        }
        // Per-tranche receipt totals.
        for (int t = 1; t <= 4; ++t) {
            if (b.trancheFirstDate[t].isNull())
                continue;
            // Tranche rows use only saldo_awal_bank, which holds the tranche total. Binding all 15
            // parameters on every row keeps amounts from the month rows out of them.
            st.bind(1, b.id).bind(2, t).bind(3, isoDate(b.trancheFirstDate[t])).bindNull(4);
            st.bind(5, b.trancheTotal[t]);
            for (int k = 6; k <= 12; ++k)
                st.bindNull(k);
            st.bind(13, b.trancheCreated[t].text()).bind(14, b.trancheUpdated[t].text()).bind(15, s.penggunaId);
            st.execute();
        }
    }
}

// Rows are written in the order of s.rows, and each budget index becomes its id. is_pph_22 is
// always 0 and uraian_pajak is always NULL.
void writeLedger(Database& db, const School& s)
{
    Statement kas(
        db,
        QStringLiteral("insert into kas_umum (id_kas_umum, id_kas_nota, id_rapbs_periode, kode_rekening, id_ref_bku, "
                       "id_anggaran, parent_id_kas_umum, tanggal_transaksi, no_bukti, uraian, uraian_pajak, saldo, "
                       "status_bku, volume, is_ppn, is_pph_21, is_pph_22, is_pph_23, is_pph_4, is_sspd, is_lock, "
                       "tanggal_lock, soft_delete, create_date, last_update, updater_id) values (?1, ?2, ?3, ?4, ?5, "
                       "?6, ?7, ?8, ?9, ?10, null, ?11, ?12, ?13, ?14, ?15, 0, ?16, ?17, ?18, 0, null, ?19, ?20, ?21, "
                       "?22)"));
    for (const LedgerRow& r : s.rows) {
        bindOptional(kas, 1, r.id);
        bindOptional(kas, 2, r.notaId);
        bindOptional(kas, 3, r.periodeId);
        bindOptional(kas, 4, r.kodeRekening);
        kas.bind(5, r.code).bind(6, s.budgets[r.budget].id);
        bindOptional(kas, 7, r.parentId);
        kas.bind(8, isoDate(r.date)).bind(9, r.noBukti).bind(10, r.uraian).bind(11, r.saldo);
        bindOptional(kas, 12, r.statusBku);
        // A volume of -1 in the model means "no volume" and is written as NULL.
        if (r.volume >= 0)
            kas.bind(13, r.volume);
        else
            kas.bindNull(13);
        kas.bind(14, r.isPpn ? 1 : 0).bind(15, r.isPph21 ? 1 : 0).bind(16, r.isPph23 ? 1 : 0);
        kas.bind(17, r.isPph4 ? 1 : 0).bind(18, r.isSspd ? 1 : 0).bind(19, r.deleted ? 1 : 0);
        kas.bind(20, r.created.text()).bind(21, r.updated.text()).bind(22, s.penggunaId);
        kas.execute();
    }

    Statement nota(
        db,
        QStringLiteral("insert into kas_umum_nota (id_kas_nota, no_bukti, tanggal_nota, no_nota, nama_toko, "
                       "alamat_toko, npwp, total, kode_rekening, id_ref_kode, has_ppn, has_pph_22, create_date, "
                       "last_update, soft_delete, updater_id) values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
                       "?11, ?12, ?13, ?14, ?15)"));
    // has_ppn and has_pph_22 both come from ?11: they are 1 only when the note total is strictly
    // above 2,000,000 rupiah. For example, 2,500,000 gives 1, and exactly 2,000,000 gives 0.
    const Money threshold = Money::fromRupiah(2000000);
    for (const Note& n : s.notes) {
        nota.bind(1, n.id).bind(2, n.noBukti).bind(3, isoDate(n.date)).bind(4, n.noNota).bind(5, n.toko);
        nota.bind(6, n.alamat).bind(7, n.npwp).bind(8, n.total).bind(9, n.kodeRekening).bind(10, n.idRefKode);
        nota.bind(11, n.total > threshold ? 1 : 0).bind(12, n.created.text()).bind(13, n.updated.text());
        nota.bind(14, n.deleted ? 1 : 0).bind(15, s.penggunaId);
        nota.execute();
    }
}

// One salur row per tranche of the main budget that has a first date, carrying that tranche's
// total and date. Before 2023 nothing is written.
void writeTransfers(Database& db, const School& s)
{
    // From 2023 the server's disbursements of BOS Reguler are kept locally; they match the receipts.
    if (s.year < 2023)
        return;
    const Budget& main = s.budgets[1];
    Statement st(db, QStringLiteral(
                         "insert into salur (sekolah_id, npsn, tahap, jenis, id_ref_sumber_dana, nilai_salur_bersih, "
                         "pengurang_denda_persen, pengurang_denda_total, pengurang_silpa, pengurang_carry_over, "
                         "tanggal_disetujui, tidak_terima_dana, tahun, selesai_laporan_tahun_lalu) values (?1, ?2, ?3, "
                         "?4, ?5, ?6, 0, 0, 0, 0, ?7, 0, ?8, 1)"));
    for (int t = 1; t <= 4; ++t) {
        if (main.trancheFirstDate[t].isNull())
            continue;
        st.bind(1, s.sekolahId).bind(2, s.npsn).bind(3, t).bind(4, QStringLiteral("dana_salur")).bind(5, main.source);
        st.bind(6, main.trancheTotal[t]).bind(7, isoDate(main.trancheFirstDate[t])).bind(8, s.year);
        st.execute();
    }
}

} // namespace

// The writers only insert and never read back. The caller runs all of them inside one transaction,
// so a failure in any of them leaves nothing committed.
void writeSyntheticSchool(Database& db, const School& school)
{
    writeConfig(db, school);
    writeIdentity(db, school);
    writePlan(db, school);
    writeMonths(db, school);
    writeLedger(db, school);
    writeTransfers(db, school);
}
