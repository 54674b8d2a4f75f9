-- Last step of scripts/db upgrade, as the main role, after db/services: the
-- rows the code supplies reach the database.
--   * The character and phrase tables (XT_HZPYWB, XT_HZPYCZ) are generated,
--     none typed by hand: they become the rows generated for this upgrade
--     (yk_upgrade_hzpywb, yk_upgrade_hzpycz, loaded by scripts/db).
--   * The drug word table (XT_YPPYCZ) takes the code's words with the code's
--     readings; words a hospital added stay.
--   * Every other table the seed files fill gets the seed rows it lacks (by
--     key, or by the whole row where it has none); rows it holds, a hospital's
--     values among them, stay as they are.
-- Each change is an ordinary insert, update or delete, so that the triggers on
-- the tables do what they do for any change; a table that would not change is
-- not written.  The stored initials drawn from names follow the word tables,
-- drawn again once at the end; initials a user typed stay.
-- Brings p_target to the rows of p_source, in the columns both have: "add"
-- inserts the rows whose key the target lacks; "upsert" also gives the rows of
-- those keys the source's values; "replace" also deletes the rows whose key
-- the source lacks.  A table without a key compares whole rows and only adds.
CREATE FUNCTION pg_temp.yk_upgrade_merge(p_target regclass, p_source regclass, p_mode text) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_cols text[];
    v_key text[];
    v_rest text[];
    v_list text;
    v_keys text;
    v_due boolean;
BEGIN
    SELECT pg_catalog.array_agg(pg_catalog.quote_ident(a.attname::text) ORDER BY a.attnum) INTO v_cols
      FROM pg_catalog.pg_attribute a
      JOIN pg_catalog.pg_attribute t ON t.attrelid = p_target AND t.attname = a.attname AND NOT t.attisdropped
     WHERE a.attrelid = p_source AND a.attnum > 0 AND NOT a.attisdropped AND t.attidentity <> 'a';
    SELECT pg_catalog.array_agg(pg_catalog.quote_ident(a.attname::text) ORDER BY k.n) INTO v_key
      FROM pg_catalog.pg_index x
     CROSS JOIN LATERAL pg_catalog.unnest(x.indkey::int2[]) WITH ORDINALITY AS k(attnum, n)
      JOIN pg_catalog.pg_attribute a ON a.attrelid = x.indrelid AND a.attnum = k.attnum
     WHERE x.indrelid = p_target AND x.indisprimary;
    SELECT pg_catalog.array_agg(c) INTO v_rest FROM pg_catalog.unnest(v_cols) AS c WHERE NOT c = ANY (v_key);
    v_list := pg_catalog.array_to_string(v_cols, ', ');
    v_keys := pg_catalog.array_to_string(v_key, ', ');

    IF v_key IS NULL THEN
        EXECUTE pg_catalog.format('SELECT EXISTS (SELECT %1$s FROM %2$s EXCEPT SELECT %1$s FROM %3$s)',
                                  v_list, p_source, p_target) INTO v_due;
        IF v_due THEN
            EXECUTE pg_catalog.format('INSERT INTO %1$s (%2$s) SELECT %2$s FROM %3$s EXCEPT SELECT %2$s FROM %1$s',
                                      p_target, v_list, p_source);
        END IF;
        RETURN;
    END IF;
    IF p_mode = 'replace' THEN
        EXECUTE pg_catalog.format('SELECT EXISTS (SELECT 1 FROM %1$s WHERE (%2$s) NOT IN (SELECT %2$s FROM %3$s))',
                                  p_target, v_keys, p_source) INTO v_due;
        IF v_due THEN
            EXECUTE pg_catalog.format('DELETE FROM %1$s WHERE (%2$s) NOT IN (SELECT %2$s FROM %3$s)',
                                      p_target, v_keys, p_source);
        END IF;
    END IF;
    IF p_mode = 'add' OR v_rest IS NULL THEN
        EXECUTE pg_catalog.format('SELECT EXISTS (SELECT 1 FROM %1$s WHERE (%2$s) NOT IN (SELECT %2$s FROM %3$s))',
                                  p_source, v_keys, p_target) INTO v_due;
        IF v_due THEN
            EXECUTE pg_catalog.format('INSERT INTO %1$s (%2$s) SELECT %2$s FROM %3$s ON CONFLICT (%4$s) DO NOTHING',
                                      p_target, v_list, p_source, v_keys);
        END IF;
        RETURN;
    END IF;
    EXECUTE pg_catalog.format('SELECT EXISTS (SELECT %1$s FROM %2$s EXCEPT SELECT %1$s FROM %3$s)',
                              v_list, p_source, p_target) INTO v_due;
    IF v_due THEN
        EXECUTE pg_catalog.format(
            'INSERT INTO %1$s AS t (%2$s) SELECT %2$s FROM %3$s ON CONFLICT (%4$s)'
            ' DO UPDATE SET (%5$s) = ROW(%6$s) WHERE (%7$s) IS DISTINCT FROM (%6$s)',
            p_target, v_list, p_source, v_keys, pg_catalog.array_to_string(v_rest, ', '),
            (SELECT pg_catalog.string_agg('EXCLUDED.' || c, ', ') FROM pg_catalog.unnest(v_rest) AS c),
            (SELECT pg_catalog.string_agg('t.' || c, ', ') FROM pg_catalog.unnest(v_rest) AS c));
    END IF;
END;
$$;

DO $$
DECLARE
    r record;
    v_rows boolean;
BEGIN
    -- The stored initials are drawn again once, after every word table is in
    -- place, rather than after each statement that changes one: the statements
    -- note the words and characters they change, and the names holding them are
    -- drawn again at the end.
    CALL SP_XT_JLPYSM();
    PERFORM pg_temp.yk_upgrade_merge('public.xt_hzpywb', 'pg_temp.yk_upgrade_hzpywb', 'replace');
    PERFORM pg_temp.yk_upgrade_merge('public.xt_hzpycz', 'pg_temp.yk_upgrade_hzpycz', 'replace');
    FOR r IN
        SELECT c.oid, c.relname
          FROM pg_catalog.pg_class c
         WHERE c.relnamespace = 'yk_upgrade_ref'::regnamespace AND c.relkind = 'r'
         ORDER BY c.relname
    LOOP
        EXECUTE pg_catalog.format('SELECT EXISTS (SELECT 1 FROM %s)', r.oid::regclass) INTO v_rows;
        CONTINUE WHEN NOT v_rows;
        PERFORM pg_temp.yk_upgrade_merge(pg_catalog.format('public.%I', r.relname)::regclass, r.oid,
                                         CASE r.relname WHEN 'xt_yppycz' THEN 'upsert' ELSE 'add' END);
    END LOOP;
    CALL SP_XT_CXPYSM();
END;
$$;

DROP SCHEMA yk_upgrade_ref CASCADE;
DROP TABLE pg_temp.yk_upgrade_hzpywb, pg_temp.yk_upgrade_hzpycz;
