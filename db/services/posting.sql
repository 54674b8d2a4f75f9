-- Stock and ledger postings of the drug store.
--
-- The database, not the program, moves stock.  Everything here runs inside
-- the caller's transaction: a failure raises and the caller's statement (or
-- savepoint) leaves nothing behind.
--
-- Units.  A receipt line is a stock batch (YK_YPRKMX.YPRKPC).  PCKCSL holds
-- its remaining stock in base units.  A movement of Q line units with the
-- factor Z moves ROUND(Q * Z, 3) base units, and the ledger row keeps Q and
-- Z, so the ledger rows of a batch add up to its PCKCSL exactly.  The store
-- stock YK_YPKCXX.KCSL00 is in stock units: it is recomputed from the base
-- units of the drug's batches in the store at every posting (never added up
-- in stock units, which would drift by rounding), so
--     KCSL00 = ROUND(sum of the drug's ledger movements in base units / K2J000, 3).
-- YK_CHECK_STOCK_LEDGER() lists every batch and every store row for which
-- this does not hold.
--
-- What posts:
--   * a receipt head YK_YPRKD0 leaving state "0" (confirmation, provisional
--     confirmation, return to store, reversal note): every line of the note;
--   * a row inserted into YK_YPCKMX (one issued batch of an issue document):
--     that batch.  Procedures that issue stock insert YK_YPCKMX rows and must
--     not move stock themselves.
-- Lock order, the same everywhere so that two postings cannot deadlock:
-- the store department row (shared), the stock rows YK_YPKCXX by drug, the
-- batches YK_YPRKMX by key.
--
-- Functions carry their own search_path so that the Oracle-compatibility
-- functions on the callers' path cannot take over built-ins.

-- Small helpers ---------------------------------------------------------------

CREATE OR REPLACE FUNCTION YK_DB_DATE() RETURNS text
LANGUAGE sql STABLE SET search_path = pg_catalog, public
AS $$ SELECT to_char(LOCALTIMESTAMP, 'YYYYMMDD') $$;

CREATE OR REPLACE FUNCTION YK_DB_TIME() RETURNS text
LANGUAGE sql STABLE SET search_path = pg_catalog, public
AS $$ SELECT to_char(LOCALTIMESTAMP, 'HH24:MI:SS') $$;

-- A system parameter of XT_XTCS00 by name (as the client's session copies
-- read it: the first non-blank value of that name), trimmed; p_default when
-- there is none.
CREATE OR REPLACE FUNCTION YK_PARAM(p_name text, p_default text) RETURNS text
LANGUAGE sql STABLE SET search_path = pg_catalog, public
AS $$
    SELECT COALESCE(
        (SELECT btrim(VALUE0) FROM XT_XTCS00
          WHERE NAME00 = p_name AND btrim(COALESCE(VALUE0, '')) <> ''
          LIMIT 1),
        p_default)
$$;

-- Purchase unit price of a receipt line from its invoice price and discount
-- rate: with the discount counted into the purchase price (YK_ZRJRCJ "Y")
-- the amount is price x rate x quantity, otherwise price x quantity.
CREATE OR REPLACE FUNCTION YK_LINE_PURCHASE_PRICE(p_fpgjdj numeric, p_kl numeric) RETURNS numeric
LANGUAGE sql STABLE SET search_path = pg_catalog, public
AS $$
    SELECT CASE WHEN YK_PARAM('YK_ZRJRCJ', 'N') = 'Y'
                THEN round(p_fpgjdj * COALESCE(p_kl, 1), 4)
                ELSE p_fpgjdj END
$$;

-- The store lock, read in the posting transaction.  FOR SHARE keeps a
-- stock-take or price change from setting the lock until this posting has
-- committed; one that has set it already is seen here and refuses.
CREATE OR REPLACE FUNCTION YK_CHECK_STORE_LOCK(p_store integer) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    v_flag text;
BEGIN
    SELECT btrim(COALESCE(FYBZ00, '0')) INTO v_flag
      FROM BM_BMBM00 WHERE BMBH00 = p_store FOR SHARE;
    IF v_flag = '3' THEN
        RAISE EXCEPTION '药库正在盘点状态,不能进行任何出入库操作.';
    ELSIF v_flag = '5' THEN
        RAISE EXCEPTION '药库正在调价状态,不能进行任何出入库操作.';
    END IF;
END;
$$;

-- Creates the missing store rows of the drugs (a drug posted into a store
-- becomes attached to it) and locks all of them in drug order.
CREATE OR REPLACE FUNCTION YK_LOCK_STOCK_ROWS(p_store integer, p_drugs integer[]) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    v_missing integer;
BEGIN
    SELECT min(x) INTO v_missing
      FROM unnest(p_drugs) AS x
     WHERE NOT EXISTS (SELECT 1 FROM BM_YD0000 d WHERE d.YPNM00 = x);
    IF v_missing IS NOT NULL THEN
        RAISE EXCEPTION '药品%不在药品目录中,不能记账.', v_missing;
    END IF;
    INSERT INTO YK_YPKCXX (YKBMBH, YPNM00, LSJ000, PFJ000, GJJ000, PDXH00)
    SELECT p_store, d.YPNM00, d.LSJ000, d.PFJ000, d.GJJ000, d.PDXH00
      FROM BM_YD0000 d
     WHERE d.YPNM00 = ANY (p_drugs)
       AND NOT EXISTS (SELECT 1 FROM YK_YPKCXX k WHERE k.YKBMBH = p_store AND k.YPNM00 = d.YPNM00)
     ORDER BY d.YPNM00
    ON CONFLICT (YKBMBH, YPNM00) DO NOTHING;
    PERFORM 1 FROM YK_YPKCXX
      WHERE YKBMBH = p_store AND YPNM00 = ANY (p_drugs)
      ORDER BY YPNM00 FOR UPDATE;
END;
$$;

-- Remaining stock, in base units, of a drug's batches in a store.
CREATE OR REPLACE FUNCTION YK_BATCH_STOCK(p_store integer, p_drug integer) RETURNS numeric
LANGUAGE sql STABLE SET search_path = pg_catalog, public
AS $$
    SELECT COALESCE(sum(m.PCKCSL), 0)
      FROM YK_YPRKMX m
      JOIN YK_YPRKD0 h ON h.RKDH00 = m.RKDH00
     WHERE m.YPNM00 = p_drug AND m.PCKCSL <> 0 AND m.CXRKPC IS NULL
       AND h.YKBMBH = p_store AND h.RKZT00 <> '0'
$$;

-- Brings the (locked) store row up to date after its batches moved: the
-- quantity from the batches, the amounts by the given changes.  Returns the
-- balance after the movement for the ledger row.
CREATE OR REPLACE FUNCTION YK_STOCK_APPLY(p_store integer, p_drug integer,
                                          p_retail numeric, p_purchase numeric,
                                          OUT o_base numeric, OUT o_kcje numeric, OUT o_kcgjje numeric)
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    v_k2j numeric;
BEGIN
    o_base := YK_BATCH_STOCK(p_store, p_drug);
    SELECT COALESCE(NULLIF(K2J000, 0), 1) INTO v_k2j FROM BM_YD0000 WHERE YPNM00 = p_drug;
    UPDATE YK_YPKCXX
       SET KCSL00 = round(o_base / COALESCE(v_k2j, 1), 3),
           KCJE00 = KCJE00 + COALESCE(p_retail, 0),
           KCGJJE = KCGJJE + COALESCE(p_purchase, 0)
     WHERE YKBMBH = p_store AND YPNM00 = p_drug
    RETURNING KCJE00, KCGJJE INTO o_kcje, o_kcgjje;
    IF NOT FOUND THEN
        RAISE EXCEPTION '药库%没有药品%的库存记录.', p_store, p_drug;
    END IF;
END;
$$;

-- Name of a document's counterpart: a department, else a supplier.
CREATE OR REPLACE FUNCTION YK_COUNTERPART_NAME(p_code integer, p_department_first boolean) RETURNS text
LANGUAGE sql STABLE SET search_path = pg_catalog, public
AS $$
    SELECT CASE WHEN p_department_first
                THEN COALESCE((SELECT BMMC00 FROM BM_BMBM00 WHERE BMBH00 = p_code),
                              (SELECT GHDWMC FROM BM_YPGHDW WHERE GHDWNM = p_code))
                ELSE COALESCE((SELECT GHDWMC FROM BM_YPGHDW WHERE GHDWNM = p_code),
                              (SELECT BMMC00 FROM BM_BMBM00 WHERE BMBH00 = p_code))
           END
$$;

-- Receipt posting -----------------------------------------------------------

-- The lines of a plain receipt (every line a new batch of a non-negative
-- quantity and a positive factor), posted with the same rows the per-line
-- loop of YK_POST_RECEIPT writes: the lines are taken in key order and each
-- ledger row carries the store balance after its own line, so several lines
-- of one drug show the running balance line by line.  The batches and store
-- rows are locked by the caller.
CREATE OR REPLACE FUNCTION YK_POST_RECEIPT_PLAIN(h YK_YPRKD0, p_jzrq text, p_jzsj text,
                                                 p_type_name text, p_summary text) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    v_audited boolean := COALESCE(h.SFSH00, 'N') = 'Y';
    v_discount_in_price boolean := YK_PARAM('YK_ZRJRCJ', 'N') = 'Y';
BEGIN
    WITH line AS (
        SELECT m.YPRKPC, m.YPNM00, m.YPMC00, m.YPGG00, m.SCPH00, m.YPSXRQ, m.PZWH00, m.ZBQNM0, m.RKDW00,
               m.LSDJ00, m.GJJE00, COALESCE(m.ZHL000, 1) AS zhl, COALESCE(m.RKSL00, 0) AS qty,
               COALESCE(m.PCKCSL, 0) AS old_base,
               round(COALESCE(m.RKSL00, 0) * COALESCE(m.ZHL000, 1), 3) AS new_base,
               COALESCE(m.GJDJ00,
                        CASE WHEN v_discount_in_price THEN round(m.FPGJDJ * COALESCE(m.KL0000, 1), 4)
                             ELSE m.FPGJDJ END,
                        0) AS gjdj
          FROM YK_YPRKMX m
         WHERE m.RKDH00 = h.RKDH00
    ),
    priced AS (
        SELECT l.*, COALESCE(l.GJJE00, round(l.qty * l.gjdj, 2)) AS gjje,
               round(l.qty * COALESCE(l.LSDJ00, 0), 2) AS slje
          FROM line l
    ),
    -- what the drug's batches in the store held before this posting (the
    -- note's own lines at their stock before posting)
    before AS (
        SELECT x.YPNM00,
               (SELECT COALESCE(sum(b.PCKCSL), 0)
                  FROM YK_YPRKMX b
                  JOIN YK_YPRKD0 bh ON bh.RKDH00 = b.RKDH00
                 WHERE b.YPNM00 = x.YPNM00 AND b.PCKCSL <> 0 AND b.CXRKPC IS NULL
                   AND bh.YKBMBH = h.YKBMBH AND bh.RKZT00 <> '0') AS base
          FROM (SELECT DISTINCT YPNM00 FROM line) x
    ),
    running AS (
        SELECT p.*,
               s.base + sum(p.new_base - p.old_base) OVER w AS base,
               k.KCJE00 + sum(p.slje) OVER w AS kcje,
               k.KCGJJE + sum(p.gjje) OVER w AS kcgjje,
               row_number() OVER (PARTITION BY p.YPNM00 ORDER BY p.YPRKPC DESC) AS from_last
          FROM priced p
          JOIN before s ON s.YPNM00 = p.YPNM00
          JOIN YK_YPKCXX k ON k.YKBMBH = h.YKBMBH AND k.YPNM00 = p.YPNM00
        WINDOW w AS (PARTITION BY p.YPNM00 ORDER BY p.YPRKPC ROWS UNBOUNDED PRECEDING)
    ),
    batches AS (
        UPDATE YK_YPRKMX m SET GJDJ00 = p.gjdj, PCKCSL = p.new_base
          FROM priced p
         WHERE m.YPRKPC = p.YPRKPC
    ),
    stock AS (
        UPDATE YK_YPKCXX k
           SET KCSL00 = round(r.base / COALESCE(NULLIF(d.K2J000, 0), 1), 3),
               KCJE00 = r.kcje,
               KCGJJE = r.kcgjje
          FROM running r
          LEFT JOIN BM_YD0000 d ON d.YPNM00 = r.YPNM00
         WHERE r.from_last = 1 AND k.YKBMBH = h.YKBMBH AND k.YPNM00 = r.YPNM00
    )
    -- nextval in the output list is evaluated after the sort, so the serials
    -- follow the line order as the loop's do
    INSERT INTO YK_YPMXZ0 (
        MXZLSH, YKBMBH, YPNM00, YPMC00, YPGG00, JZRQ00, JZSJ00, JZXZ00, DJH000,
        RCLXBH, RCLXMC, CRBMBH, YPRKPC, SCPH00, YPSXRQ, PZWH00, ZBQNM0, JZDW00, ZHL000,
        SLSL00, SLDJ00, SLJE00, GJSLJE, FCSL00, FCDJ00, FCJE00, GJFCJE, GJDJ00,
        JCSL00, JCDJ00, JCJE00, JCGJDJ, JCGJJE, ZYJCSL, ZYJCJE, ZYGJJE,
        ZY0000, SFSH00, SHRQ00, SHSJ00, SFJZ00)
    SELECT nextval('SQ_YK_YPMXZ0_MXZLSH'), h.YKBMBH, r.YPNM00, r.YPMC00, r.YPGG00, p_jzrq, p_jzsj, 'R', h.RKDH00,
           h.RKLXBH, p_type_name, h.GHDWNM, r.YPRKPC, r.SCPH00, r.YPSXRQ, r.PZWH00, r.ZBQNM0, r.RKDW00, r.zhl,
           r.qty, COALESCE(r.LSDJ00, 0), r.slje, r.gjje, 0, 0, 0, 0, r.gjdj,
           r.balance, CASE WHEN r.balance <> 0 THEN round(r.kcje / r.balance, 4) ELSE 0 END, r.kcje,
           CASE WHEN r.balance <> 0 THEN round(r.kcgjje / r.balance, 4) ELSE 0 END, r.kcgjje,
           r.balance, r.kcje, r.kcgjje,
           p_summary, CASE WHEN v_audited THEN 'Y' ELSE 'N' END,
           CASE WHEN v_audited THEN COALESCE(h.SHRQ00, p_jzrq) END,
           CASE WHEN v_audited THEN COALESCE(h.SHSJ00, p_jzsj) END, 'N'
      FROM (SELECT running.*, round(running.base / running.zhl, 3) AS balance FROM running) r
     ORDER BY r.YPRKPC;
END;
$$;


-- Posts every line of a receipt note that has just left state "0".
--   ordinary line:   the line becomes a batch holding ROUND(RKSL00 x ZHL000, 3);
--   reversal line (CXRKPC set, negative quantity): its stock leaves the
--                    reversed batch; the line itself holds nothing;
--   type "10" (offsetting receipt): amounts only, no quantity, no batch stock.
-- One ledger row "R" per line, audited at once when the head is.
CREATE OR REPLACE FUNCTION YK_POST_RECEIPT(h YK_YPRKD0) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    r            YK_YPRKMX%ROWTYPE;
    v_jzrq       text := COALESCE(h.QRRQ00, YK_DB_DATE());
    v_jzsj       text := COALESCE(h.QRSJ00, YK_DB_TIME());
    v_audited    boolean := COALESCE(h.SFSH00, 'N') = 'Y';
    v_amounts    boolean := h.RKLXBH = '10';
    v_type_name  text;
    v_summary    text;
    v_zhl        numeric;
    v_qty        numeric;
    v_ledger_qty numeric;
    v_base       numeric;
    v_gjdj       numeric;
    v_gjje       numeric;
    v_slje       numeric;
    v_batch      bigint;
    v_src        record;
    v_bal        record;
    v_balance    numeric;
BEGIN
    IF EXISTS (SELECT 1 FROM YK_YPMXZ0 WHERE DJH000 = h.RKDH00 AND JZXZ00 = 'R') THEN
        RAISE EXCEPTION '入库单%已经记账,不能重复记账.', h.RKDH00;
    END IF;
    SELECT RKLXMC INTO v_type_name FROM BM_YKRKLX WHERE RKLXBH = h.RKLXBH;
    v_summary := concat_ws(' ', v_type_name, YK_COUNTERPART_NAME(h.GHDWNM, h.RKLXBH = '06'));

    PERFORM YK_LOCK_STOCK_ROWS(h.YKBMBH,
        ARRAY(SELECT DISTINCT YPNM00 FROM YK_YPRKMX WHERE RKDH00 = h.RKDH00));
    -- the note's own lines, then the batches its reversal lines take from, in key order
    -- (a UNION, not an OR, so both halves use their indexes)
    PERFORM 1 FROM YK_YPRKMX
      WHERE YPRKPC IN (SELECT YPRKPC FROM YK_YPRKMX WHERE RKDH00 = h.RKDH00
                       UNION
                       SELECT CXRKPC FROM YK_YPRKMX WHERE RKDH00 = h.RKDH00 AND CXRKPC IS NOT NULL)
      ORDER BY YPRKPC FOR UPDATE;

    -- A plain receipt (no reversal line, not "10") posts in three statements
    -- instead of a loop over its lines; a note with a line the loop would
    -- refuse goes through the loop, which refuses it line by line.
    IF NOT v_amounts AND NOT EXISTS (
           SELECT 1 FROM YK_YPRKMX
            WHERE RKDH00 = h.RKDH00
              AND (CXRKPC IS NOT NULL OR COALESCE(ZHL000, 1) <= 0 OR COALESCE(RKSL00, 0) < 0)) THEN
        PERFORM YK_POST_RECEIPT_PLAIN(h, v_jzrq, v_jzsj, v_type_name, v_summary);
        RETURN;
    END IF;

    FOR r IN SELECT * FROM YK_YPRKMX WHERE RKDH00 = h.RKDH00 ORDER BY YPRKPC LOOP
        v_zhl := COALESCE(r.ZHL000, 1);
        IF v_zhl <= 0 THEN
            RAISE EXCEPTION '药品"%"的换算率必须大于0.', r.YPMC00;
        END IF;
        v_qty  := COALESCE(r.RKSL00, 0);
        v_gjdj := COALESCE(r.GJDJ00, YK_LINE_PURCHASE_PRICE(r.FPGJDJ, r.KL0000), 0);
        v_gjje := COALESCE(r.GJJE00, round(v_qty * v_gjdj, 2));
        v_slje := round(v_qty * COALESCE(r.LSDJ00, 0), 2);
        v_batch := r.YPRKPC;

        IF v_amounts THEN
            v_ledger_qty := 0;
            UPDATE YK_YPRKMX SET GJDJ00 = v_gjdj, PCKCSL = 0 WHERE YPRKPC = r.YPRKPC;
        ELSIF r.CXRKPC IS NOT NULL THEN
            v_ledger_qty := v_qty;
            v_base := round(v_qty * v_zhl, 3);
            IF v_base > 0 THEN
                RAISE EXCEPTION '冲销明细"%"的数量必须为负.', r.YPMC00;
            END IF;
            SELECT m.PCKCSL, m.YPNM00, h0.YKBMBH, h0.RKZT00 INTO v_src
              FROM YK_YPRKMX m JOIN YK_YPRKD0 h0 ON h0.RKDH00 = m.RKDH00
             WHERE m.YPRKPC = r.CXRKPC AND m.CXRKPC IS NULL;
            IF NOT FOUND OR v_src.YKBMBH IS DISTINCT FROM h.YKBMBH OR v_src.YPNM00 IS DISTINCT FROM r.YPNM00
               OR v_src.RKZT00 = '0' THEN
                RAISE EXCEPTION '冲销明细"%"对应的入库批次%不存在或未确认.', r.YPMC00, r.CXRKPC;
            END IF;
            IF v_src.PCKCSL + v_base < 0 THEN
                RAISE EXCEPTION '药品"%"批次%的库存不足,不能冲销.', r.YPMC00, r.CXRKPC;
            END IF;
            UPDATE YK_YPRKMX SET PCKCSL = PCKCSL + v_base WHERE YPRKPC = r.CXRKPC;
            UPDATE YK_YPRKMX SET GJDJ00 = v_gjdj, PCKCSL = 0 WHERE YPRKPC = r.YPRKPC;
            v_batch := r.CXRKPC;
        ELSE
            IF v_qty < 0 THEN
                RAISE EXCEPTION '药品"%"的入库数量不能为负.', r.YPMC00;
            END IF;
            v_ledger_qty := v_qty;
            UPDATE YK_YPRKMX SET GJDJ00 = v_gjdj, PCKCSL = round(v_qty * v_zhl, 3)
             WHERE YPRKPC = r.YPRKPC;
        END IF;

        SELECT * INTO v_bal FROM YK_STOCK_APPLY(h.YKBMBH, r.YPNM00, v_slje, v_gjje);
        v_balance := round(v_bal.o_base / v_zhl, 3);
        INSERT INTO YK_YPMXZ0 (
            MXZLSH, YKBMBH, YPNM00, YPMC00, YPGG00, JZRQ00, JZSJ00, JZXZ00, DJH000,
            RCLXBH, RCLXMC, CRBMBH, YPRKPC, SCPH00, YPSXRQ, PZWH00, ZBQNM0, JZDW00, ZHL000,
            SLSL00, SLDJ00, SLJE00, GJSLJE, FCSL00, FCDJ00, FCJE00, GJFCJE, GJDJ00,
            JCSL00, JCDJ00, JCJE00, JCGJDJ, JCGJJE, ZYJCSL, ZYJCJE, ZYGJJE,
            ZY0000, SFSH00, SHRQ00, SHSJ00, SFJZ00)
        VALUES (
            nextval('SQ_YK_YPMXZ0_MXZLSH'), h.YKBMBH, r.YPNM00, r.YPMC00, r.YPGG00, v_jzrq, v_jzsj, 'R', h.RKDH00,
            h.RKLXBH, v_type_name, h.GHDWNM, v_batch, r.SCPH00, r.YPSXRQ, r.PZWH00, r.ZBQNM0, r.RKDW00, v_zhl,
            v_ledger_qty, COALESCE(r.LSDJ00, 0), v_slje, v_gjje, 0, 0, 0, 0, v_gjdj,
            v_balance, CASE WHEN v_balance <> 0 THEN round(v_bal.o_kcje / v_balance, 4) ELSE 0 END, v_bal.o_kcje,
            CASE WHEN v_balance <> 0 THEN round(v_bal.o_kcgjje / v_balance, 4) ELSE 0 END, v_bal.o_kcgjje,
            v_balance, v_bal.o_kcje, v_bal.o_kcgjje,
            v_summary, CASE WHEN v_audited THEN 'Y' ELSE 'N' END,
            CASE WHEN v_audited THEN COALESCE(h.SHRQ00, v_jzrq) END,
            CASE WHEN v_audited THEN COALESCE(h.SHSJ00, v_jzsj) END, 'N');
    END LOOP;
END;
$$;

-- Issue posting -------------------------------------------------------------

-- One issued batch (a YK_YPCKMX row): the batch and the store stock go down,
-- a ledger row "C" is written, and a receiving pharmacy's stock goes up.  A
-- negative quantity puts stock back into the batch.
CREATE OR REPLACE FUNCTION YK_POST_ISSUED_BATCH() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    h          record;
    b          record;
    v_zhl      numeric := COALESCE(NEW.ZHL000, 1);
    v_qty      numeric := COALESCE(NEW.CKSL00, 0);
    v_base     numeric;
    v_fcje     numeric;
    v_gjfcje   numeric;
    v_bal      record;
    v_balance  numeric;
    v_kind     text;
    v_dest     text;
BEGIN
    SELECT YKBMBH, CKLXBH, CKQXBH, QRRQ00, QRSJ00 INTO h FROM YK_YPQLD0 WHERE YPQLDH = NEW.YPQLDH;
    IF NOT FOUND THEN
        RAISE EXCEPTION '出库单%不存在.', NEW.YPQLDH;
    END IF;
    IF v_zhl <= 0 THEN
        RAISE EXCEPTION '药品"%"的换算率必须大于0.', NEW.YPMC00;
    END IF;
    v_base := round(v_qty * v_zhl, 3);

    PERFORM YK_LOCK_STOCK_ROWS(h.YKBMBH, ARRAY[NEW.YPNM00]);
    SELECT m.YPRKPC, m.YPNM00, m.PCKCSL, m.SCPH00, m.YPSXRQ, m.PZWH00, m.ZBQNM0, m.YPMC00,
           d.YKBMBH, d.RKZT00
      INTO b
      FROM YK_YPRKMX m JOIN YK_YPRKD0 d ON d.RKDH00 = m.RKDH00
     WHERE m.YPRKPC = NEW.YPRKPC AND m.CXRKPC IS NULL
       FOR UPDATE OF m;
    IF NOT FOUND OR b.RKZT00 = '0' OR b.YKBMBH IS DISTINCT FROM h.YKBMBH OR b.YPNM00 IS DISTINCT FROM NEW.YPNM00 THEN
        RAISE EXCEPTION '药品"%"的出库批次%不是本药库已确认的入库批次.', NEW.YPMC00, NEW.YPRKPC;
    END IF;
    IF v_base > b.PCKCSL THEN
        RAISE EXCEPTION '药品"%"批号%的批次库存不足: 现有%,本次出库%(%).',
            NEW.YPMC00, COALESCE(b.SCPH00, ''), trunc(b.PCKCSL / v_zhl, 3), v_qty, COALESCE(NEW.CKDW00, '');
    END IF;
    UPDATE YK_YPRKMX SET PCKCSL = PCKCSL - v_base WHERE YPRKPC = NEW.YPRKPC;

    v_fcje := round(v_qty * COALESCE(NEW.LSDJ00, 0), 2);
    v_gjfcje := round(v_qty * COALESCE(NEW.GJDJ00, 0), 2);
    SELECT * INTO v_bal FROM YK_STOCK_APPLY(h.YKBMBH, NEW.YPNM00, -v_fcje, -v_gjfcje);
    v_balance := round(v_bal.o_base / v_zhl, 3);
    SELECT CKLXMC INTO v_kind FROM BM_YKCKLX WHERE CKLXBH = h.CKLXBH;
    v_dest := YK_COUNTERPART_NAME(h.CKQXBH, h.CKLXBH IS DISTINCT FROM '09');

    INSERT INTO YK_YPMXZ0 (
        MXZLSH, YKBMBH, YPNM00, YPMC00, YPGG00, JZRQ00, JZSJ00, JZXZ00, DJH000,
        RCLXBH, RCLXMC, CRBMBH, YPRKPC, YPCKPC, SCPH00, YPSXRQ, PZWH00, ZBQNM0, JZDW00, ZHL000,
        SLSL00, SLDJ00, SLJE00, GJSLJE, FCSL00, FCDJ00, FCJE00, GJFCJE, GJDJ00,
        JCSL00, JCDJ00, JCJE00, JCGJDJ, JCGJJE, ZYJCSL, ZYJCJE, ZYGJJE,
        ZY0000, SFSH00, SFJZ00)
    VALUES (
        nextval('SQ_YK_YPMXZ0_MXZLSH'), h.YKBMBH, NEW.YPNM00, COALESCE(NEW.YPMC00, b.YPMC00), NEW.YPGG00,
        COALESCE(h.QRRQ00, YK_DB_DATE()), COALESCE(h.QRSJ00, YK_DB_TIME()), 'C', NEW.YPQLDH,
        h.CKLXBH, v_kind, h.CKQXBH, NEW.YPRKPC, NEW.YPCKPC, b.SCPH00, b.YPSXRQ, b.PZWH00, b.ZBQNM0,
        NEW.CKDW00, v_zhl,
        0, 0, 0, 0, v_qty, COALESCE(NEW.LSDJ00, 0), v_fcje, v_gjfcje, NEW.GJDJ00,
        v_balance, CASE WHEN v_balance <> 0 THEN round(v_bal.o_kcje / v_balance, 4) ELSE 0 END, v_bal.o_kcje,
        CASE WHEN v_balance <> 0 THEN round(v_bal.o_kcgjje / v_balance, 4) ELSE 0 END, v_bal.o_kcgjje,
        v_balance, v_bal.o_kcje, v_bal.o_kcgjje,
        concat_ws(' ', v_kind, v_dest), 'N', 'N');

    -- a pharmacy keeps its own stock in base units
    IF EXISTS (SELECT 1 FROM BM_BMBM00 WHERE BMBH00 = h.CKQXBH AND BMXZ00 IN ('2', '3'))
       AND h.CKLXBH IS DISTINCT FROM '09' THEN
        INSERT INTO YF_YPKCXX AS y (YFBMBH, YPNM00, KCDW00, SJKCSL, YKKCSL, LSDJ00, PDXH00, ZTBZ00)
        SELECT h.CKQXBH, d.YPNM00, d.KCDW00, v_base, 0, d.LSJ000, d.PDXH00, '0'
          FROM BM_YD0000 d WHERE d.YPNM00 = NEW.YPNM00
        ON CONFLICT (YFBMBH, YPNM00) DO UPDATE SET SJKCSL = COALESCE(y.SJKCSL, 0) + EXCLUDED.SJKCSL;
    END IF;
    RETURN NULL;
END;
$$;

-- Guards and derived columns ------------------------------------------------

-- A receipt note is saved entered and is posted by changing its state.
CREATE OR REPLACE FUNCTION YK_RECEIPT_HEAD_NEW() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
BEGIN
    NEW.RKZT00 := COALESCE(NEW.RKZT00, '0');
    NEW.SFSH00 := COALESCE(NEW.SFSH00, 'N');
    NEW.CKZT00 := COALESCE(NEW.CKZT00, '0');
    NEW.JHRQ00 := COALESCE(NEW.JHRQ00, YK_DB_DATE());
    NEW.JHSJ00 := COALESCE(NEW.JHSJ00, YK_DB_TIME());
    IF NEW.RKZT00 <> '0' THEN
        -- its lines would arrive after the head and never be posted
        RAISE EXCEPTION '入库单%必须先以录入状态保存,确认时再改变状态.', NEW.RKDH00;
    END IF;
    RETURN NEW;
END;
$$;

-- A posted note keeps its store, number and kind of posting and never returns
-- to "0" (that would post it twice); leaving "0" reads the store lock.
CREATE OR REPLACE FUNCTION YK_RECEIPT_HEAD_GUARD() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    v_was_posted boolean := COALESCE(OLD.RKZT00, '0') <> '0';
BEGIN
    IF TG_OP = 'DELETE' THEN
        IF v_was_posted THEN
            RAISE EXCEPTION '入库单%已确认,不能删除.', OLD.RKDH00;
        END IF;
        RETURN OLD;
    END IF;
    IF v_was_posted THEN
        IF COALESCE(NEW.RKZT00, '0') = '0' THEN
            RAISE EXCEPTION '入库单%已确认,不能改回录入状态.', OLD.RKDH00;
        END IF;
        IF NEW.RKDH00 IS DISTINCT FROM OLD.RKDH00 OR NEW.YKBMBH IS DISTINCT FROM OLD.YKBMBH
           OR ((NEW.RKLXBH = '10') IS DISTINCT FROM (OLD.RKLXBH = '10')) THEN
            RAISE EXCEPTION '入库单%已确认,不能修改单号、药库或冲账类型.', OLD.RKDH00;
        END IF;
    ELSIF COALESCE(NEW.RKZT00, '0') <> '0' THEN
        PERFORM YK_CHECK_STORE_LOCK(NEW.YKBMBH);
    END IF;
    RETURN NEW;
END;
$$;

CREATE OR REPLACE FUNCTION YK_RECEIPT_HEAD_POST() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
BEGIN
    PERFORM YK_POST_RECEIPT(NEW);
    RETURN NULL;
END;
$$;

-- A note audited after its posting: its receipt ledger rows become audited
-- with the head's audit stamps (the audit screens then find them done).
CREATE OR REPLACE FUNCTION YK_RECEIPT_HEAD_AUDIT() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
BEGIN
    UPDATE YK_YPMXZ0
       SET SFSH00 = 'Y',
           SHRQ00 = COALESCE(NEW.SHRQ00, YK_DB_DATE()),
           SHSJ00 = COALESCE(NEW.SHSJ00, YK_DB_TIME())
     WHERE DJH000 = NEW.RKDH00 AND JZXZ00 = 'R' AND SFSH00 = 'N'
       AND CRBMBH IS DISTINCT FROM 77777;
    RETURN NULL;
END;
$$;

-- Lines: the purchase unit price follows the invoice price; the lines of a
-- posted note keep what was posted (drug, quantity, factor, reversal link).
CREATE OR REPLACE FUNCTION YK_RECEIPT_LINE_GUARD() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    v_note  text := CASE WHEN TG_OP = 'INSERT' THEN NEW.RKDH00 ELSE OLD.RKDH00 END;
    v_state text;
BEGIN
    -- An update that neither touches what is guarded nor reprices the line
    -- (the posting itself, the retail price stamp) needs no look at the head.
    IF TG_OP = 'UPDATE'
       AND NEW.RKDH00 IS NOT DISTINCT FROM OLD.RKDH00 AND NEW.YPNM00 IS NOT DISTINCT FROM OLD.YPNM00
       AND NEW.RKSL00 IS NOT DISTINCT FROM OLD.RKSL00 AND NEW.ZHL000 IS NOT DISTINCT FROM OLD.ZHL000
       AND NEW.CXRKPC IS NOT DISTINCT FROM OLD.CXRKPC
       AND NOT (NEW.GJDJ00 IS NOT DISTINCT FROM OLD.GJDJ00
                AND (NEW.GJDJ00 IS NULL OR NEW.FPGJDJ IS DISTINCT FROM OLD.FPGJDJ
                     OR NEW.KL0000 IS DISTINCT FROM OLD.KL0000)) THEN
        RETURN NEW;
    END IF;
    SELECT RKZT00 INTO v_state FROM YK_YPRKD0 WHERE RKDH00 = v_note;
    IF COALESCE(v_state, '0') <> '0' THEN
        IF TG_OP = 'INSERT' THEN
            RAISE EXCEPTION '入库单%已确认,不能增加明细.', v_note;
        ELSIF TG_OP = 'DELETE' THEN
            RAISE EXCEPTION '入库单%已确认,不能删除明细.', v_note;
        ELSIF NEW.RKDH00 IS DISTINCT FROM OLD.RKDH00 OR NEW.YPNM00 IS DISTINCT FROM OLD.YPNM00
              OR NEW.RKSL00 IS DISTINCT FROM OLD.RKSL00 OR NEW.ZHL000 IS DISTINCT FROM OLD.ZHL000
              OR NEW.CXRKPC IS DISTINCT FROM OLD.CXRKPC THEN
            RAISE EXCEPTION '入库单%已确认,不能修改药品、数量或换算率.', v_note;
        END IF;
    END IF;
    IF TG_OP = 'DELETE' THEN
        RETURN OLD;
    END IF;
    IF TG_OP = 'INSERT' THEN
        IF NEW.GJDJ00 IS NULL THEN
            NEW.GJDJ00 := YK_LINE_PURCHASE_PRICE(NEW.FPGJDJ, NEW.KL0000);
        END IF;
    ELSIF NEW.GJDJ00 IS NOT DISTINCT FROM OLD.GJDJ00
          AND (NEW.GJDJ00 IS NULL OR NEW.FPGJDJ IS DISTINCT FROM OLD.FPGJDJ
               OR NEW.KL0000 IS DISTINCT FROM OLD.KL0000) THEN
        NEW.GJDJ00 := COALESCE(YK_LINE_PURCHASE_PRICE(NEW.FPGJDJ, NEW.KL0000), NEW.GJDJ00);
    END IF;
    RETURN NEW;
END;
$$;

-- A batch choice never takes less than nothing nor more than the batch holds.
CREATE OR REPLACE FUNCTION YK_BATCH_CHOICE_GUARD() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
BEGIN
    IF COALESCE(NEW.PCLYSL, 0) < 0 THEN
        RAISE EXCEPTION '领用数量不能为负!';
    END IF;
    IF COALESCE(NEW.PCLYSL, 0) > COALESCE(NEW.PCKCSL, 0) THEN
        RAISE EXCEPTION '领用数量不能超过现有库存!';
    END IF;
    RETURN NEW;
END;
$$;

-- Issued batches are posted history: their quantities and batch stay.
CREATE OR REPLACE FUNCTION YK_ISSUED_BATCH_GUARD() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
BEGIN
    IF TG_OP = 'DELETE' THEN
        RAISE EXCEPTION '出库单%的出库批次已记账,不能删除.', OLD.YPQLDH;
    END IF;
    IF NEW.YPQLDH IS DISTINCT FROM OLD.YPQLDH OR NEW.YPQLPC IS DISTINCT FROM OLD.YPQLPC
       OR NEW.YPRKPC IS DISTINCT FROM OLD.YPRKPC OR NEW.YPNM00 IS DISTINCT FROM OLD.YPNM00
       OR NEW.CKSL00 IS DISTINCT FROM OLD.CKSL00 OR NEW.ZHL000 IS DISTINCT FROM OLD.ZHL000 THEN
        RAISE EXCEPTION '出库单%的出库批次已记账,不能修改药品、批次或数量.', OLD.YPQLDH;
    END IF;
    RETURN NEW;
END;
$$;

-- An issued document cannot be made open again (it would be issued twice),
-- moved to another store or destination, or deleted.
CREATE OR REPLACE FUNCTION YK_ISSUE_HEAD_GUARD() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    v_issued boolean := OLD.QLZT00 IN ('1', '2')
                        OR EXISTS (SELECT 1 FROM YK_YPCKMX WHERE YPQLDH = OLD.YPQLDH);
BEGIN
    IF NOT v_issued THEN
        RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
    END IF;
    IF TG_OP = 'DELETE' THEN
        RAISE EXCEPTION '出库单%已出库,不能删除.', OLD.YPQLDH;
    END IF;
    IF COALESCE(NEW.QLZT00, '0') IN ('0', '3') THEN
        RAISE EXCEPTION '出库单%已出库,不能改回未确认或退回状态.', OLD.YPQLDH;
    END IF;
    IF NEW.YPQLDH IS DISTINCT FROM OLD.YPQLDH OR NEW.YKBMBH IS DISTINCT FROM OLD.YKBMBH
       OR NEW.CKQXBH IS DISTINCT FROM OLD.CKQXBH THEN
        RAISE EXCEPTION '出库单%已出库,不能修改单号、药库或出库去向.', OLD.YPQLDH;
    END IF;
    RETURN NEW;
END;
$$;

-- A new stock unit factor re-expresses the drug's store stock in the new
-- stock unit; the base quantity stays.
CREATE OR REPLACE FUNCTION YK_DRUG_FACTOR_CHANGE() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
BEGIN
    IF NEW.K2J000 IS DISTINCT FROM OLD.K2J000 AND COALESCE(NEW.K2J000, 0) > 0 AND COALESCE(OLD.K2J000, 0) > 0 THEN
        UPDATE YK_YPKCXX k
           SET KCSL00 = CASE
                   WHEN round(YK_BATCH_STOCK(k.YKBMBH, k.YPNM00) / OLD.K2J000, 3) = k.KCSL00
                   THEN round(YK_BATCH_STOCK(k.YKBMBH, k.YPNM00) / NEW.K2J000, 3)
                   ELSE round(k.KCSL00 * OLD.K2J000 / NEW.K2J000, 3) END
         WHERE k.YPNM00 = NEW.YPNM00 AND k.KCSL00 <> 0;
    END IF;
    RETURN NEW;
END;
$$;

-- The triggers -----------------------------------------------------------------

CREATE OR REPLACE TRIGGER TR_YK_YPRKD0_BFINS
    BEFORE INSERT ON YK_YPRKD0
    FOR EACH ROW EXECUTE FUNCTION YK_RECEIPT_HEAD_NEW();

CREATE OR REPLACE TRIGGER TR_YK_YPRKD0_BFUD
    BEFORE UPDATE OR DELETE ON YK_YPRKD0
    FOR EACH ROW EXECUTE FUNCTION YK_RECEIPT_HEAD_GUARD();

CREATE OR REPLACE TRIGGER TR_YK_YPRKD0_AFPOST
    AFTER UPDATE OF RKZT00 ON YK_YPRKD0
    FOR EACH ROW
    WHEN (COALESCE(OLD.RKZT00, '0') = '0' AND COALESCE(NEW.RKZT00, '0') <> '0')
    EXECUTE FUNCTION YK_RECEIPT_HEAD_POST();

CREATE OR REPLACE TRIGGER TR_YK_YPRKD0_AFSH
    AFTER UPDATE OF SFSH00 ON YK_YPRKD0
    FOR EACH ROW
    WHEN (COALESCE(OLD.RKZT00, '0') <> '0' AND NEW.SFSH00 = 'Y' AND OLD.SFSH00 IS DISTINCT FROM 'Y')
    EXECUTE FUNCTION YK_RECEIPT_HEAD_AUDIT();

CREATE OR REPLACE TRIGGER TR_YK_YPRKMX_BFIUD
    BEFORE INSERT OR UPDATE OR DELETE ON YK_YPRKMX
    FOR EACH ROW EXECUTE FUNCTION YK_RECEIPT_LINE_GUARD();

CREATE OR REPLACE TRIGGER TR_YK_YPQLMX_TEMP_BFIU
    BEFORE INSERT OR UPDATE ON YK_YPQLMX_TEMP
    FOR EACH ROW EXECUTE FUNCTION YK_BATCH_CHOICE_GUARD();

CREATE OR REPLACE TRIGGER TR_YK_YPCKMX_AFINS
    AFTER INSERT ON YK_YPCKMX
    FOR EACH ROW EXECUTE FUNCTION YK_POST_ISSUED_BATCH();

CREATE OR REPLACE TRIGGER TR_YK_YPCKMX_BFUD
    BEFORE UPDATE OR DELETE ON YK_YPCKMX
    FOR EACH ROW EXECUTE FUNCTION YK_ISSUED_BATCH_GUARD();

CREATE OR REPLACE TRIGGER TR_YK_YPQLD0_BFUD
    BEFORE UPDATE OR DELETE ON YK_YPQLD0
    FOR EACH ROW EXECUTE FUNCTION YK_ISSUE_HEAD_GUARD();

CREATE OR REPLACE TRIGGER TR_BM_YD0000_BFUPDDET
    BEFORE UPDATE OF K2J000 ON BM_YD0000
    FOR EACH ROW EXECUTE FUNCTION YK_DRUG_FACTOR_CHANGE();

-- Stock against ledger ----------------------------------------------------------

-- Every batch and every store stock row that differs from the sum of its
-- ledger movements; empty when the books agree.  YPRKPC is the batch for a
-- batch row (stock and ledger in base units) and NULL for a store row (stock
-- and ledger in the drug's stock units).
CREATE OR REPLACE FUNCTION YK_CHECK_STOCK_LEDGER()
RETURNS TABLE (YKBMBH integer, YPNM00 integer, YPRKPC bigint, STOCK numeric, LEDGER numeric)
LANGUAGE sql STABLE SET search_path = pg_catalog, public
AS $$
    WITH moves AS (
        SELECT z.YKBMBH, z.YPNM00, z.YPRKPC,
               round(COALESCE(z.SLSL00, 0) * COALESCE(z.ZHL000, 1), 3)
             - round(COALESCE(z.FCSL00, 0) * COALESCE(z.ZHL000, 1), 3) AS base
          FROM YK_YPMXZ0 z
    ),
    batch_ledger AS (
        SELECT m.YPRKPC, sum(m.base) AS base FROM moves m WHERE m.YPRKPC IS NOT NULL GROUP BY m.YPRKPC
    ),
    batches AS (
        SELECT l.YPRKPC, h.YKBMBH, l.YPNM00,
               CASE WHEN h.RKZT00 <> '0' THEN COALESCE(l.PCKCSL, 0) ELSE 0 END AS stock
          FROM YK_YPRKMX l JOIN YK_YPRKD0 h ON h.RKDH00 = l.RKDH00
         WHERE l.CXRKPC IS NULL
    ),
    drug_ledger AS (
        SELECT m.YKBMBH, m.YPNM00, sum(m.base) AS base FROM moves m GROUP BY m.YKBMBH, m.YPNM00
    ),
    drug_rows AS (
        SELECT COALESCE(k.YKBMBH, g.YKBMBH) AS YKBMBH, COALESCE(k.YPNM00, g.YPNM00) AS YPNM00,
               COALESCE(k.KCSL00, 0) AS stock,
               round(COALESCE(g.base, 0)
                     / COALESCE((SELECT NULLIF(d.K2J000, 0) FROM BM_YD0000 d
                                  WHERE d.YPNM00 = COALESCE(k.YPNM00, g.YPNM00)), 1), 3) AS ledger
          FROM YK_YPKCXX k
          FULL JOIN drug_ledger g ON g.YKBMBH = k.YKBMBH AND g.YPNM00 = k.YPNM00
    )
    SELECT b.YKBMBH, b.YPNM00, COALESCE(b.YPRKPC, bl.YPRKPC), COALESCE(b.stock, 0), COALESCE(bl.base, 0)
      FROM batches b
      FULL JOIN batch_ledger bl ON bl.YPRKPC = b.YPRKPC
     WHERE COALESCE(b.stock, 0) <> COALESCE(bl.base, 0)
    UNION ALL
    SELECT r.YKBMBH, r.YPNM00, NULL::bigint, r.stock, r.ledger
      FROM drug_rows r
     WHERE r.stock <> r.ledger
     ORDER BY 1, 2, 3
$$;
