-- The prescription review worksheet reads the pharmacy's outpatient prescriptions
-- through these views: one row per prescription with its review figures, one row per
-- antibiotic line, and the doctors to choose from.

-- Per prescription: A drug varieties, C holds an antibiotic (0/1), E holds an
-- injection (0/1), G varieties on the essential drug list, I varieties written by
-- their generic name, K the amount, O reasonable (0/1); YPDLBH lists the drug
-- categories of its lines, for the category filter.
CREATE OR REPLACE VIEW VW_YK_CFDPGZBTJ AS
SELECT h.CFLSH0, h.GHH000, h.SRRQ00, h.JZRQ00, h.NL0000, h.ZDMC00,
       l.YPPZS0, l.KJY000, l.ZSJ000, l.GJYPJB, l.YPTYMS, h.CFZJE0,
       y.ZWXM00 AS YSXM00, h.SHDPYS, h.HDFYYS, h.SFHL00, h.CZWTDM,
       h.YFBMBH, h.YSGZH0, h.SSKS00, l.YPDLBH
  FROM YF_MZCF00 h
  LEFT JOIN BM_YGBM00 y ON y.YGBH00 = h.YSGZH0
 CROSS JOIN LATERAL (
       SELECT count(DISTINCT m.YPNM00) AS YPPZS0,
              CASE WHEN bool_or(d.KSSJB0 > 0) THEN 1 ELSE 0 END AS KJY000,
              CASE WHEN bool_or(j.JXMC00 LIKE '%注射%') THEN 1 ELSE 0 END AS ZSJ000,
              count(DISTINCT m.YPNM00) FILTER (WHERE d.YPXZ00 = 1) AS GJYPJB,
              count(DISTINCT m.YPNM00) FILTER (WHERE trim(m.YPMC00) = trim(d.YPTYM0)) AS YPTYMS,
              string_agg(DISTINCT d.LBBH00, ',') AS YPDLBH
         FROM YF_MZCFMX m
         LEFT JOIN BM_YD0000 d ON d.YPNM00 = m.YPNM00
         LEFT JOIN BM_YPJX00 j ON j.LBBH00 = d.LBBH00 AND j.JXBH00 = d.JXBH00
        WHERE m.CFLSH0 = h.CFLSH0) l;

-- Per antibiotic line of a prescription: its form, how many antibiotics the
-- prescription combines, whether other drugs go with them, and the review.
CREATE OR REPLACE VIEW VW_YK_KSSCFDPGZBTJ AS
SELECT h.JZRQ00, h.CFLSH0, h.XB0000, h.NL0000, h.ZDMC00,
       m.YPMC00, d.YPGG00, m.YFYL00,
       CASE WHEN j.JXMC00 LIKE '%注射%' THEN '注射剂' ELSE '口服制剂' END AS KFZJ00,
       CASE s.KSS WHEN 1 THEN '单用' WHEN 2 THEN '二联' WHEN 3 THEN '三联' ELSE '四联及以上' END AS KJYWSL,
       CASE WHEN s.QT > 0 THEN '有' ELSE '无' END AS KJYWLY,
       CASE h.SFHL00 WHEN 1 THEN '合理' WHEN 0 THEN '不合理' END AS SFHL00,
       h.CZWTDM, h.YFBMBH, h.YSGZH0, h.SSKS00, s.YPDLBH
  FROM YF_MZCF00 h
  JOIN YF_MZCFMX m ON m.CFLSH0 = h.CFLSH0
  JOIN BM_YD0000 d ON d.YPNM00 = m.YPNM00 AND d.KSSJB0 > 0
  LEFT JOIN BM_YPJX00 j ON j.LBBH00 = d.LBBH00 AND j.JXBH00 = d.JXBH00
 CROSS JOIN LATERAL (
       SELECT count(DISTINCT x.YPNM00) FILTER (WHERE e.KSSJB0 > 0) AS KSS,
              count(DISTINCT x.YPNM00) FILTER (WHERE COALESCE(e.KSSJB0, 0) <= 0) AS QT,
              string_agg(DISTINCT e.LBBH00, ',') AS YPDLBH
         FROM YF_MZCFMX x
         LEFT JOIN BM_YD0000 e ON e.YPNM00 = x.YPNM00
        WHERE x.CFLSH0 = h.CFLSH0) s;

-- The doctors with their departments, for the worksheet's doctor look-up.
CREATE OR REPLACE VIEW VW_BM_BMBM00_YGBM00 AS
SELECT g.ZWXM00, g.XKH000, g.PYSM00, g.WBSM00, g.YGBH00, g.BMBH00, b.BMMC00
  FROM BM_YGBM00 g
  LEFT JOIN BM_BMBM00 b ON b.BMBH00 = g.BMBH00
 WHERE g.CZBZ00 = '1';
