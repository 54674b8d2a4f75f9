-- The hospital-wide drug sales report's sums: the pharmacies' issues of a period
-- from their stock ledger, per pharmacy, drug, line prices and line unit, the
-- quantities turned from the line's unit to the drug's stock unit and rounded
-- line by line. Only issues count, never the types 04, 06 and 07; the drug must
-- not be stopped and must match the pharmacology and dosage-form patterns and
-- one of the classes; the pharmacy must belong to one of the branches.
--
-- The report reads its rows through a held cursor, and a cursor never runs a
-- parallel plan; here the month's aggregate is planned as a statement of its own
-- and may share the ledger scan among parallel workers: up to four for this
-- statement alone (the server's default gives any statement two), as many as the
-- ledger's size lets the planner use. The memory for sorting and hashing stays at
-- the server's default: with more, the planner sums a month in one process, which
-- took half as long again as four. A plan is made for each call's own period and
-- codes: a plan kept for any period would read a month as slowly as a day is read
-- quickly. p_drugs narrows the sums to some drugs (read by drug and date); NULL sums
-- every drug.
DROP FUNCTION IF EXISTS YK_YPXSBB_SALES(varchar, varchar, varchar[], varchar[], varchar[], char, char);
CREATE OR REPLACE FUNCTION YK_YPXSBB_SALES(p_ylbh varchar, p_jxbh varchar, p_types varchar[],
                                           p_branches varchar[], p_classes varchar[],
                                           p_start char(8), p_end char(8), p_drugs integer[] DEFAULT NULL)
RETURNS TABLE (YFBMBH integer, YPNM00 integer, FCDJ00 numeric, GJDJ00 numeric, ZHL000 numeric,
               FCSL00 numeric, LSJE00 numeric, GJJE00 numeric)
LANGUAGE plpgsql STABLE
SET search_path = pg_catalog, public SET plan_cache_mode = force_custom_plan
SET max_parallel_workers_per_gather = 4
AS $$
#variable_conflict use_column
BEGIN
    RETURN QUERY
    SELECT a.YFBMBH, a.YPNM00, a.FCDJ00, a.GJDJ00, a.ZHL000,
           sum(round(a.FCSL00 * a.ZHL000 / b.K2J000, 3)), sum(a.FCJE00), sum(a.GJFCJE)
      FROM YF_YPMXZ0 a
      JOIN BM_YD0000 b ON b.YPNM00 = a.YPNM00
     WHERE b.TZRQ00 IS NULL AND a.JZXZ00 = 'C'
       AND a.RCLXBH NOT IN ('04', '06', '07')
       AND b.YLBH00 LIKE p_ylbh AND b.JXBH00 LIKE p_jxbh
       AND a.RCLXBH = ANY (p_types)
       AND a.YFBMBH IN (SELECT c.BMBH00 FROM BM_BMBM00 c JOIN XT_YYXX00 d ON d.YYID00 = c.YYID00
                         WHERE c.YYID00 = ANY (p_branches))
       AND b.LBBH00 = ANY (p_classes)
       AND a.JZRQ00 >= p_start AND a.JZRQ00 <= p_end
       AND (p_drugs IS NULL OR a.YPNM00 = ANY (p_drugs))
     GROUP BY a.YFBMBH, a.YPNM00, a.FCDJ00, a.GJDJ00, a.ZHL000;
END;
$$;
