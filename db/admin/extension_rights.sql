-- Rights on the functions of the installed extensions, run by the database
-- superuser in every database of the cluster the program's roles may reach:
-- the program's database (scripts/db create and upgrade) and "postgres",
-- which holds the scheduler (scripts/db start).  It can run again at any time.
--
-- A function that runs as its owner (SECURITY DEFINER) runs with its owner's
-- rights, the superuser's for an extension's, and whatever it resolves
-- through the caller's search path runs with them too (orafce's
-- dbms_alert.signal ran a trigger of the caller's as the superuser).  The
-- program's two roles log in with passwords a workstation holds.  So no role
-- but the function's owner keeps EXECUTE on such a function unless
-- kept_definers.sql lists it.
--
-- The scheduler (pg_cron, in "postgres") has no such function; it runs the
-- commands of its jobs later, in processes of its own, as the job's owner.  Its
-- schema is open to its owner only, as the extension makes it: the program
-- never schedules a job (scripts/db schedule does, as the superuser).
--
-- Names are resolved in pg_catalog only: a schema of another role on the
-- search path could otherwise put its own code under the superuser.  The
-- schemas of orafce's packages the program does not use are closed, and the
-- file ends by reading the database again: the command fails while any such
-- function is left to another role.
SET search_path = pg_catalog, pg_temp;
\ir kept_definers.sql

-- Who may still run a function that runs as its owner, unless listed: what is
-- revoked below, and what must be left of it when the file ends.
CREATE TEMP VIEW yk_open_definers AS
SELECT o.routine, o.fn, o.grantee
  FROM (SELECT p.oid::pg_catalog.regprocedure AS routine, a.grantee,
               pg_catalog.format('%s.%s(%s)', p.pronamespace::pg_catalog.regnamespace, p.proname,
                                 pg_catalog.oidvectortypes(p.proargtypes)) AS fn
          FROM pg_catalog.pg_proc p
         CROSS JOIN LATERAL pg_catalog.aclexplode(COALESCE(p.proacl, pg_catalog.acldefault('f', p.proowner))) a
         WHERE p.prosecdef
           AND a.privilege_type OPERATOR(pg_catalog.=) 'EXECUTE' AND a.grantee OPERATOR(pg_catalog.<>) p.proowner) o
 WHERE o.fn NOT IN (SELECT k.fn FROM pg_temp.yk_kept_definers k);

DO $$
DECLARE
    r record;
BEGIN
    FOR r IN
        SELECT o.routine AS fn, o.grantee
          FROM pg_temp.yk_open_definers o
         ORDER BY 1, 2
    LOOP
        -- with what the grantee passed on: a right granted on through a grant
        -- option would otherwise stop the revocation ("dependent privileges exist")
        EXECUTE pg_catalog.format('REVOKE EXECUTE ON ROUTINE %s FROM %s CASCADE', r.fn,
                                  CASE WHEN r.grantee = 0 THEN 'PUBLIC' ELSE r.grantee::regrole::text END);
    END LOOP;
END;
$$;

-- orafce opens a schema of its own to every role for each of its packages.
-- The program uses schema oracle alone; the others are closed to all but
-- their owner, dbms_pipe above all, whose pipes are one namespace for the
-- whole cluster (a pipe made in one database is read in another).
DO $$
DECLARE
    r record;
BEGIN
    FOR r IN
        SELECT n.nspname
          FROM pg_catalog.pg_namespace n
          JOIN pg_catalog.pg_depend d ON d.classid OPERATOR(pg_catalog.=) 'pg_catalog.pg_namespace'::pg_catalog.regclass
                                     AND d.objid OPERATOR(pg_catalog.=) n.oid AND d.deptype OPERATOR(pg_catalog.=) 'e'
          JOIN pg_catalog.pg_extension e ON e.oid OPERATOR(pg_catalog.=) d.refobjid
         WHERE e.extname OPERATOR(pg_catalog.=) 'orafce' AND n.nspname OPERATOR(pg_catalog.<>) 'oracle'
           AND EXISTS (SELECT 1 FROM pg_catalog.aclexplode(n.nspacl) a
                        WHERE a.grantee OPERATOR(pg_catalog.<>) n.nspowner)
         ORDER BY 1
    LOOP
        EXECUTE pg_catalog.format('REVOKE ALL ON SCHEMA %I FROM PUBLIC', r.nspname);
    END LOOP;
END;
$$;

-- What was asked must hold: a revocation that could not be made (a session
-- that was not the superuser it seemed, a right granted by another grantor)
-- is only a warning, so the database is read again and the command fails
-- while any such function is left to another role.
DO $$
DECLARE
    v_left text;
BEGIN
    SELECT pg_catalog.string_agg(DISTINCT o.fn, ', ') INTO v_left FROM pg_temp.yk_open_definers o;
    IF v_left IS NOT NULL THEN
        RAISE EXCEPTION '仍有以属主身份运行的函数可被其他角色调用，扩展权限没有设好'
              USING DETAIL = pg_catalog.format('database %s: %s', pg_catalog.current_database(), v_left);
    END IF;
END;
$$;

DROP VIEW pg_temp.yk_open_definers;
DROP TABLE pg_temp.yk_kept_definers;
