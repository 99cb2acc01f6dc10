-- Views over the documents: what an order still has to deliver, the documents linked to a
-- document, the order's state.

-- Documents (delivery notes, invoices) made from each client order: through doc_creare or by
-- naming the order as their base document. Cancelled documents are included.
CREATE VIEW view_cmdc_livrari AS
    SELECT dc.data_doc_sursa AS data_cmd, dc.tip_doc_sursa AS tip_cmd, dc.nr_doc_sursa AS nr_cmd,
           dc.data_doc, dc.tip_doc, dc.nr_doc
      FROM doc_creare dc
     WHERE dc.tip_doc_sursa = 'Cmd_C' AND dc.tip_doc IN ('AVZ_C', 'FactCI')
    UNION
    SELECT d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza, d.data_doc, d.tip_doc, d.nr_doc
      FROM doc d
     WHERE d.tip_doc_baza = 'Cmd_C' AND d.tip_doc IN ('AVZ_C', 'FactCI');

-- What is left to deliver of an order, per article and delivery point; the group answers to its
-- first line (scv_min). Deliveries count from documents that are not cancelled.
CREATE VIEW view_cmdc_cant_rest_de_livrat_pl AS
    WITH cmd AS (
        SELECT p.data_doc AS data_cmd, p.tip_doc AS tip_cmd, p.nr_doc AS nr_cmd, p.articol,
               coalesce(p.locatie_livrare, '') AS locatie_livrare, min(p.scv) AS scv_min, sum(p.cant) AS cant_cmd
          FROM doc_poz p
         WHERE p.tip_doc = 'Cmd_C'
         GROUP BY p.data_doc, p.tip_doc, p.nr_doc, p.articol, coalesce(p.locatie_livrare, '')
    ), livrat AS (
        SELECT l.data_cmd, l.tip_cmd, l.nr_cmd, p.articol, coalesce(p.locatie_livrare, '') AS locatie_livrare,
               sum(p.cant) AS cant_livrata
          FROM view_cmdc_livrari l
          JOIN doc d ON d.data_doc = l.data_doc AND d.tip_doc = l.tip_doc AND d.nr_doc = l.nr_doc
          JOIN doc_poz p ON p.data_doc = l.data_doc AND p.tip_doc = l.tip_doc AND p.nr_doc = l.nr_doc
         WHERE d.data_anulare IS NULL
         GROUP BY l.data_cmd, l.tip_cmd, l.nr_cmd, p.articol, coalesce(p.locatie_livrare, '')
    )
    SELECT c.data_cmd, c.tip_cmd, c.nr_cmd, c.scv_min, c.articol, c.locatie_livrare, c.cant_cmd,
           coalesce(l.cant_livrata, 0) AS cant_livrata,
           c.cant_cmd - coalesce(l.cant_livrata, 0) AS cant_rest_de_livrat
      FROM cmd c
      LEFT JOIN livrat l ON l.data_cmd = c.data_cmd AND l.tip_cmd = c.tip_cmd AND l.nr_cmd = c.nr_cmd
                        AND l.articol = c.articol AND l.locatie_livrare = c.locatie_livrare;

-- The state of a client order, as the order list shows it.
CREATE FUNCTION o_cmdc_get_status(pdata_doc date, ptip_doc text, pnr_doc text) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    d record;
    vcant numeric;
    vrest numeric;
BEGIN
    SELECT data_anulare, data_inchidere, data_incepe_scanare INTO d
      FROM doc WHERE data_doc = pdata_doc AND tip_doc = ptip_doc AND nr_doc = pnr_doc;
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    IF d.data_anulare IS NOT NULL THEN
        RETURN 'Anulata';
    END IF;
    IF d.data_inchidere IS NOT NULL THEN
        RETURN 'Inchisa';
    END IF;
    SELECT sum(cant_cmd), sum(greatest(cant_rest_de_livrat, 0)) INTO vcant, vrest
      FROM view_cmdc_cant_rest_de_livrat_pl
     WHERE data_cmd = pdata_doc AND tip_cmd = ptip_doc AND nr_cmd = pnr_doc;
    IF vcant IS NULL THEN
        RETURN 'Fara pozitii';
    END IF;
    IF vrest <= 0 THEN
        RETURN 'Livrata';
    END IF;
    IF vrest < vcant THEN
        RETURN 'Livrata partial';
    END IF;
    IF d.data_incepe_scanare IS NOT NULL THEN
        RETURN 'In scanare';
    END IF;
    RETURN 'Deschisa';
END
$$;

-- The delivery notes and invoices made from each order, with the document made from them next.
CREATE VIEW view_cmdc_ref_avz_fact AS
    SELECT l.data_cmd AS data_doc_cmdc, l.tip_cmd AS tip_doc_cmdc, l.nr_cmd AS nr_doc_cmdc,
           d.data_doc, d.tip_doc, d.nr_doc, d.magazie_sursa, d.data_stoc, d.data_anulare AS data_anulare_doc,
           CASE WHEN d.tip_doc = 'AVZ_C' THEN 1::bigint
                ELSE (SELECT count(*) FROM doc_creare s
                       WHERE s.data_doc = d.data_doc AND s.tip_doc = d.tip_doc AND s.nr_doc = d.nr_doc
                         AND s.tip_doc_sursa = 'AVZ_C') END AS numar_avize,
           urm.data_doc AS data_doc_urm, urm.tip_doc AS tip_doc_urm, urm.nr_doc AS nr_doc_urm
      FROM view_cmdc_livrari l
      JOIN doc d ON d.data_doc = l.data_doc AND d.tip_doc = l.tip_doc AND d.nr_doc = l.nr_doc
      LEFT JOIN LATERAL (
          SELECT n.data_doc, n.tip_doc, n.nr_doc FROM doc_creare n
           WHERE n.data_doc_sursa = d.data_doc AND n.tip_doc_sursa = d.tip_doc AND n.nr_doc_sursa = d.nr_doc
             AND n.tip_doc <> 'BC'
           ORDER BY (n.tip_doc <> 'FactCI'), n.data_doc, n.nr_doc
           LIMIT 1) urm ON true;

-- Documents associated with a delivery note: those made from it and those it was made from
-- (stock-consumption documents are listed apart).
CREATE VIEW view_avzc_doc_asoc_etc AS
    SELECT x.data_doc, x.tip_doc, x.nr_doc, x.data_doc_asoc, x.tip_doc_asoc, x.nr_doc_asoc,
           a.data_livrare, a.moneda AS moneda_asoc
      FROM (SELECT dc.data_doc_sursa AS data_doc, dc.tip_doc_sursa AS tip_doc, dc.nr_doc_sursa AS nr_doc,
                   dc.data_doc AS data_doc_asoc, dc.tip_doc AS tip_doc_asoc, dc.nr_doc AS nr_doc_asoc
              FROM doc_creare dc
             WHERE dc.tip_doc_sursa = 'AVZ_C' AND dc.tip_doc <> 'BC'
            UNION
            SELECT dc.data_doc, dc.tip_doc, dc.nr_doc, dc.data_doc_sursa, dc.tip_doc_sursa, dc.nr_doc_sursa
              FROM doc_creare dc
             WHERE dc.tip_doc = 'AVZ_C'
            UNION
            SELECT d.data_doc, d.tip_doc, d.nr_doc, d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza
              FROM doc d
             WHERE d.tip_doc = 'AVZ_C' AND d.nr_doc_baza IS NOT NULL AND d.data_doc_baza IS NOT NULL) x
      LEFT JOIN doc a ON a.data_doc = x.data_doc_asoc AND a.tip_doc = x.tip_doc_asoc AND a.nr_doc = x.nr_doc_asoc;

-- Documents an invoice was made from.
CREATE VIEW view_factci_doc_asoc_etc AS
    SELECT x.data_doc, x.tip_doc, x.nr_doc, x.data_doc_sursa, x.tip_doc_sursa, x.nr_doc_sursa, s.data_livrare
      FROM (SELECT dc.data_doc, dc.tip_doc, dc.nr_doc, dc.data_doc_sursa, dc.tip_doc_sursa, dc.nr_doc_sursa
              FROM doc_creare dc
             WHERE dc.tip_doc = 'FactCI'
            UNION
            SELECT d.data_doc, d.tip_doc, d.nr_doc, d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza
              FROM doc d
             WHERE d.tip_doc = 'FactCI' AND d.nr_doc_baza IS NOT NULL AND d.data_doc_baza IS NOT NULL) x
      LEFT JOIN doc s ON s.data_doc = x.data_doc_sursa AND s.tip_doc = x.tip_doc_sursa AND s.nr_doc = x.nr_doc_sursa;

-- A document's articles against what the mobile terminals scanned for it.
CREATE VIEW view_scanare_stoc AS
    WITH linii AS (
        SELECT p.data_doc, p.tip_doc, p.nr_doc, p.articol, sum(p.cant) AS cant,
               left(min(p.locatie_livrare), 10)::varchar(10) AS locatie_linie,
               string_agg(DISTINCT p.locatie_livrare, ', ') AS locatie_agg
          FROM doc_poz p
         GROUP BY p.data_doc, p.tip_doc, p.nr_doc, p.articol
    ), scanari AS (
        SELECT s.data_doc, s.tip_doc, s.nr_doc, coalesce(a.articol, s.cod_bare) AS articol, sum(s.cant) AS cant_scanata
          FROM doc_poz_marfa_tm s
          LEFT JOIN articol a ON a.cod_bare = s.cod_bare
         GROUP BY s.data_doc, s.tip_doc, s.nr_doc, coalesce(a.articol, s.cod_bare)
    )
    SELECT coalesce(l.data_doc, s.data_doc) AS data_doc, coalesce(l.tip_doc, s.tip_doc) AS tip_doc,
           coalesce(l.nr_doc, s.nr_doc) AS nr_doc, coalesce(l.articol, s.articol) AS articol,
           coalesce(l.cant, 0) AS cant, s.cant_scanata, a.cod_bare, l.locatie_linie, l.locatie_agg
      FROM linii l
      FULL JOIN scanari s ON s.data_doc = l.data_doc AND s.tip_doc = l.tip_doc AND s.nr_doc = l.nr_doc
                         AND s.articol = l.articol
      LEFT JOIN articol a ON a.articol = coalesce(l.articol, s.articol);
