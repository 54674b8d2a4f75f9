-- Price changes: the look-ups of the entry screens, the pharmacy lines of a
-- saved sheet, and the confirmation that puts the new prices into force.
--
-- A confirmation revalues the stock it finds at the new prices and books the
-- difference, so that for every department it touches
--     value at the old prices + booked gain = value at the new prices
-- to the cent:
--   * a store (department kind "6"): every batch of the drug (YK_YPRKMX) is
--     worth ROUND(stock in stock units x new price, 2) afterwards; the change
--     of each batch's value is one ledger row "R" of type "TJ" without
--     quantity (so the stock still equals the ledger), the store row YK_YPKCXX
--     moves by their sum and takes the new prices;
--   * a pharmacy: its stock row YF_YPKCXX is worth ROUND(stock x price, 2) at
--     the old and at the new retail price (the stock in stock units unrounded,
--     as the batches are valued), its batches take the new price.
-- Each department and drug gets one row in YK_YPTJSY with both values and
-- the gain.
--
-- While the confirmation runs the stores it changes carry the lock "5"
-- (BM_BMBM00.FYBZ00), set by a conditional update: a posting that reads the
-- lock (YK_CHECK_STORE_LOCK, FOR SHARE) waits until the change has
-- committed, and a change waits for postings that have read it.  The lock is
-- released before the confirmation returns, inside the same transaction.
--
-- Lock order as in posting.sql: the sheet's head, its lines in key order, the
-- stores' department rows, then the stock rows in key order (store rows by
-- drug, batches by key, pharmacy rows by pharmacy and drug, their batches by
-- key).

-- Look-ups ----------------------------------------------------------------------

-- The drugs attached to a store, with their prices per stock unit and the
-- store stock in stock units (the drug look-up of the entry screen).
CREATE OR REPLACE VIEW VW_YK_YXYPXX AS
SELECT k.YKBMBH, d.YPNM00, d.YPBM00, d.YPMC00, d.YPMC00 AS SPM000, d.YPGG00, d.PYSM00, d.WBSM00,
       d.LBBH00, d.YLBH00, d.JXBH00, d.KCDW00, d.K2J000, d.M2J000, d.Z2J000,
       d.LSJ000, d.PFJ000, d.GJJ000, d.YPJCL0, d.ZFZGDJ,
       k.KCSL00, k.KCSL00 AS KC0000, d.SCCJZW AS SCCJ00, g.GHDWMC, d.YPMLBZ, d.SFKYYY
  FROM YK_YPKCXX k
  JOIN BM_YD0000 d ON d.YPNM00 = k.YPNM00
  LEFT JOIN BM_YPGHDW g ON g.GHDWNM = d.GHDWNM;

-- The same drugs, one row per drug and store, for the generation of a sheet.
CREATE OR REPLACE VIEW VW_YK_YPXX00 AS
SELECT * FROM VW_YK_YXYPXX;

-- Every drug of the catalogue (the scheduled sheet's look-up and import).
CREATE OR REPLACE VIEW VW_YK_YPJBXX AS
SELECT d.YPNM00, d.YPBM00, d.YPMC00, d.YPMC00 AS SPM000, d.YPGG00, d.PYSM00, d.WBSM00,
       d.KCDW00, d.K2J000, d.M2J000, d.Z2J000, d.LSJ000, d.PFJ000, d.GJJ000, d.YPJCL0,
       d.SCCJZW AS SCCJ00, g.GHDWMC, COALESCE(d.SFKYYY, 'N') AS SFKYYY
  FROM BM_YD0000 d
  LEFT JOIN BM_YPGHDW g ON g.GHDWNM = d.GHDWNM;

-- The lines of a sheet with the gains to show: a confirmed line carries what its
-- confirmation booked for its department and drug (YK_YPTJSY: every batch at its
-- own price, the stock as it stood then, 0 where nothing was in stock); a line not
-- yet confirmed carries the estimate from its real stock and the sheet's prices.
CREATE OR REPLACE VIEW VW_YK_YPTJMX_SY AS
SELECT x.*,
       CASE WHEN x.SFQR00 = 'Y'
            THEN COALESCE((SELECT sum(s.GJSYJE) FROM YK_YPTJSY s
                            WHERE s.YPTJPC = x.YPTJPC AND s.BMBH00 = x.YXBMBH AND s.YPNM00 = x.YPNM00), 0)
            ELSE round(x.SJKC00 * (x.XPFDJ0 - x.YPFDJ0), 2) END AS SY_GJSY,
       CASE WHEN x.SFQR00 = 'Y'
            THEN COALESCE((SELECT sum(s.LSSYJE) FROM YK_YPTJSY s
                            WHERE s.YPTJPC = x.YPTJPC AND s.BMBH00 = x.YXBMBH AND s.YPNM00 = x.YPNM00), 0)
            ELSE round(x.SJKC00 * (x.XLSDJ0 - x.YLSDJ0), 2) END AS SY_TJSY,
       (x.SFQR00 = 'Y') AS SY_BOOKED
  FROM YK_YPTJMX x;

-- The printable lines of a sheet per department.
CREATE OR REPLACE VIEW VW_YK_YPTJDZDYDY AS
SELECT x.YPTJPC, x.YXBMBH, x.TJMXPC, d.YPBM00, x.YPMC00, x.YPGG00, x.TJDW00, x.ZMKC00, x.SJKC00,
       x.YPFDJ0, x.XPFDJ0, x.YLSDJ0, x.XLSDJ0, x.XPFDJ0 - x.YPFDJ0 AS C_GJCJ, x.XLSDJ0 - x.YLSDJ0 AS C_LSCJ,
       x.SY_GJSY AS C_GJSY, x.SY_TJSY AS C_TJSY, x.BZ0000, t.BZ0000 AS TJYJ00
  FROM VW_YK_YPTJMX_SY x
  JOIN YK_YPTJ00 t ON t.YPTJPC = x.YPTJPC
  JOIN BM_YD0000 d ON d.YPNM00 = x.YPNM00;

-- What the sheet's report file prints: the lines of one department with its name
-- and the sheet's execution date.
CREATE OR REPLACE VIEW VW_YK_TJDDY AS
SELECT v.*, b.BMMC00, t.QRRQ00
  FROM VW_YK_YPTJDZDYDY v
  JOIN YK_YPTJ00 t ON t.YPTJPC = v.YPTJPC
  LEFT JOIN BM_BMBM00 b ON b.BMBH00 = v.YXBMBH;

-- Pharmacy lines of a saved sheet ------------------------------------------------

-- Rebuilds the open pharmacy lines of a sheet from its store lines: one line
-- per store line and pharmacy that keeps the drug, with the pharmacy's stock
-- and retail price.  A sheet for the store only ("T") has none.
CREATE OR REPLACE FUNCTION SP_YK_YPTJYFSY(p_yptjpc text, p_ykbmbh integer) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    v_mode text;
BEGIN
    SELECT btrim(COALESCE(ZTYFJG, 'N')) INTO v_mode FROM YK_YPTJ00
     WHERE YPTJPC = p_yptjpc AND YKBMBH = p_ykbmbh FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION '该调价单不存在！';
    END IF;
    DELETE FROM YK_YPTJMX x
     USING BM_BMBM00 b
     WHERE x.YPTJPC = p_yptjpc AND b.BMBH00 = x.YXBMBH AND b.BMXZ00 IN ('2', '3')
       AND COALESCE(x.SFQR00, 'N') <> 'Y';
    IF v_mode = 'T' THEN
        RETURN;
    END IF;
    INSERT INTO YK_YPTJMX (YPTJPC, YXBMBH, YPNM00, YPMC00, YPGG00, TJDW00, ZHL000, ZMKC00, SJKC00, KL0000,
                           YPFDJ0, XPFDJ0, GJPJDJ, YLSDJ0, XLSDJ0, ZFZGDJ, BZ0000, SFQR00)
    SELECT x.YPTJPC, y.YFBMBH, x.YPNM00, x.YPMC00, x.YPGG00, x.TJDW00, x.ZHL000,
           round(COALESCE(y.SJKCSL, 0) / COALESCE(NULLIF(d.K2J000, 0), 1), 3),
           round(COALESCE(y.SJKCSL, 0) / COALESCE(NULLIF(d.K2J000, 0), 1), 3), x.KL0000,
           x.YPFDJ0, x.XPFDJ0, x.GJPJDJ, COALESCE(y.LSDJ00, x.YLSDJ0), x.XLSDJ0, x.ZFZGDJ, x.BZ0000,
           COALESCE(x.SFQR00, 'N')
      FROM YK_YPTJMX x
      JOIN BM_YD0000 d ON d.YPNM00 = x.YPNM00
      JOIN YF_YPKCXX y ON y.YPNM00 = x.YPNM00
      JOIN BM_BMBM00 b ON b.BMBH00 = y.YFBMBH AND b.BMXZ00 IN ('2', '3') AND b.FLAG00 = '1'
     WHERE x.YPTJPC = p_yptjpc AND x.YXBMBH = p_ykbmbh AND COALESCE(x.SFQR00, 'N') <> 'Y'
     ORDER BY x.TJMXPC, y.YFBMBH;
END;
$$;

-- The scheduled sheet's save: the same lines.
CREATE OR REPLACE FUNCTION SP_YK_YPTJYKYFSY(p_yptjpc text, p_ykbmbh integer) RETURNS void
LANGUAGE sql SET search_path = pg_catalog, public
AS $$ SELECT SP_YK_YPTJYFSY(p_yptjpc, p_ykbmbh) $$;

-- Steps the scheduled screens run around the confirmation; the work is done
-- by SP_YK_YPTJYKYFSY and SP_YK_YPTJ_GD, so these have nothing left to do.
CREATE OR REPLACE FUNCTION SF_YK_FYTBTJSRSJSC(p_yptjpc text, p_ykbmbh integer) RETURNS void
LANGUAGE sql AS $$ SELECT $$;
CREATE OR REPLACE FUNCTION SF_YK_FYTBTJSCLSSJ(p_yptjpc text, p_ykbmbh integer) RETURNS void
LANGUAGE sql AS $$ SELECT $$;
CREATE OR REPLACE FUNCTION SF_YK_FYTBTJ(p_yptjpc text, p_qrrbh0 integer, p_ykbmbh integer) RETURNS void
LANGUAGE sql AS $$ SELECT $$;

-- Confirmation --------------------------------------------------------------------

-- Revalues one store's batches and stock rows for the chosen lines of a sheet
-- (their stock rows and batches locked by the caller).
CREATE OR REPLACE FUNCTION YK_PRICE_CHANGE_STORE(p_yptjpc text, p_store integer, p_chosen_only boolean,
                                                 p_wholesale boolean, p_date text, p_time text) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
BEGIN
    CREATE TEMP TABLE IF NOT EXISTS yk_tj_batch (
        YPRKPC bigint, YPNM00 integer, new_retail numeric(14,2), new_purchase numeric(14,2),
        gain numeric(14,2), purchase_gain numeric(14,2), retail_price numeric(14,4),
        purchase_price numeric(14,4), zhl numeric, unit text) ON COMMIT DROP;
    TRUNCATE yk_tj_batch;
    INSERT INTO yk_tj_batch
    SELECT m.YPRKPC, m.YPNM00, v.new_retail, v.new_purchase,
           v.new_retail - m.PCKCJE, v.new_purchase - m.PCGJJE,
           round(x.XLSDJ0 * m.ZHL000 / v.k2j, 4),
           CASE WHEN p_wholesale THEN m.GJDJ00 ELSE round(x.XPFDJ0 * m.ZHL000 / v.k2j, 4) END,
           m.ZHL000, m.RKDW00
      FROM YK_YPTJMX x
      JOIN YK_YPRKMX m ON m.YPNM00 = x.YPNM00 AND m.CXRKPC IS NULL
      JOIN YK_YPRKD0 h ON h.RKDH00 = m.RKDH00 AND h.YKBMBH = p_store AND h.RKZT00 <> '0'
                      AND h.RKLXBH IS DISTINCT FROM '10'
      JOIN BM_YD0000 d ON d.YPNM00 = x.YPNM00
     CROSS JOIN LATERAL (
           SELECT COALESCE(NULLIF(d.K2J000, 0), 1) AS k2j) k
     CROSS JOIN LATERAL (
           SELECT k.k2j,
                  round(COALESCE(m.PCKCSL, 0) / k.k2j * x.XLSDJ0, 2) AS new_retail,
                  CASE WHEN p_wholesale THEN m.PCGJJE
                       ELSE round(COALESCE(m.PCKCSL, 0) / k.k2j * x.XPFDJ0, 2) END AS new_purchase) v
     WHERE x.YPTJPC = p_yptjpc AND x.YXBMBH = p_store
       AND (CASE WHEN p_chosen_only THEN x.SFQR00 = 'T' ELSE COALESCE(x.SFQR00, 'N') <> 'Y' END);

    UPDATE YK_YPRKMX m
       SET PCKCJE = b.new_retail, PCGJJE = b.new_purchase, XXLSDJ = b.retail_price, GJDJ00 = b.purchase_price
      FROM yk_tj_batch b
     WHERE m.YPRKPC = b.YPRKPC;

    WITH drug AS (
        SELECT b.YPNM00, sum(b.gain) AS gain, sum(b.purchase_gain) AS purchase_gain
          FROM yk_tj_batch b GROUP BY b.YPNM00
    ),
    line AS (
        SELECT x.YPNM00, x.XLSDJ0, x.XPFDJ0
          FROM YK_YPTJMX x
         WHERE x.YPTJPC = p_yptjpc AND x.YXBMBH = p_store
           AND (CASE WHEN p_chosen_only THEN x.SFQR00 = 'T' ELSE COALESCE(x.SFQR00, 'N') <> 'Y' END)
    ),
    before AS (
        SELECT k.YPNM00, k.KCSL00, k.KCJE00, k.KCGJJE, COALESCE(g.gain, 0) AS gain,
               COALESCE(g.purchase_gain, 0) AS purchase_gain
          FROM YK_YPKCXX k
          JOIN line l ON l.YPNM00 = k.YPNM00
          LEFT JOIN drug g ON g.YPNM00 = k.YPNM00
         WHERE k.YKBMBH = p_store
    ),
    stock AS (
        UPDATE YK_YPKCXX k
           SET LSJ000 = l.XLSDJ0,
               GJJ000 = CASE WHEN p_wholesale THEN k.GJJ000 ELSE l.XPFDJ0 END,
               PFJ000 = CASE WHEN p_wholesale THEN l.XPFDJ0 ELSE k.PFJ000 END,
               KCJE00 = k.KCJE00 + b.gain,
               KCGJJE = k.KCGJJE + b.purchase_gain
          FROM line l JOIN before b ON b.YPNM00 = l.YPNM00
         WHERE k.YKBMBH = p_store AND k.YPNM00 = l.YPNM00
    )
    INSERT INTO YK_YPTJSY (YPTJPC, BMBH00, YPNM00, KCSL00, YLSJE0, XLSJE0, LSSYJE, YGJJE0, XGJJE0, GJSYJE,
                           QRRQ00, QRSJ00)
    SELECT p_yptjpc, p_store, b.YPNM00, b.KCSL00, b.KCJE00, b.KCJE00 + b.gain, b.gain,
           b.KCGJJE, b.KCGJJE + b.purchase_gain, b.purchase_gain, p_date, p_time
      FROM before b;

    -- one ledger row per batch whose value moved, in the batch's unit, with the
    -- drug's balance after that row as a receipt writes it: the store row's value
    -- before the change plus the batches revalued so far, in key order
    INSERT INTO YK_YPMXZ0 (
        MXZLSH, YKBMBH, YPNM00, YPMC00, YPGG00, JZRQ00, JZSJ00, JZXZ00, DJH000, RCLXBH, RCLXMC, CRBMBH,
        YPRKPC, SCPH00, YPSXRQ, PZWH00, ZBQNM0, JZDW00, ZHL000, SLSL00, SLDJ00, SLJE00, GJSLJE,
        FCSL00, FCDJ00, FCJE00, GJFCJE, GJDJ00, JCSL00, JCDJ00, JCJE00, JCGJDJ, JCGJJE,
        ZYJCSL, ZYJCJE, ZYGJJE, ZY0000, SFSH00, SHRQ00, SHSJ00, SFJZ00)
    SELECT nextval('SQ_YK_YPMXZ0_MXZLSH'), p_store, r.YPNM00, d.YPMC00, d.YPGG00, p_date, p_time, 'R',
           p_yptjpc, 'TJ', '调价', p_store, r.YPRKPC, m.SCPH00, m.YPSXRQ, m.PZWH00, m.ZBQNM0, r.unit, r.zhl,
           0, r.retail_price, r.gain, r.purchase_gain, 0, 0, 0, 0, r.purchase_price,
           r.balance, CASE WHEN r.balance <> 0 THEN round(r.kcje / r.balance, 4) ELSE 0 END, r.kcje,
           CASE WHEN r.balance <> 0 THEN round(r.kcgjje / r.balance, 4) ELSE 0 END, r.kcgjje,
           r.balance, r.kcje, r.kcgjje,
           '调价', 'Y', p_date, p_time, 'N'
      FROM (SELECT b.*,
                   k.KCJE00 - sum(b.gain) OVER drug + sum(b.gain) OVER upto AS kcje,
                   k.KCGJJE - sum(b.purchase_gain) OVER drug + sum(b.purchase_gain) OVER upto AS kcgjje,
                   round(COALESCE(k.JLKCSL, 0) / COALESCE(NULLIF(b.zhl, 0), 1), 3) AS balance
              FROM yk_tj_batch b
              JOIN YK_YPKCXX k ON k.YKBMBH = p_store AND k.YPNM00 = b.YPNM00
            WINDOW drug AS (PARTITION BY b.YPNM00),
                   upto AS (PARTITION BY b.YPNM00 ORDER BY b.YPRKPC ROWS UNBOUNDED PRECEDING)) r
      JOIN YK_YPRKMX m ON m.YPRKPC = r.YPRKPC
      JOIN BM_YD0000 d ON d.YPNM00 = r.YPNM00
     WHERE r.gain <> 0 OR r.purchase_gain <> 0
     ORDER BY r.YPRKPC;
END;
$$;

-- Revalues the pharmacies' stock for the chosen pharmacy lines of a sheet.
CREATE OR REPLACE FUNCTION YK_PRICE_CHANGE_PHARMACIES(p_yptjpc text, p_chosen_only boolean, p_date text,
                                                      p_time text) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
BEGIN
    PERFORM 1 FROM YF_YPKCXX y
      JOIN YK_YPTJMX x ON x.YXBMBH = y.YFBMBH AND x.YPNM00 = y.YPNM00
     WHERE x.YPTJPC = p_yptjpc
       AND (CASE WHEN p_chosen_only THEN x.SFQR00 = 'T' ELSE COALESCE(x.SFQR00, 'N') <> 'Y' END)
     ORDER BY y.YFBMBH, y.YPNM00 FOR UPDATE OF y;
    PERFORM 1 FROM YF_PCKCMX p
      JOIN YK_YPTJMX x ON x.YXBMBH = p.YFBMBH AND x.YPNM00 = p.YPNM00
     WHERE x.YPTJPC = p_yptjpc
       AND (CASE WHEN p_chosen_only THEN x.SFQR00 = 'T' ELSE COALESCE(x.SFQR00, 'N') <> 'Y' END)
     ORDER BY p.KCLSH0 FOR UPDATE OF p;

    WITH line AS (
        SELECT x.YXBMBH, x.YPNM00, x.XLSDJ0, x.YLSDJ0, x.XPFDJ0, x.YPFDJ0
          FROM YK_YPTJMX x
          JOIN BM_BMBM00 b ON b.BMBH00 = x.YXBMBH AND b.BMXZ00 IN ('2', '3')
         WHERE x.YPTJPC = p_yptjpc
           AND (CASE WHEN p_chosen_only THEN x.SFQR00 = 'T' ELSE COALESCE(x.SFQR00, 'N') <> 'Y' END)
    ),
    valued AS (
        SELECT l.*, q.stock, q.old_price,
               round(q.exact * q.old_price, 2) AS old_value, round(q.exact * l.XLSDJ0, 2) AS new_value,
               round(q.exact * COALESCE(l.YPFDJ0, 0), 2) AS old_purchase,
               round(q.exact * COALESCE(l.XPFDJ0, 0), 2) AS new_purchase
          FROM line l
          JOIN YF_YPKCXX y ON y.YFBMBH = l.YXBMBH AND y.YPNM00 = l.YPNM00
          JOIN BM_YD0000 d ON d.YPNM00 = l.YPNM00
         CROSS JOIN LATERAL (
               SELECT COALESCE(y.SJKCSL, 0) / COALESCE(NULLIF(d.K2J000, 0), 1) AS exact,
                      round(COALESCE(y.SJKCSL, 0) / COALESCE(NULLIF(d.K2J000, 0), 1), 3) AS stock,
                      COALESCE(y.LSDJ00, l.YLSDJ0, 0) AS old_price) q
    ),
    stock AS (
        UPDATE YF_YPKCXX y SET LSDJ00 = v.XLSDJ0
          FROM valued v
         WHERE y.YFBMBH = v.YXBMBH AND y.YPNM00 = v.YPNM00
    ),
    batches AS (
        UPDATE YF_PCKCMX p SET LSDJ00 = v.XLSDJ0
          FROM valued v
         WHERE p.YFBMBH = v.YXBMBH AND p.YPNM00 = v.YPNM00
    )
    INSERT INTO YK_YPTJSY (YPTJPC, BMBH00, YPNM00, KCSL00, YLSJE0, XLSJE0, LSSYJE, YGJJE0, XGJJE0, GJSYJE,
                           QRRQ00, QRSJ00)
    SELECT p_yptjpc, v.YXBMBH, v.YPNM00, v.stock, v.old_value, v.new_value, v.new_value - v.old_value,
           v.old_purchase, v.new_purchase, v.new_purchase - v.old_purchase, p_date, p_time
      FROM valued v;
END;
$$;

-- Puts the new prices of an open sheet into force: every line not yet
-- confirmed, or (p_chosen_only) the lines chosen for confirmation ("T").  A
-- sheet scheduled for a later moment is refused; a sheet confirmed already is
-- refused, so a second confirmation changes nothing.
-- p_now is the moment the change happens: the database clock, or the moment the
-- scheduled job hands over.
CREATE OR REPLACE FUNCTION YK_APPLY_PRICE_CHANGE(p_yptjpc text, p_qrrbh0 integer, p_ykbmbh integer,
                                                 p_chosen_only boolean, p_now timestamp DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    h           YK_YPTJ00%ROWTYPE;
    v_date      text := COALESCE(to_char(p_now, 'YYYYMMDD'), YK_DB_DATE());
    v_time      text := COALESCE(to_char(p_now, 'HH24:MI:SS'), YK_DB_TIME());
    v_mode      text;
    v_wholesale boolean := YK_PARAM('YK_SFXSPFJ') = 'Y';
    v_stores    integer[];
    v_store     integer;
    v_bad       record;
    v_flag      text;
BEGIN
    SELECT * INTO h FROM YK_YPTJ00 WHERE YPTJPC = p_yptjpc FOR UPDATE;
    IF NOT FOUND OR h.YKBMBH IS DISTINCT FROM p_ykbmbh THEN
        RAISE EXCEPTION '该调价单不存在！';
    END IF;
    IF COALESCE(h.SFQR00, 'N') <> 'N' THEN
        RAISE EXCEPTION '调价单%已确认,不能重复确认.', btrim(p_yptjpc);
    END IF;
    IF btrim(COALESCE(h.YYTJRQ, '')) <> ''
       AND btrim(h.YYTJRQ) || COALESCE(NULLIF(btrim(h.YYTJSJ), ''), '00:00:00') > v_date || v_time THEN
        RAISE EXCEPTION '调价单%预约于% %调价,未到调价时间.', btrim(p_yptjpc), btrim(h.YYTJRQ),
            COALESCE(NULLIF(btrim(h.YYTJSJ), ''), '00:00:00');
    END IF;
    v_mode := btrim(COALESCE(h.ZTYFJG, 'N'));

    PERFORM 1 FROM YK_YPTJMX WHERE YPTJPC = p_yptjpc ORDER BY TJMXPC FOR UPDATE;
    SELECT x.YPMC00, x.XLSDJ0, x.XPFDJ0 INTO v_bad
      FROM YK_YPTJMX x
     WHERE x.YPTJPC = p_yptjpc
       AND (CASE WHEN p_chosen_only THEN x.SFQR00 = 'T' ELSE COALESCE(x.SFQR00, 'N') <> 'Y' END)
       AND (x.XLSDJ0 IS NULL OR x.XLSDJ0 <= 0 OR x.XPFDJ0 IS NULL OR x.XPFDJ0 < 0)
     ORDER BY x.TJMXPC LIMIT 1;
    IF FOUND THEN
        RAISE EXCEPTION '药品"%"的新价格无效,不能调价.', v_bad.YPMC00;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM YK_YPTJMX x
                    WHERE x.YPTJPC = p_yptjpc
                      AND (CASE WHEN p_chosen_only THEN x.SFQR00 = 'T'
                                ELSE COALESCE(x.SFQR00, 'N') <> 'Y' END)) THEN
        RAISE EXCEPTION '没有选择任何药品，调价无法继续!';
    END IF;

    -- the stores whose prices change, locked in department order
    SELECT array_agg(DISTINCT x.YXBMBH ORDER BY x.YXBMBH) INTO v_stores
      FROM YK_YPTJMX x JOIN BM_BMBM00 b ON b.BMBH00 = x.YXBMBH AND b.BMXZ00 = '6'
     WHERE v_mode <> 'Y' AND x.YPTJPC = p_yptjpc
       AND (CASE WHEN p_chosen_only THEN x.SFQR00 = 'T' ELSE COALESCE(x.SFQR00, 'N') <> 'Y' END);
    FOREACH v_store IN ARRAY COALESCE(v_stores, '{}') LOOP
        UPDATE BM_BMBM00 SET FYBZ00 = '5'
         WHERE BMBH00 = v_store AND btrim(COALESCE(FYBZ00, '0')) = '0';
        IF NOT FOUND THEN
            SELECT btrim(COALESCE(FYBZ00, '0')) INTO v_flag FROM BM_BMBM00 WHERE BMBH00 = v_store;
            IF v_flag = '3' THEN
                RAISE EXCEPTION '药库正在盘点状态,不能进行调价操作.';
            END IF;
            RAISE EXCEPTION '药库正在调价状态,不能进行任何出入库操作.';
        END IF;
    END LOOP;

    FOREACH v_store IN ARRAY COALESCE(v_stores, '{}') LOOP
        PERFORM YK_LOCK_STOCK_ROWS(v_store, (
            SELECT array_agg(x.YPNM00 ORDER BY x.YPNM00) FROM YK_YPTJMX x
             WHERE x.YPTJPC = p_yptjpc AND x.YXBMBH = v_store
               AND (CASE WHEN p_chosen_only THEN x.SFQR00 = 'T' ELSE COALESCE(x.SFQR00, 'N') <> 'Y' END)));
        PERFORM 1 FROM YK_YPRKMX m
          JOIN YK_YPRKD0 r ON r.RKDH00 = m.RKDH00 AND r.YKBMBH = v_store
          JOIN YK_YPTJMX x ON x.YPNM00 = m.YPNM00 AND x.YPTJPC = p_yptjpc AND x.YXBMBH = v_store
         WHERE (CASE WHEN p_chosen_only THEN x.SFQR00 = 'T' ELSE COALESCE(x.SFQR00, 'N') <> 'Y' END)
         ORDER BY m.YPRKPC FOR UPDATE OF m;
    END LOOP;
    FOREACH v_store IN ARRAY COALESCE(v_stores, '{}') LOOP
        PERFORM YK_PRICE_CHANGE_STORE(p_yptjpc, v_store, p_chosen_only, v_wholesale, v_date, v_time);
    END LOOP;
    IF v_mode <> 'T' THEN
        PERFORM YK_PRICE_CHANGE_PHARMACIES(p_yptjpc, p_chosen_only, v_date, v_time);
    END IF;

    -- the catalogue's prices follow the sheet's own store
    IF p_ykbmbh = ANY (COALESCE(v_stores, '{}')) THEN
        UPDATE BM_YD0000 d
           SET LSJ000 = x.XLSDJ0,
               GJJ000 = CASE WHEN v_wholesale THEN d.GJJ000 ELSE x.XPFDJ0 END,
               PFJ000 = CASE WHEN v_wholesale THEN x.XPFDJ0 ELSE d.PFJ000 END
          FROM YK_YPTJMX x
         WHERE x.YPTJPC = p_yptjpc AND x.YXBMBH = p_ykbmbh AND d.YPNM00 = x.YPNM00
           AND (CASE WHEN p_chosen_only THEN x.SFQR00 = 'T' ELSE COALESCE(x.SFQR00, 'N') <> 'Y' END);
    END IF;

    UPDATE YK_YPTJMX x SET SFQR00 = 'Y', QRRQ00 = v_date, QRSJ00 = v_time
     WHERE x.YPTJPC = p_yptjpc
       AND (CASE WHEN p_chosen_only THEN x.SFQR00 = 'T' ELSE COALESCE(x.SFQR00, 'N') <> 'Y' END);
    UPDATE BM_BMBM00 SET FYBZ00 = '0'
     WHERE BMBH00 = ANY (COALESCE(v_stores, '{}')) AND FYBZ00 = '5';
    IF NOT p_chosen_only THEN
        UPDATE YK_YPTJ00 SET SFQR00 = 'Y', QRRBH0 = p_qrrbh0, QRRQ00 = v_date, QRSJ00 = v_time
         WHERE YPTJPC = p_yptjpc AND SFQR00 = 'N';
    END IF;
END;
$$;

CREATE OR REPLACE FUNCTION SP_YK_YPTJ(p_yptjpc text, p_qrrbh0 integer, p_ykbmbh integer) RETURNS void
LANGUAGE sql SET search_path = pg_catalog, public
AS $$ SELECT YK_APPLY_PRICE_CHANGE(p_yptjpc, p_qrrbh0, p_ykbmbh, false) $$;

-- The scheduled audit: only the chosen lines ("T").
CREATE OR REPLACE FUNCTION SP_YK_YPTJ_GD(p_yptjpc text, p_ykbmbh integer, p_qrrbh0 integer) RETURNS void
LANGUAGE sql SET search_path = pg_catalog, public
AS $$ SELECT YK_APPLY_PRICE_CHANGE(p_yptjpc, p_qrrbh0, p_ykbmbh, true) $$;

-- Closes a scheduled sheet once every line is confirmed.
CREATE OR REPLACE FUNCTION SP_YK_YPTJZQRBZ_GD(p_yptjpc text) RETURNS void
LANGUAGE sql SET search_path = pg_catalog, public
AS $$
    UPDATE YK_YPTJ00 t
       SET SFQR00 = 'Y',
           QRRQ00 = COALESCE(t.QRRQ00, YK_DB_DATE()), QRSJ00 = COALESCE(t.QRSJ00, YK_DB_TIME()),
           QRRBH0 = COALESCE(t.QRRBH0, t.YYSHY0, t.CZYBH0)
     WHERE t.YPTJPC = p_yptjpc AND t.SFQR00 = 'N'
       AND NOT EXISTS (SELECT 1 FROM YK_YPTJMX x WHERE x.YPTJPC = t.YPTJPC AND COALESCE(x.SFQR00, 'N') <> 'Y')
$$;

-- Scheduled changes --------------------------------------------------------------

-- Puts into force every audited scheduled sheet, of any store, whose moment has
-- come by p_now: all its open lines, recorded as confirmed by the employee who
-- audited the schedule, at p_now.  The database's scheduler runs it every minute
-- (scripts/db schedule); a sheet that cannot be put into force now (a stock-take
-- holds the store, a price no longer valid) is left open, reported in the server
-- log, and tried again at the next run.  Returns the sheets put into force.
CREATE OR REPLACE FUNCTION YK_APPLY_DUE_PRICE_CHANGES(p_now timestamp) RETURNS text[]
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    v_moment  text := to_char(p_now, 'YYYYMMDDHH24:MI:SS');
    v_sheet   record;
    v_applied text[] := '{}';
BEGIN
    FOR v_sheet IN
        SELECT t.YPTJPC, t.YKBMBH, COALESCE(t.YYSHY0, t.CZYBH0) AS auditor
          FROM YK_YPTJ00 t
         WHERE t.SFQR00 = 'N' AND btrim(COALESCE(t.YYSHBZ, '')) = 'Y'
           AND btrim(COALESCE(t.YYTJRQ, '')) <> ''
           AND btrim(t.YYTJRQ) || COALESCE(NULLIF(btrim(t.YYTJSJ), ''), '00:00:00') <= v_moment
         ORDER BY btrim(t.YYTJRQ) || COALESCE(NULLIF(btrim(t.YYTJSJ), ''), '00:00:00'), t.YPTJPC
    LOOP
        BEGIN
            PERFORM YK_APPLY_PRICE_CHANGE(v_sheet.YPTJPC, v_sheet.auditor, v_sheet.YKBMBH, false, p_now);
            v_applied := v_applied || btrim(v_sheet.YPTJPC);
        EXCEPTION WHEN OTHERS THEN
            RAISE WARNING '调价单% 未能按预约调价: %', btrim(v_sheet.YPTJPC), SQLERRM;
        END;
    END LOOP;
    RETURN v_applied;
END;
$$;
