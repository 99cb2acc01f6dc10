-- Courier invoice rows recorded many at a time: one statement for a few thousand rows, not one
-- statement (and one network round trip, and one commit) per row.

-- Records each row i (pawb[i], pdatafactawb[i], pvalfaratva[i]) with o_upsert_un_awb_factura_curier,
-- each row in a subtransaction of its own: a row it refuses changes nothing and does not stop
-- the others. Returns one row per refused row: its position in the
-- arrays (from 1) and the function's message. All the rows recorded commit together, with the
-- statement.
--
-- The rows are taken by AWB (trimmed, as they are matched), then in array order: two imports
-- listing the same AWBs in different orders then lock them in one order, and one waits for the
-- other's statement instead of each holding what the other needs (a deadlock). Of two rows of
-- one AWB the later still stands. A deadlock, a lock time-out or a serialization failure says
-- nothing about the row: it fails the statement, which the caller runs again, and is never
-- returned as the row's refusal.
CREATE OR REPLACE FUNCTION o_upsert_awb_facturi_curier(pfirmacurier text, pawb text[], pdatafactawb text[],
    pvalfaratva text[])
RETURNS TABLE (nr_linie integer, err text) LANGUAGE plpgsql AS $$
DECLARE
    r record;
BEGIN
    IF coalesce(cardinality(pawb), 0) <> coalesce(cardinality(pdatafactawb), 0)
       OR coalesce(cardinality(pawb), 0) <> coalesce(cardinality(pvalfaratva), 0) THEN
        RAISE EXCEPTION 'Listele de AWB-uri (%), date (%) si valori (%) nu au acelasi numar de randuri.',
            coalesce(cardinality(pawb), 0), coalesce(cardinality(pdatafactawb), 0), coalesce(cardinality(pvalfaratva), 0);
    END IF;
    FOR r IN SELECT * FROM unnest(pawb, pdatafactawb, pvalfaratva) WITH ORDINALITY AS x(awb, data_fact, val, i)
              ORDER BY btrim(x.awb) COLLATE "C", x.i LOOP
        BEGIN
            PERFORM o_upsert_un_awb_factura_curier(pfirmacurier, r.awb, r.data_fact, r.val);
        EXCEPTION
            WHEN deadlock_detected OR lock_not_available OR serialization_failure THEN
                RAISE;
            WHEN others THEN
                nr_linie := r.i;
                err := SQLERRM;
                RETURN NEXT;
        END;
    END LOOP;
END
$$;
