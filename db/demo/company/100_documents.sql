-- Demo documents, dated from the day of loading: a receipt with lots, client orders (open, due
-- today, partly delivered), delivery notes made from them and operated in stock through a
-- consumption document, an invoice of an order's notes, a note sent to the outside warehouse,
-- stand-alone notes and invoices (printed, cancelled, in EUR), an AWB and terminal scans.

INSERT INTO doc_numerotare (tip_doc, magazie, ser_doc, nr_curent) VALUES
    ('Cmd_C', '', 'CC', 3000), ('AVZ_C', '', 'AV', 1000), ('FactCI', '', 'FC', 2000),
    ('NIR', '', 'NR', 5000), ('BC', '', 'BC', 7000), ('CmdWmsR', '', 'WR', 100)
ON CONFLICT (tip_doc, magazie) DO NOTHING;

INSERT INTO produs (produs) VALUES ('Kit cadou cafea') ON CONFLICT DO NOTHING;

INSERT INTO firma_servicii_web (firma, client_id, client_den, user_name, user_pass, protocol_transmisie, adresa_ip,
                                id_eu, nume_eu, magazie, eu_punct_lucru)
SELECT 'Fan Courier', '7032158', 'Sediu', 'demo_fan', 'demo_fan_pw', 'http', '127.0.0.1:8092', 'DEMO', 'Demo Distributie SRL',
       'M01', 'SEDIU'
 WHERE NOT EXISTS (SELECT 1 FROM firma_servicii_web WHERE firma = 'Fan Courier' AND client_den = 'Sediu');

DO $$
DECLARE
    d0 date := current_date;
    vnr text;
BEGIN
    -- goods received in lots into the central warehouse
    INSERT INTO doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, magazie_dest, moneda, obs_txt)
    VALUES (d0 - 25, 'NIR', 'NR5001', 'demo', 'demo', 'M01', 'M01', 'Lei', 'Receptie furnizor');
    INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret, lot, data_expirare) VALUES
        (d0 - 25, 'NIR', 'NR5001', 'Cafea boabe 1kg',      50, 45, 'CB2501', d0 + 180),
        (d0 - 25, 'NIR', 'NR5001', 'Cafea boabe 1kg',      30, 46, 'CB2502', d0 + 90),
        (d0 - 25, 'NIR', 'NR5001', 'Cafea macinata 250g', 100, 12, 'CM2501', d0 + 120),
        (d0 - 25, 'NIR', 'NR5001', 'Filtru hartie nr. 4', 200,  3, NULL, NULL);
    PERFORM o_stoc_scad(d0 - 25, 'NIR', 'NR5001');

    -- an order delivered partly: a note from what was left (within stock), operated through a
    -- consumption document, then invoiced
    INSERT INTO doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, partener_punct_lucru, magazie_sursa,
                     moneda, data_livrare, obs_txt, adr_livrare_judet, adr_livrare_localitate, adr_livrare_strada,
                     adr_livrare_nr_strada, adr_livrare_cod_postal, termeni_livrare, conditii_plata)
    VALUES (d0 - 6, 'Cmd_C', 'CC3001', 'demo', 'demo', 'ALFA DISTRIBUTIE SRL', 'Depozit Otopeni', 'M01', 'Lei', d0 + 2,
            'Livrare la depozit', 'Ilfov', 'Otopeni', 'Calea Bucurestilor', '224', '075100', 'DAP', '30 zile');
    INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret, locatie_livrare) VALUES
        (d0 - 6, 'Cmd_C', 'CC3001', 'Cafea boabe 1kg',    20, 60, 'Depozit Otopeni'),
        (d0 - 6, 'Cmd_C', 'CC3001', 'Cana ceramica alba', 60, 25, 'Depozit Otopeni'),
        (d0 - 6, 'Cmd_C', 'CC3001', 'Transport marfa',     1, 50, NULL);
    SELECT pnrdoc INTO vnr FROM o_gen_avz_fact_din_rest_livr_cmdc('demo', d0 - 4, 'AVZ_C', NULL, 'Lei', d0 - 6, 'Cmd_C',
                                                                  'CC3001', true, false);
    PERFORM o_stoc_scad_plus_bc(d0 - 4, 'AVZ_C', vnr);
    UPDATE doc SET data_listare = clock_timestamp() - interval '3 days'
     WHERE data_doc = d0 - 4 AND tip_doc = 'AVZ_C' AND nr_doc = vnr;
    INSERT INTO awb (awb, firma_curier, data_doc, tip_doc, nr_doc, data_awb, tip_flux_awb, tip_awb, loc_emitere_awb,
                     status, data_status)
    VALUES ('2150000000001', 'Fan Courier', d0 - 4, 'AVZ_C', vnr, d0 - 4, 'trimitere', 'Standard', 'Sediu',
            'Livrat', clock_timestamp() - interval '2 days');
    UPDATE doc_poz SET awb = '2150000000001', firma_curier = 'Fan Courier'
     WHERE data_doc = d0 - 4 AND tip_doc = 'AVZ_C' AND nr_doc = vnr;
    PERFORM o_gen_fact_din_avizele_cmdc('demo', d0 - 6, 'Cmd_C', 'CC3001', 'Cumulat pe articol', d0 - 3, 'FactCI',
                                        'Lei', NULL, '', '');

    -- an order due today, for two delivery points, with scans from the terminals
    INSERT INTO doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, moneda, data_livrare,
                     data_incepe_scanare)
    VALUES (d0 - 1, 'Cmd_C', 'CC3002', 'demo', 'demo', 'Gama Retail SA', 'M01', 'Lei', d0, clock_timestamp());
    INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret, locatie_livrare) VALUES
        (d0 - 1, 'Cmd_C', 'CC3002', 'Cafea macinata 250g',   24, 18.5, 'Gama Iasi Nord'),
        (d0 - 1, 'Cmd_C', 'CC3002', 'Ceai verde 20 plicuri', 10, 9.9,  'Gama Iasi Nord'),
        (d0 - 1, 'Cmd_C', 'CC3002', 'Cafea macinata 250g',   12, 18.5, 'Gama Voluntari'),
        (d0 - 1, 'Cmd_C', 'CC3002', 'Kit cadou cafea',        2, 120,  'Gama Voluntari');
    INSERT INTO doc_poz_marfa_tm (data_doc, tip_doc, nr_doc, id_tranz, cod_bare, cant, emitent, id_terminal, lot,
                                  data_expirare) VALUES
        (d0 - 1, 'Cmd_C', 'CC3002', 'TM1-0001', '5940000000028', 20, 'Operator Depozit', 'TERM-01', 'CM2501', d0 + 120),
        (d0 - 1, 'Cmd_C', 'CC3002', 'TM1-0002', '5940000000035', 10, 'Operator Depozit', 'TERM-01', NULL, NULL);

    -- an order of a foreign partner in EUR from the outside warehouse; its note went to the WMS
    INSERT INTO doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, partener_punct_lucru, magazie_sursa,
                     moneda, curs, data_livrare, clientul_emite_awb, url_awb_cl, da_nu_dropshipping_cl)
    VALUES (d0 - 8, 'Cmd_C', 'CC3003', 'demo', 'demo', 'Beta Import SRL', 'Sediu Cluj', 'MX1', 'EUR', 4.9761, d0 - 1,
            true, 'https://beta.example/awb/BT-778.pdf', true);
    INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret) VALUES
        (d0 - 8, 'Cmd_C', 'CC3003', 'Cafea boabe 1kg',     40, 11.2),
        (d0 - 8, 'Cmd_C', 'CC3003', 'Filtru hartie nr. 4', 100, 0.6);
    SELECT pnrdoc INTO vnr FROM o_gen_avz_fact_din_rest_livr_cmdc('demo', d0 - 7, 'AVZ_C', NULL, 'EUR', d0 - 8, 'Cmd_C',
                                                                  'CC3003', false, true);
    INSERT INTO doc_stoc_extern (data_doc, tip_doc, nr_doc, firma_externalizare_stoc, data_comanda_livrare,
                                 stare_cmd_wms, dt_stare_cmd_wms)
    VALUES (d0 - 7, 'AVZ_C', vnr, 'Crosspoint', clock_timestamp() - interval '7 days', 'in pregatire',
            clock_timestamp() - interval '6 days');

    -- stand-alone documents
    INSERT INTO doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, moneda, tip_doc_fel,
                     obs_txt, data_listare)
    VALUES (d0 - 2, 'AVZ_C', 'AV1101', 'demo', 'demo', 'Popescu Ion (PF)', 'M01', 'Lei', 'Urmeaza factura',
            'Ridicare personala', clock_timestamp() - interval '1 day');
    INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret) VALUES
        (d0 - 2, 'AVZ_C', 'AV1101', 'Espressor compact', 1, 1450),
        (d0 - 2, 'AVZ_C', 'AV1101', 'Cafea boabe 1kg',   2, 65),
        (d0 - 2, 'AVZ_C', 'AV1101', 'Montaj espressor',  1, 80);
    INSERT INTO doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, moneda, data_anulare)
    VALUES (d0 - 9, 'AVZ_C', 'AV1102', 'demo', 'demo', 'Gama Retail SA', 'M02', 'Lei', clock_timestamp() - interval '8 days');
    INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret) VALUES
        (d0 - 9, 'AVZ_C', 'AV1102', 'Cana ceramica alba', 6, 24);
    INSERT INTO doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, moneda, curs,
                     data_scadenta, da_nu_emis_calculator)
    VALUES (d0 - 5, 'FactCI', 'FC2101', 'demo', 'demo', 'O''Neill Logistic SRL', 'M01', 'EUR', 4.9770, d0 + 25, true);
    INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret, detaliu_articol) VALUES
        (d0 - 5, 'FactCI', 'FC2101', 'Cafea macinata 250g', 30, 2.4, 'pachet 250 g'),
        (d0 - 5, 'FactCI', 'FC2101', 'Transport marfa',      1, 15, NULL);
END
$$;
