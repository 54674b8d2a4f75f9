-- Views the print templates of issue documents read: one head row and the lines
-- of a document, selected by its number. The receipt note's pair lives with the
-- receipt views.

-- Requisition issue note: the head with the names of its store, its requesting
-- department and its people, and the note's totals.
CREATE OR REPLACE VIEW VW_YK_ZDYSLD_MSQL AS
SELECT q.YPQLDH, q.YKBMBH, s.BMMC00 AS YKBMMC, q.CKLXBH, q.CKQXBH, d.BMMC00 AS LYBMMC,
       concat((SELECT btrim(YYQC00) FROM XT_YYXX00 WHERE FLAG00 = '1' LIMIT 1), btrim(s.BMMC00), '申领单') AS Title0,
       q.QLRQ00, q.QLSJ00, q.QRRQ00, q.QRSJ00, q.QLZT00, q.SFSH00, q.BZ0000,
       q.LYRBH0, e1.ZWXM00 AS LYRXM0, q.CZYBH0, e2.ZWXM00 AS CZYXM0, q.QRRBH0, e3.ZWXM00 AS QRRXM0,
       (SELECT COALESCE(sum(round(m.SFSL00 * m.QLDJ00, 2)), 0) FROM YK_YPQLMX m WHERE m.YPQLDH = q.YPQLDH) AS QLZJE0,
       (SELECT COALESCE(sum(round(m.SFSL00 * m.GJDJ00, 2)), 0) FROM YK_YPQLMX m WHERE m.YPQLDH = q.YPQLDH) AS GJZJE0
  FROM YK_YPQLD0 q
  LEFT JOIN BM_BMBM00 s ON s.BMBH00 = q.YKBMBH
  LEFT JOIN BM_BMBM00 d ON d.BMBH00 = q.CKQXBH
  LEFT JOIN BM_YGBM00 e1 ON e1.YGBH00 = q.LYRBH0
  LEFT JOIN BM_YGBM00 e2 ON e2.YGBH00 = q.CZYBH0
  LEFT JOIN BM_YGBM00 e3 ON e3.YGBH00 = q.QRRBH0;

-- Its lines: asked and issued quantities with their retail and purchase amounts.
CREATE OR REPLACE VIEW VW_YK_ZDYSLD_DSQL AS
SELECT m.YPQLDH, m.YPQLPC, m.YPNM00, y.YPBM00, m.YPMC00, m.YPGG00, m.QLDW00, m.QLSL00, m.SFSL00,
       m.QLDJ00, m.GJDJ00, round(m.SFSL00 * m.QLDJ00, 2) AS QLJE00, round(m.SFSL00 * m.GJDJ00, 2) AS GJJE00,
       m.SCPH00, m.BZ0000
  FROM YK_YPQLMX m
  LEFT JOIN BM_YD0000 y ON y.YPNM00 = m.YPNM00;

-- Issue note: the same head, for the note of the batches issued.
CREATE OR REPLACE VIEW VW_YK_CKDDYMX_MSQL AS
SELECT * FROM VW_YK_ZDYSLD_MSQL;

-- One row per issued batch, with the batch's number and expiry.
CREATE OR REPLACE VIEW VW_YK_CKDDYMX AS
SELECT c.YPCKPC, c.YPQLDH, c.YPQLPC, c.YPRKPC, c.YPNM00, c.YPMC00, c.YPGG00, c.CKDW00, c.CKSL00,
       c.GJDJ00, c.LSDJ00, round(c.CKSL00 * c.GJDJ00, 2) AS GJJE00, round(c.CKSL00 * c.LSDJ00, 2) AS LSJE00,
       r.SCPH00, r.YPSXRQ, c.BZ0000
  FROM YK_YPCKMX c
  LEFT JOIN YK_YPRKMX r ON r.YPRKPC = c.YPRKPC;
