-- The list of what the code made, written by scripts/db create once the
-- code's objects and rows are in (before any demo or hospital row), and by
-- each upgrade at its end: the next upgrade drops and makes again only what
-- the list names, and leaves the rest to the hospital.  It holds
--   * the tables, columns, sequences, constraints and indexes of schema
--     public that the code makes, and its views, routines (with their
--     arguments) and triggers;
--   * every row the code supplied to a table, at any version (key and the
--     whole row, as db/upgrade/rowtext.sql prints them): a row the code
--     supplied that a table lacks was deleted by the hospital and is not put
--     back, a row that differs from what the code supplied was changed by the
--     hospital and is not overwritten.
-- Only the main role reads it; it is written only where it changes.
--
-- In an upgrade the code's tables and rows are those of the reference schema
-- (the setting yk.upgrade_ref), and its views, routines and triggers are
-- those of public but a hospital's (pg_temp.yk_upgrade_theirs, schema.sql).
\ir rowtext.sql
CREATE SCHEMA IF NOT EXISTS yk_code;
CREATE TABLE IF NOT EXISTS yk_code.objects (
    kind text NOT NULL,
    tab text NOT NULL,
    name text NOT NULL,
    def text,
    PRIMARY KEY (kind, tab, name)
);
COMMENT ON TABLE yk_code.objects IS 'What the code made: objects of schema public and the rows it supplied';
CREATE TEMP TABLE IF NOT EXISTS yk_upgrade_theirs (kind text, nsp text, tab text, name text);
CREATE TEMP TABLE yk_code_now (kind text, tab text, name text, def text);

DO $$
DECLARE
    v_code regnamespace := COALESCE(NULLIF(pg_catalog.current_setting('yk.upgrade_ref', true), ''), 'public');
    r record;
BEGIN
    INSERT INTO yk_code_now (kind, tab, name)
    SELECT 'table', '', c.relname FROM pg_catalog.pg_class c
     WHERE c.relnamespace = v_code AND c.relkind IN ('r', 'p')
       AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_depend d
                        WHERE d.classid = 'pg_catalog.pg_class'::regclass AND d.objid = c.oid AND d.deptype = 'e')
    UNION ALL
    SELECT 'sequence', '', c.relname FROM pg_catalog.pg_class c
     WHERE c.relnamespace = v_code AND c.relkind = 'S'
    UNION ALL
    SELECT 'column', c.relname, a.attname
      FROM pg_catalog.pg_class c
      JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped
     WHERE c.relnamespace = v_code AND c.relkind IN ('r', 'p')
    UNION ALL
    SELECT 'constraint', c.relname, k.conname
      FROM pg_catalog.pg_constraint k JOIN pg_catalog.pg_class c ON c.oid = k.conrelid
     WHERE c.relnamespace = v_code AND c.relkind IN ('r', 'p') AND k.contype <> 't'
    UNION ALL
    SELECT 'index', c.relname, i.relname
      FROM pg_catalog.pg_index x
      JOIN pg_catalog.pg_class i ON i.oid = x.indexrelid
      JOIN pg_catalog.pg_class c ON c.oid = x.indrelid
     WHERE c.relnamespace = v_code AND c.relkind IN ('r', 'p')
    UNION ALL
    SELECT 'view', '', c.relname FROM pg_catalog.pg_class c
     WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('v', 'm')
       AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_depend d
                        WHERE d.classid = 'pg_catalog.pg_class'::regclass AND d.objid = c.oid AND d.deptype = 'e')
       AND NOT EXISTS (SELECT 1 FROM yk_upgrade_theirs t
                        WHERE t.kind = 'view' AND t.nsp = 'public' AND t.name = c.relname)
    UNION ALL
    SELECT 'routine', '', p.oid::regprocedure::text FROM pg_catalog.pg_proc p
     WHERE p.pronamespace = 'public'::regnamespace
       AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_depend d
                        WHERE d.classid = 'pg_catalog.pg_proc'::regclass AND d.objid = p.oid AND d.deptype = 'e')
       AND NOT EXISTS (SELECT 1 FROM yk_upgrade_theirs t
                        WHERE t.kind = 'routine' AND t.name = p.oid::regprocedure::text)
    UNION ALL
    SELECT 'trigger', c.relname, t.tgname
      FROM pg_catalog.pg_trigger t JOIN pg_catalog.pg_class c ON c.oid = t.tgrelid
     WHERE c.relnamespace = 'public'::regnamespace AND NOT t.tgisinternal
       AND NOT EXISTS (SELECT 1 FROM yk_upgrade_theirs o
                        WHERE o.kind = 'trigger' AND o.tab = c.relname AND o.name = t.tgname);

    FOR r IN
        SELECT c.oid FROM pg_catalog.pg_class c
         WHERE c.relnamespace = v_code AND c.relkind = 'r'
           AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_depend d
                            WHERE d.classid = 'pg_catalog.pg_class'::regclass AND d.objid = c.oid AND d.deptype = 'e')
         ORDER BY c.relname
    LOOP
        EXECUTE pg_catalog.format('INSERT INTO yk_code_now (kind, tab, name, def) SELECT ''row'', %L, %s, %s FROM %s t',
                                  (SELECT c.relname FROM pg_catalog.pg_class c WHERE c.oid = r.oid),
                                  pg_temp.yk_code_row(r.oid, 't', true), pg_temp.yk_code_row(r.oid, 't', false),
                                  r.oid::regclass);
    END LOOP;

    -- Objects the code no longer makes leave the list; rows it once supplied stay.
    DELETE FROM yk_code.objects o
     WHERE o.kind <> 'row'
       AND NOT EXISTS (SELECT 1 FROM yk_code_now n WHERE n.kind = o.kind AND n.tab = o.tab AND n.name = o.name);
    UPDATE yk_code.objects o SET def = n.def
      FROM (SELECT DISTINCT ON (kind, tab, name) * FROM yk_code_now ORDER BY kind, tab, name, def) n
     WHERE o.kind = 'row' AND n.kind = 'row' AND n.tab = o.tab AND n.name = o.name AND n.def IS DISTINCT FROM o.def;
    INSERT INTO yk_code.objects (kind, tab, name, def)
    SELECT DISTINCT ON (n.kind, n.tab, n.name) n.kind, n.tab, n.name, n.def
      FROM yk_code_now n
     WHERE NOT EXISTS (SELECT 1 FROM yk_code.objects o WHERE o.kind = n.kind AND o.tab = n.tab AND o.name = n.name)
     ORDER BY n.kind, n.tab, n.name, n.def;
END;
$$;

DROP TABLE pg_temp.yk_code_now;
