-- Roles of this program (app_id identifies it among the server's applications). Users receive them
-- through user_role; a new year file relies on these rows being present.
INSERT INTO role (role_id, app_id, nama, keterangan, soft_delete, create_date, last_update, updater_id) VALUES
    ('gUxglSyxP3RPJk0lwAVwYw', 'Qx7Lm2Pv9Rt4Wz1Kb8Nd3F', 'Operator Sekolah', 'Operator aplikasi di sekolah', 0,
     '2020-01-01 00:00:00', '2020-01-01 00:00:00', NULL),
    ('vMAH-nqtp1gwqVEtR3KIaw', 'Qx7Lm2Pv9Rt4Wz1Kb8Nd3F', 'Bendahara', 'Bendahara dana BOS', 0,
     '2020-01-01 00:00:00', '2020-01-01 00:00:00', NULL),
    ('9UMK098OdjcoWAX5DZuMeQ', 'Qx7Lm2Pv9Rt4Wz1Kb8Nd3F', 'Kepala Sekolah', 'Kepala sekolah', 0,
     '2020-01-01 00:00:00', '2020-01-01 00:00:00', NULL),
    ('kG0LFX0OXEuso0DtvGmniw', 'Qx7Lm2Pv9Rt4Wz1Kb8Nd3F', 'Pengguna Sekolah', 'Pengguna yang mendaftarkan sekolah', 0,
     '2020-01-01 00:00:00', '2020-01-01 00:00:00', NULL);
