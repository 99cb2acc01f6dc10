-- Localities as the DPD and Sameday services know them; the courier dialogs list them and send
-- their ids. Loaded from the couriers' own lists.

-- DPD sites: "name" is the locality, "municipality" the commune or town it belongs to, "region"
-- the county; "id" is the site id DPD expects, "countryid" DPD's country id.
CREATE TABLE IF NOT EXISTS localitate_dpd (
    id           bigint PRIMARY KEY,
    name         text NOT NULL,
    municipality text,
    region       text NOT NULL,
    countryid    integer NOT NULL DEFAULT 642
);
CREATE INDEX IF NOT EXISTS localitate_dpd_name_region ON localitate_dpd (name, region);

-- Sameday cities: "localitate_sup" is the larger unit the locality belongs to; "id_localitate"
-- and "id_judet" are Sameday's ids of the city and of its county.
CREATE TABLE IF NOT EXISTS localitate_smd (
    id_localitate  integer PRIMARY KEY,
    localitate     text NOT NULL,
    cod_judet      text,
    localitate_sup text,
    cod_postal     text,
    judet          text NOT NULL,
    id_judet       integer NOT NULL
);
CREATE INDEX IF NOT EXISTS localitate_smd_localitate_judet ON localitate_smd (localitate, judet);
