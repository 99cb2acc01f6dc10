-- Until when (server time) the sender of a claim still 'trimis' may be calling: the time-out of
-- the request it makes, from the moment it claimed, renewed before the request that creates the
-- work. A claim whose advisory lock no session holds is taken for gone only past it; before, its
-- sender has lost its database session but its call may still be answered. Claims made before
-- this column have none, and are judged by their lock alone.
ALTER TABLE lucru_extern ADD COLUMN IF NOT EXISTS raspuns_pana timestamptz;

-- The states in which a claim keeps its documents (the client's table of states says the same).
CREATE OR REPLACE FUNCTION o_lucru_extern_deschis(pstare text) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT pstare IN ('trimis', 'acceptat', 'necunoscut')
$$;

CREATE OR REPLACE FUNCTION o_lucru_extern_bu() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.modificat := now();
    IF NEW.stare IS DISTINCT FROM OLD.stare THEN
        UPDATE lucru_extern_doc SET deschis = o_lucru_extern_deschis(NEW.stare)
         WHERE id_lucru = NEW.id;
    END IF;
    RETURN NEW;
END
$$;
