-- Stock documents: their kinds, the export/import times of the document links, the computed
-- sums of a supplier invoice, and the generation of warehouse-reception orders from supplier
-- orders and of supplier documents from warehouse-reception orders.

INSERT INTO tip_doc (tip_doc, denumire, stoc_intrare, stoc_iesire) VALUES
    ('NIR',     'Nota de intrare receptie',           true,  false),
    ('NP',      'Nota de predare',                    true,  false),
    ('BC',      'Bon de consum',                      false, true),
    ('BT',      'Bon de transfer',                    false, true),
    ('PVC+/-',  'Proces verbal de compensare',        true,  false),
    ('PVSUZ',   'Proces verbal de scoatere din uz',   false, true),
    ('ScadINV', 'Scadere la inventar',                false, true),
    ('NecCom',  'Necesar de comanda',                 false, false),
    ('BTF',     'Bon de transfer fara stoc',          false, false),
    ('BCsg',    'Bon de consum separat',              false, true),
    ('CmdWmsR', 'Comanda receptie WMS',               false, false),
    ('FactFI',  'Factura furnizor intern',            true,  false),
    ('FactFE',  'Factura furnizor extern',            true,  false),
    ('AVZ_F',   'Aviz furnizor',                      true,  false),
    ('Cmd_F',   'Comanda furnizor',                   false, false)
ON CONFLICT (tip_doc) DO NOTHING;
-- A transfer note moves the goods from its source warehouse into its destination warehouse.
UPDATE tip_doc SET stoc_transfer = true WHERE tip_doc = 'BT';

-- A supplier document from inside the European Union (intra-community acquisition).
ALTER TABLE doc ADD COLUMN IF NOT EXISTS da_nu_ue boolean NOT NULL DEFAULT false;

-- When a generated document went out to, or came back from, another system.
ALTER TABLE doc_creare ADD COLUMN IF NOT EXISTS data_export timestamp;
ALTER TABLE doc_creare ADD COLUMN IF NOT EXISTS data_import timestamp;

-- A supplier invoice's sums as its lines give them (after the line discount), rounded per line as
-- the supplier does, and how far the header's typed totals are from them. Reverse-charge VAT
-- ("TI") is not owed to the supplier: it is summed apart and left out of the document total.
CREATE OR REPLACE VIEW view_factFI_calc_sum AS
SELECT d.data_doc, d.tip_doc, d.nr_doc,
       (s.marfa_sum + s.tva_sum)::float8                          AS doc_sum,
       s.tva_sum::float8                                          AS tva_sum,
       s.tva_sum_invers::float8                                   AS tva_sum_invers,
       s.marfa_sum::float8                                        AS marfa_sum,
       (d.val_mon - (s.marfa_sum + s.tva_sum))::float8            AS dif_doc_sum,
       (d.val_mon_marfa - s.marfa_sum)::float8                    AS dif_marfa_sum,
       (d.val_mon_tva - s.tva_sum)::float8                        AS dif_tva_sum
  FROM doc d
  CROSS JOIN LATERAL (
      SELECT coalesce(sum(round(v.v, 2)), 0) AS marfa_sum,
             coalesce(sum(round(v.v * coalesce(p.proc_tva, 0) / 100, 2))
                          FILTER (WHERE p.tip_tratare_tva IS DISTINCT FROM 'TI'), 0) AS tva_sum,
             coalesce(sum(round(v.v * coalesce(p.proc_tva, 0) / 100, 2))
                          FILTER (WHERE p.tip_tratare_tva = 'TI'), 0) AS tva_sum_invers
        FROM doc_poz p
        CROSS JOIN LATERAL (SELECT o_doc_poz_valoare(p.cant, p.pret, p.proc_discont_emitent) AS v) v
       WHERE p.data_doc = d.data_doc AND p.tip_doc = d.tip_doc AND p.nr_doc = d.nr_doc) s;

-- A warehouse-reception order ("CmdWmsR") for the stockable lines of a supplier order: the goods
-- the outside warehouse is to receive. The destination date defaults to today and an empty
-- number is given by the series; both come back. One order per supplier order.
CREATE OR REPLACE FUNCTION o_gen_cmdWmsR_din_cmdF(pemitent text, pdatadocsursa date, ptipdocsursa text,
                                                  pnrdocsursa text, INOUT pdatadocdest date, ptipdocdest text,
                                                  INOUT pnrdocdest text)
LANGUAGE plpgsql AS $$
DECLARE
    s doc;
    vmag text;
    r record;
    n record;
BEGIN
    s := o_doc_sursa(pdatadocsursa, ptipdocsursa, pnrdocsursa);
    IF s.tip_doc <> 'Cmd_F' THEN
        RAISE EXCEPTION 'Comanda WMS se genereaza doar din comenzi furnizor (Cmd_F), nu din %.', s.tip_doc;
    END IF;
    IF s.data_anulare IS NOT NULL THEN
        RAISE EXCEPTION 'Documentul % nr. % este anulat.', s.tip_doc, s.nr_doc;
    END IF;
    vmag := coalesce(s.magazie_dest, s.magazie_sursa);
    IF vmag IS NULL THEN
        RAISE EXCEPTION 'Completati magazie destinatie!';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM magazie WHERE magazie = vmag AND wms_serviciu IS NOT NULL) THEN
        RAISE EXCEPTION 'Magazia % nu este o magazie externalizata.', vmag;
    END IF;
    SELECT c.tip_doc, c.nr_doc INTO r FROM doc_creare c
     WHERE c.data_doc_sursa = s.data_doc AND c.tip_doc_sursa = s.tip_doc AND c.nr_doc_sursa = s.nr_doc
       AND c.tip_doc = coalesce(ptipdocdest, 'CmdWmsR')
     LIMIT 1;
    IF FOUND THEN
        RAISE EXCEPTION 'Din comanda % nr. % s-a generat deja documentul % nr. %.', s.tip_doc, s.nr_doc, r.tip_doc, r.nr_doc;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM doc_poz p JOIN articol a ON a.articol = p.articol AND a.da_nu_stocabil
                    WHERE p.data_doc = s.data_doc AND p.tip_doc = s.tip_doc AND p.nr_doc = s.nr_doc) THEN
        RAISE EXCEPTION 'Comanda % nr. % nu are articole stocabile.', s.tip_doc, s.nr_doc;
    END IF;
    INSERT INTO doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, magazie_dest, partener,
                     partener_punct_lucru, moneda, curs, data_doc_baza, tip_doc_baza, nr_doc_baza, data_emitere,
                     data_livrare, obs_txt)
    VALUES (coalesce(pdatadocdest, current_date), coalesce(ptipdocdest, 'CmdWmsR'),
            nullif(btrim(coalesce(pnrdocdest, '')), ''), pemitent, pemitent, vmag, vmag, s.partener,
            s.partener_punct_lucru, s.moneda, s.curs, s.data_doc, s.tip_doc, s.nr_doc,
            coalesce(pdatadocdest, current_date), s.data_livrare,
            left('Receptie WMS din ' || s.tip_doc || ' nr. ' || s.nr_doc, 200))
    RETURNING data_doc, tip_doc, nr_doc INTO n;
    INSERT INTO doc_creare (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, data_doc, tip_doc, nr_doc)
    VALUES (s.data_doc, s.tip_doc, s.nr_doc, n.data_doc, n.tip_doc, n.nr_doc);
    INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, um, proc_tva, lot, data_expirare)
    SELECT n.data_doc, n.tip_doc, n.nr_doc, p.scv, p.articol, p.cant, p.pret, p.um, p.proc_tva, p.lot,
           p.data_expirare
      FROM doc_poz p JOIN articol a ON a.articol = p.articol AND a.da_nu_stocabil
     WHERE p.data_doc = s.data_doc AND p.tip_doc = s.tip_doc AND p.nr_doc = s.nr_doc;
    pdatadocdest := n.data_doc;
    pnrdocdest := n.nr_doc;
END
$$;

-- The supplier document (invoice "FactFI"/"FactFE" or note "AVZ_F") for what a warehouse-reception
-- order brought in, in the given currency (the order's when none). The kind comes back.
CREATE OR REPLACE FUNCTION o_gen_factf_din_cmdWmsR(pemitent text, pdatadocsursa date, ptipdocsursa text,
                                                   pnrdocsursa text, pdatadocdest date, INOUT ptipdocdest text,
                                                   pnrdocdest text, pmonedadest text)
LANGUAGE plpgsql AS $$
DECLARE
    s doc;
    f doc;
    n record;
BEGIN
    s := o_doc_sursa(pdatadocsursa, ptipdocsursa, pnrdocsursa);
    IF s.tip_doc <> 'CmdWmsR' THEN
        RAISE EXCEPTION 'Documentul furnizor se genereaza doar din comenzi WMS receptie (CmdWmsR), nu din %.', s.tip_doc;
    END IF;
    ptipdocdest := coalesce(nullif(btrim(ptipdocdest), ''), 'FactFI');
    IF ptipdocdest NOT IN ('FactFI', 'FactFE', 'AVZ_F') THEN
        RAISE EXCEPTION 'Tipul % nu este un document furnizor.', ptipdocdest;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM doc_poz p
                    WHERE p.data_doc = s.data_doc AND p.tip_doc = s.tip_doc AND p.nr_doc = s.nr_doc) THEN
        RAISE EXCEPTION 'Comanda % nr. % nu are pozitii.', s.tip_doc, s.nr_doc;
    END IF;
    -- the supplier is the one of the supplier order the reception order came from
    SELECT d.* INTO f FROM doc d
     WHERE d.data_doc = s.data_doc_baza AND d.tip_doc = s.tip_doc_baza AND d.nr_doc = s.nr_doc_baza;
    INSERT INTO doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, partener, partener_punct_lucru,
                     moneda, curs, data_emitere, data_doc_baza, tip_doc_baza, nr_doc_baza)
    VALUES (coalesce(pdatadocdest, current_date), ptipdocdest, nullif(btrim(coalesce(pnrdocdest, '')), ''),
            pemitent, pemitent, coalesce(s.magazie_dest, s.magazie_sursa), coalesce(f.partener, s.partener),
            coalesce(f.partener_punct_lucru, s.partener_punct_lucru),
            coalesce(nullif(btrim(pmonedadest), ''), s.moneda, f.moneda),
            CASE WHEN coalesce(nullif(btrim(pmonedadest), ''), s.moneda) IS NOT DISTINCT FROM s.moneda THEN s.curs END,
            coalesce(pdatadocdest, current_date), s.data_doc, s.tip_doc, s.nr_doc)
    RETURNING data_doc, tip_doc, nr_doc INTO n;
    INSERT INTO doc_creare (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, data_doc, tip_doc, nr_doc)
    VALUES (s.data_doc, s.tip_doc, s.nr_doc, n.data_doc, n.tip_doc, n.nr_doc);
    INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, um, proc_tva, lot, data_expirare)
    SELECT n.data_doc, n.tip_doc, n.nr_doc, p.scv, p.articol, p.cant, p.pret, p.um, p.proc_tva, p.lot,
           p.data_expirare
      FROM doc_poz p
     WHERE p.data_doc = s.data_doc AND p.tip_doc = s.tip_doc AND p.nr_doc = s.nr_doc;
END
$$;
