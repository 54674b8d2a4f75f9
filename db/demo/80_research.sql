-- The demo hospital's research store: a research drug store (61) and the
-- research pharmacy (62) it issues to, two clinical-trial projects with their
-- disease kinds, trial drugs (numbered and not) with the catalogue drugs they
-- are stocked as, and the numbered packages of the projects.  No documents:
-- receipts are entered in the research store's own screens.
INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, BMXZ00, FLAG00, CZBZ00, FYBZ00, PXXH00, YYID00) VALUES
 (61, '0061', '科研药库', '6', '1', '1', '0', 5, '770001'),
 (62, '0062', '科研药房', '2', '1', '1', '0', 6, '770001');

-- The research store's keeper works there alone, with the store's daily
-- modules and its queries.
INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, BMBH00, CZBZ00, YGXZ00, PYSM00, WBSM00) VALUES
 (1004, 'ky01', '赵科研', 61, '1', '6', 'ZKY', 'FTD');
INSERT INTO XT_XTZB00 (ZBDM00, ZBJB00) VALUES ('YKKY', '2');
INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (1004, 'YKKY');
INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00)
SELECT XTDM00, 'YKKY', MKDM00 FROM XT_XTMK00
 WHERE XTDM00 = '3'
   AND MKNBMC IN ('R_YPRK', 'R_RKQR', 'R_RKSH', 'C_SLDSR', 'C_SLDCL', 'C_SLDSH', 'T_YPKCCX', 'T_YPRKCX',
                  'T_YPQLDCX', 'S_XGKL', 'S_Options', 'S_Exit', 'H_About');
INSERT INTO XT_YHBMQX (XTDM00, YGBH00, BMBH00, PLXH00) VALUES ('3', 1004, 61, 1);

INSERT INTO XT_XTCS00 (NAME00, VALUE0, YYID00, SYXT00) VALUES
 ('YK_KYYKBMBH', '61', '0', '3'),
 ('YF_KYYFBMBH', '62', '0', '3');

INSERT INTO XT_ICD900 (ICD900, JBMC00) VALUES
 ('I10.x00', '原发性高血压'),
 ('I11.900', '高血压性心脏病'),
 ('I50.900', '心力衰竭'),
 ('I25.101', '冠状动脉粥样硬化性心脏病');

INSERT INTO KY_XMBM00 (XMID00, XMBH00, XMMC00, PJH000, YWLB00, LCQB00, SBDWMC, CRDWMC, SJKSRQ, SJJSRQ,
                       PYSM00, WBSM00)
SELECT v.id, v.bh, v.mc, v.pj, v.lb, v.qb, v.sb, v.cr, v.ks, v.js, left(SF_YJ_GETPYSM(v.mc), 30),
       left(SF_YJ_GETWBSM(v.mc), 30)
  FROM (VALUES
   (1, 'KY2025001', '降压片XH101随机双盲对照研究', '2025L01234', '化学药品', 'Ⅲ期', '澄岭华康制药有限公司',
    '澄岭省人民医院心内科', '20250301', '20271231'),
   (2, 'KY2025002', '芪参益气颗粒治疗心力衰竭研究', '2025L05678', '中药', 'Ⅱ期', '澄岭本草药业股份有限公司',
    '澄岭省人民医院中医科', '20250601', '20280531')
  ) AS v(id, bh, mc, pj, lb, qb, sb, cr, ks, js);

-- The catalogue drugs the trial drugs are stocked as: research drugs of the
-- research store, in boxes of 24 tablets or 9 sachets.
INSERT INTO BM_YD0000 (YPNM00, YKBMBH, YPBM00, YPMC00, YPTYM0, PYSM00, WBSM00, PYSMTY, YPGG00,
                       LBBH00, YLBH00, JXBH00, SCCJBH, SCCJZW, GHDWNM, CDID00, PZWH00,
                       JLDW00, KCDW00, K2J000, MZFYDW, M2J000, ZYFYDW, Z2J000,
                       GJJ000, LSJ000, PFJ000, YPJCL0, PDXH00, SFZBYP, SFKYYY, YPXZ00, QYRQ00)
SELECT v.nm, 61, v.bm, v.mc, v.mc, SF_YJ_GETPYSM(v.mc), SF_YJ_GETWBSM(v.mc), SF_YJ_GETPYSM(v.mc), v.gg,
       v.lb, v.yl, v.jx, v.cj, c.SCCJZW, 10101, 1, v.pz,
       v.jl, '盒', v.k2j, v.jl, 1, v.jl, 1,
       v.gjj, v.lsj, round(v.gjj * 1.05, 4), round(v.lsj / v.gjj - 1, 4), lpad(v.nm::text, 4, '0'), 'N', 'Y', 1,
       '20250101'
  FROM (VALUES
   (31, 'KY0001', '降压片XH101',         '10mg*24片', '0', '02', '01', '000003', '国药准字H20990031', '片', 24, 37.45, 43.07),
   (32, 'KY0002', '降压片XH101模拟片',   '24片',      '0', '02', '01', '000003', NULL,                 '片', 24, 12.05, 13.86),
   (33, 'KY0003', '苯磺酸氨氯地平片(对照)', '5mg*24片', '0', '02', '01', '000002', '国药准字H20990033', '片', 24, 23.66, 27.21),
   (34, 'KY0004', '芪参益气颗粒',         '10g*9袋',   '1', '02', '01', '000005', '国药准字Z20990034', '袋', 9,  45.50, 52.33),
   (35, 'KY0005', '芪参益气颗粒模拟剂',   '10g*9袋',   '1', '02', '01', '000005', NULL,                 '袋', 9,  8.35,  9.60)
  ) AS v(nm, bm, mc, gg, lb, yl, jx, cj, pz, jl, k2j, gjj, lsj)
  JOIN BM_YPSCCJ c ON c.SCCJBH = v.cj;
DO $$ BEGIN PERFORM setval('SQ_BM_YD0000_YPNM00', 35); END $$;

INSERT INTO YK_YPKCXX (YKBMBH, YPNM00, LSJ000, PFJ000, GJJ000, PDXH00, KCSX00, KCXX00, MRCGSL)
SELECT 61, d.YPNM00, d.LSJ000, d.PFJ000, d.GJJ000, d.PDXH00, 0, 0, 0
  FROM BM_YD0000 d
 WHERE d.YKBMBH = 61;

-- Trial drugs: "0" must be received with medication numbers, "1" may not.
INSERT INTO KY_SYYP00 (YPID00, XMID00, YPBM00, YPMC00, YPDW00, YPLX00, YPNM00, PH0000, SXRQ00, CCTJ00, BZFL00,
                       MCKYSX, LJKYSX) VALUES
 (101, 1, 'SY101', '降压片XH101',           '盒', '0', 31, 'XH250301', '20270228', '遮光,密封,25℃以下保存', '盒', '1盒', '12盒'),
 (102, 1, 'SY102', '降压片XH101模拟片',     '盒', '0', 32, 'XH250302', '20270228', '遮光,密封,25℃以下保存', '盒', '1盒', '12盒'),
 (103, 1, 'SY103', '苯磺酸氨氯地平片(对照)', '盒', '1', 33, 'AM250115', '20261130', '密封保存',            '盒', '1盒', '12盒'),
 (201, 2, 'SY201', '芪参益气颗粒',         '盒', '0', 34, 'QS250520', '20270430', '密封,置阴凉干燥处',   '盒', '2盒', '24盒'),
 (202, 2, 'SY202', '芪参益气颗粒模拟剂',   '盒', '1', 35, 'QS250521', '20270430', '密封,置阴凉干燥处',   '盒', '2盒', '24盒');

-- Disease kinds: each with its own trial drug; a placebo under the same kind.
INSERT INTO KY_GCBZBM (GCBZID, XMID00, YPID00, ICD100) VALUES
 (11, 1, 101, 'I10.x00'),
 (12, 1, 103, 'I11.900'),
 (21, 2, 201, 'I50.900'),
 (22, 2, 201, 'I25.101');
INSERT INTO KY_GCBZHB (GCBZID, YPID00) VALUES (11, 102), (21, 202);

-- Numbered packages: 001-200 for hypertension, XH-1001A to XH-1040A for the
-- hypertensive heart disease kind, QS0001-QS0060 for heart failure.
INSERT INTO KY_YYBH00 (BHID00, XMID00, GCBZID, QZ0000, BH0000, HZ0000)
SELECT n, 1, 11, NULL, lpad(n::text, 3, '0'), NULL FROM generate_series(1, 200) AS n;
INSERT INTO KY_YYBH00 (BHID00, XMID00, GCBZID, QZ0000, BH0000, HZ0000)
SELECT 1000 + n, 1, 12, 'XH-', (1000 + n)::text, 'A' FROM generate_series(1, 40) AS n;
INSERT INTO KY_YYBH00 (BHID00, XMID00, GCBZID, QZ0000, BH0000, HZ0000)
SELECT 2000 + n, 2, 21, 'QS', lpad(n::text, 4, '0'), NULL FROM generate_series(1, 60) AS n;
