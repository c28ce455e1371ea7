-- Activity-tracker events waiting to be sent.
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
