-- Courier costs: what the couriers invoice per AWB, recorded from their expense workbooks, and
-- that value spread over the stockable goods each AWB carried.

ALTER TABLE articol ADD COLUMN IF NOT EXISTS brand varchar(100);

-- A date as the expense workbooks write it: the regional short date (day first: 31.01.2025,
-- 31/01/2025, 31-01-2025, two-digit years too), ISO 2025-01-31, or "31 Jan 2025"; a time
-- after the date is ignored. Null for an empty text; an error naming the text otherwise.
CREATE OR REPLACE FUNCTION o_text_in_data(ptext text) RETURNS date
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    t text := btrim(coalesce(ptext, ''));
    m text[];
    y int;
BEGIN
    IF t = '' THEN
        RETURN NULL;
    END IF;
    IF t ~ '^\S+\s+\d{1,2}:\d{2}' THEN
        t := split_part(t, ' ', 1); -- a date with its time of day
    END IF;
    m := regexp_match(t, '^(\d{4})-(\d{1,2})-(\d{1,2})(T.*)?$');
    IF m IS NOT NULL THEN
        RETURN make_date(m[1]::int, m[2]::int, m[3]::int);
    END IF;
    m := regexp_match(t, '^(\d{1,2})[./-](\d{1,2})[./-](\d{2}|\d{4})$');
    IF m IS NOT NULL THEN
        y := m[3]::int;
        IF length(m[3]) = 2 THEN
            y := y + CASE WHEN y < 50 THEN 2000 ELSE 1900 END;
        END IF;
        RETURN make_date(y, m[2]::int, m[1]::int);
    END IF;
    IF t ~ '^\d{1,2} [A-Za-z]{3} \d{4}$' THEN
        RETURN to_date(t, 'DD Mon YYYY');
    END IF;
    RAISE EXCEPTION 'Data "%" nu este o data calendaristica.', ptext;
EXCEPTION
    WHEN datetime_field_overflow OR invalid_datetime_format OR numeric_value_out_of_range THEN
        RAISE EXCEPTION 'Data "%" nu este o data calendaristica.', ptext;
END $$;

-- A number as the workbooks write it: either separator as the decimal one; when both appear
-- the last one is the decimal separator and the other groups thousands. Null for an empty
-- text; an error naming the text otherwise.
CREATE OR REPLACE FUNCTION o_text_in_numar(ptext text) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    t text := regexp_replace(coalesce(ptext, ''), '[\s\u00a0]', '', 'g');
    vdec text;
BEGIN
    IF t = '' THEN
        RETURN NULL;
    END IF;
    IF t ~ ',' AND t ~ '\.' THEN
        vdec := CASE WHEN strpos(reverse(t), ',') < strpos(reverse(t), '.') THEN ',' ELSE '.' END;
        t := replace(t, CASE vdec WHEN ',' THEN '.' ELSE ',' END, '');
    END IF;
    t := replace(t, ',', '.');
    IF t !~ '^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$' THEN
        RAISE EXCEPTION 'Valoarea "%" nu este un numar.', ptext;
    END IF;
    RETURN t::double precision;
EXCEPTION
    WHEN numeric_value_out_of_range OR invalid_text_representation THEN
        RAISE EXCEPTION 'Valoarea "%" nu este un numar.', ptext;
END $$;

-- Records a courier's invoice of one AWB: its date and its value without VAT, given as the
-- workbook's texts, on every row of that AWB (one row per document it carried). A row it
-- cannot accept raises an error that says why.
CREATE OR REPLACE FUNCTION o_upsert_un_awb_factura_curier(pfirmacurier text, pawb text, pdatafactawb text,
                                                          pvalfaratva text) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    vdata date;
    vval double precision;
    vn int;
BEGIN
    IF btrim(coalesce(pawb, '')) = '' THEN
        RAISE EXCEPTION 'Randul nu are AWB.';
    END IF;
    vdata := o_text_in_data(pdatafactawb);
    IF vdata IS NULL THEN
        RAISE EXCEPTION 'AWB-ul % nu are data facturii.', pawb;
    END IF;
    vval := o_text_in_numar(pvalfaratva);
    IF vval IS NULL THEN
        RAISE EXCEPTION 'AWB-ul % nu are valoare.', pawb;
    END IF;
    UPDATE awb SET data_awb_fact = vdata, val_fara_tva = vval
     WHERE awb = btrim(pawb) AND firma_curier = pfirmacurier;
    GET DIAGNOSTICS vn = ROW_COUNT;
    IF vn = 0 THEN
        RAISE EXCEPTION 'AWB-ul % nu exista la %.', pawb, pfirmacurier;
    END IF;
END $$;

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
