-- Printing and e-mail: report names per document kind, the log of e-mailed documents, the
-- user's outgoing-mail settings and the check made before a document is listed.

-- Reports of the report server, per document kind ("Cmd_C", "AVZ_C", "FactCI", "DeclConf",
-- "FactCIM", stock kinds ...); da_nu_valuta marks the reports for documents in a currency
-- other than lei. r_java_service is the name the report server knows the report by.
CREATE TABLE IF NOT EXISTS raport_tipizate (
    id             serial PRIMARY KEY,
    tipizat        varchar(20) NOT NULL,
    den_raport     text,
    r_java_service text,
    da_nu_valuta   boolean NOT NULL DEFAULT false,
    discontinued   boolean NOT NULL DEFAULT false
);
CREATE INDEX IF NOT EXISTS raport_tipizate_tipizat ON raport_tipizate (tipizat);

-- One row per document e-mailed, with who sent it and where.
CREATE TABLE IF NOT EXISTS doc_email (
    id        bigserial PRIMARY KEY,
    data_doc  date NOT NULL,
    tip_doc   varchar(7) NOT NULL,
    nr_doc    varchar(15) NOT NULL,
    emitent   varchar(100),
    email_adr text,
    dt_email  timestamp NOT NULL DEFAULT localtimestamp
);
CREATE INDEX IF NOT EXISTS doc_email_doc ON doc_email (data_doc, tip_doc, nr_doc);

-- Outgoing mail of each user (the log-in table may already have them).
ALTER TABLE emitent ADD COLUMN IF NOT EXISTS em_outgoing_email_server text;
ALTER TABLE emitent ADD COLUMN IF NOT EXISTS em_outgoing_email_port integer;
ALTER TABLE emitent ADD COLUMN IF NOT EXISTS em_outgoing_email_secure boolean DEFAULT false;
ALTER TABLE emitent ADD COLUMN IF NOT EXISTS em_outgoing_email_user text;
ALTER TABLE emitent ADD COLUMN IF NOT EXISTS em_outgoing_email_psw text;

-- May the document be listed (printed)? true: yes; false: no; null: no such document.
-- Refused: a cancelled document, and, when the company checks stock at listing, a delivery note
-- or invoice whose stock is not fully deducted.
CREATE OR REPLACE FUNCTION o_cl_doc_verif_list(p_data_doc date, p_tip_doc text, p_nr_doc text)
RETURNS boolean
LANGUAGE plpgsql
STABLE
AS $$
DECLARE
    v_anulat         boolean;
    v_scazut_stoc    boolean;
    v_verif_stoc     boolean;
BEGIN
    SELECT d.data_anulare IS NOT NULL, coalesce(d.da_nu_scazut_total_stoc, false)
      INTO v_anulat, v_scazut_stoc
      FROM doc d
     WHERE d.data_doc = p_data_doc AND d.tip_doc = p_tip_doc AND d.nr_doc = p_nr_doc;
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    IF v_anulat THEN
        RETURN false;
    END IF;
    IF p_tip_doc IN ('AVZ_C', 'FactCI') THEN
        SELECT coalesce(c.da_nu_verif_stoc_la_listare_factura, false) INTO v_verif_stoc
          FROM config_qiv c
         LIMIT 1;
        IF coalesce(v_verif_stoc, false) AND NOT v_scazut_stoc THEN
            RETURN false;
        END IF;
    END IF;
    RETURN true;
END;
$$;
