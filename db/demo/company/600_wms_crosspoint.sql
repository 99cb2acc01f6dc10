-- The outside warehouse MX1 is run by the Crosspoint WMS: the company's interface settings with
-- it, and documents of that warehouse not sent to it yet. The demo starts no warehouse system:
-- its address is a loopback port below 1024, where nothing listens (and no program without
-- privileges can listen), so "WMS - livreaza" on the note AW5001 or the invoice FW5001 and
-- "WMS - transmite" on the stock documents of MX1 reach it and end with the connection error.

INSERT INTO config_crosspoint (firma_wms, base_url, username_wms, pass_wms, cod_client_3pl)
VALUES ('Crosspoint', 'http://127.0.0.1:9', 'demo-wms', 'demo-wms', 'DEMO-3PL');

DO $$
DECLARE
    d0 date := current_date;
BEGIN
    -- an order from the outside warehouse whose client keeps its own copies of the delivery
    -- note and the invoice (the warehouse is sent their links); the note and the invoice made
    -- from it today, the first rows of their lists
    INSERT INTO doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, partener_punct_lucru, magazie_sursa,
                     moneda, curs, data_livrare, url_avzc_cl, url_factc_cl)
    VALUES (d0 - 1, 'Cmd_C', 'CW5001', 'demo', 'demo', 'Beta Import SRL', 'Sediu Cluj', 'MX1', 'EUR', 4.9712, d0 + 2,
            'https://beta.example/aviz/CW5001.pdf', 'https://beta.example/factura/CW5001.pdf');
    INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret) VALUES
        (d0 - 1, 'Cmd_C', 'CW5001', 'Cafea boabe 1kg',     30, 12.4),
        (d0 - 1, 'Cmd_C', 'CW5001', 'Filtru hartie nr. 4', 50, 1.15);
    INSERT INTO doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, partener_punct_lucru, magazie_sursa,
                     moneda, curs, tip_doc_fel, data_doc_baza, tip_doc_baza, nr_doc_baza, eu_punct_lucru)
    VALUES (d0, 'AVZ_C', 'AW5001', 'demo', 'demo', 'Beta Import SRL', 'Sediu Cluj', 'MX1', 'EUR', 4.9712,
            'Urmeaza factura', d0 - 1, 'Cmd_C', 'CW5001', 'EXTERN'),
           (d0, 'FactCI', 'FW5001', 'demo', 'demo', 'Beta Import SRL', 'Sediu Cluj', 'MX1', 'EUR', 4.9712,
            NULL, d0 - 1, 'Cmd_C', 'CW5001', 'EXTERN');
    INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret) VALUES
        (d0, 'AVZ_C',  'AW5001', 'Cafea boabe 1kg',     30, 12.4),
        (d0, 'FactCI', 'FW5001', 'Filtru hartie nr. 4', 50, 1.15);
END
$$;
