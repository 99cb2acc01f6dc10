-- Reference data: partners and their work points, warehouses, articles, internal orders,
-- localities and counties, transports, delivery modes, document subtypes and groups.
-- Read by the pickers and by the documents; the client never writes here except the article list.

CREATE TABLE tara (
    cod_iso_tara varchar(2) PRIMARY KEY,
    tara         text NOT NULL,
    discontinued boolean NOT NULL DEFAULT false
);

-- Counties. A name may occur more than once (an old code kept as retired); the active one counts.
CREATE TABLE judet (
    cod_judet    varchar(3) PRIMARY KEY,
    judet        text NOT NULL,
    cod_iso_tara varchar(2) NOT NULL DEFAULT 'RO',
    discontinued boolean NOT NULL DEFAULT false
);

-- Localities; the county is named, not coded.
CREATE TABLE localitate_judet_tara (
    id                    serial PRIMARY KEY,
    localitate            text NOT NULL,
    judet                 text,
    cod_postal_localitate text,
    cod_iso_tara          varchar(2) NOT NULL DEFAULT 'RO'
);

CREATE TABLE wms_serviciu (
    wms_serviciu varchar(47) PRIMARY KEY,
    adresa_ip    text,
    protocol     text
);

CREATE TABLE partener (
    partener                  varchar(100) PRIMARY KEY,
    cod_fiscal                text,
    cod_cci                   text,
    reg_comert_jud            varchar(5),
    reg_comert_nr             varchar(7),
    reg_comert_data           date,
    da_nu_persoana_juridica   boolean NOT NULL DEFAULT true,
    moneda_default            varchar(3),
    mod_livrare_marfa_default varchar(25),
    telefon                   varchar(50),
    email_adr                 varchar(100),
    persoana_contact          text,
    adr_cod_iso_tara          text,
    adr_cod_iso_judet         text,
    adr_judet                 text,
    adr_localitate            text,
    adr_strada                text,
    adr_nr_strada             text,
    adr_adresa                text,
    adr_cod_postal            text,
    discontinued              boolean NOT NULL DEFAULT false
);

-- Work points (delivery addresses) of a partner.
CREATE TABLE partener_punct_lucru (
    partener             varchar(100) NOT NULL REFERENCES partener ON UPDATE CASCADE,
    partener_punct_lucru varchar(50) NOT NULL,
    adr_pl_cod_iso_tara  text,
    adr_pl_cod_iso_judet text,
    adr_pl_judet         text,
    adr_pl_localitate    text,
    adr_pl_strada        text,
    adr_pl_nr_strada     text,
    adr_pl_adresa        text,
    adr_pl_cod_postal    text,
    telefon              varchar(50),
    email_adr            varchar(100),
    persoana_contact     text,
    discontinued         boolean NOT NULL DEFAULT false,
    PRIMARY KEY (partener, partener_punct_lucru)
);

CREATE TABLE magazie (
    magazie                 varchar(5) PRIMARY KEY,
    den_magazie             text,
    eu_punct_lucru          varchar(50),
    gestionar               text,
    localit                 text,
    adresa                  text,
    tip_mag                 text,
    jurnal                  text,
    data_blocare            date,
    aq                      text,
    operator_blocare        text,
    data_actiune            timestamp,
    da_nu_pos               boolean NOT NULL DEFAULT false,
    da_nu_modif_pret_pos    boolean NOT NULL DEFAULT false,
    da_nu_cod_bare          boolean NOT NULL DEFAULT false,
    magazie_sup             varchar(5),
    data_licitatie          date,
    da_nu_magazie_rezervare boolean NOT NULL DEFAULT false,
    discontinued            boolean NOT NULL DEFAULT false,
    wms_serviciu            varchar(47) REFERENCES wms_serviciu ON UPDATE CASCADE,
    wms_cod_depozit         text,
    wms_tip_depozit         text
);

CREATE TABLE articol (
    articol             varchar(200) PRIMARY KEY,
    da_nu_stocabil      boolean NOT NULL DEFAULT true,
    cod_art             text,
    cod_bare            varchar(48),
    cod_ean             text,
    discontinued        boolean NOT NULL DEFAULT false,
    data_ins            timestamp NOT NULL DEFAULT now(),
    cod_la_producator   varchar(25),
    da_nu_urm_lot       boolean NOT NULL DEFAULT false,
    um                  varchar(5) NOT NULL DEFAULT 'buc',
    um_coresp           varchar(5),
    coef_um_coresp      double precision,
    nr_unitati_pe_rand  integer,
    nr_randuri_pe_palet integer,
    cod_bare_um_coresp  varchar(48),
    proc_tva            numeric(5, 2) NOT NULL DEFAULT 19,
    greutate_bruta      numeric(12, 3),
    da_nu_produs_finit  boolean NOT NULL DEFAULT false,
    moneda              varchar(3)
);

-- Current stock per warehouse and article, kept by the stock postings of the company database.
CREATE TABLE stoc_curent_ma (
    magazie_sursa varchar(5) NOT NULL REFERENCES magazie ON UPDATE CASCADE,
    articol       varchar(200) NOT NULL REFERENCES articol ON UPDATE CASCADE,
    cant          numeric(15, 3) NOT NULL DEFAULT 0 CONSTRAINT stoc_curent_ma_cant_pozitiva CHECK (cant >= 0),
    PRIMARY KEY (magazie_sursa, articol)
);

-- Articles with a stock other than zero, by warehouse.
CREATE VIEW view_stoc_curent_ma_simplu AS
    SELECT magazie_sursa, articol, cant
      FROM stoc_curent_ma
     WHERE cant <> 0;

-- Internal orders (projects); a tree through com_int_sup.
CREATE TABLE com_int (
    com_int        varchar(25) PRIMARY KEY,
    com_int_sup    varchar(25) REFERENCES com_int ON UPDATE CASCADE,
    den_comanda    text,
    partener       varchar(100) REFERENCES partener ON UPDATE CASCADE,
    data_start     date,
    data_inchidere date,
    discontinued   boolean NOT NULL DEFAULT false
);

-- Transport firms used on documents.
CREATE TABLE discount_alte_transport (
    transport    varchar(25) PRIMARY KEY,
    discontinued boolean NOT NULL DEFAULT false
);

CREATE TABLE mod_livrare_marfa (
    mod_livrare_marfa varchar(25) PRIMARY KEY,
    discontinued      boolean NOT NULL DEFAULT false
);

-- Subtypes of a document type.
CREATE TABLE tip_doc_fel (
    tip_doc      varchar(7) NOT NULL,
    tip_doc_fel  varchar(15) NOT NULL,
    discontinued boolean NOT NULL DEFAULT false,
    PRIMARY KEY (tip_doc, tip_doc_fel)
);

CREATE TABLE gr_doc (
    gr_doc       varchar(25) PRIMARY KEY,
    denumire     text,
    discontinued boolean NOT NULL DEFAULT false
);

-- Users who may act as commission agents on documents.
ALTER TABLE emitent ADD COLUMN IF NOT EXISTS este_comisionar boolean NOT NULL DEFAULT false;

-- The company's currencies.
INSERT INTO moneda (moneda, denumire) VALUES
    ('Lei', 'Leu romanesc'),
    ('EUR', 'Euro'),
    ('USD', 'Dolar american')
ON CONFLICT (moneda) DO NOTHING;
