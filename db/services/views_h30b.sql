-- Views of the issue query and of the price change information query.

-- The names an issue document shows: kind (CKDLX0 "Y" a transfer kind), destination
-- (the supplier of a return to a supplier, else the department), and the people by
-- their numbers.
CREATE OR REPLACE VIEW VW_YK_CKDJ_HEAD AS
SELECT R.YPQLDH, R.YKBMBH, R.CKLXBH, R.CKQXBH, R.QLZT00, R.SFSH00,
       R.QLRQ00, R.QLSJ00, R.QRRQ00, R.QRSJ00, R.SHRQ00, R.SHSJ00,
       COALESCE(L.CKLXMC, R.CKLXBH) AS CKLXMC, COALESCE(L.CKDLX0, 'N') AS CKDLX0,
       CASE WHEN R.CKLXBH = '09' THEN S.GHDWMC ELSE B.BMMC00 END AS CKQXMC,
       G1.ZWXM00 AS LYRXM0, G2.ZWXM00 AS QRRXM0, G3.ZWXM00 AS SHRXM0, G4.ZWXM00 AS CZYXM0,
       R.BZ0000
  FROM YK_YPQLD0 R
  LEFT JOIN BM_YGBM00 G1 ON G1.YGBH00 = R.LYRBH0
  LEFT JOIN BM_YGBM00 G2 ON G2.YGBH00 = R.QRRBH0
  LEFT JOIN BM_YGBM00 G3 ON G3.YGBH00 = R.SHRBH0
  LEFT JOIN BM_YGBM00 G4 ON G4.YGBH00 = R.CZYBH0
  LEFT JOIN BM_YKCKLX L ON L.CKLXBH = R.CKLXBH
  LEFT JOIN BM_YPGHDW S ON S.GHDWNM = R.CKQXBH AND R.CKLXBH = '09'
  LEFT JOIN BM_BMBM00 B ON B.BMBH00 = R.CKQXBH AND R.CKLXBH <> '09';

-- One row per issue document of every kind, with its totals: the sums of what each
-- issued batch booked (quantity times the batch's own prices, rounded per batch as
-- the posting rounds them). The line columns of the issue query's grid are there,
-- empty, so that one grid shows both views.
CREATE OR REPLACE VIEW VW_YK_CKZBCX AS
SELECT H.SFSH00, H.QLZT00, H.CKQXMC, H.CKLXBH, H.CKLXMC, H.CKDLX0, H.QRRQ00, H.SHRQ00,
       NULL::varchar AS RFPH00, NULL::varchar AS CFPH00, NULL::char(8) AS FPRQ00,
       H.YPQLDH, COALESCE(T.GJZJE0, 0)::numeric(14, 2) AS GJZJE0, COALESCE(T.LSZJE0, 0)::numeric(14, 2) AS LSZJE0,
       NULL::integer AS YPNM00, NULL::varchar AS YPBM00, NULL::varchar AS YPMC00, NULL::varchar AS YPGG00,
       NULL::varchar AS QLDW00, NULL::numeric(14, 3) AS QLSL00, NULL::numeric(14, 3) AS SFSL00,
       NULL::numeric(14, 4) AS GJDJ00, NULL::numeric(14, 4) AS PFDJ00, NULL::numeric(14, 4) AS QLDJ00,
       H.LYRXM0, H.QRRXM0, H.SHRXM0, H.CZYXM0, H.BZ0000,
       NULL::char(8) AS YPSXRQ, NULL::varchar AS SCPH00, NULL::varchar AS SCCJZW, NULL::varchar AS PYSM00,
       NULL::varchar AS YPXZ01, NULL::varchar AS YPMLBZ, NULL::varchar AS ZBQMC0,
       H.YKBMBH, H.QRSJ00, H.QLRQ00
  FROM VW_YK_CKDJ_HEAD H
  LEFT JOIN LATERAL (
        SELECT sum(round(C.CKSL00 * C.GJDJ00, 2)) AS GJZJE0, sum(round(C.CKSL00 * C.LSDJ00, 2)) AS LSZJE0
          FROM YK_YPCKMX C WHERE C.YPQLDH = H.YPQLDH) T ON true;

-- One row per issued batch of an issue document: the quantity in the issue unit at
-- the batch's own prices, with the document's names and the drug's classes. The
-- asked quantity of a line stands on its first batch only, so that a sum of the
-- column counts each line once. Empty class codes stay empty (NULL), so that a
-- prefix condition leaves them out.
CREATE OR REPLACE VIEW VW_YK_YPCKCX AS
SELECT H.SFSH00, H.QLZT00, H.CKQXMC, H.CKLXBH, H.CKLXMC, H.CKDLX0, H.QRRQ00, H.SHRQ00,
       K.FPH000 AS RFPH00, M.FPH000 AS CFPH00, M.FPRQ00,
       H.YPQLDH, NULL::numeric(14, 2) AS GJZJE0, NULL::numeric(14, 2) AS LSZJE0,
       C.YPNM00, D.YPBM00, COALESCE(C.YPMC00, D.YPMC00) AS YPMC00, COALESCE(C.YPGG00, D.YPGG00) AS YPGG00,
       C.CKDW00 AS QLDW00,
       CASE WHEN NOT EXISTS (SELECT 1 FROM YK_YPCKMX P WHERE P.YPQLPC = C.YPQLPC AND P.YPCKPC < C.YPCKPC)
            THEN M.QLSL00 ELSE 0 END::numeric(14, 3) AS QLSL00,
       C.CKSL00 AS SFSL00, C.GJDJ00, C.PFDJ00, C.LSDJ00 AS QLDJ00,
       H.LYRXM0, H.QRRXM0, H.SHRXM0, H.CZYXM0, COALESCE(C.BZ0000, M.BZ0000) AS BZ0000,
       K.YPSXRQ, COALESCE(K.SCPH00, M.SCPH00) AS SCPH00, COALESCE(K.SCCJZW, D.SCCJZW) AS SCCJZW, D.PYSM00,
       (SELECT Z.MC0000 FROM BM_TYZD00 Z WHERE Z.ZDMC00 = '药品性质' AND Z.BH0000 = D.YPXZ00::text) AS YPXZ01,
       D.YPMLBZ, Q.ZBQMC0,
       H.YKBMBH, H.QRSJ00, H.QLRQ00,
       NULLIF(D.LBBH00, '') AS LBBH00, NULLIF(D.YLBH00, '') AS YLBH00, NULLIF(D.JXBH00, '') AS JXBH00,
       NULLIF(D.SFZBYP, '') AS SFZBYP, C.YPCKPC, C.YPQLPC, C.YPRKPC
  FROM YK_YPCKMX C
  JOIN VW_YK_CKDJ_HEAD H ON H.YPQLDH = C.YPQLDH
  -- The drug is looked up per issued batch (OFFSET 0 keeps the look-up apart), so that
  -- a plan made for any class pattern, as a kept statement's generic plan is, starts
  -- from the documents of the period and never from the drugs of a class.
  CROSS JOIN LATERAL (SELECT * FROM BM_YD0000 D0 WHERE D0.YPNM00 = C.YPNM00 OFFSET 0) D
  LEFT JOIN YK_YPQLMX M ON M.YPQLPC = C.YPQLPC
  LEFT JOIN YK_YPRKMX K ON K.YPRKPC = C.YPRKPC
  LEFT JOIN BM_ZBQZD0 Q ON Q.ZBQNM0 = COALESCE(K.ZBQNM0, D.ZBQNM0);

-- The confirmed price changes, one row per drug, price change and department it
-- changed (the store itself and each pharmacy), with the moment the line was
-- confirmed (a scheduled change confirms its lines at its own moment).
CREATE OR REPLACE VIEW VW_YK_YPTJCX_ALLKF AS
SELECT X.YPTJPC, T.YKBMBH, X.YXBMBH, X.YPNM00, X.YPMC00, X.YPGG00, X.TJDW00,
       X.YPFDJ0, X.XPFDJ0, X.KL0000, X.YLSDJ0, X.XLSDJ0, X.ZMKC00, X.SJKC00,
       X.QRRQ00, X.QRSJ00, COALESCE(T.YYTJRQ, X.QRRQ00) AS ZXRQ00, T.TJDWH0, T.SWRQ00,
       (SELECT G.ZWXM00 FROM BM_YGBM00 G WHERE G.YGBH00 = T.CZYBH0) AS CZYXM0,
       (SELECT G.ZWXM00 FROM BM_YGBM00 G WHERE G.YGBH00 = COALESCE(T.QRRBH0, T.YYSHY0)) AS QRRXM0,
       X.BZ0000, T.BZ0000 AS TJYJ00, X.TJMXPC
  FROM YK_YPTJMX X
  JOIN YK_YPTJ00 T ON T.YPTJPC = X.YPTJPC
 WHERE X.SFQR00 = 'Y';

-- The same, each store's changes of its own prices only (no pharmacy rows).
CREATE OR REPLACE VIEW VW_YK_YPTJCX AS
SELECT * FROM VW_YK_YPTJCX_ALLKF WHERE YXBMBH = YKBMBH;
