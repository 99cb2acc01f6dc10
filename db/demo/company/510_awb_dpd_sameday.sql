-- Demo DPD and Sameday accounts and documents still to ship with them: a delivery note to a work
-- point, a note to a partner whose locality occurs twice in its county (the DPD dialog asks to
-- choose it from the list), and an invoice with cash on delivery to a natural person.
-- The couriers' services are not part of the demo: "Scrie AWB" ends with the connection error.

INSERT INTO firma_servicii_web (firma, client_id, client_den, user_name, user_pass, protocol_transmisie, adresa_ip,
                                id_eu, nume_eu, magazie, eu_punct_lucru)
SELECT v.* FROM (VALUES
    ('DPD', '8001', 'Vanzari', 'demo_dpd', 'demo_dpd_pw', 'http', '127.0.0.1:8093', 'DEMO', 'Demo Distributie SRL',
     'M01', 'SEDIU'),
    ('SameDay', '7001', 'Sediu', 'demo_sd', 'demo_sd_pw', 'http', '127.0.0.1:8094', '501', 'Demo Distributie SRL',
     'M01', 'SEDIU'),
    ('SameDay', '7002', 'Magazin Cluj', 'demo_sd', 'demo_sd_pw', 'http', '127.0.0.1:8094', '502', 'Demo Distributie SRL',
     'M02', 'CLUJ')
) AS v(firma, client_id, client_den, user_name, user_pass, protocol_transmisie, adresa_ip, id_eu, nume_eu, magazie,
       eu_punct_lucru)
 WHERE NOT EXISTS (SELECT 1 FROM firma_servicii_web f WHERE f.firma = v.firma AND f.client_den = v.client_den);

DO $$
DECLARE
    d0 date := current_date;
BEGIN
    INSERT INTO doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, partener_punct_lucru, magazie_sursa,
                     moneda, obs_txt)
    VALUES (d0 - 1, 'AVZ_C', 'AV1201', 'demo', 'demo', 'Gama Retail SA', 'Gama Voluntari', 'M01', 'Lei',
            'De trimis prin curier');
    INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret) VALUES
        (d0 - 1, 'AVZ_C', 'AV1201', 'Cafea macinata 250g', 24, 18.5),
        (d0 - 1, 'AVZ_C', 'AV1201', 'Cana ceramica alba',  12, 24);

    INSERT INTO doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, moneda)
    VALUES (d0 - 1, 'AVZ_C', 'AV1202', 'demo', 'demo', 'beta market srl', 'M02', 'Lei');
    INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret) VALUES
        (d0 - 1, 'AVZ_C', 'AV1202', 'Cafea boabe 1kg', 6, 62);

    INSERT INTO doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, moneda)
    VALUES (d0, 'FactCI', 'FC2201', 'demo', 'demo', 'Popescu Ion (PF)', 'M01', 'Lei');
    INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret, proc_tva) VALUES
        (d0, 'FactCI', 'FC2201', 'Espressor compact', 1, 1450, 19),
        (d0, 'FactCI', 'FC2201', 'Cafea boabe 1kg',   2, 65, 9);
END
$$;
