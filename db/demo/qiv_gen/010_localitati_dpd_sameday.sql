-- Demo localities of the DPD and Sameday lists: the places of the demo partners, and a locality
-- that occurs twice in one county (Floresti, Cluj), so the dialogs ask to choose it from the list.

INSERT INTO localitate_dpd (id, name, municipality, region, countryid) VALUES
    (642279132, 'BUCURESTI',   'BUCURESTI',     'BUCURESTI', 642),
    (642279133, 'OTOPENI',     'OTOPENI',       'ILFOV',     642),
    (642279134, 'VOLUNTARI',   'VOLUNTARI',     'ILFOV',     642),
    (642279135, 'PIPERA',      'VOLUNTARI',     'ILFOV',     642),
    (642279136, 'CLUJ-NAPOCA', 'CLUJ-NAPOCA',   'CLUJ',      642),
    (642279137, 'FLORESTI',    'FLORESTI',      'CLUJ',      642),
    (642279138, 'FLORESTI',    'MIHAI VITEAZU', 'CLUJ',      642),
    (642279139, 'IASI',        'IASI',          'IASI',      642),
    (642279140, 'TIMISOARA',   'TIMISOARA',     'TIMIS',     642),
    (642279141, 'BRASOV',      'BRASOV',        'BRASOV',    642),
    (642279142, 'CONSTANTA',   'CONSTANTA',     'CONSTANTA', 642),
    (642279143, 'MANGALIA',    'MANGALIA',      'CONSTANTA', 642)
ON CONFLICT (id) DO NOTHING;

INSERT INTO localitate_smd (id_localitate, localitate, cod_judet, localitate_sup, cod_postal, judet, id_judet) VALUES
    (1,  'Sector 1',    'B',  'Bucuresti',     '011000', 'Bucuresti', 10),
    (3,  'Sector 3',    'B',  'Bucuresti',     '031000', 'Bucuresti', 10),
    (20, 'Otopeni',     'IF', 'Otopeni',       '075100', 'Ilfov',     23),
    (21, 'Voluntari',   'IF', 'Voluntari',     '077190', 'Ilfov',     23),
    (30, 'Cluj-Napoca', 'CJ', 'Cluj-Napoca',   '400000', 'Cluj',      13),
    (31, 'Floresti',    'CJ', 'Floresti',      '407280', 'Cluj',      13),
    (32, 'Floresti',    'CJ', 'Mihai Viteazu', '407396', 'Cluj',      13),
    (40, 'Iasi',        'IS', 'Iasi',          '700000', 'Iasi',      24),
    (50, 'Timisoara',   'TM', 'Timisoara',     '300000', 'Timis',     36),
    (60, 'Brasov',      'BV', 'Brasov',        '500000', 'Brasov',     8),
    (70, 'Constanta',   'CT', 'Constanta',     '900000', 'Constanta', 14)
ON CONFLICT (id_localitate) DO NOTHING;
