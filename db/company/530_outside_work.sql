-- Work handed to an outside system (a courier's AWB, the outside warehouse's delivery order),
-- kept from before the call until what the system accepted is recorded.
--
-- The client commits a row in state 'trimis' before it calls the outside system: that commit is
-- its claim on the documents, so that no other session sends the same work meanwhile. After the
-- call the row becomes 'acceptat' (with the reply and the AWB or order it names), 'esuat' (the
-- system refused: nothing was created) or 'necunoscut' (the call ended without a reply). The
-- row becomes 'inregistrat' in the same transaction as the recording of the reply, or
-- 'renuntat' when a user discards it knowingly.
--
-- domeniu says what a document may have only one of while it is open: 'AWB' (every courier) or
-- 'WMS' (the warehouse's order).

-- The states of a piece of work, and whether its documents stay claimed in each (the client's
-- table of states lists the same; a test compares them).
CREATE TABLE IF NOT EXISTS lucru_extern_stari (
    stare   text PRIMARY KEY,
    deschis boolean NOT NULL
);
INSERT INTO lucru_extern_stari (stare, deschis)
VALUES ('trimis', true), ('acceptat', true), ('necunoscut', true),
       ('inregistrat', false), ('esuat', false), ('renuntat', false)
ON CONFLICT (stare) DO UPDATE SET deschis = EXCLUDED.deschis;

CREATE TABLE IF NOT EXISTS lucru_extern (
    id         bigserial PRIMARY KEY,
    domeniu    text NOT NULL,
    serviciu   text NOT NULL,
    stare      text NOT NULL DEFAULT 'trimis' REFERENCES lucru_extern_stari (stare),
    cerere     text,                          -- what was sent, passwords left out
    context    text NOT NULL DEFAULT '{}',    -- JSON: what the recording needs besides the reply
    raspuns    text,
    referinta  text,                          -- the AWB or order the reply names
    eroare     text,
    utilizator text NOT NULL,
    creat      timestamptz NOT NULL DEFAULT now(),
    modificat  timestamptz NOT NULL DEFAULT now()
);

-- A table made before the table of states listed them in a check constraint of its own.
ALTER TABLE lucru_extern DROP CONSTRAINT IF EXISTS lucru_extern_stare_check;
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint
                    WHERE conrelid = 'lucru_extern'::regclass AND conname = 'lucru_extern_stare_fkey') THEN
        ALTER TABLE lucru_extern ADD CONSTRAINT lucru_extern_stare_fkey
            FOREIGN KEY (stare) REFERENCES lucru_extern_stari (stare);
    END IF;
END
$$;

CREATE TABLE IF NOT EXISTS lucru_extern_doc (
    id_lucru bigint NOT NULL REFERENCES lucru_extern (id) ON DELETE CASCADE,
    domeniu  text NOT NULL,
    data_doc date NOT NULL,
    tip_doc  text NOT NULL,
    nr_doc   text NOT NULL,
    deschis  boolean NOT NULL DEFAULT true,
    PRIMARY KEY (id_lucru, data_doc, tip_doc, nr_doc)
);

-- One open piece of work per document and domain: the second claim fails at its insert.
CREATE UNIQUE INDEX IF NOT EXISTS lucru_extern_doc_deschis
    ON lucru_extern_doc (domeniu, data_doc, tip_doc, nr_doc) WHERE deschis;

-- The states in which a piece of work keeps its documents.
CREATE OR REPLACE FUNCTION o_lucru_extern_deschis(pstare text) RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT deschis FROM lucru_extern_stari WHERE stare = pstare
$$;

-- The documents' rows follow the state of their work.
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
DROP TRIGGER IF EXISTS lucru_extern_bu ON lucru_extern;
CREATE TRIGGER lucru_extern_bu BEFORE UPDATE ON lucru_extern FOR EACH ROW EXECUTE FUNCTION o_lucru_extern_bu();
