-- The in/out report by period: the store's receipts per receipt type and issues per
-- issue type, split into the four drug classes, for the store, period and tender
-- filter of the report-parameter row "YK_JCCYB" of XT_GYBBCS.
--
-- BBCS10 is the store, KSRQ00/KSSJ00 and JSRQ00/JSSJ00 the period's moments,
-- BBCS20 the tender filter (empty: every drug, "Y" tender drugs, "N" the others).
-- The moment is the posting (confirmation) moment, or in the "SH" views the audit
-- moment of audited rows. Carry-forward and opening rows ("J") are no movements.
-- Every class figure is a sum over the type's rows, 0.00 for a class without rows;
-- an amount left empty on a row counts as nothing.

CREATE OR REPLACE VIEW VW_YK_JCCYB_PARAMS AS
SELECT CAST(NULLIF(trim(p.BBCS10), '') AS integer) AS YKBMBH,
       p.KSRQ00, p.KSSJ00, p.JSRQ00, p.JSSJ00,
       COALESCE(NULLIF(trim(p.BBCS20), ''), '') AS SFZB
  FROM XT_GYBBCS p
 WHERE p.BBDH00 = 'YK_JCCYB';

-- The figures of one direction ("R" receipts, "C" issues) per type and class, on the
-- posting moment or on the audit moment of audited rows. The period is read first and
-- reaches the statement as values, so that a month is read through the ledger's index
-- on the posting date instead of a scan of the whole ledger.
CREATE OR REPLACE FUNCTION YK_JCCYB_FIGURES(p_direction text, p_audit boolean)
RETURNS TABLE (TJXMBH varchar, XYGJJE numeric, XYLSJE numeric, CYGJJE numeric, CYLSJE numeric,
               ZYGJJE numeric, ZYLSJE numeric, YXGJJE numeric, YXLSJE numeric)
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, public
AS $$
#variable_conflict use_column
DECLARE
    p record;
BEGIN
    SELECT * INTO p FROM VW_YK_JCCYB_PARAMS;
    IF NOT FOUND THEN
        RETURN;
    END IF;
    IF p_direction = 'R' AND NOT p_audit THEN
        RETURN QUERY SELECT l.RCLXBH,
               sum(CASE WHEN d.LBBH00 = '0' THEN COALESCE(l.GJSLJE, 0) ELSE 0 END), sum(CASE WHEN d.LBBH00 = '0' THEN COALESCE(l.SLJE00, 0) ELSE 0 END),
               sum(CASE WHEN d.LBBH00 = '1' THEN COALESCE(l.GJSLJE, 0) ELSE 0 END), sum(CASE WHEN d.LBBH00 = '1' THEN COALESCE(l.SLJE00, 0) ELSE 0 END),
               sum(CASE WHEN d.LBBH00 = '2' THEN COALESCE(l.GJSLJE, 0) ELSE 0 END), sum(CASE WHEN d.LBBH00 = '2' THEN COALESCE(l.SLJE00, 0) ELSE 0 END),
               sum(CASE WHEN d.LBBH00 = '3' THEN COALESCE(l.GJSLJE, 0) ELSE 0 END), sum(CASE WHEN d.LBBH00 = '3' THEN COALESCE(l.SLJE00, 0) ELSE 0 END)
          FROM YK_YPMXZ0 l
          JOIN BM_YD0000 d ON d.YPNM00 = l.YPNM00
         WHERE l.YKBMBH = p.YKBMBH AND l.JZXZ00 = p_direction AND l.SFSH00 IN ('N', 'Y')
           AND (p.SFZB = '' OR COALESCE(d.SFZBYP, 'N') = p.SFZB)
           AND l.JZRQ00 BETWEEN p.KSRQ00 AND p.JSRQ00
           AND l.JZRQ00 || l.JZSJ00 BETWEEN p.KSRQ00 || p.KSSJ00 AND p.JSRQ00 || p.JSSJ00
         GROUP BY l.RCLXBH;
    ELSIF p_direction = 'R' THEN
        RETURN QUERY SELECT l.RCLXBH,
               sum(CASE WHEN d.LBBH00 = '0' THEN COALESCE(l.GJSLJE, 0) ELSE 0 END), sum(CASE WHEN d.LBBH00 = '0' THEN COALESCE(l.SLJE00, 0) ELSE 0 END),
               sum(CASE WHEN d.LBBH00 = '1' THEN COALESCE(l.GJSLJE, 0) ELSE 0 END), sum(CASE WHEN d.LBBH00 = '1' THEN COALESCE(l.SLJE00, 0) ELSE 0 END),
               sum(CASE WHEN d.LBBH00 = '2' THEN COALESCE(l.GJSLJE, 0) ELSE 0 END), sum(CASE WHEN d.LBBH00 = '2' THEN COALESCE(l.SLJE00, 0) ELSE 0 END),
               sum(CASE WHEN d.LBBH00 = '3' THEN COALESCE(l.GJSLJE, 0) ELSE 0 END), sum(CASE WHEN d.LBBH00 = '3' THEN COALESCE(l.SLJE00, 0) ELSE 0 END)
          FROM YK_YPMXZ0 l
          JOIN BM_YD0000 d ON d.YPNM00 = l.YPNM00
         WHERE l.YKBMBH = p.YKBMBH AND l.JZXZ00 = p_direction AND l.SFSH00 = 'Y'
           AND (p.SFZB = '' OR COALESCE(d.SFZBYP, 'N') = p.SFZB)
           AND l.SHRQ00 BETWEEN p.KSRQ00 AND p.JSRQ00
           AND l.SHRQ00 || l.SHSJ00 BETWEEN p.KSRQ00 || p.KSSJ00 AND p.JSRQ00 || p.JSSJ00
         GROUP BY l.RCLXBH;
    ELSIF NOT p_audit THEN
        RETURN QUERY SELECT l.RCLXBH,
               sum(CASE WHEN d.LBBH00 = '0' THEN COALESCE(l.GJFCJE, 0) ELSE 0 END), sum(CASE WHEN d.LBBH00 = '0' THEN COALESCE(l.FCJE00, 0) ELSE 0 END),
               sum(CASE WHEN d.LBBH00 = '1' THEN COALESCE(l.GJFCJE, 0) ELSE 0 END), sum(CASE WHEN d.LBBH00 = '1' THEN COALESCE(l.FCJE00, 0) ELSE 0 END),
               sum(CASE WHEN d.LBBH00 = '2' THEN COALESCE(l.GJFCJE, 0) ELSE 0 END), sum(CASE WHEN d.LBBH00 = '2' THEN COALESCE(l.FCJE00, 0) ELSE 0 END),
               sum(CASE WHEN d.LBBH00 = '3' THEN COALESCE(l.GJFCJE, 0) ELSE 0 END), sum(CASE WHEN d.LBBH00 = '3' THEN COALESCE(l.FCJE00, 0) ELSE 0 END)
          FROM YK_YPMXZ0 l
          JOIN BM_YD0000 d ON d.YPNM00 = l.YPNM00
         WHERE l.YKBMBH = p.YKBMBH AND l.JZXZ00 = p_direction AND l.SFSH00 IN ('N', 'Y')
           AND (p.SFZB = '' OR COALESCE(d.SFZBYP, 'N') = p.SFZB)
           AND l.JZRQ00 BETWEEN p.KSRQ00 AND p.JSRQ00
           AND l.JZRQ00 || l.JZSJ00 BETWEEN p.KSRQ00 || p.KSSJ00 AND p.JSRQ00 || p.JSSJ00
         GROUP BY l.RCLXBH;
    ELSE
        RETURN QUERY SELECT l.RCLXBH,
               sum(CASE WHEN d.LBBH00 = '0' THEN COALESCE(l.GJFCJE, 0) ELSE 0 END), sum(CASE WHEN d.LBBH00 = '0' THEN COALESCE(l.FCJE00, 0) ELSE 0 END),
               sum(CASE WHEN d.LBBH00 = '1' THEN COALESCE(l.GJFCJE, 0) ELSE 0 END), sum(CASE WHEN d.LBBH00 = '1' THEN COALESCE(l.FCJE00, 0) ELSE 0 END),
               sum(CASE WHEN d.LBBH00 = '2' THEN COALESCE(l.GJFCJE, 0) ELSE 0 END), sum(CASE WHEN d.LBBH00 = '2' THEN COALESCE(l.FCJE00, 0) ELSE 0 END),
               sum(CASE WHEN d.LBBH00 = '3' THEN COALESCE(l.GJFCJE, 0) ELSE 0 END), sum(CASE WHEN d.LBBH00 = '3' THEN COALESCE(l.FCJE00, 0) ELSE 0 END)
          FROM YK_YPMXZ0 l
          JOIN BM_YD0000 d ON d.YPNM00 = l.YPNM00
         WHERE l.YKBMBH = p.YKBMBH AND l.JZXZ00 = p_direction AND l.SFSH00 = 'Y'
           AND (p.SFZB = '' OR COALESCE(d.SFZBYP, 'N') = p.SFZB)
           AND l.SHRQ00 BETWEEN p.KSRQ00 AND p.JSRQ00
           AND l.SHRQ00 || l.SHSJ00 BETWEEN p.KSRQ00 || p.KSSJ00 AND p.JSRQ00 || p.JSSJ00
         GROUP BY l.RCLXBH;
    END IF;
END;
$$;

CREATE OR REPLACE VIEW VW_YK_RKSRTJ AS SELECT * FROM YK_JCCYB_FIGURES('R', false);
CREATE OR REPLACE VIEW VW_YK_RKSRTJSH AS SELECT * FROM YK_JCCYB_FIGURES('R', true);
CREATE OR REPLACE VIEW VW_YK_CKSRTJ AS SELECT * FROM YK_JCCYB_FIGURES('C', false);
CREATE OR REPLACE VIEW VW_YK_CKSRTJSH AS SELECT * FROM YK_JCCYB_FIGURES('C', true);
