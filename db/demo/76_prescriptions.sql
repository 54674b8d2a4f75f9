-- A month of outpatient prescriptions dispensed at the outpatient pharmacy, up to
-- today, for the prescription review worksheet: some with one or two antibiotics,
-- some with injections, some with several drugs, one drug written by its trade name,
-- and every seventh judged unreasonable.

-- The two antibiotics among the demo drugs.
UPDATE BM_YD0000 SET KSSJB0 = 1 WHERE YPNM00 IN (3, 5);

INSERT INTO YF_MZCF00 (CFLSH0, GHH000, JZRQ00, SRRQ00, XB0000, NL0000, ZDMC00, YSGZH0, SSKS00, YFBMBH,
                       SHDPYS, HDFYYS, SFHL00, CZWTDM)
SELECT 'MZ' || lpad(i::text, 6, '0'), 'GH' || lpad(i::text, 6, '0'),
       to_char(current_date - (i % 30), 'YYYYMMDD'), to_char(current_date - (i % 30), 'YYYYMMDD'),
       CASE WHEN i % 2 = 0 THEN '男' ELSE '女' END, (18 + (i * 7) % 60)::text || '岁',
       (ARRAY['上呼吸道感染', '高血压', '急性胃肠炎', '冠心病', '支气管炎', '感冒'])[1 + i % 6],
       CASE WHEN i % 2 = 0 THEN 1002 ELSE 1003 END, 41, 31,
       CASE WHEN i % 3 = 0 THEN '药师甲' ELSE '药师乙' END, CASE WHEN i % 3 = 0 THEN '药师乙' ELSE '药师甲' END,
       CASE WHEN i % 7 = 0 THEN 0 ELSE 1 END, CASE WHEN i % 7 = 0 THEN '1-9' END
  FROM generate_series(1, 120) AS i
ON CONFLICT DO NOTHING;

-- The drugs of each kind of prescription: 3 and 5 antibiotics, 22 and 24 injections;
-- drug 3 once written by its trade name.
INSERT INTO YF_MZCFMX (CFLSH0, YPMC00, YFYL00, YPNM00)
SELECT 'MZ' || lpad(i::text, 6, '0'), COALESCE(v.written, d.YPTYM0), v.use, d.YPNM00
  FROM generate_series(1, 120) AS i
  JOIN (VALUES (0, 3, '可乐必妥', '0.5g qd 口服'), (0, 15, NULL, '0.5g tid 口服'),
               (1, 1, NULL, '0.5g tid 口服'), (1, 14, NULL, '0.3g bid 口服'), (1, 18, NULL, '2片 tid 口服'),
               (2, 5, NULL, '0.4g tid 口服'), (2, 22, NULL, '250ml qd 静滴'), (2, 11, NULL, '20mg qd 口服'),
               (3, 6, NULL, '20mg bid 口服'), (3, 7, NULL, '5mg qd 口服'), (3, 9, NULL, '100mg qd 口服'),
               (3, 10, NULL, '20mg qn 口服'),
               (4, 3, NULL, '0.5g qd 口服'), (4, 5, NULL, '0.4g tid 口服'), (4, 24, NULL, '80万单位 bid 肌注'),
               (5, 27, NULL, '10g tid 冲服'), (5, 29, NULL, '3粒 tid 口服')) AS v(kind, nm, written, use)
    ON v.kind = i % 6
  JOIN BM_YD0000 d ON d.YPNM00 = v.nm;

-- Each prescription's amount: one to three boxes of each drug at its retail price.
UPDATE YF_MZCF00 h
   SET CFZJE0 = (SELECT round(sum(d.LSJ000 * (1 + substr(h.CFLSH0, 3)::int % 3)), 2)
                   FROM YF_MZCFMX m JOIN BM_YD0000 d ON d.YPNM00 = m.YPNM00
                  WHERE m.CFLSH0 = h.CFLSH0)
 WHERE h.CFLSH0 LIKE 'MZ%';
