-- Demo reference data: partners (with and without work points and default currencies),
-- warehouses, articles (stocked, services), internal orders, localities, agents, transports,
-- delivery modes, document subtypes and groups, and a few open orders.

INSERT INTO moneda (moneda, denumire, discontinued) VALUES
    ('GBP', 'Lira sterlina', false),
    ('HUF', 'Forint', false),
    ('ROL', 'Leu vechi', true)
ON CONFLICT (moneda) DO NOTHING;

INSERT INTO tara (cod_iso_tara, tara) VALUES ('RO', 'Romania'), ('HU', 'Ungaria'), ('BG', 'Bulgaria');

INSERT INTO judet (cod_judet, judet, cod_iso_tara, discontinued) VALUES
    ('B',  'Bucuresti', 'RO', false),
    ('BU', 'Bucuresti', 'RO', true),   -- old code, retired
    ('CJ', 'Cluj',      'RO', false),
    ('IF', 'Ilfov',     'RO', false),
    ('IS', 'Iasi',      'RO', false),
    ('TM', 'Timis',     'RO', false),
    ('BV', 'Brasov',    'RO', false),
    ('CT', 'Constanta', 'RO', false);

INSERT INTO localitate_judet_tara (localitate, judet, cod_postal_localitate, cod_iso_tara) VALUES
    ('Bucuresti Sector 1', 'Bucuresti', '011000', 'RO'),
    ('Bucuresti Sector 3', 'BUCURESTI', '031000', 'RO'),
    ('Cluj-Napoca',        'Cluj',      '400000', 'RO'),
    ('Floresti',           'Cluj',      '407280', 'RO'),
    ('Otopeni',            'Ilfov',     '075100', 'RO'),
    ('Voluntari',          'ilfov',     '077190', 'RO'),
    ('Iasi',               'Iasi',      '700000', 'RO'),
    ('Timisoara',          'Timis',     '300000', 'RO'),
    ('Brasov',             'Brasov',    '500000', 'RO'),
    ('Constanta',          'Constanta', '900000', 'RO'),
    ('Budapesta',          'Pest',      '1011',   'HU');

INSERT INTO wms_serviciu (wms_serviciu, adresa_ip, protocol) VALUES
    ('Crosspoint', '127.0.0.1:8091', 'http');

INSERT INTO partener (partener, cod_fiscal, da_nu_persoana_juridica, moneda_default, mod_livrare_marfa_default,
                      telefon, email_adr, adr_cod_iso_tara, adr_cod_iso_judet, adr_judet, adr_localitate,
                      adr_strada, adr_nr_strada, adr_adresa, adr_cod_postal, discontinued) VALUES
    ('ALFA DISTRIBUTIE SRL', 'RO1000001', true, 'Lei', 'Standard', '0211000001', 'comenzi@alfa.example',
     'RO', 'B', 'Bucuresti', 'Bucuresti Sector 1', 'Str. Victoriei', '10', 'et. 2', '011000', false),
    ('Beta Import SRL', 'RO1000002', true, 'EUR', NULL, '0264000002', 'office@beta.example',
     'RO', 'CJ', 'Cluj', 'Cluj-Napoca', 'Str. Fabricii', '5', NULL, '400000', false),
    ('beta market srl', 'RO1000003', true, NULL, NULL, '0264000003', NULL,
     'RO', 'CJ', 'Cluj', 'Floresti', 'Str. Avram Iancu', '120', NULL, '407280', false),
    ('Gama Retail SA', 'RO1000004', true, 'Lei', 'Express', '0232000004', 'achizitii@gama.example',
     'RO', 'IS', 'Iasi', 'Iasi', 'Bd. Independentei', '1', 'bl. A', '700000', false),
    ('Delta Trade Kft', 'HU2000005', true, 'HUF', NULL, '+3610000005', 'orders@delta.example',
     'HU', NULL, 'Pest', 'Budapesta', 'Vaci utca', '12', NULL, '1011', false),
    ('Popescu Ion (PF)', NULL, false, NULL, NULL, '0722000006', 'ion.popescu@example.invalid',
     'RO', 'TM', 'Timis', 'Timisoara', 'Str. Lalelelor', '3', 'ap. 4', '300000', false),
    ('Omega Vechi SRL', 'RO1000007', true, 'Lei', NULL, NULL, NULL,
     'RO', 'BV', 'Brasov', 'Brasov', 'Str. Lunga', '9', NULL, '500000', true),
    ('O''Neill Logistic SRL', 'RO1000008', true, 'EUR', NULL, '0241000008', 'logistic@oneill.example',
     'RO', 'CT', 'Constanta', 'Constanta', 'Str. Portului', '2', NULL, '900000', false);

INSERT INTO partener_punct_lucru (partener, partener_punct_lucru, adr_pl_cod_iso_tara, adr_pl_cod_iso_judet,
                                  adr_pl_judet, adr_pl_localitate, adr_pl_strada, adr_pl_nr_strada, adr_pl_adresa,
                                  adr_pl_cod_postal, telefon, email_adr) VALUES
    ('ALFA DISTRIBUTIE SRL', 'Depozit Otopeni', 'RO', 'IF', 'Ilfov', 'Otopeni', 'Calea Bucurestilor', '224', 'hala 3',
     '075100', '0211000011', 'depozit@alfa.example'),
    ('ALFA DISTRIBUTIE SRL', 'Magazin Sector 3', 'RO', 'B', 'Bucuresti', 'Bucuresti Sector 3', 'Bd. Unirii', '70', NULL,
     '031000', '0211000012', NULL),
    ('Beta Import SRL', 'Sediu Cluj', 'RO', 'CJ', 'Cluj', 'Cluj-Napoca', 'Str. Fabricii', '5', NULL,
     '400000', '0264000002', 'office@beta.example'),
    ('Gama Retail SA', 'Gama Iasi Nord', 'RO', 'IS', 'Iasi', 'Iasi', 'Str. Pacurari', '88', NULL,
     '700000', NULL, NULL),
    ('Gama Retail SA', 'Gama Voluntari', 'RO', 'IF', 'Ilfov', 'Voluntari', 'Sos. Pipera', '1', 'intrarea B',
     '077190', '0232000044', 'voluntari@gama.example');

INSERT INTO magazie (magazie, den_magazie, eu_punct_lucru, gestionar, localit, adresa, tip_mag, jurnal,
                     da_nu_pos, da_nu_magazie_rezervare, discontinued, wms_serviciu, wms_cod_depozit, wms_tip_depozit) VALUES
    ('M01', 'Depozit central',      'SEDIU',   'Ionescu Maria', 'Bucuresti', 'Str. Depozitului 1', 'depozit', 'J01',
     false, false, false, NULL, NULL, NULL),
    ('M02', 'Magazin Cluj',         'CLUJ',    'Pop Andrei',    'Cluj-Napoca', 'Str. Fabricii 7', 'magazin', 'J02',
     true,  false, false, NULL, NULL, NULL),
    ('MX1', 'Depozit externalizat', 'EXTERN',  NULL,            'Otopeni', 'Calea Bucurestilor 300', 'depozit', 'J03',
     false, false, false, 'Crosspoint', 'CP-OTP', 'B2B'),
    ('MR1', 'Rezervari',            'SEDIU',   'Ionescu Maria', 'Bucuresti', 'Str. Depozitului 1', 'rezervare', 'J01',
     false, true,  false, NULL, NULL, NULL),
    ('M09', 'Depozit inchis',       'SEDIU',   NULL,            'Bucuresti', NULL, 'depozit', 'J09',
     false, false, true,  NULL, NULL, NULL);

INSERT INTO articol (articol, da_nu_stocabil, cod_art, cod_bare, cod_ean, cod_la_producator, da_nu_urm_lot, um,
                     proc_tva, greutate_bruta, da_nu_produs_finit, discontinued) VALUES
    ('Cafea boabe 1kg',        true,  'CAF001', '5940000000011', '5940000000011', 'CB-1000', true,  'buc', 9,  1.050, false, false),
    ('Cafea macinata 250g',    true,  'CAF002', '5940000000028', '5940000000028', 'CM-250',  true,  'buc', 9,  0.270, false, false),
    ('Ceai verde 20 plicuri',  true,  'CEA001', '5940000000035', '5940000000035', 'TV-20',   false, 'cut', 9,  0.060, false, false),
    ('Cana ceramica alba',     true,  'CAN001', '5940000000042', NULL,            'MUG-W',   false, 'buc', 19, 0.350, false, false),
    ('Filtru hartie nr. 4',    true,  'FIL004', '5940000000059', '5940000000059', NULL,      false, 'set', 19, 0.120, false, false),
    ('Espressor compact',      true,  'ESP100', '5940000000066', '5940000000066', 'EC-100',  false, 'buc', 19, 4.800, false, true),
    ('Kit cadou cafea',        false, 'KIT001', '5940000000073', NULL,            NULL,      false, 'buc', 19, 1.500, true,  false),
    ('Transport marfa',        false, 'SRV001', NULL,            NULL,            NULL,      false, 'buc', 19, NULL,  false, false),
    ('Montaj espressor',       false, 'SRV002', NULL,            NULL,            NULL,      false, 'ora', 19, NULL,  false, false),
    ('Ambalare cadou',         false, 'SRV003', NULL,            NULL,            NULL,      false, 'buc', 19, NULL,  false, false);

INSERT INTO stoc_curent_ma (magazie_sursa, articol, cant) VALUES
    ('M01', 'Cafea boabe 1kg',       120),
    ('M01', 'Cafea macinata 250g',   340),
    ('M01', 'Ceai verde 20 plicuri',  75),
    ('M01', 'Cana ceramica alba',     48),
    ('M01', 'Filtru hartie nr. 4',     0),
    ('M02', 'Cafea boabe 1kg',        15),
    ('M02', 'Cana ceramica alba',     12),
    ('MX1', 'Cafea boabe 1kg',       600),
    ('MX1', 'Filtru hartie nr. 4',   250),
    ('MR1', 'Cafea boabe 1kg',        30);

INSERT INTO com_int (com_int, com_int_sup, den_comanda, partener, data_start, data_inchidere, discontinued) VALUES
    ('PRJ-2024',     NULL,       'Proiecte 2024',                  NULL,                   '2024-01-01', '2024-12-31', true),
    ('PRJ-2025',     NULL,       'Proiecte 2025',                  NULL,                   '2025-01-01', NULL,         false),
    ('PRJ-ALFA-01',  'PRJ-2025', 'Amenajare cafenea Alfa',         'ALFA DISTRIBUTIE SRL', '2025-02-10', NULL,         false),
    ('PRJ-GAMA-01',  'PRJ-2025', 'Corner cafea Gama Iasi',         'Gama Retail SA',       '2025-03-01', NULL,         false),
    ('INT-MARKETING', NULL,      'Mostre si materiale promotionale', NULL,                 '2025-01-01', NULL,         false);

-- Commission agents are users flagged as such.
INSERT INTO emitent (emitent, eu_punct_lucru, este_comisionar, discontinued) VALUES
    ('Agent Vasile Marin', 'SEDIU', true,  false),
    ('Agent Elena Dobre',  'CLUJ',  true,  false),
    ('Agent Retras',       'SEDIU', true,  true),
    ('Operator Depozit',   'SEDIU', false, false)
ON CONFLICT (emitent) DO NOTHING;

INSERT INTO discount_alte_transport (transport, discontinued) VALUES
    ('Curier FAN', false), ('Curier DPD', false), ('Sameday', false), ('Transport propriu', false),
    ('Curier vechi', true);

INSERT INTO mod_livrare_marfa (mod_livrare_marfa, discontinued) VALUES
    ('Standard', false), ('Express', false), ('Ridicare personala', false), ('Palet', false),
    ('Posta', true);

INSERT INTO tip_doc_fel (tip_doc, tip_doc_fel, discontinued) VALUES
    ('AVZ_C',  'Urmeaza factura', false),
    ('AVZ_C',  'Transfer',        false),
    ('AVZ_C',  'Mostre',          false),
    ('AVZ_C',  'Consignatie',     true),
    ('FactCI', 'Normala',         false),
    ('FactCI', 'Avans',           false),
    ('FactCI', 'Storno',          false),
    ('Cmd_C',  'Normala',         false);

INSERT INTO gr_doc (gr_doc, denumire, discontinued) VALUES
    ('Retail',    'Livrari magazine',     false),
    ('HoReCa',    'Hoteluri, restaurante', false),
    ('Online',    'Comenzi online',       false),
    ('Vechi',     'Grupa veche',          true);

-- A few client orders and invoices, recent and older, some still open: the active-partner search and
-- the open-order picker read them. Only when the documents table is there.
DO $$
BEGIN
    IF to_regclass('doc') IS NULL THEN
        RETURN;
    END IF;
    INSERT INTO doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, partener_punct_lucru, moneda, curs,
                     obs_txt, magazie_sursa, data_anulare, data_inchidere)
    VALUES
        (current_date - 2,   'Cmd_C',  'D-1001', 'demo', 'demo', 'ALFA DISTRIBUTIE SRL', 'Depozit Otopeni', 'Lei', NULL,
         'Livrare urgenta', 'M01', NULL, NULL),
        (current_date - 10,  'Cmd_C',  'D-1002', 'demo', 'demo', 'ALFA DISTRIBUTIE SRL', 'Magazin Sector 3', 'Lei', NULL,
         NULL, 'M01', NULL, NULL),
        (current_date - 15,  'Cmd_C',  'D-1003', 'demo', 'demo', 'ALFA DISTRIBUTIE SRL', NULL, 'Lei', NULL,
         'Anulata de client', 'M01', current_date - 14, NULL),
        (current_date - 40,  'Cmd_C',  'D-1004', 'demo', 'demo', 'ALFA DISTRIBUTIE SRL', NULL, 'Lei', NULL,
         NULL, 'M01', NULL, current_date - 30),
        (current_date - 20,  'Cmd_C',  'D-1005', 'demo', 'demo', 'Beta Import SRL', 'Sediu Cluj', 'EUR', 4.97,
         NULL, 'MX1', NULL, NULL),
        (current_date - 60,  'FactCI', 'D-2001', 'demo', 'demo', 'Gama Retail SA', 'Gama Iasi Nord', 'Lei', NULL,
         NULL, 'M01', NULL, NULL),
        (current_date - 99,  'Cmd_C',  'D-1006', 'demo', 'demo', 'Omega Vechi SRL', NULL, 'Lei', NULL,
         NULL, 'M01', NULL, NULL),
        (current_date - 150, 'FactCI', 'D-2002', 'demo', 'demo', 'Delta Trade Kft', NULL, 'HUF', NULL,
         NULL, 'M01', NULL, NULL)
    ON CONFLICT DO NOTHING;
END
$$;
