-- Run by the superuser in "postgres" as the last step of scripts/db create
-- and, once its transaction has committed, of scripts/db upgrade: the mark of
-- the code the database :db now bears (a digest of db/, :mark), by which the
-- next upgrade knows that it has nothing to do.  It is kept here, where the
-- main role writes nothing, under the database's oid: a database dropped and
-- made again under its name bears no mark, and the marks of databases that
-- are gone are removed.  A schema of this name that is not the superuser's
-- is not written to.
SET client_min_messages = warning;
CREATE SCHEMA IF NOT EXISTS yk_admin;
DO $$
BEGIN
    IF (SELECT n.nspowner FROM pg_catalog.pg_namespace n
         WHERE n.nspname OPERATOR(pg_catalog.=) 'yk_admin') OPERATOR(pg_catalog.<>) 10 THEN
        RAISE EXCEPTION '库 postgres 中的 yk_admin 模式不属于超级用户，版本标记没有写入';
    END IF;
END;
$$;
REVOKE ALL ON SCHEMA yk_admin FROM PUBLIC;
CREATE TABLE IF NOT EXISTS yk_admin.code_marks (datoid oid PRIMARY KEY, mark text NOT NULL);
DELETE FROM yk_admin.code_marks m
 WHERE NOT EXISTS (SELECT 1 FROM pg_catalog.pg_database d WHERE d.oid OPERATOR(pg_catalog.=) m.datoid);
INSERT INTO yk_admin.code_marks (datoid, mark)
SELECT d.oid, :'mark' FROM pg_catalog.pg_database d WHERE d.datname OPERATOR(pg_catalog.=) :'db'
    ON CONFLICT (datoid) DO UPDATE SET mark = EXCLUDED.mark;
