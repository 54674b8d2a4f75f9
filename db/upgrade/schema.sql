-- Second step of scripts/db upgrade, as the main role: the tables of schema
-- public are brought to those the current db/schema made in the reference
-- schema (named by the setting yk.upgrade_ref), by comparing the two in the
-- catalogue.  Whatever the history of a database, each table of the code ends
-- with the code's columns (type, default, identity, NOT NULL), constraints,
-- indexes, storage options and comments:
--   * a table, column, sequence, constraint or index the code has and the
--     database lacks is made;
--   * a column of another type is converted (its values cast), a default,
--     identity, NOT NULL, constraint, index, option or comment that differs is
--     made as the code has it;
--   * an index or constraint the code made and no longer has is dropped, before
--     any column is converted (an old check may not fit the new type);
--   * a column the code made and no longer has keeps its values but no longer
--     refuses NULL; a table or sequence the code no longer has stays whole.
-- No row is written and no sequence moves.  Each change is shown as a notice;
-- a database already like the code gets none.
--
-- Only what the code made is dropped or changed.  The code's objects are those
-- the list yk_code.objects names (written by db/upgrade/record.sql when a
-- database is made or upgraded) and those the reference schema has; a
-- database made before the list was kept cannot tell a hospital's objects from
-- the code's, and takes as the code's every object of a name that some
-- earlier version of the code made (db/upgrade/earlier.sql), saying so.  A
-- hospital's own views, and its triggers that call a routine of the code, are
-- made again after the code (rows.sql); its indexes, constraints, columns,
-- routines and triggers otherwise stay as they are.  Before the first change
-- the plan is printed as warnings: what the upgrade drops, makes again,
-- overwrites or puts back that is not (or may not be) the code's.
--
-- Both sides are printed by the catalogue with public on the search path;
-- names of the reference schema lose its prefix, so equal definitions read
-- the same and the printed DDL builds the object in public.
\ir earlier.sql
\ir rowtext.sql

CREATE FUNCTION pg_temp.yk_upgrade_run(p_sql text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    RAISE NOTICE '%', p_sql;
    EXECUTE p_sql;
END;
$$;

CREATE FUNCTION pg_temp.yk_upgrade_ref() RETURNS regnamespace
LANGUAGE sql STABLE AS $$ SELECT pg_catalog.current_setting('yk.upgrade_ref')::regnamespace $$;

CREATE FUNCTION pg_temp.yk_upgrade_public(p_text text) RETURNS text
LANGUAGE sql STABLE AS $$ SELECT pg_catalog.replace(p_text, pg_catalog.current_setting('yk.upgrade_ref') || '.', '') $$;

-- The columns of the tables of both schemas, each as the DDL that makes it.
CREATE TEMP VIEW yk_upgrade_columns AS
SELECT CASE WHEN c.relnamespace = 'public'::regnamespace THEN 'public' ELSE 'ref' END AS nsp, c.relname AS tab,
       a.attname AS col, a.attnum,
       pg_catalog.format_type(a.atttypid, a.atttypmod) AS type,
       CASE WHEN a.attcollation <> t.typcollation
            THEN pg_catalog.format(' COLLATE %s', (SELECT pg_catalog.quote_ident(l.collname)
                                                     FROM pg_catalog.pg_collation l WHERE l.oid = a.attcollation))
            ELSE '' END AS collation,
       pg_temp.yk_upgrade_public(pg_catalog.pg_get_expr(d.adbin, d.adrelid)) AS def,
       a.attidentity AS ident, a.attnotnull AS notnull
  FROM pg_catalog.pg_class c
  JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped
  JOIN pg_catalog.pg_type t ON t.oid = a.atttypid
  LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = c.oid AND d.adnum = a.attnum
 WHERE c.relnamespace IN ('public'::regnamespace, pg_temp.yk_upgrade_ref()) AND c.relkind IN ('r', 'p');

-- Constraints and indexes of the tables of both schemas, by name.  An index
-- that carries a constraint goes and comes with it.
CREATE TEMP VIEW yk_upgrade_rules AS
SELECT CASE WHEN c.connamespace = 'public'::regnamespace THEN 'public' ELSE 'ref' END AS nsp, t.relname AS tab, 'c' AS kind, c.conname AS name,
       pg_temp.yk_upgrade_public(pg_catalog.pg_get_constraintdef(c.oid)) AS def
  FROM pg_catalog.pg_constraint c
  JOIN pg_catalog.pg_class t ON t.oid = c.conrelid
 WHERE c.connamespace IN ('public'::regnamespace, pg_temp.yk_upgrade_ref()) AND c.contype <> 't'
UNION ALL
SELECT CASE WHEN i.relnamespace = 'public'::regnamespace THEN 'public' ELSE 'ref' END, t.relname, 'i', i.relname,
       pg_catalog.replace(pg_catalog.pg_get_indexdef(i.oid),
                          ' ON ' || pg_catalog.current_setting('yk.upgrade_ref') || '.', ' ON public.')
  FROM pg_catalog.pg_index x
  JOIN pg_catalog.pg_class i ON i.oid = x.indexrelid
  JOIN pg_catalog.pg_class t ON t.oid = x.indrelid
 WHERE i.relnamespace IN ('public'::regnamespace, pg_temp.yk_upgrade_ref()) AND t.relkind IN ('r', 'p')
   AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_constraint c WHERE c.conindid = i.oid AND c.contype IN ('p', 'u', 'x'));


-- The code's objects, as (kind, table, name): what the list names, or on a
-- database made before the list was kept every name an earlier version of
-- the code made; and what the reference schema has.  A routine is named with
-- its arguments in the list, by its name alone among the earlier names.
CREATE TEMP TABLE yk_upgrade_code (kind text, tab text, name text);
CREATE FUNCTION pg_temp.yk_upgrade_mine(p_kind text, p_tab text, p_name text, p_alt text DEFAULT NULL) RETURNS boolean
LANGUAGE sql STABLE AS $$
SELECT EXISTS (SELECT 1 FROM pg_temp.yk_upgrade_code c
                WHERE c.kind = p_kind AND c.tab = p_tab AND (c.name = p_name OR c.name = p_alt))
$$;

-- What is not the code's and is made again after it: a view (of any owner,
-- in any schema) that reads a view or routine of the code or a column whose
-- type changes, and a trigger on a table of public that calls a routine of
-- the code; with the rights, options and comment each had.  Also every other view, routine and
-- trigger of public that is not the code's, so that the list written at the
-- end leaves them out.
CREATE TEMP TABLE yk_upgrade_theirs (
    kind text, nsp text, tab text, name text, owner text, def text, relkind "char", opts text[],
    acl aclitem[], note text, enabled "char", remake boolean, seq bigint);

DO $$
DECLARE
    v_listed boolean := pg_catalog.to_regclass('yk_code.objects') IS NOT NULL;
    v_path text := pg_catalog.current_setting('search_path');
    v_list text;
    r record;
BEGIN
    IF v_listed THEN
        INSERT INTO yk_upgrade_code SELECT o.kind, o.tab, o.name FROM yk_code.objects o WHERE o.kind <> 'row';
    ELSE
        INSERT INTO yk_upgrade_code SELECT e.kind, e.tab, e.name FROM yk_upgrade_earlier e;
    END IF;
    INSERT INTO yk_upgrade_code
    SELECT 'table', '', c.relname FROM pg_catalog.pg_class c
     WHERE c.relnamespace = pg_temp.yk_upgrade_ref() AND c.relkind IN ('r', 'p')
    UNION ALL
    SELECT 'sequence', '', c.relname FROM pg_catalog.pg_class c
     WHERE c.relnamespace = pg_temp.yk_upgrade_ref() AND c.relkind = 'S'
    UNION ALL
    SELECT 'column', k.tab, k.col FROM yk_upgrade_columns k WHERE k.nsp = 'ref'
    UNION ALL
    SELECT CASE k.kind WHEN 'c' THEN 'constraint' ELSE 'index' END, k.tab, k.name
      FROM yk_upgrade_rules k WHERE k.nsp = 'ref';

    CREATE INDEX ON yk_upgrade_code (kind, tab, name);
    ANALYZE yk_upgrade_code;

    -- A view reads the code where it reads a view or routine of the code (which
    -- are dropped and made again) or a column whose type changes, or a view
    -- that does.
    INSERT INTO yk_upgrade_theirs (kind, nsp, tab, name, owner, relkind, opts, acl, note, remake, seq)
    WITH RECURSIVE reading(oid) AS (
        SELECT w.ev_class
          FROM pg_catalog.pg_rewrite w
          JOIN pg_catalog.pg_depend d ON d.classid = 'pg_catalog.pg_rewrite'::regclass AND d.objid = w.oid
          LEFT JOIN pg_catalog.pg_class rc ON d.refclassid = 'pg_catalog.pg_class'::regclass AND rc.oid = d.refobjid
          LEFT JOIN pg_catalog.pg_proc rp ON d.refclassid = 'pg_catalog.pg_proc'::regclass AND rp.oid = d.refobjid
         WHERE d.refobjid <> w.ev_class
           AND ((rc.relnamespace = 'public'::regnamespace AND rc.relkind IN ('v', 'm')
                 AND pg_temp.yk_upgrade_mine('view', '', rc.relname))
                OR (rp.pronamespace = 'public'::regnamespace
                    AND pg_temp.yk_upgrade_mine('routine', '', rp.oid::regprocedure::text, rp.proname))
                OR (rc.relnamespace = 'public'::regnamespace AND rc.relkind IN ('r', 'p') AND d.refobjsubid > 0
                    AND EXISTS (SELECT 1 FROM yk_upgrade_columns o
                                  JOIN yk_upgrade_columns n ON n.nsp = 'ref' AND n.tab = o.tab AND n.col = o.col
                                 WHERE o.nsp = 'public' AND o.tab = rc.relname AND o.attnum = d.refobjsubid
                                   AND (o.type <> n.type OR o.collation <> n.collation))))
        UNION
        SELECT w.ev_class
          FROM reading v
          JOIN pg_catalog.pg_depend d ON d.refclassid = 'pg_catalog.pg_class'::regclass AND d.refobjid = v.oid
                                     AND d.classid = 'pg_catalog.pg_rewrite'::regclass
          JOIN pg_catalog.pg_rewrite w ON w.oid = d.objid
         WHERE w.ev_class <> v.oid
    )
    SELECT 'view', c.relnamespace::regnamespace::text, '', c.relname, c.relowner::regrole::text,
           c.relkind, c.reloptions, c.relacl, pg_catalog.obj_description(c.oid, 'pg_class'), true, c.oid::bigint
      FROM pg_catalog.pg_class c
     WHERE c.oid IN (SELECT oid FROM reading) AND c.relkind IN ('v', 'm')
       AND c.relnamespace <> pg_temp.yk_upgrade_ref()
       AND NOT (c.relnamespace = 'public'::regnamespace AND pg_temp.yk_upgrade_mine('view', '', c.relname))
       AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_depend d
                        WHERE d.classid = 'pg_catalog.pg_class'::regclass AND d.objid = c.oid AND d.deptype = 'e');
    -- Definitions are printed with every name qualified, to be made again
    -- whatever the search path.
    PERFORM pg_catalog.set_config('search_path', 'pg_catalog', true);
    UPDATE yk_upgrade_theirs t SET def = pg_catalog.pg_get_viewdef(t.seq::oid) WHERE t.kind = 'view';
    INSERT INTO yk_upgrade_theirs (kind, nsp, tab, name, owner, def, enabled, remake, seq)
    SELECT 'trigger', 'public', c.relname, t.tgname, NULL, pg_catalog.pg_get_triggerdef(t.oid), t.tgenabled,
           false, t.oid::bigint
      FROM pg_catalog.pg_trigger t
      JOIN pg_catalog.pg_class c ON c.oid = t.tgrelid
     WHERE c.relnamespace = 'public'::regnamespace AND NOT t.tgisinternal
       AND NOT pg_temp.yk_upgrade_mine('trigger', c.relname, t.tgname);
    PERFORM pg_catalog.set_config('search_path', v_path, true);
    UPDATE yk_upgrade_theirs t SET remake = true
      FROM pg_catalog.pg_trigger g
      JOIN pg_catalog.pg_proc p ON p.oid = g.tgfoid
     WHERE t.kind = 'trigger' AND g.oid = t.seq::oid AND p.pronamespace = 'public'::regnamespace
       AND pg_temp.yk_upgrade_mine('routine', '', p.oid::regprocedure::text, p.proname);
    INSERT INTO yk_upgrade_theirs (kind, nsp, tab, name, remake)
    SELECT 'view', 'public', '', c.relname, false
      FROM pg_catalog.pg_class c
     WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('v', 'm')
       AND NOT pg_temp.yk_upgrade_mine('view', '', c.relname)
       AND NOT EXISTS (SELECT 1 FROM yk_upgrade_theirs o WHERE o.kind = 'view' AND o.nsp = 'public' AND o.name = c.relname)
    UNION ALL
    SELECT 'routine', 'public', '', p.oid::regprocedure::text, false
      FROM pg_catalog.pg_proc p
     WHERE p.pronamespace = 'public'::regnamespace
       AND NOT pg_temp.yk_upgrade_mine('routine', '', p.oid::regprocedure::text, p.proname)
       AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_depend d
                        WHERE d.classid = 'pg_catalog.pg_proc'::regclass AND d.objid = p.oid AND d.deptype = 'e');

    -- The plan, before the first change.
    IF NOT v_listed THEN
        SELECT pg_catalog.string_agg(x.kind || '：' || x.names, E'\n' ORDER BY x.kind) INTO v_list
          FROM (SELECT y.kind, pg_catalog.string_agg(y.line, ', ' ORDER BY y.line) AS names FROM
               (SELECT '视图' AS kind, c.relname::text AS line
                  FROM pg_catalog.pg_class c
                 WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('v', 'm')
                   AND pg_temp.yk_upgrade_mine('view', '', c.relname)
                UNION ALL
                SELECT '函数', p.oid::regprocedure::text
                  FROM pg_catalog.pg_proc p
                 WHERE p.pronamespace = 'public'::regnamespace
                   AND pg_temp.yk_upgrade_mine('routine', '', p.oid::regprocedure::text, p.proname)
                   AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_depend d
                                    WHERE d.classid = 'pg_catalog.pg_proc'::regclass AND d.objid = p.oid
                                      AND d.deptype = 'e')
                UNION ALL
                SELECT '触发器', t.tgname || ' (表 ' || c.relname || ')'
                  FROM pg_catalog.pg_trigger t
                  JOIN pg_catalog.pg_class c ON c.oid = t.tgrelid
                 WHERE c.relnamespace = 'public'::regnamespace AND NOT t.tgisinternal
                   AND pg_temp.yk_upgrade_mine('trigger', c.relname, t.tgname)
                UNION ALL
                SELECT CASE o.kind WHEN 'c' THEN '约束' ELSE '索引' END, o.name || ' (表 ' || o.tab || ')'
                  FROM yk_upgrade_rules o
                 WHERE o.nsp = 'public'
                   AND pg_temp.yk_upgrade_mine(CASE o.kind WHEN 'c' THEN 'constraint' ELSE 'index' END, o.tab, o.name)
                   AND EXISTS (SELECT 1 FROM pg_catalog.pg_class t
                                WHERE t.relnamespace = pg_temp.yk_upgrade_ref() AND t.relname = o.tab)
                   AND NOT EXISTS (SELECT 1 FROM yk_upgrade_rules n
                                    WHERE n.nsp = 'ref' AND n.tab = o.tab AND n.kind = o.kind
                                      AND n.name = o.name AND n.def = o.def)
                UNION ALL
                SELECT '列（不再拒绝空值）', o.tab || '.' || o.col
                  FROM yk_upgrade_columns o
                 WHERE o.nsp = 'public' AND o.notnull AND o.ident = '' AND pg_temp.yk_upgrade_mine('column', o.tab, o.col)
                   AND EXISTS (SELECT 1 FROM yk_upgrade_columns t WHERE t.nsp = 'ref' AND t.tab = o.tab)
                   AND NOT EXISTS (SELECT 1 FROM yk_upgrade_columns n
                                    WHERE n.nsp = 'ref' AND n.tab = o.tab AND n.col = o.col)) y
                 GROUP BY y.kind) x;
        RAISE WARNING '本数据库建于升级记录程序所建对象之前，分不清哪些对象是医院自建的：凡与程序某一版本所建对象同名的，都按程序所建处理（删除后按程序现在的定义重建）；其余对象保留。'
            USING DETAIL = '按程序所建处理的对象：' || E'\n' || COALESCE(v_list, '（无）');
    END IF;
    FOR r IN
        SELECT t.nsp, t.name, t.owner, t.owner <> current_user::text AS other
          FROM yk_upgrade_theirs t WHERE t.kind = 'view' AND t.remake ORDER BY t.seq
    LOOP
        RAISE WARNING '视图 %.% 不是程序所建，它读的程序视图、函数或列要重建或改类型：升级时%，程序的对象建好后按原定义重建%。',
            r.nsp, r.name, CASE WHEN r.other THEN '随之删除' ELSE '先删除' END,
            CASE WHEN r.other THEN pg_catalog.format('（所有者由 %s 变为 %s，权限照旧；它若只读要改类型的列，升级不能删除它，会停止并指出它）',
                                                     r.owner, current_user)
                 ELSE '' END;
    END LOOP;
    FOR r IN SELECT t.tab, t.name FROM yk_upgrade_theirs t WHERE t.kind = 'trigger' AND t.remake ORDER BY t.seq
    LOOP
        RAISE WARNING '表 % 上的触发器 % 不是程序所建，它调用程序的函数：升级时随该函数删除，程序的函数建好后按原定义重建。',
            r.tab, r.name;
    END LOOP;
    FOR r IN
        SELECT t.relname, c.conname, a.attname, n.type
          FROM pg_catalog.pg_constraint c
          JOIN pg_catalog.pg_class t ON t.oid = c.conrelid AND t.relnamespace = 'public'::regnamespace
          JOIN pg_catalog.pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = ANY (c.conkey)
          JOIN yk_upgrade_columns o ON o.nsp = 'public' AND o.tab = t.relname AND o.col = a.attname
          JOIN yk_upgrade_columns n ON n.nsp = 'ref' AND n.tab = o.tab AND n.col = o.col
         WHERE c.contype = 'c' AND NOT pg_temp.yk_upgrade_mine('constraint', t.relname, c.conname)
           AND (o.type <> n.type OR o.collation <> n.collation)
         ORDER BY 1, 2, 3
    LOOP
        RAISE WARNING '表 % 的约束 % 不是程序所建：列 % 改为 % 时先取下，改后按原定义放回。', r.relname, r.conname,
            r.attname, r.type;
    END LOOP;
    FOR r IN
        SELECT c.relname, w.rulename, pg_catalog.pg_get_ruledef(w.oid) AS def
          FROM pg_catalog.pg_rewrite w
          JOIN pg_catalog.pg_class c ON c.oid = w.ev_class
         WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p')
         ORDER BY 1, 2
    LOOP
        RAISE WARNING '表 % 上的规则 % 不是程序所建（程序不用规则），升级时删除。', r.relname, r.rulename
            USING DETAIL = r.def;
    END LOOP;
END;
$$;

-- Rows: what the upgrade overwrites, puts back or deletes of the rows of the
-- tables the code fills is the code's when the list says so; a database made
-- before the list was kept cannot tell, and the plan names them: the keys of
-- the rows put back, each row overwritten with its old and new values, each
-- row deleted with its values (up to 20 of each a table, with the count).  In
-- the tables whose earlier rows are listed (earlier.sql) only a row some
-- earlier version supplied as it is is overwritten or deleted; the rows that
-- differ from the code's and that no version supplied stay, and the plan
-- names them too, with the code's row of their key where it has one.
DO $$
DECLARE
    r record;
    v_key text;
    v_keys text;
    v_back bigint;
    v_over bigint;
    v_gone bigint;
    v_kept bigint;
    v_names text;
    v_overs text;
    v_gones text;
    v_keeps text;
    v_have regclass;
    v_srow text;
    v_trow text;
BEGIN
    IF pg_catalog.to_regclass('yk_code.objects') IS NOT NULL THEN
        RETURN;
    END IF;
    FOR r IN
        SELECT c.oid, c.relname
          FROM pg_catalog.pg_class c
         WHERE c.relnamespace = pg_temp.yk_upgrade_ref() AND c.relkind = 'r'
           AND pg_catalog.to_regclass(pg_catalog.format('public.%I', c.relname)) IS NOT NULL
         ORDER BY c.relname
    LOOP
        v_have := pg_catalog.format('public.%I', r.relname)::regclass;
        v_key := pg_temp.yk_code_row(r.oid, 's', true, v_have);
        v_keys := pg_temp.yk_code_row(r.oid, 't', true, v_have);
        v_trow := pg_temp.yk_code_row(r.oid, 't', false, v_have);
        v_srow := pg_temp.yk_code_row(r.oid, 's', false, v_have);
        -- %7$L: rows of other values are overwritten; %8$L: rows of keys the code
        -- no longer has are deleted; %9$s: the row is one the code supplied.  Each
        -- set is made whole before its first rows are listed (a limit would lead
        -- the planner to join row by row).
        EXECUTE pg_catalog.format(
            'WITH b AS MATERIALIZED (SELECT %3$s AS k FROM %1$s s'
            '   WHERE NOT EXISTS (SELECT 1 FROM public.%2$I t WHERE %4$s = %3$s)),'
            ' o AS MATERIALIZED (SELECT %3$s AS k, %5$s || '' → '' || %6$s AS line'
            '   FROM %1$s s JOIN public.%2$I t ON %4$s = %3$s WHERE %5$s <> %6$s AND %7$L AND %9$s),'
            ' g AS MATERIALIZED (SELECT %4$s AS k, %5$s AS line FROM public.%2$I t'
            '   WHERE NOT EXISTS (SELECT 1 FROM %1$s s WHERE %4$s = %3$s) AND %8$L AND %9$s),'
            ' h AS MATERIALIZED (SELECT %4$s AS k,'
            '   %5$s || CASE WHEN s IS NULL THEN '''' ELSE ''（程序现给 '' || %6$s || ''）'' END AS line'
            '   FROM public.%2$I t LEFT JOIN %1$s s ON %4$s = %3$s'
            '   WHERE (CASE WHEN s IS NULL THEN %8$L ELSE %5$s <> %6$s AND %7$L END) AND NOT %9$s)'
            ' SELECT (SELECT count(*) FROM b), (SELECT count(*) FROM o), (SELECT count(*) FROM g),'
            ' (SELECT count(*) FROM h),'
            ' (SELECT pg_catalog.string_agg(k, '' '' ORDER BY k) FROM (SELECT k FROM b ORDER BY k LIMIT 20) x),'
            ' (SELECT pg_catalog.string_agg(line, E''\n'' ORDER BY k) FROM (SELECT * FROM o ORDER BY k LIMIT 20) x),'
            ' (SELECT pg_catalog.string_agg(line, E''\n'' ORDER BY k) FROM (SELECT * FROM g ORDER BY k LIMIT 20) x),'
            ' (SELECT pg_catalog.string_agg(line, E''\n'' ORDER BY k) FROM (SELECT * FROM h ORDER BY k LIMIT 20) x)',
            r.oid::regclass, r.relname, v_key, v_keys, v_trow, v_srow,
            r.relname IN ('xt_yppycz', 'xt_hzpywb', 'xt_hzpycz'), r.relname IN ('xt_hzpywb', 'xt_hzpycz'),
            -- before the list, a row no earlier version supplied as it is stays (rows.sql)
            CASE WHEN pg_temp.yk_upgrade_earlier_listed(r.relname)
                 THEN pg_catalog.format('EXISTS (SELECT 1 FROM pg_temp.yk_upgrade_earlier_rows l WHERE l.tab = %L'
                                        ' AND l.name = %s AND l.def = %s)', r.relname, v_keys, v_trow)
                 ELSE 'true' END)
          INTO v_back, v_over, v_gone, v_kept, v_names, v_overs, v_gones, v_keeps;
        IF v_back + v_over + v_gone > 0 THEN
            RAISE WARNING '表 % 的行按程序所给的处理（%）：补回 % 行，改写 % 行，删除 % 行。', r.relname,
                CASE WHEN pg_temp.yk_upgrade_earlier_listed(r.relname)
                     THEN '只改写、删除与程序某一版本所给的完全相同的行；分不清医院删过哪些'
                     ELSE '分不清医院删过或改过哪些' END,
                v_back, v_over, v_gone
                USING DETAIL = pg_catalog.concat_ws(E'\n',
                    CASE WHEN v_back > 0 THEN '补回的行（键，至多 20 个）：' || v_names END,
                    CASE WHEN v_over > 0 THEN '改写的行（原值 → 新值，至多 20 行）：' || E'\n' || v_overs END,
                    CASE WHEN v_gone > 0 THEN '删除的行（原值，至多 20 行）：' || E'\n' || v_gones END);
        END IF;
        IF v_kept > 0 THEN
            RAISE WARNING '表 % 有 % 行与程序现给的不同，程序哪一版本也没有给过，按医院改过或自加的处理：保留不动。',
                r.relname, v_kept
                USING DETAIL = '保留的行（现值，至多 20 行）：' || E'\n' || v_keeps;
        END IF;
    END LOOP;
END;
$$;


-- The changes begin.  Rules on the tables (the program has none) go; the
-- views of others that read the code are dropped where the upgrade may drop
-- them (the rest go with the code's objects they read), to be made again by
-- rows.sql; then the code's triggers, views and routines, to be made again
-- from db/services.  Dropping the code's rather than replacing it file by
-- file lets a view change its columns, a function its arguments or result,
-- and takes away what the code no longer has.
DO $$
DECLARE
    v_list text;
    r record;
BEGIN
    FOR r IN
        SELECT c.oid::regclass AS tab, w.rulename
          FROM pg_catalog.pg_rewrite w
          JOIN pg_catalog.pg_class c ON c.oid = w.ev_class
         WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p')
         ORDER BY 1, 2
    LOOP
        PERFORM pg_temp.yk_upgrade_run(pg_catalog.format('DROP RULE %I ON %s', r.rulename, r.tab));
    END LOOP;
    FOR r IN
        SELECT c.oid::regclass AS name, c.relkind
          FROM yk_upgrade_theirs t
          JOIN pg_catalog.pg_class c ON c.oid = t.seq::oid
         WHERE t.kind = 'view' AND t.remake AND pg_catalog.pg_has_role(c.relowner, 'USAGE')
         ORDER BY t.seq DESC
    LOOP
        PERFORM pg_temp.yk_upgrade_run(pg_catalog.format('DROP %sVIEW IF EXISTS %s CASCADE',
                                                         CASE r.relkind WHEN 'm' THEN 'MATERIALIZED ' ELSE '' END,
                                                         r.name));
    END LOOP;
    FOR r IN
        SELECT t.tgname, t.tgrelid::regclass AS tab
          FROM pg_catalog.pg_trigger t
          JOIN pg_catalog.pg_class c ON c.oid = t.tgrelid
         WHERE c.relnamespace = 'public'::regnamespace AND NOT t.tgisinternal
           AND pg_temp.yk_upgrade_mine('trigger', c.relname, t.tgname)
         ORDER BY 2, 1
    LOOP
        EXECUTE pg_catalog.format('DROP TRIGGER %I ON %s', r.tgname, r.tab);
    END LOOP;
    FOR r IN
        SELECT c.relkind, pg_catalog.string_agg(c.oid::regclass::text, ', ') AS names
          FROM pg_catalog.pg_class c
         WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('v', 'm')
           AND pg_temp.yk_upgrade_mine('view', '', c.relname)
           AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_depend d
                            WHERE d.classid = 'pg_catalog.pg_class'::regclass AND d.objid = c.oid
                              AND d.deptype = 'e')
         GROUP BY c.relkind
    LOOP
        EXECUTE pg_catalog.format('DROP %s VIEW IF EXISTS %s CASCADE',
                                  CASE r.relkind WHEN 'm' THEN 'MATERIALIZED' ELSE '' END, r.names);
    END LOOP;
    SELECT pg_catalog.string_agg(p.oid::regprocedure::text, ', ') INTO v_list
      FROM pg_catalog.pg_proc p
     WHERE p.pronamespace = 'public'::regnamespace
       AND pg_temp.yk_upgrade_mine('routine', '', p.oid::regprocedure::text, p.proname)
       AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_depend d
                        WHERE d.classid = 'pg_catalog.pg_proc'::regclass AND d.objid = p.oid
                          AND d.deptype = 'e');
    IF v_list IS NOT NULL THEN
        EXECUTE 'DROP ROUTINE IF EXISTS ' || v_list || ' CASCADE';
    END IF;
END;
$$;

-- The bootstrap role's rights on the code's tables and sequences are granted
-- again by db/services (only rights it holds are revoked, so that a table's
-- rights read as those of a new database).
SET LOCAL yk.upgrade_boot = :'boot';
DO $$
DECLARE
    r record;
BEGIN
    FOR r IN
        SELECT c.oid::regclass AS name, c.relkind
          FROM pg_catalog.pg_class c
         WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p', 'v', 'm', 'S')
           AND pg_temp.yk_upgrade_mine(CASE c.relkind WHEN 'S' THEN 'sequence' WHEN 'v' THEN 'view'
                                                      WHEN 'm' THEN 'view' ELSE 'table' END, '', c.relname)
           AND EXISTS (SELECT 1 FROM pg_catalog.aclexplode(c.relacl) a
                        WHERE a.grantee = pg_catalog.current_setting('yk.upgrade_boot')::regrole)
         ORDER BY 1
    LOOP
        EXECUTE pg_catalog.format('REVOKE ALL ON %s %s FROM %I', CASE WHEN r.relkind = 'S' THEN 'SEQUENCE' ELSE 'TABLE' END,
                                  r.name, pg_catalog.current_setting('yk.upgrade_boot'));
    END LOOP;
END;
$$;

-- Constraints and indexes the code made that it no longer has, or has
-- otherwise, are dropped before any column changes its type (a check of the
-- old type may not hold an operator of the new one); the code's missing ones
-- are made after.
DO $$
DECLARE
    r record;
BEGIN
    FOR r IN
        SELECT o.tab, o.kind, o.name
          FROM yk_upgrade_rules o
         WHERE o.nsp = 'public'
           AND pg_temp.yk_upgrade_mine(CASE o.kind WHEN 'c' THEN 'constraint' ELSE 'index' END, o.tab, o.name)
           AND EXISTS (SELECT 1 FROM pg_catalog.pg_class t
                        WHERE t.relnamespace = pg_temp.yk_upgrade_ref() AND t.relname = o.tab)
           AND NOT EXISTS (SELECT 1 FROM yk_upgrade_rules n
                            WHERE n.nsp = 'ref' AND n.tab = o.tab AND n.kind = o.kind
                              AND n.name = o.name AND n.def = o.def)
         ORDER BY o.kind DESC, o.tab, o.name
    LOOP
        IF r.kind = 'c' THEN
            PERFORM pg_temp.yk_upgrade_run(pg_catalog.format('ALTER TABLE public.%I DROP CONSTRAINT %I',
                                                             r.tab, r.name));
        ELSE
            PERFORM pg_temp.yk_upgrade_run(pg_catalog.format('DROP INDEX public.%I', r.name));
        END IF;
    END LOOP;
END;
$$;

DO $$
DECLARE
    r record;
    v_cols text;
    v_theirs text[];
    v_defs text[];
BEGIN
    -- Sequences the code has (other than a column's own) and the database lacks.
    FOR r IN
        SELECT c.relname, s.*
          FROM pg_catalog.pg_class c
          JOIN pg_catalog.pg_sequence s ON s.seqrelid = c.oid
         WHERE c.relnamespace = pg_temp.yk_upgrade_ref() AND c.relkind = 'S'
           AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_depend d
                            WHERE d.classid = 'pg_catalog.pg_class'::regclass AND d.objid = c.oid
                              AND d.deptype IN ('a', 'i'))
           AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_class p
                            WHERE p.relnamespace = 'public'::regnamespace AND p.relname = c.relname)
         ORDER BY c.relname
    LOOP
        PERFORM pg_temp.yk_upgrade_run(pg_catalog.format(
            'CREATE SEQUENCE public.%I AS %s INCREMENT %s MINVALUE %s MAXVALUE %s START %s CACHE %s %s',
            r.relname, r.seqtypid::regtype, r.seqincrement, r.seqmin, r.seqmax, r.seqstart, r.seqcache,
            CASE WHEN r.seqcycle THEN 'CYCLE' ELSE 'NO CYCLE' END));
    END LOOP;

    -- Tables the code has and the database lacks, with their columns; their
    -- constraints, indexes and comments follow below as for any table.
    FOR r IN
        SELECT c.oid, c.relname, c.relpersistence, c.reloptions
          FROM pg_catalog.pg_class c
         WHERE c.relnamespace = pg_temp.yk_upgrade_ref() AND c.relkind = 'r'
           AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_class p
                            WHERE p.relnamespace = 'public'::regnamespace AND p.relname = c.relname)
         ORDER BY c.relname
    LOOP
        SELECT pg_catalog.string_agg(pg_catalog.format('%I %s%s%s%s%s', k.col, k.type, k.collation,
                                     CASE k.ident WHEN 'a' THEN ' GENERATED ALWAYS AS IDENTITY'
                                                  WHEN 'd' THEN ' GENERATED BY DEFAULT AS IDENTITY' ELSE '' END,
                                     CASE WHEN k.def IS NOT NULL THEN ' DEFAULT ' || k.def ELSE '' END,
                                     CASE WHEN k.notnull THEN ' NOT NULL' ELSE '' END), ', ' ORDER BY k.attnum)
          INTO v_cols
          FROM yk_upgrade_columns k
         WHERE k.nsp = 'ref' AND k.tab = r.relname;
        PERFORM pg_temp.yk_upgrade_run(pg_catalog.format('CREATE %sTABLE public.%I (%s)%s',
            CASE r.relpersistence WHEN 'u' THEN 'UNLOGGED ' ELSE '' END, r.relname, COALESCE(v_cols, ''),
            CASE WHEN r.reloptions IS NOT NULL
                 THEN pg_catalog.format(' WITH (%s)', pg_catalog.array_to_string(r.reloptions, ', ')) ELSE '' END));
    END LOOP;

    -- Columns of the code's tables.
    FOR r IN
        SELECT n.tab, n.col, n.type, n.collation, n.def, n.ident, n.notnull, o.col IS NULL AS missing,
               o.type AS o_type, o.def AS o_def, o.ident AS o_ident, o.notnull AS o_notnull, o.collation AS o_collation
          FROM yk_upgrade_columns n
          LEFT JOIN yk_upgrade_columns o ON o.nsp = 'public' AND o.tab = n.tab AND o.col = n.col
         WHERE n.nsp = 'ref'
           AND (o.col IS NULL OR o.type <> n.type OR o.collation <> n.collation OR o.def IS DISTINCT FROM n.def
                OR o.ident <> n.ident OR o.notnull <> n.notnull)
         ORDER BY n.tab, n.attnum
    LOOP
        IF r.missing THEN
            PERFORM pg_temp.yk_upgrade_run(pg_catalog.format('ALTER TABLE public.%I ADD COLUMN %I %s%s%s%s%s',
                r.tab, r.col, r.type, r.collation,
                CASE r.ident WHEN 'a' THEN ' GENERATED ALWAYS AS IDENTITY'
                             WHEN 'd' THEN ' GENERATED BY DEFAULT AS IDENTITY' ELSE '' END,
                CASE WHEN r.def IS NOT NULL THEN ' DEFAULT ' || r.def ELSE '' END,
                CASE WHEN r.notnull THEN ' NOT NULL' ELSE '' END));
            CONTINUE;
        END IF;
        IF r.o_ident <> r.ident AND r.o_ident <> '' THEN
            PERFORM pg_temp.yk_upgrade_run(pg_catalog.format('ALTER TABLE public.%I ALTER COLUMN %I DROP IDENTITY',
                                                             r.tab, r.col));
        END IF;
        IF r.o_def IS DISTINCT FROM r.def AND r.o_def IS NOT NULL THEN
            PERFORM pg_temp.yk_upgrade_run(pg_catalog.format('ALTER TABLE public.%I ALTER COLUMN %I DROP DEFAULT',
                                                             r.tab, r.col));
        END IF;
        IF r.o_type <> r.type OR r.o_collation <> r.collation THEN
            -- A hospital's check on the column is set aside while it converts,
            -- and must hold again after.
            SELECT pg_catalog.array_agg(c.conname ORDER BY c.conname),
                   pg_catalog.array_agg(pg_catalog.pg_get_constraintdef(c.oid) ORDER BY c.conname)
              INTO v_theirs, v_defs
              FROM pg_catalog.pg_constraint c
              JOIN pg_catalog.pg_attribute a ON a.attrelid = c.conrelid AND a.attname = r.col
             WHERE c.conrelid = pg_catalog.format('public.%I', r.tab)::regclass AND c.contype = 'c'
               AND a.attnum = ANY (c.conkey) AND NOT pg_temp.yk_upgrade_mine('constraint', r.tab, c.conname);
            FOR i IN 1 .. COALESCE(pg_catalog.array_length(v_theirs, 1), 0) LOOP
                PERFORM pg_temp.yk_upgrade_run(pg_catalog.format('ALTER TABLE public.%I DROP CONSTRAINT %I',
                                                                 r.tab, v_theirs[i]));
            END LOOP;
            PERFORM pg_temp.yk_upgrade_run(pg_catalog.format(
                'ALTER TABLE public.%I ALTER COLUMN %I TYPE %s%s USING %I::%s',
                r.tab, r.col, r.type, r.collation, r.col, r.type));
            FOR i IN 1 .. COALESCE(pg_catalog.array_length(v_theirs, 1), 0) LOOP
                BEGIN
                    PERFORM pg_temp.yk_upgrade_run(pg_catalog.format('ALTER TABLE public.%I ADD CONSTRAINT %I %s',
                                                                     r.tab, v_theirs[i], v_defs[i]));
                EXCEPTION WHEN OTHERS THEN
                    RAISE EXCEPTION '表 % 的约束 % 不是程序所建，列 % 改为 % 后它不再成立：升级停止，数据库保持原样。',
                        r.tab, v_theirs[i], r.col, r.type
                        USING DETAIL = SQLERRM, HINT = '改写或删除这个约束后再升级。';
                END;
            END LOOP;
        END IF;
        IF r.o_def IS DISTINCT FROM r.def AND r.def IS NOT NULL THEN
            PERFORM pg_temp.yk_upgrade_run(pg_catalog.format('ALTER TABLE public.%I ALTER COLUMN %I SET DEFAULT %s',
                                                             r.tab, r.col, r.def));
        END IF;
        IF r.o_ident <> r.ident AND r.ident <> '' THEN
            PERFORM pg_temp.yk_upgrade_run(pg_catalog.format(
                'ALTER TABLE public.%I ALTER COLUMN %I ADD GENERATED %s AS IDENTITY',
                r.tab, r.col, CASE r.ident WHEN 'a' THEN 'ALWAYS' ELSE 'BY DEFAULT' END));
        END IF;
        IF r.o_notnull <> r.notnull THEN
            PERFORM pg_temp.yk_upgrade_run(pg_catalog.format('ALTER TABLE public.%I ALTER COLUMN %I %s NOT NULL',
                r.tab, r.col, CASE WHEN r.notnull THEN 'SET' ELSE 'DROP' END));
        END IF;
    END LOOP;
    -- Columns the code no longer has keep their values, but no longer refuse a
    -- NULL that the code's inserts leave in them.
    FOR r IN
        SELECT o.tab, o.col
          FROM yk_upgrade_columns o
         WHERE o.nsp = 'public' AND o.notnull AND o.ident = '' AND pg_temp.yk_upgrade_mine('column', o.tab, o.col)
           AND EXISTS (SELECT 1 FROM yk_upgrade_columns t WHERE t.nsp = 'ref' AND t.tab = o.tab)
           AND NOT EXISTS (SELECT 1 FROM yk_upgrade_columns n
                            WHERE n.nsp = 'ref' AND n.tab = o.tab AND n.col = o.col)
         ORDER BY 1, 2
    LOOP
        PERFORM pg_temp.yk_upgrade_run(pg_catalog.format('ALTER TABLE public.%I ALTER COLUMN %I DROP NOT NULL',
                                                         r.tab, r.col));
    END LOOP;

    -- Storage options of the code's tables.
    FOR r IN
        SELECT n.relname, n.reloptions AS opts,
               (SELECT pg_catalog.array_agg(pg_catalog.split_part(x, '=', 1)) FROM pg_catalog.unnest(o.reloptions) x
                 WHERE NOT x = ANY (COALESCE(n.reloptions, '{}'))) AS stale
          FROM pg_catalog.pg_class n
          JOIN pg_catalog.pg_class o ON o.relnamespace = 'public'::regnamespace AND o.relname = n.relname
         WHERE n.relnamespace = pg_temp.yk_upgrade_ref() AND n.relkind = 'r'
           AND COALESCE(n.reloptions, '{}') IS DISTINCT FROM COALESCE(o.reloptions, '{}')
         ORDER BY 1
    LOOP
        IF r.stale IS NOT NULL THEN
            PERFORM pg_temp.yk_upgrade_run(pg_catalog.format('ALTER TABLE public.%I RESET (%s)',
                                                             r.relname, pg_catalog.array_to_string(r.stale, ', ')));
        END IF;
        IF r.opts IS NOT NULL THEN
            PERFORM pg_temp.yk_upgrade_run(pg_catalog.format('ALTER TABLE public.%I SET (%s)',
                                                             r.relname, pg_catalog.array_to_string(r.opts, ', ')));
        END IF;
    END LOOP;
END;
$$;

DO $$
DECLARE
    r record;
BEGIN
    FOR r IN
        SELECT n.tab, n.kind, n.name, n.def
          FROM yk_upgrade_rules n
         WHERE n.nsp = 'ref'
           AND NOT EXISTS (SELECT 1 FROM yk_upgrade_rules o
                            WHERE o.nsp = 'public' AND o.tab = n.tab AND o.kind = n.kind AND o.name = n.name)
         ORDER BY n.kind, n.tab, n.name
    LOOP
        IF r.kind = 'c' THEN
            PERFORM pg_temp.yk_upgrade_run(pg_catalog.format('ALTER TABLE public.%I ADD CONSTRAINT %I %s',
                                                             r.tab, r.name, r.def));
        ELSE
            PERFORM pg_temp.yk_upgrade_run(r.def);
        END IF;
    END LOOP;

    -- Comments of the code's tables and columns.
    FOR r IN
        SELECT n.relname, a.attname, pg_catalog.col_description(n.oid, COALESCE(a.attnum, 0)) AS text
          FROM pg_catalog.pg_class n
          JOIN pg_catalog.pg_class o ON o.relnamespace = 'public'::regnamespace AND o.relname = n.relname
          LEFT JOIN pg_catalog.pg_attribute a ON a.attrelid = n.oid AND a.attnum > 0 AND NOT a.attisdropped
          LEFT JOIN pg_catalog.pg_attribute b ON b.attrelid = o.oid AND b.attname = a.attname
         WHERE n.relnamespace = pg_temp.yk_upgrade_ref() AND n.relkind = 'r'
           AND pg_catalog.col_description(n.oid, COALESCE(a.attnum, 0))
               IS DISTINCT FROM pg_catalog.col_description(o.oid, COALESCE(b.attnum, 0))
        UNION ALL
        SELECT n.relname, NULL, pg_catalog.obj_description(n.oid, 'pg_class')
          FROM pg_catalog.pg_class n
          JOIN pg_catalog.pg_class o ON o.relnamespace = 'public'::regnamespace AND o.relname = n.relname
         WHERE n.relnamespace = pg_temp.yk_upgrade_ref() AND n.relkind = 'r'
           AND pg_catalog.obj_description(n.oid, 'pg_class')
               IS DISTINCT FROM pg_catalog.obj_description(o.oid, 'pg_class')
         ORDER BY 1, 2 NULLS FIRST
    LOOP
        IF r.attname IS NULL THEN
            PERFORM pg_temp.yk_upgrade_run(pg_catalog.format('COMMENT ON TABLE public.%I IS %L', r.relname, r.text));
        ELSE
            PERFORM pg_temp.yk_upgrade_run(pg_catalog.format('COMMENT ON COLUMN public.%I.%I IS %L',
                                                             r.relname, r.attname, r.text));
        END IF;
    END LOOP;
END;
$$;

DROP VIEW yk_upgrade_rules;
DROP VIEW yk_upgrade_columns;
