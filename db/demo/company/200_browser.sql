-- Demo client documents for the documents browser ("CmdAvzFact"): orders, the delivery notes and
-- invoices made from them, their lines, AWBs, outside-warehouse states, a stock-consumption
-- document and e-mailed invoices, all dated relative to today so the default from-date (30 days
-- back) finds them. Numbers start with "DB-".

-- ---------------------------------------------------------------- headers (no stock yet: lines first)
INSERT INTO doc (data_doc, tip_doc, nr_doc, tip_doc_fel, emitent, operator, comisionar, moneda, curs, data_livrare,
                 obs_txt, magazie_sursa, partener, partener_punct_lucru,
                 adr_livrare_cod_iso_tara, adr_livrare_cod_iso_judet, adr_livrare_judet, adr_livrare_localitate,
                 adr_livrare_strada, adr_livrare_nr_strada, adr_livrare_adresa, adr_livrare_cod_postal,
                 adr_livrare_persoana_contact, adr_livrare_persoana_contact_telefon,
                 termeni_livrare, conditii_plata, transport, mod_livrare_marfa,
                 da_nu_dropshipping_cl, clientul_emite_awb, url_awb_cl, url_avzc_cl, url_factc_cl,
                 data_doc_baza, tip_doc_baza, nr_doc_baza, eu_punct_lucru, data_scadenta, gr_doc)
VALUES
    -- orders
    (current_date - 5,  'Cmd_C', 'DB-C101', 'Normala', 'demo', 'demo', NULL, 'Lei', NULL, current_date + 3,
     'Livrare la rampa 2', 'M01', 'ALFA DISTRIBUTIE SRL', 'Depozit Otopeni',
     'RO', 'IF', 'Ilfov', 'Otopeni', 'Calea Bucurestilor', '224', 'hala 3', '075100', 'Marin Dan', '0722111222',
     'DAP', '30 zile', NULL, 'Standard',
     true, true, 'https://example.invalid/awb/DB-C101.pdf', 'https://example.invalid/aviz/DB-C101.pdf', NULL,
     NULL, NULL, NULL, NULL, NULL, NULL),
    (current_date - 8,  'Cmd_C', 'DB-C102', 'Normala', 'demo', 'demo', NULL, 'EUR', 4.9712, current_date - 1,
     NULL, 'MX1', 'Beta Import SRL', 'Sediu Cluj',
     'RO', 'CJ', 'Cluj', 'Cluj-Napoca', 'Str. Fabricii', '5', NULL, '400000', NULL, NULL,
     'EXW', 'avans', NULL, NULL,
     false, false, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
    (current_date - 12, 'Cmd_C', 'DB-C103', 'Normala', 'demo', 'demo', NULL, 'Lei', NULL, current_date - 10,
     'Comanda inchisa', 'M01', 'Gama Retail SA', 'Gama Iasi Nord',
     'RO', 'IS', 'Iasi', 'Iasi', 'Str. Pacurari', '88', NULL, '700000', NULL, NULL,
     NULL, '15 zile', NULL, 'Express',
     false, false, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
    (current_date - 2,  'Cmd_C', 'DB-C104', 'Normala', 'demo', 'demo', NULL, 'Lei', NULL, current_date,
     NULL, 'M01', 'ALFA DISTRIBUTIE SRL', 'Magazin Sector 3',
     'RO', 'B', 'Bucuresti', 'Bucuresti Sector 3', 'Bd. Unirii', '70', NULL, '031000', NULL, NULL,
     NULL, '30 zile', NULL, 'Standard',
     false, false, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
    -- delivery notes
    (current_date - 4,  'AVZ_C', 'DB-A201', 'Urmeaza factura', 'demo', 'demo', NULL, 'Lei', NULL, current_date + 3,
     NULL, 'M01', 'ALFA DISTRIBUTIE SRL', 'Depozit Otopeni',
     'RO', 'IF', 'Ilfov', 'Otopeni', 'Calea Bucurestilor', '224', 'hala 3', '075100', 'Marin Dan', '0722111222',
     'DAP', '30 zile', NULL, 'Standard',
     false, false, NULL, NULL, NULL,
     current_date - 5, 'Cmd_C', 'DB-C101', 'SEDIU', NULL, 'Retail'),
    (current_date - 7,  'AVZ_C', 'DB-A202', 'Urmeaza factura', 'demo', 'demo', NULL, 'EUR', 4.9712, current_date - 1,
     'Expediat din depozitul externalizat', 'MX1', 'Beta Import SRL', 'Sediu Cluj',
     'RO', 'CJ', 'Cluj', 'Cluj-Napoca', 'Str. Fabricii', '5', NULL, '400000', NULL, NULL,
     'EXW', 'avans', NULL, NULL,
     false, false, NULL, NULL, NULL,
     current_date - 8, 'Cmd_C', 'DB-C102', 'EXTERN', NULL, 'Online'),
    (current_date - 11, 'AVZ_C', 'DB-A203', 'Urmeaza factura', 'demo', 'demo', NULL, 'Lei', NULL, current_date - 10,
     NULL, 'M01', 'Gama Retail SA', 'Gama Iasi Nord',
     'RO', 'IS', 'Iasi', 'Iasi', 'Str. Pacurari', '88', NULL, '700000', NULL, NULL,
     NULL, '15 zile', NULL, 'Express',
     false, false, NULL, NULL, NULL,
     current_date - 12, 'Cmd_C', 'DB-C103', 'SEDIU', NULL, 'Retail'),
    -- invoices
    (current_date - 10, 'FactCI', 'DB-F301', 'Normala', 'demo', 'demo', NULL, 'Lei', NULL, current_date - 10,
     NULL, 'M01', 'Gama Retail SA', 'Gama Iasi Nord',
     'RO', 'IS', 'Iasi', 'Iasi', 'Str. Pacurari', '88', NULL, '700000', NULL, NULL,
     NULL, '15 zile', NULL, 'Express',
     false, false, NULL, NULL, NULL,
     current_date - 12, 'Cmd_C', 'DB-C103', 'SEDIU', current_date + 5, NULL),
    (current_date - 1,  'FactCI', 'DB-F302', 'Normala', 'demo', 'demo', NULL, 'Lei', NULL, current_date,
     'Facturata direct din comanda', 'M01', 'ALFA DISTRIBUTIE SRL', 'Magazin Sector 3',
     'RO', 'B', 'Bucuresti', 'Bucuresti Sector 3', 'Bd. Unirii', '70', NULL, '031000', NULL, NULL,
     NULL, '30 zile', NULL, 'Standard',
     false, false, NULL, NULL, NULL,
     current_date - 2, 'Cmd_C', 'DB-C104', 'SEDIU', current_date + 29, NULL),
    (current_date - 6,  'FactCI', 'DB-F303', 'Normala', 'demo', 'demo', NULL, 'EUR', 4.9712, current_date - 1,
     NULL, 'MX1', 'Beta Import SRL', 'Sediu Cluj',
     'RO', 'CJ', 'Cluj', 'Cluj-Napoca', 'Str. Fabricii', '5', NULL, '400000', NULL, NULL,
     'EXW', 'avans', NULL, NULL,
     false, false, NULL, NULL, NULL,
     NULL, NULL, NULL, 'EXTERN', current_date + 24, NULL),
    (current_date,      'FactCI', 'DB-F304', 'Normala', 'demo', 'demo', NULL, 'Lei', NULL, current_date,
     NULL, 'M01', 'Popescu Ion (PF)', NULL,
     'RO', 'TM', 'Timis', 'Timisoara', 'Str. Lalelelor', '3', 'ap. 4', '300000', 'Popescu Ion', '0722000006',
     NULL, 'ramburs', NULL, 'Standard',
     false, false, NULL, NULL, NULL,
     NULL, NULL, NULL, 'SEDIU', current_date, NULL),
    -- stock-consumption document of the first delivery note
    (current_date - 4,  'BC', 'DB-B401', NULL, 'demo', 'demo', NULL, 'Lei', NULL, NULL,
     NULL, 'M01', NULL, NULL,
     NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
     false, false, NULL, NULL, NULL, NULL, NULL, NULL, 'SEDIU', NULL, NULL)
ON CONFLICT DO NOTHING;

-- ---------------------------------------------------------------- lines (the totals follow)
INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_discont_emitent, locatie_livrare,
                     detaliu_text, detaliu_articol, nr_um_ambalare, data_doc_initial, tip_doc_initial, nr_doc_initial,
                     scv_initial)
VALUES
    (current_date - 5,  'Cmd_C',  'DB-C101', 1, 'Cafea boabe 1kg',       24, 62.50000, NULL, 'Rampa 2', NULL, NULL, 6, NULL, NULL, NULL, NULL),
    (current_date - 5,  'Cmd_C',  'DB-C101', 2, 'Cana ceramica alba',    12, 18.90000, 5,    'Rampa 2', NULL, NULL, 12, NULL, NULL, NULL, NULL),
    (current_date - 5,  'Cmd_C',  'DB-C101', 3, 'Transport marfa',        1, 45.00000, NULL, NULL, 'Transport Otopeni', NULL, NULL, NULL, NULL, NULL, NULL),
    (current_date - 8,  'Cmd_C',  'DB-C102', 1, 'Cafea boabe 1kg',       60, 12.40000, NULL, NULL, NULL, NULL, 6, NULL, NULL, NULL, NULL),
    (current_date - 8,  'Cmd_C',  'DB-C102', 2, 'Filtru hartie nr. 4',  100,  1.15000, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
    (current_date - 12, 'Cmd_C',  'DB-C103', 1, 'Cafea macinata 250g',   40, 17.20000, NULL, NULL, NULL, NULL, 20, NULL, NULL, NULL, NULL),
    (current_date - 12, 'Cmd_C',  'DB-C103', 2, 'Ceai verde 20 plicuri', 30,  9.80000, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
    (current_date - 2,  'Cmd_C',  'DB-C104', 1, 'Cafea boabe 1kg',        6, 62.50000, NULL, NULL, NULL, NULL, 6, NULL, NULL, NULL, NULL),
    (current_date - 2,  'Cmd_C',  'DB-C104', 2, 'Montaj espressor',       2, 80.00000, NULL, NULL, 'Montaj la client', NULL, NULL, NULL, NULL, NULL, NULL),
    (current_date - 4,  'AVZ_C',  'DB-A201', 1, 'Cafea boabe 1kg',       24, 62.50000, NULL, NULL, NULL, 'lot 2411', 6, NULL, NULL, NULL, NULL),
    (current_date - 4,  'AVZ_C',  'DB-A201', 2, 'Cana ceramica alba',    10, 18.90000, 5,    NULL, NULL, NULL, 12, NULL, NULL, NULL, NULL),
    (current_date - 7,  'AVZ_C',  'DB-A202', 1, 'Cafea boabe 1kg',       60, 12.40000, NULL, NULL, NULL, NULL, 6, NULL, NULL, NULL, NULL),
    (current_date - 7,  'AVZ_C',  'DB-A202', 2, 'Filtru hartie nr. 4',  100,  1.15000, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
    (current_date - 11, 'AVZ_C',  'DB-A203', 1, 'Cafea macinata 250g',   40, 17.20000, NULL, NULL, NULL, NULL, 20, NULL, NULL, NULL, NULL),
    (current_date - 11, 'AVZ_C',  'DB-A203', 2, 'Ceai verde 20 plicuri', 30,  9.80000, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
    (current_date - 10, 'FactCI', 'DB-F301', 1, 'Cafea macinata 250g',   40, 17.20000, NULL, NULL, NULL, NULL, 20, NULL, NULL, NULL, NULL),
    (current_date - 10, 'FactCI', 'DB-F301', 2, 'Ceai verde 20 plicuri', 30,  9.80000, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
    (current_date - 1,  'FactCI', 'DB-F302', 1, 'Cafea boabe 1kg',        6, 62.50000, NULL, NULL, NULL, NULL, 6, NULL, NULL, NULL, NULL),
    (current_date - 1,  'FactCI', 'DB-F302', 2, 'Montaj espressor',       2, 80.00000, NULL, NULL, 'Montaj la client', NULL, NULL, NULL, NULL, NULL, NULL),
    (current_date - 6,  'FactCI', 'DB-F303', 1, 'Cafea boabe 1kg',       60, 12.40000, NULL, NULL, NULL, NULL, 6, NULL, NULL, NULL, NULL),
    (current_date - 6,  'FactCI', 'DB-F303', 2, 'Filtru hartie nr. 4',  100,  1.15000, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
    (current_date,      'FactCI', 'DB-F304', 1, 'Kit cadou cafea',        1, 149.00000, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
    (current_date,      'FactCI', 'DB-F304', 2, 'Ambalare cadou',         1,  10.00000, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
    (current_date - 4,  'BC',     'DB-B401', 1, 'Cafea boabe 1kg',       24, NULL,      NULL, NULL, NULL, NULL, NULL,
     current_date - 4, 'AVZ_C', 'DB-A201', 1)
ON CONFLICT DO NOTHING;

-- the first note and its consumption document are operated in stock; the order C103 is closed
UPDATE doc SET data_stoc = localtimestamp - interval '4 days' + interval '10 hours'
 WHERE nr_doc IN ('DB-A201', 'DB-B401', 'DB-A203', 'DB-F301') AND data_stoc IS NULL;
UPDATE doc SET data_inchidere = localtimestamp - interval '9 days' WHERE nr_doc = 'DB-C103';
UPDATE doc SET data_listare = localtimestamp - interval '10 days' WHERE nr_doc IN ('DB-A203', 'DB-F301');

-- ---------------------------------------------------------------- what was made from what
INSERT INTO doc_creare (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, data_doc, tip_doc, nr_doc) VALUES
    (current_date - 5,  'Cmd_C', 'DB-C101', current_date - 4,  'AVZ_C',  'DB-A201'),
    (current_date - 8,  'Cmd_C', 'DB-C102', current_date - 7,  'AVZ_C',  'DB-A202'),
    (current_date - 12, 'Cmd_C', 'DB-C103', current_date - 11, 'AVZ_C',  'DB-A203'),
    (current_date - 11, 'AVZ_C', 'DB-A203', current_date - 10, 'FactCI', 'DB-F301'),
    (current_date - 7,  'AVZ_C', 'DB-A202', current_date - 6,  'FactCI', 'DB-F303'),
    (current_date - 2,  'Cmd_C', 'DB-C104', current_date - 1,  'FactCI', 'DB-F302'),
    (current_date - 4,  'AVZ_C', 'DB-A201', current_date - 4,  'BC',     'DB-B401')
ON CONFLICT DO NOTHING;

-- ---------------------------------------------------------------- AWBs
INSERT INTO awb (awb, firma_curier, data_doc, tip_doc, nr_doc, data_awb, tip_flux_awb, tip_awb, loc_emitere_awb,
                 status, data_status) VALUES
    ('2345000111', 'Fan Courier', current_date - 4,  'AVZ_C',  'DB-A201', current_date - 4,  'livrare', 'standard',
     'Sediu', 'Livrat', localtimestamp - interval '2 days'),
    ('80990011223', 'DPD',        current_date - 7,  'AVZ_C',  'DB-A202', current_date - 7,  'livrare', 'colet',
     'Sediu', 'In tranzit', localtimestamp - interval '1 day'),
    ('1SDY0099887', 'SameDay',    current_date - 10, 'FactCI', 'DB-F301', current_date - 10, 'livrare', 'standard',
     'Sediu', 'Livrat', localtimestamp - interval '8 days'),
    ('2345000222', 'Fan Courier', current_date,      'FactCI', 'DB-F304', current_date,      'livrare', 'ramburs',
     'Sediu', NULL, NULL)
ON CONFLICT DO NOTHING;

-- ---------------------------------------------------------------- outside warehouse
INSERT INTO doc_stoc_extern (data_doc, tip_doc, nr_doc, firma_externalizare_stoc, data_comanda_livrare, stare_cmd_wms,
                             dt_stare_cmd_wms) VALUES
    (current_date - 7, 'AVZ_C',  'DB-A202', 'Crosspoint Otopeni', localtimestamp - interval '7 days',
     'scanat partial', localtimestamp - interval '6 days'),
    (current_date - 6, 'FactCI', 'DB-F303', 'Crosspoint Otopeni', localtimestamp - interval '6 days',
     'livrat', localtimestamp - interval '5 days'),
    (current_date - 4, 'AVZ_C',  'DB-A201', 'Crosspoint Otopeni', localtimestamp - interval '4 days',
     'transmis', localtimestamp - interval '4 days')
ON CONFLICT DO NOTHING;

-- ---------------------------------------------------------------- invoices already e-mailed
INSERT INTO doc_email (data_doc, tip_doc, nr_doc, emitent, email_adr, dt_email) VALUES
    (current_date,      'FactCI', 'DB-F304', 'demo', 'ion.popescu@example.invalid', localtimestamp),
    (current_date - 10, 'FactCI', 'DB-F301', 'demo', 'achizitii@gama.example', localtimestamp - interval '9 days'),
    (current_date - 10, 'FactCI', 'DB-F301', 'demo', 'achizitii@gama.example', localtimestamp - interval '8 days');
