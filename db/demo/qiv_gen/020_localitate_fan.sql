-- A few of the localities FAN Courier serves, for the demo's pick list.
INSERT INTO localitate_fan (localitate, judet, agentie, km) VALUES
    ('Bucuresti', 'Bucuresti', 'Bucuresti', 0),
    ('Otopeni', 'Ilfov', 'Bucuresti', 0),
    ('Voluntari', 'Ilfov', 'Bucuresti', 0),
    ('Popesti-Leordeni', 'Ilfov', 'Bucuresti', 0),
    ('Cluj-Napoca', 'Cluj', 'Cluj', 0),
    ('Floresti', 'Cluj', 'Cluj', 4),
    ('Iasi', 'Iasi', 'Iasi', 0),
    ('Timisoara', 'Timis', 'Timisoara', 0),
    ('Brasov', 'Brasov', 'Brasov', 0),
    ('Constanta', 'Constanta', 'Constanta', 0),
    ('Pitesti', 'Arges', 'Pitesti', 0),
    ('Sibiu', 'Sibiu', 'Sibiu', 0),
    ('Oradea', 'Bihor', 'Oradea', 0),
    ('Craiova', 'Dolj', 'Craiova', 0),
    ('Ploiesti', 'Prahova', 'Ploiesti', 0);
