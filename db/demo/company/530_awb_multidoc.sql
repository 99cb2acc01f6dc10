-- Demo documents still to ship, for the AWB panels of the documents browser and the
-- "Awb - MultiDocument" screen: two delivery notes of one work point that travel together, an
-- invoice of its own, an invoice made from a delivery note (refused by FAN and DPD), and a
-- cancelled delivery note (refused by every emit). Dated today and yesterday, so the screen's
-- default from-date (yesterday) lists them. None is operated in stock. Numbers start with "AM-".

DO $$
DECLARE
    d0 date := current_date;
BEGIN
    INSERT INTO doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, partener_punct_lucru, magazie_sursa,
                     moneda, mod_livrare_marfa, data_doc_baza, tip_doc_baza, nr_doc_baza, data_anulare)
    VALUES
        (d0 - 1, 'AVZ_C',  'AM-A501', 'demo', 'demo', 'Gama Retail SA', 'Gama Iasi Nord', 'M01', 'Lei', 'Standard',
         NULL, NULL, NULL, NULL),
        (d0,     'AVZ_C',  'AM-A502', 'demo', 'demo', 'Gama Retail SA', 'Gama Iasi Nord', 'M01', 'Lei', 'Standard',
         NULL, NULL, NULL, NULL),
        (d0,     'FactCI', 'AM-F501', 'demo', 'demo', 'ALFA DISTRIBUTIE SRL', 'Depozit Otopeni', 'M01', 'Lei',
         'Express', NULL, NULL, NULL, NULL),
        (d0,     'AVZ_C',  'AM-A503', 'demo', 'demo', 'Beta Import SRL', 'Sediu Cluj', 'M01', 'Lei', NULL,
         NULL, NULL, NULL, NULL),
        (d0,     'FactCI', 'AM-F502', 'demo', 'demo', 'Beta Import SRL', 'Sediu Cluj', 'M01', 'Lei', NULL,
         d0, 'AVZ_C', 'AM-A503', NULL),
        (d0 - 1, 'AVZ_C',  'AM-A504', 'demo', 'demo', 'ALFA DISTRIBUTIE SRL', 'Magazin Sector 3', 'M01', 'Lei', NULL,
         NULL, NULL, NULL, localtimestamp - interval '2 hours');

    INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret, proc_tva) VALUES
        (d0 - 1, 'AVZ_C',  'AM-A501', 'Cafea boabe 1kg',       3, 62.5,  9),
        (d0 - 1, 'AVZ_C',  'AM-A501', 'Cana ceramica alba',    6, 18.9, 19),
        (d0 - 1, 'AVZ_C',  'AM-A501', 'Filtru hartie nr. 4',  10,  1.15, 19),
        (d0,     'AVZ_C',  'AM-A502', 'Cafea macinata 250g',  12, 17.2,  9),
        (d0,     'AVZ_C',  'AM-A502', 'Ceai verde 20 plicuri', 5,  9.8,  9),
        (d0,     'FactCI', 'AM-F501', 'Cafea boabe 1kg',       2, 62.5,  9),
        (d0,     'FactCI', 'AM-F501', 'Kit cadou cafea',       1, 149,  19),
        (d0,     'AVZ_C',  'AM-A503', 'Cana ceramica alba',    4, 18.9, 19),
        (d0,     'FactCI', 'AM-F502', 'Cana ceramica alba',    4, 18.9, 19),
        (d0 - 1, 'AVZ_C',  'AM-A504', 'Cafea boabe 1kg',       1, 62.5,  9);

    INSERT INTO doc_creare (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, data_doc, tip_doc, nr_doc)
    VALUES (d0, 'AVZ_C', 'AM-A503', d0, 'FactCI', 'AM-F502');
END
$$;
