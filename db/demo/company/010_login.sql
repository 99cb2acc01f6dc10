-- Demo company: its own row, this application enabled, one user who logs in with "demo" / "demo".
INSERT INTO eu (eu, jas_ip, cod_cci, denumire)
VALUES ('DEMO', '127.0.0.1:8080', 'RO0000000', 'Demo Distributie SRL');

INSERT INTO aplicatie_mob (aplicatie_mob, activ) VALUES ('wqiv', true), ('mWmsQIV', true);

INSERT INTO emitent (emitent, operator_parola, eu_punct_lucru, email)
VALUES ('demo', 'demo', 'SEDIU', 'demo@example.invalid');

INSERT INTO aplicatie_mob_emitent (aplicatie_mob, emitent, rol) VALUES ('mWmsQIV', 'demo', 'operator');

INSERT INTO config_qiv (id, da_nu_verif_stoc_la_listare_factura) VALUES (1, false)
ON CONFLICT (id) DO NOTHING;

-- What the scheduled jobs reported over the last days (dated from the moment of loading).
INSERT INTO log_cron (data_log, aplic, tip_mesaj, mesaj) VALUES
    (date_trunc('day', localtimestamp) - interval '9 days' + interval '2 hours', 'cron_curs_bnr', 'info',
     'Curs BNR preluat: EUR 4.9752'),
    (date_trunc('day', localtimestamp) - interval '5 days' + interval '2 hours', 'cron_curs_bnr', 'info',
     'Curs BNR preluat: EUR 4.9761'),
    (date_trunc('day', localtimestamp) - interval '4 days' + interval '3 hours 15 minutes', 'cron_wms_crosspoint', 'eroare',
     'Comanda AVZ_C 1042 respinsa de WMS: articol necunoscut'),
    (date_trunc('day', localtimestamp) - interval '3 days' + interval '23 hours 30 minutes', 'cron_awb_status', 'info',
     '12 AWB-uri actualizate, 3 livrate'),
    (date_trunc('day', localtimestamp) - interval '2 days' + interval '6 hours', 'cron_edi', 'avertizare',
     'Factura FactCI 2031 nu are cod GLN la punctul de livrare'),
    (date_trunc('day', localtimestamp) - interval '1 day' + interval '2 hours', 'cron_curs_bnr', 'info',
     'Curs BNR preluat: EUR 4.9770'),
    (date_trunc('day', localtimestamp) - interval '1 day' + interval '4 hours 10 minutes', 'cron_wms_crosspoint', 'info',
     'Stoc sincronizat cu WMS: 412 articole'),
    (date_trunc('day', localtimestamp) - interval '1 day' + interval '18 hours 45 minutes', 'cron_edi', 'info',
     '3 facturi transmise prin EDI'),
    (date_trunc('day', localtimestamp) - interval '1 day' + interval '23 hours 30 minutes', 'cron_awb_status', 'eroare',
     'Serviciul Sameday nu a raspuns: timeout'),
    (date_trunc('day', localtimestamp) + interval '1 hour', 'cron_awb_status', 'info',
     '8 AWB-uri actualizate, 5 livrate'),
    (date_trunc('day', localtimestamp) + interval '2 hours', 'cron_curs_bnr', 'info',
     'Curs BNR preluat: EUR 4.9773');
