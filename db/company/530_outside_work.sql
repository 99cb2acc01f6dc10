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

CREATE TABLE IF NOT EXISTS lucru_extern (
    id         bigserial PRIMARY KEY,
    domeniu    text NOT NULL,
    serviciu   text NOT NULL,
    stare      text NOT NULL DEFAULT 'trimis'
               CHECK (stare IN ('trimis', 'acceptat', 'necunoscut', 'inregistrat', 'esuat', 'renuntat')),
    cerere     text,                          -- what was sent, passwords left out
    context    text NOT NULL DEFAULT '{}',    -- JSON: what the recording needs besides the reply
    raspuns    text,
    referinta  text,                          -- the AWB or order the reply names
    eroare     text,
    utilizator text NOT NULL,
    creat      timestamptz NOT NULL DEFAULT now(),
    modificat  timestamptz NOT NULL DEFAULT now()
);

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

-- The documents' rows follow the state of their work.
CREATE OR REPLACE FUNCTION o_lucru_extern_bu() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.modificat := now();
    IF NEW.stare IS DISTINCT FROM OLD.stare THEN
        UPDATE lucru_extern_doc SET deschis = NEW.stare IN ('trimis', 'acceptat', 'necunoscut')
         WHERE id_lucru = NEW.id;
    END IF;
    RETURN NEW;
END
$$;
DROP TRIGGER IF EXISTS lucru_extern_bu ON lucru_extern;
CREATE TRIGGER lucru_extern_bu BEFORE UPDATE ON lucru_extern FOR EACH ROW EXECUTE FUNCTION o_lucru_extern_bu();
