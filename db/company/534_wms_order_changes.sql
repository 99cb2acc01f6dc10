-- What the outside warehouse has of a document: the lines of every order it accepted, as they were
-- sent. A document whose lines change after its orders were recorded then sends only what the
-- warehouse does not have yet, under an order of its own ("...(L2)", "...(R2)"), and says what
-- differs from what was sent; nothing the warehouse has is sent again.
--
-- doc_stoc_extern.linii_cunoscute: the first order was recorded with its lines. A row recorded
-- before the lines were kept has none, and the lines the warehouse has are not known for it.

ALTER TABLE doc_stoc_extern ADD COLUMN IF NOT EXISTS linii_cunoscute boolean NOT NULL DEFAULT false;

CREATE TABLE IF NOT EXISTS doc_stoc_extern_comanda (
    data_doc date NOT NULL,
    tip_doc  varchar(7) NOT NULL,
    nr_doc   varchar(15) NOT NULL,
    id_erp   text NOT NULL,             -- the order's IdDocumentERP
    parte    text NOT NULL CHECK (parte IN ('livrare', 'retur')),
    linii    jsonb NOT NULL,            -- its "Linii" as sent
    creat    timestamp NOT NULL DEFAULT clock_timestamp(),
    PRIMARY KEY (data_doc, tip_doc, nr_doc, id_erp),
    FOREIGN KEY (data_doc, tip_doc, nr_doc) REFERENCES doc_stoc_extern ON UPDATE CASCADE ON DELETE CASCADE
);

-- "pozitia 3: 5 buc SB Surub (lot L1)" for a line of an order body.
CREATE OR REPLACE FUNCTION o_wms_crosspoint_linie_text(plinie jsonb) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT format('pozitia %s: %s %s %s', plinie->>'NrLinie', trim_scale((plinie->>'Cantitate')::numeric), plinie->>'UM',
                  plinie->>'CodProdus')
           || coalesce(' (lot ' || nullif(plinie->>'Lot', '') || ')', '')
$$;

-- One half (livrare / retur) of what the document needs now against what the warehouse has of
-- it. A line is the warehouse's when a recorded order of the same half holds its number with its
-- article: one with a number and article not recorded is new and goes; one recorded that is now
-- different (quantity, unit, lot, expiry) or gone is not sent again, only told. A line the
-- warehouse has that the half no longer holds is told as no longer to deliver (or to return): it
-- may have been deleted, or moved to the other half, where it is new (a line now coming back that
-- left in the delivery), and "no longer in the document" would then be false.
--   pcorp:     the body of the new lines ('' when none), under the next order id of the half
--   pnoi:      the new lines, one sentence each
--   pschimbat: the lines the warehouse has that differ now, one sentence each
--   pcomenzi:  how many orders of the half are recorded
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

-- What the document needs the warehouse to get now.
--   Not recorded: its delivery and return bodies, whole (plinii_cunoscute true, pinregistrat false).
--   Recorded with its lines: per half, the lines the warehouse does not have, and what differs.
--   Recorded before lines were kept (plinii_cunoscute false): the bodies whole; the caller sends
--   only the return the recorded delivery left.
CREATE OR REPLACE FUNCTION o_wms_crosspoint_de_trimis(pdatadoc date, ptipdoc text, pnrdoc text,
                                                      OUT pinregistrat boolean, OUT plinii_cunoscute boolean,
                                                      OUT pjsonliv text, OUT pjsonret text,
                                                      OUT pnoiliv text, OUT pnoiret text,
                                                      OUT pschimbat text)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    b   record;
    liv record;
    ret record;
BEGIN
    SELECT true, e.linii_cunoscute INTO pinregistrat, plinii_cunoscute FROM doc_stoc_extern e
     WHERE e.data_doc = pdatadoc AND e.tip_doc = ptipdoc AND e.nr_doc = pnrdoc;
    pinregistrat := coalesce(pinregistrat, false);
    plinii_cunoscute := coalesce(plinii_cunoscute, true);
    SELECT * INTO b FROM o_wms_crosspoint_post_livrare(pdatadoc, ptipdoc, pnrdoc);
    pjsonliv := b.pjsonliv;
    pjsonret := b.pjsonret;
    pnoiliv := '';
    pnoiret := '';
    pschimbat := '';
    IF NOT pinregistrat OR NOT plinii_cunoscute THEN
        RETURN;
    END IF;
    SELECT * INTO liv FROM o_wms_crosspoint_parte_de_trimis(pdatadoc, ptipdoc, pnrdoc, 'livrare', b.pjsonliv);
    SELECT * INTO ret FROM o_wms_crosspoint_parte_de_trimis(pdatadoc, ptipdoc, pnrdoc, 'retur', b.pjsonret);
    pjsonliv := liv.pcorp;
    pjsonret := ret.pcorp;
    pnoiliv := liv.pnoi;
    pnoiret := ret.pnoi;
    pschimbat := concat_ws(E'\n', nullif(liv.pschimbat, ''), nullif(ret.pschimbat, ''));
END;
$$;
