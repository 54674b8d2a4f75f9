-- Patients' insurance catalogue approvals: the patients the approval screens
-- look up, the list with the names it shows, and the overlap rule, which the
-- database holds under a per-patient lock so that two workstations approving
-- the same patient at once cannot both write overlapping periods.

CREATE OR REPLACE VIEW VW_YK_BRXXB0_MZ AS
SELECT b.BRID00, b.BRXM00, b.BRXB00, f.FBMC00, b.BRNL00, b.BRDH00, b.BRBLH0,
       NULL::varchar(20) AS ZYH000, NULL::char(8) AS RYRQ00, NULL::char(8) AS RYSJ00,
       0::bigint AS ZYID00, b.FBBH00, y.YBZXLB, b.YBBRLB, y.YBMC00, b.JTDZ00, '0'::char(1) AS ZYZT00
  FROM BM_BRXXB0 b
  LEFT JOIN BM_BRFBB0 f ON f.FBBH00 = b.FBBH00
  LEFT JOIN IC_YBBRLB y ON y.YBLB00 = b.YBBRLB AND y.FBBH00 = b.FBBH00;

CREATE OR REPLACE VIEW VW_YK_BRXXB0_ZY AS
SELECT z.BRID00, coalesce(b.BRXM00, z.XM0000)::varchar(50) AS BRXM00, b.BRXB00, f.FBMC00, b.BRNL00, b.BRDH00,
       b.BRBLH0, z.ZYH000, z.RYRQ00, z.RYSJ00, z.ZYID00, coalesce(z.FBBH00, b.FBBH00) AS FBBH00,
       coalesce(z.YBZXLB, y.YBZXLB)::varchar(10) AS YBZXLB, b.YBBRLB, y.YBMC00, b.JTDZ00, z.ZYZT00
  FROM ZY_BRXXB0 z
  LEFT JOIN BM_BRXXB0 b ON b.BRID00 = z.BRID00
  LEFT JOIN BM_BRFBB0 f ON f.FBBH00 = coalesce(z.FBBH00, b.FBBH00)
  LEFT JOIN IC_YBBRLB y ON y.YBLB00 = b.YBBRLB AND y.FBBH00 = coalesce(z.FBBH00, b.FBBH00);

-- An approval covers the whole catalogue, so the drug columns of the list stay empty.
CREATE OR REPLACE VIEW VW_YK_BRYBMLSPXX AS
SELECT a.*, f.FBMC00, b.BRNL00,
       NULL::varchar(50) AS YPMC00, NULL::varchar(50) AS YPGG00, NULL::varchar(20) AS YPBM00,
       d.BMMC00 AS SPBMMC, s.ZWXM00 AS SPRXM0, v.ZWXM00 AS ZFRXM0
  FROM YK_YBMLSP a
  LEFT JOIN BM_BRXXB0 b ON b.BRID00 = a.BRID00
  LEFT JOIN BM_BRFBB0 f ON f.FBBH00 = b.FBBH00
  LEFT JOIN BM_BMBM00 d ON d.BMBH00 = a.SPBM00
  LEFT JOIN BM_YGBM00 s ON s.YGBH00 = a.SPR000
  LEFT JOIN BM_YGBM00 v ON v.YGBH00 = a.ZFR000;

-- The screen counts overlapping records before it writes, but another workstation
-- may write between that count and the insert; the lock makes the second writer
-- wait for the first one's commit and then see its record.
CREATE OR REPLACE FUNCTION YK_YBMLSP_OVERLAP_GUARD() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.ZFRQ00 IS DISTINCT FROM '20991231' THEN
        RETURN NEW;
    END IF;
    IF TG_OP = 'UPDATE' AND OLD.ZFRQ00 IS NOT DISTINCT FROM '20991231'
       AND (NEW.BRID00, NEW.MZZYBZ, NEW.KSSYRQ, NEW.KSSYSJ, NEW.JSSYRQ, NEW.JSSYSJ)
           IS NOT DISTINCT FROM (OLD.BRID00, OLD.MZZYBZ, OLD.KSSYRQ, OLD.KSSYSJ, OLD.JSSYRQ, OLD.JSSYSJ) THEN
        RETURN NEW;
    END IF;
    PERFORM pg_advisory_xact_lock(hashtextextended('YK_YBMLSP/' || NEW.BRID00 || '/' || NEW.MZZYBZ, 0));
    IF EXISTS (SELECT 1 FROM YK_YBMLSP o
                WHERE o.BRID00 = NEW.BRID00 AND o.MZZYBZ = NEW.MZZYBZ AND o.ZFRQ00 = '20991231'
                  AND o.LSH000 <> NEW.LSH000
                  AND o.KSSYRQ || o.KSSYSJ <= NEW.JSSYRQ || NEW.JSSYSJ
                  AND o.JSSYRQ || o.JSSYSJ >= NEW.KSSYRQ || NEW.KSSYSJ) THEN
        RAISE EXCEPTION '病人的有效审批记录，时间存在交叉，请修改!';
    END IF;
    RETURN NEW;
END $$;

DROP TRIGGER IF EXISTS YK_YBMLSP_OVERLAP_GUARD ON YK_YBMLSP;
CREATE TRIGGER YK_YBMLSP_OVERLAP_GUARD BEFORE INSERT OR UPDATE ON YK_YBMLSP
    FOR EACH ROW EXECUTE FUNCTION YK_YBMLSP_OVERLAP_GUARD();
