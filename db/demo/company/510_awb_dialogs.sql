-- Demo data of the FAN Courier shipment dialog: services, payers, standard remarks, the company's
-- bank accounts (one the demo user may not use), and a delivery note and an invoice still to ship.

INSERT INTO fc_tip_serviciu (tip_serviciu) VALUES
    ('Standard'), ('Cont Colector'), ('RedCode'), ('Express Loco'), ('Export')
ON CONFLICT DO NOTHING;

INSERT INTO fc_tip_plata (tip_plata) VALUES ('Expeditor'), ('Destinatar') ON CONFLICT DO NOTHING;

INSERT INTO fc_observatii (observatie) VALUES
    ('Fragil'), ('A se livra intre orele 9-17'), ('Sunati inainte de livrare'), ('Nu se deschide la livrare')
ON CONFLICT DO NOTHING;

INSERT INTO eu_banca (banca, cont_banca, da_nu_implicit, moneda) VALUES
    ('Banca Transilvania', 'RO49BTRL0000000000000001', true, 'Lei'),
    ('BCR', 'RO49RNCB0000000000000002', false, 'Lei'),
    ('ING Bank', 'RO49INGB0000000000000003', false, 'EUR')
ON CONFLICT DO NOTHING;

INSERT INTO emitent_eu_banca_interzis (emitent, banca, cont_banca) VALUES
    ('demo', 'ING Bank', 'RO49INGB0000000000000003')
ON CONFLICT DO NOTHING;

DO $$
DECLARE
    d0 date := current_date;
BEGIN
    -- a note for a partner's work point, and an invoice for a person, neither shipped yet
    INSERT INTO doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, partener_punct_lucru, magazie_sursa,
                     moneda, mod_livrare_marfa, data_doc_baza, tip_doc_baza, nr_doc_baza)
    VALUES (d0 - 1, 'AVZ_C', 'AV1601', 'demo', 'demo', 'Gama Retail SA', 'Gama Voluntari', 'M01', 'Lei', NULL,
            d0 - 3, 'Cmd_C', 'CC3901');
    INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret, proc_tva) VALUES
        (d0 - 1, 'AVZ_C', 'AV1601', 'Cafea boabe 1kg',     10, 60, 9),
        (d0 - 1, 'AVZ_C', 'AV1601', 'Cana ceramica alba',  12, 25, 19),
        (d0 - 1, 'AVZ_C', 'AV1601', 'Filtru hartie nr. 4', 20,  5, 19);
    INSERT INTO doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, moneda)
    VALUES (d0, 'FactCI', 'FC1601', 'demo', 'demo', 'Popescu Ion (PF)', 'M01', 'Lei');
    INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret, proc_tva) VALUES
        (d0, 'FactCI', 'FC1601', 'Cafea macinata 250g', 4, 18, 9),
        (d0, 'FactCI', 'FC1601', 'Cana ceramica alba',  2, 25, 19);
END
$$;

-- short names printed as the parcel contents
UPDATE articol SET den_scurta = v.den
  FROM (VALUES ('Cafea boabe 1kg', 'Cafea boabe'), ('Cafea macinata 250g', 'Cafea macinata'),
               ('Cana ceramica alba', 'Cana'), ('Filtru hartie nr. 4', 'Filtre')) AS v(articol, den)
 WHERE articol.articol = v.articol AND articol.den_scurta IS NULL;
