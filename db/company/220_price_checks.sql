-- Price policies and suppliers' prices: the references the documents' prices are checked against.

-- A price policy lists sale prices without VAT, in lei, per article. A policy assigned to
-- partners (politica_pret_partener) applies only to them; one without partners applies to all.
CREATE TABLE IF NOT EXISTS politica_pret (
    politica_pret varchar(50) PRIMARY KEY,
    prioritate    integer NOT NULL DEFAULT 100, -- lower wins among policies that apply alike
    data_inceput  date,
    data_sfarsit  date,
    discontinued  boolean NOT NULL DEFAULT false
);

CREATE TABLE IF NOT EXISTS politica_pret_partener (
    politica_pret varchar(50) NOT NULL REFERENCES politica_pret ON UPDATE CASCADE ON DELETE CASCADE,
    partener      varchar(100) NOT NULL REFERENCES partener ON UPDATE CASCADE ON DELETE CASCADE,
    PRIMARY KEY (politica_pret, partener)
);

CREATE TABLE IF NOT EXISTS politica_pret_articol (
    politica_pret           varchar(50) NOT NULL REFERENCES politica_pret ON UPDATE CASCADE ON DELETE CASCADE,
    articol                 varchar(200) NOT NULL REFERENCES articol ON UPDATE CASCADE ON DELETE CASCADE,
    pret_vanz_fara_tva_lei  numeric(18, 5) NOT NULL,
    PRIMARY KEY (politica_pret, articol)
);
CREATE INDEX IF NOT EXISTS politica_pret_articol_art ON politica_pret_articol (articol);

-- The price a supplier asks a partner's article for.
CREATE TABLE IF NOT EXISTS partener_articol (
    partener          varchar(100) NOT NULL REFERENCES partener ON UPDATE CASCADE ON DELETE CASCADE,
    articol           varchar(200) NOT NULL REFERENCES articol ON UPDATE CASCADE ON DELETE CASCADE,
    pret_la_furnizor  numeric(18, 5),
    moneda            varchar(3),
    PRIMARY KEY (partener, articol)
);
ALTER TABLE partener_articol ADD COLUMN IF NOT EXISTS pret_la_furnizor numeric(18, 5);
ALTER TABLE partener_articol ADD COLUMN IF NOT EXISTS moneda varchar(3);

DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_type WHERE typname = 't_pret_articol') THEN
        CREATE TYPE t_pret_articol AS (
            ppolitica_pret          text,
            ppret_vanz_fara_tva_lei numeric,
            perr                    text
        );
    END IF;
END
$$;

-- The policy price of an article for a partner on a day (today when null): the partner's own
-- policies first, then the general ones, each by priority then name. When no policy has a
-- price, the price is null and perr says why.
CREATE OR REPLACE FUNCTION o_afla_pret_articol(particol text, ppartener text, pdata date)
RETURNS t_pret_articol LANGUAGE plpgsql STABLE AS $$
DECLARE
    vzi date := coalesce(pdata, current_date);
    vrez t_pret_articol;
BEGIN
    IF particol IS NULL OR NOT EXISTS (SELECT 1 FROM articol WHERE articol = particol) THEN
        vrez.perr := 'Articol inexistent: ' || coalesce(particol, '(nul)');
        RETURN vrez;
    END IF;
    SELECT pp.politica_pret, pa.pret_vanz_fara_tva_lei
      INTO vrez.ppolitica_pret, vrez.ppret_vanz_fara_tva_lei
      FROM politica_pret pp
      JOIN politica_pret_articol pa ON pa.politica_pret = pp.politica_pret AND pa.articol = particol
     WHERE NOT pp.discontinued
       AND (pp.data_inceput IS NULL OR pp.data_inceput <= vzi)
       AND (pp.data_sfarsit IS NULL OR pp.data_sfarsit >= vzi)
       AND (EXISTS (SELECT 1 FROM politica_pret_partener x
                     WHERE x.politica_pret = pp.politica_pret AND x.partener = ppartener)
            OR NOT EXISTS (SELECT 1 FROM politica_pret_partener x WHERE x.politica_pret = pp.politica_pret))
     ORDER BY EXISTS (SELECT 1 FROM politica_pret_partener x
                       WHERE x.politica_pret = pp.politica_pret AND x.partener = ppartener) DESC,
              pp.prioritate, pp.politica_pret
     LIMIT 1;
    IF NOT FOUND THEN
        vrez.perr := 'Articolul ' || particol || ' nu are pret in nicio politica de pret valabila';
    END IF;
    RETURN vrez;
END
$$;
