-- Run by the superuser in a database scripts/db create has just made, after
-- the extensions and before the database is handed to the main role: until
-- then no other role could connect to it, so every object in it is a
-- superuser's.  The check stops the creation should one not be.
DO $$
DECLARE
    v_other text;
BEGIN
    SELECT pg_catalog.string_agg(pg_catalog.format('%s %s (%s)', i.type, i.identity, o.owner::pg_catalog.regrole),
                                 ', ')
      INTO v_other
      FROM (SELECT 'pg_catalog.pg_proc'::pg_catalog.regclass AS classid, p.oid, p.proowner AS owner
              FROM pg_catalog.pg_proc p
            UNION ALL
            SELECT 'pg_catalog.pg_operator'::pg_catalog.regclass, p.oid, p.oprowner FROM pg_catalog.pg_operator p
            UNION ALL
            SELECT 'pg_catalog.pg_class'::pg_catalog.regclass, c.oid, c.relowner FROM pg_catalog.pg_class c
            UNION ALL
            SELECT 'pg_catalog.pg_type'::pg_catalog.regclass, t.oid, t.typowner FROM pg_catalog.pg_type t
            UNION ALL
            SELECT 'pg_catalog.pg_namespace'::pg_catalog.regclass, n.oid, n.nspowner FROM pg_catalog.pg_namespace n)
           o
     CROSS JOIN LATERAL pg_catalog.pg_identify_object(o.classid, o.oid, 0) i
     WHERE NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles r
                        WHERE r.oid OPERATOR(pg_catalog.=) o.owner AND r.rolsuper)
       AND o.owner OPERATOR(pg_catalog.<>) 'pg_database_owner'::pg_catalog.regrole;
    IF v_other IS NOT NULL THEN
        RAISE EXCEPTION '新建的数据库中有不属于超级用户的对象，没有交给主账户'
              USING DETAIL = v_other;
    END IF;
END;
$$;
