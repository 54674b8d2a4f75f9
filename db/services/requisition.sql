-- Requisitions and the issue of every issue document (requisition,
-- transfer, loss, supplier return) from the batch choice a workstation
-- session keeps in YK_YPQLMX_TEMP.
--
--   SELECT SP_YK_YPCKLSSJSC(session, store, document, kind)   build the session's batch choice
--   SELECT SP_YK_YPCKLSSJDSC(session, store, document, kind, drug, quantity, line)
--                                                             rebuild it for one line
--   SELECT SP_YK_YPSLCKQR(document, session, employee)        issue the document
--
-- They are functions called with SELECT and bound values (the client's
-- driver cannot bind values into a CALL).  None of them commits.  Each is
-- one atomic statement: on the client's connection it joins the open
-- transaction (the client's statement savepoint undoes a failed call
-- completely) and becomes durable with the client's next "Commit"; the
-- caller that relies on the issue being committed runs "Commit" after it.
--
-- The batch choice only proposes: it locks nothing, so the user may take
-- minutes over it.  The issue locks the stock rows and then the batches it
-- takes, in key order, re-reads their stock and refuses to take more than a
-- batch holds; the posting itself is done by the YK_YPCKMX insert trigger.

-- Whether a receipt was taken in for a trial project (and disease kind, where one is
-- named): the stock a research requisition's lines without a number may draw.
-- Without a search path of its own, so that the planner writes it into the spread.
CREATE OR REPLACE FUNCTION YK_SAME_TRIAL(r YK_YPRKD0, p_project integer, p_disease integer) RETURNS boolean
LANGUAGE sql IMMUTABLE
AS $$
    SELECT r.XMID00 IS NOT DISTINCT FROM p_project
       AND (COALESCE(p_disease, 0) = 0 OR r.GCBZID = p_disease)
$$;

-- Spreads a line's quantity (line units) over the store's batches of its drug,
-- earliest expiry first; every batch with stock gets a row (0 taken when the
-- quantity is already covered) so that the user can move quantities between
-- batches.  A line bound to a batch (RKPC00) only uses that batch.  A line
-- with a medication number (BHID00) only takes the batches of that numbered
-- package; on a research requisition (p_numbered) a line without one
-- (999999999) only takes un-numbered batches received for the requisition's
-- own trial project (and disease kind, where it names one), so that a numbered
-- package goes out there only when it is asked for by its number and one
-- project's drugs never fill another's.  What the
-- session's other lines of the document take from a batch is not offered
-- again.  When the batches hold less than the quantity, the rows take all
-- there is.
CREATE OR REPLACE FUNCTION YK_SPREAD_LINE(p_syspid bigint, p_store integer, p_kind text,
                                          p_line YK_YPQLMX, p_quantity numeric, p_numbered boolean)
RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    b        record;
    v_zhl    numeric := COALESCE(NULLIF(p_line.ZHL000, 0), 1);
    v_left   numeric := greatest(COALESCE(p_quantity, 0), 0);
    v_avail  numeric;
    v_take   numeric;
    v_taken  numeric;
    q        YK_YPQLD0%ROWTYPE;
BEGIN
    DELETE FROM YK_YPQLMX_TEMP WHERE SYSPID = p_syspid AND YPQLPC = p_line.YPQLPC;
    SELECT * INTO q FROM YK_YPQLD0 WHERE YPQLDH = p_line.YPQLDH;
    FOR b IN
        SELECT m.YPRKPC, m.PCKCSL, m.ZHL000, m.SCPH00, m.YPSXRQ, m.CFWZMC, m.FPH000,
               m.GJDJ00, COALESCE(m.XXLSDJ, m.LSDJ00) AS LSDJ00, h.QRRQ00
          FROM YK_YPRKMX m JOIN YK_YPRKD0 h ON h.RKDH00 = m.RKDH00
         WHERE m.YPNM00 = p_line.YPNM00 AND m.PCKCSL > 0 AND m.CXRKPC IS NULL
           AND h.YKBMBH = p_store AND h.RKZT00 <> '0'
           AND (p_line.RKPC00 IS NULL OR m.YPRKPC = p_line.RKPC00)
           AND (p_line.RKPC00 IS NOT NULL
                OR COALESCE(m.BHID00, 999999999) = COALESCE(p_line.BHID00, 999999999)
                OR (NOT p_numbered AND COALESCE(p_line.BHID00, 999999999) = 999999999))
           -- the same for a numbered line, said so that its package is found through its
           -- number: as above alone, the line read every batch of its drug (a trial drug's
           -- store holds one per package, hundreds of thousands)
           AND (p_line.RKPC00 IS NOT NULL OR COALESCE(p_line.BHID00, 999999999) = 999999999
                OR m.BHID00 = p_line.BHID00)
           AND (NOT p_numbered OR p_line.RKPC00 IS NOT NULL OR COALESCE(p_line.BHID00, 999999999) <> 999999999
                OR YK_SAME_TRIAL(h, q.XMID00, q.GCBZID))
         ORDER BY m.YPSXRQ NULLS LAST, m.YPRKPC
    LOOP
        -- what the session's other lines of the document already take from the batch
        SELECT COALESCE(sum(round(c.PCLYSL * COALESCE(o.ZHL000, 1), 3)), 0) INTO v_taken
          FROM YK_YPQLMX_TEMP c JOIN YK_YPQLMX o ON o.YPQLPC = c.YPQLPC
         WHERE c.SYSPID = p_syspid AND c.RKPC00 = b.YPRKPC AND c.YPQLPC <> p_line.YPQLPC;
        -- cut, not rounded: the rows never offer more than the batch holds
        v_avail := trunc((b.PCKCSL - v_taken) / v_zhl, 3);
        CONTINUE WHEN v_avail <= 0;
        v_take := least(v_left, v_avail);
        v_left := v_left - v_take;
        INSERT INTO YK_YPQLMX_TEMP (YPQLPC, RKPC00, SYSPID, BHID00, YPQLDH, CKLXBH, YPNM00, SCPH00, YPSXRQ,
                                    RKRQ00, CFWZMC, FPH000, GJDJ00, QLDJ00, PCKCSL, PCLYSL)
        VALUES (p_line.YPQLPC, b.YPRKPC, p_syspid, COALESCE(p_line.BHID00, 999999999), p_line.YPQLDH, p_kind,
                p_line.YPNM00, b.SCPH00, b.YPSXRQ,
                b.QRRQ00, b.CFWZMC, b.FPH000,
                round(b.GJDJ00 * v_zhl / COALESCE(NULLIF(b.ZHL000, 0), 1), 4),
                round(b.LSDJ00 * v_zhl / COALESCE(NULLIF(b.ZHL000, 0), 1), 4),
                v_avail, v_take);
    END LOOP;
END;
$$;

-- The batches each line of a document may take, for the spread of YK_SPREAD_DOCUMENT,
-- with what they hold before the session's other choices. Planned once for the session
-- (its plan does not depend on the values), in a statement of its own that reads no
-- choice rows: the statistics a long choice takes of those make every plan that reads
-- them be planned again, and planning this one took half of a short document's spread.
CREATE OR REPLACE FUNCTION YK_SPREAD_OFFERS(p_store integer, p_document text, p_numbered boolean)
RETURNS TABLE (YPQLPC bigint, YPQLDH varchar, YPNM00 integer, BHID bigint, ZHL numeric, QTY numeric,
               YPRKPC bigint, SCPH00 varchar, YPSXRQ bpchar, QRRQ00 bpchar, CFWZMC varchar, FPH000 varchar,
               GJDJ numeric, LSDJ numeric, PCKCSL numeric)
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, public SET plan_cache_mode = force_generic_plan
AS $$
#variable_conflict use_column
BEGIN
    RETURN QUERY
    -- the document's head read once: joined line by line, the session's plan could as well
    -- read the heads again for every line as read the lines for the one head (both sides
    -- look like a row to the planner), and a long requisition then paid that many reads
    WITH head AS MATERIALIZED (
        SELECT q.XMID00, q.GCBZID FROM YK_YPQLD0 q WHERE q.YPQLDH = p_document
    ),
    line AS (
        SELECT l.YPQLPC, l.YPQLDH, l.YPNM00, l.RKPC00, COALESCE(l.BHID00, 999999999) AS bhid,
               COALESCE(NULLIF(l.ZHL000, 0), 1) AS zhl,
               greatest(COALESCE(l.SFSL00, l.QLSL00, 0), 0) AS qty, q.XMID00, q.GCBZID
          FROM head q CROSS JOIN YK_YPQLMX l
         WHERE l.YPQLDH = p_document AND COALESCE(l.CXBZ00, 'Z') = 'Z'
    ),
    -- the batches a line may take: the one it is bound to; for a numbered line the
    -- batches of its package, met by number (a drug of thousands of packages is never
    -- compared line by batch); for a line without a number the drug's batches, on a
    -- research requisition only the un-numbered ones received for its own project
    -- (and disease kind where it names one); each with its line's columns, so that no
    -- step meets the lines again (a join of the document's lines with themselves would
    -- grow with the square of a requisition of thousands of packages whenever the
    -- statistics do not know its lines yet). Each takes the batch's columns and its
    -- note's with it: the planner expects a line without a number to meet every batch of
    -- its drug, and meeting the batches again after the three ways would then read every
    -- batch of the store whatever the lines were. A way no line of the document takes is
    -- skipped whole (its EXISTS is decided once): otherwise the way of the lines without a
    -- number would walk the store's batches for a first one before finding it has no lines.
    candidate AS (
        SELECT l.*, m.YPRKPC, m.SCPH00, m.YPSXRQ, m.CFWZMC, m.FPH000, m.GJDJ00 AS batch_gjdj,
               COALESCE(m.XXLSDJ, m.LSDJ00) AS batch_lsdj, COALESCE(NULLIF(m.ZHL000, 0), 1) AS batch_zhl,
               m.PCKCSL, m.CXRKPC, h.QRRQ00, h.YKBMBH, h.RKZT00
          FROM line l JOIN YK_YPRKMX m ON m.YPRKPC = l.RKPC00 AND m.YPNM00 = l.YPNM00
          JOIN YK_YPRKD0 h ON h.RKDH00 = m.RKDH00
         WHERE l.RKPC00 IS NOT NULL AND EXISTS (SELECT 1 FROM line WHERE RKPC00 IS NOT NULL)
        UNION ALL
        SELECT l.*, m.YPRKPC, m.SCPH00, m.YPSXRQ, m.CFWZMC, m.FPH000, m.GJDJ00,
               COALESCE(m.XXLSDJ, m.LSDJ00), COALESCE(NULLIF(m.ZHL000, 0), 1),
               m.PCKCSL, m.CXRKPC, h.QRRQ00, h.YKBMBH, h.RKZT00
          FROM line l JOIN YK_YPRKMX m ON m.BHID00 = l.bhid AND m.BHID00 <> 999999999 AND m.YPNM00 = l.YPNM00
          JOIN YK_YPRKD0 h ON h.RKDH00 = m.RKDH00
         WHERE l.RKPC00 IS NULL AND l.bhid <> 999999999
           AND EXISTS (SELECT 1 FROM line WHERE RKPC00 IS NULL AND bhid <> 999999999)
        UNION ALL
        SELECT l.*, m.YPRKPC, m.SCPH00, m.YPSXRQ, m.CFWZMC, m.FPH000, m.GJDJ00,
               COALESCE(m.XXLSDJ, m.LSDJ00), COALESCE(NULLIF(m.ZHL000, 0), 1),
               m.PCKCSL, m.CXRKPC, h.QRRQ00, h.YKBMBH, h.RKZT00
          FROM line l JOIN YK_YPRKMX m ON m.YPNM00 = l.YPNM00
          JOIN YK_YPRKD0 h ON h.RKDH00 = m.RKDH00
         WHERE l.RKPC00 IS NULL AND l.bhid = 999999999
           AND EXISTS (SELECT 1 FROM line WHERE RKPC00 IS NULL AND bhid = 999999999)
           AND (NOT p_numbered
                OR (COALESCE(m.BHID00, 999999999) = 999999999 AND YK_SAME_TRIAL(h, l.XMID00, l.GCBZID)))
    )
    SELECT k.YPQLPC, k.YPQLDH, k.YPNM00, k.bhid, k.zhl, k.qty, k.YPRKPC, k.SCPH00, k.YPSXRQ, k.QRRQ00,
           k.CFWZMC, k.FPH000, round(k.batch_gjdj * k.zhl / k.batch_zhl, 4),
           round(k.batch_lsdj * k.zhl / k.batch_zhl, 4), k.PCKCSL
      FROM candidate k
     WHERE k.PCKCSL > 0 AND k.CXRKPC IS NULL AND k.YKBMBH = p_store AND k.RKZT00 <> '0';
END;
$$;

-- The spread of YK_SPREAD_LINE for every line of a document in one
-- statement.  Only for documents whose lines name different drugs or
-- different medication numbers: then no line can draw on a batch another line
-- of the document takes from, and the lines are independent.  What the session's choice of other documents takes
-- from a batch is not offered again, as in the line by line spread.
CREATE OR REPLACE FUNCTION YK_SPREAD_DOCUMENT(p_syspid bigint, p_store integer, p_kind text, p_document text,
                                              p_numbered boolean)
RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public SET plan_cache_mode = force_generic_plan
AS $$
BEGIN
    -- the batches the lines may take come planned already (YK_SPREAD_OFFERS); what is
    -- planned here again after every long choice is only what the session's choice of
    -- other documents takes from them and the spread of each line over its batches
    INSERT INTO YK_YPQLMX_TEMP (YPQLPC, RKPC00, SYSPID, BHID00, YPQLDH, CKLXBH, YPNM00, SCPH00, YPSXRQ,
                                RKRQ00, CFWZMC, FPH000, GJDJ00, QLDJ00, PCKCSL, PCLYSL)
    WITH taken AS (
        SELECT c.RKPC00, sum(round(c.PCLYSL * COALESCE(o.ZHL000, 1), 3)) AS base
          FROM YK_YPQLMX_TEMP c JOIN YK_YPQLMX o ON o.YPQLPC = c.YPQLPC
         WHERE c.SYSPID = p_syspid AND c.YPQLDH IS DISTINCT FROM p_document
         GROUP BY c.RKPC00
    ),
    offer AS (
        SELECT k.*,
               -- cut, not rounded: the rows never offer more than the batch holds
               trunc((k.PCKCSL - COALESCE(t.base, 0)) / k.zhl, 3) AS avail
          FROM YK_SPREAD_OFFERS(p_store, p_document, p_numbered) k
          LEFT JOIN taken t ON t.RKPC00 = k.YPRKPC
    ),
    earliest_first AS (
        SELECT o.*,
               COALESCE(sum(o.avail) OVER (PARTITION BY o.YPQLPC ORDER BY o.YPSXRQ NULLS LAST, o.YPRKPC
                                           ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING), 0) AS before
          FROM offer o
         WHERE o.avail > 0
    )
    SELECT e.YPQLPC, e.YPRKPC, p_syspid, e.bhid, e.YPQLDH, p_kind, e.YPNM00, e.SCPH00, e.YPSXRQ, e.QRRQ00,
           e.CFWZMC, e.FPH000, e.gjdj, e.lsdj, e.avail, least(e.avail, greatest(e.qty - e.before, 0))
      FROM earliest_first e
     ORDER BY e.YPQLPC, e.YPSXRQ NULLS LAST, e.YPRKPC;
END;
$$;

-- Whether a document's un-numbered lines keep to un-numbered batches: the
-- requisitions of a research store (listed in YK_KYYKBMBH).
CREATE OR REPLACE FUNCTION YK_KEEPS_NUMBERS(h YK_YPQLD0, p_store integer, p_kind text) RETURNS boolean
LANGUAGE sql STABLE SET search_path = pg_catalog, public
AS $$
    SELECT COALESCE(p_kind, h.CKLXBH) = '05'
       AND position(',' || COALESCE(h.YKBMBH, p_store)::text || ','
                    IN ',' || replace(YK_PARAM('YK_KYYKBMBH'), ' ', '') || ',') > 0
$$;

-- Takes the statistics of the batch choice rows, for the issue of a long document
-- chosen moments before; only the columns the issue filters, joins and groups by (the
-- rest cost most of the time and change no plan). Their lock is held by another
-- workstation's long choice until its transaction ends, moments later, and by
-- maintenance (autovacuum clearing the rows of issued choices, or a manual VACUUM) as
-- long as it runs: the choice waits for it a moment at most, and without the lock goes on without new
-- statistics (the issue is then planned by those last taken, of another long
-- document, and the issue takes them first). Says whether they were taken.
CREATE OR REPLACE FUNCTION YK_CHOICE_STATISTICS() RETURNS boolean
LANGUAGE plpgsql SET search_path = pg_catalog, public SET lock_timeout = '100ms'
AS $$
BEGIN
    LOCK TABLE YK_YPQLMX_TEMP IN SHARE UPDATE EXCLUSIVE MODE;
    ANALYZE YK_YPQLMX_TEMP (SYSPID, YPQLDH, YPQLPC, RKPC00, PCLYSL);
    RETURN true;
EXCEPTION WHEN lock_not_available THEN
    RETURN false;
END;
$$;

-- A long choice that went on without the statistics of its rows leaves its document
-- with the session (p_taken false); its issue, on the same session, takes them before
-- its statements are planned, so that they are not planned by another document's.
CREATE OR REPLACE FUNCTION YK_NOTE_CHOICE_STATISTICS(p_document text, p_taken boolean) RETURNS void
LANGUAGE sql SET search_path = pg_catalog, public
AS $$
    SELECT set_config('yk.choice_without_statistics', CASE WHEN p_taken THEN '' ELSE p_document END, false);
$$;

CREATE OR REPLACE FUNCTION YK_TAKE_OWED_CHOICE_STATISTICS(p_document text) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
BEGIN
    IF current_setting('yk.choice_without_statistics', true) = p_document THEN
        PERFORM YK_NOTE_CHOICE_STATISTICS(p_document, YK_CHOICE_STATISTICS());
    END IF;
END;
$$;

-- Whether `p_rows` choice rows are more than twice, or less than half, the rows the last
-- statistics of the choice rows counted, or there are none (never taken, taken by a
-- choice undone since, or counted again by maintenance that found the table emptied by
-- the issues): only then would statistics taken now plan a statement kept for the
-- session otherwise than those the planner has. Read from the catalogue, not the table,
-- by a statement of no values, planned once for the session: as a statement of the
-- choice's own figure it was planned again at every choice, the catalogue's statistics
-- view and all, which took ten times as long as reading it.
CREATE OR REPLACE FUNCTION YK_CHOICE_ROWS_MOVED(p_rows bigint) RETURNS boolean
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, public
AS $$
DECLARE
    v_counted real;
    v_known   boolean;
BEGIN
    SELECT k.reltuples,
           EXISTS (SELECT 1 FROM pg_stats s
                    WHERE s.schemaname = 'public' AND s.tablename = 'yk_ypqlmx_temp' AND s.attname = 'ypqldh')
      INTO v_counted, v_known
      FROM pg_class k JOIN pg_namespace n ON n.oid = k.relnamespace
     WHERE n.nspname = 'public' AND k.relname = 'yk_ypqlmx_temp';
    RETURN v_counted <= 0 OR p_rows > 2 * v_counted OR 2 * p_rows < v_counted OR NOT v_known;
END;
$$;

-- The issuing store is the document's own; P_YKBMBH only stands in for it
-- when the document does not name one.  A line is spread for the issued
-- quantity the user typed, or else for the quantity asked.  The lines are not
-- written: looking at a document while the store holds too little must not
-- lower what it will issue once stock arrives, and a document not yet issued
-- shows no issued quantity the user did not type.  p_plans_kept says that the
-- issue to follow plans its statements once for the session, by no document's
-- own figures (SP_YK_YPSLCKQR_KY): a choice of fewer than two thousand lines then
-- takes statistics only when its lines are more than twice or less than half the
-- choice rows the last statistics counted, for taking them has every kept
-- statement of the choice and the issue that reads the choice rows planned again,
-- some 3 ms, a tenth of the issue of a few hundred lines (and at 1,600 lines, taken
-- every time, they made the choice and its issue a twentieth slower). A longer
-- choice takes them every time: the planning is little beside its issue, and plans
-- kept over issues of thousands of lines, while the rows those leave wait to be
-- cleared, were no faster and in some runs slower than plans made for the table as
-- it is.
-- The other issues plan theirs for the document at hand.
CREATE OR REPLACE FUNCTION YK_CHOOSE_BATCHES(P_SYSPROCESSID bigint, P_YKBMBH integer, P_YPQLDH text,
                                             P_CKLXBH text, p_plans_kept boolean)
RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    h       YK_YPQLD0%ROWTYPE;
    l       YK_YPQLMX%ROWTYPE;
    v_lines  bigint;
    v_shared boolean;
    v_numbered boolean;
BEGIN
    DELETE FROM YK_YPQLMX_TEMP WHERE SYSPID = P_SYSPROCESSID AND YPQLDH = btrim(P_YPQLDH);
    SELECT * INTO h FROM YK_YPQLD0 WHERE YPQLDH = btrim(P_YPQLDH);
    IF NOT FOUND OR COALESCE(h.QLZT00, '0') <> '0' THEN
        RETURN;     -- nothing left to issue
    END IF;
    -- the lines read once for both what decides the spread (whether two lines in force ask
    -- for the same drug and number, and so may draw on the same batches) and their count
    SELECT COALESCE(sum(g.lines), 0), COALESCE(bool_or(g.in_force > 1), false) INTO v_lines, v_shared
      FROM (SELECT count(*) AS lines, count(*) FILTER (WHERE COALESCE(CXBZ00, 'Z') = 'Z') AS in_force
              FROM YK_YPQLMX WHERE YPQLDH = h.YPQLDH
             GROUP BY YPNM00, COALESCE(BHID00, 999999999)) g;
    -- whether the document keeps to numbers, read once: read for each line of a spread line
    -- by line (the parameter behind it planned and read each time), it took a tenth of it
    v_numbered := YK_KEEPS_NUMBERS(h, P_YKBMBH, P_CKLXBH);
    IF NOT v_shared THEN
        PERFORM YK_SPREAD_DOCUMENT(P_SYSPROCESSID, COALESCE(h.YKBMBH, P_YKBMBH), COALESCE(P_CKLXBH, h.CKLXBH),
                                   h.YPQLDH, v_numbered);
    ELSE
        FOR l IN SELECT * FROM YK_YPQLMX WHERE YPQLDH = h.YPQLDH AND COALESCE(CXBZ00, 'Z') = 'Z'
                  ORDER BY YPQLPC LOOP
            PERFORM YK_SPREAD_LINE(P_SYSPROCESSID, COALESCE(h.YKBMBH, P_YKBMBH), COALESCE(P_CKLXBH, h.CKLXBH),
                                   l, COALESCE(l.SFSL00, l.QLSL00), v_numbered);
        END LOOP;
    END IF;
    -- The issue plans its per-line sums by what the planner knows of the choice rows;
    -- those of a long document, written moments before, are made known to it (a short
    -- one is quick whatever the plan): statistics of a shorter document chosen before
    -- would loop the issue's sums over every row of a long one.
    IF v_lines >= 200 AND (NOT p_plans_kept OR v_lines >= 2000 OR YK_CHOICE_ROWS_MOVED(v_lines)) THEN
        PERFORM YK_NOTE_CHOICE_STATISTICS(h.YPQLDH, YK_CHOICE_STATISTICS());
    END IF;
END;
$$;

-- The batch choice of every issue whose statements are planned at each call.
CREATE OR REPLACE FUNCTION SP_YK_YPCKLSSJSC(P_SYSPROCESSID bigint, P_YKBMBH integer, P_YPQLDH text,
                                            P_CKLXBH text)
RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
BEGIN
    PERFORM YK_CHOOSE_BATCHES(P_SYSPROCESSID, P_YKBMBH, P_YPQLDH, P_CKLXBH, false);
END;
$$;

CREATE OR REPLACE FUNCTION SP_YK_YPCKLSSJDSC(P_SYSPROCESSID bigint, P_YKBMBH integer, P_YPQLDH text,
                                             P_CKLXBH text, P_YPNM00 integer, P_SFSL00 numeric,
                                             P_YPQLPC bigint)
RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    h YK_YPQLD0%ROWTYPE;
    l YK_YPQLMX%ROWTYPE;
BEGIN
    PERFORM YK_CHECK_NUMBER(P_SFSL00, '实发数');
    SELECT * INTO h FROM YK_YPQLD0 WHERE YPQLDH = btrim(P_YPQLDH);
    SELECT * INTO l FROM YK_YPQLMX WHERE YPQLPC = P_YPQLPC AND YPQLDH = btrim(P_YPQLDH);
    IF h.YPQLDH IS NULL OR l.YPQLPC IS NULL OR COALESCE(h.QLZT00, '0') <> '0' THEN
        DELETE FROM YK_YPQLMX_TEMP WHERE SYSPID = P_SYSPROCESSID AND YPQLPC = P_YPQLPC;
        RETURN;
    END IF;
    IF P_YPNM00 IS NOT NULL AND P_YPNM00 IS DISTINCT FROM l.YPNM00 THEN
        RAISE EXCEPTION '药品%不是出库单%该行的药品.', P_YPNM00, h.YPQLDH;
    END IF;
    PERFORM YK_SPREAD_LINE(P_SYSPROCESSID, COALESCE(h.YKBMBH, P_YKBMBH), COALESCE(P_CKLXBH, h.CKLXBH),
                           l, P_SFSL00, YK_KEEPS_NUMBERS(h, P_YKBMBH, P_CKLXBH));
END;
$$;

-- The store rows of the drugs a session's batch choice of a document takes, locked in
-- drug order: the first half of YK_LOCK_CHOSEN_STOCK, for a caller that locks the
-- batches itself in the same statement that reads them. The drugs are those the choice
-- rows carry, the drugs of their batches (a choice only ever takes batches of its
-- line's drug, and nothing changes a row's drug or batch afterwards), read without
-- meeting the lines again: a line moved to another drug since the choice is refused
-- by the posting, which finds its batch of another drug, before it changes any stock.
CREATE OR REPLACE FUNCTION YK_LOCK_CHOSEN_STORE_ROWS(p_store integer, p_syspid bigint, p_document text)
RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
BEGIN
    PERFORM YK_LOCK_STOCK_ROWS(p_store,
        ARRAY(SELECT DISTINCT t.YPNM00 FROM YK_YPQLMX_TEMP t
               WHERE t.SYSPID = p_syspid AND t.YPQLDH = p_document AND t.PCLYSL > 0));
END;
$$;

-- Locks what a session's batch choice of a document takes, in the order of
-- every posting: the store rows of its drugs, then its batches by key.  Both
-- are found from the document's own choice rows, so that the work follows the
-- document's size, not the number of lines and batches the store has ever had
-- (a join the planner chose to read them all in key order).
CREATE OR REPLACE FUNCTION YK_LOCK_CHOSEN_STOCK(p_store integer, p_syspid bigint, p_document text) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
BEGIN
    PERFORM YK_LOCK_CHOSEN_STORE_ROWS(p_store, p_syspid, p_document);
    PERFORM 1 FROM YK_YPRKMX
      WHERE YPRKPC = ANY (ARRAY(SELECT RKPC00 FROM YK_YPQLMX_TEMP
                                 WHERE SYSPID = p_syspid AND YPQLDH = p_document AND PCLYSL > 0))
      ORDER BY YPRKPC FOR UPDATE;
END;
$$;

-- The checks of an issue from a batch choice meet the document's lines and the session's
-- choice rows each read once, by hashing: met line by line, each line's choice rows were
-- looked up through their index apiece, most of the checks' time at thousands of lines.
-- The planner, which knows nothing of choice rows written moments before, may not loop
-- over rows read once (such a plan read every row of the one side for each of the other):
-- these plan no nested loop, nor a merge join, whose costing alone reads the ends of the
-- line key's indexes at every call, through the dead entries of every choice issued since
-- the last vacuum (planning then took a short requisition's checks several times as long
-- as running them). The choice rows are read by session and document (a choice row names
-- its line's document), never by session alone: a hash reads all that it is given, and a
-- session's rows are also its other documents' choices and the dead rows of those it has
-- issued.

-- The first refusal of a session's choice of a document and of its lines, by the order
-- below and then by line and batch, as if each were looked for in turn (fault NULL when
-- there is none): a choice row that takes less than nothing (1); a line that asks for
-- nothing or less with no issued quantity typed (left alone it would mark the requisition
-- issued with nothing posted), or whose typed issued quantity is below nothing (2); a line
-- whose typed issued quantity is more than its batch rows take (3); a line whose issued
-- quantity follows the asked one, with a choice made for another asked quantity (made
-- before the asked quantity changed) (4); a negative price taken, which would value the
-- batch left behind wrongly, and the ledger with it (5). The choice rows of the document
-- are met with the document's own lines (met by key alone, a plan could read every line
-- there has ever been), and each line with all of its own choice rows.
CREATE OR REPLACE FUNCTION YK_FIRST_CHOICE_FAULT(h YK_YPQLD0, p_syspid bigint, OUT fault integer,
                                                 OUT name text, OUT typed numeric, OUT asked numeric,
                                                 OUT price text)
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, public SET enable_nestloop = off SET enable_mergejoin = off
AS $$
BEGIN
    SELECT f.fault, f.name, f.typed, f.asked, f.price INTO fault, name, typed, asked, price
      FROM (SELECT CASE WHEN COALESCE(c.PCLYSL, 0) < 0 THEN 1 ELSE 5 END AS fault, c.YPQLPC AS line,
                   c.RKPC00 AS batch, l.YPMC00 AS name, NULL::numeric AS typed, NULL::numeric AS asked,
                   CASE WHEN COALESCE(c.GJDJ00, l.GJDJ00) < 0 THEN 'purchase'
                        WHEN COALESCE(c.QLDJ00, l.QLDJ00) < 0 THEN 'retail' ELSE 'wholesale' END AS price
              FROM YK_YPQLMX_TEMP c LEFT JOIN YK_YPQLMX l ON l.YPQLPC = c.YPQLPC AND l.YPQLDH = h.YPQLDH
             WHERE c.SYSPID = p_syspid AND c.YPQLDH = h.YPQLDH
               AND (COALESCE(c.PCLYSL, 0) < 0
                    OR (c.PCLYSL > 0 AND l.YPQLPC IS NOT NULL
                        AND (COALESCE(c.GJDJ00, l.GJDJ00) < 0 OR COALESCE(c.QLDJ00, l.QLDJ00) < 0
                             OR l.PFDJ00 < 0)))
            UNION ALL
            SELECT CASE WHEN l.SFSL00 < 0 OR (l.SFSL00 IS NULL AND COALESCE(l.QLSL00, 0) <= 0) THEN 2
                        WHEN l.SFSL00 IS NOT NULL THEN 3 ELSE 4 END,
                   l.YPQLPC, NULL, l.YPMC00, l.SFSL00, COALESCE(l.QLSL00, 0), NULL
              FROM YK_YPQLMX l
              LEFT JOIN YK_YPQLMX_TEMP c ON c.SYSPID = p_syspid AND c.YPQLDH = h.YPQLDH AND c.YPQLPC = l.YPQLPC
             WHERE l.YPQLDH = h.YPQLDH AND COALESCE(l.CXBZ00, 'Z') = 'Z'
             GROUP BY l.YPQLPC
            HAVING l.SFSL00 < 0 OR (l.SFSL00 IS NULL AND COALESCE(l.QLSL00, 0) <= 0)
                   OR (l.SFSL00 IS NOT NULL AND l.SFSL00 > COALESCE(sum(c.PCLYSL) FILTER (WHERE c.PCLYSL > 0), 0))
                   OR (l.SFSL00 IS NULL
                       AND COALESCE(sum(c.PCLYSL), 0)
                           <> least(greatest(COALESCE(l.QLSL00, 0), 0), COALESCE(sum(c.PCKCSL), 0)))
           ) f
     ORDER BY f.fault, f.line, f.batch
     LIMIT 1;
END;
$$;

-- Each line of an issued document not reversed takes as its issued quantity what the
-- session's choice takes for it, nothing when it takes nothing.
CREATE OR REPLACE FUNCTION YK_MARK_ISSUED_QUANTITIES(h YK_YPQLD0, p_syspid bigint) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public SET enable_nestloop = off SET enable_mergejoin = off
AS $$
BEGIN
    UPDATE YK_YPQLMX l
       SET SFSL00 = t.taken
      FROM (SELECT x.YPQLPC, COALESCE(sum(c.PCLYSL) FILTER (WHERE c.PCLYSL > 0), 0) AS taken
              FROM YK_YPQLMX x
              LEFT JOIN YK_YPQLMX_TEMP c ON c.SYSPID = p_syspid AND c.YPQLDH = h.YPQLDH AND c.YPQLPC = x.YPQLPC
             WHERE x.YPQLDH = h.YPQLDH AND COALESCE(x.CXBZ00, 'Z') = 'Z'
             GROUP BY x.YPQLPC) t
     WHERE l.YPQLDH = h.YPQLDH AND l.YPQLPC = t.YPQLPC;
END;
$$;

-- Issues an entered document from this session's batch choice: one
-- YK_YPCKMX row per batch taken (their insert trigger takes the stock,
-- writes the ledger rows "C" and fills a receiving pharmacy's stock), the
-- lines' issued quantity = what was taken, the head issued ("1") with the
-- confirming employee and the database date and time, the session's choice
-- rows of the document consumed.  Refused while the store is locked, when
-- the document is not entered any more (a second workstation issuing it
-- too), when a line's issued quantity is more than its batch rows take (the
-- store holds less), when the choice of a line that follows its asked quantity
-- was made for another quantity, when a price taken is negative and when a batch holds
-- less than is taken from it; then nothing of it remains.  YK_ISSUE_CHOICE
-- does it for a head its caller has locked (YK_LOCK_ENTERED_ISSUE), and for
-- stock its caller has locked already when p_stock_locked says so.
CREATE OR REPLACE FUNCTION YK_ISSUE_CHOICE(h YK_YPQLD0, p_SYSPID bigint, P_QRRBH0 integer, p_stock_locked boolean)
RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    v_bad record;
BEGIN
    -- every refusal of the choice and its lines, the first of them
    SELECT * INTO v_bad FROM YK_FIRST_CHOICE_FAULT(h, p_SYSPID) WHERE fault IS NOT NULL;
    IF FOUND THEN
        CASE v_bad.fault
            WHEN 1 THEN
                RAISE EXCEPTION '领用数量不能为负!';
            WHEN 2 THEN
                IF v_bad.typed IS NOT NULL THEN
                    RAISE EXCEPTION '药品"%"的实发数为%,不能出库.', btrim(v_bad.name), trim_scale(v_bad.typed);
                END IF;
                RAISE EXCEPTION '药品"%"的请领数为%,不能出库.', btrim(v_bad.name), trim_scale(v_bad.asked);
            WHEN 3 THEN
                RAISE EXCEPTION '%库存不足无法出库', v_bad.name;
            WHEN 4 THEN
                RAISE EXCEPTION '药品"%"的请领数已修改,请刷新后重新确认.', v_bad.name;
            ELSE
                RAISE EXCEPTION '药品"%"的%不能为负.', v_bad.name,
                    CASE v_bad.price WHEN 'purchase' THEN '购进价' WHEN 'retail' THEN '零售价' ELSE '批发价' END;
        END CASE;
    END IF;

    IF NOT p_stock_locked THEN
        PERFORM YK_LOCK_CHOSEN_STOCK(h.YKBMBH, p_SYSPID, h.YPQLDH);
    END IF;

    -- The head is marked issued before its batches are posted, so that the posting reads
    -- the issue's date and time from it instead of asking for them again for every batch.
    -- A date or time the entered head carried already is still what the batches are posted
    -- with, and the head then takes the issue's own, as when it was marked after them.
    UPDATE YK_YPQLD0
       SET QLZT00 = '1', QRRBH0 = P_QRRBH0,
           QRRQ00 = COALESCE(QRRQ00, YK_DB_DATE()), QRSJ00 = COALESCE(QRSJ00, YK_DB_TIME())
     WHERE YPQLDH = h.YPQLDH AND QLZT00 = '0';

    -- the identity follows the insert order, so the issued rows keep the lines' order; the
    -- choice rows name the line by its key, met among the document's own lines (a row of
    -- the document's choice is a row of its lines), so that no plan reads every line there is.
    -- Every store row and batch it posts is locked already, above or by the caller that
    -- says so (YK_LOCK_CHOSEN_STOCK takes the same choice rows and drugs), so its posting
    -- is told not to look them up again.
    PERFORM set_config('yk.issue_locked', h.YPQLDH, true);
    INSERT INTO YK_YPCKMX (YPQLDH, YPQLPC, YPRKPC, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00,
                           GJDJ00, PFDJ00, LSDJ00, CXBZ00)
    SELECT h.YPQLDH, l.YPQLPC, c.RKPC00, l.YPNM00, l.YPMC00, l.YPGG00, l.QLDW00, l.ZHL000, c.PCLYSL,
           COALESCE(c.GJDJ00, l.GJDJ00), l.PFDJ00, COALESCE(c.QLDJ00, l.QLDJ00), 'Z'
      FROM YK_YPQLMX_TEMP c JOIN YK_YPQLMX l ON l.YPQLPC = c.YPQLPC AND l.YPQLDH = h.YPQLDH
     WHERE c.SYSPID = p_SYSPID AND c.YPQLDH = h.YPQLDH AND c.PCLYSL > 0
     ORDER BY c.YPQLPC, c.RKPC00;
    PERFORM set_config('yk.issue_locked', '', true);

    PERFORM YK_MARK_ISSUED_QUANTITIES(h, p_SYSPID);
    IF h.QRRQ00 IS NOT NULL OR h.QRSJ00 IS NOT NULL THEN
        UPDATE YK_YPQLD0 SET QRRQ00 = YK_DB_DATE(), QRSJ00 = YK_DB_TIME() WHERE YPQLDH = h.YPQLDH;
    END IF;
    DELETE FROM YK_YPQLMX_TEMP WHERE SYSPID = p_SYSPID AND YPQLDH = h.YPQLDH;
END;
$$;

CREATE OR REPLACE FUNCTION SP_YK_YPSLCKQR(p_YPQLDH text, p_SYSPID bigint, P_QRRBH0 integer)
RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    h YK_YPQLD0%ROWTYPE;
BEGIN
    SELECT * INTO h FROM YK_LOCK_ENTERED_ISSUE(p_YPQLDH);
    PERFORM YK_TAKE_OWED_CHOICE_STATISTICS(h.YPQLDH);
    PERFORM YK_ISSUE_CHOICE(h, p_SYSPID, P_QRRBH0, false);
END;
$$;

-- The confirmation of a requisition in one call: its head locked first, and only an
-- entered one goes on; the receiver who signed for it written (none when 0); then the
-- issue of SP_YK_YPSLCKQR, which reads the store lock. Returns 0 when issued, and with
-- nothing written 1 when the requisition is gone, 2 when it is not entered (issued or
-- sent back meanwhile at another workstation): the screen words those. Its steps were
-- statements of their own, each waiting for the answer before: two round trips more.
CREATE OR REPLACE FUNCTION YK_CONFIRM_REQUISITION(p_YPQLDH text, p_SYSPID bigint, P_QRRBH0 integer,
                                                  p_receiver integer)
RETURNS integer
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    v_state text;
BEGIN
    SELECT QLZT00 INTO v_state FROM YK_YPQLD0 WHERE YPQLDH = p_YPQLDH FOR UPDATE;
    IF NOT FOUND THEN
        RETURN 1;
    END IF;
    IF COALESCE(btrim(v_state), '') <> '0' THEN
        RETURN 2;
    END IF;
    IF p_receiver <> 0 THEN
        UPDATE YK_YPQLD0 SET LYRBH0 = p_receiver WHERE YPQLDH = p_YPQLDH;
    END IF;
    PERFORM SP_YK_YPSLCKQR(p_YPQLDH, p_SYSPID, P_QRRBH0);
    RETURN 0;
END;
$$;

-- Views of the requisition screens -------------------------------------------

-- Departments a store has issued to (the audit's department list); the
-- screens join them to the documents they list.
CREATE OR REPLACE VIEW VW_YK_YPCKQX AS
SELECT b.BMBH00, b.BH0000, b.BMMC00, b.BMXZ00,
       SF_YJ_GETPYSM(b.BMMC00) AS PYSM00, SF_YJ_GETWBSM(b.BMMC00) AS WBSM00
  FROM BM_BMBM00 b;

-- Per store, the departments whose requisitions wait for the audit (issued or
-- received, not audited): the audit screen's department look-up.
CREATE OR REPLACE VIEW VW_YK_YPSLDSHDW AS
SELECT DISTINCT q.YKBMBH, b.BMBH00, b.BMMC00,
       SF_YJ_GETPYSM(b.BMMC00) AS PYSM00, SF_YJ_GETWBSM(b.BMMC00) AS WBSM00
  FROM YK_YPQLD0 q
  JOIN BM_BMBM00 b ON b.BMBH00 = q.CKQXBH
 WHERE YK_ISSUE_AWAITS_AUDIT(q.QLZT00, q.SFSH00) AND q.CKLXBH IN ('05', '07');
