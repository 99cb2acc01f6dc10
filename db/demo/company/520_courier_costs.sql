-- Demo courier costs: brands on the articles, and the demo AWBs invoiced by their couriers in
-- the current month, so that "Analiza -> Cheltuieli Curieri" lists and spreads them.

UPDATE articol SET brand = CASE
        WHEN articol LIKE 'Cafea%' OR articol = 'Kit cadou cafea' THEN 'Aroma Bună'
        WHEN articol LIKE 'Ceai%' THEN 'Frunza Verde'
        WHEN articol LIKE 'Cana%' OR articol LIKE 'Filtru%' OR articol LIKE 'Espressor%' THEN 'CasaCafe'
        ELSE brand END;

-- the lines of each demo AWB's document travel under it
UPDATE doc_poz p SET awb = a.awb, firma_curier = a.firma_curier
  FROM awb a
 WHERE p.data_doc = a.data_doc AND p.tip_doc = a.tip_doc AND p.nr_doc = a.nr_doc AND p.awb IS NULL
   AND a.awb IN ('2345000111', '80990011223', '1SDY0099887');

UPDATE awb SET data_awb_fact = greatest(date_trunc('month', current_date)::date, current_date - 2),
               val_fara_tva = CASE firma_curier WHEN 'Fan Courier' THEN 18.50 WHEN 'DPD' THEN 21.00 ELSE 16.75 END
 WHERE awb IN ('2150000000001', '2345000111', '80990011223', '1SDY0099887');
