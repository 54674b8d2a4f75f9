-- Indexes behind the look-up edits of the drug catalogue.
--
-- The look-up compares case-blind (lower(column) LIKE lower(typed text)):
-- the initials are stored in upper case while people type them in lower
-- case.  The plain indexes of bm.sql cannot serve lower(column), so the
-- look-up columns get expression indexes of their own:
--   * b-trees for "begins with": text_pattern_ops, since the database
--     collation is not "C" and only the pattern operator class serves
--     LIKE 'ab%' then; the initials' indexes instead hold lower(column)
--     COLLATE "C", which serves LIKE 'ab%' as well and is also the order
--     the look-up sorts initials by, so a one-letter search reads its first
--     rows in order rather than sorting thousands of matches;
--   * trigram GIN indexes for "contains" and "characters in order"
--     ('%ab%', '%a%b%'), which no b-tree can serve.
-- Codes and initials are short and drawn from few letters, so a contains
-- search on them is cheap as a scan; only the name gets a trigram index.
--
-- Loaded after the table files (files load in name order).  The trigram
-- operator class is the extension pg_trgm's, which the database superuser
-- makes in its schema trgm before the main role loads these files
-- (db/admin/extensions.sql): an extension is never the main role's.

CREATE INDEX ix_bm_yd0000_lk_ypbm00 ON BM_YD0000 (lower(YPBM00) text_pattern_ops);
CREATE INDEX ix_bm_yd0000_lk_ypmc00 ON BM_YD0000 (lower(YPMC00) text_pattern_ops);
CREATE INDEX ix_bm_yd0000_lk_pysm00 ON BM_YD0000 ((lower(PYSM00) COLLATE "C"));
CREATE INDEX ix_bm_yd0000_lk_wbsm00 ON BM_YD0000 ((lower(WBSM00) COLLATE "C"));
CREATE INDEX ix_bm_yd0000_lk_ypmc00_trgm ON BM_YD0000 USING gin (lower(YPMC00) trgm.gin_trgm_ops);
