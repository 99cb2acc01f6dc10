-- FAN Courier's list of the localities it serves, with their counties.
CREATE TABLE IF NOT EXISTS localitate_fan (
    id         serial PRIMARY KEY,
    localitate text NOT NULL,
    judet      text NOT NULL,
    agentie    text,
    km         numeric(8, 2)
);
CREATE INDEX IF NOT EXISTS localitate_fan_localitate ON localitate_fan (localitate, judet);
