-- Courier shipments: parcels of an AWB, the short article name sent as parcel contents, and the
-- server functions through which the client records, reads and removes AWBs.
--
-- Document-key list handed in by the client: [{"dataDoc":"YYYY-MM-DD","tipDoc":"..","nrDoc":".."},..];
-- a one-document list may carry "secvente": [{"scv":"3","art":".."},..], the lines shipped.
-- The recording of an AWB on its documents (o_awb_inregistreaza, which the functions below call)
-- is in 533_awb_line_identity.sql, with the pinned lines it records.

CREATE TABLE IF NOT EXISTS awb_colete (
    awb          text NOT NULL,
    firma_curier text NOT NULL DEFAULT '',
    nr_colet     text NOT NULL,
    PRIMARY KEY (awb, firma_curier, nr_colet)
);
ALTER TABLE awb_colete ADD COLUMN IF NOT EXISTS firma_curier text NOT NULL DEFAULT '';

ALTER TABLE articol ADD COLUMN IF NOT EXISTS den_scurta varchar(30);

ALTER TABLE firma_servicii_web ADD COLUMN IF NOT EXISTS nume_eu text;
ALTER TABLE firma_servicii_web ADD COLUMN IF NOT EXISTS magazie text;
ALTER TABLE firma_servicii_web ADD COLUMN IF NOT EXISTS eu_punct_lucru varchar(50);

-- The documents of a key list, in list order, each checked to exist. A member missing or of the
-- wrong shape is refused here, so that nothing is recorded against a half-read key.
-- A list names a few documents (ROWS 5): taken for the default of a thousand, every statement
-- that joins it to the documents' lines would read all the lines the company ever had instead of
-- looking up those of the listed documents.
CREATE OR REPLACE FUNCTION o_awb_docs_din_json(pjson text)
RETURNS TABLE (ord bigint, data_doc date, tip_doc varchar(7), nr_doc varchar(15), secvente json)
LANGUAGE plpgsql STABLE ROWS 5 AS $$
DECLARE
    vj   json;
    velt json;
    vnr  bigint := 0;
BEGIN
    IF pjson IS NULL OR btrim(pjson) = '' THEN
        RAISE EXCEPTION 'Lista de documente este goala.';
    END IF;
    vj := pjson::json;
    IF json_typeof(vj) <> 'array' THEN
        RAISE EXCEPTION 'Lista de documente nu este un vector JSON: %', pjson;
    END IF;
    FOR velt IN SELECT e FROM json_array_elements(vj) AS e LOOP
        vnr := vnr + 1;
        IF json_typeof(velt) <> 'object' OR velt->>'dataDoc' IS NULL OR velt->>'tipDoc' IS NULL
           OR velt->>'nrDoc' IS NULL THEN
            RAISE EXCEPTION 'Documentul % din lista nu are dataDoc, tipDoc si nrDoc: %', vnr, velt::text;
        END IF;
        ord := vnr;
        data_doc := (velt->>'dataDoc')::date;
        tip_doc := velt->>'tipDoc';
        nr_doc := velt->>'nrDoc';
        secvente := velt->'secvente';
        IF NOT EXISTS (SELECT 1 FROM doc d WHERE d.data_doc = o_awb_docs_din_json.data_doc
                          AND d.tip_doc = o_awb_docs_din_json.tip_doc AND d.nr_doc = o_awb_docs_din_json.nr_doc) THEN
            RAISE EXCEPTION 'Documentul % % din % nu exista.', tip_doc, nr_doc, to_char(data_doc, 'YYYY-MM-DD');
        END IF;
        RETURN NEXT;
    END LOOP;
END
$$;

-- Weight, cash on delivery, contents and delivery mode of the lines still to ship of the listed
-- documents (the chosen lines only, when the list names them). Both numbers are never null. Cash
-- on delivery is the lines' value after discount plus VAT, rounded as the document's totals are.
CREATE OR REPLACE FUNCTION o_awb_multi_doc_get_info_curier(pjson text,
    OUT pgreutatetotala double precision, OUT pvalramburs double precision,
    OUT pdenscurtaagg text, OUT pmodlivraremarfa text)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    vplecat record;
BEGIN
    -- A document whose lines (the chosen ones) have all left with AWBs since the user's list was
    -- read would only be refused when its AWB is recorded, after the courier has made it: say so
    -- now, before any courier is asked.
    SELECT d.tip_doc, d.nr_doc INTO vplecat
      FROM o_awb_docs_din_json(pjson) d
     WHERE EXISTS (SELECT 1 FROM doc_poz dp
                    WHERE dp.data_doc = d.data_doc AND dp.tip_doc = d.tip_doc AND dp.nr_doc = d.nr_doc
                      AND (d.secvente IS NULL OR json_typeof(d.secvente) <> 'array'
                           OR dp.scv::text IN (SELECT s->>'scv' FROM json_array_elements(d.secvente) s)))
       AND NOT EXISTS (SELECT 1 FROM doc_poz dp
                        WHERE dp.data_doc = d.data_doc AND dp.tip_doc = d.tip_doc AND dp.nr_doc = d.nr_doc
                          AND dp.awb IS NULL
                          AND (d.secvente IS NULL OR json_typeof(d.secvente) <> 'array'
                               OR dp.scv::text IN (SELECT s->>'scv' FROM json_array_elements(d.secvente) s)))
     ORDER BY d.ord
     LIMIT 1;
    IF FOUND THEN
        RAISE EXCEPTION 'Documentul % nr. % are deja AWB pe toate pozitiile; nu se mai emite AWB.',
            vplecat.tip_doc, vplecat.nr_doc;
    END IF;

    WITH d AS (SELECT * FROM o_awb_docs_din_json(pjson)),
    p AS (
        SELECT d.ord, dp.scv, dp.cant, o_doc_poz_valoare(dp.cant, dp.pret, dp.proc_discont_emitent) AS v,
               dp.proc_tva, a.greutate_bruta,
               coalesce(a.den_scurta, dp.articol) AS den
          FROM d
          JOIN doc_poz dp ON dp.data_doc = d.data_doc AND dp.tip_doc = d.tip_doc AND dp.nr_doc = d.nr_doc
          LEFT JOIN articol a ON a.articol = dp.articol
         WHERE dp.awb IS NULL
           AND (d.secvente IS NULL OR json_typeof(d.secvente) <> 'array'
                OR dp.scv::text IN (SELECT s->>'scv' FROM json_array_elements(d.secvente) s))
    )
    SELECT coalesce(sum(abs(p.cant) * coalesce(p.greutate_bruta, 0)), 0)::double precision,
           (coalesce(round(sum(p.v), 2), 0) + coalesce(round(sum(p.v * coalesce(p.proc_tva, 0) / 100), 2), 0))::double precision,
           coalesce(string_agg(p.den, ', ' ORDER BY p.ord, p.scv), '')
      INTO pgreutatetotala, pvalramburs, pdenscurtaagg
      FROM p;

    SELECT doc.mod_livrare_marfa INTO pmodlivraremarfa
      FROM o_awb_docs_din_json(pjson) d
      JOIN doc ON doc.data_doc = d.data_doc AND doc.tip_doc = d.tip_doc AND doc.nr_doc = d.nr_doc
     WHERE doc.mod_livrare_marfa IS NOT NULL
     ORDER BY d.ord
     LIMIT 1;
END
$$;

-- A line that travels under a recorded AWB of its document is not moved to another AWB: that AWB
-- is deleted first (which clears the line). Without this, a user whose list of lines was read
-- before another user shipped them would put his AWB over the other's, leaving that AWB with no
-- goods. An AWB typed on a line by hand, with no AWB row behind it, can still be corrected.
CREATE OR REPLACE FUNCTION o_doc_poz_awb_bu() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM awb a
                WHERE a.awb = OLD.awb AND a.firma_curier = coalesce(OLD.firma_curier, a.firma_curier)
                  AND a.data_doc = OLD.data_doc AND a.tip_doc = OLD.tip_doc AND a.nr_doc = OLD.nr_doc) THEN
        RAISE EXCEPTION 'Pozitia % a documentului % nr. % are deja AWB-ul % (%); AWB % nu s-a inregistrat.',
            OLD.scv, OLD.tip_doc, OLD.nr_doc, OLD.awb, coalesce(OLD.firma_curier, '-'), NEW.awb;
    END IF;
    RETURN NEW;
END
$$;
CREATE OR REPLACE TRIGGER doc_poz_awb_bu BEFORE UPDATE OF awb, firma_curier ON doc_poz FOR EACH ROW
    WHEN (OLD.awb IS NOT NULL AND NEW.awb IS NOT NULL
          AND (NEW.awb <> OLD.awb OR (OLD.firma_curier IS NOT NULL AND NEW.firma_curier IS DISTINCT FROM OLD.firma_curier)))
    EXECUTE FUNCTION o_doc_poz_awb_bu();

-- FAN Courier: the AWB number comes from the client.
CREATE OR REPLACE FUNCTION o_awb_multi_doc_scrie_awb(pjson text, pawb text, ptipfluxawb text, ptipawb text,
    plocemitereawb text)
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    PERFORM o_awb_inregistreaza(pjson, pawb, 'Fan Courier', ptipfluxawb, ptipawb, plocemitereawb, NULL);
END
$$;

-- The AWB number and parcel numbers of a courier's shipment reply. DPD answers
-- {"id": .., "parcels": [{"id": ..}, ..]}, Sameday {"awbNumber": .., "parcels": [{"awbNumber": ..}, ..]};
-- an "error" member, or a reply without a number, is refused with the reply's text.
CREATE OR REPLACE FUNCTION o_awb_din_raspuns(pfirmacurier text, pjsonawb text, OUT pawb text, OUT pcolete text[])
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    vj json;
BEGIN
    BEGIN
        vj := pjsonawb::json;
    EXCEPTION WHEN others THEN
        RAISE EXCEPTION 'Raspunsul % nu este JSON: %', pfirmacurier, coalesce(pjsonawb, '(nimic)');
    END;
    IF vj IS NULL OR json_typeof(vj) <> 'object' THEN
        RAISE EXCEPTION 'Raspunsul % nu este un obiect JSON: %', pfirmacurier, coalesce(pjsonawb, '(nimic)');
    END IF;
    IF vj->'error' IS NOT NULL AND json_typeof(vj->'error') <> 'null' THEN
        RAISE EXCEPTION 'Eroare de la %: %', pfirmacurier,
            coalesce(vj->'error'->>'message', vj->>'error');
    END IF;
    pawb := coalesce(vj->>'awbNumber', vj->>'id');
    IF pawb IS NULL OR btrim(pawb) = '' THEN
        RAISE EXCEPTION 'Raspunsul % nu contine numarul AWB: %', pfirmacurier, pjsonawb;
    END IF;
    IF json_typeof(vj->'parcels') = 'array' THEN
        SELECT array_agg(coalesce(p->>'awbNumber', p->>'id', p->>'parcelAwbNumber') ORDER BY o)
          INTO pcolete
          FROM json_array_elements(vj->'parcels') WITH ORDINALITY AS x(p, o)
         WHERE json_typeof(p) = 'object';
    END IF;
END
$$;

CREATE OR REPLACE FUNCTION o_awb_multi_doc_scrie_awb_dpd(pjsondocs text, pjsonawb text, ptipfluxawb text,
    ptipawb text, plocemitereawb text)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    r record;
BEGIN
    r := o_awb_din_raspuns('DPD', pjsonawb);
    PERFORM o_awb_inregistreaza(pjsondocs, r.pawb, 'DPD', ptipfluxawb, ptipawb, plocemitereawb, r.pcolete);
END
$$;

CREATE OR REPLACE FUNCTION o_awb_multi_doc_scrie_awb_gen(pjsondocs text, pjsonawb text, pfirmacurier text,
    ptipfluxawb text, ptipawb text, plocemitereawb text)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    r record;
BEGIN
    IF pfirmacurier IS NULL OR btrim(pfirmacurier) = '' THEN
        RAISE EXCEPTION 'Firma de curierat lipseste.';
    END IF;
    r := o_awb_din_raspuns(pfirmacurier, pjsonawb);
    PERFORM o_awb_inregistreaza(pjsondocs, r.pawb, pfirmacurier, ptipfluxawb, ptipawb, plocemitereawb,
                                r.pcolete);
END
$$;

-- Removes a courier's AWB: its rows, its parcels, and the mark on the document lines, which are
-- then to be shipped again. Two couriers' numbers may coincide: without the courier, a number
-- that more than one courier has is refused.
CREATE OR REPLACE FUNCTION o_awb_sterge(pawb text, pfirmacurier text DEFAULT NULL)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    vfirme text[];
BEGIN
    IF pawb IS NULL OR btrim(pawb) = '' THEN
        RAISE EXCEPTION 'Numarul AWB lipseste.';
    END IF;
    IF nullif(btrim(pfirmacurier), '') IS NULL THEN
        SELECT array_agg(DISTINCT f ORDER BY f) INTO vfirme
          FROM (SELECT firma_curier FROM awb WHERE awb = pawb
                UNION SELECT firma_curier FROM doc_poz WHERE awb = pawb AND firma_curier IS NOT NULL
                UNION SELECT firma_curier FROM awb_colete WHERE awb = pawb AND firma_curier <> '') x(f);
        IF cardinality(vfirme) > 1 THEN
            RAISE EXCEPTION 'AWB % exista la mai multe firme de curierat (%); precizati firma.',
                pawb, array_to_string(vfirme, ', ');
        END IF;
        UPDATE doc_poz SET awb = NULL, firma_curier = NULL WHERE awb = pawb;
        DELETE FROM awb_colete WHERE awb = pawb;
        DELETE FROM awb WHERE awb = pawb;
    ELSE
        UPDATE doc_poz SET awb = NULL, firma_curier = NULL
         WHERE awb = pawb AND (firma_curier = pfirmacurier OR firma_curier IS NULL);
        DELETE FROM awb_colete WHERE awb = pawb AND firma_curier = pfirmacurier;
        DELETE FROM awb WHERE awb = pawb AND firma_curier = pfirmacurier;
    END IF;
END
$$;

-- The body of a FAN Courier AWB request, keys in the order the courier documents them.
CREATE OR REPLACE FUNCTION o_awb_fan_v2_genereaza(pclientid text, pservice text, pbank text, pbankaccount text,
    pparcel integer, penvelopes integer, pweight double precision, pcod double precision,
    pdeclaredvalue double precision, ppayment text, prefund text, preturnpayment text, pobservation text,
    pcontent text, plength double precision, pheight double precision, pwidth double precision,
    pcostcenter text, poptions text, pname text, pcontactperson text, pphone text, pemail text,
    pcounty text, plocality text, pstreet text, pstreetno text, pzipcode text, OUT pjson text)
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    pjson := json_build_object(
        'clientId', pclientid,
        'shipments', json_build_array(json_build_object(
            'info', json_build_object(
                'service', pservice,
                'bank', pbank,
                'bankAccount', pbankaccount,
                'packages', json_build_object('parcel', pparcel, 'envelopes', penvelopes),
                'weight', pweight,
                'cod', pcod,
                'declaredValue', pdeclaredvalue,
                'payment', ppayment,
                'refund', prefund,
                'returnPayment', preturnpayment,
                'observation', pobservation,
                'content', pcontent,
                'dimensions', json_build_object('length', plength, 'height', pheight, 'width', pwidth),
                'costCenter', pcostcenter,
                'options', poptions),
            'recipient', json_build_object(
                'name', pname,
                'contactPerson', pcontactperson,
                'phone', pphone,
                'email', pemail,
                'address', json_build_object(
                    'county', pcounty,
                    'locality', plocality,
                    'street', pstreet,
                    'streetNo', pstreetno,
                    'zipCode', pzipcode)))))::text;
END
$$;

-- A number as the courier's invoice file writes it: "1.234,56", "1,234.56", "12,5", "12.5".
-- The last of "." and "," is the decimal separator; the other one groups thousands.
CREATE OR REPLACE FUNCTION o_awb_text_numar(ptext text)
RETURNS double precision LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    v    text := replace(replace(btrim(coalesce(ptext, '')), ' ', ''), chr(160), '');
    dot  integer := length(v) - length(replace(v, '.', ''));
    com  integer := length(v) - length(replace(v, ',', ''));
    pdot integer := coalesce(nullif(length(v) - strpos(reverse(v), '.') + 1, length(v) + 1), 0);
    pcom integer := coalesce(nullif(length(v) - strpos(reverse(v), ',') + 1, length(v) + 1), 0);
BEGIN
    IF v = '' THEN
        RETURN NULL;
    END IF;
    IF dot > 0 AND com > 0 THEN
        IF pcom > pdot THEN
            v := replace(replace(v, '.', ''), ',', '.');
        ELSE
            v := replace(v, ',', '');
        END IF;
    ELSIF com = 1 THEN
        v := replace(v, ',', '.');
    ELSIF com > 1 THEN
        v := replace(v, ',', '');
    ELSIF dot > 1 THEN
        v := replace(v, '.', '');
    END IF;
    RETURN v::double precision;
END
$$;

-- Invoice date and charge without VAT of an AWB from the courier's invoice file. Dates come as
-- "dd.mm.yyyy", "dd/mm/yyyy", "dd-mm-yyyy" or "yyyy-mm-dd" (a time part is ignored).
CREATE OR REPLACE FUNCTION o_upsert_un_awb_factura_curier(pfirmacurier text, pawb text, pdatafactawb text,
    pvalfaratva text)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    vdata date;
    vval  double precision;
    vd    text := split_part(btrim(coalesce(pdatafactawb, '')), ' ', 1);
BEGIN
    IF pawb IS NULL OR btrim(pawb) = '' THEN
        RAISE EXCEPTION 'Numarul AWB lipseste.';
    END IF;
    BEGIN
        IF vd ~ '^\d{4}-\d{1,2}-\d{1,2}$' THEN
            vdata := to_date(vd, 'YYYY-MM-DD');
        ELSIF vd ~ '^\d{1,2}[./-]\d{1,2}[./-]\d{4}$' THEN
            vdata := make_date(split_part(regexp_replace(vd, '[./-]', '.', 'g'), '.', 3)::integer,
                               split_part(regexp_replace(vd, '[./-]', '.', 'g'), '.', 2)::integer,
                               split_part(regexp_replace(vd, '[./-]', '.', 'g'), '.', 1)::integer);
        ELSE
            RAISE EXCEPTION 'x';
        END IF;
    EXCEPTION WHEN others THEN
        RAISE EXCEPTION 'AWB %: data facturii "%" nu este o data.', pawb, coalesce(pdatafactawb, '');
    END;
    BEGIN
        vval := o_awb_text_numar(pvalfaratva);
    EXCEPTION WHEN others THEN
        RAISE EXCEPTION 'AWB %: valoarea "%" nu este un numar.', pawb, coalesce(pvalfaratva, '');
    END;
    IF vval IS NULL THEN
        RAISE EXCEPTION 'AWB %: valoarea lipseste.', pawb;
    END IF;
    -- "NaN" and "Infinity" read as numbers, and would turn every sum of the analyses into one
    IF vval IN ('NaN'::double precision, 'Infinity'::double precision, '-Infinity'::double precision) THEN
        RAISE EXCEPTION 'AWB %: valoarea "%" nu este un numar finit.', pawb, pvalfaratva;
    END IF;
    UPDATE awb SET data_awb_fact = vdata, val_fara_tva = vval
     WHERE awb = btrim(pawb) AND firma_curier = pfirmacurier;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'AWB % (%) nu exista in baza de date.', pawb, coalesce(pfirmacurier, '');
    END IF;
END
$$;
