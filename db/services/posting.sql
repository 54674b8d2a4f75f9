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
-- row YK_YPKCXX keeps the drug's stock in base units too (JLKCSL, the sum of
-- its batches, moved by the same amounts) and in stock units KCSL00 =
-- ROUND(JLKCSL / K2J000, 3), recomputed at every posting (never added up in
-- stock units, which would drift by rounding).
--
-- Values.  Every ledger row carries a retail and a purchase amount; the
-- batch keeps what its remaining stock is worth (PCKCJE, PCGJJE) and the
-- store row what the drug's stock is worth (KCJE00, KCGJJE), each the sum of
-- its ledger amounts.  A movement is worth its quantity times its unit
-- price, rounded once, except that the movement that empties a batch takes
-- exactly what is left of the batch's value: a batch with nothing left is
-- worth nothing.
--
-- YK_CHECK_STOCK_LEDGER() lists every batch and every store row whose
-- quantities or values differ from the sums of the ledger.
--
-- What posts:
--   * a receipt head YK_YPRKD0 leaving state "0" (confirmation, provisional
--     confirmation, return to store, reversal note): every line of the note;
--   * rows inserted into YK_YPCKMX (issued batches of issue documents):
--     those batches.  Procedures that issue stock insert YK_YPCKMX rows and must
--     not move stock themselves.
-- Lock order, the same everywhere so that two postings cannot deadlock: the
-- document head, then its lines in key order, then the stock rows in key
-- order: the store rows YK_YPKCXX by drug, then the confirmed batches
-- YK_YPRKMX a movement draws on by key.  The store's department row is only
-- read FOR SHARE (the store lock).
--
-- Functions carry their own search_path so that the Oracle-compatibility
-- functions on the callers' path cannot take over built-ins.

-- Small helpers ---------------------------------------------------------------

-- The database's date "YYYYMMDD" and time "HH24:MI:SS", put together from the
-- moment's fields: to_char reads the locale's names of days and months at its first
-- call in a session, which took a session's first issue half a millisecond.
CREATE OR REPLACE FUNCTION YK_DB_DATE() RETURNS text
LANGUAGE sql STABLE SET search_path = pg_catalog, public
AS $$
    SELECT lpad(date_part('year', t)::integer::text, 4, '0') || lpad(date_part('month', t)::integer::text, 2, '0')
           || lpad(date_part('day', t)::integer::text, 2, '0')
      FROM (SELECT LOCALTIMESTAMP AS t) n
$$;

CREATE OR REPLACE FUNCTION YK_DB_TIME() RETURNS text
LANGUAGE sql STABLE SET search_path = pg_catalog, public
AS $$
    SELECT lpad(date_part('hour', t)::integer::text, 2, '0') || ':' || lpad(date_part('minute', t)::integer::text, 2, '0')
           || ':' || lpad(floor(date_part('second', t))::integer::text, 2, '0')
      FROM (SELECT LOCALTIMESTAMP AS t) n
$$;

-- The kind of document a ledger row was posted by, named by the document's head
-- table. DJH000 holds that document's number, but a number alone names no
-- document: receipt notes ("YKRKDH"), issue documents ("YKYPQLDH") and price
-- sheets ("YKYPTJDH") all count YYYYMM000001 upward from 1 every month, so the
-- month's first note, first issue and first sheet share a number. A price change
-- posts its rows as type "TJ", a stock-take as type "08" under its own serial, a
-- receipt note ("R") and an issue document ("C") under their own types. Every
-- statement that goes from a row to its document by number, or from a document
-- to its rows, asks this too. Plain SQL without a search_path of its own, so that
-- the planner inlines it into the statements and views that use it; parallel safe,
-- or a statement that names it would read the whole ledger without parallel workers.
CREATE OR REPLACE FUNCTION YK_LEDGER_DOCUMENT(p_jzxz00 text, p_rclxbh text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
SELECT CASE WHEN p_rclxbh = 'TJ' THEN 'YK_YPTJ00'
            WHEN p_rclxbh = '08' THEN 'YK_YPPD00'
            WHEN p_jzxz00 = 'R' THEN 'YK_YPRKD0'
            WHEN p_jzxz00 = 'C' THEN 'YK_YPQLD0'
       END
$$;

-- The row of each system parameter of XT_XTCS00 that counts, for the client's
-- session copies (LoadSystemParams reads this view) and for YK_PARAM alike: of
-- the rows of one name, whatever their hospital or systems, a row with a value
-- before a blank one, then the greatest hospital, systems and value. The name
-- is trimmed, the value as stored.
CREATE OR REPLACE VIEW YK_PARAM_ROWS AS
SELECT NAME00, VALUE0
  FROM (SELECT btrim(NAME00) AS NAME00, VALUE0,
               row_number() OVER (PARTITION BY btrim(NAME00)
                                  ORDER BY btrim(COALESCE(VALUE0, '')) <> '' DESC,
                                           COALESCE(YYID00, '') DESC, COALESCE(SYXT00, '') DESC,
                                           COALESCE(VALUE0, '') DESC) AS RANK00
          FROM XT_XTCS00) r
 WHERE RANK00 = 1;

-- A system parameter by name as the client holds it: the trimmed value of the
-- row that counts (blank stays blank, as in the client's copy); without a row
-- its built-in default, the client's own (YK_PARAM_DEFAULT, generated from the
-- client's table). Planned once for the session: as a function of plain SQL the view
-- and the list of defaults were planned again at every call, a millisecond each time.
CREATE OR REPLACE FUNCTION YK_PARAM(p_name text) RETURNS text
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, public SET plan_cache_mode = force_generic_plan
AS $$
BEGIN
    RETURN COALESCE(
        (SELECT COALESCE(btrim(VALUE0), '') FROM YK_PARAM_ROWS WHERE NAME00 = p_name),
        YK_PARAM_DEFAULT(p_name));
END;
$$;

-- Purchase unit price of a receipt line from its invoice price and discount
-- rate: with the discount counted into the purchase price (YK_ZRJRCJ "Y")
-- the amount is price x rate x quantity, otherwise price x quantity.  No
-- settings of its own, so that it is planned into the line trigger that calls
-- it for every line: with settings it was parsed and planned again per line.
CREATE OR REPLACE FUNCTION YK_LINE_PURCHASE_PRICE(p_fpgjdj numeric, p_kl numeric) RETURNS numeric
LANGUAGE sql STABLE
AS $$
    SELECT CASE WHEN YK_PARAM('YK_ZRJRCJ') = 'Y'
                THEN round(p_fpgjdj * COALESCE(p_kl, 1), 4)
                ELSE p_fpgjdj END
$$;

-- Whether a text is a calendar date "YYYYMMDD" (year 1 to 9999).
CREATE OR REPLACE FUNCTION YK_IS_DATE(p_text text) RETURNS boolean
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog
AS $$
    SELECT CASE WHEN p_text IS NULL OR p_text !~ '^[0-9]{8}$' THEN false
                WHEN substr(p_text, 1, 4)::integer < 1 OR substr(p_text, 5, 2)::integer NOT BETWEEN 1 AND 12
                THEN false
                ELSE substr(p_text, 7, 2)::integer BETWEEN 1 AND
                     extract(day FROM make_date(substr(p_text, 1, 4)::integer, substr(p_text, 5, 2)::integer, 1)
                                      + interval '1 month - 1 day')::integer
           END
$$;

-- A number handed to a posting procedure by its caller (not read from a
-- stored row, whose columns refuse such values themselves): refused when it
-- is no finite number ('NaN', 'Infinity'), below p_min (0 unless a negative
-- value means something there) or beyond what a quantity column holds.  An
-- empty value passes; the caller decides what it means.
CREATE OR REPLACE FUNCTION YK_CHECK_NUMBER(p_value numeric, p_what text, p_min numeric DEFAULT 0,
                                           p_max numeric DEFAULT 99999999999.999) RETURNS void
LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog
AS $$
BEGIN
    -- 'NaN' sorts above 'Infinity', so the first test refuses it too
    IF p_value IS NOT NULL AND (NOT (p_value > '-Infinity' AND p_value < 'Infinity')
                                OR p_value < p_min OR p_value > p_max) THEN
        RAISE EXCEPTION '%为无效数据!', p_what;
    END IF;
END;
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

-- Locks the store rows of the drugs in drug order, and creates the missing
-- ones (a drug posted into a store becomes attached to it).  Most postings
-- find every row there and stop after the first statement.
CREATE OR REPLACE FUNCTION YK_LOCK_STOCK_ROWS(p_store integer, p_drugs integer[]) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    v_locked  integer;
    v_unknown integer;
BEGIN
    PERFORM 1 FROM YK_YPKCXX
      WHERE YKBMBH = p_store AND YPNM00 = ANY (p_drugs)
      ORDER BY YPNM00 FOR UPDATE;
    GET DIAGNOSTICS v_locked = ROW_COUNT;
    IF v_locked >= (SELECT count(DISTINCT x) FROM unnest(p_drugs) AS x) THEN
        RETURN;
    END IF;

    SELECT min(x) INTO v_unknown
      FROM unnest(p_drugs) AS x
     WHERE NOT EXISTS (SELECT 1 FROM BM_YD0000 d WHERE d.YPNM00 = x);
    IF v_unknown IS NOT NULL THEN
        RAISE EXCEPTION '药品%不在药品目录中,不能记账.', v_unknown;
    END IF;
    INSERT INTO YK_YPKCXX (YKBMBH, YPNM00, LSJ000, PFJ000, GJJ000, PDXH00)
    SELECT p_store, d.YPNM00, d.LSJ000, d.PFJ000, d.GJJ000, d.PDXH00
      FROM BM_YD0000 d
     WHERE d.YPNM00 = ANY (p_drugs)
       AND NOT EXISTS (SELECT 1 FROM YK_YPKCXX k WHERE k.YKBMBH = p_store AND k.YPNM00 = d.YPNM00)
     ORDER BY d.YPNM00
    ON CONFLICT (YKBMBH, YPNM00) DO NOTHING;
    -- another posting may have made one of them meanwhile: lock them all
    PERFORM 1 FROM YK_YPKCXX
      WHERE YKBMBH = p_store AND YPNM00 = ANY (p_drugs)
      ORDER BY YPNM00 FOR UPDATE;
END;
$$;

-- Brings the (locked) store row up to date after its batches moved by
-- p_base base units worth the given amounts.  Returns the balance after the
-- movement for the ledger row.
CREATE OR REPLACE FUNCTION YK_STOCK_APPLY(p_store integer, p_drug integer, p_base numeric,
                                          p_retail numeric, p_purchase numeric,
                                          OUT o_base numeric, OUT o_kcje numeric, OUT o_kcgjje numeric)
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    v_k2j numeric;
BEGIN
    SELECT COALESCE(NULLIF(K2J000, 0), 1) INTO v_k2j FROM BM_YD0000 WHERE YPNM00 = p_drug;
    UPDATE YK_YPKCXX
       SET JLKCSL = JLKCSL + p_base,
           KCSL00 = round((JLKCSL + p_base) / COALESCE(v_k2j, 1), 3),
           KCJE00 = KCJE00 + p_retail,
           KCGJJE = KCGJJE + p_purchase
     WHERE YKBMBH = p_store AND YPNM00 = p_drug
    RETURNING JLKCSL, KCJE00, KCGJJE INTO o_base, o_kcje, o_kcgjje;
    IF NOT FOUND THEN
        RAISE EXCEPTION '药库%没有药品%的库存记录.', p_store, p_drug;
    END IF;
END;
$$;

-- Name of a document's counterpart: a department, else a supplier. Each look-up is a
-- statement of its own, planned the first time it is needed: a session that only names
-- departments (issuing to its pharmacies) never plans the suppliers' table, nor one that
-- only names suppliers the departments'. As one statement of both, a session's first
-- issue planned the two tables and their indexes.
CREATE OR REPLACE FUNCTION YK_COUNTERPART_NAME(p_code integer, p_department_first boolean) RETURNS text
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, public
AS $$
DECLARE
    v_name text;
BEGIN
    IF p_department_first THEN
        SELECT BMMC00 INTO v_name FROM BM_BMBM00 WHERE BMBH00 = p_code;
        IF v_name IS NULL THEN
            SELECT GHDWMC INTO v_name FROM BM_YPGHDW WHERE GHDWNM = p_code;
        END IF;
    ELSE
        SELECT GHDWMC INTO v_name FROM BM_YPGHDW WHERE GHDWNM = p_code;
        IF v_name IS NULL THEN
            SELECT BMMC00 INTO v_name FROM BM_BMBM00 WHERE BMBH00 = p_code;
        END IF;
    END IF;
    RETURN v_name;
END;
$$;

-- Receipt posting -----------------------------------------------------------

-- Refuses a note with a line that cannot be posted, naming the first such
-- line in key order: a factor that is missing or not above 0 (it would post
-- line units as base units), an ordinary line of negative quantity, a
-- reversal line that does not take stock out, a negative price on a note
-- other than an offsetting one ("10"), an expiry date that is no date.
CREATE OR REPLACE FUNCTION YK_CHECK_RECEIPT_LINES(h YK_YPRKD0) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    v_amounts boolean := h.RKLXBH = '10';
    v_bad     record;
BEGIN
    SELECT * INTO v_bad
      FROM (SELECT m.YPRKPC, m.YPMC00, m.YPSXRQ,
                   CASE WHEN m.ZHL000 IS NULL OR m.ZHL000 <= 0 THEN 'factor'
                        WHEN m.CXRKPC IS NOT NULL AND COALESCE(m.RKSL00, 0) > 0 THEN 'reversal'
                        WHEN m.CXRKPC IS NULL AND NOT v_amounts AND m.RKSL00 < 0 THEN 'quantity'
                        WHEN NOT v_amounts AND (m.FPGJDJ < 0 OR m.GJDJ00 < 0) THEN 'purchase'
                        WHEN NOT v_amounts AND m.LSDJ00 < 0 THEN 'retail'
                        WHEN NOT v_amounts AND m.PFDJ00 < 0 THEN 'wholesale'
                        WHEN m.CXRKPC IS NULL AND btrim(COALESCE(m.YPSXRQ, '')) <> ''
                             AND NOT YK_IS_DATE(btrim(m.YPSXRQ)) THEN 'expiry'
                   END AS fault
              FROM YK_YPRKMX m
             WHERE m.RKDH00 = h.RKDH00) x
     WHERE x.fault IS NOT NULL
     ORDER BY x.YPRKPC
     LIMIT 1;
    IF NOT FOUND THEN
        RETURN;
    ELSIF v_bad.fault = 'factor' THEN
        RAISE EXCEPTION '药品"%"的换算率必须大于0.', v_bad.YPMC00;
    ELSIF v_bad.fault = 'reversal' THEN
        RAISE EXCEPTION '冲销明细"%"的数量必须为负.', v_bad.YPMC00;
    ELSIF v_bad.fault = 'quantity' THEN
        RAISE EXCEPTION '药品"%"的入库数量不能为负.', v_bad.YPMC00;
    ELSIF v_bad.fault = 'purchase' THEN
        RAISE EXCEPTION '药品"%"的购进价不能为负.', v_bad.YPMC00;
    ELSIF v_bad.fault = 'retail' THEN
        RAISE EXCEPTION '药品"%"的零售价不能为负.', v_bad.YPMC00;
    ELSIF v_bad.fault = 'wholesale' THEN
        RAISE EXCEPTION '药品"%"的批发价不能为负.', v_bad.YPMC00;
    ELSE
        RAISE EXCEPTION '药品"%"的失效日期"%"错误.', v_bad.YPMC00, btrim(v_bad.YPSXRQ);
    END IF;
END;
$$;

-- The lines of a plain receipt (every line a new batch), posted with the
-- same rows the per-line loop of YK_POST_RECEIPT writes: the lines are taken
-- in key order and each ledger row carries the store balance after its own
-- line, so several lines of one drug show the running balance line by line.
-- The lines and store rows are locked by the caller.
CREATE OR REPLACE FUNCTION YK_POST_RECEIPT_PLAIN(h YK_YPRKD0, p_jzrq text, p_jzsj text,
                                                 p_type_name text, p_summary text,
                                                 p_stamp_retail boolean) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    v_audited boolean := COALESCE(h.SFSH00, 'N') = 'Y';
    v_discount_in_price boolean := YK_PARAM('YK_ZRJRCJ') = 'Y';
BEGIN
    WITH line AS (
        SELECT m.YPRKPC, m.YPNM00, m.YPMC00, m.YPGG00, m.SCPH00, m.YPSXRQ, m.PZWH00, m.ZBQNM0, m.RKDW00,
               m.LSDJ00, m.GJJE00, m.ZHL000 AS zhl, COALESCE(m.RKSL00, 0) AS qty,
               round(COALESCE(m.RKSL00, 0) * m.ZHL000, 3) AS new_base,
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
    -- the store row before this posting, then the note's lines added one by one
    running AS (
        SELECT p.*,
               k.JLKCSL + sum(p.new_base) OVER w AS base,
               k.KCJE00 + sum(p.slje) OVER w AS kcje,
               k.KCGJJE + sum(p.gjje) OVER w AS kcgjje,
               row_number() OVER (PARTITION BY p.YPNM00 ORDER BY p.YPRKPC DESC) AS from_last
          FROM priced p
          JOIN YK_YPKCXX k ON k.YKBMBH = h.YKBMBH AND k.YPNM00 = p.YPNM00
        WINDOW w AS (PARTITION BY p.YPNM00 ORDER BY p.YPRKPC ROWS UNBOUNDED PRECEDING)
    ),
    batches AS (
        UPDATE YK_YPRKMX m
           SET GJDJ00 = p.gjdj, PCKCSL = p.new_base, PCKCJE = p.slje, PCGJJE = p.gjje,
               XXLSDJ = CASE WHEN p_stamp_retail THEN m.LSDJ00 ELSE m.XXLSDJ END
          FROM priced p
         WHERE m.YPRKPC = p.YPRKPC
    ),
    stock AS (
        UPDATE YK_YPKCXX k
           SET JLKCSL = r.base,
               KCSL00 = round(r.base / COALESCE(NULLIF(d.K2J000, 0), 1), 3),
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
--   ordinary line:   the line becomes a batch holding ROUND(RKSL00 x ZHL000, 3)
--                    worth its retail and purchase amounts;
--   reversal line (CXRKPC set, negative quantity): its stock and value leave
--                    the reversed batch; the line itself holds nothing;
--   type "10" (offsetting receipt): amounts only, on the drug's store row;
--                    no quantity, no batch stock, no batch value.
-- One ledger row "R" per line, audited at once when the head is.  The lines
-- take the retail price they are confirmed at as the batch's current one
-- (XXLSDJ), except on a return to store ("06"), whose lines bring their own,
-- and on reversal lines, which carry the reversed batch's.
CREATE OR REPLACE FUNCTION YK_POST_RECEIPT(h YK_YPRKD0) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    r            YK_YPRKMX%ROWTYPE;
    v_jzrq       text := COALESCE(h.QRRQ00, YK_DB_DATE());
    v_jzsj       text := COALESCE(h.QRSJ00, YK_DB_TIME());
    v_audited    boolean := COALESCE(h.SFSH00, 'N') = 'Y';
    v_amounts    boolean := h.RKLXBH = '10';
    v_stamp      boolean := h.RKLXBH IS DISTINCT FROM '06';
    v_type_name  text;
    v_summary    text;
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
    -- the note's own rows: a price sheet of the same number posts rows "R" too
    IF EXISTS (SELECT 1 FROM YK_YPMXZ0
                WHERE DJH000 = h.RKDH00 AND YK_LEDGER_DOCUMENT(JZXZ00, RCLXBH) = 'YK_YPRKD0') THEN
        RAISE EXCEPTION '入库单%已经记账,不能重复记账.', h.RKDH00;
    END IF;
    SELECT RKLXMC INTO v_type_name FROM BM_YKRKLX WHERE RKLXBH = h.RKLXBH;
    v_summary := concat_ws(' ', v_type_name, YK_COUNTERPART_NAME(h.GHDWNM, h.RKLXBH = '06'));

    PERFORM 1 FROM YK_YPRKMX WHERE RKDH00 = h.RKDH00 ORDER BY YPRKPC FOR UPDATE;
    PERFORM YK_CHECK_RECEIPT_LINES(h);
    PERFORM YK_LOCK_STOCK_ROWS(h.YKBMBH,
        ARRAY(SELECT DISTINCT YPNM00 FROM YK_YPRKMX WHERE RKDH00 = h.RKDH00));

    -- A plain receipt (no reversal line, not "10") posts in one statement
    -- instead of a loop over its lines.
    IF NOT v_amounts AND NOT EXISTS (SELECT 1 FROM YK_YPRKMX WHERE RKDH00 = h.RKDH00 AND CXRKPC IS NOT NULL) THEN
        PERFORM YK_POST_RECEIPT_PLAIN(h, v_jzrq, v_jzsj, v_type_name, v_summary, v_stamp);
        RETURN;
    END IF;

    -- the batches the reversal lines take from
    PERFORM 1 FROM YK_YPRKMX
      WHERE YPRKPC IN (SELECT CXRKPC FROM YK_YPRKMX WHERE RKDH00 = h.RKDH00 AND CXRKPC IS NOT NULL)
      ORDER BY YPRKPC FOR UPDATE;

    FOR r IN SELECT * FROM YK_YPRKMX WHERE RKDH00 = h.RKDH00 ORDER BY YPRKPC LOOP
        v_qty  := COALESCE(r.RKSL00, 0);
        v_base := round(v_qty * r.ZHL000, 3);
        v_gjdj := COALESCE(r.GJDJ00, YK_LINE_PURCHASE_PRICE(r.FPGJDJ, r.KL0000), 0);
        v_gjje := COALESCE(r.GJJE00, round(v_qty * v_gjdj, 2));
        v_slje := round(v_qty * COALESCE(r.LSDJ00, 0), 2);
        v_batch := r.YPRKPC;

        IF v_amounts THEN
            v_ledger_qty := 0;
            v_base := 0;
            UPDATE YK_YPRKMX
               SET GJDJ00 = v_gjdj, PCKCSL = 0, PCKCJE = 0, PCGJJE = 0,
                   XXLSDJ = CASE WHEN v_stamp THEN LSDJ00 ELSE XXLSDJ END
             WHERE YPRKPC = r.YPRKPC;
        ELSIF r.CXRKPC IS NOT NULL THEN
            v_ledger_qty := v_qty;
            SELECT m.PCKCSL, m.PCKCJE, m.PCGJJE, m.YPNM00, h0.YKBMBH, h0.RKZT00 INTO v_src
              FROM YK_YPRKMX m JOIN YK_YPRKD0 h0 ON h0.RKDH00 = m.RKDH00
             WHERE m.YPRKPC = r.CXRKPC AND m.CXRKPC IS NULL;
            IF NOT FOUND OR v_src.YKBMBH IS DISTINCT FROM h.YKBMBH OR v_src.YPNM00 IS DISTINCT FROM r.YPNM00
               OR v_src.RKZT00 = '0' THEN
                RAISE EXCEPTION '冲销明细"%"对应的入库批次%不存在或未确认.', r.YPMC00, r.CXRKPC;
            END IF;
            IF v_src.PCKCSL + v_base < 0 THEN
                RAISE EXCEPTION '药品"%"批次%的库存不足,不能冲销.', r.YPMC00, r.CXRKPC;
            END IF;
            IF v_src.PCKCSL + v_base = 0 THEN
                v_slje := -v_src.PCKCJE;
                v_gjje := -v_src.PCGJJE;
            END IF;
            UPDATE YK_YPRKMX
               SET PCKCSL = PCKCSL + v_base, PCKCJE = PCKCJE + v_slje, PCGJJE = PCGJJE + v_gjje
             WHERE YPRKPC = r.CXRKPC;
            UPDATE YK_YPRKMX SET GJDJ00 = v_gjdj, PCKCSL = 0, PCKCJE = 0, PCGJJE = 0 WHERE YPRKPC = r.YPRKPC;
            v_batch := r.CXRKPC;
        ELSE
            v_ledger_qty := v_qty;
            UPDATE YK_YPRKMX
               SET GJDJ00 = v_gjdj, PCKCSL = v_base, PCKCJE = v_slje, PCGJJE = v_gjje,
                   XXLSDJ = CASE WHEN v_stamp THEN LSDJ00 ELSE XXLSDJ END
             WHERE YPRKPC = r.YPRKPC;
        END IF;

        SELECT * INTO v_bal FROM YK_STOCK_APPLY(h.YKBMBH, r.YPNM00, v_base, v_slje, v_gjje);
        v_balance := round(v_bal.o_base / r.ZHL000, 3);
        INSERT INTO YK_YPMXZ0 (
            MXZLSH, YKBMBH, YPNM00, YPMC00, YPGG00, JZRQ00, JZSJ00, JZXZ00, DJH000,
            RCLXBH, RCLXMC, CRBMBH, YPRKPC, SCPH00, YPSXRQ, PZWH00, ZBQNM0, JZDW00, ZHL000,
            SLSL00, SLDJ00, SLJE00, GJSLJE, FCSL00, FCDJ00, FCJE00, GJFCJE, GJDJ00,
            JCSL00, JCDJ00, JCJE00, JCGJDJ, JCGJJE, ZYJCSL, ZYJCJE, ZYGJJE,
            ZY0000, SFSH00, SHRQ00, SHSJ00, SFJZ00)
        VALUES (
            nextval('SQ_YK_YPMXZ0_MXZLSH'), h.YKBMBH, r.YPNM00, r.YPMC00, r.YPGG00, v_jzrq, v_jzsj, 'R', h.RKDH00,
            h.RKLXBH, v_type_name, h.GHDWNM, v_batch, r.SCPH00, r.YPSXRQ, r.PZWH00, r.ZBQNM0, r.RKDW00, r.ZHL000,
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

-- One issued batch (a YK_YPCKMX row) posted on its own: the batch and the store stock go down,
-- a ledger row "C" is written, and a receiving pharmacy's stock goes up.  A
-- negative quantity puts stock back into the batch; a reversal row (CXCKPC
-- set) puts back exactly the value the reversed row took.  The issue that takes
-- the last of a batch takes what is left of its value.
CREATE OR REPLACE FUNCTION YK_POST_ISSUED_ROW(p_row YK_YPCKMX) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    h          record;
    b          record;
    v_zhl      numeric := p_row.ZHL000;
    v_qty      numeric := COALESCE(p_row.CKSL00, 0);
    v_base     numeric;
    v_fcje     numeric;
    v_gjfcje   numeric;
    v_bal      record;
    v_balance  numeric;
    v_kind     text;
    v_dest     text;
    v_back     record;
BEGIN
    SELECT YKBMBH, CKLXBH, CKQXBH, QRRQ00, QRSJ00 INTO h FROM YK_YPQLD0 WHERE YPQLDH = p_row.YPQLDH;
    IF NOT FOUND THEN
        RAISE EXCEPTION '出库单%不存在.', p_row.YPQLDH;
    END IF;
    IF v_zhl IS NULL OR v_zhl <= 0 THEN
        RAISE EXCEPTION '药品"%"的换算率必须大于0.', p_row.YPMC00;
    END IF;
    v_base := round(v_qty * v_zhl, 3);

    PERFORM YK_LOCK_STOCK_ROWS(h.YKBMBH, ARRAY[p_row.YPNM00]);
    SELECT m.YPRKPC, m.YPNM00, m.PCKCSL, m.PCKCJE, m.PCGJJE, m.SCPH00, m.YPSXRQ, m.PZWH00, m.ZBQNM0, m.YPMC00,
           d.YKBMBH, d.RKZT00
      INTO b
      FROM YK_YPRKMX m JOIN YK_YPRKD0 d ON d.RKDH00 = m.RKDH00
     WHERE m.YPRKPC = p_row.YPRKPC AND m.CXRKPC IS NULL
       FOR UPDATE OF m;
    IF NOT FOUND OR b.RKZT00 = '0' OR b.YKBMBH IS DISTINCT FROM h.YKBMBH OR b.YPNM00 IS DISTINCT FROM p_row.YPNM00 THEN
        RAISE EXCEPTION '药品"%"的出库批次%不是本药库已确认的入库批次.', p_row.YPMC00, p_row.YPRKPC;
    END IF;
    IF v_base > b.PCKCSL THEN
        RAISE EXCEPTION '药品"%"批号%的批次库存不足: 现有%,本次出库%(%).',
            p_row.YPMC00, COALESCE(b.SCPH00, ''), trunc(b.PCKCSL / v_zhl, 3), v_qty, COALESCE(p_row.CKDW00, '');
    END IF;
    SELECT -z.FCJE00 AS fcje, -z.GJFCJE AS gjfcje INTO v_back
      FROM YK_YPMXZ0 z
     WHERE p_row.CXCKPC IS NOT NULL AND z.YPRKPC = p_row.YPRKPC AND z.YPCKPC = p_row.CXCKPC
       AND z.JZXZ00 = 'C' AND z.FCSL00 = -v_qty
     LIMIT 1;
    IF FOUND THEN
        -- a reversal puts back exactly what the reversed issue took
        v_fcje := v_back.fcje;
        v_gjfcje := v_back.gjfcje;
    ELSIF v_base > 0 AND v_base = b.PCKCSL THEN
        v_fcje := b.PCKCJE;
        v_gjfcje := b.PCGJJE;
    ELSE
        v_fcje := round(v_qty * COALESCE(p_row.LSDJ00, 0), 2);
        v_gjfcje := round(v_qty * COALESCE(p_row.GJDJ00, 0), 2);
    END IF;
    UPDATE YK_YPRKMX
       SET PCKCSL = PCKCSL - v_base, PCKCJE = PCKCJE - v_fcje, PCGJJE = PCGJJE - v_gjfcje
     WHERE YPRKPC = p_row.YPRKPC;

    SELECT * INTO v_bal FROM YK_STOCK_APPLY(h.YKBMBH, p_row.YPNM00, -v_base, -v_fcje, -v_gjfcje);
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
        nextval('SQ_YK_YPMXZ0_MXZLSH'), h.YKBMBH, p_row.YPNM00, COALESCE(p_row.YPMC00, b.YPMC00), p_row.YPGG00,
        COALESCE(h.QRRQ00, YK_DB_DATE()), COALESCE(h.QRSJ00, YK_DB_TIME()), 'C', p_row.YPQLDH,
        h.CKLXBH, v_kind, h.CKQXBH, p_row.YPRKPC, p_row.YPCKPC, b.SCPH00, b.YPSXRQ, b.PZWH00, b.ZBQNM0,
        p_row.CKDW00, v_zhl,
        0, 0, 0, 0, v_qty, COALESCE(p_row.LSDJ00, 0), v_fcje, v_gjfcje, p_row.GJDJ00,
        v_balance, CASE WHEN v_balance <> 0 THEN round(v_bal.o_kcje / v_balance, 4) ELSE 0 END, v_bal.o_kcje,
        CASE WHEN v_balance <> 0 THEN round(v_bal.o_kcgjje / v_balance, 4) ELSE 0 END, v_bal.o_kcgjje,
        v_balance, v_bal.o_kcje, v_bal.o_kcgjje,
        concat_ws(' ', v_kind, v_dest), 'N', 'N');

    -- a pharmacy keeps its own stock in base units
    IF EXISTS (SELECT 1 FROM BM_BMBM00 WHERE BMBH00 = h.CKQXBH AND BMXZ00 IN ('2', '3'))
       AND h.CKLXBH IS DISTINCT FROM '09' THEN
        INSERT INTO YF_YPKCXX AS y (YFBMBH, YPNM00, KCDW00, SJKCSL, YKKCSL, LSDJ00, PDXH00, ZTBZ00)
        SELECT h.CKQXBH, d.YPNM00, d.KCDW00, v_base, 0, d.LSJ000, d.PDXH00, '0'
          FROM BM_YD0000 d WHERE d.YPNM00 = p_row.YPNM00
        ON CONFLICT (YFBMBH, YPNM00) DO UPDATE SET SJKCSL = COALESCE(y.SJKCSL, 0) + EXCLUDED.SJKCSL;
    END IF;
END;
$$;

-- The rows of one insert into YK_YPCKMX, posted together.  When each batch
-- appears once among them (what an issue from a batch choice inserts) they
-- are posted set-based with exactly the rows the row by row posting writes:
-- the rows are taken in key order and each ledger row carries the store
-- balance after its own row.  Otherwise (a batch drawn on twice, as a
-- correction may) they are posted row by row in key order.
CREATE OR REPLACE FUNCTION YK_POST_ISSUED_BATCHES() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    v_row  YK_YPCKMX%ROWTYPE;
    v_bad  record;
    v_lock record;
    -- the document an issue from a batch choice names while it inserts (YK_ISSUE_CHOICE)
    v_locked text := COALESCE(current_setting('yk.issue_locked', true), '');
    -- the document whose batch rows its issue has found to pass the checks below of their
    -- batches and stock, under the locks it holds (SP_YK_YPSLCKQR_KY)
    v_checked text := COALESCE(current_setting('yk.issue_checked', true), '');
    v_own boolean;
BEGIN
    IF EXISTS (SELECT 1 FROM added GROUP BY YPRKPC HAVING count(*) > 1) THEN
        FOR v_row IN SELECT * FROM added ORDER BY YPCKPC LOOP
            PERFORM YK_POST_ISSUED_ROW(v_row);
        END LOOP;
        RETURN NULL;
    END IF;

    -- the first row that cannot be posted, with the row by row posting's words
    SELECT a.YPCKPC, a.YPQLDH, a.YPMC00, a.YPRKPC,
           CASE WHEN h.YPQLDH IS NULL THEN 'document'
                WHEN a.ZHL000 IS NULL OR a.ZHL000 <= 0 THEN 'factor' END AS fault
      INTO v_bad
      FROM added a LEFT JOIN YK_YPQLD0 h ON h.YPQLDH = a.YPQLDH
     WHERE h.YPQLDH IS NULL OR a.ZHL000 IS NULL OR a.ZHL000 <= 0
     ORDER BY a.YPCKPC LIMIT 1;
    IF FOUND THEN
        IF v_bad.fault = 'document' THEN
            RAISE EXCEPTION '出库单%不存在.', v_bad.YPQLDH;
        END IF;
        RAISE EXCEPTION '药品"%"的换算率必须大于0.', v_bad.YPMC00;
    END IF;

    -- The store rows and batches, in the order of every posting; an issue from a batch
    -- choice has locked them already, in the same order, before its checks, and names its
    -- document for the moment of its insert (YK_ISSUE_CHOICE): rows all of that document
    -- are not looked up again.
    v_own := v_locked <> '' AND NOT EXISTS (SELECT 1 FROM added WHERE YPQLDH IS DISTINCT FROM v_locked);
    IF NOT v_own THEN
        FOR v_lock IN
            SELECT h.YKBMBH, array_agg(DISTINCT a.YPNM00) AS drugs
              FROM added a JOIN YK_YPQLD0 h ON h.YPQLDH = a.YPQLDH
             GROUP BY h.YKBMBH ORDER BY h.YKBMBH
        LOOP
            PERFORM YK_LOCK_STOCK_ROWS(v_lock.YKBMBH, v_lock.drugs);
        END LOOP;
        PERFORM 1 FROM YK_YPRKMX WHERE YPRKPC IN (SELECT YPRKPC FROM added) ORDER BY YPRKPC FOR UPDATE;
    END IF;

    IF NOT (v_own AND v_checked = v_locked) THEN
        SELECT a.YPMC00, a.YPRKPC, a.CKSL00, a.CKDW00, a.ZHL000, m.PCKCSL, m.SCPH00,
               CASE WHEN m.YPRKPC IS NULL OR d.RKZT00 = '0' OR d.YKBMBH IS DISTINCT FROM h.YKBMBH
                         OR m.YPNM00 IS DISTINCT FROM a.YPNM00 THEN 'batch' ELSE 'stock' END AS fault
          INTO v_bad
          FROM added a
          JOIN YK_YPQLD0 h ON h.YPQLDH = a.YPQLDH
          LEFT JOIN YK_YPRKMX m ON m.YPRKPC = a.YPRKPC AND m.CXRKPC IS NULL
          LEFT JOIN YK_YPRKD0 d ON d.RKDH00 = m.RKDH00
         WHERE m.YPRKPC IS NULL OR d.RKZT00 = '0' OR d.YKBMBH IS DISTINCT FROM h.YKBMBH
            OR m.YPNM00 IS DISTINCT FROM a.YPNM00
            OR round(COALESCE(a.CKSL00, 0) * a.ZHL000, 3) > m.PCKCSL
         ORDER BY a.YPCKPC LIMIT 1;
        IF FOUND THEN
            IF v_bad.fault = 'batch' THEN
                RAISE EXCEPTION '药品"%"的出库批次%不是本药库已确认的入库批次.', v_bad.YPMC00, v_bad.YPRKPC;
            END IF;
            RAISE EXCEPTION '药品"%"批号%的批次库存不足: 现有%,本次出库%(%).',
                v_bad.YPMC00, COALESCE(v_bad.SCPH00, ''), trunc(v_bad.PCKCSL / v_bad.ZHL000, 3),
                COALESCE(v_bad.CKSL00, 0), COALESCE(v_bad.CKDW00, '');
        END IF;
    END IF;

    -- each document's kind and counterpart named once, not for every batch it posts
    WITH head AS MATERIALIZED (
        SELECT h.YPQLDH, h.YKBMBH, h.CKLXBH, h.CKQXBH,
               COALESCE(h.QRRQ00, YK_DB_DATE()) AS jzrq, COALESCE(h.QRSJ00, YK_DB_TIME()) AS jzsj,
               k.CKLXMC AS kind_name,
               concat_ws(' ', k.CKLXMC, YK_COUNTERPART_NAME(h.CKQXBH, h.CKLXBH IS DISTINCT FROM '09')) AS summary
          FROM YK_YPQLD0 h
          LEFT JOIN BM_YKCKLX k ON k.CKLXBH = h.CKLXBH
         WHERE h.YPQLDH IN (SELECT YPQLDH FROM added)
    ),
    issued AS (
        SELECT a.*, h.YKBMBH, h.CKLXBH, h.CKQXBH, h.jzrq, h.jzsj, h.kind_name, h.summary,
               round(COALESCE(a.CKSL00, 0) * a.ZHL000, 3) AS base,
               m.SCPH00, m.YPSXRQ, m.PZWH00, m.ZBQNM0, m.YPMC00 AS batch_name,
               -- the issue that takes the last of a batch takes what is left of its value
               -- a reversal puts back exactly what the reversed issue took
               CASE WHEN z.MXZLSH IS NOT NULL THEN -z.FCJE00
                    WHEN round(COALESCE(a.CKSL00, 0) * a.ZHL000, 3) > 0
                         AND round(COALESCE(a.CKSL00, 0) * a.ZHL000, 3) = m.PCKCSL THEN m.PCKCJE
                    ELSE round(COALESCE(a.CKSL00, 0) * COALESCE(a.LSDJ00, 0), 2) END AS fcje,
               CASE WHEN z.MXZLSH IS NOT NULL THEN -z.GJFCJE
                    WHEN round(COALESCE(a.CKSL00, 0) * a.ZHL000, 3) > 0
                         AND round(COALESCE(a.CKSL00, 0) * a.ZHL000, 3) = m.PCKCSL THEN m.PCGJJE
                    ELSE round(COALESCE(a.CKSL00, 0) * COALESCE(a.GJDJ00, 0), 2) END AS gjfcje
          FROM added a
          JOIN head h ON h.YPQLDH = a.YPQLDH
          JOIN YK_YPRKMX m ON m.YPRKPC = a.YPRKPC
          LEFT JOIN LATERAL (SELECT o.MXZLSH, o.FCJE00, o.GJFCJE FROM YK_YPMXZ0 o
                              WHERE a.CXCKPC IS NOT NULL AND o.YPRKPC = a.YPRKPC AND o.YPCKPC = a.CXCKPC
                                AND o.JZXZ00 = 'C' AND o.FCSL00 = -a.CKSL00
                              LIMIT 1) z ON true
    ),
    -- the store row before this posting, then the rows taken out one by one
    running AS (
        SELECT i.*,
               s.JLKCSL - sum(i.base) OVER w AS o_base,
               s.KCJE00 - sum(i.fcje) OVER w AS o_kcje,
               s.KCGJJE - sum(i.gjfcje) OVER w AS o_kcgjje,
               row_number() OVER (PARTITION BY i.YKBMBH, i.YPNM00 ORDER BY i.YPCKPC DESC) AS from_last
          FROM issued i
          JOIN YK_YPKCXX s ON s.YKBMBH = i.YKBMBH AND s.YPNM00 = i.YPNM00
        WINDOW w AS (PARTITION BY i.YKBMBH, i.YPNM00 ORDER BY i.YPCKPC ROWS UNBOUNDED PRECEDING)
    ),
    batches AS (
        UPDATE YK_YPRKMX m
           SET PCKCSL = m.PCKCSL - i.base, PCKCJE = m.PCKCJE - i.fcje, PCGJJE = m.PCGJJE - i.gjfcje
          FROM issued i
         WHERE m.YPRKPC = i.YPRKPC
    ),
    stock AS (
        UPDATE YK_YPKCXX s
           SET JLKCSL = r.o_base,
               KCSL00 = round(r.o_base / COALESCE(NULLIF(d.K2J000, 0), 1), 3),
               KCJE00 = r.o_kcje,
               KCGJJE = r.o_kcgjje
          FROM running r
          LEFT JOIN BM_YD0000 d ON d.YPNM00 = r.YPNM00
         WHERE r.from_last = 1 AND s.YKBMBH = r.YKBMBH AND s.YPNM00 = r.YPNM00
    ),
    -- a pharmacy keeps its own stock in base units
    pharmacy AS (
        INSERT INTO YF_YPKCXX AS y (YFBMBH, YPNM00, KCDW00, SJKCSL, YKKCSL, LSDJ00, PDXH00, ZTBZ00)
        SELECT g.CKQXBH, d.YPNM00, d.KCDW00, g.base, 0, d.LSJ000, d.PDXH00, '0'
          FROM (SELECT i.CKQXBH, i.YPNM00, sum(i.base) AS base
                  FROM issued i
                 WHERE i.CKLXBH IS DISTINCT FROM '09'
                   AND EXISTS (SELECT 1 FROM BM_BMBM00 b WHERE b.BMBH00 = i.CKQXBH AND b.BMXZ00 IN ('2', '3'))
                 GROUP BY i.CKQXBH, i.YPNM00) g
          JOIN BM_YD0000 d ON d.YPNM00 = g.YPNM00
        ON CONFLICT (YFBMBH, YPNM00) DO UPDATE SET SJKCSL = COALESCE(y.SJKCSL, 0) + EXCLUDED.SJKCSL
    )
    -- nextval in the output list is evaluated after the sort, so the serials
    -- follow the rows' order as the row by row posting's do
    INSERT INTO YK_YPMXZ0 (
        MXZLSH, YKBMBH, YPNM00, YPMC00, YPGG00, JZRQ00, JZSJ00, JZXZ00, DJH000,
        RCLXBH, RCLXMC, CRBMBH, YPRKPC, YPCKPC, SCPH00, YPSXRQ, PZWH00, ZBQNM0, JZDW00, ZHL000,
        SLSL00, SLDJ00, SLJE00, GJSLJE, FCSL00, FCDJ00, FCJE00, GJFCJE, GJDJ00,
        JCSL00, JCDJ00, JCJE00, JCGJDJ, JCGJJE, ZYJCSL, ZYJCJE, ZYGJJE,
        ZY0000, SFSH00, SFJZ00)
    SELECT nextval('SQ_YK_YPMXZ0_MXZLSH'), r.YKBMBH, r.YPNM00, COALESCE(r.YPMC00, r.batch_name), r.YPGG00,
           r.jzrq, r.jzsj, 'C', r.YPQLDH,
           r.CKLXBH, r.kind_name, r.CKQXBH, r.YPRKPC, r.YPCKPC, r.SCPH00, r.YPSXRQ, r.PZWH00, r.ZBQNM0,
           r.CKDW00, r.ZHL000,
           0, 0, 0, 0, COALESCE(r.CKSL00, 0), COALESCE(r.LSDJ00, 0), r.fcje, r.gjfcje, r.GJDJ00,
           b.balance, CASE WHEN b.balance <> 0 THEN round(r.o_kcje / b.balance, 4) ELSE 0 END, r.o_kcje,
           CASE WHEN b.balance <> 0 THEN round(r.o_kcgjje / b.balance, 4) ELSE 0 END, r.o_kcgjje,
           b.balance, r.o_kcje, r.o_kcgjje,
           r.summary, 'N', 'N'
      FROM running r
      CROSS JOIN LATERAL (SELECT round(r.o_base / r.ZHL000, 3) AS balance) b
     ORDER BY r.YPCKPC;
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

-- After a head update: a note leaving "0" posts; a posted note audited later
-- has its receipt ledger rows audited with the head's audit stamps (the
-- audit screens then find them done).
CREATE OR REPLACE FUNCTION YK_RECEIPT_HEAD_AFTER() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
BEGIN
    IF COALESCE(OLD.RKZT00, '0') = '0' THEN
        PERFORM YK_POST_RECEIPT(NEW);
        -- a return to store also leaves the returning pharmacy (store_return.sql)
        IF NEW.RKLXBH = '06' THEN
            PERFORM YK_POST_STORE_RETURN_PHARMACY(NEW);
        END IF;
    ELSE
        UPDATE YK_YPMXZ0
           SET SFSH00 = 'Y',
               SHRQ00 = COALESCE(NEW.SHRQ00, YK_DB_DATE()),
               SHSJ00 = COALESCE(NEW.SHSJ00, YK_DB_TIME())
         WHERE DJH000 = NEW.RKDH00 AND YK_LEDGER_DOCUMENT(JZXZ00, RCLXBH) = 'YK_YPRKD0' AND SFSH00 = 'N'
           AND CRBMBH IS DISTINCT FROM 77777;
    END IF;
    RETURN NULL;
END;
$$;

-- Lines: the purchase unit price follows the invoice price; the lines of a
-- posted note keep what was posted (drug, quantity, factor, reversal link).
-- Its update trigger fires only for an update that changes one of those or
-- reprices the line (see its WHEN), not for the posting's own. It runs for every
-- line a save writes, and its look-up of the note is the same for any note: it
-- keeps its plan, which the program's sessions would otherwise make again for each
-- line (they plan their own statements for their values).
CREATE OR REPLACE FUNCTION YK_RECEIPT_LINE_GUARD() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public SET plan_cache_mode = auto
AS $$
DECLARE
    v_note  text := CASE WHEN TG_OP = 'INSERT' THEN NEW.RKDH00 ELSE OLD.RKDH00 END;
    v_state text;
BEGIN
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
-- The issued rows of the document are looked up by their index whatever the planner
-- knows of them: a plan the session kept from a moment the table was nearly empty read
-- every issued row there is at each issue.
CREATE OR REPLACE FUNCTION YK_ISSUE_HEAD_GUARD() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public SET enable_seqscan = off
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
           SET KCSL00 = CASE WHEN round(k.JLKCSL / OLD.K2J000, 3) = k.KCSL00
                             THEN round(k.JLKCSL / NEW.K2J000, 3)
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

CREATE OR REPLACE TRIGGER TR_YK_YPRKD0_AFUPD
    AFTER UPDATE OF RKZT00, SFSH00 ON YK_YPRKD0
    FOR EACH ROW
    WHEN ((COALESCE(OLD.RKZT00, '0') = '0' AND COALESCE(NEW.RKZT00, '0') <> '0')
          OR (COALESCE(OLD.RKZT00, '0') <> '0' AND NEW.SFSH00 = 'Y' AND OLD.SFSH00 IS DISTINCT FROM 'Y'))
    EXECUTE FUNCTION YK_RECEIPT_HEAD_AFTER();

CREATE OR REPLACE TRIGGER TR_YK_YPRKMX_BFID
    BEFORE INSERT OR DELETE ON YK_YPRKMX
    FOR EACH ROW EXECUTE FUNCTION YK_RECEIPT_LINE_GUARD();

CREATE OR REPLACE TRIGGER TR_YK_YPRKMX_BFUPD
    BEFORE UPDATE ON YK_YPRKMX
    FOR EACH ROW
    WHEN (NEW.RKDH00 IS DISTINCT FROM OLD.RKDH00 OR NEW.YPNM00 IS DISTINCT FROM OLD.YPNM00
          OR NEW.RKSL00 IS DISTINCT FROM OLD.RKSL00 OR NEW.ZHL000 IS DISTINCT FROM OLD.ZHL000
          OR NEW.CXRKPC IS DISTINCT FROM OLD.CXRKPC
          OR (NEW.GJDJ00 IS NOT DISTINCT FROM OLD.GJDJ00
              AND (NEW.GJDJ00 IS NULL OR NEW.FPGJDJ IS DISTINCT FROM OLD.FPGJDJ
                   OR NEW.KL0000 IS DISTINCT FROM OLD.KL0000)))
    EXECUTE FUNCTION YK_RECEIPT_LINE_GUARD();

-- The guard's own conditions as the trigger's: a batch choice of thousands of rows
-- that keeps within them calls no function per row.
CREATE OR REPLACE TRIGGER TR_YK_YPQLMX_TEMP_BFIU
    BEFORE INSERT OR UPDATE ON YK_YPQLMX_TEMP
    FOR EACH ROW
    WHEN (COALESCE(NEW.PCLYSL, 0) < 0 OR COALESCE(NEW.PCLYSL, 0) > COALESCE(NEW.PCKCSL, 0))
    EXECUTE FUNCTION YK_BATCH_CHOICE_GUARD();

CREATE OR REPLACE TRIGGER TR_YK_YPCKMX_AFINS
    AFTER INSERT ON YK_YPCKMX
    REFERENCING NEW TABLE AS added
    FOR EACH STATEMENT EXECUTE FUNCTION YK_POST_ISSUED_BATCHES();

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

-- Every figure of a batch or a store row that differs from the sum of its
-- ledger movements, or that is no finite number ('NaN' = 'NaN' holds in
-- PostgreSQL, so equality alone would let it pass); empty when the books
-- agree.  FIGURE names what differs:
--   base       stock in base units (a batch's PCKCSL, a store row's JLKCSL);
--   quantity   a store row's KCSL00 against the ledger in its stock units;
--   retail, purchase
--              the value at retail and at purchase prices (a batch's
--              PCKCJE/PCGJJE, a store row's KCJE00/KCGJJE);
--   retail of an empty batch, purchase of an empty batch
--              value left in a batch that holds nothing.
-- YPRKPC is the batch for a batch row and NULL for a store row.  The lines
-- of an offsetting receipt ("10") post value to the store row only.
CREATE OR REPLACE FUNCTION YK_CHECK_STOCK_LEDGER()
RETURNS TABLE (YKBMBH integer, YPNM00 integer, YPRKPC bigint, STOCK numeric, LEDGER numeric, FIGURE text)
LANGUAGE sql STABLE SET search_path = pg_catalog, public
AS $$
    WITH moves AS (
        SELECT z.YKBMBH, z.YPNM00, z.YPRKPC,
               round(COALESCE(z.SLSL00, 0) * COALESCE(z.ZHL000, 1), 3)
             - round(COALESCE(z.FCSL00, 0) * COALESCE(z.ZHL000, 1), 3) AS base,
               COALESCE(z.SLJE00, 0) - COALESCE(z.FCJE00, 0) AS retail,
               COALESCE(z.GJSLJE, 0) - COALESCE(z.GJFCJE, 0) AS purchase
          FROM YK_YPMXZ0 z
    ),
    batch_ledger AS (
        SELECT m.YPRKPC, sum(m.base) AS base, sum(m.retail) AS retail, sum(m.purchase) AS purchase
          FROM moves m WHERE m.YPRKPC IS NOT NULL GROUP BY m.YPRKPC
    ),
    batches AS (
        SELECT l.YPRKPC, h.YKBMBH, l.YPNM00, h.RKLXBH IS NOT DISTINCT FROM '10' AS amounts_only,
               CASE WHEN h.RKZT00 <> '0' THEN COALESCE(l.PCKCSL, 0) ELSE 0 END AS base,
               CASE WHEN h.RKZT00 <> '0' THEN l.PCKCJE ELSE 0 END AS retail,
               CASE WHEN h.RKZT00 <> '0' THEN l.PCGJJE ELSE 0 END AS purchase
          FROM YK_YPRKMX l JOIN YK_YPRKD0 h ON h.RKDH00 = l.RKDH00
         WHERE l.CXRKPC IS NULL
    ),
    batch_figures AS (
        SELECT b.YKBMBH, b.YPNM00, COALESCE(b.YPRKPC, g.YPRKPC) AS YPRKPC, f.stock, f.ledger, f.figure
          FROM batches b
          FULL JOIN batch_ledger g ON g.YPRKPC = b.YPRKPC
          CROSS JOIN LATERAL (VALUES
              ('base', COALESCE(b.base, 0), COALESCE(g.base, 0)),
              ('retail', COALESCE(b.retail, 0),
               CASE WHEN b.amounts_only THEN 0 ELSE COALESCE(g.retail, 0) END),
              ('purchase', COALESCE(b.purchase, 0),
               CASE WHEN b.amounts_only THEN 0 ELSE COALESCE(g.purchase, 0) END),
              ('retail of an empty batch', CASE WHEN COALESCE(b.base, 0) = 0 THEN COALESCE(b.retail, 0) ELSE 0 END,
               0),
              ('purchase of an empty batch', CASE WHEN COALESCE(b.base, 0) = 0 THEN COALESCE(b.purchase, 0) ELSE 0 END,
               0)) AS f (figure, stock, ledger)
    ),
    drug_ledger AS (
        SELECT m.YKBMBH, m.YPNM00, sum(m.base) AS base, sum(m.retail) AS retail, sum(m.purchase) AS purchase
          FROM moves m GROUP BY m.YKBMBH, m.YPNM00
    ),
    drug_figures AS (
        SELECT COALESCE(k.YKBMBH, g.YKBMBH) AS YKBMBH, COALESCE(k.YPNM00, g.YPNM00) AS YPNM00,
               NULL::bigint AS YPRKPC, f.stock, f.ledger, f.figure
          FROM YK_YPKCXX k
          FULL JOIN drug_ledger g ON g.YKBMBH = k.YKBMBH AND g.YPNM00 = k.YPNM00
          LEFT JOIN BM_YD0000 d ON d.YPNM00 = COALESCE(k.YPNM00, g.YPNM00)
          CROSS JOIN LATERAL (VALUES
              ('base', COALESCE(k.JLKCSL, 0), COALESCE(g.base, 0)),
              ('quantity', COALESCE(k.KCSL00, 0),
               round(COALESCE(g.base, 0) / COALESCE(NULLIF(d.K2J000, 0), 1), 3)),
              ('retail', COALESCE(k.KCJE00, 0), COALESCE(g.retail, 0)),
              ('purchase', COALESCE(k.KCGJJE, 0), COALESCE(g.purchase, 0))) AS f (figure, stock, ledger)
    )
    SELECT x.YKBMBH, x.YPNM00, x.YPRKPC, x.stock, x.ledger, x.figure
      FROM (SELECT * FROM batch_figures UNION ALL SELECT * FROM drug_figures) x
     WHERE x.stock <> x.ledger
        OR NOT (x.stock > '-Infinity' AND x.stock < 'Infinity')
        OR NOT (x.ledger > '-Infinity' AND x.ledger < 'Infinity')
     ORDER BY 1, 2, 3, 6
$$;
