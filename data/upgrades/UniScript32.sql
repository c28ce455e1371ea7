-- Activity codes and accounts of April 2022. Runs once per year file (guarded by activity 03.03.74.).
UPDATE ref_kode SET expired_date='2022-04-01 00:00:00', last_update='2022-04-21 00:00:00'
    WHERE id_kode IN ('03.03.32.', '05.08.16.', '05.08.17.', '05.08.18.', '05.08.54.', '05.08.55.', '06.05.50.',
                      '06.05.53.', '03.02.16.');
UPDATE ref_kode SET uraian_kode='Penyelenggaraan Pesantren Kilat dan Kegiatan Keagamaan Sejenis',
    last_update='2022-04-21 00:00:00' WHERE id_kode='03.03.54.';
UPDATE ref_kode SET uraian_kode='Pelaksanaan Lomba KSN', last_update='2022-04-21 00:00:00' WHERE id_kode='06.03.35.';
UPDATE ref_kode SET uraian_kode='Pelaksanaan Lomba K2SN', last_update='2022-04-21 00:00:00' WHERE id_kode='06.03.36.';

INSERT INTO ref_kode (id_ref_kode, id_kode, parent_kode, uraian_kode, is_bos_pusat, is_bos_prop, is_bos_kab, is_komite, is_lainnnya, id_level_kode, bentuk_pendidikan_id, create_date, last_update, expired_date) VALUES
    ('E0FWUflQ6MoeuaCDNYjCWw', '03.03.74.', 'PzYrXEJR3CdP7wn906ZVLA', 'Pelaksanaan Lomba Lomba', 1, 1, 1, 1, 1, 3, 5, '2022-04-23 00:00:00', '2022-04-23 00:00:00', NULL),
    ('5aP6EWc6hYLbA_2Gf7Nvaw', '03.03.74.', 'DL04BLAObVH91QDoBD3DSw', 'Pelaksanaan Lomba Lomba', 1, 1, 1, 1, 1, 3, 6, '2022-04-23 00:00:00', '2022-04-23 00:00:00', NULL),
    ('B3Wa-vVJF1OvFJFLGjOs5A', '03.03.74.', 'vuRZeOe3sZlZ9kZHYN0tvw', 'Pelaksanaan Lomba Lomba', 1, 1, 1, 1, 1, 3, 13, '2022-04-23 00:00:00', '2022-04-23 00:00:00', NULL),
    ('RQISJwZAa3bh3MmVAjMyNw', '03.03.74.', 'yq9SJIKeLsz_R8owRYsh_A', 'Pelaksanaan Lomba Lomba', 1, 1, 1, 1, 1, 3, 15, '2022-04-23 00:00:00', '2022-04-23 00:00:00', NULL),
    ('EEkzzdDCiWZQEQBjW2rGGg', '03.03.74.', 'AKajs8q1pYTPlO3UVxX9aQ', 'Pelaksanaan Lomba Lomba', 1, 1, 1, 1, 1, 3, 29, '2022-04-23 00:00:00', '2022-04-23 00:00:00', NULL);
-- A file that already received these accounts from the server keeps its rows.
INSERT OR IGNORE INTO ref_rekening (kode_rekening, rekening, neraca, blokid, batas_atas, batas_bawah, validasi_type, is_ppn, is_pph21, is_pph22, is_pph23, is_pph4, is_sspd, bhp, is_custom_pajak_1, is_honor, is_buku, is_custom_satuan, create_date, last_update, expired_date) VALUES
    ('5.1.02.02.01.0066', 'Belanja Registrasi/Keanggotaan', NULL, 1, NULL, NULL, NULL, 0, 0, 0, 0, 0, 0, 'bbj', 0, 0, 0, 0, '2022-04-21 00:00:00', '2022-04-21 00:00:00', NULL),
    ('5.1.02.02.02.0008', 'Belanja Asuransi Barang Milik Daerah', NULL, 1, NULL, NULL, NULL, 0, 0, 0, 0, 0, 0, 'bbj', 0, 0, 0, 0, '2022-04-21 00:00:00', '2022-04-21 00:00:00', NULL),
    ('5.1.02.02.01.0042', 'Belanja Jasa Pelaksanaan Transaksi Keuangan', NULL, 1, NULL, NULL, NULL, 0, 0, 0, 0, 0, 0, 'bbj', 0, 0, 0, 0, '2022-04-21 00:00:00', '2022-04-21 00:00:00', NULL);
