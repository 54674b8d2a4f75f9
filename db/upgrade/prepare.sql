-- First step of scripts/db upgrade, as the main role inside the upgrade's one
-- transaction: the program's code in schema public is dropped, to be made
-- again from db/services.  scripts/db then builds the schema the current code
-- makes apart, with the seed rows, in schema yk_upgrade_ref (made for the main
-- role by the superuser), for schema.sql and rows.sql to compare.
--
-- The program's code is every view, routine and trigger in public that the
-- main role owns and no extension holds.  Dropping it all, rather than
-- replacing it file by file, lets a view change its columns, a function its
-- arguments or result, and takes away what the code no longer has.  No table,
-- sequence or row is touched: nothing in db/schema depends on the code.
DO $$
DECLARE
    v_me oid := (SELECT oid FROM pg_catalog.pg_roles WHERE rolname = current_user);
    v_list text;
    r record;
BEGIN
    FOR r IN
        SELECT t.tgname, t.tgrelid::regclass AS tab
          FROM pg_catalog.pg_trigger t
          JOIN pg_catalog.pg_class c ON c.oid = t.tgrelid
         WHERE c.relnamespace = 'public'::regnamespace AND c.relowner = v_me AND NOT t.tgisinternal
         ORDER BY 2, 1
    LOOP
        EXECUTE pg_catalog.format('DROP TRIGGER %I ON %s', r.tgname, r.tab);
    END LOOP;
    FOR r IN
        SELECT c.relkind, pg_catalog.string_agg(c.oid::regclass::text, ', ') AS names
          FROM pg_catalog.pg_class c
         WHERE c.relnamespace = 'public'::regnamespace AND c.relowner = v_me AND c.relkind IN ('v', 'm')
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
     WHERE p.pronamespace = 'public'::regnamespace AND p.proowner = v_me
       AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_depend d
                        WHERE d.classid = 'pg_catalog.pg_proc'::regclass AND d.objid = p.oid
                          AND d.deptype = 'e');
    IF v_list IS NOT NULL THEN
        EXECUTE 'DROP ROUTINE IF EXISTS ' || v_list || ' CASCADE';
    END IF;
END;
$$;

-- The bootstrap role's rights on tables and sequences are granted again by
-- db/services (only rights it holds are revoked, so that a table's rights read
-- as those of a new database).
SET LOCAL yk.upgrade_boot = :'boot';
DO $$
DECLARE
    r record;
BEGIN
    FOR r IN
        SELECT c.oid::regclass AS name, c.relkind
          FROM pg_catalog.pg_class c
         WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p', 'v', 'm', 'S')
           AND EXISTS (SELECT 1 FROM pg_catalog.aclexplode(c.relacl) a
                        WHERE a.grantee = pg_catalog.current_setting('yk.upgrade_boot')::regrole)
         ORDER BY 1
    LOOP
        EXECUTE pg_catalog.format('REVOKE ALL ON %s %s FROM %I', CASE WHEN r.relkind = 'S' THEN 'SEQUENCE' ELSE 'TABLE' END,
                                  r.name, pg_catalog.current_setting('yk.upgrade_boot'));
    END LOOP;
END;
$$;
