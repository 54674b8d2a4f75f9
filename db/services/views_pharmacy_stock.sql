-- The pharmacies' stock as the store reads it: per pharmacy and drug, per pharmacy and
-- batch, and per drug over every pharmacy with the limits the store sets. The pharmacy
-- tables keep quantities in base units; these views show them in stock units (three
-- decimals), and the stock's retail amount rounded once, to the cent.

CREATE OR REPLACE VIEW VW_YF_YPKCXX AS
SELECT k.YFBMBH, k.YPNM00, d.YKBMBH, d.YPBM00, d.YPMC00, d.YPGG00, d.PYSM00, d.WBSM00, d.KCDW00, d.JLDW00,
       d.ZYFYDW, d.MZFYDW, d.K2J000, d.Z2J000, d.M2J000, d.LBBH00, d.YLBH00, d.JXBH00, d.YPMLBZ, d.GJJ000,
       COALESCE(k.LSDJ00, d.LSJ000) AS LSJ000,
       round(COALESCE(k.YKKCSL, k.SJKCSL) / NULLIF(d.K2J000, 0), 3) AS YKKCSL,
       round(k.SJKCSL / NULLIF(d.K2J000, 0), 3) AS SJKCSL,
       round(COALESCE(k.LSDJ00, d.LSJ000) * round(k.SJKCSL / NULLIF(d.K2J000, 0), 3), 2) AS C_KCJE,
       k.KCSX00, k.KCXX00, k.PDXH00, k.LXBH00
  FROM YF_YPKCXX k
  JOIN BM_YD0000 d ON d.YPNM00 = k.YPNM00;

CREATE OR REPLACE VIEW VW_YF_PCKCXX AS
SELECT b.YFBMBH, b.YPNM00, b.KCLSH0, b.SCPH00, b.YPSXRQ, d.YKBMBH, d.YPBM00, d.YPMC00, d.YPGG00, d.PYSM00,
       d.WBSM00, d.KCDW00, d.JLDW00, d.ZYFYDW, d.MZFYDW, d.K2J000, d.Z2J000, d.M2J000, d.LBBH00, d.YLBH00,
       d.JXBH00, d.YPMLBZ,
       COALESCE(b.GJDJ00, d.GJJ000) AS GJJ000,
       COALESCE(b.LSDJ00, d.LSJ000) AS LSJ000,
       round(b.SJKCSL / NULLIF(d.K2J000, 0), 3) AS YKKCSL,
       round(b.SJKCSL / NULLIF(d.K2J000, 0), 3) AS SJKCSL,
       round(COALESCE(b.LSDJ00, d.LSJ000) * round(b.SJKCSL / NULLIF(d.K2J000, 0), 3), 2) AS C_KCJE,
       k.KCSX00, k.KCXX00, k.PDXH00, k.LXBH00
  FROM YF_PCKCMX b
  JOIN BM_YD0000 d ON d.YPNM00 = b.YPNM00
  LEFT JOIN YF_YPKCXX k ON k.YFBMBH = b.YFBMBH AND k.YPNM00 = b.YPNM00;

CREATE OR REPLACE VIEW VW_YF_YFKCHJ AS
SELECT d.YPNM00, d.YKBMBH, d.YPBM00, d.YPMC00, d.YPGG00, d.PYSM00, d.WBSM00, d.KCDW00, d.LBBH00, d.YLBH00,
       d.JXBH00, d.YPMLBZ, d.GJJ000, d.LSJ000,
       max(k.YFKCSX) AS YFKCSX, max(k.YFKCXX) AS YFKCXX,
       -- a drug counted under different types in different pharmacies takes the lowest code
       min(k.LXBH00) AS LXBH00,
       round(sum(COALESCE(k.YKKCSL, k.SJKCSL)) / NULLIF(d.K2J000, 0), 3) AS YKKCSL,
       round(sum(k.SJKCSL) / NULLIF(d.K2J000, 0), 3) AS SJKCSL
  FROM YF_YPKCXX k
  JOIN BM_YD0000 d ON d.YPNM00 = k.YPNM00
 GROUP BY d.YPNM00;
