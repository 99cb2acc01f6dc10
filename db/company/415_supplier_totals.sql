-- Supplier documents ("FactFI", "FactFE", "AVZ_F") carry the totals typed from the supplier's
-- paper. The lines' triggers recompute a document's totals whenever a line changes; for these
-- kinds that would overwrite what was typed, and view_factFI_calc_sum would then show no
-- difference between the paper and the lines. So once the totals of a supplier document were
-- written directly (the user, a statement), da_nu_totaluri_furnizor marks them typed and the
-- recomputation made from inside the lines' triggers leaves them as they are. Until then they
-- follow the lines, as for every other kind.
ALTER TABLE doc ADD COLUMN da_nu_totaluri_furnizor boolean NOT NULL DEFAULT false;

CREATE FUNCTION o_doc_pastreaza_totaluri_furnizor() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.tip_doc NOT IN ('FactFI', 'FactFE', 'AVZ_F')
       OR (NEW.val_mon, NEW.val_mon_marfa, NEW.val_mon_tva) IS NOT DISTINCT FROM
          (OLD.val_mon, OLD.val_mon_marfa, OLD.val_mon_tva) THEN
        RETURN NEW;
    END IF;
    IF pg_trigger_depth() = 1 THEN
        NEW.da_nu_totaluri_furnizor := true; -- written on the document itself
    ELSIF OLD.da_nu_totaluri_furnizor THEN
        NEW.val_mon := OLD.val_mon;          -- recomputed from the lines: the typed totals stay
        NEW.val_mon_marfa := OLD.val_mon_marfa;
        NEW.val_mon_tva := OLD.val_mon_tva;
    END IF;
    RETURN NEW;
END
$$;
CREATE TRIGGER doc_bu_totaluri_furnizor BEFORE UPDATE OF val_mon, val_mon_marfa, val_mon_tva ON doc
    FOR EACH ROW EXECUTE FUNCTION o_doc_pastreaza_totaluri_furnizor();
