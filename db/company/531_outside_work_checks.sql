-- A claim's token: made by the client that claims, kept in the row and in the client's journal
-- file, so that a journal entry is matched to its own row only (a database put back from an older
-- copy hands the same ids out again).
ALTER TABLE lucru_extern ADD COLUMN IF NOT EXISTS jeton text;
CREATE UNIQUE INDEX IF NOT EXISTS lucru_extern_jeton ON lucru_extern (jeton) WHERE jeton IS NOT NULL;

-- The latest work of some documents, open or not (what a step that did not hear its answer reads
-- back): found through the documents, not by reading every document of every work ever done.
CREATE INDEX IF NOT EXISTS lucru_extern_doc_doc ON lucru_extern_doc (data_doc, tip_doc, nr_doc);

-- What of the listed documents already travels with an AWB: for a document that names its lines,
-- each of those lines that has one; for a document named whole, the document when none of its
-- lines is left without one. One sentence per document, empty when all may still be shipped.
CREATE OR REPLACE FUNCTION o_awb_linii_luate(pjson text) RETURNS text
LANGUAGE sql STABLE AS $$
    WITH d AS (SELECT * FROM o_awb_docs_din_json(pjson)),
    luate AS (
        SELECT d.ord, d.tip_doc, d.nr_doc,
               string_agg(DISTINCT dp.awb || coalesce(' (' || dp.firma_curier || ')', ''), ', ') AS awb,
               string_agg(dp.scv::text, ', ' ORDER BY dp.scv) AS pozitii
          FROM d
          JOIN doc_poz dp ON dp.data_doc = d.data_doc AND dp.tip_doc = d.tip_doc AND dp.nr_doc = d.nr_doc
         WHERE dp.awb IS NOT NULL
           AND CASE WHEN d.secvente IS NOT NULL AND json_typeof(d.secvente) = 'array'
                    THEN dp.scv::text IN (SELECT s->>'scv' FROM json_array_elements(d.secvente) s)
                    ELSE NOT EXISTS (SELECT 1 FROM doc_poz l
                                      WHERE l.data_doc = d.data_doc AND l.tip_doc = d.tip_doc
                                        AND l.nr_doc = d.nr_doc AND l.awb IS NULL) END
         GROUP BY d.ord, d.tip_doc, d.nr_doc)
    SELECT coalesce(string_agg(format('Documentul %s nr. %s are deja AWB-ul %s (pozitiile %s).',
                                      tip_doc, nr_doc, awb, pozitii), E'\n' ORDER BY ord), '')
      FROM luate
$$;
