-- Shared reference data. Later files add the tables (courier localities ...).
CREATE TABLE db_version (
    v integer NOT NULL
);
INSERT INTO db_version (v) VALUES (1);
