-- EDI: provider accounts per partner and the XML of invoices and despatch advices.

CREATE TABLE IF NOT EXISTS edi_ofertant (
    edi_ofertant varchar(47) PRIMARY KEY,
    partener     varchar(100) REFERENCES partener ON UPDATE CASCADE,
    edi_serviciu varchar(47)
);
ALTER TABLE edi_ofertant ADD COLUMN IF NOT EXISTS aviz_client boolean NOT NULL DEFAULT false;
ALTER TABLE edi_ofertant ADD COLUMN IF NOT EXISTS fact_client boolean NOT NULL DEFAULT false;

-- The partner's account at its EDI provider; wsdl_loc is the provider's host name.
CREATE TABLE IF NOT EXISTS ws_docprocess (
    partener varchar(100) NOT NULL REFERENCES partener ON UPDATE CASCADE,
    user_n   varchar(100) NOT NULL,
    psw      varchar(100) NOT NULL,
    wsdl_loc varchar(100) NOT NULL,
    PRIMARY KEY (partener, user_n, wsdl_loc)
);

-- Header and lines of one document as EDI XML; root is 'Invoice' or 'DespatchAdvice'.
CREATE OR REPLACE FUNCTION o_edi_doc_xml(pdatadoc date, ptipdoc text, pnrdoc text, proot text)
RETURNS text LANGUAGE plpgsql STABLE AS $$
DECLARE
    d doc%ROWTYPE;
    v_eu eu%ROWTYPE;
    v_part partener%ROWTYPE;
    v_lines xml;
BEGIN
    SELECT * INTO d FROM doc WHERE data_doc = pdatadoc AND tip_doc = ptipdoc AND nr_doc = pnrdoc;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Document inexistent: %, %, %', pdatadoc, ptipdoc, pnrdoc;
    END IF;
    SELECT * INTO v_eu FROM eu LIMIT 1;
    SELECT * INTO v_part FROM partener WHERE partener = d.partener;

    SELECT xmlagg(xmlelement(name "Line",
               xmlattributes(p.scv AS "no"),
               xmlelement(name "Item", p.articol),
               xmlelement(name "EAN", a.cod_ean),
               xmlelement(name "UnitOfMeasure", coalesce(p.um, a.um)),
               xmlelement(name "Quantity", p.cant),
               CASE WHEN proot = 'Invoice' THEN xmlconcat(
                   xmlelement(name "Price", p.pret),
                   xmlelement(name "VatRate", p.proc_tva),
                   xmlelement(name "Amount",
                              round(o_doc_poz_valoare(p.cant, p.pret, p.proc_discont_emitent), 2))) END)
               ORDER BY p.scv)
      INTO v_lines
      FROM doc_poz p LEFT JOIN articol a ON a.articol = p.articol
     WHERE p.data_doc = d.data_doc AND p.tip_doc = d.tip_doc AND p.nr_doc = d.nr_doc;

    RETURN '<?xml version="1.0" encoding="UTF-8"?>' || chr(10) ||
        xmlelement(name "Document", xmlattributes(proot AS "type"),
            xmlelement(name "Header",
                xmlelement(name "Number", d.nr_doc),
                xmlelement(name "Date", to_char(d.data_doc, 'YYYY-MM-DD')),
                xmlelement(name "Currency", d.moneda),
                xmlelement(name "Supplier",
                    xmlelement(name "Name", v_eu.denumire),
                    xmlelement(name "VatId", v_eu.cod_cci)),
                xmlelement(name "Buyer",
                    xmlelement(name "Name", d.partener),
                    xmlelement(name "VatId", v_part.cod_fiscal),
                    xmlelement(name "DeliveryPoint", d.partener_punct_lucru))),
            xmlelement(name "Lines", v_lines))::text;
END $$;

CREATE OR REPLACE FUNCTION o_doc_process_gen_xml_factci(pdatadoc date, ptipdoc text, pnrdoc text, OUT fact text)
LANGUAGE sql STABLE AS $$ SELECT o_edi_doc_xml(pdatadoc, ptipdoc, pnrdoc, 'Invoice') $$;

CREATE OR REPLACE FUNCTION o_gen_xml_docprocess_aviz(pdatadoc date, ptipdoc text, pnrdoc text, OUT ptextxml text)
LANGUAGE sql STABLE AS $$ SELECT o_edi_doc_xml(pdatadoc, ptipdoc, pnrdoc, 'DespatchAdvice') $$;
