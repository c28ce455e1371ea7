-- Fund sources. 31 and above are carried-over (SiLPA) money.
INSERT INTO ref_sumber_dana (id_ref_sumber_dana, kode, nama_sumber_dana, create_date, last_update, expired_date) VALUES
    (1, '4.3.1.01', 'BOS Reguler', '2020-01-01 00:00:00', '2020-01-01 00:00:00', NULL),
    (3, '4.3.1.03', 'BOS Daerah', '2020-01-01 00:00:00', '2020-01-01 00:00:00', NULL),
    (5, '4.3.1.05', 'Lainnya', '2020-01-01 00:00:00', '2020-01-01 00:00:00', NULL),
    (11, '4.3.1.11', 'BOS Afirmasi', '2021-01-01 00:00:00', '2021-01-01 00:00:00', NULL),
    (12, '4.3.1.12', 'BOS Kinerja', '2021-01-01 00:00:00', '2021-01-01 00:00:00', NULL),
    (33, '4.3.1.33.', 'SiLPA BOS Reguler', '2021-01-01 00:00:00', '2021-01-01 00:00:00', NULL),
    (34, '4.3.1.34', 'SiLPA BOS Afirmasi', '2022-01-01 00:00:00', '2022-01-01 00:00:00', NULL),
    (35, '4.3.1.35', 'SiLPA BOS Kinerja', '2022-01-01 00:00:00', '2022-01-01 00:00:00', NULL);
