-- Views read by the purchasing, receipt and issue-confirmation screens:
-- look-ups (drugs of a store, suppliers, manufacturers, origins, invoice
-- kinds, issue destinations, counterparts), batch and store stock, and the
-- receipt note's print template sources.

-- Suppliers ------------------------------------------------------------------

-- Suppliers that can be picked (voided ones are kept but not offered).
CREATE OR REPLACE VIEW VW_YK_GHDWXZ AS
SELECT g.GHDWNM, g.GHDWBH, g.GHDWMC, g.PYSM00, g.WBSM00, g.SFKLYX, g.SWDJH0
  FROM BM_YPGHDW g
 WHERE COALESCE(g.ZFBZ00, '0') = '0';

-- Supplier names by number, voided suppliers included (old notes name them).
CREATE OR REPLACE VIEW VW_YK_GHDW00 AS
SELECT g.GHDWNM, g.GHDWMC, g.GHDWBH, g.PYSM00, g.WBSM00
  FROM BM_YPGHDW g;

-- Counterparts of receipts and issues: suppliers and departments under one
-- number (supplier numbers are 10000 + a department sequence value, so the
-- two never meet).
CREATE OR REPLACE VIEW VW_YK_YPCRKDW AS
SELECT g.GHDWNM AS CRBMNM, g.GHDWBH AS CRBMBH, g.GHDWMC AS CRBMMC, g.PYSM00, g.WBSM00, '1'::text AS CRBMLX
  FROM BM_YPGHDW g
UNION ALL
SELECT b.BMBH00, b.BH0000, b.BMMC00, SF_YJ_GETPYSM(b.BMMC00), SF_YJ_GETWBSM(b.BMMC00), '2'::text
  FROM BM_BMBM00 b
 WHERE NOT EXISTS (SELECT 1 FROM BM_YPGHDW g WHERE g.GHDWNM = b.BMBH00);

-- Where receipts come from: suppliers and returning departments.
CREATE OR REPLACE VIEW VW_YK_YPRKLY AS
SELECT c.CRBMNM AS RKDWBH, c.CRBMMC AS RKDWMC, c.CRBMBH AS BH0000, c.PYSM00, c.WBSM00
  FROM VW_YK_YPCRKDW c;

-- Suppliers with receipt notes of a store awaiting the audit.
CREATE OR REPLACE VIEW VW_YK_RKSHGHDW AS
SELECT DISTINCT r.GHDWNM, g.GHDWMC, r.YKBMBH, b.BMMC00 AS YKBMMC, g.PYSM00, g.WBSM00
  FROM YK_YPRKD0 r
  JOIN BM_YPGHDW g ON g.GHDWNM = r.GHDWNM
  LEFT JOIN BM_BMBM00 b ON b.BMBH00 = r.YKBMBH
 WHERE r.RKZT00 IN ('2', '3') AND COALESCE(r.RKLXBH, '') <> '06';

-- Small dictionaries -------------------------------------------------------------

CREATE OR REPLACE VIEW VW_YK_SCCJXZ AS
SELECT c.SCCJBH, c.SCCJZW, c.PYSM00, c.WBSM00
  FROM BM_YPSCCJ c
 WHERE COALESCE(c.ZFBZ00, '0') = '0';

-- Origins and invoice kinds are entries of the general dictionary.
CREATE OR REPLACE VIEW VW_YK_YPCDZD AS
SELECT t.BH0000 AS CDBH00, t.MC0000 AS CDMC00, t.BH0000 AS CDID00,
       SF_YJ_GETPYSM(t.MC0000) AS PYSM00, SF_YJ_GETWBSM(t.MC0000) AS WBSM00
  FROM BM_TYZD00 t
 WHERE t.ZDMC00 = '药品产地' AND COALESCE(t.YXBZ00, '1') <> '0';

CREATE OR REPLACE VIEW VW_WZ_FPZL00 AS
SELECT t.BH0000, t.MC0000, SF_YJ_GETPYSM(t.MC0000) AS PYSM00, SF_YJ_GETWBSM(t.MC0000) AS WBSM00
  FROM BM_TYZD00 t
 WHERE t.ZDMC00 = '发票种类' AND COALESCE(t.YXBZ00, '1') <> '0';

-- Departments a store issues to (the screens filter them by kind).
CREATE OR REPLACE VIEW VW_YK_YPCKFX AS
SELECT b.BMBH00, b.BH0000, b.BMMC00, b.BMXZ00,
       SF_YJ_GETPYSM(b.BMMC00) AS PYSM00, SF_YJ_GETWBSM(b.BMMC00) AS WBSM00
  FROM BM_BMBM00 b
 WHERE COALESCE(b.FLAG00, '1') = '1';

-- Drugs and stock ------------------------------------------------------------------

-- The drugs attached to a store (a stock row), with the catalogue's data, for
-- the drug look-ups of the document lines.  Prices are per stock unit,
-- KCSL00 and KC0000 the store stock in stock units.
CREATE OR REPLACE VIEW VW_YK_YPSRTS AS
SELECT k.YKBMBH, d.YPNM00, d.YPBM00, d.YPMC00, d.YPMC00 AS SPM000, d.YPTYM0, d.YPGG00,
       d.PYSM00, d.WBSM00, d.LBBH00, d.YLBH00, d.JXBH00,
       d.JLDW00, d.KCDW00, d.K2J000, d.MZFYDW, d.M2J000, d.ZYFYDW, d.Z2J000,
       d.LSJ000, d.PFJ000, d.GJJ000, d.YPJCL0, d.ZFZGDJ,
       k.KCSL00, k.KCSL00 AS KC0000, k.KCSX00, k.KCXX00, k.MRCGSL,
       d.SCCJBH, d.SCCJZW, d.GHDWNM, g.GHDWMC,
       d.SFZBYP, d.ZBXH00, d.ZBQNM0, COALESCE(z.ZBQMC0, d.ZBQMC0) AS ZBQMC0,
       d.PZWH00, d.CDID00, o.MC0000 AS CDMC00, d.YPMLBZ, d.SFKYYY
  FROM YK_YPKCXX k
  JOIN BM_YD0000 d ON d.YPNM00 = k.YPNM00
  LEFT JOIN BM_YPGHDW g ON g.GHDWNM = d.GHDWNM
  LEFT JOIN BM_ZBQZD0 z ON z.ZBQNM0 = d.ZBQNM0
  LEFT JOIN BM_TYZD00 o ON o.ZDMC00 = '药品产地' AND o.BH0000 = d.CDID00::text;

-- Store stock per drug with the catalogue's data.  YFZSL0 is the pharmacies'
-- stock of the drug in stock units.
CREATE OR REPLACE VIEW VW_YK_YPKCXX AS
SELECT k.YKBMBH, d.YPNM00, d.CPID00, d.YPBM00, d.YPMC00, d.YPTYM0, d.YPGG00, d.PYSM00, d.WBSM00,
       d.LBBH00, d.YLBH00, d.JXBH00, c.CJYLBH,
       d.JLDW00, d.KCDW00, d.K2J000, d.MZFYDW, d.M2J000, d.ZYFYDW, d.Z2J000,
       d.LSJ000, d.PFJ000, d.GJJ000,
       k.KCSL00, k.KCJE00, k.KCGJJE, k.KCSX00, k.KCXX00, k.MRCGSL, k.PDXH00, k.CGBZ00, k.ZTBZ00,
       k.ZYJCSL, k.ZYJCJE, k.ZYGJJE,
       round(COALESCE((SELECT sum(y.SJKCSL) FROM YF_YPKCXX y WHERE y.YPNM00 = k.YPNM00), 0)
             / COALESCE(NULLIF(d.K2J000, 0), 1), 3) AS YFZSL0,
       d.SCCJZW, g.GHDWMC, d.ZBXH00, COALESCE(z.ZBQMC0, d.ZBQMC0) AS ZBQMC0, d.YPMLBZ, d.TZRQ00,
       d.CFJB00, d.KSSJB0, d.DDD000, d.DDD001, d.MZDJ00, d.DPDJ00, d.SJDJ00, d.GZDJ00, d.ZDJKDJ
  FROM YK_YPKCXX k
  JOIN BM_YD0000 d ON d.YPNM00 = k.YPNM00
  LEFT JOIN BM_CJYLBM c ON c.LSH000 = d.CYLLSH
  LEFT JOIN BM_YPGHDW g ON g.GHDWNM = d.GHDWNM
  LEFT JOIN BM_ZBQZD0 z ON z.ZBQNM0 = d.ZBQNM0;

-- Batches of confirmed receipts with their remaining stock.  PCKC00 is the
-- batch stock in stock units; GJDJ00 and LSJ000 are the batch's purchase
-- and current retail prices per stock unit.
CREATE OR REPLACE VIEW VW_YK_YPPCKC AS
SELECT h.YKBMBH, m.RKDH00, m.YPRKPC, m.YPNM00, d.YPBM00, d.YPMC00, d.YPGG00, d.KCDW00, d.K2J000,
       round(m.PCKCSL / COALESCE(NULLIF(d.K2J000, 0), 1), 3) AS PCKC00, m.PCKCSL,
       m.RKSL00, m.RKDW00, m.ZHL000, m.SCPH00, m.SCRQ00, m.YPSXRQ, h.JHRQ00, h.QRRQ00,
       round(m.GJDJ00 * COALESCE(NULLIF(d.K2J000, 0), 1) / COALESCE(NULLIF(m.ZHL000, 0), 1), 4) AS GJDJ00,
       round(COALESCE(m.XXLSDJ, m.LSDJ00) * COALESCE(NULLIF(d.K2J000, 0), 1)
             / COALESCE(NULLIF(m.ZHL000, 0), 1), 4) AS LSJ000,
       m.YGJDJ0, h.GHDWNM, g.GHDWMC, m.SCCJZW, m.CFWZMC, m.BZ0000,
       d.LBBH00, d.YLBH00, d.JXBH00, c.CJYLBH,
       -- the price per stock unit the batch was bought at, as its receipt booked it (a
       -- price change revalues GJDJ00; the batch's first ledger row keeps the receipt's)
       round(COALESCE(m.YGJDJ0,
                      (SELECT z.GJDJ00 FROM YK_YPMXZ0 z WHERE z.YPRKPC = m.YPRKPC AND z.RCLXBH <> 'TJ'
                        ORDER BY z.MXZLSH LIMIT 1),
                      m.FPGJDJ) * COALESCE(NULLIF(d.K2J000, 0), 1) / COALESCE(NULLIF(m.ZHL000, 0), 1), 4)
           AS RKGJDJ
  FROM YK_YPRKMX m
  JOIN YK_YPRKD0 h ON h.RKDH00 = m.RKDH00
  JOIN BM_YD0000 d ON d.YPNM00 = m.YPNM00
  LEFT JOIN BM_YPGHDW g ON g.GHDWNM = h.GHDWNM
  LEFT JOIN BM_CJYLBM c ON c.LSH000 = d.CYLLSH
 WHERE h.RKZT00 <> '0' AND m.CXRKPC IS NULL;

-- Receipt lines with the research medication number and disease kind.
CREATE OR REPLACE VIEW VW_YK_YPRKMX AS
SELECT m.YPRKPC, m.RKDH00, m.YPNM00, m.YPMC00, m.YPGG00, m.RKDW00, m.ZHL000, m.RKSL00, m.PCKCSL,
       m.GJDJ00, m.FPGJDJ, m.YGJDJ0, m.PFDJ00, m.LSDJ00, m.XXLSDJ, m.KL0000, m.GJJE00, m.ZKJE00, m.YPJCL0,
       m.SCPH00, m.SCRQ00, m.YPSXRQ, m.SXRQ00, m.JHRQ00, m.SCCJBH, m.SCCJZW, m.CDID00, m.CDMC00,
       m.PZWH00, m.YPZCZ0, m.CFWZBH, m.CFWZMC, m.CCTJ00, m.FPH000, m.FPDM00, m.FPRQ00, m.FPZLMC, m.FPFLH0,
       m.SFZBYP, m.ZBQNM0, m.ZBXH00, m.SFXYTJ, m.SFYHGZ, m.WGQK00, m.CXBZ00, m.CXRKPC, m.YPTHPC,
       m.BHID00, m.BH0000, m.YPQLDH, m.YPQLPC, m.QLDW00, m.QLSL00, m.YFMC00, m.BZ0000,
       COALESCE(n.BH0000, m.BH0000) AS YYBH00, COALESCE(i.JBMC00, m.GCBZMC) AS GCBZMC
  FROM YK_YPRKMX m
  LEFT JOIN KY_YYBH00 n ON n.BHID00 = m.BHID00
  LEFT JOIN KY_GCBZBM k ON k.GCBZID = n.GCBZID
  LEFT JOIN XT_ICD900 i ON i.ICD900 = k.ICD100;

-- Receipt note print template --------------------------------------------------

-- One row per note: the head with its names and totals.
CREATE OR REPLACE VIEW VW_YK_YPRKDZDYDJ_MSQL AS
SELECT r.RKDH00, r.YKBMBH, s.BMMC00 AS YKBMMC, r.RKLXBH, t.RKLXMC, r.GHDWNM,
       YK_COUNTERPART_NAME(r.GHDWNM, r.RKLXBH = '06') AS GHDWMC, g.SWDJH0, r.FKFSBH, f.FKFSMC, r.ZKJE00, r.LBBH00, l.LBMC00,
       r.CGYBH0, e1.ZWXM00 AS CGYXM0, r.CZYBH0, e2.ZWXM00 AS CZYXM0,
       r.YSRY00, e3.ZWXM00 AS YSRXM0, r.QRRBH0, e4.ZWXM00 AS QRRXM0, r.SHRBH0, e5.ZWXM00 AS SHRXM0,
       r.JHRQ00, r.JHSJ00, r.QRRQ00, r.QRSJ00, r.SHRQ00, r.SHSJ00, r.RKZT00, r.SFSH00, r.BZ0000,
       (SELECT COALESCE(sum(m.GJJE00), 0) FROM YK_YPRKMX m WHERE m.RKDH00 = r.RKDH00) AS GJZJE0,
       (SELECT COALESCE(sum(round(m.RKSL00 * m.LSDJ00, 2)), 0) FROM YK_YPRKMX m WHERE m.RKDH00 = r.RKDH00) AS LSZJE0,
       (SELECT COALESCE(sum(m.GJJE00), 0) FROM YK_YPRKMX m WHERE m.RKDH00 = r.RKDH00) - COALESCE(r.ZKJE00, 0) AS SFJE00
  FROM YK_YPRKD0 r
  LEFT JOIN BM_BMBM00 s ON s.BMBH00 = r.YKBMBH
  LEFT JOIN BM_YKRKLX t ON t.RKLXBH = r.RKLXBH
  LEFT JOIN BM_YPGHDW g ON g.GHDWNM = r.GHDWNM
  LEFT JOIN BM_FKFS00 f ON f.FKFSBH = r.FKFSBH
  LEFT JOIN BM_YPLB00 l ON l.LBBH00 = r.LBBH00
  LEFT JOIN BM_YGBM00 e1 ON e1.YGBH00 = r.CGYBH0
  LEFT JOIN BM_YGBM00 e2 ON e2.YGBH00 = r.CZYBH0
  LEFT JOIN BM_YGBM00 e3 ON e3.YGBH00 = r.YSRY00
  LEFT JOIN BM_YGBM00 e4 ON e4.YGBH00 = r.QRRBH0
  LEFT JOIN BM_YGBM00 e5 ON e5.YGBH00 = r.SHRBH0;

-- One row per line (batch) with the drug's code and dosage form and the
-- amounts the note prints.
CREATE OR REPLACE VIEW VW_YK_YPRKDZDYDJ_DSQL AS
SELECT m.RKDH00, m.YPRKPC, m.YPNM00, d.YPBM00, m.YPMC00, m.YPGG00, x.JXMC00, m.RKDW00, m.ZHL000,
       m.RKSL00, m.FPGJDJ, m.KL0000, m.GJDJ00, m.GJJE00, m.ZKJE00, m.LSDJ00,
       round(m.RKSL00 * m.LSDJ00, 2) AS LSJE00,
       round(m.RKSL00 * m.LSDJ00, 2) - COALESCE(m.GJJE00, 0) AS JXCJ00,
       m.PFDJ00, round(m.RKSL00 * m.PFDJ00, 2) AS C_PFJE,
       m.SCPH00, m.SCRQ00, m.YPSXRQ, m.JHRQ00, m.SCCJZW, m.CDMC00, m.PZWH00, m.YPZCZ0,
       m.CFWZMC, m.FPH000, m.FPDM00, m.FPRQ00, m.FPZLMC, m.SFZBYP, m.ZBXH00, m.CXBZ00, m.BZ0000, d.YPMLBZ
  FROM YK_YPRKMX m
  LEFT JOIN BM_YD0000 d ON d.YPNM00 = m.YPNM00
  LEFT JOIN BM_YPJX00 x ON x.LBBH00 = d.LBBH00 AND x.JXBH00 = d.JXBH00;
