-- Two receipt notes of the central store: one entered (state "0", waiting for
-- its confirmation) and one confirmed and audited.  The confirmed note is
-- saved entered and then confirmed by changing its state, as the
-- confirmation screen does, so the database posts its stock and ledger.
DO $$
DECLARE
    v_entered   text := SF_YK_GETLSH('YKRKDH');
    v_confirmed text := SF_YK_GETLSH('YKRKDH');
BEGIN
    INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, CZYBH0, CGYBH0, GHDWNM, RKLXBH, FKFSBH, ZKJE00, LBBH00,
                           JHRQ00, JHSJ00, YSRY00)
    VALUES (v_confirmed, 24, 1002, 1003, 10101, '01', '01', 0, '0',
            to_char(LOCALTIMESTAMP, 'YYYYMMDD'), to_char(LOCALTIMESTAMP, 'HH24:MI:SS'), 1002),
           (v_entered, 24, 1002, 1003, 10102, '01', '01', 0, '0',
            to_char(LOCALTIMESTAMP, 'YYYYMMDD'), to_char(LOCALTIMESTAMP, 'HH24:MI:SS'), 1002);

    -- Lines as the entry screen writes them: the drug's stock unit and prices,
    -- discount rate 1, purchase amount = price x quantity.
    INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, ZHL000, RKSL00, FPGJDJ, KL0000, GJJE00,
                           LSDJ00, PFDJ00, YPJCL0, ZKJE00, SCPH00, YPSXRQ, SCRQ00, JHRQ00, FPH000, FPZLMC,
                           SCCJBH, SCCJZW, PZWH00, CFWZBH, CFWZMC, SFZBYP, ZBQNM0, SFYHGZ, WGQK00)
    SELECT n.rkdh, d.YPNM00, d.YPMC00, d.YPGG00, d.KCDW00, d.K2J000, n.sl, d.GJJ000, 1, round(d.GJJ000 * n.sl, 2),
           d.LSJ000, d.PFJ000, d.YPJCL0, 0, n.ph, n.xq, n.sc, to_char(LOCALTIMESTAMP, 'YYYYMMDD'), n.fp, '增值税发票',
           d.SCCJBH, d.SCCJZW, d.PZWH00, '01', '西药库A区', 'N', 0, '0', '0'
      FROM (VALUES (v_confirmed, 1,  100, 'A240601', '20270531', '20240601', 'FP0001001'),
                   (v_confirmed, 6,  50,  'N240315', '20270228', '20240315', 'FP0001001'),
                   (v_confirmed, 9,  80,  'J240422', '20270331', '20240422', 'FP0001001'),
                   (v_confirmed, 11, 60,  'O240510', '20260930', '20240510', 'FP0001002'),
                   (v_confirmed, 22, 200, 'K240701', '20270630', '20240701', 'FP0001002'),
                   (v_entered,   3,  40,  'L240805', '20270731', '20240805', 'FP0002001'),
                   (v_entered,   14, 30,  'B240812', '20270831', '20240812', 'FP0002001'),
                   (v_entered,   16, 20,  'V240820', '20270930', '20240820', 'FP0002001'))
           AS n(rkdh, nm, sl, ph, xq, sc, fp)
      JOIN BM_YD0000 d ON d.YPNM00 = n.nm
     ORDER BY n.rkdh, n.nm;

    UPDATE YK_YPRKMX SET XXLSDJ = LSDJ00 WHERE RKDH00 = v_confirmed;
    UPDATE YK_YPRKD0
       SET SFSH00 = 'Y', RKZT00 = '1', SHRBH0 = 1002,
           SHRQ00 = to_char(LOCALTIMESTAMP, 'YYYYMMDD'), SHSJ00 = to_char(LOCALTIMESTAMP, 'HH24:MI:SS'),
           QRRQ00 = to_char(LOCALTIMESTAMP, 'YYYYMMDD'), QRSJ00 = to_char(LOCALTIMESTAMP, 'HH24:MI:SS'),
           QRRBH0 = 1002
     WHERE RKDH00 = v_confirmed AND RKZT00 = '0';
END;
$$;
