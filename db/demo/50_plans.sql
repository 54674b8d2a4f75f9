-- Purchase plans of the central store.  An audited plan covers every drug of
-- the catalogue, so that receipts of any drug find an open plan, and became
-- a purchase order; an entered plan of a few drugs waits for its audit, so
-- that a newcomer can walk plan, audit and order.
DO $$
DECLARE
    v_audited text := SF_YK_GETLSH('YKYPCGJHDH');
    v_entered text := SF_YK_GETLSH('YKYPCGJHDH');
BEGIN
    INSERT INTO YK_YPCGJH (CGJHDH, YKBMBH, CZYBH0, GHDWNM, JHBZRQ, JHBZSJ)
    VALUES (v_audited, 24, 1003, 0, to_char(LOCALTIMESTAMP, 'YYYYMMDD'), to_char(LOCALTIMESTAMP, 'HH24:MI:SS')),
           (v_entered, 24, 1003, 10101, to_char(LOCALTIMESTAMP, 'YYYYMMDD'), to_char(LOCALTIMESTAMP, 'HH24:MI:SS'));

    -- Lines as the plan screen writes them: the drug's stock unit and prices.
    INSERT INTO YK_CGJHMX (CGJHDH, YPNM00, YPMC00, YPGG00, CGDW00, ZHL000, JHCGSL, GJDJ00, LSDJ00,
                           SCCJBH, SCCJZW, GMP000, GHDWNM, BZ0000)
    SELECT v_audited, d.YPNM00, d.YPMC00, d.YPGG00, d.KCDW00, d.K2J000, 2000, d.GJJ000, d.LSJ000,
           d.SCCJBH, d.SCCJZW, 'N', d.GHDWNM, '一般'
      FROM BM_YD0000 d
     ORDER BY d.GHDWNM, d.YPNM00;
    INSERT INTO YK_CGJHMX (CGJHDH, YPNM00, YPMC00, YPGG00, CGDW00, ZHL000, JHCGSL, GJDJ00, LSDJ00,
                           SCCJBH, SCCJZW, GMP000, GHDWNM, BZ0000)
    SELECT v_entered, d.YPNM00, d.YPMC00, d.YPGG00, d.KCDW00, d.K2J000, n.sl, d.GJJ000, d.LSJ000,
           d.SCCJBH, d.SCCJZW, 'N', d.GHDWNM, n.bz
      FROM (VALUES (1, 200, '加急'), (2, 100, '一般'), (6, 150, '一般'), (7, 120, '一般')) AS n(nm, sl, bz)
      JOIN BM_YD0000 d ON d.YPNM00 = n.nm
     ORDER BY n.nm;

    -- audited by the store keeper as the audit screen does, with its order
    PERFORM SP_YK_YPCGJHSH(v_audited, 1002, 'N', 'Y', true, false);
END;
$$;

-- Audited plans become purchase orders in the demo hospital.
INSERT INTO XT_XTCS00 (NAME00, VALUE0, YYID00, SYXT00)
SELECT 'YK_SFQYHHCGGN', 'Y', '0', '999'
 WHERE NOT EXISTS (SELECT 1 FROM XT_XTCS00 WHERE NAME00 = 'YK_SFQYHHCGGN');
