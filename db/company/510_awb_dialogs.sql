-- Courier shipment dialogs: the recipient address of a document, the company's bank accounts
-- (and those a user may not use), and the FAN Courier pick lists.

-- The address a document ships to, with the three candidate sets side by side. adresa_dedusa
-- names the set to use: "livrare" when the document carries its own delivery address,
-- "partenerPL" when the document's partner work point has an address, "partener" otherwise.
CREATE OR REPLACE VIEW view_doc_adr_livrare AS
    SELECT d.data_doc, d.tip_doc, d.nr_doc, d.partener, d.partener_punct_lucru,
           CASE
               WHEN coalesce(btrim(d.adr_livrare_localitate), '') <> ''
                    OR coalesce(btrim(d.adr_livrare_strada), '') <> ''
                    OR coalesce(btrim(d.adr_livrare_adresa), '') <> '' THEN 'livrare'
               WHEN pl.partener IS NOT NULL
                    AND (coalesce(btrim(pl.adr_pl_localitate), '') <> ''
                         OR coalesce(btrim(pl.adr_pl_strada), '') <> ''
                         OR coalesce(btrim(pl.adr_pl_adresa), '') <> '') THEN 'partenerPL'
               ELSE 'partener'
           END::varchar(10) AS adresa_dedusa,
           d.adr_livrare_cod_iso_tara AS livrare_cod_iso_tara,
           d.adr_livrare_cod_iso_judet AS livrare_cod_iso_judet,
           d.adr_livrare_judet AS livrare_judet,
           d.adr_livrare_localitate AS livrare_localitate,
           d.adr_livrare_strada AS livrare_strada,
           d.adr_livrare_nr_strada AS livrare_nr_strada,
           d.adr_livrare_adresa AS livrare_adresa,
           d.adr_livrare_cod_postal AS livrare_cod_postal,
           d.adr_livrare_persoana_contact AS livrare_persoana_contact,
           d.adr_livrare_persoana_contact_telefon AS livrare_persoana_contact_telefon,
           pl.adr_pl_cod_iso_tara AS pl_cod_iso_tara,
           pl.adr_pl_cod_iso_judet AS pl_cod_iso_judet,
           pl.adr_pl_judet AS pl_judet,
           pl.adr_pl_localitate AS pl_localitate,
           pl.adr_pl_strada AS pl_strada,
           pl.adr_pl_nr_strada AS pl_nr_strada,
           pl.adr_pl_adresa AS pl_adresa,
           pl.adr_pl_cod_postal AS pl_cod_postal,
           pl.telefon AS pl_telefon,
           pl.email_adr AS pl_email_adr,
           pl.persoana_contact AS pl_persoana_contact,
           p.adr_cod_iso_tara AS partener_cod_iso_tara,
           p.adr_cod_iso_judet AS partener_cod_iso_judet,
           p.adr_judet AS partener_judet,
           p.adr_localitate AS partener_localitate,
           p.adr_strada AS partener_strada,
           p.adr_nr_strada AS partener_nr_strada,
           p.adr_adresa AS partener_adresa,
           p.adr_cod_postal AS partener_cod_postal,
           p.telefon AS partener_telefon,
           p.email_adr AS partener_email_adr,
           p.persoana_contact AS partener_persoana_contact
      FROM doc d
      LEFT JOIN partener p ON p.partener = d.partener
      LEFT JOIN partener_punct_lucru pl
             ON pl.partener = d.partener AND pl.partener_punct_lucru = d.partener_punct_lucru;

-- The company's bank accounts; the one marked implicit is offered first for cash on delivery.
CREATE TABLE IF NOT EXISTS eu_banca (
    banca         varchar(100) NOT NULL,
    cont_banca    varchar(28) NOT NULL,
    da_nu_implicit boolean NOT NULL DEFAULT false,
    moneda        varchar(3),
    discontinued  boolean NOT NULL DEFAULT false,
    PRIMARY KEY (banca, cont_banca)
);

-- Accounts a user may not choose.
CREATE TABLE IF NOT EXISTS emitent_eu_banca_interzis (
    emitent    varchar(100) NOT NULL,
    banca      varchar(100) NOT NULL,
    cont_banca varchar(28) NOT NULL,
    PRIMARY KEY (emitent, banca, cont_banca)
);

-- FAN Courier services, payers and standard remarks offered by the shipment dialog.
CREATE TABLE IF NOT EXISTS fc_tip_serviciu (
    tip_serviciu varchar(50) PRIMARY KEY
);
CREATE TABLE IF NOT EXISTS fc_tip_plata (
    tip_plata varchar(50) PRIMARY KEY
);
CREATE TABLE IF NOT EXISTS fc_observatii (
    observatie varchar(200) PRIMARY KEY
);

-- Creating a FAN Courier AWB from inside the database needs the courier's service reachable
-- from the database server, which this installation does not provide: the call says so
-- instead of pretending to have sent anything.
CREATE OR REPLACE FUNCTION o_awb_api_fan_v2__awb_intern(pjsondocs text, pclientid text, pservice text,
    pbank text, pbankaccount text, pparcel integer, penvelopes integer, pweight double precision,
    pcod double precision, pdeclaredvalue double precision, ppayment text, prefund text,
    preturnpayment text, pobservation text, pcontent text, plength double precision,
    pheight double precision, pwidth double precision, pcostcenter text, poptions text, pname text,
    pcontactperson text, pphone text, pemail text, pcounty text, plocality text, pstreet text,
    pstreetno text, pzipcode text)
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    RAISE EXCEPTION 'Emiterea AWB Fan Courier din baza de date nu este disponibila aici; folositi "Scrie AWB (API)".';
END
$$;
