-- Messages the company's scheduled jobs leave behind, shown by the jobs log.
CREATE TABLE IF NOT EXISTS log_cron (
    id        bigserial PRIMARY KEY,
    data_log  timestamp NOT NULL DEFAULT localtimestamp,
    aplic     text,
    tip_mesaj text,
    mesaj     text
);
CREATE INDEX IF NOT EXISTS log_cron_data_log ON log_cron (data_log);
