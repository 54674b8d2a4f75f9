-- Stock views of the research store (they read the ordinary batch stock view,
-- so this file loads after views_receipt.sql).

-- Batch stock of the stores with the medication number of each batch and the
-- disease kind it was received under (the number's, else the receipt's).
CREATE OR REPLACE VIEW VW_YK_YPPCKC_KY AS
SELECT p.*, m.BHID00, COALESCE(n.GCBZID, h.GCBZID) AS GCBZID, h.XMID00
  FROM VW_YK_YPPCKC p
  JOIN YK_YPRKMX m ON m.YPRKPC = p.YPRKPC
  JOIN YK_YPRKD0 h ON h.RKDH00 = p.RKDH00
  LEFT JOIN KY_YYBH00 n ON n.BHID00 = m.BHID00;

-- Stock per store, drug, disease kind and medication number.  Batches of one
-- number at different prices stay apart, so that every row's amounts are its
-- batches' own: quantity x the batch's purchase and retail prices.
CREATE OR REPLACE VIEW VW_YK_BHPCKC_KY AS
SELECT b.YKBMBH, b.YPNM00, b.GCBZID, b.BHID00, d.YPMC00, d.YPGG00, d.KCDW00, k.PDXH00,
       b.LSJ000, b.GJDJ00, sum(b.PCKC00) AS PCKC00, k.KCSX00, k.KCXX00, b.CJYLBH
  FROM VW_YK_YPPCKC_KY b
  JOIN BM_YD0000 d ON d.YPNM00 = b.YPNM00
  LEFT JOIN YK_YPKCXX k ON k.YKBMBH = b.YKBMBH AND k.YPNM00 = b.YPNM00
 GROUP BY b.YKBMBH, b.YPNM00, b.GCBZID, b.BHID00, d.YPMC00, d.YPGG00, d.KCDW00, k.PDXH00,
          b.LSJ000, b.GJDJ00, k.KCSX00, k.KCXX00, b.CJYLBH;
