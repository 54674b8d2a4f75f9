-- Every number column of every table refuses 'NaN', 'Infinity' and
-- '-Infinity'.  PostgreSQL's numeric takes 'NaN' even with a precision, and
-- 'NaN' = 'NaN' is true, so one such value in a quantity, price or amount
-- would poison stock and ledger for good without any comparison noticing.
--
-- The check "x > '-Infinity' AND x < 'Infinity'" is false for all three
-- (numeric sorts 'NaN' above 'Infinity') and true for every finite value;
-- NULL passes, as with any check.  One constraint per column, named
-- <table>_<column>_finite, so that a refusal names the column.
--
-- Loaded after the table files (files load in name order), so it covers
-- every numeric column they create (in the schema they are made in:
-- scripts/db upgrade builds them apart to compare).

DO $$
DECLARE
    t record;
BEGIN
    FOR t IN
        SELECT c.table_name,
               string_agg(format('ADD CONSTRAINT %I CHECK (%I > ''-Infinity'' AND %I < ''Infinity'')',
                                 c.table_name || '_' || c.column_name || '_finite',
                                 c.column_name, c.column_name),
                          ', ' ORDER BY c.ordinal_position) AS checks
          FROM information_schema.columns c
          JOIN information_schema.tables b
            ON b.table_schema = c.table_schema AND b.table_name = c.table_name AND b.table_type = 'BASE TABLE'
         WHERE c.table_schema = current_schema() AND c.data_type = 'numeric'
         GROUP BY c.table_name
    LOOP
        EXECUTE format('ALTER TABLE %I %s', t.table_name, t.checks);
    END LOOP;
END;
$$;
