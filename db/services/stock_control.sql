-- Stock control: the store's drug list with its ledger balance, the batch stock
-- lists of the stock query and the expiry list, and one drug's ledger rows with
-- the columns of its ledger page.

-- The store's drugs in use (TZRQ00 empty) with stock, values and limits; the
-- balance columns ZYJCSL/ZYJCJE/ZYGJJE are the store row's stock in stock units and
-- its retail and purchase values, which the postings keep equal to the ledger's balance.
CREATE OR REPLACE VIEW VW_YK_YPZMCX AS
SELECT k.YKBMBH, d.YPNM00, d.YPBM00, d.YPMC00, d.YPGG00, d.KCDW00, d.K2J000,
       d.GJJ000, d.LSJ000, d.ZBJ000, d.YPJCL0, k.KCSL00, k.KCJE00, k.KCGJJE,
       k.KCSX00, k.KCXX00, d.LBBH00, d.YLBH00, d.JXBH00, d.PYSM00, d.WBSM00,
       d.JLDW00, d.ZYFYDW, d.MZFYDW, d.Z2J000, d.M2J000, d.TZRQ00, k.PDXH00,
       k.KCSL00 AS ZYJCSL, k.KCJE00 AS ZYJCJE, k.KCGJJE AS ZYGJJE, d.SCCJZW, c.CJYLBH, k.BZ0000, d.PFJ000,
       d.YPMLBZ, d.GJJ000 AS GJDJ00, k.ZTBZ00, k.CGBZ00, k.MRCGSL,
       COALESCE(z.ZBQMC0, d.ZBQMC0) AS ZBQMC0
  FROM YK_YPKCXX k
  JOIN BM_YD0000 d ON d.YPNM00 = k.YPNM00
  LEFT JOIN BM_CJYLBM c ON c.LSH000 = d.CYLLSH
  LEFT JOIN BM_ZBQZD0 z ON z.ZBQNM0 = d.ZBQNM0
 WHERE d.TZRQ00 IS NULL;

-- The same for stopped drugs (TZRQ00 set).
CREATE OR REPLACE VIEW VW_YK_YPZMCX01 AS
SELECT k.YKBMBH, d.YPNM00, d.YPBM00, d.YPMC00, d.YPGG00, d.KCDW00, d.K2J000,
       d.GJJ000, d.LSJ000, d.ZBJ000, d.YPJCL0, k.KCSL00, k.KCJE00, k.KCGJJE,
       k.KCSX00, k.KCXX00, d.LBBH00, d.YLBH00, d.JXBH00, d.PYSM00, d.WBSM00,
       d.JLDW00, d.ZYFYDW, d.MZFYDW, d.Z2J000, d.M2J000, d.TZRQ00, k.PDXH00,
       k.KCSL00 AS ZYJCSL, k.KCJE00 AS ZYJCJE, k.KCGJJE AS ZYGJJE, d.SCCJZW, c.CJYLBH, k.BZ0000, d.PFJ000,
       d.YPMLBZ, d.GJJ000 AS GJDJ00, k.ZTBZ00, k.CGBZ00, k.MRCGSL,
       COALESCE(z.ZBQMC0, d.ZBQMC0) AS ZBQMC0
  FROM YK_YPKCXX k
  JOIN BM_YD0000 d ON d.YPNM00 = k.YPNM00
  LEFT JOIN BM_CJYLBM c ON c.LSH000 = d.CYLLSH
  LEFT JOIN BM_ZBQZD0 z ON z.ZBQNM0 = d.ZBQNM0
 WHERE d.TZRQ00 IS NOT NULL;

-- Stock per batch of the per-batch stock query (the confirmed batches, as
-- VW_YK_YPPCKC lists them), with the drug's store limits.  VW_YK_DPCKCCX is
-- the site variant of the same list.  Neither holds total rows: LSJ000 is
-- never 999999 here.  (Files load in name order, so these views read the
-- tables, not the receipt views.)
CREATE OR REPLACE VIEW VW_YK_ZJPCKC AS
SELECT h.YKBMBH, m.YPNM00, m.YPRKPC, m.RKDH00, d.YPMC00, d.YPGG00, k.PDXH00, d.KCDW00,
       k.KCSX00, k.KCXX00,
       round(m.PCKCSL / COALESCE(NULLIF(d.K2J000, 0), 1), 3) AS PCKC00,
       round(COALESCE(m.XXLSDJ, m.LSDJ00) * COALESCE(NULLIF(d.K2J000, 0), 1)
             / COALESCE(NULLIF(m.ZHL000, 0), 1), 4) AS LSJ000,
       round(m.GJDJ00 * COALESCE(NULLIF(d.K2J000, 0), 1) / COALESCE(NULLIF(m.ZHL000, 0), 1), 4) AS GJDJ00,
       h.JHRQ00, m.SCPH00, m.YPSXRQ
  FROM YK_YPRKMX m
  JOIN YK_YPRKD0 h ON h.RKDH00 = m.RKDH00
  JOIN BM_YD0000 d ON d.YPNM00 = m.YPNM00
  LEFT JOIN YK_YPKCXX k ON k.YKBMBH = h.YKBMBH AND k.YPNM00 = m.YPNM00
 WHERE h.RKZT00 <> '0' AND m.CXRKPC IS NULL;

CREATE OR REPLACE VIEW VW_YK_DPCKCCX AS
SELECT * FROM VW_YK_ZJPCKC;

-- The batches of the expiry list's template print, with the columns of the
-- expiry list.
CREATE OR REPLACE VIEW VW_YK_ZDYYPPCKC AS
SELECT h.YKBMBH, m.RKDH00, m.YPRKPC, m.YPNM00, d.YPBM00, d.YPMC00, d.YPGG00, d.KCDW00,
       round(m.PCKCSL / COALESCE(NULLIF(d.K2J000, 0), 1), 3) AS PCKC00,
       m.RKSL00, m.SCPH00, m.SCRQ00, m.YPSXRQ, h.JHRQ00,
       round(COALESCE(m.XXLSDJ, m.LSDJ00) * COALESCE(NULLIF(d.K2J000, 0), 1)
             / COALESCE(NULLIF(m.ZHL000, 0), 1), 4) AS LSJ000,
       g.GHDWMC, m.SCCJZW, m.CFWZMC, d.YPMLBZ,
       d.LBBH00, d.YLBH00, d.JXBH00, c.CJYLBH
  FROM YK_YPRKMX m
  JOIN YK_YPRKD0 h ON h.RKDH00 = m.RKDH00
  JOIN BM_YD0000 d ON d.YPNM00 = m.YPNM00
  LEFT JOIN BM_YPGHDW g ON g.GHDWNM = h.GHDWNM
  LEFT JOIN BM_CJYLBM c ON c.LSH000 = d.CYLLSH
 WHERE h.RKZT00 <> '0' AND m.CXRKPC IS NULL;

-- One drug's ledger rows with the single-drug page's columns: income and
-- outgoing amounts as text, the purchase price on its side only, the markup
-- on income rows, and the batch's manufacturer, tender and invoice.  A ledger
-- row keeps its quantities and unit prices in its own unit (JZDW00, ZHL000
-- base units each: a receipt or an issue in the document line's unit, a
-- stock-take in base units); the page shows every row in the drug's stock
-- unit, so that its columns add up.
CREATE OR REPLACE VIEW VW_YK_YPFLMXZDYPCX AS
SELECT a.MXZLSH, a.YKBMBH, a.YPNM00, d.YPBM00, a.YPMC00, a.YPGG00, a.JZRQ00, a.JZSJ00,
       a.DJH000, a.RCLXBH, a.RCLXMC, a.ZY0000, a.JZXZ00, a.SFSH00, COALESCE(d.KCDW00, a.JZDW00) AS JZDW00,
       CASE WHEN a.JZXZ00 = 'R' THEN round(a.SLSL00 * u.zhl / u.k2j, 3) END AS SLSL00,
       CASE WHEN a.JZXZ00 = 'R' THEN round(a.SLDJ00 * u.k2j / u.zhl, 4) END AS SLDJ00,
       CASE WHEN a.JZXZ00 = 'R' THEN a.SLJE00::text END AS SLJE00,
       CASE WHEN a.JZXZ00 = 'R' THEN a.GJSLJE::text END AS GJSLJE,
       CASE WHEN a.JZXZ00 = 'R' THEN round(a.GJDJ00 * u.k2j / u.zhl, 4) END AS SLGJDJ,
       CASE WHEN a.JZXZ00 = 'R' THEN
            CASE WHEN COALESCE(a.GJDJ00, 0) = 0 THEN 0 ELSE round(a.SLDJ00 / a.GJDJ00, 2) END END AS KL0000,
       CASE WHEN a.JZXZ00 = 'C' THEN round(a.FCSL00 * u.zhl / u.k2j, 3) END AS FCSL00,
       CASE WHEN a.JZXZ00 = 'C' THEN round(a.FCDJ00 * u.k2j / u.zhl, 4) END AS FCDJ00,
       CASE WHEN a.JZXZ00 = 'C' THEN a.FCJE00::text END AS FCJE00,
       CASE WHEN a.JZXZ00 = 'C' THEN a.GJFCJE::text END AS GJFCJE,
       CASE WHEN a.JZXZ00 = 'C' THEN round(a.GJDJ00 * u.k2j / u.zhl, 4) END AS FCGJDJ,
       round(a.JCSL00 * u.zhl / u.k2j, 3) AS JCSL00, round(a.JCDJ00 * u.k2j / u.zhl, 4) AS JCDJ00, a.JCJE00,
       round(a.JCGJDJ * u.k2j / u.zhl, 4) AS JCGJDJ, a.JCGJJE,
       a.SCPH00, a.YPSXRQ, a.PZWH00, m.SCCJZW, m.ZBXH00, z.ZBQMC0,
       m.FPH000 AS RKFPH0, m.FPRQ00 AS RKFPRQ
  FROM YK_YPMXZ0 a
  JOIN BM_YD0000 d ON d.YPNM00 = a.YPNM00
  CROSS JOIN LATERAL (SELECT COALESCE(NULLIF(a.ZHL000, 0), 1) AS zhl, COALESCE(NULLIF(d.K2J000, 0), 1) AS k2j) u
  LEFT JOIN YK_YPRKMX m ON m.YPRKPC = a.YPRKPC
  LEFT JOIN BM_ZBQZD0 z ON z.ZBQNM0 = a.ZBQNM0;
