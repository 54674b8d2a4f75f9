-- Returns to suppliers entered batch first: every line names the batch it
-- sends back (RKPC00), so the confirmation needs no batch choice.
--
--   SELECT SP_YK_YPTHQR(document, employee)    issue the return from its lines' batches
--
-- A function called with SELECT and bound values, like the issue's
-- procedures (requisition.sql): one atomic statement that joins the caller's
-- transaction and becomes durable with the caller's commit.

-- Issues an entered return (kind "09") from the batches its lines name: one
-- YK_YPCKMX row per line (their insert trigger takes the stock out of the
-- batch and the store and writes the ledger rows "C"), the lines' issued
-- quantity = their quantity, the head issued ("1") with the confirming
-- employee and the database date and time.  Locks the head, then the lines,
-- then the store rows and batches in key order.  Refused when the document
-- is no entered return (a second workstation confirming it too), when a
-- line names no batch, a batch of another store or drug, a quantity that is
-- not above 0, a negative price, and when the lines together take more from a batch than it
-- holds; then nothing of it remains.
--
-- Where a line carries prices other than its batch's current ones (in the
-- line's unit), a confirmed price change sheet records the difference: one
-- line per such return line, the batch's prices as the old ones and the
-- return's as the new ones, its remark the return number from its sixth
-- character on.  It records and moves nothing else.
CREATE OR REPLACE FUNCTION SP_YK_YPTHQR(p_YPQLDH text, P_QRRBH0 integer)
RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    h        YK_YPQLD0%ROWTYPE;
    v_bad    record;
    v_sheet  text;
    v_actual boolean := YK_PARAM('YK_ZRJRCJ') = 'Y';
BEGIN
    SELECT * INTO h FROM YK_YPQLD0 WHERE YPQLDH = btrim(p_YPQLDH) FOR UPDATE;
    IF NOT FOUND OR h.CKLXBH IS DISTINCT FROM '09' THEN
        RAISE EXCEPTION '该退货单不存在！';
    END IF;
    IF COALESCE(h.QLZT00, '0') <> '0' THEN
        RAISE EXCEPTION '退货单%已经确认出库,不能重复出库.', h.YPQLDH;
    END IF;
    PERFORM YK_CHECK_STORE_LOCK(h.YKBMBH);
    PERFORM 1 FROM YK_YPQLMX WHERE YPQLDH = h.YPQLDH ORDER BY YPQLPC FOR UPDATE;
    IF NOT EXISTS (SELECT 1 FROM YK_YPQLMX WHERE YPQLDH = h.YPQLDH) THEN
        RAISE EXCEPTION '退货单%没有明细,不能确认.', h.YPQLDH;
    END IF;

    SELECT l.YPMC00,
           CASE WHEN l.RKPC00 IS NULL THEN 'batch'
                WHEN l.QLSL00 IS NULL OR l.QLSL00 <= 0 THEN 'quantity'
                WHEN l.ZHL000 IS NULL OR l.ZHL000 <= 0 THEN 'factor'
                WHEN l.GJDJ00 < 0 THEN '购进价'
                WHEN l.QLDJ00 < 0 THEN '零售价'
                WHEN l.PFDJ00 < 0 THEN '批发价' END AS fault
      INTO v_bad
      FROM YK_YPQLMX l
     WHERE l.YPQLDH = h.YPQLDH
       AND (l.RKPC00 IS NULL OR l.QLSL00 IS NULL OR l.QLSL00 <= 0 OR l.ZHL000 IS NULL OR l.ZHL000 <= 0
            OR l.GJDJ00 < 0 OR l.QLDJ00 < 0 OR l.PFDJ00 < 0)
     ORDER BY l.YPQLPC
     LIMIT 1;
    IF FOUND THEN
        IF v_bad.fault = 'batch' THEN
            RAISE EXCEPTION '%未选择出库批次', btrim(v_bad.YPMC00);
        ELSIF v_bad.fault = 'quantity' THEN
            RAISE EXCEPTION '%数量为无效数据!', btrim(v_bad.YPMC00);
        ELSIF v_bad.fault = 'factor' THEN
            RAISE EXCEPTION '药品"%"的换算率必须大于0.', v_bad.YPMC00;
        END IF;
        -- a negative price would value the batch left behind wrongly, and the ledger with it
        RAISE EXCEPTION '药品"%"的%不能为负.', v_bad.YPMC00, v_bad.fault;
    END IF;

    PERFORM YK_LOCK_STOCK_ROWS(h.YKBMBH, ARRAY(SELECT DISTINCT YPNM00 FROM YK_YPQLMX WHERE YPQLDH = h.YPQLDH));
    PERFORM 1 FROM YK_YPRKMX
      WHERE YPRKPC IN (SELECT RKPC00 FROM YK_YPQLMX WHERE YPQLDH = h.YPQLDH)
      ORDER BY YPRKPC FOR UPDATE;

    -- a batch of another store or drug, or one that holds less than the
    -- document's lines take from it together (read after the locks)
    SELECT l.YPMC00, l.RKPC00,
           CASE WHEN m.YPRKPC IS NULL OR d.RKZT00 = '0' OR d.YKBMBH IS DISTINCT FROM h.YKBMBH
                     OR m.YPNM00 IS DISTINCT FROM l.YPNM00 THEN 'batch' ELSE 'stock' END AS fault
      INTO v_bad
      FROM YK_YPQLMX l
      LEFT JOIN YK_YPRKMX m ON m.YPRKPC = l.RKPC00 AND m.CXRKPC IS NULL
      LEFT JOIN YK_YPRKD0 d ON d.RKDH00 = m.RKDH00
     WHERE l.YPQLDH = h.YPQLDH
       AND (m.YPRKPC IS NULL OR d.RKZT00 = '0' OR d.YKBMBH IS DISTINCT FROM h.YKBMBH
            OR m.YPNM00 IS DISTINCT FROM l.YPNM00
            OR m.PCKCSL < (SELECT sum(round(o.QLSL00 * o.ZHL000, 3)) FROM YK_YPQLMX o
                            WHERE o.YPQLDH = h.YPQLDH AND o.RKPC00 = l.RKPC00))
     ORDER BY l.YPQLPC
     LIMIT 1;
    IF FOUND THEN
        IF v_bad.fault = 'batch' THEN
            RAISE EXCEPTION '药品"%"的出库批次%不是本药库已确认的入库批次.', v_bad.YPMC00, v_bad.RKPC00;
        END IF;
        RAISE EXCEPTION '%库存不足无法出库', btrim(v_bad.YPMC00);
    END IF;

    -- the price change sheet is written before the posting moves the batches
    IF EXISTS (SELECT 1 FROM YK_YPQLMX l JOIN YK_YPRKMX r ON r.YPRKPC = l.RKPC00
                WHERE l.YPQLDH = h.YPQLDH
                  AND (round(COALESCE(r.XXLSDJ, r.LSDJ00) * l.ZHL000 / r.ZHL000, 4) IS DISTINCT FROM l.QLDJ00
                       OR round(CASE WHEN v_actual THEN r.GJDJ00 ELSE r.FPGJDJ END * l.ZHL000 / r.ZHL000, 4)
                          IS DISTINCT FROM l.GJDJ00)) THEN
        v_sheet := SF_YK_GETLSH('YKYPTJDH');
        INSERT INTO YK_YPTJ00 (YPTJPC, YKBMBH, TJRQ00, TJSJ00, CZYBH0, TJLB00, ZTYFJG, SFQR00, QRRBH0, QRRQ00,
                               QRSJ00, BZ0000)
        VALUES (v_sheet, h.YKBMBH, YK_DB_DATE(), YK_DB_TIME(), P_QRRBH0, '0', 'T', 'Y', P_QRRBH0, YK_DB_DATE(),
                YK_DB_TIME(), '退货单号:' || h.YPQLDH);
        INSERT INTO YK_YPTJMX (YPTJPC, YPNM00, YXBMBH, YPMC00, YPGG00, TJDW00, ZHL000, YLSDJ0, XLSDJ0, YPFDJ0,
                               XPFDJ0, GJPJDJ, KL0000, ZMKC00, SJKC00, SFQR00, QRRQ00, QRSJ00, BZ0000)
        SELECT v_sheet, l.YPNM00, h.YKBMBH, l.YPMC00, l.YPGG00, l.QLDW00, l.ZHL000,
               round(COALESCE(r.XXLSDJ, r.LSDJ00) * l.ZHL000 / r.ZHL000, 4), l.QLDJ00,
               round(CASE WHEN v_actual THEN r.GJDJ00 ELSE r.FPGJDJ END * l.ZHL000 / r.ZHL000, 4), l.GJDJ00,
               l.GJDJ00, l.KL0000, l.QLSL00, l.QLSL00, 'Y', YK_DB_DATE(), YK_DB_TIME(), h.YPQLDH
          FROM YK_YPQLMX l JOIN YK_YPRKMX r ON r.YPRKPC = l.RKPC00
         WHERE l.YPQLDH = h.YPQLDH
           AND (round(COALESCE(r.XXLSDJ, r.LSDJ00) * l.ZHL000 / r.ZHL000, 4) IS DISTINCT FROM l.QLDJ00
                OR round(CASE WHEN v_actual THEN r.GJDJ00 ELSE r.FPGJDJ END * l.ZHL000 / r.ZHL000, 4)
                   IS DISTINCT FROM l.GJDJ00)
         ORDER BY l.YPQLPC;
    END IF;

    -- the head's stamps first: the posting dates the ledger rows by them
    UPDATE YK_YPQLD0
       SET QRRBH0 = P_QRRBH0, QRRQ00 = YK_DB_DATE(), QRSJ00 = YK_DB_TIME()
     WHERE YPQLDH = h.YPQLDH AND QLZT00 = '0';
    -- the identity follows the insert order, so the issued rows keep the lines' order
    INSERT INTO YK_YPCKMX (YPQLDH, YPQLPC, YPRKPC, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00,
                           GJDJ00, PFDJ00, LSDJ00, CXBZ00)
    SELECT h.YPQLDH, l.YPQLPC, l.RKPC00, l.YPNM00, l.YPMC00, l.YPGG00, l.QLDW00, l.ZHL000, l.QLSL00,
           l.GJDJ00, l.PFDJ00, l.QLDJ00, 'Z'
      FROM YK_YPQLMX l
     WHERE l.YPQLDH = h.YPQLDH
     ORDER BY l.YPQLPC;
    UPDATE YK_YPQLMX SET SFSL00 = QLSL00 WHERE YPQLDH = h.YPQLDH AND SFSL00 IS DISTINCT FROM QLSL00;
    UPDATE YK_YPQLD0 SET QLZT00 = '1' WHERE YPQLDH = h.YPQLDH AND QLZT00 = '0';
END;
$$;

-- The supplier-return note's template sources (print template slot 6): the
-- head with the supplier's and the store's names, and one row per issued
-- batch with its requisition line's invoice data.
CREATE OR REPLACE VIEW VW_YK_YPTHZDYDJ_MSQL AS
SELECT q.YPQLDH, q.YKBMBH, s.BMMC00 AS YKBMMC, q.CKQXBH, g.GHDWMC, q.QLRQ00, q.QLSJ00, q.QRRQ00, q.QRSJ00,
       q.QLZT00, q.SFSH00, q.ZKJE00, q.BZ0000, q.CZYBH0, e1.ZWXM00 AS CZYXM0, q.QRRBH0, e2.ZWXM00 AS QRRXM0
  FROM YK_YPQLD0 q
  LEFT JOIN BM_BMBM00 s ON s.BMBH00 = q.YKBMBH
  LEFT JOIN BM_YPGHDW g ON g.GHDWNM = q.CKQXBH
  LEFT JOIN BM_YGBM00 e1 ON e1.YGBH00 = q.CZYBH0
  LEFT JOIN BM_YGBM00 e2 ON e2.YGBH00 = q.QRRBH0
 WHERE q.CKLXBH = '09';

CREATE OR REPLACE VIEW VW_YK_YPTHZDYDJ_DSQL AS
SELECT x.YPQLDH, x.YPCKPC, x.YPNM00, x.YPMC00, x.YPGG00, x.CKDW00, x.CKSL00, x.GJDJ00, x.PFDJ00, x.LSDJ00,
       round(x.CKSL00 * x.GJDJ00, 2) AS GJJE00, round(x.CKSL00 * x.LSDJ00, 2) AS LSJE00,
       l.FPH000, l.FPDM00, l.FPRQ00, l.FPZLMC, l.KL0000, r.SCPH00, r.YPSXRQ, r.SCCJZW
  FROM YK_YPCKMX x
  JOIN YK_YPQLMX l ON l.YPQLPC = x.YPQLPC
  LEFT JOIN YK_YPRKMX r ON r.YPRKPC = x.YPRKPC;
