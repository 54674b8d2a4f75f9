-- Views of the receipt query: the store's receipt notes one row per note and one
-- row per line (stock batch), and the tender and non-tender receipt lines of its
-- statistics. Amounts: a line's purchase amount is the one the note stored, its
-- retail amount the retail price times the quantity rounded once to the cent (half
-- away from zero), as the printed note shows them; the note totals sum those.

-- One row per receipt line. PCKCSL is the batch's remaining stock in the line's unit;
-- RKCXDH the note that reversed the batch; BQLSJ0/RLQLSJ (the statistics' retail price
-- before the tender or the concession) is the drug's ceiling price in the line's unit.
CREATE OR REPLACE VIEW VW_YK_YPRKCX AS
SELECT h.YKBMBH, h.RKDH00, h.RKLXBH, t.RKLXMC, h.RKZT00, h.SFSH00,
       h.JHRQ00, h.JHSJ00, h.QRRQ00, h.QRSJ00, h.SHRQ00, h.SHSJ00,
       COALESCE(s.GJZJE0, 0) AS GJZJE0, COALESCE(s.LSZJE0, 0) AS LSZJE0,
       m.YPRKPC, m.YPNM00, d.YPBM00, m.YPMC00, m.YPGG00, d.YPTYM0, d.PYSM00, m.RKDW00, m.ZHL000, m.RKSL00,
       m.KL0000, m.FPGJDJ, m.GJDJ00, m.YGJDJ0, m.GJJE00, m.ZKJE00, m.PFDJ00, m.LSDJ00,
       round(m.PCKCSL / COALESCE(NULLIF(m.ZHL000, 0), 1), 3) AS PCKCSL,
       m.SCPH00, m.SCRQ00, m.YPSXRQ, m.JHRQ00 AS JHRQ01, m.SCCJZW, m.CDMC00, m.PZWH00, m.YPZCZ0,
       m.CFWZMC, m.FPH000, m.FPDM00, m.FPRQ00, m.FPZLMC,
       CASE WHEN h.RKLXBH = '06' THEN COALESCE(b.BMMC00, g.GHDWMC) ELSE COALESCE(g.GHDWMC, b.BMMC00) END AS GHDWMC,
       g.SWDJH0, f.FKFSMC, h.BZ0000,
       e1.ZWXM00 AS SRRXM0, e2.ZWXM00 AS QRRXM0, e3.ZWXM00 AS SHRXM0, e4.ZWXM00 AS CGYXM0,
       COALESCE(m.SFZBYP, d.SFZBYP) AS SFZBYP, COALESCE(m.ZBXH00, d.ZBXH00) AS ZBXH00, d.GJJ000,
       CASE WHEN EXISTS (SELECT 1 FROM BM_YDTSSX s JOIN BM_YPSX00 a ON a.SXBH00 = s.SXBH00
                          WHERE s.YPNM00 = m.YPNM00 AND a.SXMC00 LIKE '%GMP%')
            THEN 'Y' ELSE 'N' END AS SFGMP0,
       d.LBBH00, d.YLBH00, d.JXBH00, y.YLMC00, j.JXMC00, d.MZDJ00, d.SJDJ00,
       z.MC0000 AS YPXZ01, d.YPMLBZ,
       CASE m.WGQK00 WHEN '0' THEN '外观完好' WHEN '1' THEN '外观破损' END AS ZLQK00,
       CASE WHEN m.WGQK00 = '1' OR m.SFYHGZ = '1' THEN '不合格' ELSE '合格' END AS YSJL00,
       (SELECT min(c.RKDH00) FROM YK_YPRKMX c WHERE c.CXRKPC = m.YPRKPC) AS RKCXDH,
       round(COALESCE(d.ZFZGDJ * COALESCE(NULLIF(m.ZHL000, 0), 1) / COALESCE(NULLIF(d.K2J000, 0), 1), m.LSDJ00), 4)
           AS ZGLSJ0
  FROM YK_YPRKD0 h
  -- the note's totals once a note, not once a line
  LEFT JOIN LATERAL (
        SELECT sum(x.GJJE00) AS GJZJE0, sum(round(x.RKSL00 * x.LSDJ00, 2)) AS LSZJE0
          FROM YK_YPRKMX x WHERE x.RKDH00 = h.RKDH00) s ON true
  JOIN YK_YPRKMX m ON m.RKDH00 = h.RKDH00
  LEFT JOIN BM_YD0000 d ON d.YPNM00 = m.YPNM00
  LEFT JOIN BM_TYZD00 z ON z.ZDMC00 = '药品性质' AND z.BH0000 = d.YPXZ00::text
  LEFT JOIN BM_YKRKLX t ON t.RKLXBH = h.RKLXBH
  LEFT JOIN BM_YPGHDW g ON g.GHDWNM = h.GHDWNM
  -- a return from a department names the department, a purchase its supplier
  LEFT JOIN BM_BMBM00 b ON b.BMBH00 = h.GHDWNM
  LEFT JOIN BM_FKFS00 f ON f.FKFSBH = h.FKFSBH
  LEFT JOIN BM_YPYL00 y ON y.LBBH00 = d.LBBH00 AND y.YLBH00 = d.YLBH00
  LEFT JOIN BM_YPJX00 j ON j.LBBH00 = d.LBBH00 AND j.JXBH00 = d.JXBH00
  LEFT JOIN BM_YGBM00 e1 ON e1.YGBH00 = h.CZYBH0
  LEFT JOIN BM_YGBM00 e2 ON e2.YGBH00 = h.QRRBH0
  LEFT JOIN BM_YGBM00 e3 ON e3.YGBH00 = h.SHRBH0
  LEFT JOIN BM_YGBM00 e4 ON e4.YGBH00 = h.CGYBH0;

-- One row per receipt note: the head with its names and totals; the line columns of
-- the grid are empty here (a note has many lines), the invoice is its lines' first.
CREATE OR REPLACE VIEW VW_YK_RKZBCX AS
SELECT h.YKBMBH, h.RKDH00, h.RKLXBH, t.RKLXMC, h.RKZT00, h.SFSH00, h.LBBH00,
       h.JHRQ00, h.JHSJ00, h.QRRQ00, h.QRSJ00, h.SHRQ00, h.SHSJ00,
       COALESCE(s.GJZJE0, 0) AS GJZJE0, COALESCE(s.LSZJE0, 0) AS LSZJE0, s.FPH000, s.FPRQ00, s.JHRQ01,
       NULL::integer AS YPNM00, NULL::varchar AS YPBM00, NULL::varchar AS YPMC00, NULL::varchar AS YPGG00,
       NULL::varchar AS YPTYM0, NULL::varchar AS PYSM00, NULL::varchar AS RKDW00, NULL::numeric AS RKSL00,
       NULL::numeric AS KL0000, NULL::numeric AS FPGJDJ, NULL::numeric AS GJDJ00, NULL::numeric AS GJJE00,
       h.ZKJE00, NULL::numeric AS PFDJ00, NULL::numeric AS LSDJ00, NULL::numeric AS PCKCSL,
       NULL::varchar AS SCPH00, NULL::char(8) AS SCRQ00, NULL::char(8) AS YPSXRQ, NULL::varchar AS SCCJZW,
       NULL::varchar AS CDMC00, NULL::varchar AS PZWH00, NULL::varchar AS YPZCZ0, NULL::varchar AS CFWZMC,
       NULL::varchar AS FPDM00, NULL::varchar AS FPZLMC,
       CASE WHEN h.RKLXBH = '06' THEN COALESCE(b.BMMC00, g.GHDWMC) ELSE COALESCE(g.GHDWMC, b.BMMC00) END AS GHDWMC,
       g.SWDJH0, f.FKFSMC, h.BZ0000,
       e1.ZWXM00 AS SRRXM0, e2.ZWXM00 AS QRRXM0, e3.ZWXM00 AS SHRXM0, e4.ZWXM00 AS CGYXM0,
       NULL::varchar AS ZBXH00, NULL::numeric AS GJJ000, NULL::varchar AS SFGMP0, NULL::varchar AS YLMC00,
       NULL::text AS YPXZ01, NULL::varchar AS YPMLBZ, NULL::varchar AS RKCXDH
  FROM YK_YPRKD0 h
  LEFT JOIN LATERAL (
        SELECT sum(x.GJJE00) AS GJZJE0, sum(round(x.RKSL00 * x.LSDJ00, 2)) AS LSZJE0,
               min(x.FPH000) AS FPH000, min(x.FPRQ00) AS FPRQ00, min(x.JHRQ00) AS JHRQ01
          FROM YK_YPRKMX x WHERE x.RKDH00 = h.RKDH00) s ON true
  LEFT JOIN BM_YKRKLX t ON t.RKLXBH = h.RKLXBH
  LEFT JOIN BM_YPGHDW g ON g.GHDWNM = h.GHDWNM
  LEFT JOIN BM_BMBM00 b ON b.BMBH00 = h.GHDWNM
  LEFT JOIN BM_FKFS00 f ON f.FKFSBH = h.FKFSBH
  LEFT JOIN BM_YGBM00 e1 ON e1.YGBH00 = h.CZYBH0
  LEFT JOIN BM_YGBM00 e2 ON e2.YGBH00 = h.QRRBH0
  LEFT JOIN BM_YGBM00 e3 ON e3.YGBH00 = h.SHRBH0
  LEFT JOIN BM_YGBM00 e4 ON e4.YGBH00 = h.CGYBH0;

-- Tender receipt lines: the retail price before the tender (BQLSJ0) beside the one after.
CREATE OR REPLACE VIEW VW_YK_ZBRKTJ AS
SELECT v.YKBMBH, v.RKDH00, v.RKLXBH, v.YPNM00, v.QRRQ00, v.SHRQ00, v.YPMC00, v.YPGG00, v.RKDW00, v.RKSL00,
       v.FPGJDJ, v.GJJE00, v.ZGLSJ0 AS BQLSJ0, v.LSDJ00, v.GHDWMC, v.SCPH00, v.SCCJZW, v.CDMC00, v.YPSXRQ,
       v.FPH000, v.ZBXH00, v.BZ0000, v.YPXZ01, v.YPZCZ0, v.MZDJ00, v.SJDJ00, v.LBBH00, v.YLBH00, v.JXBH00
  FROM VW_YK_YPRKCX v
 WHERE v.SFZBYP = 'Y';

-- Non-tender receipt lines: the retail price before (RLQLSJ) and after (RLHLSJ) the
-- supplier's price concession.
CREATE OR REPLACE VIEW VW_YK_FZBRKT AS
SELECT v.YKBMBH, v.RKDH00, v.RKLXBH, v.YPNM00, v.QRRQ00, v.SHRQ00, v.YPMC00, v.YPGG00, v.RKDW00, v.RKSL00,
       v.ZGLSJ0 AS RLQLSJ, v.LSDJ00 AS RLHLSJ, v.GHDWMC, v.SCPH00, v.SCCJZW, v.CDMC00, v.YPSXRQ, v.FPH000,
       v.BZ0000, v.YPXZ01, v.YPZCZ0, v.MZDJ00, v.SJDJ00, v.LBBH00, v.YLBH00, v.JXBH00
  FROM VW_YK_YPRKCX v
 WHERE v.SFZBYP IS DISTINCT FROM 'Y';
