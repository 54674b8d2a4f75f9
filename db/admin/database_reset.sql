-- Run by the superuser in "postgres" before each of its sessions in the
-- program's database :db: the settings its owner made for every session in it
-- (ALTER DATABASE ... SET), each as a connection option that gives it the value
-- it has here, where none of them applies.  Options override the database's
-- settings, so the session runs as the server's configuration says.  A name
-- this server does not know (an extension's, not loaded here) is left out: no
-- superuser session loads such an extension's library.
SELECT pg_catalog.string_agg(
           '-c ' OPERATOR(pg_catalog.||) pg_catalog.regexp_replace(
               p.name OPERATOR(pg_catalog.||) '=' OPERATOR(pg_catalog.||) pg_catalog.current_setting(p.name),
               '([\\ ])', '\\\1', 'g'), ' ' ORDER BY p.name)
  FROM pg_catalog.pg_settings p
 WHERE p.name OPERATOR(pg_catalog.<>) 'client_encoding'
   AND pg_catalog.lower(p.name) IN (
       SELECT pg_catalog.lower(pg_catalog.split_part(c, '=', 1))
         FROM pg_catalog.pg_db_role_setting r CROSS JOIN LATERAL pg_catalog.unnest(r.setconfig) c
        WHERE r.setrole OPERATOR(pg_catalog.=) 0
          AND r.setdatabase OPERATOR(pg_catalog.=) (SELECT d.oid FROM pg_catalog.pg_database d
                                                    WHERE d.datname OPERATOR(pg_catalog.=) :'db'));
