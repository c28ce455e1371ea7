-- A new year file names its own year; tahun_min is the first year the year list offers.
INSERT INTO app_config (varName, varValue) VALUES ('tahun_anggaran', '2023');
INSERT INTO app_config (varName, varValue) VALUES ('tahun_aktif', '2023');
INSERT INTO app_config (varName, varValue) VALUES ('tahun_min', '2018');
