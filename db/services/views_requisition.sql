-- Views of the requisition screens.

-- One row per line of the store's issue documents of every kind, with the names
-- the requisition query shows.  CKLXMC names requisitions "领出", transfers
-- "调出" and returns to suppliers "退货": the query opens a document in its
-- entry screen by that name.  The destination of a supplier return is the
-- supplier, of a loss the loss reason's pseudo department "88888".
CREATE OR REPLACE VIEW VW_YK_YPQLDCX AS
SELECT R.YKBMBH, R.CKQXBH,
       CASE WHEN R.CKLXBH = '09' THEN (SELECT S.GHDWMC FROM BM_YPGHDW S WHERE S.GHDWNM = R.CKQXBH)
            ELSE (SELECT B.BMMC00 FROM BM_BMBM00 B WHERE B.BMBH00 = R.CKQXBH) END AS CKQXMC,
       R.CKLXBH,
       CASE WHEN R.CKLXBH IN ('05', '07') THEN '领出'
            WHEN R.CKLXBH = '09' THEN '退货'
            WHEN L.CKDLX0 = 'Y' THEN '调出'
            ELSE COALESCE(L.CKLXMC, R.CKLXBH) END AS CKLXMC,
       R.QLZT00,
       CASE R.QLZT00 WHEN '0' THEN '录入' WHEN '1' THEN '出库' WHEN '2' THEN '已接收'
                     WHEN '3' THEN '退回' WHEN '4' THEN '作废' ELSE R.QLZT00 END AS QLZTMC,
       R.YPQLDH, R.QLRQ00, R.QLSJ00, R.QRRQ00, R.QRSJ00, R.SHRQ00,
       X.YPQLPC, X.YPNM00, D.YPBM00, X.YPMC00, X.YPGG00, X.QLDW00, X.ZHL000, X.QLSL00, X.SFSL00,
       X.QLDJ00, X.GJDJ00, X.PFDJ00,
       R.LYRBH0, (SELECT G.ZWXM00 FROM BM_YGBM00 G WHERE G.YGBH00 = R.LYRBH0) AS LYRXM0,
       R.QRRBH0, (SELECT G.ZWXM00 FROM BM_YGBM00 G WHERE G.YGBH00 = R.QRRBH0) AS QRRXM0,
       R.CZYBH0, (SELECT G.ZWXM00 FROM BM_YGBM00 G WHERE G.YGBH00 = R.CZYBH0) AS CZYXM0,
       X.BZ0000, R.ZKJE00, X.FPH000, X.KL0000, D.YPMLBZ,
       D.LBBH00, COALESCE(D.YLBH00, '') AS YLBH00, COALESCE(D.JXBH00, '') AS JXBH00
  FROM YK_YPQLD0 R
  JOIN YK_YPQLMX X ON X.YPQLDH = R.YPQLDH
  JOIN BM_YD0000 D ON D.YPNM00 = X.YPNM00
  LEFT JOIN BM_YKCKLX L ON L.CKLXBH = R.CKLXBH;
