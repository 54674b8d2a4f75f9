-- What the pharmacies' own system keeps beside their stock (statistic types, limits)
-- and a few days of ward drug orders, one of them stopped, for the store's pharmacy
-- and ward queries.

INSERT INTO YF_TJLXB0 (LXBH00, LXMC00, YFBMBH) VALUES
 ('01', '口服药', 31), ('02', '针剂', 31), ('01', '口服药', 32), ('02', '针剂', 32)
ON CONFLICT DO NOTHING;

-- The limits the store sets for every pharmacy, the pharmacies' own limits and the
-- statistic type and stock-take order of each drug they keep: some drugs short of
-- their lower limit.
UPDATE YF_YPKCXX k
   SET KCSX00 = 50, KCXX00 = CASE WHEN k.YPNM00 % 3 = 0 THEN 30 ELSE 1 END, YFKCSX = 80, YFKCXX = 2,
       LXBH00 = CASE WHEN d.JXBH00 IN ('01', '02') THEN '02' ELSE '01' END,
       PDXH00 = COALESCE(k.PDXH00, '1')
  FROM BM_YD0000 d
 WHERE d.YPNM00 = k.YPNM00;

-- Ward orders of the inpatient in bed 08: running, one stopped, one never shown (state 7).
INSERT INTO BQ_YPYZ00 (YZID00, ZYID00, BQH000, KSH000, KZYS00, HDRXM0, LRRQ00, TZRQ00, YZZT00) VALUES
 (700001, 800002, 41, 41, 1002, '护士甲', to_char(LOCALTIMESTAMP - interval '2 days', 'YYYYMMDD'), NULL, '1'),
 (700002, 800002, 41, 41, 1002, '护士甲', to_char(LOCALTIMESTAMP - interval '2 days', 'YYYYMMDD'),
  to_char(LOCALTIMESTAMP, 'YYYYMMDD'), '1'),
 (700003, 800002, 41, 41, 1002, '护士甲', to_char(LOCALTIMESTAMP - interval '1 day', 'YYYYMMDD'), NULL, '7'),
 (700004, 800001, 41, 41, 1003, '护士乙', to_char(LOCALTIMESTAMP, 'YYYYMMDD'), NULL, '1')
ON CONFLICT DO NOTHING;
INSERT INTO BQ_YPYZMX (YZID00, YZMXID, YPNM00, YPMC00, YPGG00, MCSL00, JLDW00, LYL000, XMYFMC, PSMC00, YZNR01,
                       YZCLLB, BZ0000)
SELECT v.yz, 1, d.YPNM00, d.YPMC00, d.YPGG00, v.dose, d.JLDW00, v.qty, v.route, NULL, v.use, v.kind, v.note
  FROM (VALUES (700001, 1, 0.5, 2.5, '口服', 'tid', '正常', '饭后'),
               (700002, 6, 1.0, 1.0, '静滴', 'qd', '正常', NULL),
               (700003, 9, 1.0, 1.0, '口服', 'qd', '正常', NULL),
               (700004, 11, 0, 3.0, '口服', 'bid', '出院带药', NULL)) AS v(yz, nm, dose, qty, route, use, kind, note)
  JOIN BM_YD0000 d ON d.YPNM00 = v.nm
ON CONFLICT DO NOTHING;
