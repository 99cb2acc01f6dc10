-- Courier costs: the value each AWB was invoiced at (recorded by o_upsert_un_awb_factura_curier)
-- spread over the stockable goods the AWB carried, and the brands they are totalled by.

ALTER TABLE articol ADD COLUMN IF NOT EXISTS brand varchar(100);

-- Each line shipped under an AWB, with the part of the AWB's invoiced value falling on one
-- unit of its article: the value is spread evenly over the stockable units the AWB carried
-- (over all its documents); lines of articles that are not stockable carry no part of it.
CREATE OR REPLACE VIEW view_val_awb_art AS
WITH awb_val AS (
    SELECT a.awb, a.firma_curier, max(a.data_awb_fact) AS data_awb_fact, min(a.data_awb) AS data_awb,
           max(a.val_fara_tva) AS val_fara_tva
      FROM awb a
     GROUP BY a.awb, a.firma_curier
), linii AS (
    SELECT a.awb, a.firma_curier, p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.articol, p.cant,
           ar.brand, ar.greutate_bruta, coalesce(ar.da_nu_stocabil, false) AS da_nu_stocabil
      FROM awb a
      JOIN doc_poz p ON p.data_doc = a.data_doc AND p.tip_doc = a.tip_doc AND p.nr_doc = a.nr_doc
                    AND p.awb = a.awb AND p.firma_curier = a.firma_curier
      LEFT JOIN articol ar ON ar.articol = p.articol
), unitati AS (
    SELECT awb, firma_curier, sum(cant) AS cant_stocabila
      FROM linii
     WHERE da_nu_stocabil
     GROUP BY awb, firma_curier
)
SELECT l.brand::varchar(100) AS brand, l.firma_curier, v.data_awb_fact, v.data_awb, l.awb,
       l.articol::varchar(200) AS articol, l.data_doc, l.tip_doc, l.nr_doc, l.scv, l.cant, l.greutate_bruta,
       CASE WHEN l.da_nu_stocabil AND u.cant_stocabila > 0
            THEN v.val_fara_tva / u.cant_stocabila::double precision
            ELSE 0 END AS cota_val_unitara_articol_pe_awb,
       l.da_nu_stocabil
  FROM linii l
  JOIN awb_val v ON v.awb = l.awb AND v.firma_curier = l.firma_curier
  LEFT JOIN unitati u ON u.awb = l.awb AND u.firma_curier = l.firma_curier;
