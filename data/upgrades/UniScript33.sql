-- Fund transfers announced by the server.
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
