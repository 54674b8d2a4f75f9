-- The extensions the program's code uses, run by the database superuser in
-- the program's database before any session of the main role works in it
-- (scripts/db create and upgrade).  It can run again at any time.
--
-- An extension belongs to the superuser that made it: a trusted extension
-- (pg_trgm) made by the main role, as earlier versions did, is the main
-- role's, and it could add a function of its own to it that the upgrade then
-- took for the extension's.  Such an extension keeps the members its own
-- script made (they belong to the superuser that ran it) and loses every
-- other member, which stays the main role's own object; then it is handed to
-- the superuser.  PostgreSQL has no command that gives an extension another
-- owner alone (REASSIGN OWNED moves every object of a role), so the
-- catalogue is written as that command would: the owner, and the record of
-- the owner's dependency (none for the bootstrap superuser, which is pinned).
--
-- Nothing here runs code of another role: names resolve in pg_catalog, and
-- the catalogue is only read and changed.
SET search_path = pg_catalog, pg_temp;
SET client_min_messages = warning;

CREATE EXTENSION IF NOT EXISTS orafce SCHEMA public;
GRANT USAGE ON SCHEMA oracle TO PUBLIC;

-- pg_trgm lives in a schema of the superuser's own, open for use only: in
-- public, an operator or function of the main role's of the same name as one
-- of its members (public.%>) would stop it from being made again.  A schema of
-- that name made by another role is named, and nothing is made.
CREATE SCHEMA IF NOT EXISTS trgm;
DO $$
DECLARE
    v_owner oid := (SELECT n.nspowner FROM pg_catalog.pg_namespace n WHERE n.nspname OPERATOR(pg_catalog.=) 'trgm');
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles r WHERE r.oid OPERATOR(pg_catalog.=) v_owner AND r.rolsuper) THEN
        RAISE EXCEPTION '模式 trgm 是 % 建的，不是超级用户的：扩展 pg_trgm 要建在超级用户自己的这个模式中，升级没有开始',
              v_owner::pg_catalog.regrole
              USING HINT = '请查明并移走这个模式（ALTER SCHEMA trgm RENAME TO ...）后再运行';
    END IF;
END;
$$;
REVOKE ALL ON SCHEMA trgm FROM PUBLIC;
GRANT USAGE ON SCHEMA trgm TO PUBLIC;
CREATE EXTENSION IF NOT EXISTS pg_trgm SCHEMA trgm;

DO $$
DECLARE
    v_me oid := (SELECT r.oid FROM pg_catalog.pg_roles r WHERE r.rolname OPERATOR(pg_catalog.=) SESSION_USER);
    e record;
    m record;
BEGIN
    FOR e IN
        SELECT x.oid, x.extname
          FROM pg_catalog.pg_extension x JOIN pg_catalog.pg_roles o ON o.oid OPERATOR(pg_catalog.=) x.extowner
         WHERE x.extname IN ('orafce', 'pg_trgm') AND NOT o.rolsuper
         ORDER BY x.extname
    LOOP
        -- the bootstrap superuser, whose ownership needs no record
        IF v_me OPERATOR(pg_catalog.<>) 10 THEN
            RAISE EXCEPTION '扩展 % 只能由初始超级用户接管', e.extname USING DETAIL = SESSION_USER;
        END IF;
        FOR m IN
            SELECT i.type, i.identity
              FROM pg_catalog.pg_depend d
             CROSS JOIN LATERAL pg_catalog.pg_identify_object(d.classid, d.objid, d.objsubid) i
             WHERE d.refclassid OPERATOR(pg_catalog.=) 'pg_catalog.pg_extension'::pg_catalog.regclass
               AND d.refobjid OPERATOR(pg_catalog.=) e.oid AND d.deptype OPERATOR(pg_catalog.=) 'e'
               AND NOT EXISTS (
                   SELECT 1 FROM pg_catalog.pg_roles r
                    WHERE r.rolsuper AND r.oid OPERATOR(pg_catalog.=) ALL (
                          CASE d.classid
                          WHEN 'pg_catalog.pg_proc'::pg_catalog.regclass THEN
                              ARRAY(SELECT proowner FROM pg_catalog.pg_proc WHERE oid OPERATOR(pg_catalog.=) d.objid)
                          WHEN 'pg_catalog.pg_type'::pg_catalog.regclass THEN
                              ARRAY(SELECT typowner FROM pg_catalog.pg_type WHERE oid OPERATOR(pg_catalog.=) d.objid)
                          WHEN 'pg_catalog.pg_class'::pg_catalog.regclass THEN
                              ARRAY(SELECT relowner FROM pg_catalog.pg_class WHERE oid OPERATOR(pg_catalog.=) d.objid)
                          WHEN 'pg_catalog.pg_operator'::pg_catalog.regclass THEN
                              ARRAY(SELECT oprowner FROM pg_catalog.pg_operator WHERE oid OPERATOR(pg_catalog.=) d.objid)
                          WHEN 'pg_catalog.pg_opclass'::pg_catalog.regclass THEN
                              ARRAY(SELECT opcowner FROM pg_catalog.pg_opclass WHERE oid OPERATOR(pg_catalog.=) d.objid)
                          WHEN 'pg_catalog.pg_opfamily'::pg_catalog.regclass THEN
                              ARRAY(SELECT opfowner FROM pg_catalog.pg_opfamily WHERE oid OPERATOR(pg_catalog.=) d.objid)
                          WHEN 'pg_catalog.pg_namespace'::pg_catalog.regclass THEN
                              ARRAY(SELECT nspowner FROM pg_catalog.pg_namespace WHERE oid OPERATOR(pg_catalog.=) d.objid)
                          WHEN 'pg_catalog.pg_collation'::pg_catalog.regclass THEN
                              ARRAY(SELECT collowner FROM pg_catalog.pg_collation WHERE oid OPERATOR(pg_catalog.=) d.objid)
                          WHEN 'pg_catalog.pg_conversion'::pg_catalog.regclass THEN
                              ARRAY(SELECT conowner FROM pg_catalog.pg_conversion WHERE oid OPERATOR(pg_catalog.=) d.objid)
                          WHEN 'pg_catalog.pg_ts_config'::pg_catalog.regclass THEN
                              ARRAY(SELECT cfgowner FROM pg_catalog.pg_ts_config WHERE oid OPERATOR(pg_catalog.=) d.objid)
                          WHEN 'pg_catalog.pg_ts_dict'::pg_catalog.regclass THEN
                              ARRAY(SELECT dictowner FROM pg_catalog.pg_ts_dict WHERE oid OPERATOR(pg_catalog.=) d.objid)
                          WHEN 'pg_catalog.pg_cast'::pg_catalog.regclass THEN
                              -- a cast is its types' owners'
                              ARRAY(SELECT t.typowner FROM pg_catalog.pg_cast c JOIN pg_catalog.pg_type t
                                        ON t.oid IN (c.castsource, c.casttarget)
                                     WHERE c.oid OPERATOR(pg_catalog.=) d.objid)
                          -- any other kind only a superuser can make
                          ELSE ARRAY[v_me]
                          END))
             ORDER BY 1, 2
        LOOP
            EXECUTE pg_catalog.format('ALTER EXTENSION %I DROP %s %s', e.extname, pg_catalog.upper(m.type), m.identity);
            RAISE WARNING '扩展 % 中有一个不是它自己建立的对象，已移出扩展（仍属原主）', e.extname
                  USING DETAIL = pg_catalog.format('%s %s', m.type, m.identity);
        END LOOP;
        UPDATE pg_catalog.pg_extension SET extowner = v_me WHERE oid OPERATOR(pg_catalog.=) e.oid;
        DELETE FROM pg_catalog.pg_shdepend
         WHERE dbid OPERATOR(pg_catalog.=) (SELECT oid FROM pg_catalog.pg_database
                                             WHERE datname OPERATOR(pg_catalog.=) pg_catalog.current_database())
           AND classid OPERATOR(pg_catalog.=) 'pg_catalog.pg_extension'::pg_catalog.regclass
           AND objid OPERATOR(pg_catalog.=) e.oid AND deptype OPERATOR(pg_catalog.=) 'o';
    END LOOP;
END;
$$;

-- pg_trgm as earlier versions made it, in public: moved, with the members its
-- own script made, to its schema (the operator class an index uses stays the
-- same object).
DO $$
BEGIN
    IF (SELECT x.extnamespace FROM pg_catalog.pg_extension x WHERE x.extname OPERATOR(pg_catalog.=) 'pg_trgm')
       OPERATOR(pg_catalog.<>) 'trgm'::pg_catalog.regnamespace THEN
        ALTER EXTENSION pg_trgm SET SCHEMA trgm;
    END IF;
END;
$$;
