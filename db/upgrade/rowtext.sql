-- How the list of what the code made (yk_code.objects) names a row the code
-- supplies: its key and the whole row, each the text of a row value over the
-- columns of the code's table p_code, in their order (a hospital's own
-- columns aside), read from the table aliased p_alias; with p_have, only the
-- columns that table has too (the plan reads a table not yet brought to the
-- code).  A table without a primary key is keyed by the whole row.
CREATE OR REPLACE FUNCTION pg_temp.yk_code_row(p_code regclass, p_alias text, p_key boolean,
                                               p_have regclass DEFAULT NULL) RETURNS text
LANGUAGE sql STABLE AS $$
SELECT 'ROW(' || pg_catalog.string_agg(pg_catalog.quote_ident(p_alias) || '.' || pg_catalog.quote_ident(a.attname),
                                       ', ' ORDER BY a.attnum) || ')::text'
  FROM pg_catalog.pg_attribute a
 WHERE a.attrelid = p_code AND a.attnum > 0 AND NOT a.attisdropped AND a.attidentity <> 'a'
   AND (p_have IS NULL OR EXISTS (SELECT 1 FROM pg_catalog.pg_attribute h
                                   WHERE h.attrelid = p_have AND h.attname = a.attname AND NOT h.attisdropped))
   AND (NOT p_key OR a.attnum = ANY (COALESCE((SELECT x.indkey::int2[] FROM pg_catalog.pg_index x
                                                WHERE x.indrelid = p_code AND x.indisprimary),
                                              (SELECT pg_catalog.array_agg(b.attnum) FROM pg_catalog.pg_attribute b
                                                WHERE b.attrelid = p_code AND b.attnum > 0))))
$$;
