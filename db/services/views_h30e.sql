-- The ledger views give a drug's tender mark as COALESCE(SFZBYP, 'N'); the tender
-- statistics filter on it. Statistics on that expression let the planner see how
-- many drugs each mark holds, instead of guessing a handful and walking the ledger
-- drug by drug.
CREATE STATISTICS IF NOT EXISTS ST_BM_YD0000_SFZBYP ON (COALESCE(SFZBYP, 'N')) FROM BM_YD0000;
