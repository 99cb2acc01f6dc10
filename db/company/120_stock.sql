-- Stock: receipts create stock lines (lots), exits take from them, the warehouse balance
-- (stoc_curent_ma) follows every operation. Operating a document sets its data_stoc.

-- Receipt lines with what is left of them.
CREATE VIEW view_stoc_curent_doc_poz AS
    SELECT d.magazie_sursa, p.articol, p.data_doc AS data_doc_i, p.tip_doc AS tip_doc_i, p.nr_doc AS nr_doc_i,
           p.scv AS scv_i, p.lot, p.data_expirare, p.pret,
           p.cant AS cant_intrata, coalesce(s.cant_iesita, 0) AS cant_iesita,
           p.cant - coalesce(s.cant_iesita, 0) AS cant_sold
      FROM doc d
      JOIN tip_doc t ON t.tip_doc = d.tip_doc AND t.stoc_intrare
      JOIN doc_poz p ON p.data_doc = d.data_doc AND p.tip_doc = d.tip_doc AND p.nr_doc = d.nr_doc
      LEFT JOIN (SELECT data_doc_i, tip_doc_i, nr_doc_i, scv_i, sum(cant) AS cant_iesita
                   FROM doc_poz_scad WHERE data_doc_i IS NOT NULL
                  GROUP BY data_doc_i, tip_doc_i, nr_doc_i, scv_i) s
             ON s.data_doc_i = p.data_doc AND s.tip_doc_i = p.tip_doc AND s.nr_doc_i = p.nr_doc AND s.scv_i = p.scv
     WHERE d.data_stoc IS NOT NULL AND p.cant > 0;

-- What can be given back to each receipt line: what went out of it.
CREATE VIEW view_oferta_restituire AS
    SELECT magazie_sursa, articol, data_doc_i, tip_doc_i, nr_doc_i, scv_i, lot, data_expirare, pret,
           cant_iesita AS cant_restituibila
      FROM view_stoc_curent_doc_poz
     WHERE cant_iesita > 0;

-- Commercial stock: the balance less what documents not yet operated will take out.
CREATE VIEW view_stoc_comercial AS
    WITH nescazut AS (
        SELECT d.magazie_sursa AS magazie, p.articol, sum(p.cant) AS cant
          FROM doc d
          JOIN tip_doc t ON t.tip_doc = d.tip_doc AND t.stoc_iesire
          JOIN doc_poz p ON p.data_doc = d.data_doc AND p.tip_doc = d.tip_doc AND p.nr_doc = d.nr_doc
          JOIN articol a ON a.articol = p.articol AND a.da_nu_stocabil
         WHERE d.data_stoc IS NULL AND d.data_anulare IS NULL AND d.magazie_sursa IS NOT NULL
           AND d.tip_doc <> 'BC'
         GROUP BY d.magazie_sursa, p.articol
    )
    SELECT coalesce(s.magazie_sursa, n.magazie)::varchar(5) AS magazie,
           coalesce(s.articol, n.articol)::varchar(200) AS articol,
           coalesce(s.cant, 0) AS cant, coalesce(n.cant, 0) AS cant_nescazuta,
           coalesce(s.cant, 0) - coalesce(n.cant, 0) AS cant_comerciala
      FROM stoc_curent_ma s
      FULL JOIN nescazut n ON n.magazie = s.magazie_sursa AND n.articol = s.articol;

-- How a delivery note's or invoice's lines were consumed: directly, or through the lines of
-- its consumption ("BC") documents, lot by lot.
CREATE VIEW view_stoc_scadere_avz_fact_det AS
    SELECT p.data_doc, p.tip_doc, p.nr_doc, p.scv,
           NULL::date AS data_doc_bc, NULL::varchar(7) AS tip_doc_bc, NULL::varchar(15) AS nr_doc_bc,
           NULL::integer AS scv_bc,
           s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i, s.cant, p.articol, a.da_nu_urm_lot,
           i.lot, i.data_expirare, i.pret, pr.produs
      FROM doc_poz_scad s
      JOIN doc_poz p ON p.data_doc = s.data_doc AND p.tip_doc = s.tip_doc AND p.nr_doc = s.nr_doc AND p.scv = s.scv
      LEFT JOIN articol a ON a.articol = p.articol
      LEFT JOIN doc_poz i ON i.data_doc = s.data_doc_i AND i.tip_doc = s.tip_doc_i AND i.nr_doc = s.nr_doc_i
                         AND i.scv = s.scv_i
      LEFT JOIN produs pr ON pr.produs = p.articol
     WHERE p.tip_doc <> 'BC'
    UNION ALL
    SELECT bc.data_doc_initial, bc.tip_doc_initial, bc.nr_doc_initial, bc.scv_initial,
           bc.data_doc, bc.tip_doc, bc.nr_doc, bc.scv,
           s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i, s.cant, bc.articol, a.da_nu_urm_lot,
           i.lot, i.data_expirare, i.pret, pr.produs
      FROM doc_poz_scad s
      JOIN doc_poz bc ON bc.data_doc = s.data_doc AND bc.tip_doc = s.tip_doc AND bc.nr_doc = s.nr_doc
                     AND bc.scv = s.scv
      LEFT JOIN articol a ON a.articol = bc.articol
      LEFT JOIN doc_poz i ON i.data_doc = s.data_doc_i AND i.tip_doc = s.tip_doc_i AND i.nr_doc = s.nr_doc_i
                         AND i.scv = s.scv_i
      LEFT JOIN produs pr ON pr.produs = bc.articol
     WHERE bc.tip_doc = 'BC' AND bc.data_doc_initial IS NOT NULL;

-- A lot never gives out more than it received. The stock functions check before they take;
-- this holds whatever writes the consumption rows.
CREATE FUNCTION o_doc_poz_scad_verif_lot() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    vintrat numeric;
    viesit numeric;
BEGIN
    IF NEW.data_doc_i IS NULL OR NEW.cant <= 0 THEN
        RETURN NULL;
    END IF;
    SELECT cant INTO vintrat FROM doc_poz
     WHERE data_doc = NEW.data_doc_i AND tip_doc = NEW.tip_doc_i AND nr_doc = NEW.nr_doc_i AND scv = NEW.scv_i;
    SELECT sum(cant) INTO viesit FROM doc_poz_scad
     WHERE data_doc_i = NEW.data_doc_i AND tip_doc_i = NEW.tip_doc_i AND nr_doc_i = NEW.nr_doc_i
       AND scv_i = NEW.scv_i;
    IF viesit > coalesce(vintrat, 0) THEN
        RAISE EXCEPTION 'Lotul documentului % nr. % pozitia % ar iesi cu % din %.',
            NEW.tip_doc_i, NEW.nr_doc_i, NEW.scv_i, viesit, coalesce(vintrat, 0);
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER doc_poz_scad_verif_lot AFTER INSERT OR UPDATE ON doc_poz_scad
    FOR EACH ROW EXECUTE FUNCTION o_doc_poz_scad_verif_lot();

-- Moves the warehouse balance. (An insert is tried only for a new row: its check would refuse a
-- negative delta before any conflict with an existing row was seen.)
CREATE FUNCTION o_stoc_ma_muta(pmagazie text, particol text, pdelta numeric) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    UPDATE stoc_curent_ma SET cant = cant + pdelta WHERE magazie_sursa = pmagazie AND articol = particol;
    IF NOT FOUND THEN
        INSERT INTO stoc_curent_ma (magazie_sursa, articol, cant) VALUES (pmagazie, particol, pdelta)
        ON CONFLICT (magazie_sursa, articol) DO UPDATE SET cant = stoc_curent_ma.cant + excluded.cant;
    END IF;
END
$$;

-- The destination side of a transfer: what left the source enters the destination (pcant > 0),
-- or leaves it again when the transfer is undone or a line sends goods back (pcant < 0).
CREATE FUNCTION o_stoc_transfer_dest(d doc, particol text, pcant numeric) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    IF pcant < 0 AND coalesce((SELECT cant FROM stoc_curent_ma
                                WHERE magazie_sursa = d.magazie_dest AND articol = particol), 0) < -pcant THEN
        RAISE EXCEPTION 'Stoc insuficient pentru articolul % in magazia destinatie %: necesar %.',
            particol, d.magazie_dest, -pcant;
    END IF;
    PERFORM o_stoc_ma_muta(d.magazie_dest, particol, pcant);
END
$$;

-- The document to operate, locked; refuses a missing or cancelled one.
CREATE FUNCTION o_stoc_doc(pdatadoc date, ptipdoc text, pnrdoc text) RETURNS doc
LANGUAGE plpgsql AS $$
DECLARE
    d doc;
BEGIN
    SELECT * INTO d FROM doc WHERE data_doc = pdatadoc AND tip_doc = ptipdoc AND nr_doc = pnrdoc FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Documentul % nr. % din % nu exista.', ptipdoc, pnrdoc, pdatadoc;
    END IF;
    RETURN d;
END
$$;

-- A document can be operated in stock only when it is not cancelled, not already operated and
-- has its warehouse.
CREATE FUNCTION o_stoc_verif_de_operat(d doc) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    IF d.data_anulare IS NOT NULL THEN
        RAISE EXCEPTION 'Documentul % nr. % este anulat.', d.tip_doc, d.nr_doc;
    END IF;
    IF d.data_stoc IS NOT NULL THEN
        RAISE EXCEPTION 'Documentul % nr. % este deja operat in stoc.', d.tip_doc, d.nr_doc;
    END IF;
    IF d.magazie_sursa IS NULL THEN
        RAISE EXCEPTION 'Documentul % nr. % nu are magazie.', d.tip_doc, d.nr_doc;
    END IF;
    IF d.magazie_dest IS NULL AND EXISTS (SELECT 1 FROM tip_doc WHERE tip_doc = d.tip_doc AND stoc_transfer) THEN
        RAISE EXCEPTION 'Completati magazie destinatie!';
    END IF;
END $$;

-- Takes one line out of stock (positive quantity) or gives it back (negative quantity).
-- Exits go by expiry date then receipt order; what no lot covers comes from the unlotted balance.
CREATE FUNCTION o_stoc_scad_linie(d doc, p doc_poz, pdoar_pret_egal boolean) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    vsold numeric;
    vrest numeric;
    via numeric;
    l record;
BEGIN
    IF p.cant > 0 THEN
        SELECT coalesce(max(cant), 0) INTO vsold FROM stoc_curent_ma
         WHERE magazie_sursa = d.magazie_sursa AND articol = p.articol;
        IF vsold < p.cant THEN
            RAISE EXCEPTION 'Stoc insuficient pentru articolul % in magazia %: necesar %, disponibil %.',
                p.articol, d.magazie_sursa, p.cant, vsold;
        END IF;
        vrest := p.cant;
        FOR l IN SELECT * FROM view_stoc_curent_doc_poz v
                  WHERE v.magazie_sursa = d.magazie_sursa AND v.articol = p.articol AND v.cant_sold > 0
                    AND (NOT pdoar_pret_egal OR v.pret = p.pret)
                  ORDER BY v.data_expirare NULLS LAST, v.data_doc_i, v.nr_doc_i, v.scv_i LOOP
            EXIT WHEN vrest <= 0;
            via := least(vrest, l.cant_sold);
            INSERT INTO doc_poz_scad (data_doc, tip_doc, nr_doc, scv, magazie, articol, data_doc_i, tip_doc_i,
                                      nr_doc_i, scv_i, cant)
            VALUES (p.data_doc, p.tip_doc, p.nr_doc, p.scv, d.magazie_sursa, p.articol, l.data_doc_i, l.tip_doc_i,
                    l.nr_doc_i, l.scv_i, via);
            vrest := vrest - via;
        END LOOP;
        IF vrest > 0 THEN
            INSERT INTO doc_poz_scad (data_doc, tip_doc, nr_doc, scv, magazie, articol, cant)
            VALUES (p.data_doc, p.tip_doc, p.nr_doc, p.scv, d.magazie_sursa, p.articol, vrest);
        END IF;
        PERFORM o_stoc_ma_muta(d.magazie_sursa, p.articol, -p.cant);
    ELSIF p.cant < 0 THEN
        -- a return goes back to the lots it most recently left
        vrest := -p.cant;
        FOR l IN SELECT * FROM view_oferta_restituire v
                  WHERE v.magazie_sursa = d.magazie_sursa AND v.articol = p.articol
                  ORDER BY v.data_doc_i DESC, v.nr_doc_i DESC, v.scv_i DESC LOOP
            EXIT WHEN vrest <= 0;
            via := least(vrest, l.cant_restituibila);
            INSERT INTO doc_poz_scad (data_doc, tip_doc, nr_doc, scv, magazie, articol, data_doc_i, tip_doc_i,
                                      nr_doc_i, scv_i, cant)
            VALUES (p.data_doc, p.tip_doc, p.nr_doc, p.scv, d.magazie_sursa, p.articol, l.data_doc_i, l.tip_doc_i,
                    l.nr_doc_i, l.scv_i, -via);
            vrest := vrest - via;
        END LOOP;
        IF vrest > 0 THEN
            INSERT INTO doc_poz_scad (data_doc, tip_doc, nr_doc, scv, magazie, articol, cant)
            VALUES (p.data_doc, p.tip_doc, p.nr_doc, p.scv, d.magazie_sursa, p.articol, -vrest);
        END IF;
        PERFORM o_stoc_ma_muta(d.magazie_sursa, p.articol, -p.cant);
    END IF;
END
$$;

-- Operates a document in stock: exits take their goods out, receipts bring them in.
CREATE FUNCTION o_stoc_scad(vdata_doc date, vtip_doc text, vnr_doc text) RETURNS boolean
LANGUAGE plpgsql AS $$
DECLARE
    d doc;
    t tip_doc;
    p doc_poz;
BEGIN
    PERFORM pg_advisory_xact_lock(hashtext('o_stoc'));
    d := o_stoc_doc(vdata_doc, vtip_doc, vnr_doc);
    SELECT * INTO t FROM tip_doc WHERE tip_doc = d.tip_doc;
    IF NOT (t.stoc_iesire OR t.stoc_intrare) THEN
        RAISE EXCEPTION 'Documentele de tipul % nu se opereaza in stoc.', d.tip_doc;
    END IF;
    PERFORM o_stoc_verif_de_operat(d);
    FOR p IN SELECT dp.* FROM doc_poz dp JOIN articol a ON a.articol = dp.articol AND a.da_nu_stocabil
              WHERE dp.data_doc = d.data_doc AND dp.tip_doc = d.tip_doc AND dp.nr_doc = d.nr_doc
              ORDER BY dp.scv LOOP
        IF t.stoc_iesire THEN
            PERFORM o_stoc_scad_linie(d, p, false);
            IF t.stoc_transfer THEN
                PERFORM o_stoc_transfer_dest(d, p.articol, p.cant);
            END IF;
        ELSIF p.cant > 0 THEN
            PERFORM o_stoc_ma_muta(d.magazie_sursa, p.articol, p.cant);
        ELSIF p.cant < 0 THEN
            -- a receipt's negative line returns goods to the supplier at the receipt price
            p.cant := -p.cant;
            PERFORM o_stoc_scad_linie(d, p, true);
        END IF;
    END LOOP;
    UPDATE doc SET data_stoc = clock_timestamp(), da_nu_scazut_total_stoc = true
     WHERE data_doc = d.data_doc AND tip_doc = d.tip_doc AND nr_doc = d.nr_doc;
    RETURN true;
END
$$;

-- Undoes a document's stock operation. A receipt whose goods already went out stays operated.
CREATE FUNCTION o_stoc_scad_anul(pemitent text, pdatadoc date, ptipdoc text, pnrdoc text) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    d doc;
    t tip_doc;
    r record;
BEGIN
    PERFORM pg_advisory_xact_lock(hashtext('o_stoc'));
    d := o_stoc_doc(pdatadoc, ptipdoc, pnrdoc);
    IF d.data_stoc IS NULL THEN
        RAISE EXCEPTION 'Documentul % nr. % nu este operat in stoc.', d.tip_doc, d.nr_doc;
    END IF;
    SELECT * INTO t FROM tip_doc WHERE tip_doc = d.tip_doc;
    IF t.stoc_intrare THEN
        SELECT s.tip_doc, s.nr_doc INTO r FROM doc_poz_scad s
         WHERE s.data_doc_i = d.data_doc AND s.tip_doc_i = d.tip_doc AND s.nr_doc_i = d.nr_doc
           AND NOT (s.data_doc = d.data_doc AND s.tip_doc = d.tip_doc AND s.nr_doc = d.nr_doc)
         LIMIT 1;
        IF FOUND THEN
            RAISE EXCEPTION 'Marfa documentului % nr. % a fost scazuta de documentul % nr. %; anulati intai acea operare.',
                d.tip_doc, d.nr_doc, r.tip_doc, r.nr_doc;
        END IF;
        FOR r IN SELECT p.articol, sum(p.cant) AS cant FROM doc_poz p JOIN articol a ON a.articol = p.articol AND a.da_nu_stocabil
                  WHERE p.data_doc = d.data_doc AND p.tip_doc = d.tip_doc AND p.nr_doc = d.nr_doc AND p.cant > 0
                  GROUP BY p.articol LOOP
            IF coalesce((SELECT cant FROM stoc_curent_ma WHERE magazie_sursa = d.magazie_sursa AND articol = r.articol), 0) < r.cant THEN
                RAISE EXCEPTION 'Stoc insuficient pentru anularea receptiei: articolul % in magazia %.', r.articol, d.magazie_sursa;
            END IF;
            PERFORM o_stoc_ma_muta(d.magazie_sursa, r.articol, -r.cant);
        END LOOP;
    END IF;
    IF t.stoc_transfer THEN
        FOR r IN SELECT articol, sum(cant) AS cant FROM doc_poz_scad
                  WHERE data_doc = d.data_doc AND tip_doc = d.tip_doc AND nr_doc = d.nr_doc
                  GROUP BY articol ORDER BY articol LOOP
            PERFORM o_stoc_transfer_dest(d, r.articol, -r.cant);
        END LOOP;
    END IF;
    FOR r IN SELECT magazie, articol, sum(cant) AS cant FROM doc_poz_scad
              WHERE data_doc = d.data_doc AND tip_doc = d.tip_doc AND nr_doc = d.nr_doc
              GROUP BY magazie, articol LOOP
        PERFORM o_stoc_ma_muta(r.magazie, r.articol, r.cant);
    END LOOP;
    DELETE FROM doc_poz_scad WHERE data_doc = d.data_doc AND tip_doc = d.tip_doc AND nr_doc = d.nr_doc;
    UPDATE doc SET data_stoc = NULL, da_nu_scazut_total_stoc = false
     WHERE data_doc = d.data_doc AND tip_doc = d.tip_doc AND nr_doc = d.nr_doc;
END
$$;

-- A new consumption ("BC") document holding the stock lines of a delivery note or invoice,
-- each pointing to the line it consumes for. Returns its key.
CREATE FUNCTION o_stoc_creeaza_bc(d doc, pemitent text, OUT vdata date, OUT vtip text, OUT vnr text)
LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, partener_punct_lucru, magazie_sursa,
                     moneda, curs, data_doc_baza, tip_doc_baza, nr_doc_baza)
    VALUES (d.data_doc, 'BC', NULL, coalesce(pemitent, d.emitent), coalesce(pemitent, d.operator), d.partener,
            d.partener_punct_lucru, d.magazie_sursa, d.moneda, d.curs, d.data_doc, d.tip_doc, d.nr_doc)
    RETURNING data_doc, tip_doc, nr_doc INTO vdata, vtip, vnr;
    INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, um, proc_tva,
                         data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial)
    SELECT vdata, vtip, vnr, row_number() OVER (ORDER BY p.scv), p.articol, p.cant, p.pret, p.um, p.proc_tva,
           p.data_doc, p.tip_doc, p.nr_doc, p.scv
      FROM doc_poz p JOIN articol a ON a.articol = p.articol AND a.da_nu_stocabil
     WHERE p.data_doc = d.data_doc AND p.tip_doc = d.tip_doc AND p.nr_doc = d.nr_doc AND p.cant <> 0;
    INSERT INTO doc_creare (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, data_doc, tip_doc, nr_doc)
    VALUES (d.data_doc, d.tip_doc, d.nr_doc, vdata, vtip, vnr);
END
$$;

-- Operates a delivery note or invoice in stock through a consumption document of its own.
CREATE FUNCTION o_stoc_scad_plus_bc(pdatadoc date, ptipdoc text, pnrdoc text) RETURNS boolean
LANGUAGE plpgsql AS $$
DECLARE
    d doc;
    bc record;
BEGIN
    PERFORM pg_advisory_xact_lock(hashtext('o_stoc'));
    d := o_stoc_doc(pdatadoc, ptipdoc, pnrdoc);
    IF d.tip_doc NOT IN ('AVZ_C', 'FactCI', 'FactCE') THEN
        RAISE EXCEPTION 'Documentele de tipul % nu se scad prin bon de consum.', d.tip_doc;
    END IF;
    PERFORM o_stoc_verif_de_operat(d);
    IF EXISTS (SELECT 1 FROM doc_poz p JOIN articol a ON a.articol = p.articol AND a.da_nu_stocabil
                WHERE p.data_doc = d.data_doc AND p.tip_doc = d.tip_doc AND p.nr_doc = d.nr_doc AND p.cant <> 0) THEN
        SELECT * INTO bc FROM o_stoc_creeaza_bc(d, NULL);
        PERFORM o_stoc_scad(bc.vdata, bc.vtip, bc.vnr);
    END IF;
    UPDATE doc SET data_stoc = clock_timestamp(), da_nu_scazut_total_stoc = true
     WHERE data_doc = d.data_doc AND tip_doc = d.tip_doc AND nr_doc = d.nr_doc;
    RETURN true;
END
$$;

-- Undoes it: the consumption documents are cancelled in stock and removed, then the document.
CREATE FUNCTION o_stoc_scad_anul_plus_bc(pemitent text, pdatadoc date, ptipdoc text, pnrdoc text) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    d doc;
    bc record;
    vare_bc boolean := false;
BEGIN
    PERFORM pg_advisory_xact_lock(hashtext('o_stoc'));
    d := o_stoc_doc(pdatadoc, ptipdoc, pnrdoc);
    FOR bc IN SELECT DISTINCT b.data_doc, b.tip_doc, b.nr_doc, b.data_stoc
                FROM doc b JOIN doc_poz p ON p.data_doc = b.data_doc AND p.tip_doc = b.tip_doc AND p.nr_doc = b.nr_doc
               WHERE b.tip_doc = 'BC' AND p.data_doc_initial = d.data_doc AND p.tip_doc_initial = d.tip_doc
                 AND p.nr_doc_initial = d.nr_doc LOOP
        vare_bc := true;
        IF bc.data_stoc IS NOT NULL THEN
            PERFORM o_stoc_scad_anul(pemitent, bc.data_doc, bc.tip_doc, bc.nr_doc);
        END IF;
        DELETE FROM doc WHERE data_doc = bc.data_doc AND tip_doc = bc.tip_doc AND nr_doc = bc.nr_doc;
    END LOOP;
    IF EXISTS (SELECT 1 FROM doc_poz_scad WHERE data_doc = d.data_doc AND tip_doc = d.tip_doc AND nr_doc = d.nr_doc) THEN
        PERFORM o_stoc_scad_anul(pemitent, d.data_doc, d.tip_doc, d.nr_doc);
    ELSIF d.data_stoc IS NULL AND NOT vare_bc THEN
        RAISE EXCEPTION 'Documentul % nr. % nu este operat in stoc.', d.tip_doc, d.nr_doc;
    ELSE
        UPDATE doc SET data_stoc = NULL, da_nu_scazut_total_stoc = false
         WHERE data_doc = d.data_doc AND tip_doc = d.tip_doc AND nr_doc = d.nr_doc;
    END IF;
END
$$;

-- A date written by the dataset storage ("yyyymmdd") or as ISO text.
CREATE FUNCTION o_json_data(v text) RETURNS date LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN v IS NULL OR v = '' THEN NULL
                WHEN v ~ '^\d{8}$' THEN to_date(v, 'YYYYMMDD')
                ELSE left(v, 10)::date END;
$$;

-- Operates a document in stock with the lots the user chose. pjson is the lot-selection table
-- in the dataset storage JSON; every stock line of the document must be covered exactly.
CREATE FUNCTION o_stoc_scad_oferta_json(pjson text) RETURNS boolean
LANGUAGE plpgsql AS $$
DECLARE
    j jsonb;
    d doc;
    t tip_doc;
    r record;
    l record;
    vkey record;
    vsold numeric;
BEGIN
    PERFORM pg_advisory_xact_lock(hashtext('o_stoc'));
    BEGIN
        j := pjson::jsonb;
    EXCEPTION WHEN others THEN
        RAISE EXCEPTION 'Selectia de loturi nu este un text JSON valid.';
    END;
    IF jsonb_typeof(j #> '{FDBS,Manager,TableList,0,RowList}') IS DISTINCT FROM 'array' THEN
        RAISE EXCEPTION 'Selectia de loturi nu are formatul asteptat (FDBS).';
    END IF;
    CREATE TEMP TABLE IF NOT EXISTS tmp_oferta_sel (
        data_doc date, tip_doc text, nr_doc text, scv integer, articol text, cant_necesara numeric,
        data_doc_i date, tip_doc_i text, nr_doc_i text, scv_i integer, cant_selectata numeric
    ) ON COMMIT DROP;
    DELETE FROM tmp_oferta_sel;
    INSERT INTO tmp_oferta_sel
    SELECT o_json_data(v->>'data_doc'), v->>'tip_doc', v->>'nr_doc', (v->>'scv')::integer, v->>'articol',
           (v->>'cant_necesara')::numeric, o_json_data(v->>'data_doc_i'), v->>'tip_doc_i', v->>'nr_doc_i',
           (v->>'scv_i')::integer, (v->>'cant_selectata')::numeric
      FROM jsonb_array_elements(j #> '{FDBS,Manager,TableList,0,RowList}') row,
           LATERAL (SELECT coalesce(row->'Current', row->'Original') AS v) x;

    SELECT DISTINCT data_doc, tip_doc, nr_doc INTO vkey FROM tmp_oferta_sel;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Selectia de loturi este goala.';
    END IF;
    IF (SELECT count(DISTINCT (data_doc, tip_doc, nr_doc)) FROM tmp_oferta_sel) > 1 THEN
        RAISE EXCEPTION 'Selectia de loturi priveste mai multe documente.';
    END IF;
    d := o_stoc_doc(vkey.data_doc, vkey.tip_doc, vkey.nr_doc);
    SELECT * INTO t FROM tip_doc WHERE tip_doc = d.tip_doc;
    IF NOT (t.stoc_iesire OR t.stoc_intrare) THEN
        RAISE EXCEPTION 'Documentele de tipul % nu se opereaza in stoc.', d.tip_doc;
    END IF;
    IF d.data_anulare IS NOT NULL THEN
        RAISE EXCEPTION 'Documentul % nr. % este anulat.', d.tip_doc, d.nr_doc;
    END IF;
    IF d.data_stoc IS NOT NULL THEN
        RAISE EXCEPTION 'Documentul % nr. % este deja operat in stoc.', d.tip_doc, d.nr_doc;
    END IF;

    -- every stock line that takes goods out (on an exit document also one that gives them back)
    -- must be covered by exactly its quantity; a receipt's incoming lines come in below
    FOR l IN SELECT p.scv, p.articol, p.cant, coalesce(sum(abs(s.cant_selectata)), 0) AS sel
               FROM doc_poz p JOIN articol a ON a.articol = p.articol AND a.da_nu_stocabil
               LEFT JOIN tmp_oferta_sel s ON s.scv = p.scv AND coalesce(s.cant_selectata, 0) <> 0
              WHERE p.data_doc = d.data_doc AND p.tip_doc = d.tip_doc AND p.nr_doc = d.nr_doc AND p.cant <> 0
                AND (t.stoc_iesire OR p.cant < 0)
              GROUP BY p.scv, p.articol, p.cant LOOP
        IF l.sel <> abs(l.cant) THEN
            RAISE EXCEPTION 'Pozitia % (%): cantitatea selectata % difera de cantitatea necesara %.',
                l.scv, l.articol, l.sel, abs(l.cant);
        END IF;
    END LOOP;

    FOR r IN SELECT s.*, p.cant AS cant_linie, p.articol AS articol_linie
               FROM tmp_oferta_sel s
               LEFT JOIN doc_poz p ON p.data_doc = d.data_doc AND p.tip_doc = d.tip_doc AND p.nr_doc = d.nr_doc
                                  AND p.scv = s.scv
              WHERE coalesce(s.cant_selectata, 0) <> 0
              ORDER BY s.scv, s.data_doc_i, s.nr_doc_i, s.scv_i LOOP
        IF r.cant_linie IS NULL THEN
            RAISE EXCEPTION 'Documentul nu are pozitia %.', r.scv;
        END IF;
        IF r.cant_selectata < 0 THEN
            RAISE EXCEPTION 'Pozitia %: cantitatea selectata nu poate fi negativa.', r.scv;
        END IF;
        IF NOT t.stoc_iesire AND r.cant_linie > 0 THEN
            RAISE EXCEPTION 'Pozitia % intra in stoc; nu i se aleg loturi.', r.scv;
        END IF;
        IF r.cant_linie > 0 OR t.stoc_intrare THEN
            -- goods out (on a receipt, a negative line sent back to the supplier): the lot's balance
            SELECT cant_sold INTO vsold FROM view_stoc_curent_doc_poz
             WHERE magazie_sursa = d.magazie_sursa AND articol = r.articol_linie AND data_doc_i = r.data_doc_i
               AND tip_doc_i = r.tip_doc_i AND nr_doc_i = r.nr_doc_i AND scv_i = r.scv_i;
        ELSE
            SELECT cant_restituibila INTO vsold FROM view_oferta_restituire
             WHERE magazie_sursa = d.magazie_sursa AND articol = r.articol_linie AND data_doc_i = r.data_doc_i
               AND tip_doc_i = r.tip_doc_i AND nr_doc_i = r.nr_doc_i AND scv_i = r.scv_i;
        END IF;
        IF vsold IS NULL THEN
            RAISE EXCEPTION 'Pozitia %: lotul %/% nr. % nu este disponibil pentru articolul % in magazia %.',
                r.scv, r.tip_doc_i, r.scv_i, r.nr_doc_i, r.articol_linie, d.magazie_sursa;
        END IF;
        IF r.cant_selectata > vsold THEN
            RAISE EXCEPTION 'Pozitia %: cantitatea selectata % depaseste disponibilul % al lotului % nr. %.',
                r.scv, r.cant_selectata, vsold, r.tip_doc_i, r.nr_doc_i;
        END IF;
        INSERT INTO doc_poz_scad (data_doc, tip_doc, nr_doc, scv, magazie, articol, data_doc_i, tip_doc_i,
                                  nr_doc_i, scv_i, cant)
        VALUES (d.data_doc, d.tip_doc, d.nr_doc, r.scv, d.magazie_sursa, r.articol_linie, r.data_doc_i, r.tip_doc_i,
                r.nr_doc_i, r.scv_i,
                CASE WHEN (r.cant_linie > 0 AND NOT t.stoc_intrare) OR (r.cant_linie < 0 AND t.stoc_intrare)
                     THEN r.cant_selectata ELSE -r.cant_selectata END);
    END LOOP;

    -- the warehouse balance follows the chosen lots
    FOR r IN SELECT articol, sum(cant) AS cant FROM doc_poz_scad
              WHERE data_doc = d.data_doc AND tip_doc = d.tip_doc AND nr_doc = d.nr_doc GROUP BY articol LOOP
        IF r.cant > 0 AND coalesce((SELECT cant FROM stoc_curent_ma
                                     WHERE magazie_sursa = d.magazie_sursa AND articol = r.articol), 0) < r.cant THEN
            RAISE EXCEPTION 'Stoc insuficient pentru articolul % in magazia %.', r.articol, d.magazie_sursa;
        END IF;
        PERFORM o_stoc_ma_muta(d.magazie_sursa, r.articol, -r.cant);
    END LOOP;
    IF t.stoc_intrare THEN
        FOR r IN SELECT p.articol, sum(p.cant) AS cant FROM doc_poz p JOIN articol a ON a.articol = p.articol AND a.da_nu_stocabil
                  WHERE p.data_doc = d.data_doc AND p.tip_doc = d.tip_doc AND p.nr_doc = d.nr_doc AND p.cant > 0
                  GROUP BY p.articol LOOP
            PERFORM o_stoc_ma_muta(d.magazie_sursa, r.articol, r.cant);
        END LOOP;
    END IF;
    IF t.stoc_transfer THEN
        IF d.magazie_dest IS NULL THEN
            RAISE EXCEPTION 'Completati magazie destinatie!';
        END IF;
        FOR r IN SELECT articol, sum(cant) AS cant FROM doc_poz_scad
                  WHERE data_doc = d.data_doc AND tip_doc = d.tip_doc AND nr_doc = d.nr_doc
                  GROUP BY articol ORDER BY articol LOOP
            PERFORM o_stoc_transfer_dest(d, r.articol, r.cant);
        END LOOP;
    END IF;
    UPDATE doc SET data_stoc = clock_timestamp(), da_nu_scazut_total_stoc = true
     WHERE data_doc = d.data_doc AND tip_doc = d.tip_doc AND nr_doc = d.nr_doc;
    RETURN true;
END
$$;
