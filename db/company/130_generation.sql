-- Documents made from other documents: copies in red or black, receipt notes and warehouse
-- orders from delivery notes, notes and invoices from orders, invoices from delivery notes, lines
-- from mobile-terminal scans. Each records its origin in doc_creare.

-- A new header like the source's (partner, addresses, warehouse, terms), without its state.
-- An empty number is given by the series. Returns the new key.
CREATE FUNCTION o_doc_copie_antet(s doc, pdata date, ptip text, pnr text, pemitent text,
                                  OUT vdata date, OUT vtip text, OUT vnr text)
LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO doc (data_doc, tip_doc, nr_doc, tip_doc_fel, emitent, operator, moneda, curs, data_livrare, obs_txt,
                     data_emitere, magazie_sursa, magazie_dest, partener, partener_punct_lucru,
                     adr_livrare_cod_iso_tara, adr_livrare_cod_iso_judet, adr_livrare_judet, adr_livrare_localitate,
                     adr_livrare_strada, adr_livrare_nr_strada, adr_livrare_adresa, adr_livrare_cod_postal,
                     adr_livrare_persoana_contact, adr_livrare_persoana_contact_telefon, com_int, comisionar,
                     termeni_livrare, conditii_plata, loc_incarcare, loc_destinatie, loc, transport,
                     mod_livrare_marfa, eu_punct_lucru, gr_doc)
    VALUES (pdata, ptip, nullif(btrim(coalesce(pnr, '')), ''),
            CASE WHEN ptip = s.tip_doc THEN s.tip_doc_fel END,
            coalesce(pemitent, s.emitent), coalesce(pemitent, s.operator), s.moneda, s.curs, s.data_livrare, s.obs_txt,
            pdata, s.magazie_sursa, s.magazie_dest, s.partener, s.partener_punct_lucru,
            s.adr_livrare_cod_iso_tara, s.adr_livrare_cod_iso_judet, s.adr_livrare_judet, s.adr_livrare_localitate,
            s.adr_livrare_strada, s.adr_livrare_nr_strada, s.adr_livrare_adresa, s.adr_livrare_cod_postal,
            s.adr_livrare_persoana_contact, s.adr_livrare_persoana_contact_telefon, s.com_int, s.comisionar,
            s.termeni_livrare, s.conditii_plata, s.loc_incarcare, s.loc_destinatie, s.loc, s.transport,
            s.mod_livrare_marfa, s.eu_punct_lucru, s.gr_doc)
    RETURNING data_doc, tip_doc, nr_doc INTO vdata, vtip, vnr;
    INSERT INTO doc_creare (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, data_doc, tip_doc, nr_doc)
    VALUES (s.data_doc, s.tip_doc, s.nr_doc, vdata, vtip, vnr);
END
$$;

-- The source document, locked until commit: what was generated from it, what is left to deliver
-- of it and its scans are read under the lock, so two generations from one source never both
-- see the same rest.
CREATE FUNCTION o_doc_sursa(pdata date, ptip text, pnr text) RETURNS doc LANGUAGE plpgsql AS $$
DECLARE
    d doc;
BEGIN
    SELECT * INTO d FROM doc WHERE data_doc = pdata AND tip_doc = ptip AND nr_doc = pnr FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Documentul % nr. % din % nu exista.', ptip, pnr, pdata;
    END IF;
    RETURN d;
END
$$;

-- Copies a delivery note or invoice in black (same quantities) or in red (negated quantities).
CREATE FUNCTION o_fact_copiere_doc_rosu_negru(vdata_doc date, vtip_doc text, vnr_doc text, vdata_doc_sursa date,
                                              vtip_doc_sursa text, vnr_doc_sursa text, vemitent text,
                                              veu_punct_lucru text, da_nu_rosu boolean) RETURNS boolean
LANGUAGE plpgsql AS $$
DECLARE
    s doc;
    n record;
BEGIN
    s := o_doc_sursa(vdata_doc_sursa, vtip_doc_sursa, vnr_doc_sursa);
    IF vdata_doc IS NULL THEN
        RAISE EXCEPTION 'Data documentului nou nu este completata.';
    END IF;
    SELECT * INTO n FROM o_doc_copie_antet(s, vdata_doc, coalesce(nullif(vtip_doc, ''), s.tip_doc), vnr_doc, vemitent);
    UPDATE doc SET eu_punct_lucru = coalesce(nullif(veu_punct_lucru, ''), eu_punct_lucru),
                   data_doc_baza = s.data_doc_baza, tip_doc_baza = s.tip_doc_baza, nr_doc_baza = s.nr_doc_baza,
                   obs_txt = left(CASE WHEN coalesce(da_nu_rosu, false) THEN 'Stornare ' ELSE 'Copie ' END
                                  || s.tip_doc || ' nr. ' || s.nr_doc, 200)
     WHERE data_doc = n.vdata AND tip_doc = n.vtip AND nr_doc = n.vnr;
    INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, um, proc_tva, nr_um_ambalare,
                         proc_discont_emitent, locatie_livrare, com_int, detaliu_text, detaliu_articol,
                         gr_chelt_ven_postc, nr_obiect, tip_tratare_tva, da_nu_avans, pret_vanz_lei_initial)
    SELECT n.vdata, n.vtip, n.vnr, p.scv, p.articol,
           CASE WHEN coalesce(da_nu_rosu, false) THEN -p.cant ELSE p.cant END,
           p.pret, p.um, p.proc_tva, p.nr_um_ambalare, p.proc_discont_emitent, p.locatie_livrare, p.com_int,
           p.detaliu_text, p.detaliu_articol, p.gr_chelt_ven_postc, p.nr_obiect, p.tip_tratare_tva, p.da_nu_avans,
           p.pret_vanz_lei_initial
      FROM doc_poz p
     WHERE p.data_doc = s.data_doc AND p.tip_doc = s.tip_doc AND p.nr_doc = s.nr_doc
     ORDER BY p.scv;
    RETURN true;
END
$$;

-- Receipt note of the destination warehouse from an operated delivery note, at the note's prices
-- raised by a mark-up percentage.
CREATE FUNCTION o_gen_nir_din_avz(p1 date, p2 text, p3 text, p4 text, p5 text, p6 text, p7 date, p8 text, p9 text,
                                  padaos numeric) RETURNS boolean
LANGUAGE plpgsql AS $$
DECLARE
    s doc;
    n record;
BEGIN
    s := o_doc_sursa(p7, p8, p9);
    IF s.data_stoc IS NULL THEN
        RAISE EXCEPTION 'Operati avizul in stoc!';
    END IF;
    IF s.data_anulare IS NOT NULL THEN
        RAISE EXCEPTION 'Avizul % este anulat.', s.nr_doc;
    END IF;
    IF p4 IS NULL OR p4 = '' THEN
        RAISE EXCEPTION 'Completati magazie destinatie!';
    END IF;
    IF EXISTS (SELECT 1 FROM doc_creare WHERE data_doc_sursa = s.data_doc AND tip_doc_sursa = s.tip_doc
                 AND nr_doc_sursa = s.nr_doc AND tip_doc = coalesce(nullif(p2, ''), 'NIR')) THEN
        RAISE EXCEPTION 'Avizul % are deja NIR generat.', s.nr_doc;
    END IF;
    INSERT INTO doc (data_doc, tip_doc, nr_doc, emitent, operator, moneda, curs, magazie_sursa, magazie_dest,
                     data_doc_baza, tip_doc_baza, nr_doc_baza, data_emitere, obs_txt)
    VALUES (p1, coalesce(nullif(p2, ''), 'NIR'), nullif(btrim(coalesce(p3, '')), ''), p5, p6, s.moneda, s.curs, p4, p4,
            s.data_doc, s.tip_doc, s.nr_doc, p1, left('Receptie din ' || s.tip_doc || ' nr. ' || s.nr_doc, 200))
    RETURNING data_doc, tip_doc, nr_doc INTO n;
    INSERT INTO doc_creare (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, data_doc, tip_doc, nr_doc)
    VALUES (s.data_doc, s.tip_doc, s.nr_doc, n.data_doc, n.tip_doc, n.nr_doc);
    INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, um, proc_tva, lot, data_expirare)
    SELECT n.data_doc, n.tip_doc, n.nr_doc, p.scv, p.articol, p.cant,
           round(coalesce(p.pret, 0) * (1 + coalesce(padaos, 0) / 100), 5), p.um, p.proc_tva,
           -- the lot the note's line took, when it took exactly one
           (SELECT min(i.lot) FROM view_stoc_scadere_avz_fact_det v
              JOIN doc_poz i ON i.data_doc = v.data_doc_i AND i.tip_doc = v.tip_doc_i AND i.nr_doc = v.nr_doc_i
                            AND i.scv = v.scv_i
             WHERE v.data_doc = p.data_doc AND v.tip_doc = p.tip_doc AND v.nr_doc = p.nr_doc AND v.scv = p.scv
            HAVING count(DISTINCT i.lot) = 1),
           (SELECT min(i.data_expirare) FROM view_stoc_scadere_avz_fact_det v
              JOIN doc_poz i ON i.data_doc = v.data_doc_i AND i.tip_doc = v.tip_doc_i AND i.nr_doc = v.nr_doc_i
                            AND i.scv = v.scv_i
             WHERE v.data_doc = p.data_doc AND v.tip_doc = p.tip_doc AND v.nr_doc = p.nr_doc AND v.scv = p.scv
            HAVING count(DISTINCT i.data_expirare) = 1)
      FROM doc_poz p JOIN articol a ON a.articol = p.articol AND a.da_nu_stocabil
     WHERE p.data_doc = s.data_doc AND p.tip_doc = s.tip_doc AND p.nr_doc = s.nr_doc
     ORDER BY p.scv;
    RETURN true;
END
$$;

CREATE FUNCTION o_gen_generare_NIR(p1 date, p2 text, p3 text, p4 text, p5 text, p6 text, p7 date, p8 text, p9 text)
RETURNS boolean LANGUAGE sql AS $$
    SELECT o_gen_nir_din_avz(p1, p2, p3, p4, p5, p6, p7, p8, p9, 0);
$$;

CREATE FUNCTION o_gen_generare_nir_adaos(p1 date, p2 text, p3 text, p4 text, p5 text, p6 text, p7 date, p8 text,
                                         p9 text, p10 double precision) RETURNS boolean LANGUAGE sql AS $$
    SELECT o_gen_nir_din_avz(p1, p2, p3, p4, p5, p6, p7, p8, p9, p10::numeric);
$$;

-- Receipt order for the outside warehouse of the note's destination.
CREATE FUNCTION o_wms_cmdWmsR_din_avz_c(pemitent text, pdatadoc date, ptipdoc text, pnrdoc text) RETURNS boolean
LANGUAGE plpgsql AS $$
DECLARE
    s doc;
    n record;
BEGIN
    s := o_doc_sursa(pdatadoc, ptipdoc, pnrdoc);
    IF s.magazie_dest IS NULL THEN
        RAISE EXCEPTION 'Completati magazie destinatie!';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM magazie WHERE magazie = s.magazie_dest AND wms_serviciu IS NOT NULL) THEN
        RAISE EXCEPTION 'Magazia destinatie % nu este o magazie externalizata.', s.magazie_dest;
    END IF;
    INSERT INTO doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, magazie_dest, partener,
                     data_doc_baza, tip_doc_baza, nr_doc_baza, data_emitere, data_livrare, obs_txt)
    VALUES (current_date, 'CmdWmsR', NULL, pemitent, pemitent, s.magazie_dest, s.magazie_dest, NULL,
            s.data_doc, s.tip_doc, s.nr_doc, current_date, s.data_livrare,
            left('Receptie WMS din ' || s.tip_doc || ' nr. ' || s.nr_doc, 200))
    RETURNING data_doc, tip_doc, nr_doc INTO n;
    INSERT INTO doc_creare (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, data_doc, tip_doc, nr_doc)
    VALUES (s.data_doc, s.tip_doc, s.nr_doc, n.data_doc, n.tip_doc, n.nr_doc);
    INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, um, proc_tva)
    SELECT n.data_doc, n.tip_doc, n.nr_doc, p.scv, p.articol, p.cant, p.pret, p.um, p.proc_tva
      FROM doc_poz p JOIN articol a ON a.articol = p.articol AND a.da_nu_stocabil
     WHERE p.data_doc = s.data_doc AND p.tip_doc = s.tip_doc AND p.nr_doc = s.nr_doc;
    RETURN true;
END
$$;

-- Lines from what the terminals scanned: one line per article, lot and expiry date, added with
-- the scanned quantity (pcantplus) or its negative.
CREATE FUNCTION o_gen_doc_poz_scanate_terminale_mobile(pdatadoc date, ptipdoc text, pnrdoc text, pcantplus boolean)
RETURNS boolean LANGUAGE plpgsql AS $$
DECLARE
    d doc;
    vcod text;
BEGIN
    d := o_doc_sursa(pdatadoc, ptipdoc, pnrdoc);
    IF d.data_stoc IS NOT NULL THEN
        RAISE EXCEPTION 'Documentul % nr. % este operat in stoc.', d.tip_doc, d.nr_doc;
    END IF;
    SELECT s.cod_bare INTO vcod FROM doc_poz_marfa_tm s
     WHERE s.data_doc = d.data_doc AND s.tip_doc = d.tip_doc AND s.nr_doc = d.nr_doc AND s.data_preluare IS NULL
       AND NOT EXISTS (SELECT 1 FROM articol a WHERE a.cod_bare = s.cod_bare)
     LIMIT 1;
    IF FOUND THEN
        RAISE EXCEPTION 'Cod de bare necunoscut: %', coalesce(vcod, '(gol)');
    END IF;
    -- a scan becomes a line once: those taken now are marked in the same statement
    WITH s AS (
        UPDATE doc_poz_marfa_tm s SET data_preluare = clock_timestamp()
         WHERE s.data_doc = d.data_doc AND s.tip_doc = d.tip_doc AND s.nr_doc = d.nr_doc AND s.data_preluare IS NULL
        RETURNING s.cod_bare, s.cant, s.lot, s.data_expirare
    )
    INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, articol, cant, um, proc_tva, lot, data_expirare)
    SELECT d.data_doc, d.tip_doc, d.nr_doc, a.articol,
           CASE WHEN coalesce(pcantplus, true) THEN sum(s.cant) ELSE -sum(s.cant) END,
           a.um, a.proc_tva, s.lot, s.data_expirare
      FROM s
      JOIN LATERAL (SELECT * FROM articol x WHERE x.cod_bare = s.cod_bare ORDER BY x.articol LIMIT 1) a ON true
     GROUP BY a.articol, a.um, a.proc_tva, s.lot, s.data_expirare
     ORDER BY a.articol, s.lot;
    RETURN true;
END
$$;

-- A delivery note or invoice of what is left to deliver of an order, optionally within the
-- stock the source warehouse has, optionally operated in stock at once. plocatie limits it to one
-- delivery point (NULL: all).
CREATE FUNCTION o_gen_doc_din_rest_cmdc(pemitent text, pdatadoc date, ptipdoc text, pnrdoc text, pmonedadoc text,
                                        pdatacmdc date, ptipcmdc text, pnrcmdc text, pinlimitastocului boolean,
                                        pscadestoc boolean, plocatie text) RETURNS text
LANGUAGE plpgsql AS $$
DECLARE
    s doc;
    n record;
    r record;
    vcant numeric;
    vdisp numeric;
    vfolosit numeric;
    vlinii integer := 0;
BEGIN
    s := o_doc_sursa(pdatacmdc, ptipcmdc, pnrcmdc);
    IF s.tip_doc <> 'Cmd_C' THEN
        RAISE EXCEPTION 'Documentul sursa nu este o comanda client.';
    END IF;
    IF s.data_anulare IS NOT NULL THEN
        RAISE EXCEPTION 'Comanda % este anulata.', s.nr_doc;
    END IF;
    IF s.data_inchidere IS NOT NULL THEN
        RAISE EXCEPTION 'Comanda % este inchisa.', s.nr_doc;
    END IF;
    IF ptipdoc NOT IN ('AVZ_C', 'FactCI') THEN
        RAISE EXCEPTION 'Din comanda se genereaza doar avize (AVZ_C) sau facturi (FactCI).';
    END IF;
    SELECT * INTO n FROM o_doc_copie_antet(s, coalesce(pdatadoc, current_date), ptipdoc, pnrdoc, pemitent);
    UPDATE doc SET data_doc_baza = s.data_doc, tip_doc_baza = s.tip_doc, nr_doc_baza = s.nr_doc,
                   moneda = coalesce(nullif(pmonedadoc, ''), moneda),
                   curs = CASE WHEN coalesce(nullif(pmonedadoc, ''), moneda) IS DISTINCT FROM moneda THEN NULL ELSE curs END,
                   partener_punct_lucru = coalesce(nullif(plocatie, ''), partener_punct_lucru),
                   tip_doc_fel = CASE WHEN ptipdoc = 'AVZ_C' THEN 'Urmeaza factura' END
     WHERE data_doc = n.vdata AND tip_doc = n.vtip AND nr_doc = n.vnr;
    CREATE TEMP TABLE IF NOT EXISTS tmp_stoc_folosit (articol text PRIMARY KEY, cant numeric) ON COMMIT DROP;
    DELETE FROM tmp_stoc_folosit;
    FOR r IN SELECT v.*, p.pret, p.um, p.proc_tva, p.com_int, p.detaliu_text, p.proc_discont_emitent,
                    coalesce(a.da_nu_stocabil, false) AS stocabil
               FROM view_cmdc_cant_rest_de_livrat_pl v
               JOIN doc_poz p ON p.data_doc = v.data_cmd AND p.tip_doc = v.tip_cmd AND p.nr_doc = v.nr_cmd
                             AND p.scv = v.scv_min
               LEFT JOIN articol a ON a.articol = v.articol
              WHERE v.data_cmd = s.data_doc AND v.tip_cmd = s.tip_doc AND v.nr_cmd = s.nr_doc
                AND v.cant_rest_de_livrat > 0
                AND (plocatie IS NULL OR v.locatie_livrare = plocatie)
              ORDER BY v.scv_min LOOP
        vcant := r.cant_rest_de_livrat;
        IF coalesce(pinlimitastocului, false) AND r.stocabil THEN
            SELECT coalesce(max(cant), 0) INTO vdisp FROM stoc_curent_ma
             WHERE magazie_sursa = s.magazie_sursa AND articol = r.articol;
            SELECT coalesce(max(cant), 0) INTO vfolosit FROM tmp_stoc_folosit WHERE articol = r.articol;
            vcant := least(vcant, greatest(vdisp - vfolosit, 0));
        END IF;
        CONTINUE WHEN vcant <= 0;
        INSERT INTO tmp_stoc_folosit VALUES (r.articol, vcant)
        ON CONFLICT (articol) DO UPDATE SET cant = tmp_stoc_folosit.cant + excluded.cant;
        INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret, um, proc_tva, proc_discont_emitent,
                             locatie_livrare, com_int, detaliu_text)
        VALUES (n.vdata, n.vtip, n.vnr, r.articol, vcant, r.pret, r.um, r.proc_tva, r.proc_discont_emitent,
                nullif(r.locatie_livrare, ''), r.com_int, r.detaliu_text);
        vlinii := vlinii + 1;
    END LOOP;
    IF vlinii = 0 THEN
        RAISE EXCEPTION 'Comanda % nu mai are cantitati de livrat%.', s.nr_doc,
            CASE WHEN coalesce(pinlimitastocului, false) THEN ' in limita stocului disponibil' ELSE '' END;
    END IF;
    IF coalesce(pscadestoc, false) THEN
        PERFORM o_stoc_scad(n.vdata, n.vtip, n.vnr);
    END IF;
    RETURN n.vnr;
END
$$;

CREATE FUNCTION o_gen_avz_fact_din_rest_livr_cmdc(pemitent text, pdatadoc date, ptipdoc text, INOUT pnrdoc text,
                                                  pmonedadoc text, pdatacmdc date, ptipcmdc text, pnrcmdc text,
                                                  pinlimitastocului boolean, pscadestoc boolean)
LANGUAGE plpgsql AS $$
BEGIN
    pnrdoc := o_gen_doc_din_rest_cmdc(pemitent, pdatadoc, ptipdoc, pnrdoc, pmonedadoc, pdatacmdc, ptipcmdc, pnrcmdc,
                                      pinlimitastocului, pscadestoc, NULL);
END
$$;

-- One delivery note per delivery point of the order's lines.
CREATE FUNCTION o_gen_avz_din_rest_livr_cmdc_locatii(pemitent text, pdatadoc date, ptipdoc text, pdatacmdc date,
                                                     ptipcmdc text, pnrcmdc text, pinlimitastocului boolean,
                                                     pscadestoc boolean) RETURNS boolean
LANGUAGE plpgsql AS $$
DECLARE
    l record;
    vgenerate integer := 0;
BEGIN
    -- locked here too: a lock taken inside the guarded block below goes with a skipped point
    PERFORM 1 FROM doc WHERE data_doc = pdatacmdc AND tip_doc = ptipcmdc AND nr_doc = pnrcmdc FOR UPDATE;
    FOR l IN SELECT DISTINCT locatie_livrare FROM view_cmdc_cant_rest_de_livrat_pl
              WHERE data_cmd = pdatacmdc AND tip_cmd = ptipcmdc AND nr_cmd = pnrcmdc AND cant_rest_de_livrat > 0
              ORDER BY locatie_livrare LOOP
        BEGIN
            PERFORM o_gen_doc_din_rest_cmdc(pemitent, pdatadoc, coalesce(nullif(ptipdoc, ''), 'AVZ_C'), NULL, NULL,
                                            pdatacmdc, ptipcmdc, pnrcmdc, pinlimitastocului, pscadestoc,
                                            l.locatie_livrare);
            vgenerate := vgenerate + 1;
        EXCEPTION WHEN raise_exception THEN
            -- a delivery point with nothing in stock is skipped; a real error stops everything
            IF NOT (SQLERRM LIKE '%nu mai are cantitati de livrat%') THEN
                RAISE;
            END IF;
        END;
    END LOOP;
    IF vgenerate = 0 THEN
        RAISE EXCEPTION 'Comanda % nu mai are cantitati de livrat.', pnrcmdc;
    END IF;
    RETURN true;
END
$$;

-- Invoice lines from delivery notes: cumulated per article and price, or one per note line.
CREATE FUNCTION o_gen_fact_linii_din_avize(pdata date, ptip text, pnr text, pcumulat boolean) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    IF pcumulat THEN
        INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, um, proc_tva, proc_discont_emitent)
        SELECT pdata, ptip, pnr, row_number() OVER (ORDER BY min(p.data_doc), min(p.scv), p.articol),
               p.articol, sum(p.cant), p.pret, min(p.um), p.proc_tva, p.proc_discont_emitent
          FROM tmp_avize_de_facturat t
          JOIN doc_poz p ON p.data_doc = t.data_doc AND p.tip_doc = t.tip_doc AND p.nr_doc = t.nr_doc
         GROUP BY p.articol, p.pret, p.proc_tva, p.proc_discont_emitent
        HAVING sum(p.cant) <> 0;
    ELSE
        INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, um, proc_tva, proc_discont_emitent,
                             detaliu_text, com_int, locatie_livrare)
        SELECT pdata, ptip, pnr, row_number() OVER (ORDER BY p.data_doc, p.nr_doc, p.scv),
               p.articol, p.cant, p.pret, p.um, p.proc_tva, p.proc_discont_emitent,
               left(coalesce(p.detaliu_text || ' ', '') || 'Aviz ' || p.nr_doc, 1000), p.com_int, p.locatie_livrare
          FROM tmp_avize_de_facturat t
          JOIN doc_poz p ON p.data_doc = t.data_doc AND p.tip_doc = t.tip_doc AND p.nr_doc = t.nr_doc;
    END IF;
    INSERT INTO doc_creare (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, data_doc, tip_doc, nr_doc)
    SELECT t.data_doc, t.tip_doc, t.nr_doc, pdata, ptip, pnr FROM tmp_avize_de_facturat t;
END
$$;

-- Invoice from the delivery notes in tmp_avize_de_facturat (all of one partner), as a copy of
-- the first note's header. Returns the new number.
CREATE FUNCTION o_gen_fact_din_avize(pemitent text, pdatafact date, ptipfact text, pnrfact text, pmoneda text,
                                     pcumulat boolean) RETURNS text
LANGUAGE plpgsql AS $$
DECLARE
    s doc;
    n record;
    vparteneri integer;
    vnr text;
BEGIN
    -- the notes are locked (in key order), then checked: a note is invoiced once
    PERFORM 1 FROM tmp_avize_de_facturat t
      JOIN doc d ON d.data_doc = t.data_doc AND d.tip_doc = t.tip_doc AND d.nr_doc = t.nr_doc
     ORDER BY d.data_doc, d.tip_doc, d.nr_doc
       FOR UPDATE OF d;
    SELECT t.nr_doc INTO vnr FROM tmp_avize_de_facturat t
      JOIN doc_creare f ON f.data_doc_sursa = t.data_doc AND f.tip_doc_sursa = t.tip_doc AND f.nr_doc_sursa = t.nr_doc
                       AND f.tip_doc IN ('FactCI', 'FactCE')
     ORDER BY t.data_doc, t.nr_doc LIMIT 1;
    IF FOUND THEN
        RAISE EXCEPTION 'Avizul % a fost deja facturat.', vnr;
    END IF;
    -- the list may have been read before another user deleted or cancelled a note
    SELECT t.nr_doc INTO vnr FROM tmp_avize_de_facturat t
     WHERE NOT EXISTS (SELECT 1 FROM doc d WHERE d.data_doc = t.data_doc AND d.tip_doc = t.tip_doc AND d.nr_doc = t.nr_doc)
     ORDER BY t.data_doc, t.nr_doc LIMIT 1;
    IF FOUND THEN
        RAISE EXCEPTION 'Avizul % nu mai exista.', vnr;
    END IF;
    SELECT d.nr_doc INTO vnr FROM tmp_avize_de_facturat t
      JOIN doc d ON d.data_doc = t.data_doc AND d.tip_doc = t.tip_doc AND d.nr_doc = t.nr_doc
     WHERE d.data_anulare IS NOT NULL
     ORDER BY d.data_doc, d.nr_doc LIMIT 1;
    IF FOUND THEN
        RAISE EXCEPTION 'Avizul % este anulat.', vnr;
    END IF;
    SELECT count(DISTINCT d.partener) INTO vparteneri
      FROM tmp_avize_de_facturat t JOIN doc d ON d.data_doc = t.data_doc AND d.tip_doc = t.tip_doc AND d.nr_doc = t.nr_doc;
    IF NOT EXISTS (SELECT 1 FROM tmp_avize_de_facturat) THEN
        RAISE EXCEPTION 'Nu exista avize de facturat.';
    END IF;
    IF vparteneri > 1 THEN
        RAISE EXCEPTION 'Avizele selectate sunt ale mai multor parteneri.';
    END IF;
    -- the lines keep their notes' prices: notes in different currencies would be added up as one
    IF (SELECT count(DISTINCT coalesce(nullif(d.moneda, ''), 'Lei')) FROM tmp_avize_de_facturat t
          JOIN doc d ON d.data_doc = t.data_doc AND d.tip_doc = t.tip_doc AND d.nr_doc = t.nr_doc) > 1 THEN
        RAISE EXCEPTION 'Avizele selectate au monede diferite.';
    END IF;
    SELECT d.* INTO s FROM tmp_avize_de_facturat t
      JOIN doc d ON d.data_doc = t.data_doc AND d.tip_doc = t.tip_doc AND d.nr_doc = t.nr_doc
     ORDER BY d.data_doc, d.nr_doc LIMIT 1;
    SELECT * INTO n FROM o_doc_copie_antet(s, coalesce(pdatafact, current_date), coalesce(nullif(ptipfact, ''), 'FactCI'),
                                           pnrfact, pemitent);
    -- the header's origin is the list of notes, recorded below
    DELETE FROM doc_creare WHERE data_doc_sursa = s.data_doc AND tip_doc_sursa = s.tip_doc AND nr_doc_sursa = s.nr_doc
                             AND data_doc = n.vdata AND tip_doc = n.vtip AND nr_doc = n.vnr;
    UPDATE doc SET moneda = coalesce(nullif(pmoneda, ''), moneda), magazie_dest = NULL, gr_doc = NULL,
                   tip_doc_fel = NULL, data_stoc = NULL
     WHERE data_doc = n.vdata AND tip_doc = n.vtip AND nr_doc = n.vnr;
    PERFORM o_gen_fact_linii_din_avize(n.vdata, n.vtip, n.vnr, pcumulat);
    RETURN n.vnr;
END
$$;

-- The uninvoiced delivery notes made from an order.
CREATE FUNCTION o_gen_fact_din_avizele_cmdc(pemitent text, pdatacmdc date, ptipcmdc text, pnrcmdc text,
                                            pmodgenerare text, pdatafact date, ptipfact text, pmonedafact text,
                                            pdataavzc date, ptipavzc text, pnravzc text, OUT pnrfact text)
LANGUAGE plpgsql AS $$
BEGIN
    -- the order locked first: a second invoicing of its notes waits, then finds them invoiced
    PERFORM 1 FROM doc WHERE data_doc = pdatacmdc AND tip_doc = ptipcmdc AND nr_doc = pnrcmdc FOR UPDATE;
    CREATE TEMP TABLE IF NOT EXISTS tmp_avize_de_facturat (data_doc date, tip_doc text, nr_doc text) ON COMMIT DROP;
    DELETE FROM tmp_avize_de_facturat;
    INSERT INTO tmp_avize_de_facturat
    SELECT l.data_doc, l.tip_doc, l.nr_doc
      FROM view_cmdc_livrari l JOIN doc d ON d.data_doc = l.data_doc AND d.tip_doc = l.tip_doc AND d.nr_doc = l.nr_doc
     WHERE l.data_cmd = pdatacmdc AND l.tip_cmd = ptipcmdc AND l.nr_cmd = pnrcmdc AND l.tip_doc = 'AVZ_C'
       AND d.data_anulare IS NULL
       AND (pnravzc IS NULL OR pnravzc = '' OR (l.data_doc = pdataavzc AND l.tip_doc = ptipavzc AND l.nr_doc = pnravzc))
       AND NOT EXISTS (SELECT 1 FROM doc_creare f WHERE f.data_doc_sursa = l.data_doc AND f.tip_doc_sursa = l.tip_doc
                         AND f.nr_doc_sursa = l.nr_doc AND f.tip_doc IN ('FactCI', 'FactCE'));
    IF NOT EXISTS (SELECT 1 FROM tmp_avize_de_facturat) THEN
        RAISE EXCEPTION 'Comanda % nu are avize nefacturate.', pnrcmdc;
    END IF;
    pnrfact := o_gen_fact_din_avize(pemitent, pdatafact, ptipfact, NULL, pmonedafact,
                                    coalesce(pmodgenerare, '') <> 'Necumulat');
END
$$;

-- Invoice from the notes ticked in the session's list of one partner's uninvoiced notes.
CREATE FUNCTION o_generare_factc_din_avzc(pemitent text, pdatafactc date, ptipfactc text, pnrfactc text,
                                          pcumulat boolean) RETURNS text
LANGUAGE plpgsql AS $$
BEGIN
    IF to_regclass('pg_temp.temp_avize_nefacturate') IS NULL THEN
        RAISE EXCEPTION 'Lista avizelor nefacturate nu exista in aceasta sesiune.';
    END IF;
    CREATE TEMP TABLE IF NOT EXISTS tmp_avize_de_facturat (data_doc date, tip_doc text, nr_doc text) ON COMMIT DROP;
    DELETE FROM tmp_avize_de_facturat;
    EXECUTE 'INSERT INTO tmp_avize_de_facturat SELECT data_doc, tip_doc, nr_doc FROM pg_temp.temp_avize_nefacturate
              WHERE selectat';
    IF NOT EXISTS (SELECT 1 FROM tmp_avize_de_facturat) THEN
        RAISE EXCEPTION 'Nu ati selectat niciun aviz.';
    END IF;
    RETURN o_gen_fact_din_avize(pemitent, pdatafactc, ptipfactc, pnrfactc, NULL, pcumulat);
END
$$;

CREATE FUNCTION o_generare_factc_din_avzc_cumulat(pemitent text, INOUT pdatafactc date, INOUT ptipfactc text,
                                                  INOUT pnrfactc text)
LANGUAGE plpgsql AS $$
BEGIN
    pdatafactc := coalesce(pdatafactc, current_date);
    ptipfactc := coalesce(nullif(ptipfactc, ''), 'FactCI');
    pnrfactc := o_generare_factc_din_avzc(pemitent, pdatafactc, ptipfactc, pnrfactc, true);
END
$$;

CREATE FUNCTION o_generare_factc_din_avzc_necumulat(pemitent text, INOUT pdatafactc date, INOUT ptipfactc text,
                                                    INOUT pnrfactc text)
LANGUAGE plpgsql AS $$
BEGIN
    pdatafactc := coalesce(pdatafactc, current_date);
    ptipfactc := coalesce(nullif(ptipfactc, ''), 'FactCI');
    pnrfactc := o_generare_factc_din_avzc(pemitent, pdatafactc, ptipfactc, pnrfactc, false);
END
$$;
