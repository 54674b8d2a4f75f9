-- The dispensed drug lines with the drug's antibiotic level, for the usage statistics.
CREATE OR REPLACE VIEW VW_YK_YPSYQKTJ AS
SELECT f.YPNM00, f.DQBQ00, f.YSGZH0, f.YPZSL0, f.LSDJ00, f.MZZYBZ, d.KSSJB0, f.FYRQ00, f.ZYID00
  FROM YF_YPFYMX f
  JOIN BM_YD0000 d ON d.YPNM00 = f.YPNM00;

-- The sales report sums the pharmacies' ledger per pharmacy, drug, prices and line unit:
-- the planner learns how few such groups a month holds.
CREATE STATISTICS IF NOT EXISTS YF_YPMXZ0_SALES_GROUPS (ndistinct)
    ON YFBMBH, YPNM00, FCDJ00, GJDJ00, ZHL000 FROM YF_YPMXZ0;
