-- The upgrade's first statement, as the main role at the start of its
-- transaction: every table it owns in public is locked before anything
-- changes, so that the upgrade either holds them all or stops at once and
-- changes nothing.  A table a workstation still reads is not waited for
-- longer than the session's lock_timeout; the upgrade then names the table
-- and the sessions that hold it rather than let every other workstation queue
-- behind its waiting lock.
DO $$
DECLARE
    r record;
    v_holders text;
BEGIN
    FOR r IN
        SELECT c.oid, c.oid::pg_catalog.regclass AS tab
          FROM pg_catalog.pg_class c
         WHERE c.relnamespace OPERATOR(pg_catalog.=) 'public'::pg_catalog.regnamespace
           AND c.relkind IN ('r', 'p')
           AND c.relowner OPERATOR(pg_catalog.=) (SELECT oid FROM pg_catalog.pg_roles
                                                 WHERE rolname OPERATOR(pg_catalog.=) CURRENT_USER)
         ORDER BY c.oid
    LOOP
        BEGIN
            EXECUTE pg_catalog.format('LOCK TABLE ONLY %s IN ACCESS EXCLUSIVE MODE', r.tab);
        EXCEPTION WHEN lock_not_available THEN
            SELECT pg_catalog.string_agg(DISTINCT l.pid::text, ', ') INTO v_holders
              FROM pg_catalog.pg_locks l
             WHERE l.relation OPERATOR(pg_catalog.=) r.oid AND l.granted
               AND l.pid OPERATOR(pg_catalog.<>) pg_catalog.pg_backend_pid();
            RAISE lock_not_available USING
                MESSAGE = pg_catalog.format('lock timeout: table %s is held by pid %s', r.tab,
                                            COALESCE(v_holders, '?'));
        END;
    END LOOP;
END;
$$;
