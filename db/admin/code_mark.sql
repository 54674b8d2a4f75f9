-- The last statement of scripts/db create and upgrade, in the transaction of
-- the main role that owns the database: the mark of the code the database now
-- bears (a digest of db/), by which the next upgrade knows, from the
-- catalogue alone, that it has nothing to do.
COMMENT ON DATABASE :"db" IS :'mark';
