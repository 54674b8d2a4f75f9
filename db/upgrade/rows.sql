-- Last step of scripts/db upgrade, as the main role, after db/services.
-- First the views of others that read the code, and a hospital's triggers
-- that call a routine of the code, are made again as they were (schema.sql
-- set them aside).  Then the rows the code supplies reach the database:
--   * The character and phrase tables (XT_HZPYWB, XT_HZPYCZ) take the rows
--     generated for this upgrade (loaded by scripts/db into the reference
--     schema); rows of theirs the code supplied and no longer does are
--     deleted.
--   * The drug word table (XT_YPPYCZ) takes the code's words with the code's
--     readings.
--   * Every other table the seed files fill gets the seed rows it lacks (by
--     key, or by the whole row where it has none).
-- What the hospital made stays: a row the code never supplied (a phrase or a
-- word of its own), a row it changed from what the code supplied (a reading
-- it corrected) and the absence of a row the code supplied that it deleted,
-- as the list yk_code.objects tells.  A database made before the list was
-- kept tells by the rows the earlier versions supplied (earlier.sql): in the
-- word, character and phrase tables a row that differs from the code's now is
-- overwritten or deleted only when some earlier version supplied it as it is,
-- and stays otherwise; a row the code supplies that such a database lacks is
-- put back, and the other tables' rows are taken as the code's, as schema.sql
-- said.
-- Each change is an ordinary insert, update or delete, so that the triggers on
-- the tables do what they do for any change; a table that would not change is
-- not written.  The stored initials drawn from names follow the word tables,
-- drawn again once at the end; initials a user typed stay.
DO $$
DECLARE
    r record;
    g record;
BEGIN
    FOR r IN SELECT t.* FROM yk_upgrade_theirs t WHERE t.kind = 'view' AND t.remake ORDER BY t.seq
    LOOP
        CONTINUE WHEN pg_catalog.to_regclass(pg_catalog.format('%I.%I', r.nsp, r.name)) IS NOT NULL;
        BEGIN
            EXECUTE pg_catalog.format('CREATE %sVIEW %I.%I%s AS %s', CASE r.relkind WHEN 'm' THEN 'MATERIALIZED ' ELSE '' END,
                                      r.nsp, r.name,
                                      CASE WHEN r.opts IS NOT NULL
                                           THEN pg_catalog.format(' WITH (%s)', pg_catalog.array_to_string(r.opts, ', '))
                                           ELSE '' END, r.def);
            IF r.note IS NOT NULL THEN
                EXECUTE pg_catalog.format('COMMENT ON %sVIEW %I.%I IS %L', CASE r.relkind WHEN 'm' THEN 'MATERIALIZED ' ELSE '' END,
                                          r.nsp, r.name, r.note);
            END IF;
            FOR g IN
                SELECT a.grantee, a.privilege_type, a.is_grantable
                  FROM pg_catalog.aclexplode(r.acl) a
                 WHERE a.grantee <> r.owner::regrole AND a.grantee <> (SELECT u.oid FROM pg_catalog.pg_roles u WHERE u.rolname = current_user)
            LOOP
                EXECUTE pg_catalog.format('GRANT %s ON %I.%I TO %s%s', g.privilege_type, r.nsp, r.name,
                                          CASE g.grantee WHEN 0 THEN 'PUBLIC' ELSE pg_catalog.quote_ident(g.grantee::regrole::text) END,
                                          CASE WHEN g.is_grantable THEN ' WITH GRANT OPTION' ELSE '' END);
            END LOOP;
        EXCEPTION WHEN OTHERS THEN
            RAISE EXCEPTION '视图 %.% 不是程序所建，它读的程序对象变了，按原定义已不能重建：升级停止，数据库保持原样。', r.nsp, r.name
                USING DETAIL = SQLERRM || E'\n' || r.def, HINT = '改写或删除这个视图后再升级。';
        END;
    END LOOP;
    FOR r IN SELECT t.* FROM yk_upgrade_theirs t WHERE t.kind = 'trigger' AND t.remake ORDER BY t.seq
    LOOP
        CONTINUE WHEN EXISTS (SELECT 1 FROM pg_catalog.pg_trigger t
                               WHERE t.tgrelid = pg_catalog.format('public.%I', r.tab)::regclass AND t.tgname = r.name);
        BEGIN
            EXECUTE r.def;
            IF r.enabled <> 'O' THEN
                EXECUTE pg_catalog.format('ALTER TABLE public.%I %s TRIGGER %I', r.tab,
                                          CASE r.enabled WHEN 'D' THEN 'DISABLE' WHEN 'R' THEN 'ENABLE REPLICA'
                                                         ELSE 'ENABLE ALWAYS' END, r.name);
            END IF;
        EXCEPTION WHEN OTHERS THEN
            RAISE EXCEPTION '表 % 上的触发器 % 不是程序所建，它调用的程序函数变了，按原定义已不能重建：升级停止，数据库保持原样。',
                r.tab, r.name USING DETAIL = SQLERRM || E'\n' || r.def, HINT = '改写或删除这个触发器后再升级。';
        END;
    END LOOP;
END;
$$;

-- Brings p_target to the rows of p_source (a table of the reference schema),
-- in the columns of the code: "add" inserts the rows whose key the target
-- lacks; "upsert" also gives the rows of those keys the source's values;
-- "replace" also deletes the rows whose key the source lacks.  A table
-- without a key compares whole rows and only adds.  Of the rows the list
-- names as supplied by the code, one the target lacks is not inserted (the
-- hospital deleted it) and one that differs from what was supplied is neither
-- updated nor deleted (the hospital changed it); a row of a key the list does
-- not name is the hospital's and stays.  Without a list every row is the
-- code's, but in the tables whose earlier rows are listed (earlier.sql), where
-- a row that no earlier version supplied as it is stays.
CREATE FUNCTION pg_temp.yk_upgrade_merge(p_target regclass, p_source regclass, p_mode text) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_listed boolean := pg_catalog.to_regclass('yk_code.objects') IS NOT NULL;
    v_tab text := (SELECT c.relname FROM pg_catalog.pg_class c WHERE c.oid = p_target);
    v_cols text[];
    v_key text[];
    v_rest text[];
    v_list text;
    v_on text;
    v_tkey text := pg_temp.yk_code_row(p_source, 't', true);
    v_skey text := pg_temp.yk_code_row(p_source, 's', true);
    v_trow text := pg_temp.yk_code_row(p_source, 't', false);
    v_kept text;
    v_gone text;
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
    -- the rows the code supplied, and those it supplied that are as it supplied them
    v_gone := CASE WHEN v_listed
                   THEN pg_catalog.format('EXISTS (SELECT 1 FROM yk_code.objects l WHERE l.kind = ''row'' AND l.tab = %L'
                                          ' AND l.name = %s)', v_tab, v_skey)
                   ELSE 'false' END;
    v_kept := CASE WHEN v_listed
                   THEN pg_catalog.format('EXISTS (SELECT 1 FROM yk_code.objects l WHERE l.kind = ''row'' AND l.tab = %L'
                                          ' AND l.name = %s AND l.def = %s)', v_tab, v_tkey, v_trow)
                   -- before the list, a row some earlier version supplied as it is
                   WHEN pg_temp.yk_upgrade_earlier_listed(v_tab)
                   THEN pg_catalog.format('EXISTS (SELECT 1 FROM pg_temp.yk_upgrade_earlier_rows l WHERE l.tab = %L'
                                          ' AND l.name = %s AND l.def = %s)', v_tab, v_tkey, v_trow)
                   ELSE 'true' END;

    IF v_key IS NULL THEN
        EXECUTE pg_catalog.format('SELECT EXISTS (SELECT %1$s FROM %2$s s WHERE NOT %4$s EXCEPT SELECT %1$s FROM %3$s)',
                                  v_list, p_source, p_target, v_gone) INTO v_due;
        IF v_due THEN
            EXECUTE pg_catalog.format('INSERT INTO %1$s (%2$s) SELECT %2$s FROM %3$s s WHERE NOT %4$s'
                                      ' EXCEPT SELECT %2$s FROM %1$s',
                                      p_target, v_list, p_source, v_gone);
        END IF;
        RETURN;
    END IF;
    -- Keys and rows are compared by the built-in operators only, whatever
    -- operators the schema of the tables holds.
    SELECT pg_catalog.string_agg(pg_catalog.format('t.%1$s OPERATOR(pg_catalog.=) s.%1$s', c), ' AND ') INTO v_on
      FROM pg_catalog.unnest(v_key) AS c;
    IF p_mode = 'replace' THEN
        EXECUTE pg_catalog.format('SELECT EXISTS (SELECT 1 FROM %1$s t WHERE NOT EXISTS (SELECT 1 FROM %2$s s WHERE %3$s)'
                                  ' AND %4$s)', p_target, p_source, v_on, v_kept) INTO v_due;
        IF v_due THEN
            EXECUTE pg_catalog.format('DELETE FROM %1$s t WHERE NOT EXISTS (SELECT 1 FROM %2$s s WHERE %3$s) AND %4$s',
                                      p_target, p_source, v_on, v_kept);
        END IF;
    END IF;
    IF p_mode <> 'add' AND v_rest IS NOT NULL THEN
        EXECUTE pg_catalog.format('SELECT EXISTS (SELECT 1 FROM %1$s t JOIN %2$s s ON %3$s'
                                  ' WHERE ROW(%4$s)::text IS DISTINCT FROM ROW(%5$s)::text AND %6$s)',
                                  p_target, p_source, v_on,
                                  (SELECT pg_catalog.string_agg('t.' || c, ', ') FROM pg_catalog.unnest(v_rest) AS c),
                                  (SELECT pg_catalog.string_agg('s.' || c, ', ') FROM pg_catalog.unnest(v_rest) AS c),
                                  v_kept) INTO v_due;
        IF v_due THEN
            EXECUTE pg_catalog.format('UPDATE %1$s t SET (%2$s) = ROW(%3$s) FROM %4$s s WHERE %5$s'
                                      ' AND ROW(%6$s)::text IS DISTINCT FROM ROW(%3$s)::text AND %7$s',
                                      p_target, pg_catalog.array_to_string(v_rest, ', '),
                                      (SELECT pg_catalog.string_agg('s.' || c, ', ') FROM pg_catalog.unnest(v_rest) AS c),
                                      p_source, v_on,
                                      (SELECT pg_catalog.string_agg('t.' || c, ', ') FROM pg_catalog.unnest(v_rest) AS c),
                                      v_kept);
        END IF;
    END IF;
    EXECUTE pg_catalog.format('SELECT EXISTS (SELECT 1 FROM %1$s s WHERE NOT EXISTS (SELECT 1 FROM %2$s t WHERE %3$s)'
                              ' AND NOT %4$s)', p_source, p_target, v_on, v_gone) INTO v_due;
    IF v_due THEN
        EXECUTE pg_catalog.format('INSERT INTO %1$s (%2$s) SELECT %2$s FROM %3$s s'
                                  ' WHERE NOT EXISTS (SELECT 1 FROM %1$s t WHERE %4$s) AND NOT %5$s',
                                  p_target, v_list, p_source, v_on, v_gone);
    END IF;
EXCEPTION WHEN integrity_constraint_violation THEN
    RAISE EXCEPTION '程序所给的行写不进表 %（多半是医院自建的列或约束不允许）：升级停止，数据库保持原样。', v_tab
        USING DETAIL = SQLERRM, HINT = '让这个列或约束容下程序所给的行后再升级。';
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
    PERFORM pg_temp.yk_upgrade_merge('public.xt_hzpywb', pg_catalog.format('%I.xt_hzpywb', pg_catalog.current_setting('yk.upgrade_ref'))::regclass, 'replace');
    PERFORM pg_temp.yk_upgrade_merge('public.xt_hzpycz', pg_catalog.format('%I.xt_hzpycz', pg_catalog.current_setting('yk.upgrade_ref'))::regclass, 'replace');
    FOR r IN
        SELECT c.oid, c.relname
          FROM pg_catalog.pg_class c
         WHERE c.relnamespace = pg_catalog.current_setting('yk.upgrade_ref')::regnamespace AND c.relkind = 'r'
           AND c.relname NOT IN ('xt_hzpywb', 'xt_hzpycz')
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

\ir record.sql

DO $$
BEGIN
    EXECUTE pg_catalog.format('DROP SCHEMA %I CASCADE', pg_catalog.current_setting('yk.upgrade_ref'));
END;
$$;
DROP TABLE pg_temp.yk_upgrade_theirs, pg_temp.yk_upgrade_code, pg_temp.yk_upgrade_earlier,
    pg_temp.yk_upgrade_earlier_rows;
