-- A few insured patients with their approvals, secondary pharmacology
-- classes of the western drugs with two drugs assigned, and clinical-pathway classes.

INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (1, '自费'), (2, '市医保')
ON CONFLICT (FBBH00) DO NOTHING;
INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBZXLB, YBMC00) VALUES ('SYB', 2, 'SYB', '市医保中心')
ON CONFLICT (YBLB00, FBBH00) DO NOTHING;

INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRNL00, BRDH00, JTDZ00, FBBH00, YBBRLB) VALUES
 (900001, 'MZ0001', '张明', '男', '45岁', '13800000001', '澄岭市东街1号', 2, 'SYB'),
 (900002, 'MZ0002', '李芳', '女', '62岁', '13800000002', '澄岭市西街8号', 2, 'SYB'),
 (900003, 'MZ0003', '赵强', '男', '30岁', '13800000003', '澄岭市南街3号', 1, NULL);

INSERT INTO ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, RYCWH0, RYRQ00, RYSJ00, YBZXLB, ZYZT00, FBBH00) VALUES
 (800001, 900001, 'ZY0001', '张明', '12', to_char(LOCALTIMESTAMP - interval '20 days', 'YYYYMMDD'), '09:30:00', 'SYB', '3', 2),
 (800002, 900002, 'ZY0002', '李芳', '08', to_char(LOCALTIMESTAMP - interval '3 days', 'YYYYMMDD'), '14:10:00', 'SYB', '1', 2);

INSERT INTO YK_YBMLSP (BRXM00, BRID00, ZYID00, BRBLH0, ZYH000, MZZYBZ, KSSYRQ, KSSYSJ, JSSYRQ, JSSYSJ,
                       SPBM00, SPR000, SPJG00, SPRQ00, SPSJ00)
SELECT v.xm, v.id, v.zyid, v.blh, v.zyh, v.bz,
       to_char(LOCALTIMESTAMP + v.ks * interval '1 day', 'YYYYMMDD'), '00:00:00',
       to_char(LOCALTIMESTAMP + v.js * interval '1 day', 'YYYYMMDD'), '23:59:59',
       24, 1002, v.jg, to_char(LOCALTIMESTAMP, 'YYYYMMDD'), '08:00:00'
  FROM (VALUES ('李芳', 900002, 800002, 'MZ0002', 'ZY0002', '1', -1, 10, '1'),
               ('张明', 900001, 0, 'MZ0001', NULL, '0', 0, 30, '1'),
               ('赵强', 900003, 0, 'MZ0003', NULL, '0', 0, 5, '0'))
       AS v(xm, id, zyid, blh, zyh, bz, ks, js, jg);

INSERT INTO BM_CJYLBM (LSH000, LBBH00, YLBH00, CJYLBH, CJYLMC, FLAG00, PYSM00, WBSM00)
SELECT nextval('SQ_BM_CJYLBM_LSH000'), '0', v.yl, v.bh, v.mc, v.flag,
       left(SF_YJ_GETPYSM(v.mc), 10), left(SF_YJ_GETWBSM(v.mc), 10)
  FROM (VALUES ('01', '01', '青霉素类', '0'), ('01', '0101', '天然青霉素', '1'),
               ('01', '02', '头孢菌素类', '0'), ('01', '0201', '第一代头孢', '1'),
               ('01', '0202', '第二代头孢', '1'), ('02', '03', '抗高血压药', '1'))
       AS v(yl, bh, mc, flag)
 ORDER BY v.bh;

UPDATE BM_YD0000 SET CYLLSH = (SELECT LSH000 FROM BM_CJYLBM WHERE LBBH00 = '0' AND CJYLBH = '0101')
 WHERE YPNM00 = (SELECT min(YPNM00) FROM BM_YD0000 WHERE LBBH00 = '0' AND YLBH00 = '01');

-- Clinical-pathway drug classes (antibacterials with penicillins below them, and
-- cardiovascular drugs), two western drugs of the inpatient pharmacy already in them.
DO $$
DECLARE
    v_antibacterial integer := nextval('SQ_BM_YBYLZD_YLID00');
    v_penicillin    integer := nextval('SQ_BM_YBYLZD_YLID00');
    v_cardio        integer := nextval('SQ_BM_YBYLZD_YLID00');
BEGIN
    INSERT INTO LJ_YPFL00 (FLID00, FQID00, CC0000, PXH000, BH0000, FLMC00, PYSM00, WBSM00, SFYP00)
    SELECT v.id, v.parent, v.level, v.sort, v.code, v.name, SF_YJ_GETPYSM(v.name), SF_YJ_GETWBSM(v.name), 'Y'
      FROM (VALUES (v_antibacterial, 0, 1, 1, '01', '抗菌药物'),
                   (v_penicillin, v_antibacterial, 2, 1, '0101', '青霉素类'),
                   (v_cardio, 0, 1, 2, '02', '心血管用药'))
           AS v(id, parent, level, sort, code, name);
    INSERT INTO LJ_YPFLMX (FLID00, YPNM00, YPPZBH, WHLB00) VALUES
     (v_penicillin, 1, ' ', '0'),
     (v_cardio, 6, ' ', '0');
END;
$$;
