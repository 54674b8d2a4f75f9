-- The class trees kept apart from the drug catalogue: insurance pharmacology
-- classes, the self-defined clinical-pathway classes and their members, the
-- special diseases' grants of insurance classes; the insurance views the
-- catalogue queries read.

-- The outline number of an insurance class: the sort numbers from the top class
-- down, each followed by a point ("1.3."), so that siblings read in their order.
CREATE OR REPLACE FUNCTION SF_YK_GETYPCCSM(p_ylid integer) RETURNS text
LANGUAGE sql STABLE SET search_path = pg_catalog, public
AS $$
    WITH RECURSIVE up(ylid, flid, pxh, depth) AS (
        SELECT YLID00, FLID00, PXH000, 0 FROM BM_YBYLZD WHERE YLID00 = p_ylid
        UNION ALL
        SELECT b.YLID00, b.FLID00, b.PXH000, up.depth + 1
          FROM up JOIN BM_YBYLZD b ON b.YLID00 = up.flid
         WHERE up.depth < 50
    )
    SELECT string_agg(coalesce(pxh::text, '0') || '.', '' ORDER BY depth DESC) FROM up;
$$;

-- Every class below a self-defined class, each id between commas (",7,,9,"), so
-- that a caller finds a class by looking for ",id,"; empty when there is none.
CREATE OR REPLACE FUNCTION SF_ZS_LJ_GETYPFLCHILD(p_flid integer) RETURNS text
LANGUAGE sql STABLE SET search_path = pg_catalog, public
AS $$
    WITH RECURSIVE down(flid, depth) AS (
        SELECT FLID00, 1 FROM LJ_YPFL00 WHERE FQID00 = p_flid AND FLID00 <> p_flid
        UNION ALL
        SELECT c.FLID00, down.depth + 1
          FROM down JOIN LJ_YPFL00 c ON c.FQID00 = down.flid
         WHERE down.depth < 50
    )
    SELECT coalesce(string_agg(DISTINCT ',' || flid || ',', ''), '') FROM down;
$$;

-- Grants ("1") or revokes ("2") one insurance class for a special disease of a
-- centre. A grant that exists already is not written twice.
CREATE OR REPLACE PROCEDURE SP_YK_TSBZYBYLWH(as_BH0000 text, ad_YLID00 integer, as_YBZXLB text, ad_WHLB00 text)
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
BEGIN
    IF ad_WHLB00 = '1' THEN
        INSERT INTO BM_TSBZYL (ID0000, BH0000, YBZXLB, YLID00)
        SELECT nextval('SQ_BM_TSBZYL_ID0000'), as_BH0000, as_YBZXLB, ad_YLID00
         WHERE NOT EXISTS (SELECT 1 FROM BM_TSBZYL
                            WHERE BH0000 = as_BH0000 AND YBZXLB = as_YBZXLB AND YLID00 = ad_YLID00);
    ELSIF ad_WHLB00 = '2' THEN
        DELETE FROM BM_TSBZYL WHERE BH0000 = as_BH0000 AND YBZXLB = as_YBZXLB AND YLID00 = ad_YLID00;
    ELSE
        RAISE EXCEPTION 'SP_YK_TSBZYBYLWH: unknown kind %', ad_WHLB00;
    END IF;
END;
$$;

CREATE OR REPLACE VIEW VW_YK_TSBZ00 AS
SELECT a.BH0000, a.YBZXLB, a.TSBZMC, trim(c.YBMC00) AS YBZXMC
  FROM BM_TSBZB0 a
  LEFT JOIN LATERAL (SELECT YBMC00 FROM IC_YBBRLB
                      WHERE YBLB00 = a.YBZXLB AND YBZXLB = a.YBZXLB
                      ORDER BY FBBH00 LIMIT 1) c ON true;

-- Members of self-defined classes with their drugs; a stopped drug's member is
-- valid until the day it was stopped.
CREATE OR REPLACE VIEW VW_ZS_LJ_YPFLMX AS
SELECT m.FLID00, m.YPNM00, m.YPPZBH, m.WHLB00, d.YPBM00, d.YPMC00, d.YPGG00,
       '0'::varchar(1) AS XZBZ00, coalesce(d.TZRQ00, '99991231')::varchar(8) AS TZRQ00
  FROM LJ_YPFLMX m
  JOIN BM_YD0000 d ON d.YPNM00 = m.YPNM00;

-- Drug varieties: one row per active drug name and class, standing for its first drug.
CREATE OR REPLACE VIEW VW_YK_YPPZXX AS
SELECT DISTINCT ON (YPMC00, LBBH00) YPBM00, YPMC00, YPNM00, YPGG00, LBBH00
  FROM BM_YD0000
 WHERE TZRQ00 IS NULL
 ORDER BY YPMC00, LBBH00, YPBM00;

-- The drug look-up of the clinical-pathway classification: active drugs with their
-- price and skin-test flag.
CREATE OR REPLACE VIEW VW_ZS_YD0000_YBM AS
SELECT YPNM00, YPMC00, YPGG00, YPBM00, PYSM00, WBSM00, LSJ000, SFPSYY, LBBH00
  FROM BM_YD0000
 WHERE TZRQ00 IS NULL;

CREATE OR REPLACE VIEW VW_BM_BRFBB0 AS
SELECT FBBH00, FBMC00 FROM BM_BRFBB0;

-- Insurance mappings of charge items with the item's amount: a drug's retail price,
-- and the self-paid part of it.
CREATE OR REPLACE VIEW VW_BM_YBSFDY AS
SELECT f.SFXMID, f.SFYP00, f.YBZXLB, f.FBBH00, f.YBXMBH, f.YBLB00, f.SFYBXM, f.YBBRLB, f.YBMZFP, f.YBZYFP,
       f.ZFBL00, d.LSJ000 AS XMJE00, round(d.LSJ000 * coalesce(f.ZFBL00, 0), 2) AS SCZFJE
  FROM BM_YBSFDY f
  LEFT JOIN BM_YD0000 d ON f.SFYP00 = 'Y' AND d.YPNM00 = f.SFXMID;
