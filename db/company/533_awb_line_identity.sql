-- The lines an AWB is prepared for are known by what they were, not by their number alone: a
-- line deleted and a new one added takes the same number (the next free one), and an AWB
-- recorded by number would then mark goods the courier was never told of.
--
-- A pinned line in a document list: {"scv":"3","art":"A-1","cant":"5","semn":"<md5>"}, where
-- "semn" stands for everything the shipment's weight and cash on delivery were computed from.
-- Lists written before lines were pinned this way ({"scv":"3"}, {"scv":"3","art":".."}) are read
-- as far as they go: by number, or by number and article.

-- What a line is, as far as a shipment of it goes: article, quantity, price, discount, VAT.
CREATE OR REPLACE FUNCTION o_awb_linie_semn(l doc_poz) RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT md5(format('%L|%L|%L|%L|%L', l.articol, l.cant, l.pret, l.proc_discont_emitent, l.proc_tva))
$$;

-- Whether a line is still the one a pinned element describes.
CREATE OR REPLACE FUNCTION o_awb_linie_ca_anuntata(l doc_poz, e json) RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN e->>'semn' IS NOT NULL THEN o_awb_linie_semn(l) = e->>'semn'
                WHEN e->>'art' IS NOT NULL THEN l.articol = e->>'art'
                ELSE true END
$$;

-- "A-1 x 5"
CREATE OR REPLACE FUNCTION o_awb_linie_text(part text, pcant text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT coalesce(part, '?') || ' x ' || coalesce(pcant, '?')
$$;

-- The listed documents with the lines an AWB would take pinned in the list: a document named
-- without lines gets the lines still without AWB; a line named by its number alone gets what it
-- is now. What the courier is told (weight, cash on delivery) is then computed for exactly the
-- lines that are recorded, and a line changed meanwhile is told apart from the one pinned. A
-- document that has no line at all is pinned to none ("secvente": []): named whole it would take
-- any line added before the AWB is recorded, goods the courier was never told of. A document
-- whose lines all travel with AWBs stays named whole, so that o_awb_multi_doc_get_info_curier
-- refuses it.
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

-- Each pinned line of a list with what it is now (no line: deleted), and why it is not (or no
-- longer) the one the courier was told of (null when it is). pawb: an AWB the line may carry,
-- its own recording's.
CREATE OR REPLACE FUNCTION o_awb_linii_anuntate(pjson text, pawb text DEFAULT NULL)
RETURNS TABLE (ord bigint, poz bigint, tip_doc varchar(7), nr_doc varchar(15), scv text, exista boolean,
               ca_anuntata boolean, awb text, diferenta text)
LANGUAGE sql STABLE AS $$
    SELECT x.ord, x.poz, x.tip_doc, x.nr_doc, x.scv, x.exista, x.ca_anuntata, x.awb,
           CASE
               WHEN NOT x.exista THEN format('pozitia %s (%s) a fost stearsa', x.scv, x.anuntat)
               WHEN x.awb IS NOT NULL AND x.awb IS DISTINCT FROM pawb THEN
                   format('pozitia %s (%s) are AWB-ul %s%s', x.scv, x.acum, x.awb,
                          coalesce(' (' || x.firma_curier || ')', ' (scris de mana)'))
               WHEN NOT x.ca_anuntata AND x.anuntat = x.acum THEN
                   format('pozitia %s (%s) are alt pret, discount sau TVA', x.scv, x.acum)
               WHEN NOT x.ca_anuntata THEN format('pozitia %s era %s, acum este %s', x.scv, x.anuntat, x.acum)
           END
      FROM (SELECT d.ord, s.o AS poz, d.tip_doc, d.nr_doc, s.e->>'scv' AS scv,
                   o_awb_linie_text(coalesce(s.e->>'art', dp.articol),
                                    coalesce(s.e->>'cant', trim_scale(dp.cant)::text)) AS anuntat,
                   dp.scv IS NOT NULL AS exista,
                   dp.scv IS NOT NULL AND o_awb_linie_ca_anuntata(dp, s.e) AS ca_anuntata,
                   o_awb_linie_text(dp.articol, trim_scale(dp.cant)::text) AS acum,
                   dp.awb, dp.firma_curier
              FROM o_awb_docs_din_json(pjson) d
              CROSS JOIN LATERAL json_array_elements(CASE WHEN json_typeof(d.secvente) = 'array' THEN d.secvente
                                                          ELSE '[]'::json END) WITH ORDINALITY AS s(e, o)
              LEFT JOIN doc_poz dp ON dp.data_doc = d.data_doc AND dp.tip_doc = d.tip_doc
                                  AND dp.nr_doc = d.nr_doc AND dp.scv::text = s.e->>'scv') x
$$;

-- The pinned lines that changed or went since they were pinned, one sentence per document;
-- empty when none did. (A line that has an AWB now is said by o_awb_linii_luate.)
CREATE OR REPLACE FUNCTION o_awb_linii_schimbate(pjson text) RETURNS text
LANGUAGE sql STABLE AS $$
    WITH d AS (SELECT ord, tip_doc, nr_doc, string_agg(diferenta, '; ' ORDER BY poz) AS ce
                 FROM o_awb_linii_anuntate(pjson)
                WHERE NOT exista OR NOT ca_anuntata
                GROUP BY ord, tip_doc, nr_doc)
    SELECT coalesce(string_agg(format('Documentul %s nr. %s: %s.', tip_doc, nr_doc, ce), E'\n' ORDER BY ord), '')
      FROM d
$$;

-- After an AWB's recording: the pinned lines that do not carry it, and why, one sentence per
-- document; empty when every pinned line does.
CREATE OR REPLACE FUNCTION o_awb_linii_fara_awb(pjson text, pawb text) RETURNS text
LANGUAGE sql STABLE AS $$
    WITH d AS (SELECT ord, tip_doc, nr_doc,
                      string_agg(coalesce(diferenta, format('pozitia %s', scv)), '; ' ORDER BY poz) AS ce
                 FROM o_awb_linii_anuntate(pjson, pawb)
                WHERE awb IS DISTINCT FROM pawb
                GROUP BY ord, tip_doc, nr_doc)
    SELECT coalesce(string_agg(format('Documentul %s nr. %s: %s.', tip_doc, nr_doc, ce), E'\n' ORDER BY ord), '')
      FROM d
$$;

-- Records one AWB for the documents of the list: its awb row, its parcels, and the AWB on the
-- document lines. A document that pins its lines gets the AWB on those of them still as pinned
-- and without an AWB (a line deleted, changed, or given an AWB by hand meanwhile keeps what it
-- has); when none is, it keeps what it has and the others are recorded all the same
-- (o_awb_linii_fara_awb tells the user which lines did not get it): one document changed during
-- the call does not keep the AWB off the goods of the others. A document pinned to no line gets
-- its awb row and no line. A document named whole whose lines all travel with other AWBs is
-- refused; so is an AWB none of whose documents is left as the courier was told (naming the
-- document whose lines all went with other AWBs, when one did).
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
