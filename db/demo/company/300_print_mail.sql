-- Demo reports for the document kinds, and the demo user's outgoing mail on this machine.
INSERT INTO raport_tipizate (tipizat, den_raport, r_java_service, da_nu_valuta) VALUES
    ('Cmd_C',    'Comanda client',             'rptCmdC',        false),
    ('Cmd_C',    'Comanda client - valuta',    'rptCmdCValuta',  true),
    ('AVZ_C',    'Aviz client',                'rptAvzC',        false),
    ('AVZ_C',    'Aviz client - valuta',       'rptAvzCValuta',  true),
    ('FactCI',   'Factura',                    'rptFactCI',      false),
    ('FactCI',   'Factura - valuta',           'rptFactCIValuta', true),
    ('DeclConf', 'Declaratie de conformitate', 'rptDeclConf',    false),
    ('FactCIM',  'Factura transmisa pe e-mail', 'rptFactCIM',    false);

UPDATE emitent
   SET em_outgoing_email_server = '127.0.0.1',
       em_outgoing_email_port   = 25,
       em_outgoing_email_secure = false,
       em_outgoing_email_user   = 'demo@example.invalid',
       em_outgoing_email_psw    = 'demo'
 WHERE emitent = 'demo';
