-- Stock-takes: what the store's stock looked like when a take began (the
-- views the start copies its lines from), the query of a take's result, and
-- the procedures that confirm a take: they post the differences between the
-- counted and the book quantities as ledger rows, the way every posting does
-- (posting.sql), and end the store's stock-take state.
--
-- The store lock.  A take sets FYBZ00 "3" with a conditional update in the
-- start's transaction; every posting reads the lock FOR SHARE
-- (YK_CHECK_STORE_LOCK), so a take that starts while a document is being
-- confirmed waits for that confirmation, and the lines it copies then hold
-- the whole document or none of it.  While the lock reads "3" nothing else
-- posts, so the book quantities stay what the take copied.

-- Drugs of the store with their stock.  KCSL00 in stock units, KCSLJL in
-- base units; QYRQ00 is empty for a drug paused in the store (a batch take
-- leaves it out).  GJJ000 is the purchase price of the drug's latest batch,
-- found for all the store's drugs in one pass over the batches in the order
-- of YK_YPRKMX_LATEST (drug, newest batch first), so nothing is sorted (a
-- look-up per drug made starting a take on a large store slow).
CREATE OR REPLACE VIEW VW_YK_YPPD AS
SELECT k.YKBMBH, d.YPNM00, d.YPBM00, d.YPMC00, d.YPGG00, d.KCDW00, d.K2J000,
       COALESCE(k.LSJ000, d.LSJ000) AS LSJ000, COALESCE(k.PFJ000, d.PFJ000) AS PFJ000,
       COALESCE(round(b.GJDJ00 * COALESCE(NULLIF(d.K2J000, 0), 1) / COALESCE(NULLIF(b.ZHL000, 0), 1), 4),
                k.GJJ000, d.GJJ000) AS GJJ000,
       COALESCE(d.GJPJDJ, k.GJJ000, d.GJJ000) AS GJPJDJ,
       k.KCSL00, k.JLKCSL AS KCSLJL, COALESCE(k.PDXH00, d.PDXH00) AS PDXH00,
       CASE WHEN COALESCE(k.ZTBZ00, '0') = '1' THEN NULL ELSE COALESCE(d.QYRQ00, '00000000') END AS QYRQ00,
       d.LBBH00, d.YLBH00, d.JXBH00, d.PYSM00, d.WBSM00
  FROM YK_YPKCXX k
  JOIN BM_YD0000 d ON d.YPNM00 = k.YPNM00
  LEFT JOIN (SELECT DISTINCT ON (m.YPNM00, h.YKBMBH) h.YKBMBH, m.YPNM00, m.GJDJ00, m.ZHL000
               FROM YK_YPRKMX m
               JOIN YK_YPRKD0 h ON h.RKDH00 = m.RKDH00
              WHERE h.RKZT00 <> '0' AND m.CXRKPC IS NULL
              ORDER BY m.YPNM00, h.YKBMBH, m.YPRKPC DESC) b ON b.YKBMBH = k.YKBMBH AND b.YPNM00 = k.YPNM00;

-- Stock of the store per drug and retail price (per stock unit) of its
-- batches; a drug without stock in any batch has no row here.
CREATE OR REPLACE VIEW VW_YK_YPDJPD AS
SELECT p.YKBMBH, p.YPNM00, p.YPBM00, p.YPMC00, p.YPGG00, p.KCDW00, p.K2J000,
       b.LSJ000, p.PFJ000, p.GJJ000, p.GJPJDJ,
       round(b.base / COALESCE(NULLIF(p.K2J000, 0), 1), 3) AS KCSL00, b.base AS KCSLJL,
       p.PDXH00, p.QYRQ00, p.LBBH00, p.YLBH00, p.JXBH00, p.PYSM00, p.WBSM00
  FROM VW_YK_YPPD p
  JOIN (SELECT h.YKBMBH, m.YPNM00,
               round(COALESCE(m.XXLSDJ, m.LSDJ00) * COALESCE(NULLIF(d.K2J000, 0), 1)
                     / COALESCE(NULLIF(m.ZHL000, 0), 1), 4) AS LSJ000,
               sum(m.PCKCSL) AS base
          FROM YK_YPRKMX m
          JOIN YK_YPRKD0 h ON h.RKDH00 = m.RKDH00
          JOIN BM_YD0000 d ON d.YPNM00 = m.YPNM00
         WHERE h.RKZT00 <> '0' AND m.CXRKPC IS NULL AND m.PCKCSL > 0
         GROUP BY 1, 2, 3) b ON b.YKBMBH = p.YKBMBH AND b.YPNM00 = p.YPNM00;

-- Batches of the store's confirmed receipts.  PCKCSL in stock units, PCSLJL
-- in base units.
CREATE OR REPLACE VIEW VW_YK_YPPCPD AS
SELECT h.YKBMBH, m.YPRKPC, m.YPNM00, d.YPBM00, d.YPMC00, d.YPGG00, d.KCDW00, d.K2J000,
       round(COALESCE(m.XXLSDJ, m.LSDJ00) * COALESCE(NULLIF(d.K2J000, 0), 1) / COALESCE(NULLIF(m.ZHL000, 0), 1), 4)
           AS LSJ000,
       d.PFJ000,
       round(m.GJDJ00 * COALESCE(NULLIF(d.K2J000, 0), 1) / COALESCE(NULLIF(m.ZHL000, 0), 1), 4) AS GJJ000,
       COALESCE(d.GJPJDJ, d.GJJ000) AS GJPJDJ,
       round(m.PCKCSL / COALESCE(NULLIF(d.K2J000, 0), 1), 3) AS PCKCSL, m.PCKCSL AS PCSLJL,
       m.RKSL00, m.SCPH00, m.YPSXRQ, COALESCE(m.SCCJZW, d.SCCJZW) AS SCCJZW, m.CFWZMC,
       d.LBBH00, d.YLBH00, d.JXBH00
  FROM YK_YPRKMX m
  JOIN YK_YPRKD0 h ON h.RKDH00 = m.RKDH00
  JOIN BM_YD0000 d ON d.YPNM00 = m.YPNM00
 WHERE h.RKZT00 <> '0' AND m.CXRKPC IS NULL;

-- The result lines of a take in stock units (a batch take holds base units)
-- with their amounts at retail, purchase and wholesale prices.  An uncounted
-- line shows its book quantity as counted and no difference: the confirmation
-- leaves it so.  A drug of a batch take is valued batch by batch at the prices
-- its batches were received at, as the confirmation books its movements.
CREATE OR REPLACE VIEW VW_YK_YPPDCX AS
SELECT x.*,
       COALESCE(b.ZMJE00, round(x.ZMSL00 * x.PDDJ00, 2)) AS ZMJE00,
       COALESCE(b.ZMJE00 + b.YKJE00, round(x.SJSL00 * x.PDDJ00, 2)) AS SJJE00,
       COALESCE(b.YKJE00, round(x.YKSL00 * x.PDDJ00, 2)) AS YKJE00,
       COALESCE(b.ZMGJJE, round(x.ZMSL00 * x.GJJ000, 2)) AS ZMGJJE,
       COALESCE(b.ZMGJJE + b.YKGJJE, round(x.SJSL00 * x.GJJ000, 2)) AS SJGJJE,
       COALESCE(b.YKGJJE, round(x.YKSL00 * x.GJJ000, 2)) AS YKGJJE,
       round(x.ZMSL00 * x.PFJ000, 2) AS ZMPFJE, round(x.SJSL00 * x.PFJ000, 2) AS SJPFJE,
       round(x.YKSL00 * x.PFJ000, 2) AS YKPFJE
  FROM (SELECT l.YPPDPC, h.YKBMBH, l.PDXH00, l.YPNM00, l.YPBM00, l.YPMC00, l.YPGG00, l.PDDW00, l.PDDJ00,
               l.PFJ000, l.GJJ000,
               round(l.ZMSL00 * l.ZHL000 / COALESCE(NULLIF(d.K2J000, 0), 1), 3) AS ZMSL00,
               round(COALESCE(l.SJSL00, l.ZMSL00, 0) * l.ZHL000 / COALESCE(NULLIF(d.K2J000, 0), 1), 3) AS SJSL00,
               round(CASE WHEN l.SJSL00 IS NULL THEN 0 ELSE COALESCE(l.YKSL00, l.SJSL00 - COALESCE(l.ZMSL00, 0)) END
                     * l.ZHL000 / COALESCE(NULLIF(d.K2J000, 0), 1), 3) AS YKSL00,
               q.ZWXM00 AS QRRXM0, j.ZWXM00 AS JBRXM0, l.BZ0000, d.YPMLBZ, d.MZFYDW, d.M2J000,
               d.LBBH00 AS YPLBBH,
               h.PDRQ00, h.QRRQ00, h.PDSJ00, h.QRSJ00, h.PDLB00, h.LBBH00, h.YLBH00, h.JXBH00
          FROM YK_YPPDMX l
          JOIN YK_YPPD00 h ON h.YPPDPC = l.YPPDPC
          LEFT JOIN BM_YD0000 d ON d.YPNM00 = l.YPNM00
          LEFT JOIN BM_YGBM00 q ON q.YGBH00 = h.QRRBH0
          LEFT JOIN BM_YGBM00 j ON j.YGBH00 = h.JBRBH0) x
  LEFT JOIN (SELECT p.YPPDPC, p.YPNM00,
                    sum(round(COALESCE(p.ZMSL00, 0) * COALESCE(m.XXLSDJ, m.LSDJ00, 0)
                              / COALESCE(NULLIF(m.ZHL000, 0), 1), 2)) AS ZMJE00,
                    sum(CASE WHEN p.SJSL00 IS NULL THEN 0
                             ELSE round((p.SJSL00 - COALESCE(p.ZMSL00, 0)) * COALESCE(m.XXLSDJ, m.LSDJ00, 0)
                                        / COALESCE(NULLIF(m.ZHL000, 0), 1), 2) END) AS YKJE00,
                    sum(round(COALESCE(p.ZMSL00, 0) * COALESCE(m.GJDJ00, 0)
                              / COALESCE(NULLIF(m.ZHL000, 0), 1), 2)) AS ZMGJJE,
                    sum(CASE WHEN p.SJSL00 IS NULL THEN 0
                             ELSE round((p.SJSL00 - COALESCE(p.ZMSL00, 0)) * COALESCE(m.GJDJ00, 0)
                                        / COALESCE(NULLIF(m.ZHL000, 0), 1), 2) END) AS YKGJJE
               FROM YK_YPPCPD p
               JOIN YK_YPRKMX m ON m.YPRKPC = p.YPRKPC
              GROUP BY p.YPPDPC, p.YPNM00) b ON b.YPPDPC = x.YPPDPC AND b.YPNM00 = x.YPNM00;

-- The same lines with a subtotal line after each drug class ("小计", its
-- code the class code followed by "~", so that it sorts after the class's
-- drugs, whose codes begin with the class code).
CREATE OR REPLACE VIEW VW_YK_YPPDCX_LB AS
SELECT YPPDPC, YKBMBH, PDXH00, YPNM00, YPBM00, YPMC00, YPGG00, PDDW00, PDDJ00, PFJ000, GJJ000,
       ZMSL00, SJSL00, YKSL00, QRRXM0, JBRXM0, BZ0000, YPMLBZ, MZFYDW, M2J000, YPLBBH,
       PDRQ00, QRRQ00, PDSJ00, QRSJ00, PDLB00, LBBH00, YLBH00, JXBH00,
       ZMJE00, SJJE00, YKJE00, ZMGJJE, SJGJJE, YKGJJE, ZMPFJE, SJPFJE, YKPFJE
  FROM VW_YK_YPPDCX
UNION ALL
SELECT c.YPPDPC, min(c.YKBMBH), NULL, NULL, concat(c.YPLBBH, '~'), concat(min(b.LBMC00), '小计'), NULL, NULL,
       NULL, NULL, NULL, NULL, NULL, NULL, min(c.QRRXM0), min(c.JBRXM0), NULL, NULL, NULL, NULL, c.YPLBBH,
       min(c.PDRQ00), min(c.QRRQ00), min(c.PDSJ00), min(c.QRSJ00), min(c.PDLB00), min(c.LBBH00),
       min(c.YLBH00), min(c.JXBH00),
       sum(c.ZMJE00), sum(c.SJJE00), sum(c.YKJE00), sum(c.ZMGJJE), sum(c.SJGJJE), sum(c.YKGJJE),
       sum(c.ZMPFJE), sum(c.SJPFJE), sum(c.YKPFJE)
  FROM VW_YK_YPPDCX c
  LEFT JOIN BM_YPLB00 b ON b.LBBH00 = c.YPLBBH
 GROUP BY c.YPPDPC, c.YPLBBH;

-- Confirmation ----------------------------------------------------------------
--
-- The confirming functions run with jit off: their statements over a whole
-- store are estimated dear enough to be compiled, and compiling them took
-- longer than running them (the first row of a scan of the store's rows came
-- after 1.5 s).  They sort the store's batches (locks in key order, batches by
-- expiry), which spill to disk at the server's default work_mem: a larger one
-- holds for the call only.

-- Locks the open take's head; the take's store.  A take confirmed or
-- cancelled meanwhile is refused with the screens' own words.
CREATE OR REPLACE FUNCTION YK_LOCK_OPEN_TAKE(p_yppdpc bigint) RETURNS integer
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    v_store integer;
BEGIN
    SELECT YKBMBH INTO v_store FROM YK_YPPD00 WHERE YPPDPC = p_yppdpc AND SFQR00 = 'N' FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION '该盘点单已经被确认了,不能再修改.';
    END IF;
    RETURN v_store;
END;
$$;

-- Posts the movements of yk_pd_moves (one row per batch at most; a row
-- without a batch moves the store row alone) for the take's store: batch
-- stock, store stock and one ledger row each, in base units, "R" for a gain
-- and "C" for a loss.  The store rows and the batches are locked by the
-- caller; each ledger row carries the store balance after its own row.
CREATE OR REPLACE FUNCTION YK_POST_STOCKTAKE_MOVES(p_yppdpc bigint, p_store integer) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    v_jzrq text := YK_DB_DATE();
    v_jzsj text := YK_DB_TIME();
BEGIN
    WITH running AS (
        SELECT mv.*, d.YPMC00, d.YPGG00, d.JLDW00, b.SCPH00, b.YPSXRQ, b.PZWH00, b.ZBQNM0,
               k.JLKCSL + sum(mv.base) OVER w AS o_base,
               k.KCJE00 + sum(mv.retail) OVER w AS o_kcje,
               k.KCGJJE + sum(mv.purchase) OVER w AS o_kcgjje,
               row_number() OVER (PARTITION BY mv.YPNM00 ORDER BY mv.seq DESC) AS from_last,
               COALESCE(NULLIF(d.K2J000, 0), 1) AS k2j
          FROM yk_pd_moves mv
          JOIN YK_YPKCXX k ON k.YKBMBH = p_store AND k.YPNM00 = mv.YPNM00
          JOIN BM_YD0000 d ON d.YPNM00 = mv.YPNM00
          LEFT JOIN YK_YPRKMX b ON b.YPRKPC = mv.YPRKPC
        WINDOW w AS (PARTITION BY mv.YPNM00 ORDER BY mv.seq ROWS UNBOUNDED PRECEDING)
    ),
    batches AS (
        UPDATE YK_YPRKMX m
           SET PCKCSL = m.PCKCSL + mv.base, PCKCJE = m.PCKCJE + mv.retail, PCGJJE = m.PCGJJE + mv.purchase
          FROM yk_pd_moves mv
         WHERE mv.YPRKPC IS NOT NULL AND m.YPRKPC = mv.YPRKPC
    ),
    stock AS (
        UPDATE YK_YPKCXX k
           SET JLKCSL = r.o_base, KCSL00 = round(r.o_base / r.k2j, 3), KCJE00 = r.o_kcje, KCGJJE = r.o_kcgjje
          FROM running r
         WHERE r.from_last = 1 AND k.YKBMBH = p_store AND k.YPNM00 = r.YPNM00
    )
    INSERT INTO YK_YPMXZ0 (
        MXZLSH, YKBMBH, YPNM00, YPMC00, YPGG00, JZRQ00, JZSJ00, JZXZ00, DJH000,
        RCLXBH, RCLXMC, CRBMBH, YPRKPC, SCPH00, YPSXRQ, PZWH00, ZBQNM0, JZDW00, ZHL000,
        SLSL00, SLDJ00, SLJE00, GJSLJE, FCSL00, FCDJ00, FCJE00, GJFCJE, GJDJ00,
        JCSL00, JCDJ00, JCJE00, JCGJDJ, JCGJJE, ZYJCSL, ZYJCJE, ZYGJJE,
        ZY0000, SFSH00, SHRQ00, SHSJ00, SFJZ00)
    SELECT nextval('SQ_YK_YPMXZ0_MXZLSH'), p_store, r.YPNM00, r.YPMC00, r.YPGG00, v_jzrq, v_jzsj,
           CASE WHEN r.base > 0 THEN 'R' ELSE 'C' END, p_yppdpc::text,
           '08', CASE WHEN r.base > 0 THEN '盘盈' ELSE '盘亏' END, p_store, r.YPRKPC,
           r.SCPH00, r.YPSXRQ, r.PZWH00, r.ZBQNM0, r.JLDW00, 1,
           greatest(r.base, 0), CASE WHEN r.base > 0 THEN round(r.retail / r.base, 4) ELSE 0 END,
           CASE WHEN r.base > 0 THEN r.retail ELSE 0 END, CASE WHEN r.base > 0 THEN r.purchase ELSE 0 END,
           greatest(-r.base, 0), CASE WHEN r.base < 0 THEN round(r.retail / r.base, 4) ELSE 0 END,
           CASE WHEN r.base < 0 THEN -r.retail ELSE 0 END, CASE WHEN r.base < 0 THEN -r.purchase ELSE 0 END,
           round(r.purchase / r.base, 4),
           r.o_base, CASE WHEN r.o_base <> 0 THEN round(r.o_kcje / r.o_base, 4) ELSE 0 END, r.o_kcje,
           CASE WHEN r.o_base <> 0 THEN round(r.o_kcgjje / r.o_base, 4) ELSE 0 END, r.o_kcgjje,
           r.o_base, r.o_kcje, r.o_kcgjje,
           -- the take's confirmation is its audit: the rows count in the month's books as
           -- a price change's do
           concat(CASE WHEN r.base > 0 THEN '盘盈' ELSE '盘亏' END, ' 盘点批次', p_yppdpc), 'Y', v_jzrq, v_jzsj, 'N'
      FROM running r
     ORDER BY r.seq;
END;
$$;

-- Marks the take confirmed and ends the store's stock-take state.
CREATE OR REPLACE FUNCTION YK_CLOSE_TAKE(p_yppdpc bigint, p_store integer, p_qrrbh0 integer) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
BEGIN
    UPDATE YK_YPPD00
       SET SFQR00 = 'Y', QRRQ00 = YK_DB_DATE(), QRSJ00 = YK_DB_TIME(), QRRBH0 = p_qrrbh0
     WHERE YPPDPC = p_yppdpc AND SFQR00 = 'N';
    UPDATE BM_BMBM00 SET FYBZ00 = '0' WHERE BMBH00 = p_store AND btrim(COALESCE(FYBZ00, '0')) = '3';
END;
$$;

CREATE OR REPLACE FUNCTION YK_NEW_MOVES() RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
BEGIN
    IF to_regclass('pg_temp.yk_pd_moves') IS NOT NULL THEN
        DROP TABLE pg_temp.yk_pd_moves;
    END IF;
    CREATE TEMP TABLE yk_pd_moves (
        seq      bigint NOT NULL,
        YPNM00   integer NOT NULL,
        YPRKPC   bigint,
        base     numeric NOT NULL,
        retail   numeric NOT NULL,
        purchase numeric NOT NULL
    ) ON COMMIT DROP;
END;
$$;

-- Confirms a batch take: every counted batch line (SJSL00 in base units)
-- becomes the batch's stock; an uncounted one keeps what the book holds.
-- A movement is worth its quantity at the batch's own prices, except that
-- one that empties a batch takes what is left of its value.
CREATE OR REPLACE FUNCTION SP_YK_YPPD(p_yppdpc bigint, p_qrrbh0 integer) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public SET jit = off SET work_mem = '64MB'
AS $$
DECLARE
    v_store integer := YK_LOCK_OPEN_TAKE(p_yppdpc);
    v_bad   record;
BEGIN
    PERFORM 1 FROM YK_YPPCPD WHERE YPPDPC = p_yppdpc ORDER BY YPRKPC FOR UPDATE;
    SELECT p.YPMC00, p.YPRKPC, h.YKBMBH, p.SJSL00 INTO v_bad
      FROM YK_YPPCPD p
      LEFT JOIN YK_YPRKMX m ON m.YPRKPC = p.YPRKPC AND m.CXRKPC IS NULL
      LEFT JOIN YK_YPRKD0 h ON h.RKDH00 = m.RKDH00
     WHERE p.YPPDPC = p_yppdpc
       AND (p.SJSL00 < 0 OR m.YPRKPC IS NULL OR h.YKBMBH IS DISTINCT FROM v_store OR h.RKZT00 = '0'
            OR m.YPNM00 IS DISTINCT FROM p.YPNM00)
     ORDER BY p.YPRKPC LIMIT 1;
    IF FOUND THEN
        IF v_bad.SJSL00 < 0 THEN
            RAISE EXCEPTION '药品"%"的实存数不能为负.', v_bad.YPMC00;
        END IF;
        RAISE EXCEPTION '药品"%"的盘点批次%不是本药库已确认的入库批次.', v_bad.YPMC00, v_bad.YPRKPC;
    END IF;

    PERFORM YK_LOCK_STOCK_ROWS(v_store,
        ARRAY(SELECT DISTINCT YPNM00 FROM YK_YPPCPD WHERE YPPDPC = p_yppdpc AND SJSL00 IS NOT NULL));
    PERFORM 1 FROM YK_YPRKMX
      WHERE YPRKPC IN (SELECT YPRKPC FROM YK_YPPCPD WHERE YPPDPC = p_yppdpc AND SJSL00 IS NOT NULL)
      ORDER BY YPRKPC FOR UPDATE;

    PERFORM YK_NEW_MOVES();
    INSERT INTO yk_pd_moves (seq, YPNM00, YPRKPC, base, retail, purchase)
    SELECT row_number() OVER (ORDER BY m.YPNM00, m.YPRKPC), m.YPNM00, m.YPRKPC, x.base,
           CASE WHEN m.PCKCSL + x.base = 0 THEN -m.PCKCJE
                ELSE round(x.base * COALESCE(m.XXLSDJ, m.LSDJ00, 0) / m.ZHL000, 2) END,
           CASE WHEN m.PCKCSL + x.base = 0 THEN -m.PCGJJE
                ELSE round(x.base * COALESCE(m.GJDJ00, 0) / m.ZHL000, 2) END
      FROM YK_YPPCPD p
      JOIN YK_YPRKMX m ON m.YPRKPC = p.YPRKPC
      CROSS JOIN LATERAL (SELECT round(p.SJSL00, 3) - m.PCKCSL AS base) x
     WHERE p.YPPDPC = p_yppdpc AND p.SJSL00 IS NOT NULL AND x.base <> 0;
    ANALYZE yk_pd_moves;
    PERFORM YK_POST_STOCKTAKE_MOVES(p_yppdpc, v_store);
    PERFORM YK_CLOSE_TAKE(p_yppdpc, v_store, p_qrrbh0);
END;
$$;

-- Confirms a total take.  A drug with a counted line gets as stock its book
-- quantity plus, for each counted line, the count less that line's book
-- quantity, both in base units (ZHL000 base units a line unit); a drug with no
-- counted line keeps its stock.  A count equal to its line's book quantity
-- moves nothing, also for stock in part boxes, whose stock-unit quantity is
-- rounded: the line's book in base units is ZMJLSL when the take kept it, else
-- the store row's stock for a drug of one line, else what the drug's batches
-- hold at the line's retail price.  A gain goes to the drug's latest batch in
-- the store, a loss comes out of its batches by expiry, earliest first; what
-- no batch holds moves the store row alone.
CREATE OR REPLACE FUNCTION SP_YK_YPZLPD(p_yppdpc bigint, p_qrrbh0 integer) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public SET jit = off SET work_mem = '64MB'
AS $$
DECLARE
    v_store integer := YK_LOCK_OPEN_TAKE(p_yppdpc);
    v_bad   record;
BEGIN
    PERFORM 1 FROM YK_YPPDMX WHERE YPPDPC = p_yppdpc ORDER BY YPNM00, PDDJ00, GJJ000 FOR UPDATE;
    SELECT YPMC00 INTO v_bad FROM YK_YPPDMX WHERE YPPDPC = p_yppdpc AND SJSL00 < 0 LIMIT 1;
    IF FOUND THEN
        RAISE EXCEPTION '药品"%"的实存数不能为负.', v_bad.YPMC00;
    END IF;

    PERFORM YK_LOCK_STOCK_ROWS(v_store,
        ARRAY(SELECT DISTINCT YPNM00 FROM YK_YPPDMX WHERE YPPDPC = p_yppdpc AND SJSL00 IS NOT NULL));
    IF to_regclass('pg_temp.yk_pd_targets') IS NOT NULL THEN
        DROP TABLE pg_temp.yk_pd_targets;
    END IF;
    CREATE TEMP TABLE yk_pd_targets ON COMMIT DROP AS
    SELECT c.YPNM00, c.JLKCSL + sum(c.delta) AS target
      FROM (SELECT l.YPNM00, k.JLKCSL,
                   CASE WHEN l.SJSL00 IS NULL OR l.SJSL00 = COALESCE(l.ZMSL00, 0) THEN 0
                        ELSE round(l.SJSL00 * COALESCE(l.ZHL000, 1), 3)
                             - COALESCE(l.ZMJLSL,
                                        CASE WHEN l.lines = 1 THEN k.JLKCSL END,
                                        (SELECT sum(m.PCKCSL)
                                           FROM YK_YPRKMX m
                                           JOIN YK_YPRKD0 h ON h.RKDH00 = m.RKDH00
                                           JOIN BM_YD0000 d ON d.YPNM00 = m.YPNM00
                                          WHERE m.YPNM00 = l.YPNM00 AND m.CXRKPC IS NULL AND m.PCKCSL > 0
                                            AND h.YKBMBH = v_store AND h.RKZT00 <> '0'
                                            AND round(COALESCE(m.XXLSDJ, m.LSDJ00) * COALESCE(NULLIF(d.K2J000, 0), 1)
                                                      / COALESCE(NULLIF(m.ZHL000, 0), 1), 4) = l.PDDJ00),
                                        round(COALESCE(l.ZMSL00, 0) * COALESCE(l.ZHL000, 1), 3))
                   END AS delta,
                   l.SJSL00
              FROM (SELECT x.*, count(*) OVER (PARTITION BY x.YPNM00) AS lines
                      FROM YK_YPPDMX x WHERE x.YPPDPC = p_yppdpc) l
              JOIN YK_YPKCXX k ON k.YKBMBH = v_store AND k.YPNM00 = l.YPNM00) c
     GROUP BY c.YPNM00, c.JLKCSL
    HAVING count(c.SJSL00) > 0;
    DELETE FROM yk_pd_targets t USING YK_YPKCXX k
     WHERE k.YKBMBH = v_store AND k.YPNM00 = t.YPNM00 AND k.JLKCSL = t.target;
    ANALYZE yk_pd_targets;
    PERFORM 1 FROM YK_YPRKMX m
      WHERE m.YPNM00 IN (SELECT YPNM00 FROM yk_pd_targets) AND m.CXRKPC IS NULL
        AND m.RKDH00 IN (SELECT RKDH00 FROM YK_YPRKD0 WHERE YKBMBH = v_store AND RKZT00 <> '0')
      ORDER BY m.YPRKPC FOR UPDATE;

    PERFORM YK_NEW_MOVES();
    WITH diff AS (
        SELECT t.YPNM00, t.target - k.JLKCSL AS base
          FROM yk_pd_targets t JOIN YK_YPKCXX k ON k.YKBMBH = v_store AND k.YPNM00 = t.YPNM00
    ),
    -- losses out of the batches, earliest expiry first
    taken AS (
        SELECT b.YPRKPC, b.YPNM00, -least(b.PCKCSL, greatest(0, -b.loss - (b.upto - b.PCKCSL))) AS base,
               b.PCKCSL, b.PCKCJE, b.PCGJJE, b.ZHL000, b.lsdj, b.gjdj
          FROM (SELECT m.YPRKPC, m.YPNM00, m.PCKCSL, m.PCKCJE, m.PCGJJE, m.ZHL000,
                       COALESCE(m.XXLSDJ, m.LSDJ00, 0) AS lsdj, COALESCE(m.GJDJ00, 0) AS gjdj, d.base AS loss,
                       sum(m.PCKCSL) OVER (PARTITION BY m.YPNM00 ORDER BY m.YPSXRQ NULLS LAST, m.YPRKPC
                                           ROWS UNBOUNDED PRECEDING) AS upto
                  FROM diff d
                  JOIN YK_YPRKMX m ON m.YPNM00 = d.YPNM00
                  JOIN YK_YPRKD0 h ON h.RKDH00 = m.RKDH00
                 WHERE d.base < 0 AND m.CXRKPC IS NULL AND h.YKBMBH = v_store AND h.RKZT00 <> '0') b
         WHERE b.PCKCSL > 0
    ),
    -- gains into the newest batch
    given AS (
        SELECT DISTINCT ON (m.YPNM00) m.YPRKPC, m.YPNM00, d.base, m.PCKCSL, m.PCKCJE, m.PCGJJE, m.ZHL000,
               COALESCE(m.XXLSDJ, m.LSDJ00, 0) AS lsdj, COALESCE(m.GJDJ00, 0) AS gjdj
          FROM diff d
          JOIN YK_YPRKMX m ON m.YPNM00 = d.YPNM00
          JOIN YK_YPRKD0 h ON h.RKDH00 = m.RKDH00
         WHERE d.base > 0 AND m.CXRKPC IS NULL AND h.YKBMBH = v_store AND h.RKZT00 <> '0'
         ORDER BY m.YPNM00, m.YPRKPC DESC
    ),
    batch_moves AS (
        SELECT * FROM taken WHERE base <> 0 UNION ALL SELECT * FROM given
    ),
    -- what no batch takes or holds
    rest AS (
        SELECT d.YPNM00, d.base - COALESCE(m.base, 0) AS base
          FROM diff d
          LEFT JOIN (SELECT x.YPNM00, sum(x.base) AS base FROM batch_moves x GROUP BY x.YPNM00) m
            ON m.YPNM00 = d.YPNM00
    )
    INSERT INTO yk_pd_moves (seq, YPNM00, YPRKPC, base, retail, purchase)
    SELECT row_number() OVER (ORDER BY a.YPNM00, a.YPRKPC NULLS LAST), a.YPNM00, a.YPRKPC, a.base, a.retail,
           a.purchase
      FROM (SELECT x.YPNM00, x.YPRKPC, x.base,
                   CASE WHEN x.PCKCSL + x.base = 0 THEN -x.PCKCJE ELSE round(x.base * x.lsdj / x.ZHL000, 2) END
                       AS retail,
                   CASE WHEN x.PCKCSL + x.base = 0 THEN -x.PCGJJE ELSE round(x.base * x.gjdj / x.ZHL000, 2) END
                       AS purchase
              FROM batch_moves x
            UNION ALL
            SELECT r.YPNM00, NULL, r.base,
                   round(r.base * COALESCE(d.LSJ000, 0) / COALESCE(NULLIF(d.K2J000, 0), 1), 2),
                   round(r.base * COALESCE(d.GJJ000, 0) / COALESCE(NULLIF(d.K2J000, 0), 1), 2)
              FROM rest r JOIN BM_YD0000 d ON d.YPNM00 = r.YPNM00
             WHERE r.base <> 0) a;
    ANALYZE yk_pd_moves;
    PERFORM YK_POST_STOCKTAKE_MOVES(p_yppdpc, v_store);
    PERFORM YK_CLOSE_TAKE(p_yppdpc, v_store, p_qrrbh0);
END;
$$;

-- The base-unit variant, for takes whose lines keep their book quantity in
-- base units (ZMJLSL): the confirmation above compares each count with it.
CREATE OR REPLACE FUNCTION SP_YK_YPZLPD_LN(p_yppdpc bigint, p_qrrbh0 integer) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
BEGIN
    PERFORM SP_YK_YPZLPD(p_yppdpc, p_qrrbh0);
END;
$$;

-- Turns the typed lines of an input take into the counts of its drug lines.
-- A typed line counts on the line of its drug whose retail price it was typed
-- at: its price per base unit nearest to the line's (a unit switch rounds the
-- typed price to 4 decimals), the first such line on a tie.  A drug typed that
-- the take has no line for gets one with its book quantity in the store.  A
-- line that nothing was typed for stays uncounted, so the confirmation keeps
-- its book quantity and asks about it first.  A typed total equal to the
-- line's book quantity in base units counts exactly the book.
CREATE OR REPLACE FUNCTION SP_YK_SRPDQR(p_yppdpc bigint, p_ykbmbh integer) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    v_store integer := YK_LOCK_OPEN_TAKE(p_yppdpc);
BEGIN
    IF v_store IS DISTINCT FROM p_ykbmbh THEN
        RAISE EXCEPTION '盘点单%不是本药库的盘点单.', p_yppdpc;
    END IF;
    IF EXISTS (SELECT 1 FROM YK_YPPDMX_TEMP WHERE YPPDPC = p_yppdpc AND (SJSL00 < 0 OR COALESCE(ZHL000, 0) <= 0)) THEN
        RAISE EXCEPTION '盘点数量不能为负,换算率必须大于0.';
    END IF;
    PERFORM 1 FROM YK_YPPDMX WHERE YPPDPC = p_yppdpc ORDER BY YPNM00, PDDJ00, GJJ000 FOR UPDATE;

    INSERT INTO YK_YPPDMX (YPPDPC, YPNM00, YPBM00, YPMC00, YPGG00, PDDW00, PDDJ00, PFJ000, GJJ000, GJPJDJ,
                           ZHL000, ZMSL00, ZMJLSL, PDXH00)
    SELECT DISTINCT ON (t.YPNM00) p_yppdpc, d.YPNM00, d.YPBM00, d.YPMC00, d.YPGG00, d.KCDW00,
           COALESCE(v.LSJ000, d.LSJ000), COALESCE(v.PFJ000, d.PFJ000), COALESCE(v.GJJ000, d.GJJ000),
           COALESCE(v.GJPJDJ, d.GJPJDJ, d.GJJ000), COALESCE(NULLIF(d.K2J000, 0), 1),
           COALESCE(v.KCSL00, 0), COALESCE(v.KCSLJL, 0), COALESCE(v.PDXH00, d.PDXH00)
      FROM YK_YPPDMX_TEMP t
      JOIN BM_YD0000 d ON d.YPNM00 = t.YPNM00
      LEFT JOIN VW_YK_YPPD v ON v.YKBMBH = v_store AND v.YPNM00 = t.YPNM00
     WHERE t.YPPDPC = p_yppdpc
       AND NOT EXISTS (SELECT 1 FROM YK_YPPDMX l WHERE l.YPPDPC = p_yppdpc AND l.YPNM00 = t.YPNM00)
     ORDER BY t.YPNM00;

    WITH line AS (
        SELECT l.ctid AS id, l.YPNM00, l.PDDJ00, COALESCE(NULLIF(l.ZHL000, 0), 1) AS zhl, l.ZMSL00,
               COALESCE(l.ZMJLSL,
                        CASE WHEN count(*) OVER (PARTITION BY l.YPNM00) = 1 THEN k.JLKCSL END,
                        round(COALESCE(l.ZMSL00, 0) * COALESCE(NULLIF(l.ZHL000, 0), 1), 3)) AS book,
               row_number() OVER (PARTITION BY l.YPNM00 ORDER BY l.PDDJ00, l.GJJ000, l.ctid) AS nr
          FROM YK_YPPDMX l
          LEFT JOIN YK_YPKCXX k ON k.YKBMBH = v_store AND k.YPNM00 = l.YPNM00
         WHERE l.YPPDPC = p_yppdpc
    ),
    typed AS (
        SELECT t.YPNM00, round(t.SJSL00 * t.ZHL000, 3) AS base,
               (SELECT x.nr FROM line x
                 WHERE x.YPNM00 = t.YPNM00
                 ORDER BY abs(COALESCE(x.PDDJ00, 0) / x.zhl - COALESCE(t.PDDJ00, 0) / t.ZHL000), x.nr
                 LIMIT 1) AS nr
          FROM YK_YPPDMX_TEMP t WHERE t.YPPDPC = p_yppdpc AND t.SJSL00 IS NOT NULL
    ),
    counted AS (
        SELECT l.id, CASE WHEN s.base IS NULL THEN NULL
                          WHEN s.base = l.book THEN COALESCE(l.ZMSL00, 0)
                          ELSE round(s.base / l.zhl, 3) END AS qty
          FROM line l
          LEFT JOIN (SELECT y.YPNM00, y.nr, sum(y.base) AS base FROM typed y GROUP BY y.YPNM00, y.nr) s
            ON s.YPNM00 = l.YPNM00 AND s.nr = l.nr
    )
    UPDATE YK_YPPDMX m
       SET SJSL00 = c.qty, YKSL00 = c.qty - COALESCE(m.ZMSL00, 0)
      FROM counted c
     WHERE m.ctid = c.id;
END;
$$;
