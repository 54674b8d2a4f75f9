-- Open requisitions of two pharmacies, entered and waiting for the store to
-- confirm them, and the drugs the inpatient pharmacy stocks (a receipt can be
-- issued on to a pharmacy only when it stocks every drug of it: the demo's
-- audited receipt can go to the inpatient pharmacy at once).
DO $$
DECLARE
    v_outpatient text := SF_YK_GETLSH('YKYPQLDH');
    v_inpatient  text := SF_YK_GETLSH('YKYPQLDH');
BEGIN
    INSERT INTO YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CZYBH0, LYRBH0, QLZT00, CKLXBH, QLRQ00, QLSJ00)
    VALUES (v_outpatient, 24, 31, 1002, NULL, '0', '05',
            to_char(LOCALTIMESTAMP, 'YYYYMMDD'), to_char(LOCALTIMESTAMP, 'HH24:MI:SS')),
           (v_inpatient, 24, 32, 1002, NULL, '0', '05',
            to_char(LOCALTIMESTAMP, 'YYYYMMDD'), to_char(LOCALTIMESTAMP, 'HH24:MI:SS'));

    -- Lines as the entry screen writes them: the drug's stock unit and prices.
    INSERT INTO YK_YPQLMX (YPQLPC, YPQLDH, YPNM00, YPMC00, YPGG00, QLDW00, ZHL000, QLSL00, QLDJ00, GJDJ00, PFDJ00)
    SELECT nextval('SQ_YK_YPQLMX_YPQLPC'), n.dh, d.YPNM00, d.YPMC00, d.YPGG00, d.KCDW00, d.K2J000, n.sl,
           d.LSJ000, d.GJJ000, d.PFJ000
      FROM (VALUES (v_outpatient, 1, 20), (v_outpatient, 6, 10),
                   (v_inpatient, 9, 15), (v_inpatient, 22, 40)) AS n(dh, nm, sl)
      JOIN BM_YD0000 d ON d.YPNM00 = n.nm
     ORDER BY n.dh, n.nm;
END;
$$;

INSERT INTO YF_YPKCXX (YFBMBH, YPNM00, KCDW00, SJKCSL, LSDJ00)
SELECT p.yf, d.YPNM00, d.JLDW00, 0, d.LSJ000
  FROM (VALUES (32)) AS p(yf)
  CROSS JOIN BM_YD0000 d
 WHERE d.YPNM00 IN (1, 6, 9, 11, 22)
ON CONFLICT DO NOTHING;
