-- Mends to the pinning of AWB lines and to the warehouse's follow-up orders.

-- The listed documents with the lines an AWB would take pinned in the list (see 533). A document
-- that has no line at all is pinned to none ("secvente": []): named whole it would take any line
-- added before the AWB is recorded, goods the courier was never told of. A document whose lines
-- all travel with AWBs stays named whole, so that o_awb_multi_doc_get_info_curier refuses it.
CREATE OR REPLACE FUNCTION o_awb_docs_fixeaza_linii(pjson text) RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT coalesce(json_agg(json_build_object(
               'dataDoc', d.data_doc, 'tipDoc', d.tip_doc, 'nrDoc', d.nr_doc,
               'secvente', CASE WHEN d.secvente IS NOT NULL AND json_typeof(d.secvente) = 'array' THEN
                                    (SELECT coalesce(json_agg(CASE WHEN s.e->>'semn' IS NOT NULL OR dp.scv IS NULL
                                                                   THEN s.e
                                                                   ELSE json_build_object(
                                                                       'scv', dp.scv::text, 'art', dp.articol,
                                                                       'cant', trim_scale(dp.cant)::text,
                                                                       'semn', o_awb_linie_semn(dp)) END
                                                              ORDER BY s.o), '[]'::json)
                                       FROM json_array_elements(d.secvente) WITH ORDINALITY AS s(e, o)
                                       LEFT JOIN doc_poz dp
                                              ON dp.data_doc = d.data_doc AND dp.tip_doc = d.tip_doc
                                             AND dp.nr_doc = d.nr_doc AND dp.scv::text = s.e->>'scv'
                                             AND (s.e->>'art' IS NULL OR dp.articol = s.e->>'art'))
                                ELSE coalesce(
                                         (SELECT json_agg(json_build_object(
                                                     'scv', dp.scv::text, 'art', dp.articol,
                                                     'cant', trim_scale(dp.cant)::text, 'semn', o_awb_linie_semn(dp))
                                                 ORDER BY dp.scv)
                                            FROM doc_poz dp
                                           WHERE dp.data_doc = d.data_doc AND dp.tip_doc = d.tip_doc
                                             AND dp.nr_doc = d.nr_doc AND dp.awb IS NULL),
                                         CASE WHEN NOT EXISTS (SELECT 1 FROM doc_poz dp
                                                                WHERE dp.data_doc = d.data_doc AND dp.tip_doc = d.tip_doc
                                                                  AND dp.nr_doc = d.nr_doc)
                                              THEN '[]'::json END) END)
               ORDER BY d.ord)::text, '[]')
      FROM o_awb_docs_din_json(pjson) d
$$;

-- Records one AWB for the documents of the list (see 533). A document that pins its lines gets the
-- AWB on those of them still as pinned and without an AWB; when none is, it keeps what it has and
-- the others are recorded all the same (o_awb_linii_fara_awb tells the user which lines did not get
-- it): one document changed during the call does not keep the AWB off the goods of the others. A
-- document pinned to no line gets its awb row and no line. A document named whole whose lines all
-- travel with other AWBs is refused; so is an AWB none of whose documents is left as the courier
-- was told (naming the document whose lines all went with other AWBs, when one did).
CREATE OR REPLACE FUNCTION o_awb_inregistreaza(pjsondocs text, pawb text, pfirmacurier text,
    ptipfluxawb text, ptipawb text, plocemitereawb text, pcolete text[])
RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    r record;
    m record;
    n integer := 0;
    vdocs integer := 0;
    vfixat boolean;
    vluat record; -- the first pinned document whose lines all went with other AWBs
BEGIN
    IF pawb IS NULL OR btrim(pawb) = '' THEN
        RAISE EXCEPTION 'Numarul AWB lipseste.';
    END IF;
    IF pfirmacurier IS NULL OR btrim(pfirmacurier) = '' THEN
        RAISE EXCEPTION 'Firma de curierat lipseste (AWB %).', pawb;
    END IF;
    FOR r IN SELECT * FROM o_awb_docs_din_json(pjsondocs) ORDER BY ord LOOP
        vdocs := vdocs + 1;
        vfixat := r.secvente IS NOT NULL AND json_typeof(r.secvente) = 'array';
        IF vfixat THEN
            UPDATE doc_poz dp SET awb = pawb, firma_curier = pfirmacurier
              FROM json_array_elements(r.secvente) AS s(e)
             WHERE dp.data_doc = r.data_doc AND dp.tip_doc = r.tip_doc AND dp.nr_doc = r.nr_doc
               AND dp.scv::text = s.e->>'scv' AND dp.awb IS NULL
               AND o_awb_linie_ca_anuntata(dp, s.e);
        ELSE
            UPDATE doc_poz dp SET awb = pawb, firma_curier = pfirmacurier
             WHERE dp.data_doc = r.data_doc AND dp.tip_doc = r.tip_doc AND dp.nr_doc = r.nr_doc
               AND dp.awb IS NULL;
        END IF;
        SELECT bool_or(dp.awb = pawb AND dp.firma_curier = pfirmacurier) AS acelasi,
               bool_and(dp.awb IS NOT NULL) AS toate_luate, count(*) AS linii INTO m
          FROM doc_poz dp
         WHERE dp.data_doc = r.data_doc AND dp.tip_doc = r.tip_doc AND dp.nr_doc = r.nr_doc
           AND (NOT vfixat OR dp.scv::text IN (SELECT s->>'scv' FROM json_array_elements(r.secvente) s));
        IF m.linii > 0 AND NOT m.acelasi AND m.toate_luate THEN
            IF NOT vfixat THEN
                RAISE EXCEPTION 'Documentul % nr. % are deja AWB pe toate pozitiile; AWB % nu s-a inregistrat.',
                    r.tip_doc, r.nr_doc, pawb;
            END IF;
            IF vluat IS NULL THEN
                vluat := r;
            END IF;
        END IF;
        -- a document none of whose pinned lines is left as the courier was told gets no awb row
        CONTINUE WHEN vfixat AND json_array_length(r.secvente) > 0 AND NOT coalesce(m.acelasi, false);
        n := n + 1;
        INSERT INTO awb (awb, firma_curier, data_doc, tip_doc, nr_doc, data_awb, tip_flux_awb, tip_awb,
                         loc_emitere_awb)
        VALUES (pawb, pfirmacurier, r.data_doc, r.tip_doc, r.nr_doc, current_date, ptipfluxawb, ptipawb,
                plocemitereawb)
        ON CONFLICT (awb, firma_curier, data_doc, tip_doc, nr_doc) DO UPDATE
            SET tip_flux_awb = EXCLUDED.tip_flux_awb, tip_awb = EXCLUDED.tip_awb,
                loc_emitere_awb = EXCLUDED.loc_emitere_awb;
    END LOOP;
    IF vdocs = 0 THEN
        RAISE EXCEPTION 'Lista de documente pentru AWB % este goala.', pawb;
    END IF;
    IF n = 0 AND vluat IS NOT NULL THEN
        RAISE EXCEPTION 'Documentul % nr. % are deja AWB pe toate pozitiile; AWB % nu s-a inregistrat.',
            vluat.tip_doc, vluat.nr_doc, pawb;
    END IF;
    IF n = 0 THEN
        RAISE EXCEPTION 'AWB % nu s-a inregistrat: nicio pozitie pentru care a fost emis nu a ramas cum a fost trimisa curierului.%',
            pawb, E'\n' || o_awb_linii_fara_awb(pjsondocs, pawb);
    END IF;
    INSERT INTO awb_colete (awb, firma_curier, nr_colet)
    SELECT pawb, pfirmacurier, c FROM unnest(pcolete) AS c
     WHERE c IS NOT NULL AND c <> ''
    ON CONFLICT DO NOTHING;
END
$$;

-- One half of what the document needs now against what the warehouse has of it (see 534). A line
-- the warehouse has that the half no longer holds is told as no longer to deliver (or to return):
-- it may have been deleted, or moved to the other half, where it is new (a line now coming back
-- that left in the delivery), and "no longer in the document" would then be false.
CREATE OR REPLACE FUNCTION o_wms_crosspoint_parte_de_trimis(pdatadoc date, ptipdoc text, pnrdoc text, pparte text,
                                                            pcorp_doc text, OUT pcorp text, OUT pnoi text,
                                                            OUT pschimbat text, OUT pcomenzi integer)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    vcorp   jsonb := CASE WHEN coalesce(pcorp_doc, '') = '' THEN NULL ELSE pcorp_doc::jsonb END;
    vlitera text := CASE pparte WHEN 'livrare' THEN 'L' ELSE 'R' END;
    vnoi    jsonb;
BEGIN
    SELECT count(*) INTO pcomenzi FROM doc_stoc_extern_comanda c
     WHERE c.data_doc = pdatadoc AND c.tip_doc = ptipdoc AND c.nr_doc = pnrdoc AND c.parte = pparte;

    WITH acum AS (SELECT l FROM jsonb_array_elements(coalesce(vcorp->'Linii', '[]')) l),
    trimise AS (SELECT c.id_erp, l FROM doc_stoc_extern_comanda c, jsonb_array_elements(c.linii) l
                 WHERE c.data_doc = pdatadoc AND c.tip_doc = ptipdoc AND c.nr_doc = pnrdoc AND c.parte = pparte)
    SELECT (SELECT jsonb_agg(a.l ORDER BY (a.l->>'NrLinie')::int) FROM acum a
             WHERE NOT EXISTS (SELECT 1 FROM trimise t WHERE t.l->>'NrLinie' = a.l->>'NrLinie'
                                                         AND t.l->>'CodProdus' = a.l->>'CodProdus')),
           (SELECT string_agg(x.t, E'\n' ORDER BY x.nr) FROM (
                -- sent, and now different or gone
                SELECT (t.l->>'NrLinie')::int AS nr,
                       format('%s, trimisa in comanda %s, %s', o_wms_crosspoint_linie_text(t.l), t.id_erp,
                              coalesce((SELECT 'este acum ' || substr(o_wms_crosspoint_linie_text(a.l),
                                                                      strpos(o_wms_crosspoint_linie_text(a.l), ': ') + 2)
                                          FROM acum a WHERE a.l->>'NrLinie' = t.l->>'NrLinie'
                                                        AND a.l->>'CodProdus' = t.l->>'CodProdus' LIMIT 1),
                                       CASE pparte WHEN 'livrare' THEN 'nu mai este de livrat'
                                                   ELSE 'nu mai este de returnat' END)) AS t
                  FROM trimise t
                 WHERE NOT EXISTS (SELECT 1 FROM acum a WHERE a.l = t.l)) x)
      INTO vnoi, pschimbat;

    pschimbat := coalesce(pschimbat, '');
    pnoi := coalesce((SELECT string_agg(o_wms_crosspoint_linie_text(l), E'\n' ORDER BY (l->>'NrLinie')::int)
                        FROM jsonb_array_elements(coalesce(vnoi, '[]')) l), '');
    pcorp := '';
    IF vnoi IS NOT NULL THEN
        vcorp := jsonb_set(vcorp, '{Linii}', vnoi);
        IF pcomenzi > 0 THEN
            vcorp := jsonb_set(vcorp, '{IdDocumentERP}',
                               to_jsonb(regexp_replace(vcorp->>'IdDocumentERP', '\(' || vlitera || '\)$',
                                                       '(' || vlitera || (pcomenzi + 1) || ')')));
        END IF;
        pcorp := vcorp::text;
    END IF;
END;
$$;
