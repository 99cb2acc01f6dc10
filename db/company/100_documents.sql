-- Client and stock documents: headers, lines, the links between documents, the outside-warehouse
-- records, mobile-terminal scans and AWBs; numbering and totals kept by the server.

-- Document kinds and whether they move stock.
CREATE TABLE IF NOT EXISTS tip_doc (
    tip_doc      varchar(7) PRIMARY KEY,
    denumire     text,
    stoc_intrare boolean NOT NULL DEFAULT false,
    stoc_iesire  boolean NOT NULL DEFAULT false,
    -- a transfer: what leaves the source warehouse enters the destination warehouse
    stoc_transfer boolean NOT NULL DEFAULT false,
    discontinued boolean NOT NULL DEFAULT false
);
INSERT INTO tip_doc (tip_doc, denumire, stoc_intrare, stoc_iesire) VALUES
    ('Cmd_C',   'Comanda client',            false, false),
    ('AVZ_C',   'Aviz client',               false, true),
    ('FactCI',  'Factura client',            false, true),
    ('FactCE',  'Factura client externa',    false, true),
    ('BC',      'Bon de consum',             false, true),
    ('NIR',     'Nota de intrare receptie',  true,  false),
    ('CmdWmsR', 'Comanda receptie WMS',      false, false)
ON CONFLICT (tip_doc) DO NOTHING;

-- Articles that are products (a non-stockable product still goes to the outside warehouse).
CREATE TABLE IF NOT EXISTS produs (
    produs varchar(200) PRIMARY KEY REFERENCES articol ON UPDATE CASCADE ON DELETE CASCADE
);

-- Number series: one counter per kind, optionally per warehouse.
CREATE TABLE doc_numerotare (
    tip_doc   varchar(7) NOT NULL,
    magazie   varchar(5) NOT NULL DEFAULT '',
    ser_doc   text NOT NULL DEFAULT '',
    nr_curent bigint NOT NULL DEFAULT 0,
    PRIMARY KEY (tip_doc, magazie)
);

CREATE SEQUENCE doc_id_seq;

CREATE TABLE doc (
    data_doc                              date NOT NULL,
    tip_doc                               varchar(7) NOT NULL REFERENCES tip_doc ON UPDATE CASCADE,
    nr_doc                                varchar(15) NOT NULL,
    doc_id                                bigint NOT NULL DEFAULT nextval('doc_id_seq') UNIQUE,
    tip_doc_fel                           varchar(15),
    emitent                               varchar(100),
    operator                              varchar(100),
    moneda                                varchar(3),
    curs                                  numeric(15, 4),
    val_mon                               numeric(15, 2) NOT NULL DEFAULT 0,
    val_mon_tva                           numeric(15, 2) NOT NULL DEFAULT 0,
    val_mon_marfa                         numeric(15, 2) NOT NULL DEFAULT 0,
    data_livrare                          date,
    obs_txt                               varchar(200),
    data_emitere                          date,
    data_anulare                          timestamp,
    data_edi                              timestamp,
    magazie_sursa                         varchar(5) REFERENCES magazie ON UPDATE CASCADE,
    magazie_dest                          varchar(5) REFERENCES magazie ON UPDATE CASCADE,
    data_stoc                             timestamp,
    partener                              varchar(100) REFERENCES partener ON UPDATE CASCADE,
    partener_punct_lucru                  varchar(50),
    adr_livrare_cod_iso_tara              text,
    adr_livrare_cod_iso_judet             text,
    adr_livrare_judet                     text,
    adr_livrare_localitate                text,
    adr_livrare_strada                    text,
    adr_livrare_nr_strada                 text,
    adr_livrare_adresa                    text,
    adr_livrare_cod_postal                text,
    adr_livrare_persoana_contact          text,
    adr_livrare_persoana_contact_telefon  text,
    com_int                               varchar(25),
    comisionar                            varchar(100),
    termeni_livrare                       varchar(50),
    conditii_plata                        varchar(50),
    loc_incarcare                         varchar(50),
    loc_destinatie                        varchar(50),
    loc                                   varchar(50),
    data_incepe_scanare                   timestamp,
    data_sf_scanare                       timestamp,
    transport                             varchar(25),
    mod_livrare_marfa                     varchar(25),
    data_inchidere                        timestamp,
    da_nu_dropshipping_cl                 boolean NOT NULL DEFAULT false,
    clientul_emite_awb                    boolean NOT NULL DEFAULT false,
    url_awb_cl                            text,
    url_avzc_cl                           text,
    url_factc_cl                          text,
    data_listare                          timestamp,
    eu_punct_lucru                        varchar(50),
    data_doc_baza                         date,
    tip_doc_baza                          varchar(7),
    nr_doc_baza                           varchar(15),
    da_nu_scazut_total_stoc               boolean NOT NULL DEFAULT false,
    da_nu_emis_calculator                 boolean,
    da_nu_jurnal_tva                      boolean NOT NULL DEFAULT false,
    data_expediere                        date,
    gr_doc                                varchar(25),
    data_scadenta                         date,
    PRIMARY KEY (data_doc, tip_doc, nr_doc)
);
CREATE INDEX doc_tip_data ON doc (tip_doc, data_doc);
-- The company's own numbers are unique within their kind (the series prefix is part of the
-- number); supplier documents carry the supplier's numbers, which may coincide.
CREATE FUNCTION o_doc_nr_propriu(ptip_doc text) RETURNS boolean LANGUAGE sql IMMUTABLE AS $$
    SELECT ptip_doc NOT IN ('FactFI', 'FactFE', 'AVZ_F');
$$;
CREATE UNIQUE INDEX doc_tip_nr_unic ON doc (tip_doc, nr_doc) WHERE o_doc_nr_propriu(tip_doc);
CREATE INDEX doc_baza ON doc (data_doc_baza, tip_doc_baza, nr_doc_baza);
CREATE INDEX doc_partener ON doc (partener);

CREATE TABLE doc_poz (
    data_doc              date NOT NULL,
    tip_doc               varchar(7) NOT NULL,
    nr_doc                varchar(15) NOT NULL,
    scv                   integer NOT NULL,
    articol               varchar(200) NOT NULL REFERENCES articol ON UPDATE CASCADE,
    cant                  numeric(15, 3) NOT NULL DEFAULT 0,
    pret                  numeric(18, 5),
    um                    varchar(5),
    proc_tva              numeric(5, 2),
    nr_um_ambalare        integer,
    proc_discont_emitent  numeric(7, 3),
    locatie_livrare       varchar(100),
    com_int               varchar(25),
    detaliu_text          text,
    detaliu_articol       varchar(100),
    gr_chelt_ven_postc    varchar(25),
    nr_obiect             text,
    tip_tratare_tva       varchar(10),
    awb                   text,
    firma_curier          text,
    da_nu_avans           boolean NOT NULL DEFAULT false,
    pret_vanz_lei_initial numeric(18, 5),
    -- a consumption ("BC") line points to the document line it consumes for
    data_doc_initial      date,
    tip_doc_initial       varchar(7),
    nr_doc_initial        varchar(15),
    scv_initial           integer,
    -- lot of a receipt line
    lot                   varchar(20),
    data_expirare         date,
    PRIMARY KEY (data_doc, tip_doc, nr_doc, scv),
    FOREIGN KEY (data_doc, tip_doc, nr_doc) REFERENCES doc ON UPDATE CASCADE ON DELETE CASCADE
);
CREATE INDEX doc_poz_initial ON doc_poz (data_doc_initial, tip_doc_initial, nr_doc_initial);
CREATE INDEX doc_poz_articol ON doc_poz (articol);

-- A line's value before VAT: quantity by price, less the line's discount.
CREATE FUNCTION o_doc_poz_valoare(pcant numeric, ppret numeric, pproc_discont numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
    SELECT coalesce(pcant, 0) * coalesce(ppret, 0) * (1 - coalesce(pproc_discont, 0) / 100);
$$;

-- Which document was made from which (order -> note -> invoice, note -> NIR, copies, ...).
CREATE TABLE doc_creare (
    data_doc_sursa date NOT NULL,
    tip_doc_sursa  varchar(7) NOT NULL,
    nr_doc_sursa   varchar(15) NOT NULL,
    data_doc       date NOT NULL,
    tip_doc        varchar(7) NOT NULL,
    nr_doc         varchar(15) NOT NULL,
    data_creare    timestamp NOT NULL DEFAULT clock_timestamp(),
    PRIMARY KEY (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, data_doc, tip_doc, nr_doc),
    FOREIGN KEY (data_doc_sursa, tip_doc_sursa, nr_doc_sursa) REFERENCES doc ON UPDATE CASCADE ON DELETE CASCADE,
    FOREIGN KEY (data_doc, tip_doc, nr_doc) REFERENCES doc ON UPDATE CASCADE ON DELETE CASCADE
);
CREATE INDEX doc_creare_produs ON doc_creare (data_doc, tip_doc, nr_doc);
-- Where one source gives one target: a delivery note is invoiced once and received once, a
-- supplier order gives one warehouse-reception order.
CREATE UNIQUE INDEX doc_creare_aviz_factura ON doc_creare (data_doc_sursa, tip_doc_sursa, nr_doc_sursa)
    WHERE tip_doc_sursa = 'AVZ_C' AND tip_doc IN ('FactCI', 'FactCE');
CREATE UNIQUE INDEX doc_creare_aviz_nir ON doc_creare (data_doc_sursa, tip_doc_sursa, nr_doc_sursa)
    WHERE tip_doc_sursa = 'AVZ_C' AND tip_doc = 'NIR';
CREATE UNIQUE INDEX doc_creare_cmdf_cmdwmsr ON doc_creare (data_doc_sursa, tip_doc_sursa, nr_doc_sursa)
    WHERE tip_doc_sursa = 'Cmd_F' AND tip_doc = 'CmdWmsR';

-- Stock taken by a document line: from a receipt line (the lot) when known, else from the
-- warehouse's unlotted balance. Negative quantities give stock back (returns).
CREATE TABLE doc_poz_scad (
    id         bigserial PRIMARY KEY,
    data_doc   date NOT NULL,
    tip_doc    varchar(7) NOT NULL,
    nr_doc     varchar(15) NOT NULL,
    scv        integer NOT NULL,
    magazie    varchar(5) NOT NULL,
    articol    varchar(200) NOT NULL,
    data_doc_i date,
    tip_doc_i  varchar(7),
    nr_doc_i   varchar(15),
    scv_i      integer,
    cant       numeric(15, 3) NOT NULL,
    FOREIGN KEY (data_doc, tip_doc, nr_doc, scv) REFERENCES doc_poz ON UPDATE CASCADE
);
CREATE INDEX doc_poz_scad_doc ON doc_poz_scad (data_doc, tip_doc, nr_doc);
CREATE INDEX doc_poz_scad_lot ON doc_poz_scad (data_doc_i, tip_doc_i, nr_doc_i, scv_i);

-- Documents whose delivery order went to an outside warehouse, and that warehouse's state of it.
CREATE TABLE doc_stoc_extern (
    data_doc                 date NOT NULL,
    tip_doc                  varchar(7) NOT NULL,
    nr_doc                   varchar(15) NOT NULL,
    firma_externalizare_stoc varchar(200),
    data_comanda_livrare     timestamp NOT NULL DEFAULT clock_timestamp(),
    stare_cmd_wms            varchar(100) DEFAULT 'transmis',
    dt_stare_cmd_wms         timestamp DEFAULT clock_timestamp(),
    -- the delivery order is with the warehouse, the document's return order not yet
    retur_netransmis         boolean NOT NULL DEFAULT false,
    PRIMARY KEY (data_doc, tip_doc, nr_doc),
    FOREIGN KEY (data_doc, tip_doc, nr_doc) REFERENCES doc ON UPDATE CASCADE ON DELETE CASCADE
);

-- Goods scanned for a document on the mobile terminals.
CREATE TABLE doc_poz_marfa_tm (
    id            bigserial PRIMARY KEY,
    data_doc      date NOT NULL,
    tip_doc       varchar(7) NOT NULL,
    nr_doc        varchar(15) NOT NULL,
    id_tranz      varchar(30),
    cod_bare      varchar(48),
    cant          numeric(15, 3) NOT NULL DEFAULT 1,
    emitent       varchar(100),
    id_terminal   varchar(50),
    lot           varchar(20),
    data_expirare date,
    data_scanare  timestamp NOT NULL DEFAULT clock_timestamp(),
    -- when the scan became a document line; a scan is taken once
    data_preluare timestamp
);
CREATE INDEX doc_poz_marfa_tm_doc ON doc_poz_marfa_tm (data_doc, tip_doc, nr_doc);

-- EDI partners: who receives which documents electronically.
CREATE TABLE IF NOT EXISTS edi_ofertant (
    edi_ofertant varchar(47) PRIMARY KEY,
    partener     varchar(100) REFERENCES partener ON UPDATE CASCADE,
    edi_serviciu varchar(47),
    cmd_client   boolean NOT NULL DEFAULT false,
    nir_client   boolean NOT NULL DEFAULT false,
    aviz_client  boolean NOT NULL DEFAULT false,
    fact_client  boolean NOT NULL DEFAULT false
);

-- Courier accounts.
CREATE TABLE IF NOT EXISTS firma_servicii_web (
    id                  serial PRIMARY KEY,
    firma               text NOT NULL,
    client_id           text,
    client_den          text,
    user_name           text,
    user_pass           text,
    protocol_transmisie text,
    adresa_ip           text,
    id_eu               text,
    nume_eu             text,
    magazie             text,
    eu_punct_lucru      varchar(50)
);

-- AWBs: one row per AWB and document; the AWB itself is (awb, firma_curier).
CREATE TABLE awb (
    awb             text NOT NULL,
    firma_curier    text NOT NULL,
    data_doc        date NOT NULL,
    tip_doc         varchar(7) NOT NULL,
    nr_doc          varchar(15) NOT NULL,
    data_awb        date DEFAULT current_date,
    tip_flux_awb    text,
    tip_awb         text,
    loc_emitere_awb text,
    status          varchar(500),
    data_status     timestamp,
    val_fara_tva    double precision,
    data_awb_fact   date,
    PRIMARY KEY (awb, firma_curier, data_doc, tip_doc, nr_doc),
    FOREIGN KEY (data_doc, tip_doc, nr_doc) REFERENCES doc ON UPDATE CASCADE ON DELETE CASCADE
);
CREATE INDEX awb_doc ON awb (data_doc, tip_doc, nr_doc);

-- AWBs with the courier account that issued them (the account named in loc_emitere_awb).
CREATE VIEW view_awb AS
    SELECT a.awb, a.firma_curier, a.data_doc, a.tip_doc, a.nr_doc, a.data_awb, a.tip_flux_awb, a.tip_awb,
           a.loc_emitere_awb, a.status, a.data_status,
           f.client_id, f.user_name, f.user_pass, f.protocol_transmisie, f.adresa_ip
      FROM awb a
      LEFT JOIN LATERAL (SELECT * FROM firma_servicii_web w
                          WHERE w.firma = a.firma_curier AND w.client_den IS NOT DISTINCT FROM a.loc_emitere_awb
                          ORDER BY w.id LIMIT 1) f ON true;

-- The AWB lists of the documents write through the view into awb.
CREATE FUNCTION o_view_awb_scrie() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        INSERT INTO awb (awb, firma_curier, data_doc, tip_doc, nr_doc, data_awb, tip_flux_awb, tip_awb,
                         loc_emitere_awb, status, data_status)
        VALUES (NEW.awb, NEW.firma_curier, NEW.data_doc, NEW.tip_doc, NEW.nr_doc,
                coalesce(NEW.data_awb, current_date), NEW.tip_flux_awb, NEW.tip_awb, NEW.loc_emitere_awb,
                NEW.status, NEW.data_status);
        NEW.data_awb := coalesce(NEW.data_awb, current_date);
        RETURN NEW;
    ELSIF TG_OP = 'UPDATE' THEN
        UPDATE awb SET awb = NEW.awb, firma_curier = NEW.firma_curier, data_doc = NEW.data_doc,
                       tip_doc = NEW.tip_doc, nr_doc = NEW.nr_doc, data_awb = NEW.data_awb,
                       tip_flux_awb = NEW.tip_flux_awb, tip_awb = NEW.tip_awb,
                       loc_emitere_awb = NEW.loc_emitere_awb, status = NEW.status, data_status = NEW.data_status
         WHERE awb = OLD.awb AND firma_curier = OLD.firma_curier
           AND data_doc = OLD.data_doc AND tip_doc = OLD.tip_doc AND nr_doc = OLD.nr_doc;
        IF NOT FOUND THEN
            RETURN NULL;
        END IF;
        RETURN NEW;
    ELSE
        DELETE FROM awb
         WHERE awb = OLD.awb AND firma_curier = OLD.firma_curier
           AND data_doc = OLD.data_doc AND tip_doc = OLD.tip_doc AND nr_doc = OLD.nr_doc;
        IF NOT FOUND THEN
            RETURN NULL;
        END IF;
        RETURN OLD;
    END IF;
END
$$;
CREATE TRIGGER view_awb_scrie INSTEAD OF INSERT OR UPDATE OR DELETE ON view_awb
    FOR EACH ROW EXECUTE FUNCTION o_view_awb_scrie();

-- ---------------------------------------------------------------- numbering

-- Whether a kind already has the number. The company's own kinds are looked up through their
-- unique index: a plan made for any kind cannot use that partial index unless the query names
-- its condition, and reading the whole kind for each number makes a transaction that creates
-- many documents slower with every one.
CREATE FUNCTION o_doc_nr_exista(vtip_doc text, vnr_doc text) RETURNS boolean LANGUAGE plpgsql AS $$
BEGIN
    IF o_doc_nr_propriu(vtip_doc) THEN
        RETURN EXISTS (SELECT 1 FROM doc
                        WHERE tip_doc = vtip_doc AND nr_doc = vnr_doc AND o_doc_nr_propriu(tip_doc));
    END IF;
    RETURN EXISTS (SELECT 1 FROM doc WHERE tip_doc = vtip_doc AND nr_doc = vnr_doc);
END
$$;

-- Next free number of a series without taking it: the counter, skipping numbers already used.
CREATE FUNCTION o_gen_calc_nr_doc(vtip_doc text, vemitent text, vmag text, vdata_doc date,
                                  OUT vser_nr_doc text, OUT vser_doc text, OUT vnr_doc bigint)
LANGUAGE plpgsql AS $$
DECLARE
    r doc_numerotare%ROWTYPE;
BEGIN
    SELECT * INTO r FROM doc_numerotare
     WHERE tip_doc = vtip_doc AND magazie IN (coalesce(vmag, ''), '')
     ORDER BY magazie DESC LIMIT 1;
    vser_doc := coalesce(r.ser_doc, '');
    vnr_doc := coalesce(r.nr_curent, 0);
    LOOP
        vnr_doc := vnr_doc + 1;
        vser_nr_doc := vser_doc || vnr_doc;
        EXIT WHEN NOT o_doc_nr_exista(vtip_doc, vser_nr_doc);
    END LOOP;
END
$$;

-- Held until commit by whoever numbers a document of the kind, so that a second one waits and
-- then sees the numbers the first gave. One lock per kind, not per number: a transaction that
-- creates thousands of documents must not fill the server's lock table. A number may collide
-- across the kind's series (and with typed numbers), so a series row lock alone is not enough.
-- Taken before the series row, never after it, so that two numbering transactions never hold
-- a series row each while waiting for the other's.
CREATE FUNCTION o_doc_nr_blocheaza(vtip_doc text) RETURNS void LANGUAGE sql AS $$
    SELECT pg_advisory_xact_lock(hashtext('doc_nr'), hashtext(vtip_doc));
$$;

-- Takes the next number of a series (the counter moves past it).
CREATE FUNCTION o_doc_nr_nou(vtip_doc text, vmag text) RETURNS text LANGUAGE plpgsql AS $$
DECLARE
    vmagazie text := '';
    vser text;
    vnr bigint;
    vrez text;
BEGIN
    PERFORM o_doc_nr_blocheaza(vtip_doc);
    IF vmag IS NOT NULL AND EXISTS (SELECT 1 FROM doc_numerotare WHERE tip_doc = vtip_doc AND magazie = vmag) THEN
        vmagazie := vmag;
    END IF;
    LOOP
        UPDATE doc_numerotare SET nr_curent = nr_curent + 1
         WHERE tip_doc = vtip_doc AND magazie = vmagazie
        RETURNING ser_doc, nr_curent INTO vser, vnr;
        IF NOT FOUND THEN
            -- the series' first number: its row is made now, not tried before every number
            -- (in a transaction giving many numbers each try costs more than the one before)
            INSERT INTO doc_numerotare (tip_doc, magazie) VALUES (vtip_doc, vmagazie) ON CONFLICT DO NOTHING;
            CONTINUE;
        END IF;
        vrez := vser || vnr;
        EXIT WHEN NOT o_doc_nr_exista(vtip_doc, vrez);
    END LOOP;
    RETURN vrez;
END
$$;

-- A number given by the user: refused when its kind already has it; when it is the number the
-- series would give next (the one o_gen_calc_nr_doc shows), the series moves past it.
CREATE FUNCTION o_doc_nr_tastat(vtip_doc text, vmag text, vnr_doc text) RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    r doc_numerotare%ROWTYPE;
    vnr bigint;
BEGIN
    IF NOT o_doc_nr_propriu(vtip_doc) THEN
        RETURN;
    END IF;
    PERFORM o_doc_nr_blocheaza(vtip_doc);
    -- the series row of o_doc_nr_nou, locked after the kind as there
    SELECT * INTO r FROM doc_numerotare
     WHERE tip_doc = vtip_doc AND magazie IN (coalesce(vmag, ''), '')
     ORDER BY magazie DESC LIMIT 1
       FOR UPDATE;
    IF o_doc_nr_exista(vtip_doc, vnr_doc) THEN
        RAISE EXCEPTION 'Documentul % nr. % exista deja.', vtip_doc, vnr_doc;
    END IF;
    IF r.tip_doc IS NOT NULL THEN
        vnr := r.nr_curent;
        LOOP
            vnr := vnr + 1;
            EXIT WHEN NOT o_doc_nr_exista(vtip_doc, r.ser_doc || vnr);
        END LOOP;
        IF r.ser_doc || vnr = vnr_doc THEN
            UPDATE doc_numerotare SET nr_curent = vnr WHERE tip_doc = r.tip_doc AND magazie = r.magazie;
        END IF;
    END IF;
END
$$;

CREATE FUNCTION o_doc_bi() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.nr_doc IS NULL OR btrim(NEW.nr_doc) = '' THEN
        NEW.nr_doc := o_doc_nr_nou(NEW.tip_doc, NEW.magazie_sursa);
    ELSE
        PERFORM o_doc_nr_tastat(NEW.tip_doc, NEW.magazie_sursa, NEW.nr_doc);
    END IF;
    RETURN NEW;
END
$$;
CREATE TRIGGER doc_bi BEFORE INSERT ON doc FOR EACH ROW EXECUTE FUNCTION o_doc_bi();

-- A document operated in stock keeps its key and warehouses (the destination of a transfer
-- received the goods) and cannot be deleted until the operation is undone. A new number is
-- checked like a typed one.
CREATE FUNCTION o_doc_bud() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF OLD.data_stoc IS NOT NULL THEN
        IF TG_OP = 'DELETE' THEN
            RAISE EXCEPTION 'Documentul este operat in stoc, anulati operarea ca sa-l puteti sterge.';
        ELSIF (NEW.data_doc, NEW.tip_doc, NEW.nr_doc, NEW.magazie_sursa)
              IS DISTINCT FROM (OLD.data_doc, OLD.tip_doc, OLD.nr_doc, OLD.magazie_sursa)
           OR (NEW.magazie_dest IS DISTINCT FROM OLD.magazie_dest
               AND EXISTS (SELECT 1 FROM tip_doc WHERE tip_doc = OLD.tip_doc AND stoc_transfer)) THEN
            RAISE EXCEPTION 'Documentul este operat in stoc, anulati operarea ca sa-i modificati cheia sau magazia.';
        END IF;
    END IF;
    IF TG_OP = 'UPDATE' AND (NEW.tip_doc, NEW.nr_doc) IS DISTINCT FROM (OLD.tip_doc, OLD.nr_doc) THEN
        PERFORM o_doc_nr_tastat(NEW.tip_doc, NEW.magazie_sursa, NEW.nr_doc);
    END IF;
    IF TG_OP = 'DELETE' THEN
        RETURN OLD;
    END IF;
    RETURN NEW;
END
$$;
CREATE TRIGGER doc_bud BEFORE UPDATE OR DELETE ON doc FOR EACH ROW EXECUTE FUNCTION o_doc_bud();

-- ---------------------------------------------------------------- lines and totals

CREATE FUNCTION o_doc_recalc_totaluri(pdata_doc date, ptip_doc text, pnr_doc text) RETURNS void
LANGUAGE sql AS $$
    UPDATE doc d
       SET val_mon_marfa = t.marfa, val_mon_tva = t.tva, val_mon = t.marfa + t.tva
      FROM (SELECT coalesce(round(sum(v), 2), 0) AS marfa,
                   coalesce(round(sum(v * coalesce(proc_tva, 0) / 100), 2), 0) AS tva
              FROM (SELECT o_doc_poz_valoare(cant, pret, proc_discont_emitent) AS v, proc_tva
                      FROM doc_poz
                     WHERE data_doc = pdata_doc AND tip_doc = ptip_doc AND nr_doc = pnr_doc) l) t
     WHERE d.data_doc = pdata_doc AND d.tip_doc = ptip_doc AND d.nr_doc = pnr_doc
       AND (d.val_mon_marfa, d.val_mon_tva, d.val_mon) IS DISTINCT FROM (t.marfa, t.tva, t.marfa + t.tva);
$$;

-- Every change of a line first locks its document row: the totals are then summed from the
-- lines as they stand, and the stock operation (which sets data_stoc under the same lock) and a
-- line change never overlap. A new line gets the next line number of its document, unit and VAT
-- from the article; lines of a document operated in stock change only in their shipping marks.
CREATE FUNCTION o_doc_poz_biud() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    vstoc timestamp;
    a record;
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        -- not found when the document itself is being deleted
        SELECT data_stoc INTO vstoc FROM doc
         WHERE data_doc = OLD.data_doc AND tip_doc = OLD.tip_doc AND nr_doc = OLD.nr_doc FOR UPDATE;
        IF vstoc IS NOT NULL AND (TG_OP = 'DELETE' OR
              (NEW.data_doc, NEW.tip_doc, NEW.nr_doc, NEW.scv, NEW.articol, NEW.cant, NEW.pret, NEW.proc_tva,
               NEW.proc_discont_emitent)
              IS DISTINCT FROM
              (OLD.data_doc, OLD.tip_doc, OLD.nr_doc, OLD.scv, OLD.articol, OLD.cant, OLD.pret, OLD.proc_tva,
               OLD.proc_discont_emitent)) THEN
            RAISE EXCEPTION 'Documentul % nr. % este operat in stoc; anulati operarea ca sa-i modificati pozitiile.',
                OLD.tip_doc, OLD.nr_doc;
        END IF;
        IF TG_OP = 'DELETE' THEN
            RETURN OLD;
        END IF;
    END IF;
    IF TG_OP = 'INSERT' OR (NEW.data_doc, NEW.tip_doc, NEW.nr_doc) IS DISTINCT FROM (OLD.data_doc, OLD.tip_doc, OLD.nr_doc) THEN
        -- the document row also serialises concurrent inserts of its lines (their numbers)
        SELECT data_stoc INTO vstoc FROM doc
         WHERE data_doc = NEW.data_doc AND tip_doc = NEW.tip_doc AND nr_doc = NEW.nr_doc FOR UPDATE;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'Documentul % nr. % din % nu exista.', NEW.tip_doc, NEW.nr_doc, NEW.data_doc;
        END IF;
        IF vstoc IS NOT NULL THEN
            RAISE EXCEPTION 'Documentul % nr. % este operat in stoc; anulati operarea ca sa-i modificati pozitiile.',
                NEW.tip_doc, NEW.nr_doc;
        END IF;
    END IF;
    IF TG_OP = 'INSERT' AND NEW.scv IS NULL THEN
        SELECT coalesce(max(scv), 0) + 1 INTO NEW.scv FROM doc_poz
         WHERE data_doc = NEW.data_doc AND tip_doc = NEW.tip_doc AND nr_doc = NEW.nr_doc;
    END IF;
    IF TG_OP = 'INSERT' OR NEW.articol IS DISTINCT FROM OLD.articol OR NEW.um IS NULL OR NEW.proc_tva IS NULL THEN
        SELECT um, proc_tva INTO a FROM articol WHERE articol = NEW.articol;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'Articolul "%" nu exista.', NEW.articol;
        END IF;
        NEW.um := coalesce(NEW.um, a.um);
        NEW.proc_tva := coalesce(NEW.proc_tva, a.proc_tva);
    END IF;
    RETURN NEW;
END
$$;
CREATE TRIGGER doc_poz_biud BEFORE INSERT OR UPDATE OR DELETE ON doc_poz FOR EACH ROW EXECUTE FUNCTION o_doc_poz_biud();

CREATE FUNCTION o_doc_poz_aiud() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        PERFORM o_doc_recalc_totaluri(OLD.data_doc, OLD.tip_doc, OLD.nr_doc);
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        IF TG_OP = 'INSERT' OR (NEW.data_doc, NEW.tip_doc, NEW.nr_doc) IS DISTINCT FROM (OLD.data_doc, OLD.tip_doc, OLD.nr_doc) THEN
            PERFORM o_doc_recalc_totaluri(NEW.data_doc, NEW.tip_doc, NEW.nr_doc);
        END IF;
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER doc_poz_aiud AFTER INSERT OR UPDATE OR DELETE ON doc_poz FOR EACH ROW EXECUTE FUNCTION o_doc_poz_aiud();

-- The outside warehouse's state: its time follows every change; a partial scan is announced.
CREATE FUNCTION o_doc_stoc_extern_bu() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.stare_cmd_wms IS DISTINCT FROM OLD.stare_cmd_wms THEN
        NEW.dt_stare_cmd_wms := clock_timestamp();
        IF NEW.stare_cmd_wms = 'scanat partial' THEN
            PERFORM pg_notify('wms crosspoint scanat partial', NEW.tip_doc || ' ' || NEW.nr_doc);
        END IF;
    END IF;
    RETURN NEW;
END
$$;
CREATE TRIGGER doc_stoc_extern_bu BEFORE UPDATE ON doc_stoc_extern FOR EACH ROW EXECUTE FUNCTION o_doc_stoc_extern_bu();
