-- A second receipt of lot CB2501 with another expiry date (a supplier's labelling mistake), so
-- the check of lots with several expiry dates has something to show.
DO $$
DECLARE
    d0 date := current_date;
BEGIN
    INSERT INTO doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, magazie_dest, moneda, obs_txt)
    VALUES (d0 - 12, 'NIR', 'NR5002', 'demo', 'demo', 'M01', 'M01', 'Lei', 'Receptie furnizor, lot etichetat gresit');
    INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret, lot, data_expirare) VALUES
        (d0 - 12, 'NIR', 'NR5002', 'Cafea boabe 1kg',     20, 45, 'CB2501', d0 + 210),
        (d0 - 12, 'NIR', 'NR5002', 'Cafea macinata 250g', 40, 12, 'CM2501', d0 + 120);
    PERFORM o_stoc_scad(d0 - 12, 'NIR', 'NR5002');
END $$;
