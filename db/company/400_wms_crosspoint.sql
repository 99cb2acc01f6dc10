-- Outside warehouse run by the Crosspoint WMS: its interface settings and the request bodies the
-- client sends unchanged. An empty body means "nothing to send".

CREATE TABLE IF NOT EXISTS config_crosspoint (
    firma_wms      varchar(200) NOT NULL,
    base_url       text,
    username_wms   text,
    pass_wms       text,
    cod_client_3pl text
);

-- The company's client code at the warehouse; null until configured.
CREATE OR REPLACE FUNCTION o_wms_crosspoint_cod_client_3pl() RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN count(*) = 1 THEN min(cod_client_3pl) END FROM config_crosspoint
$$;

-- Articles that the warehouse handles: stockable ones and products (even non-stockable).
CREATE OR REPLACE FUNCTION o_wms_crosspoint_articol_gestionat(particol text) RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT EXISTS (SELECT 1 FROM articol a
                    WHERE a.articol = particol
                      AND (a.da_nu_stocabil OR EXISTS (SELECT 1 FROM produs p WHERE p.produs = a.articol)))
$$;

-- Partner as a client (or, with pestefurnizor, as a supplier of receipts).
CREATE OR REPLACE FUNCTION o_wms_crosspoint_post_partener(ppartener text, pestefurnizor boolean,
                                                          OUT pjsonpartener text)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    p partener%ROWTYPE;
BEGIN
    pjsonpartener := '';
    SELECT * INTO p FROM partener WHERE partener = ppartener;
    IF NOT FOUND THEN
        RETURN;
    END IF;
    pjsonpartener := json_build_object(
        'CodClient3PL',    o_wms_crosspoint_cod_client_3pl(),
        'CodPartener',     p.partener,
        'CodPunctLivrare', '',
        'Denumire',        p.partener,
        'CodFiscal',       coalesce(p.cod_fiscal, ''),
        'RegCom',          coalesce(nullif(concat_ws('/', p.reg_comert_jud, p.reg_comert_nr,
                                                     to_char(p.reg_comert_data, 'YYYY')), ''), ''),
        'PersoanaJuridica', p.da_nu_persoana_juridica,
        'EsteClient',      NOT coalesce(pestefurnizor, false),
        'EsteFurnizor',    coalesce(pestefurnizor, false),
        'Tara',            coalesce(p.adr_cod_iso_tara, ''),
        'Judet',           coalesce(p.adr_judet, ''),
        'Localitate',      coalesce(p.adr_localitate, ''),
        'Strada',          coalesce(p.adr_strada, ''),
        'Numar',           coalesce(p.adr_nr_strada, ''),
        'Adresa',          coalesce(p.adr_adresa, ''),
        'CodPostal',       coalesce(p.adr_cod_postal, ''),
        'PersoanaContact', coalesce(p.persoana_contact, ''),
        'Telefon',         coalesce(p.telefon, ''),
        'Email',           coalesce(p.email_adr, ''))::text;
END;
$$;

-- A delivery point of a client; sent to the same WMS resource as partners.
CREATE OR REPLACE FUNCTION o_wms_crosspoint_post_partener_pl(ppartener text, ppartenerpl text,
                                                             OUT pjsonpartenerpl text)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    p  partener%ROWTYPE;
    pl partener_punct_lucru%ROWTYPE;
BEGIN
    pjsonpartenerpl := '';
    SELECT * INTO p FROM partener WHERE partener = ppartener;
    IF NOT FOUND THEN
        RETURN;
    END IF;
    SELECT * INTO pl FROM partener_punct_lucru
     WHERE partener = ppartener AND partener_punct_lucru = ppartenerpl;
    IF NOT FOUND THEN
        RETURN;
    END IF;
    pjsonpartenerpl := json_build_object(
        'CodClient3PL',    o_wms_crosspoint_cod_client_3pl(),
        'CodPartener',     p.partener,
        'CodPunctLivrare', pl.partener_punct_lucru,
        'Denumire',        p.partener || ' - ' || pl.partener_punct_lucru,
        'CodFiscal',       coalesce(p.cod_fiscal, ''),
        'PersoanaJuridica', p.da_nu_persoana_juridica,
        'EsteClient',      true,
        'EsteFurnizor',    false,
        'Tara',            coalesce(pl.adr_pl_cod_iso_tara, p.adr_cod_iso_tara, ''),
        'Judet',           coalesce(pl.adr_pl_judet, ''),
        'Localitate',      coalesce(pl.adr_pl_localitate, ''),
        'Strada',          coalesce(pl.adr_pl_strada, ''),
        'Numar',           coalesce(pl.adr_pl_nr_strada, ''),
        'Adresa',          coalesce(pl.adr_pl_adresa, ''),
        'CodPostal',       coalesce(pl.adr_pl_cod_postal, ''),
        'PersoanaContact', coalesce(pl.persoana_contact, p.persoana_contact, ''),
        'Telefon',         coalesce(pl.telefon, p.telefon, ''),
        'Email',           coalesce(pl.email_adr, p.email_adr, ''))::text;
END;
$$;

-- An article (product) with its unit and handling data.
CREATE OR REPLACE FUNCTION o_wms_crosspoint_post_articol(particol text, OUT pjsonarticol text)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    a articol%ROWTYPE;
BEGIN
    pjsonarticol := '';
    SELECT * INTO a FROM articol WHERE articol = particol;
    IF NOT FOUND THEN
        RETURN;
    END IF;
    pjsonarticol := json_build_object(
        'CodClient3PL',     o_wms_crosspoint_cod_client_3pl(),
        'CodProdus',        a.articol,
        'Denumire',         a.articol,
        'CodIntern',        coalesce(a.cod_art, ''),
        'CodBare',          coalesce(a.cod_ean, a.cod_bare, ''),
        'CodProducator',    coalesce(a.cod_la_producator, ''),
        'UM',               a.um,
        'GestiuneLot',      a.da_nu_urm_lot,
        'CotaTVA',          a.proc_tva,
        'GreutateBruta',    coalesce(a.greutate_bruta, 0),
        'NrUnitatiPeRand',  coalesce(a.nr_unitati_pe_rand, 0),
        'NrRanduriPePalet', coalesce(a.nr_randuri_pe_palet, 0),
        'Activ',            NOT a.discontinued)::text;
END;
$$;

-- The article's alternative unit (box, pack...), sent only when the article has one.
CREATE OR REPLACE FUNCTION o_wms_crosspoint_post_um_coresp(particol text, OUT psetransmite boolean,
                                                           OUT pjsonarticolumcoresp text)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    a articol%ROWTYPE;
BEGIN
    psetransmite := false;
    pjsonarticolumcoresp := '';
    SELECT * INTO a FROM articol WHERE articol = particol;
    IF NOT FOUND OR a.um_coresp IS NULL OR btrim(a.um_coresp) = '' THEN
        RETURN;
    END IF;
    psetransmite := true;
    -- a unit without a usable factor is still announced, so that the WMS refuses it visibly
    IF a.coef_um_coresp IS NULL OR a.coef_um_coresp <= 0 THEN
        RETURN;
    END IF;
    pjsonarticolumcoresp := json_build_object(
        'CodClient3PL',       o_wms_crosspoint_cod_client_3pl(),
        'CodProdus',          a.articol,
        'UM',                 a.um,
        'UnitateAlternativa', a.um_coresp,
        'Coeficient',         a.coef_um_coresp,
        'CodBare',            coalesce(a.cod_bare_um_coresp, ''))::text;
END;
$$;

-- Delivery and receipt orders of a document. Lines leaving the company go into the delivery
-- order, lines coming back (returns, or the lines of a receiving document) into the receipt
-- order; only articles the warehouse handles are listed. A half without lines is empty.
CREATE OR REPLACE FUNCTION o_wms_crosspoint_post_livrare(pdatadoc date, ptipdoc text, pnrdoc text,
                                                         OUT pjsonliv text, OUT pjsonret text)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    d          doc%ROWTYPE;
    vintrare   boolean;
    vid        text;
    vpartener  jsonb;
    vliniiliv  jsonb;
    vliniiret  jsonb;
    vdepliv    text;
    vdepret    text;
BEGIN
    pjsonliv := '';
    pjsonret := '';
    SELECT * INTO d FROM doc WHERE data_doc = pdatadoc AND tip_doc = ptipdoc AND nr_doc = pnrdoc;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Documentul % nr. % din % nu exista', ptipdoc, pnrdoc, to_char(pdatadoc, 'YYYY-MM-DD');
    END IF;
    SELECT t.stoc_intrare OR t.tip_doc = 'CmdWmsR' INTO vintrare FROM tip_doc t WHERE t.tip_doc = d.tip_doc;
    vintrare := coalesce(vintrare, false);
    vid := to_char(d.data_doc, 'YYYY-MM-DD') || d.tip_doc || d.nr_doc;

    SELECT jsonb_agg(jsonb_build_object(
               'NrLinie',      p.scv,
               'CodProdus',    p.articol,
               'Cantitate',    abs(p.cant),
               'UM',           coalesce(p.um, a.um),
               'Lot',          coalesce(p.lot, ''),
               'DataExpirare', coalesce(to_char(p.data_expirare, 'YYYY-MM-DD'), ''))
             ORDER BY p.scv) FILTER (WHERE (p.cant > 0) <> vintrare),
           jsonb_agg(jsonb_build_object(
               'NrLinie',      p.scv,
               'CodProdus',    p.articol,
               'Cantitate',    abs(p.cant),
               'UM',           coalesce(p.um, a.um),
               'Lot',          coalesce(p.lot, ''),
               'DataExpirare', coalesce(to_char(p.data_expirare, 'YYYY-MM-DD'), ''))
             ORDER BY p.scv) FILTER (WHERE (p.cant > 0) = vintrare)
      INTO vliniiliv, vliniiret
      FROM doc_poz p
      JOIN articol a ON a.articol = p.articol
     WHERE p.data_doc = d.data_doc AND p.tip_doc = d.tip_doc AND p.nr_doc = d.nr_doc
       AND p.cant <> 0
       AND o_wms_crosspoint_articol_gestionat(p.articol);

    SELECT coalesce(m.wms_cod_depozit, '') INTO vdepliv FROM magazie m WHERE m.magazie = d.magazie_sursa;
    SELECT coalesce(m.wms_cod_depozit, '') INTO vdepret FROM magazie m
     WHERE m.magazie = coalesce(d.magazie_dest, d.magazie_sursa);

    -- the delivery address: the document's own, else the work point's, else the partner's
    SELECT jsonb_build_object(
               'CodPartener',     coalesce(d.partener, ''),
               'CodPunctLivrare', coalesce(d.partener_punct_lucru, ''),
               'Tara',       coalesce(d.adr_livrare_cod_iso_tara, pl.adr_pl_cod_iso_tara, pa.adr_cod_iso_tara, ''),
               'Judet',      coalesce(d.adr_livrare_judet, pl.adr_pl_judet, pa.adr_judet, ''),
               'Localitate', coalesce(d.adr_livrare_localitate, pl.adr_pl_localitate, pa.adr_localitate, ''),
               'Adresa',     coalesce(d.adr_livrare_adresa, pl.adr_pl_adresa, pa.adr_adresa, ''),
               'CodPostal',  coalesce(d.adr_livrare_cod_postal, pl.adr_pl_cod_postal, pa.adr_cod_postal, ''),
               'PersoanaContact', coalesce(d.adr_livrare_persoana_contact, pl.persoana_contact, pa.persoana_contact, ''),
               'Telefon',    coalesce(d.adr_livrare_persoana_contact_telefon, pl.telefon, pa.telefon, ''))
      INTO vpartener
      FROM (SELECT 1) x
      LEFT JOIN partener pa ON pa.partener = d.partener
      LEFT JOIN partener_punct_lucru pl ON pl.partener = d.partener
                                       AND pl.partener_punct_lucru = d.partener_punct_lucru;

    IF vliniiliv IS NOT NULL THEN
        pjsonliv := (jsonb_build_object(
            'CodClient3PL',  o_wms_crosspoint_cod_client_3pl(),
            'IdDocumentERP', vid || '(L)',
            'TipDocument',   d.tip_doc,
            'NumarDocument', d.nr_doc,
            'DataDocument',  to_char(d.data_doc, 'YYYY-MM-DD'),
            'DataLivrare',   to_char(coalesce(d.data_livrare, d.data_doc), 'YYYY-MM-DD'),
            'CodDepozit',    vdepliv,
            'Observatii',    coalesce(d.obs_txt, ''),
            'Linii',         vliniiliv) || vpartener)::text;
    END IF;
    IF vliniiret IS NOT NULL THEN
        pjsonret := (jsonb_build_object(
            'CodClient3PL',  o_wms_crosspoint_cod_client_3pl(),
            'IdDocumentERP', vid || '(R)',
            'TipDocument',   d.tip_doc,
            'NumarDocument', d.nr_doc,
            'DataDocument',  to_char(d.data_doc, 'YYYY-MM-DD'),
            'DataReceptie',  to_char(coalesce(d.data_livrare, d.data_doc), 'YYYY-MM-DD'),
            'CodDepozit',    vdepret,
            'Observatii',    coalesce(d.obs_txt, ''),
            'Linii',         vliniiret) || vpartener)::text;
    END IF;
END;
$$;
