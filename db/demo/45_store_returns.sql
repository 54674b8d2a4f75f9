-- A return to store waiting for its confirmation: the inpatient pharmacy (32)
-- holds 20 boxes of a drug of the store's confirmed batch and gives 5 of them
-- back.  The pharmacy's stock row is the pharmacy system's; the return is saved
-- entered, as the return entry screen saves it.
DO $$
DECLARE
    v_return text := SF_YK_GETLSH('YKRKDH');
    b        record;
BEGIN
    SELECT m.YPNM00, m.YPMC00, m.YPGG00, m.RKDW00, m.ZHL000, m.GJDJ00, m.PFDJ00,
           COALESCE(m.XXLSDJ, m.LSDJ00) AS LSDJ00, m.SCPH00, m.YPSXRQ, m.SCCJBH, m.SCCJZW, m.PZWH00
      INTO b
      FROM YK_YPRKMX m JOIN YK_YPRKD0 h ON h.RKDH00 = m.RKDH00
     WHERE h.YKBMBH = 24 AND h.RKZT00 = '1' AND m.YPNM00 = 9
     ORDER BY m.YPRKPC LIMIT 1;

    INSERT INTO YF_YPKCXX (YFBMBH, YPNM00, KCDW00, SJKCSL, YKKCSL, LSDJ00, ZTBZ00)
    SELECT 32, d.YPNM00, d.KCDW00, d.K2J000 * 20, d.K2J000 * 20, d.LSJ000, '0'
      FROM BM_YD0000 d WHERE d.YPNM00 = b.YPNM00
    ON CONFLICT (YFBMBH, YPNM00) DO NOTHING;

    INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, CZYBH0, GHDWNM, RKLXBH, JHRQ00, JHSJ00, TKRY00)
    VALUES (v_return, 24, 1002, 32, '06', to_char(LOCALTIMESTAMP, 'YYYYMMDD'), to_char(LOCALTIMESTAMP, 'HH24:MI:SS'),
            -1);
    INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, ZHL000, RKSL00, FPGJDJ, KL0000, GJJE00,
                           LSDJ00, XXLSDJ, PFDJ00, SCPH00, YPSXRQ, SCCJBH, SCCJZW, PZWH00)
    VALUES (v_return, b.YPNM00, b.YPMC00, b.YPGG00, b.RKDW00, b.ZHL000, 5, b.GJDJ00, 1, round(b.GJDJ00 * 5, 2),
            b.LSDJ00, b.LSDJ00, b.PFDJ00, b.SCPH00, b.YPSXRQ, b.SCCJBH, b.SCCJZW, b.PZWH00);
END;
$$;
