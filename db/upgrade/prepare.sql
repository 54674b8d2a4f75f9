-- First step of scripts/db upgrade, as the main role inside the upgrade's one
-- transaction: the schema in which db/schema and db/seed then build what the
-- current code makes, apart, for schema.sql and rows.sql to compare.  Nothing
-- of the database is changed yet: schema.sql first prints what the upgrade
-- will do to what is not the code's, and only then changes anything.
--
-- The schema's name is drawn afresh for each run, so that no role can have
-- made it, or filled it, beforehand; a schema left by an earlier run (one
-- that was killed leaves none: its transaction is undone) is no obstacle.
-- The name is kept in the setting yk.upgrade_ref for the steps that follow,
-- and the search path leads to it so that the files of db/schema and db/seed
-- build there.
DO $$
DECLARE
    v_ref text := 'yk_upgrade_ref_' || pg_catalog.substr(pg_catalog.md5(pg_catalog.random()::text
                                                                        || pg_catalog.clock_timestamp()::text), 1, 16);
BEGIN
    EXECUTE pg_catalog.format('CREATE SCHEMA %I', v_ref);
    PERFORM pg_catalog.set_config('yk.upgrade_ref', v_ref, true);
    PERFORM pg_catalog.set_config('search_path', pg_catalog.format('%I, public, oracle', v_ref), true);
END;
$$;
