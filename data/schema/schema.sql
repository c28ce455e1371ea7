-- Schema of a year file. The template "app.db" is built from this script and the reference rows.
-- Tables keep the column order given here: several copy routines move rows column by column by position.

CREATE TABLE app_config (
    varName varchar(100) NOT NULL,
    varValue text,
    CONSTRAINT PK_APP_CONFIG PRIMARY KEY (varName)
);

-- Users, institutions, roles and sessions

CREATE TABLE pengguna (
    pengguna_id varchar(22) NOT NULL,
    nama varchar(100) NOT NULL,
    email varchar(100) NOT NULL,
    password varchar(32) NOT NULL,
    telepon varchar(20) NULL,
    tempat_lahir varchar(50) NULL,
    tanggal_lahir date NULL,
    jenis_kelamin char(1) NULL,
    kode_pos varchar(5) NULL,
    show_telepon numeric(1,0) NULL DEFAULT 0,
    nip varchar(20) NULL,
    status_approval numeric(1,0) NULL DEFAULT 0,
    soft_delete numeric(1,0) NOT NULL DEFAULT 0,
    create_date datetime NOT NULL,
    last_update datetime NOT NULL,
    updater_id varchar(22) NULL,
    alamat varchar(200) NULL,
    kode_wilayah varchar(8) NULL,
    CONSTRAINT PK_PENGGUNA PRIMARY KEY (pengguna_id)
);
CREATE INDEX IDX_PENGGUNA_EMAIL ON pengguna (email);

CREATE TABLE instansi (
    instansi_id varchar(22) NOT NULL,
    nama varchar(100) NULL,
    jenis_instansi_id numeric(2,0) NULL,
    kode_wilayah varchar(8) NULL,
    alamat varchar(200) NULL,
    npsn varchar(8) NULL,
    soft_delete numeric(1,0) NOT NULL DEFAULT 0,
    create_date datetime NOT NULL,
    last_update datetime NOT NULL,
    updater_id varchar(22) NULL,
    CONSTRAINT PK_INSTANSI PRIMARY KEY (instansi_id)
);

CREATE TABLE instansi_pengguna (
    instansi_pengguna_id varchar(22) NOT NULL,
    pengguna_id varchar(22) NOT NULL,
    instansi_id varchar(22) NOT NULL,
    jabatan_id numeric(2,0) NULL,
    sk varchar(100) NULL,
    soft_delete numeric(1,0) NOT NULL DEFAULT 0,
    create_date datetime NOT NULL,
    last_update datetime NOT NULL,
    updater_id varchar(22) NULL,
    CONSTRAINT PK_INSTANSI_PENGGUNA PRIMARY KEY (instansi_pengguna_id)
);
CREATE INDEX REL_PENGGUNA_INSTANSI_FK ON instansi_pengguna (pengguna_id);

CREATE TABLE role (
    role_id varchar(22) NOT NULL,
    app_id varchar(22) NOT NULL,
    nama varchar(50) NULL,
    keterangan varchar(200) NULL,
    soft_delete numeric(1,0) NOT NULL DEFAULT 0,
    create_date datetime NOT NULL,
    last_update datetime NOT NULL,
    updater_id varchar(22) NULL,
    CONSTRAINT PK_ROLE PRIMARY KEY (role_id)
);

CREATE TABLE user_role (
    userrole_id varchar(22) NOT NULL,
    instansi_pengguna_id varchar(22) NOT NULL,
    role_id varchar(22) NOT NULL,
    soft_delete numeric(1,0) NOT NULL DEFAULT 0,
    create_date datetime NOT NULL,
    last_update datetime NOT NULL,
    updater_id varchar(22) NULL,
    CONSTRAINT PK_USER_ROLE PRIMARY KEY (userrole_id)
);
CREATE INDEX REL_INSTANSI_PENGGUNA_ROLE_FK ON user_role (instansi_pengguna_id);

CREATE TABLE token (
    token_id varchar(22) NOT NULL,
    userrole_id varchar(22) NOT NULL,
    app_id varchar(22) NOT NULL,
    ipaddr varchar(50) NULL,
    browser varchar(100) NULL,
    create_date datetime NOT NULL,
    last_update datetime NOT NULL,
    expired_date datetime NULL,
    CONSTRAINT PK_TOKEN PRIMARY KEY (token_id)
);

-- School

CREATE TABLE mst_sekolah (
    sekolah_id varchar(22) NOT NULL,
    npsn varchar(8) NOT NULL,
    nama varchar(100) NOT NULL,
    kode_wilayah varchar(8) NULL,
    alamat varchar(200) NULL,
    status_sekolah numeric(1,0) NULL,
    bentuk_pendidikan_id numeric(2,0) NOT NULL,
    kepsek varchar(50) NULL,
    nip_kepsek varchar(20) NULL,
    telepon_kepsek varchar(20) NULL,
    email_kepsek varchar(100) NULL,
    tu varchar(50) NULL,
    nip_tu varchar(20) NULL,
    telepon_tu varchar(20) NULL,
    email_tu varchar(100) NULL,
    jumlah_siswa numeric(6,0) NULL,
    soft_delete numeric(1,0) NOT NULL DEFAULT 0,
    create_date datetime NOT NULL,
    last_update datetime NOT NULL,
    updater_id varchar(22) NULL,
    telepon varchar(20) NULL,
    CONSTRAINT PK_MST_SEKOLAH PRIMARY KEY (sekolah_id)
);

CREATE TABLE mst_wilayah (
    kode_wilayah varchar(8) NOT NULL,
    nama varchar(60) NOT NULL,
    mst_kode_wilayah varchar(8) NULL,
    negara_id char(2) NULL,
    id_level_wilayah numeric(1,0) NOT NULL,
    create_date datetime NOT NULL,
    last_update datetime NOT NULL,
    expired_date datetime NULL,
    CONSTRAINT PK_MST_WILAYAH PRIMARY KEY (kode_wilayah)
);
CREATE INDEX REL_INDUK_WILAYAH_FK ON mst_wilayah (mst_kode_wilayah);

CREATE TABLE sekolah_penjab (
    id_penjab varchar(22) NOT NULL,
    sekolah_id varchar(22) NOT NULL,
    tanggal_mulai date NOT NULL,
    tanggal_selesai date NOT NULL,
    ks varchar(50) NULL,
    nip_ks varchar(20) NULL,
    email_ks varchar(100) NULL,
    telp_ks varchar(20) NULL,
    bendahara varchar(50) NULL,
    nip_bendahara varchar(20) NULL,
    email_bendahara varchar(100) NULL,
    telp_bendahara varchar(20) NULL,
    komite varchar(50) NULL,
    nip_komite varchar(20) NULL,
    soft_delete numeric(1,0) NOT NULL DEFAULT 0,
    create_date datetime NOT NULL,
    last_update datetime NOT NULL,
    updater_id varchar(22) NOT NULL,
    CONSTRAINT PK_SEKOLAH_PENJAB PRIMARY KEY (id_penjab)
);

CREATE TABLE ptk (
    sekolah_id varchar(22) NOT NULL,
    ptk_id varchar(22) NOT NULL,
    tahun_ajaran_id int NOT NULL,
    nama varchar(80) NOT NULL,
    jenis_kelamin char(1) NOT NULL,
    masa_kerja_tahun int NOT NULL,
    masa_kerja_bulan int NOT NULL,
    nuptk varchar(16) NULL,
    jenis_ptk_tolip int NOT NULL,
    pernah_serfikasi int NOT NULL,
    is_cut_off int NOT NULL,
    create_date datetime NOT NULL,
    last_update datetime NOT NULL,
    soft_delete int NOT NULL,
    PRIMARY KEY (sekolah_id, ptk_id, tahun_ajaran_id) ON CONFLICT ROLLBACK
);

CREATE TABLE salur (
    sekolah_id varchar(22) NOT NULL,
    npsn varchar(22) NOT NULL,
    tahap integer NOT NULL,
    jenis varchar(20) NOT NULL,
    id_ref_sumber_dana integer NOT NULL,
    nilai_salur_bersih money NOT NULL,
    pengurang_denda_persen numeric(5, 2) NULL,
    pengurang_denda_total money NULL,
    pengurang_silpa money NULL,
    pengurang_carry_over money NULL,
    tanggal_disetujui date NULL,
    tidak_terima_dana numeric(1) NULL,
    tahun integer NOT NULL,
    selesai_laporan_tahun_lalu numeric(1) NULL
);
CREATE INDEX salur_id_ref_sumber_dana_tahun_index ON salur (id_ref_sumber_dana, tahun);
CREATE UNIQUE INDEX salur_unique_index ON salur (sekolah_id, tahap, jenis, id_ref_sumber_dana, tahun);

-- Reference tables

CREATE TABLE ref_sumber_dana (
    id_ref_sumber_dana numeric(2,0) NOT NULL,
    kode varchar(20) NULL,
    nama_sumber_dana varchar(100) NOT NULL,
    create_date datetime NOT NULL,
    last_update datetime NOT NULL,
    expired_date datetime NULL,
    CONSTRAINT PK_REF_SUMBER_DANA PRIMARY KEY (id_ref_sumber_dana)
);

CREATE TABLE ref_periode (
    id_periode numeric(2,0) NOT NULL,
    periode varchar(50) NOT NULL,
    create_date datetime NOT NULL,
    last_update datetime NOT NULL,
    expired_date datetime NULL,
    CONSTRAINT PK_REF_PERIODE PRIMARY KEY (id_periode)
);

CREATE TABLE ref_bku (
    id_ref_bku int NOT NULL,
    bku varchar(30) NOT NULL,
    kode_bku varchar(5) NOT NULL,
    create_date datetime NOT NULL,
    last_update datetime NOT NULL,
    expired_date datetime NULL,
    CONSTRAINT PK_REF_BKU PRIMARY KEY (id_ref_bku)
);

CREATE TABLE ref_kode (
    id_ref_kode varchar(22) NOT NULL,
    id_kode varchar(12) NOT NULL,
    parent_kode varchar(22) NULL,
    uraian_kode varchar(200) NOT NULL,
    is_bos_pusat numeric(1,0) NOT NULL,
    is_bos_prop numeric(1,0) NOT NULL,
    is_bos_kab numeric(1,0) NOT NULL,
    is_komite numeric(1,0) NOT NULL,
    is_lainnnya numeric(1,0) NOT NULL,
    id_level_kode numeric(2,0) NOT NULL,
    bentuk_pendidikan_id numeric(2) NOT NULL,
    create_date datetime NOT NULL,
    last_update datetime NOT NULL,
    expired_date datetime NULL,
    CONSTRAINT PK_REF_KODE PRIMARY KEY (id_kode, bentuk_pendidikan_id)
);
CREATE INDEX RECURSIVE_KODE_FK ON ref_kode (parent_kode);
CREATE INDEX REL_JENIS_KODE_FK ON ref_kode (id_level_kode);
CREATE INDEX IDX_REF_KODE_ID ON ref_kode (id_ref_kode);

CREATE TABLE ref_rekening (
    kode_rekening varchar(20) NOT NULL,
    rekening varchar(200) NOT NULL,
    neraca varchar(200) NULL,
    blokid numeric(2,0) NOT NULL DEFAULT 0,
    batas_atas money NULL,
    batas_bawah money NULL,
    validasi_type char(1) NULL,
    is_ppn numeric(1) NULL DEFAULT 0,
    is_pph21 numeric(1) NULL DEFAULT 0,
    is_pph22 numeric(1) NULL DEFAULT 0,
    is_pph23 numeric(1) NULL DEFAULT 0,
    is_pph4 numeric(1) NULL DEFAULT 0,
    is_sspd numeric(1) NULL DEFAULT 0,
    bhp char(5) NULL,
    is_custom_pajak_1 numeric(1) NULL,
    is_honor numeric(1) NULL,
    is_buku numeric(1) NULL,
    is_custom_satuan numeric(1) NULL,
    create_date datetime NOT NULL,
    last_update datetime NOT NULL,
    expired_date datetime NULL,
    CONSTRAINT PK_REF_REKENING PRIMARY KEY (kode_rekening)
);

CREATE TABLE ref_acuan_barang (
    id_barang varchar(40) NOT NULL,
    kode_rekening varchar(20) NOT NULL,
    nama_barang varchar(255) NOT NULL,
    satuan varchar(30) NULL,
    harga_barang money NULL,
    batas_bawah money NULL,
    batas_atas money NULL,
    create_date datetime NOT NULL,
    last_update datetime NOT NULL,
    expired_date datetime NULL,
    kategori varchar(100) NULL,
    spesifikasi varchar(255) NULL,
    CONSTRAINT PK_REF_ACUAN_BARANG PRIMARY KEY (id_barang)
);
CREATE INDEX REL_REKENING_BARANG_FK ON ref_acuan_barang (kode_rekening);

CREATE TABLE ref_rekening_transfer (
    kode_rekening_old VARCHAR(20),
    rekening_old VARCHAR(200),
    kode_rekening_new VARCHAR(20),
    rekening_new VARCHAR(200),
    create_date DATETIME,
    last_update DATETIME
);

-- Budget

CREATE TABLE anggaran (
    id_anggaran varchar(22) NOT NULL,
    id_ref_sumber_dana numeric(2,0) NOT NULL,
    sekolah_id varchar(22) NOT NULL,
    volume numeric(6,0) NULL,
    harga_satuan money NULL,
    jumlah money NULL,
    sisa_anggaran money NULL,
    is_pengesahan numeric(1,0) NULL DEFAULT 0,
    tanggal_pengajuan datetime NULL,
    tanggal_pengesahan datetime NULL,
    is_approve numeric(1,0) NOT NULL DEFAULT 0
        CONSTRAINT CKC_IS_APPROVE_ANGGARAN CHECK (is_approve IN (0, 1, 2)),
    is_revisi numeric(3,0) NOT NULL DEFAULT 0,
    alasan_penolakan varchar(1000) NULL,
    is_aktif numeric(1,0) NOT NULL DEFAULT 0,
    soft_delete numeric(1,0) NOT NULL DEFAULT 0,
    create_date datetime NOT NULL,
    last_update datetime NOT NULL,
    updater_id varchar(22) NULL,
    id_penjab varchar(22) NULL,
    CONSTRAINT PK_ANGGARAN PRIMARY KEY (id_anggaran)
);
CREATE INDEX REL_SUMBER_DANA_ANGGARAN_FK ON anggaran (id_ref_sumber_dana);

CREATE TABLE rapbs (
    id_rapbs varchar(22) NOT NULL,
    sekolah_id varchar(22) NOT NULL,
    id_anggaran varchar(22) NOT NULL,
    id_ref_kode varchar(22) NOT NULL,
    id_ref_tahun_anggaran numeric(2,0) NOT NULL,
    kode_rekening varchar(20) NOT NULL,
    id_barang varchar(40) NULL,
    urutan varchar(3) NULL,
    uraian varchar(500) NOT NULL,
    uraian_text varchar(255) NULL,
    volume numeric(6,0) NOT NULL,
    satuan varchar(30) NOT NULL,
    harga_satuan money NOT NULL,
    jumlah money NOT NULL,
    v1 numeric(4,0) NULL,
    s1 varchar(30) NULL,
    v2 numeric(4,0) NULL,
    s2 varchar(30) NULL,
    v3 numeric(4,0) NULL,
    s3 varchar(30) NULL,
    v4 numeric(4,0) NULL,
    s4 varchar(30) NULL,
    keterangan varchar(2000) NULL,
    soft_delete numeric(1,0) NOT NULL DEFAULT 0,
    create_date datetime NOT NULL,
    last_update datetime NOT NULL,
    updater_id varchar(22) NULL,
    CONSTRAINT PK_RAPBS PRIMARY KEY (id_rapbs)
);
CREATE INDEX REL_ANGGARAN_FK ON rapbs (id_anggaran);
CREATE INDEX REL_KODE_FK ON rapbs (id_ref_kode);
CREATE INDEX REL_REK_FK ON rapbs (kode_rekening);
CREATE INDEX REL_SEKOLAH_RAPBS_FK ON rapbs (sekolah_id);
CREATE INDEX REL_TAHUN_RAPBS_FK ON rapbs (id_ref_tahun_anggaran);

CREATE TABLE rapbs_periode (
    id_rapbs_periode varchar(22) NOT NULL,
    id_rapbs varchar(22) NOT NULL,
    id_periode numeric(2,0) NOT NULL,
    volume numeric(6,0) NOT NULL,
    satuan varchar(30) NOT NULL,
    harga_satuan money NOT NULL,
    jumlah money NOT NULL,
    v1 numeric(4,0) NULL,
    s1 varchar(30) NULL,
    v2 numeric(4,0) NULL,
    s2 varchar(30) NULL,
    v3 numeric(4,0) NULL,
    s3 varchar(30) NULL,
    v4 numeric(4,0) NULL,
    s4 varchar(30) NULL,
    soft_delete numeric(1,0) NOT NULL DEFAULT 0,
    create_date datetime NOT NULL,
    last_update datetime NOT NULL,
    updater_id varchar(22) NULL,
    CONSTRAINT PK_RAPBS_PERIODE PRIMARY KEY (id_rapbs_periode)
);
CREATE INDEX REL_PERIODE_FK ON rapbs_periode (id_periode);
CREATE INDEX REL_RAPBS_PERIODE_FK ON rapbs_periode (id_rapbs);

CREATE TABLE rapbs_ptk (
    id_rapbs varchar(22) NOT NULL,
    ptk_id varchar(22) NOT NULL,
    nama varchar(80) NULL,
    create_date datetime NOT NULL,
    last_update datetime NOT NULL,
    CONSTRAINT PK_RAPBS_PTK PRIMARY KEY (id_rapbs, ptk_id)
);

CREATE TABLE rencana_kerja_anggaran (
    id_rka varchar(22) NOT NULL,
    id_kode varchar(22) NOT NULL,
    instansi_id varchar(22) NOT NULL,
    id_anggaran varchar(22) NOT NULL,
    id_ref_tahun_anggaran numeric(2,0) NOT NULL,
    soft_delete numeric(1,0) NOT NULL DEFAULT 0,
    create_date datetime NOT NULL,
    last_update datetime NOT NULL,
    updater_id varchar(22) NOT NULL,
    CONSTRAINT PK_RENCANA_KERJA_ANGGARAN PRIMARY KEY (id_rka)
);
CREATE INDEX REL_INSTANSI_RKA_FK ON rencana_kerja_anggaran (instansi_id);
CREATE INDEX REL_KODE_RKA_FK ON rencana_kerja_anggaran (id_kode);

-- Cash book

CREATE TABLE aktivasi_bku (
    id_anggaran varchar(22) NOT NULL,
    id_periode numeric(2,0) NOT NULL,
    tanggal_aktivasi datetime NOT NULL,
    tanggal_finish datetime NULL,
    saldo_awal_bank money NULL,
    saldo_awal_tunai money NULL,
    saldo_akhir_bank money NULL,
    saldo_akhir_tunai money NULL,
    saldo_awal_bank_sisa money NULL,
    saldo_awal_tunai_sisa money NULL,
    saldo_akhir_bank_sisa money NULL,
    saldo_akhir_tunai_sisa money NULL,
    soft_delete numeric(1,0) NOT NULL DEFAULT 0,
    create_date datetime NOT NULL,
    last_update datetime NOT NULL,
    updater_id varchar(22) NOT NULL,
    CONSTRAINT PK_AKTIVASI_BKU PRIMARY KEY (id_anggaran, id_periode)
);

CREATE TABLE [kas_umum] (
    id_kas_umum varchar(22) NOT NULL,
    id_kas_nota varchar(22) NULL,
    id_rapbs_periode varchar(22) NULL,
    kode_rekening varchar(20) NULL,
    id_ref_bku int NOT NULL,
    id_anggaran varchar(22) NOT NULL,
    parent_id_kas_umum varchar(22) NULL,
    tanggal_transaksi datetime NOT NULL,
    no_bukti varchar(30) NULL,
    uraian varchar(500) NOT NULL,
    uraian_pajak varchar(255) NULL,
    saldo money NOT NULL,
    status_bku char(1) NULL,
    volume numeric(6,0) NULL,
    is_ppn numeric(1,0) NOT NULL DEFAULT 0,
    is_pph_21 numeric(1,0) NOT NULL DEFAULT 0,
    is_pph_22 numeric(1,0) NOT NULL DEFAULT 0,
    is_pph_23 numeric(1,0) NOT NULL DEFAULT 0,
    is_pph_4 numeric(1,0) NOT NULL DEFAULT 0,
    is_sspd numeric(1,0) NOT NULL DEFAULT 0,
    is_lock numeric(1,0) NULL,
    tanggal_lock datetime NULL,
    soft_delete numeric(1,0) NOT NULL DEFAULT 0,
    create_date datetime NOT NULL,
    last_update datetime NOT NULL,
    updater_id varchar(22) NULL,
    PRIMARY KEY (id_kas_umum)
);
-- The ledger windows read one budget's month at a time; tax rows are found through their parent.
CREATE INDEX IDX_KAS_UMUM_ANGGARAN_TANGGAL ON kas_umum (id_anggaran, tanggal_transaksi);
CREATE INDEX IDX_KAS_UMUM_PARENT ON kas_umum (parent_id_kas_umum);
-- The entry dialogs look up the newest voucher of a code and what a plan line has spent.
CREATE INDEX IDX_KAS_UMUM_BKU_CREATE ON kas_umum (id_ref_bku, create_date);
CREATE INDEX IDX_KAS_UMUM_RAPBS_PERIODE ON kas_umum (id_rapbs_periode);

CREATE TABLE kas_umum_nota (
    id_kas_nota varchar(22) NULL,
    no_bukti varchar(30) NULL,
    tanggal_nota date NULL,
    no_nota varchar(30) NULL,
    nama_toko varchar(50) NULL,
    alamat_toko varchar(80) NULL,
    npwp varchar(20) NULL,
    total money NULL,
    kode_rekening varchar(20) NULL,
    id_ref_kode varchar(22) NULL,
    has_ppn numeric(1) NULL,
    has_pph_22 numeric(1) NULL,
    create_date datetime NULL,
    last_update datetime NULL,
    soft_delete numeric(1) NULL,
    updater_id varchar(22) NULL,
    PRIMARY KEY (id_kas_nota)
);

-- The start-up upgrade remembers in app_config (ledger_checked) that the cash book passed its checks; any
-- write to the tables checked, by whichever program, forgets it so that the checks run again.
CREATE TRIGGER trg_kas_umum_forget_checks_ins AFTER INSERT ON kas_umum BEGIN DELETE FROM app_config WHERE varName = 'ledger_checked'; END;
CREATE TRIGGER trg_kas_umum_forget_checks_upd AFTER UPDATE ON kas_umum BEGIN DELETE FROM app_config WHERE varName = 'ledger_checked'; END;
CREATE TRIGGER trg_kas_umum_forget_checks_del AFTER DELETE ON kas_umum BEGIN DELETE FROM app_config WHERE varName = 'ledger_checked'; END;
CREATE TRIGGER trg_kas_umum_nota_forget_checks_ins AFTER INSERT ON kas_umum_nota BEGIN DELETE FROM app_config WHERE varName = 'ledger_checked'; END;
CREATE TRIGGER trg_kas_umum_nota_forget_checks_upd AFTER UPDATE ON kas_umum_nota BEGIN DELETE FROM app_config WHERE varName = 'ledger_checked'; END;
CREATE TRIGGER trg_kas_umum_nota_forget_checks_del AFTER DELETE ON kas_umum_nota BEGIN DELETE FROM app_config WHERE varName = 'ledger_checked'; END;

CREATE TABLE [rpt_bku] (
    tanggal_transaksi date NOT NULL,
    id_rapbs_periode varchar(22) NULL,
    id_anggaran varchar(22) NOT NULL,
    kode_rekening varchar(20) NULL,
    uraian varchar(500) NOT NULL,
    no_bukti varchar(100) NULL,
    is_ppn int NULL,
    is_pph_21 int NULL,
    is_pph_22 int NULL,
    is_pph_23 int NULL,
    is_pph_4 int NULL,
    is_sspd int NULL,
    id_ref_bku int NOT NULL,
    saldo money NOT NULL,
    create_date datetime NOT NULL
);

-- Activity tracker queue

CREATE TABLE tracker (
    id varchar(36) NOT NULL,
    timestamp varchar(24) NOT NULL,
    app_version varchar(20) NOT NULL,
    npsn varchar(8) NOT NULL,
    os_version varchar(50) NOT NULL,
    stage int NOT NULL,
    screen_name int NOT NULL,
    event_name varchar(30) NOT NULL,
    attributes varchar(200) NOT NULL,
    flag_send int NULL,
    last_sync datetime NULL
);
CREATE INDEX idx_tracker_last_sync ON tracker (last_sync);
