-- A company's database: the tables the log-in and the session read.

-- Users (issuers of documents) and their personal settings.
CREATE TABLE emitent (
    emitent                    varchar(100) PRIMARY KEY,
    operator_parola            text,
    discontinued               boolean NOT NULL DEFAULT false,
    eu_punct_lucru             varchar(50),
    da_nu_modif_data_listare   boolean NOT NULL DEFAULT false,
    da_nu_fact_pe_calc         boolean NOT NULL DEFAULT false,
    em_outgoing_email_server   text,
    em_outgoing_email_port     integer,
    em_outgoing_email_secure   boolean DEFAULT false,
    em_outgoing_email_user     text,
    em_outgoing_email_psw      text,
    email                      text
);

-- Applications allowed to log in to this company.
CREATE TABLE aplicatie_mob (
    aplicatie_mob varchar(50) PRIMARY KEY,
    activ         boolean NOT NULL DEFAULT true
);

-- A user's role in an application.
CREATE TABLE aplicatie_mob_emitent (
    aplicatie_mob varchar(50),
    emitent       varchar(100),
    rol           text,
    PRIMARY KEY (aplicatie_mob, emitent)
);

-- The company's own single row.
CREATE TABLE eu (
    eu       varchar(100) PRIMARY KEY,
    jas_ip   text,
    cod_cci  text,
    denumire text
);

-- Company-wide settings, one row.
CREATE TABLE config_qiv (
    id integer PRIMARY KEY DEFAULT 1 CHECK (id = 1),
    da_nu_verif_stoc_la_listare_factura boolean DEFAULT false
);

CREATE TABLE moneda (
    moneda       varchar(3) PRIMARY KEY,
    discontinued boolean NOT NULL DEFAULT false,
    denumire     text
);

-- Log-in / log-out audit.
CREATE TABLE super_login_log_apl (
    id      bigserial PRIMARY KEY,
    utiliz  text,
    aplic   text,
    actiune text,
    data    timestamptz DEFAULT now()
);
