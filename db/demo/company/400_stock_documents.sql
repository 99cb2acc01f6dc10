-- Demo stock documents for the stock-documents browser ("Stoc"): a supplier order and the
-- warehouse-reception order made from it (sent to the outside warehouse), a reception order made
-- from a client delivery note and the supplier note made from that order (with a quantity that
-- differs, for "DifTransMarfa"), a supplier invoice whose typed totals differ from its lines, a
-- receipt note operated in stock and printed, and a consumption note. Dated relative to today so
-- the default from-date finds them. Numbers start with "DS-".

INSERT INTO doc (data_doc, tip_doc, nr_doc, emitent, operator, moneda, curs, magazie_sursa, magazie_dest, partener,
                 obs_txt) VALUES
    (current_date - 6, 'Cmd_F',   'DS-CF1', 'demo', 'demo', 'EUR', 4.9712, 'MX1', NULL, 'Beta Import SRL',
     'Comanda furnizor cafea'),
    (current_date - 5, 'CmdWmsR', 'DS-WR1', 'demo', 'demo', 'EUR', 4.9712, 'MX1', NULL, 'Beta Import SRL',
     'Receptie WMS din Cmd_F nr. DS-CF1'),
    (current_date - 6, 'CmdWmsR', 'DS-WR2', 'demo', 'demo', 'EUR', 4.9712, 'MX1', NULL, 'Beta Import SRL',
     'Retur din AVZ_C nr. DB-A202'),
    (current_date - 4, 'AVZ_F',   'DS-AF1', 'demo', 'demo', 'EUR', 4.9712, 'MX1', NULL, 'Beta Import SRL', NULL),
    (current_date - 3, 'FactFI',  'DS-FF1', 'demo', 'demo', 'Lei', NULL,   'M01', NULL, 'ALFA DISTRIBUTIE SRL',
     'Factura furnizor: totaluri de pe hartie'),
    (current_date - 2, 'NIR',     'DS-N1',  'demo', 'demo', 'Lei', NULL,   'M01', NULL, 'ALFA DISTRIBUTIE SRL', NULL),
    (current_date - 1, 'BC',      'DS-BC1', 'demo', 'demo', 'Lei', NULL,   'M01', NULL, NULL, 'Consum intern');

INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, lot, data_expirare, detaliu_text) VALUES
    (current_date - 6, 'Cmd_F',   'DS-CF1', 1, 'Cafea boabe 1kg',     200, 9.80000, NULL, NULL, NULL),
    (current_date - 6, 'Cmd_F',   'DS-CF1', 2, 'Filtru hartie nr. 4', 500, 0.62000, NULL, NULL, NULL),
    (current_date - 5, 'CmdWmsR', 'DS-WR1', 1, 'Cafea boabe 1kg',     200, 9.80000, NULL, NULL, NULL),
    (current_date - 5, 'CmdWmsR', 'DS-WR1', 2, 'Filtru hartie nr. 4', 500, 0.62000, NULL, NULL, NULL),
    (current_date - 6, 'CmdWmsR', 'DS-WR2', 1, 'Cafea boabe 1kg',      60, 12.40000, NULL, NULL, NULL),
    (current_date - 6, 'CmdWmsR', 'DS-WR2', 2, 'Filtru hartie nr. 4', 100, 1.15000, NULL, NULL, NULL),
    (current_date - 4, 'AVZ_F',   'DS-AF1', 1, 'Cafea boabe 1kg',      58, 12.40000, 'L2407', current_date + 300, NULL),
    (current_date - 4, 'AVZ_F',   'DS-AF1', 2, 'Filtru hartie nr. 4', 100, 1.15000, NULL, NULL, NULL),
    (current_date - 3, 'FactFI',  'DS-FF1', 1, 'Cana ceramica alba',   24, 11.50000, NULL, NULL, NULL),
    (current_date - 3, 'FactFI',  'DS-FF1', 2, 'Ceai verde 20 plicuri', 40, 6.25000, NULL, NULL, 'bax 40'),
    (current_date - 2, 'NIR',     'DS-N1',  1, 'Cafea macinata 250g', 120, 14.20000, 'L2411', current_date + 200, NULL),
    (current_date - 2, 'NIR',     'DS-N1',  2, 'Cana ceramica alba',   12, 11.50000, NULL, NULL, NULL),
    (current_date - 1, 'BC',      'DS-BC1', 1, 'Cafea boabe 1kg',       2, NULL,     NULL, NULL, 'bucatarie');

INSERT INTO doc_creare (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, data_doc, tip_doc, nr_doc) VALUES
    (current_date - 6, 'Cmd_F',   'DS-CF1', current_date - 5, 'CmdWmsR', 'DS-WR1'),
    (current_date - 7, 'AVZ_C',   'DB-A202', current_date - 6, 'CmdWmsR', 'DS-WR2'),
    (current_date - 6, 'CmdWmsR', 'DS-WR2', current_date - 4, 'AVZ_F',   'DS-AF1');

-- the supplier's paper says 475.50 (goods 406.00, VAT 69.50); the lines give 526.00 + VAT
UPDATE doc SET val_mon = 475.50, val_mon_marfa = 406.00, val_mon_tva = 69.50
 WHERE data_doc = current_date - 3 AND tip_doc = 'FactFI' AND nr_doc = 'DS-FF1';

-- the reception order sent to the outside warehouse
INSERT INTO doc_stoc_extern (data_doc, tip_doc, nr_doc, firma_externalizare_stoc, data_comanda_livrare,
                             stare_cmd_wms, dt_stare_cmd_wms) VALUES
    (current_date - 5, 'CmdWmsR', 'DS-WR1', 'Crosspoint', current_date - 5 + time '10:20', 'transmis',
     current_date - 5 + time '10:20');

-- the receipt note in stock and printed
SELECT o_stoc_scad(current_date - 2, 'NIR', 'DS-N1');
UPDATE doc SET data_listare = current_date - 2 + time '15:42', data_incepe_scanare = current_date - 2 + time '09:05'
 WHERE data_doc = current_date - 2 AND tip_doc = 'NIR' AND nr_doc = 'DS-N1';

INSERT INTO raport_tipizate (tipizat, den_raport, r_java_service, da_nu_valuta) VALUES
    ('NIR',     'Nota de receptie',         'rptNIR',     false),
    ('NIR',     'Nota de receptie (lot)',   'rptNIRLot',  false),
    ('CmdWmsR', 'Comanda receptie WMS',     'rptCmdWmsR', false),
    ('FactFI',  'Factura furnizor',         'rptFactFI',  false),
    ('AVZ_F',   'Aviz furnizor',            'rptAvzF',    false),
    ('BC',      'Bon de consum',            'rptBC',      false);
