-- Receipt services: the purchase-plan quota of a receipt line, the
-- confirmation of a temporary note and the reversal of confirmed batches.
-- Stock and ledger are posted by the triggers of posting.sql when a note
-- leaves state "0".

-- The first day whose plans and receipts count towards a drug's purchase-plan
-- room (YK_YKZJJTCGD days back), or NULL when the parameter is 0 or below:
-- then every plan counts, and receipts from the drug's first plan on.
CREATE OR REPLACE FUNCTION YK_PLAN_ROOM_SINCE()
RETURNS text
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, public
AS $$
DECLARE
    v_value text := YK_PARAM('YK_YKZJJTCGD');
BEGIN
    IF v_value !~ '^-?[0-9]{1,9}$' THEN
        RAISE EXCEPTION '系统参数YK_YKZJJTCGD超过有效范围[0..999999999]!';
    END IF;
    IF v_value::integer > 0 THEN
        -- Beyond some thousand years every plan counts; the calendar ends before 999999999 days.
        RETURN to_char(LOCALTIMESTAMP - make_interval(days => least(v_value::integer, 700000)), 'YYYYMMDD');
    END IF;
    RETURN NULL;
END;
$$;

-- Receipts of the same drugs saved at the same moment take their turns at the plans'
-- room: each locks, in key order, the first plan line in force of each of its drugs (the
-- note's store's, or every store's for a new note) before it reads what the other notes
-- received, and the later one reads only once the earlier has committed. Its callers are
-- volatile, so the rows they read after the lock are those committed by then. Receipts of
-- other drugs lock other lines and never wait; plan lines are the only rows locked here,
-- so a word change or a catalogue save of the same drugs is not met.
CREATE OR REPLACE FUNCTION YK_PLAN_ROOM_TAKE_TURN(P_DRUGS integer[], P_SINCE text, P_STORE integer)
RETURNS void
LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog, public
AS $$
BEGIN
    PERFORM 1
       FROM YK_CGJHMX l
      WHERE l.CGMXXH = ANY (ARRAY(
                SELECT min(m.CGMXXH)
                  FROM YK_CGJHMX m
                  JOIN YK_YPCGJH p ON p.CGJHDH = m.CGJHDH
                 WHERE m.YPNM00 = ANY (P_DRUGS) AND p.SFQR00 = 'Y'
                   AND (P_SINCE IS NULL OR p.QRRQ00 >= P_SINCE)
                   AND (P_STORE IS NULL OR p.YKBMBH = P_STORE)
                 GROUP BY m.YPNM00))
      ORDER BY l.CGMXXH
        FOR NO KEY UPDATE;
END;
$$;

-- The purchase-plan quota (SP_YK_YPRKSLBDYCGSL_DGYP below) of every line of a
-- note at once: P_DRUGS holds the lines' drugs in their order (NULL for a line
-- without one), P2 is the note; one row per line, LINE its place from 1,
-- RESULT the quota of its drug.  A save checks all its lines with one call:
-- the plans and receipts of each drug are summed once, however many lines
-- name it. Its statements are the same at every save: it keeps their plans,
-- which the program's sessions would otherwise make again at each save (they
-- plan their own statements for their values), some 2 ms of a 200-line note.
CREATE OR REPLACE FUNCTION YK_PLAN_ROOM_OF_LINES(P_DRUGS integer[], P2 text)
RETURNS TABLE (LINE bigint, RESULT numeric)
LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog, public SET plan_cache_mode = auto
AS $$
#variable_conflict use_column
DECLARE
    v_since text;
    v_store integer;
    v_note  text := btrim(P2);
BEGIN
    v_since := YK_PLAN_ROOM_SINCE();
    -- the store of the note; for a new note every store's plans count
    SELECT h.YKBMBH INTO v_store FROM YK_YPRKD0 h WHERE h.RKDH00 = v_note;
    PERFORM YK_PLAN_ROOM_TAKE_TURN(P_DRUGS, v_since, v_store);

    -- Each drug of the lines is looked at once, through its own index entries: its plans,
    -- then (only where they leave room) its receipts. A note names a few hundred of the
    -- thousands of drugs that plans and receipts hold.
    RETURN QUERY
    WITH lines AS MATERIALIZED (
        SELECT u.drug, u.n FROM unnest(P_DRUGS) WITH ORDINALITY AS u (drug, n)
    ), room AS (
        SELECT d.YPNM00 AS drug,
               -greatest(round(pl.planned - COALESCE(rc.received, 0), 3), 0) AS room
          FROM (SELECT DISTINCT x.drug FROM lines x WHERE x.drug IS NOT NULL) x
          JOIN BM_YD0000 d ON d.YPNM00 = x.drug
          -- receipts count from the first of the drug's plans on, unless the days say otherwise
          CROSS JOIN LATERAL (
              SELECT sum(l.JHCGSL * COALESCE(l.ZHL000, COALESCE(NULLIF(d.K2J000, 0), 1))
                         / COALESCE(NULLIF(d.K2J000, 0), 1)) AS planned,
                     COALESCE(v_since, min(p.QRRQ00), '') AS since
                FROM YK_CGJHMX l
                JOIN YK_YPCGJH p ON p.CGJHDH = l.CGJHDH
               WHERE l.YPNM00 = d.YPNM00 AND p.SFQR00 = 'Y' AND (v_since IS NULL OR p.QRRQ00 >= v_since)
                 AND (v_store IS NULL OR p.YKBMBH = v_store)) pl
          CROSS JOIN LATERAL (
              SELECT sum(m.RKSL00 * COALESCE(m.ZHL000, COALESCE(NULLIF(d.K2J000, 0), 1))
                         / COALESCE(NULLIF(d.K2J000, 0), 1)) AS received
                FROM YK_YPRKMX m
                JOIN YK_YPRKD0 h ON h.RKDH00 = m.RKDH00
               WHERE m.YPNM00 = d.YPNM00 AND m.CXRKPC IS NULL AND h.RKDH00 <> v_note
                 AND h.JHRQ00 >= pl.since AND COALESCE(h.RKLXBH, '') NOT IN ('06', '10')
                 AND (v_store IS NULL OR h.YKBMBH = v_store)) rc
         WHERE pl.planned > 0
    )
    SELECT x.n, CASE WHEN x.drug IS NULL THEN -999999999 ELSE COALESCE(r.room, 0) END
      FROM lines x
      LEFT JOIN room r ON r.drug = x.drug
     ORDER BY x.n;
END;
$$;

-- Whether the purchase plans leave room for each line of a note, as
-- YK_PLAN_ROOM_OF_LINES answers it below zero (a line without a drug leaves
-- room too): the same lines and note, one row per line, LINE its place from 1.
-- A save that compares no quantity with the room (YK_YKZJJTCGD at 0 or below)
-- needs no more, and most drugs need no look at their receipts' notes: plans
-- above all that the other notes ever received of the drug, every receipt
-- counted at its full size, leave room whatever the notes' dates, types and
-- stores. Only the other drugs' room is summed as the room is, which reads
-- the note of each of their receipts.
CREATE OR REPLACE FUNCTION YK_PLAN_ROOM_LEFT_OF_LINES(P_DRUGS integer[], P2 text)
RETURNS TABLE (LINE bigint, LEAVES_ROOM boolean)
LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog, public SET plan_cache_mode = auto
AS $$
#variable_conflict use_column
DECLARE
    v_since text;
    v_store integer;
    v_note  text := btrim(P2);
BEGIN
    v_since := YK_PLAN_ROOM_SINCE();
    SELECT h.YKBMBH INTO v_store FROM YK_YPRKD0 h WHERE h.RKDH00 = v_note;
    PERFORM YK_PLAN_ROOM_TAKE_TURN(P_DRUGS, v_since, v_store);

    -- The plans and the receipts of all the note's drugs are each read in one pass over
    -- their index, drug after drug, and summed by drug before any drug's factor is known:
    -- a look at each drug in turn, its plans' heads read again for every drug, took a
    -- sixth longer at 200 drugs and a fifth at 1,000 (twice as long among 3,000 plans).
    -- A line's size left empty counts at the drug's factor, so such lines are summed
    -- apart and weighed once the factor is there: the same exact sums.
    RETURN QUERY
    WITH lines AS MATERIALIZED (
        SELECT u.drug, u.n FROM unnest(P_DRUGS) WITH ORDINALITY AS u (drug, n)
    ), pl AS MATERIALIZED (
        SELECT l.YPNM00 AS drug, sum(l.JHCGSL * l.ZHL000) AS sized,
               sum(l.JHCGSL) FILTER (WHERE l.ZHL000 IS NULL) AS unsized
          FROM YK_CGJHMX l
          JOIN YK_YPCGJH p ON p.CGJHDH = l.CGJHDH
         WHERE l.YPNM00 = ANY (P_DRUGS) AND p.SFQR00 = 'Y' AND (v_since IS NULL OR p.QRRQ00 >= v_since)
           AND (v_store IS NULL OR p.YKBMBH = v_store)
         GROUP BY l.YPNM00
    ), rc AS MATERIALIZED (
        SELECT m.YPNM00 AS drug, sum(abs(m.RKSL00 * m.ZHL000)) AS sized,
               sum(abs(m.RKSL00)) FILTER (WHERE m.ZHL000 IS NULL) AS unsized
          FROM YK_YPRKMX m
         WHERE m.YPNM00 = ANY (P_DRUGS) AND m.CXRKPC IS NULL AND m.RKDH00 <> v_note
         GROUP BY m.YPNM00
    ), sure AS MATERIALIZED (
        -- the drugs whose plans exceed all their other receipts
        SELECT d.YPNM00 AS drug
          FROM BM_YD0000 d
          JOIN pl ON pl.drug = d.YPNM00
          LEFT JOIN rc ON rc.drug = d.YPNM00
          CROSS JOIN LATERAL (SELECT COALESCE(NULLIF(d.K2J000, 0), 1) AS factor) f
         WHERE d.YPNM00 = ANY (P_DRUGS)
           -- Summed in base units and divided once: a division for each batch took a third
           -- of the look's time. The room counted line by line may differ from this in its
           -- sixteenth digit, so a drug is sure only with a thousandth of a unit to spare
           -- beyond the half that rounds the room to nothing; the others are counted.
           AND (pl.sized IS NOT NULL OR pl.unsized IS NOT NULL)
           AND (COALESCE(pl.sized, 0) + COALESCE(pl.unsized * f.factor, 0)
                - COALESCE(rc.sized, 0) - COALESCE(rc.unsized * abs(f.factor), 0)) / f.factor > 0.001
    ), unsure AS MATERIALIZED (
        SELECT array_agg(DISTINCT x.drug) AS drugs
          FROM lines x
         WHERE x.drug IS NOT NULL AND x.drug NOT IN (SELECT s.drug FROM sure s)
    ), counted AS (
        SELECT u.drugs[r.LINE] AS drug, r.RESULT
          FROM unsure u CROSS JOIN LATERAL YK_PLAN_ROOM_OF_LINES(u.drugs, P2) r
         -- with no drug left unsure the call is not made at all: it cost some 2 ms
         -- of server time to answer nothing
         WHERE u.drugs IS NOT NULL
    )
    SELECT x.n, x.drug IS NULL OR s.drug IS NOT NULL OR COALESCE(c.RESULT < 0, false)
      FROM lines x
      LEFT JOIN sure s ON s.drug = x.drug
      LEFT JOIN counted c ON c.drug = x.drug
     ORDER BY x.n;
END;
$$;

-- Purchase-plan quota of a drug for a receipt note.
--   P1 the drug, P2 the note being saved (a single blank for a new note).
-- The quantity, in stock units, of the store's audited purchase plans less
-- what the store's other notes received of the drug since the first of those
-- plans was audited:
--   0     no open plan for the drug, or the plans are used up;
--   -Q    Q stock units may still be received (-999999999 for a line
--         without a drug).
-- YK_YKZJJTCGD, when above 0, keeps a plan open for that many days after its
-- audit (and the receipts counted are those of those days); at 0 or below
-- every audited plan stays open.  The client compares the quantity only when
-- the parameter is above 0.  A value that is no whole number of at most
-- 999999999 days is refused with the parameter's name, so that the site can
-- correct it.
CREATE OR REPLACE FUNCTION SP_YK_YPRKSLBDYCGSL_DGYP(P1 integer, P2 text)
RETURNS numeric
LANGUAGE sql STABLE SET search_path = pg_catalog, public
AS $$
    SELECT q.RESULT FROM YK_PLAN_ROOM_OF_LINES(ARRAY[P1], P2) q
$$;

-- Confirms a temporary note (remark "临时入库单") as the confirmation screen
-- confirms an ordinary one: the state ("3" when YK_RCKYKSFSH asks for a
-- separate audit, else "1" audited at once) and the stamps.  The state
-- change posts the note, which also stamps the lines' current retail price.  Called as
-- SELECT SP_YK_LSRKDCF(?, ?) inside the caller's transaction, which the
-- caller commits; a second confirmation of the same note is refused.
CREATE OR REPLACE FUNCTION SP_YK_LSRKDCF(P_RKDH00 text, P_CZYBH0 integer)
RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    h YK_YPRKD0%ROWTYPE;
BEGIN
    SELECT * INTO h FROM YK_YPRKD0 WHERE RKDH00 = btrim(P_RKDH00) FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION '该入库单不存在！';
    END IF;
    IF COALESCE(h.RKZT00, '0') <> '0' THEN
        RAISE EXCEPTION '入库单%已确认,不能重复确认.', h.RKDH00;
    END IF;
    PERFORM YK_CHECK_STORE_LOCK(h.YKBMBH);
    IF YK_PARAM('YK_RCKYKSFSH') = 'Y' THEN
        UPDATE YK_YPRKD0
           SET RKZT00 = '3', QRRQ00 = YK_DB_DATE(), QRSJ00 = YK_DB_TIME(), QRRBH0 = P_CZYBH0
         WHERE RKDH00 = h.RKDH00 AND RKZT00 = '0';
    ELSE
        UPDATE YK_YPRKD0
           SET SFSH00 = 'Y', RKZT00 = '1', SHRBH0 = P_CZYBH0, SHRQ00 = YK_DB_DATE(), SHSJ00 = YK_DB_TIME(),
               QRRQ00 = YK_DB_DATE(), QRSJ00 = YK_DB_TIME(), QRRBH0 = P_CZYBH0
         WHERE RKDH00 = h.RKDH00 AND RKZT00 = '0';
    END IF;
END;
$$;

-- Reverses chosen batches of a confirmed receipt note.
--   P_BCRKDH   the confirmed note;
--   PS_YPRKPC  its batch keys, each followed by "*" ("101*102*");
--   P_SFCP     0: each batch is reversed with what it still holds (its whole
--              quantity when untouched, the rest when partly issued); no
--              other value is defined and any other is refused;
--   P_CZYBH0   the operator.
-- Writes a reversal note (a receipt note of the same type with one negative
-- line per batch, CXRKPC = the batch, CXBZ00 "F"), confirms it ("3" or "1"
-- as a confirmation would) and so takes the stock out of the batches, each
-- line worth what is left of its batch's purchase value;
-- P_OUT_RKDH returns the reversed note, P_OUT_CXDH the reversal note.
-- Batches that hold nothing any more are left out; when none holds stock
-- the call is refused, so a second reversal of the same batches fails.
--
-- How to call: one statement with bound values,
--     SELECT P_OUT_RKDH, P_OUT_CXDH FROM SP_YK_RKPCCX(?, ?, 0, ?)
-- (in FROM, so that it runs once), then "Commit".  These services are
-- functions, not procedures: the client's driver prepares every statement
-- that has bound values with PREPARE, which does not take CALL, and the
-- client's connection always has a transaction open, where a procedure could
-- not COMMIT anyway.  The call is atomic: on any error nothing of it remains
-- (the client's statement savepoint undoes it inside a transaction); the
-- reversal becomes durable with the caller's "Commit" right after it.
CREATE OR REPLACE FUNCTION SP_YK_RKPCCX(P_BCRKDH text, PS_YPRKPC text, P_SFCP numeric, P_CZYBH0 integer,
                                        OUT P_OUT_RKDH text, OUT P_OUT_CXDH text)
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    h          YK_YPRKD0%ROWTYPE;
    l          record;
    v_keys     bigint[];
    v_bad      text;
    v_no       text;
    v_base     numeric;
    v_orig     numeric;
    v_qty      numeric;
    v_unit     text;
    v_zhl      numeric;
    v_scale    numeric;
    v_lines    integer := 0;
    v_audit    boolean := YK_PARAM('YK_RCKYKSFSH') <> 'Y';
BEGIN
    IF COALESCE(P_SFCP, 0) <> 0 THEN
        RAISE EXCEPTION '冲销方式%未定义.', P_SFCP;
    END IF;
    SELECT * INTO h FROM YK_YPRKD0 WHERE RKDH00 = btrim(P_BCRKDH) FOR UPDATE;
    IF NOT FOUND OR COALESCE(h.RKZT00, '0') = '0' THEN
        RAISE EXCEPTION '该入库单不存在！';
    END IF;
    IF h.RKLXBH = '10' THEN
        RAISE EXCEPTION '冲账入库单无法冲销！';
    END IF;
    PERFORM YK_CHECK_STORE_LOCK(h.YKBMBH);

    SELECT string_agg(k, ',') INTO v_bad
      FROM regexp_split_to_table(COALESCE(PS_YPRKPC, ''), '\*') AS k
     WHERE btrim(k) <> '' AND btrim(k) !~ '^[0-9]{1,18}$';
    IF v_bad IS NOT NULL THEN
        RAISE EXCEPTION '冲销批次"%"不是批次号.', v_bad;
    END IF;
    SELECT array_agg(DISTINCT btrim(k)::bigint ORDER BY btrim(k)::bigint) INTO v_keys
      FROM regexp_split_to_table(COALESCE(PS_YPRKPC, ''), '\*') AS k
     WHERE btrim(k) <> '';
    IF v_keys IS NULL THEN
        RAISE EXCEPTION '请先选择需要冲销的入库批次,再做冲销操作.';
    END IF;
    SELECT string_agg(k::text, ',') INTO v_bad
      FROM unnest(v_keys) AS k
     WHERE NOT EXISTS (SELECT 1 FROM YK_YPRKMX m
                        WHERE m.YPRKPC = k AND m.RKDH00 = h.RKDH00
                          AND m.CXRKPC IS NULL AND COALESCE(m.CXBZ00, 'Z') = 'Z');
    IF v_bad IS NOT NULL THEN
        RAISE EXCEPTION '批次%不是入库单%的入库批次.', v_bad, h.RKDH00;
    END IF;

    -- stock rows, then the batches, in key order (the posting's lock order)
    PERFORM YK_LOCK_STOCK_ROWS(h.YKBMBH,
        ARRAY(SELECT DISTINCT YPNM00 FROM YK_YPRKMX WHERE YPRKPC = ANY (v_keys)));
    PERFORM 1 FROM YK_YPRKMX WHERE YPRKPC = ANY (v_keys) ORDER BY YPRKPC FOR UPDATE;

    v_no := SF_YK_GETLSH('YKRKDH');
    INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, RKLXBH, GHDWNM, LBBH00, FKFSBH, ZKJE00, CZYBH0, CGYBH0,
                           YSRY00, TKRY00, JHRQ00, JHSJ00, RKZT00, SFSH00, XMID00, GCBZID, BZ0000)
    VALUES (v_no, h.YKBMBH, h.RKLXBH, h.GHDWNM, h.LBBH00, h.FKFSBH, 0, P_CZYBH0, h.CGYBH0,
            h.YSRY00, h.TKRY00, YK_DB_DATE(), YK_DB_TIME(), '0', 'N', h.XMID00, h.GCBZID,
            '冲销入库单' || h.RKDH00);

    FOR l IN SELECT m.*, d.JLDW00 FROM YK_YPRKMX m LEFT JOIN BM_YD0000 d ON d.YPNM00 = m.YPNM00
              WHERE m.YPRKPC = ANY (v_keys) ORDER BY m.YPRKPC LOOP
        v_base := COALESCE(l.PCKCSL, 0);
        CONTINUE WHEN v_base <= 0;
        v_zhl := COALESCE(NULLIF(l.ZHL000, 0), 1);
        v_orig := round(COALESCE(l.RKSL00, 0) * v_zhl, 3);
        v_qty := round(v_base / v_zhl, 3);
        v_unit := l.RKDW00;
        IF round(v_qty * v_zhl, 3) <> v_base THEN
            -- the rest is no whole number of thousandths of the line unit: reverse it in base units
            v_qty := v_base;
            v_zhl := 1;
            v_unit := COALESCE(l.JLDW00, l.RKDW00);
        END IF;
        v_scale := COALESCE(NULLIF(l.ZHL000, 0), 1) / v_zhl;
        INSERT INTO YK_YPRKMX (
            RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, ZHL000, RKSL00, PCKCSL,
            GJDJ00, FPGJDJ, YGJDJ0, PFDJ00, LSDJ00, XXLSDJ, KL0000, GJJE00, ZKJE00, YPJCL0,
            SCPH00, SCRQ00, YPSXRQ, SXRQ00, JHRQ00, SCCJBH, SCCJZW, CDID00, CDMC00, PZWH00, YPZCZ0,
            CFWZBH, CFWZMC, CCTJ00, FPH000, FPDM00, FPRQ00, FPZLMC, FPFLH0, SFZBYP, ZBQNM0, ZBXH00,
            SFXYTJ, SFYHGZ, WGQK00, CXBZ00, CXRKPC, YPTHPC, BHID00, BH0000, GCBZMC, BZ0000)
        VALUES (
            v_no, l.YPNM00, l.YPMC00, l.YPGG00, v_unit, v_zhl, -v_qty, 0,
            round(l.GJDJ00 / v_scale, 4), round(l.FPGJDJ / v_scale, 4), round(l.YGJDJ0 / v_scale, 4),
            round(l.PFDJ00 / v_scale, 4), round(l.LSDJ00 / v_scale, 4), round(l.XXLSDJ / v_scale, 4),
            l.KL0000,
            -l.PCGJJE,
            -CASE WHEN v_orig = v_base THEN COALESCE(l.ZKJE00, 0)
                  WHEN v_orig <> 0 THEN round(COALESCE(l.ZKJE00, 0) * v_base / v_orig, 2)
                  ELSE 0 END,
            l.YPJCL0, l.SCPH00, l.SCRQ00, l.YPSXRQ, l.SXRQ00, YK_DB_DATE(), l.SCCJBH, l.SCCJZW, l.CDID00,
            l.CDMC00, l.PZWH00, l.YPZCZ0, l.CFWZBH, l.CFWZMC, l.CCTJ00, l.FPH000, l.FPDM00, l.FPRQ00,
            l.FPZLMC, l.FPFLH0, l.SFZBYP, l.ZBQNM0, l.ZBXH00, l.SFXYTJ, l.SFYHGZ, l.WGQK00,
            'F', l.YPRKPC, l.YPTHPC, l.BHID00, l.BH0000, l.GCBZMC, l.BZ0000);
        v_lines := v_lines + 1;
    END LOOP;
    IF v_lines = 0 THEN
        RAISE EXCEPTION '所选批次已没有库存,无法冲销.';
    END IF;

    IF v_audit THEN
        UPDATE YK_YPRKD0
           SET RKZT00 = '1', SFSH00 = 'Y', SHRBH0 = P_CZYBH0, SHRQ00 = YK_DB_DATE(), SHSJ00 = YK_DB_TIME(),
               QRRBH0 = P_CZYBH0, QRRQ00 = YK_DB_DATE(), QRSJ00 = YK_DB_TIME()
         WHERE RKDH00 = v_no AND RKZT00 = '0';
    ELSE
        UPDATE YK_YPRKD0
           SET RKZT00 = '3', QRRBH0 = P_CZYBH0, QRRQ00 = YK_DB_DATE(), QRSJ00 = YK_DB_TIME()
         WHERE RKDH00 = v_no AND RKZT00 = '0';
    END IF;
    P_OUT_RKDH := h.RKDH00;
    P_OUT_CXDH := v_no;
END;
$$;
