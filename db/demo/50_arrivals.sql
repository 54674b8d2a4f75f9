-- An open purchase order of the central store (supplier 10101), as the plan
-- audit writes it, so that its goods can be taken in: an arrival note typed or
-- imported against it, confirmed, and turned into a receipt note. The hospital
-- buys through purchase orders, so the arrival screens and "转入库" are shown.
INSERT INTO XT_XTCS00 (NAME00, VALUE0, YYID00, SYXT00) VALUES ('YK_SFQYHHCGGN', 'Y', '0', '3');

DO $$
DECLARE
    v_order bigint := nextval('SQ_YK_YPCGD0_CGDBH0');
BEGIN
    INSERT INTO YK_YPCGD0 (CGDBH0, YPNM00, YPMC00, JXMC00, YPGG00, KCDW00, JLDW00, ZHL000, SCCJBH, SCCJMC,
                           YKBMBH, YKBMMC, GJJ000, LSJ000, JHSL00, BCGRSL, GHDWNM, GHDWMC, CGHBR0,
                           JHHBRQ, JHGBSJ, SGSL00, CGDZT0)
    SELECT v_order, d.YPNM00, d.YPMC00, NULL, d.YPGG00, d.KCDW00, d.KCDW00, 1, d.SCCJBH, d.SCCJZW,
           24, b.BMMC00, d.GJJ000, d.LSJ000, n.sl, n.sl, g.GHDWNM, g.GHDWMC, 1003,
           to_char(LOCALTIMESTAMP, 'YYYYMMDD'), to_char(LOCALTIMESTAMP, 'HH24:MI:SS'), 0, '0'
      FROM (VALUES (1, 200), (6, 100), (9, 120)) AS n(nm, sl)
      JOIN BM_YD0000 d ON d.YPNM00 = n.nm
      JOIN BM_YPGHDW g ON g.GHDWNM = 10101
      JOIN BM_BMBM00 b ON b.BMBH00 = 24
     ORDER BY n.nm;
END;
$$;
