-- The functions that run as their owner (SECURITY DEFINER) which the
-- program's roles may still execute, one row each with why the program needs
-- it.  Every other such function, of whatever extension, is taken from them
-- by extension_rights.sql, and the database tests check that none is left.
--
-- The list is empty: the program calls no function that runs as its owner.
-- The orafce functions its statements may reach by name through the roles'
-- search path (schema oracle: to_char, to_date, trunc, nvl, instr, add_months,
-- last_day and the like) run as their caller and stay callable as before.
-- Taken from PUBLIC:
--   dbms_alert.signal(text, text)  inserts into the ora_alerts table found
--       through the caller's search path, as the cluster superuser: a
--       temporary ora_alerts with a trigger ran the caller's code as the
--       superuser.  The program sends no alerts.
--   dbms_alert.defered_signal()    the trigger function behind it (orafce
--       grants it to no one already).
-- A row reads ('schema.function(argument types)', 'why the program calls it').
CREATE TEMP TABLE yk_kept_definers AS
SELECT k.fn::text AS fn, k.why::text AS why
  FROM (VALUES (NULL, NULL)) AS k(fn, why)
 WHERE k.fn IS NOT NULL;
