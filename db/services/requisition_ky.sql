-- The issue of research requisitions: the research pharmacy asks for trial
-- drugs package by package, each line naming its medication number (BHID00).
--
--   SELECT SP_YK_YPCKLSSJSC_KY(session, store, document, kind)   build the session's batch choice
--   SELECT SP_YK_YPSLCKQR_KY(document, session, employee)        issue the document
--
-- A numbered package is a batch of its own (a receipt line), so a line with a
-- number takes that package's batch and nothing else; a line without one
-- (999999999) takes the un-numbered batches of its drug received for the
-- requisition's project, earliest expiry first.  The spread and the issue are
-- the ordinary requisition's (requisition.sql); what is added here is that a
-- package goes out once and whole: the issue refuses, naming the number, a
-- package another workstation has issued since the batch choice was made, a
-- numbered line that takes nothing (its package never received, or gone) and
-- one that would take part of its package, which would leave the number held
-- by the store and the pharmacy at once.  Like the ordinary procedures these are
-- functions called with SELECT and commit nothing.

CREATE OR REPLACE FUNCTION SP_YK_YPCKLSSJSC_KY(P_SYSPROCESSID bigint, P_YKBMBH integer, P_YPQLDH text,
                                               P_CKLXBH text)
RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
BEGIN
    -- the spread keeps every line to the batches of its own number; the issue plans its
    -- statements once for the session
    PERFORM YK_CHOOSE_BATCHES(P_SYSPROCESSID, P_YKBMBH, P_YPQLDH, P_CKLXBH, true);
END;
$$;

-- The choice's lines and its rows are read once each and met by hashing, and the
-- batches of the numbers once through their index: met line by line, each line's choice
-- rows and its number's batches were looked up through an index apiece, most of the
-- checks' time at thousands of packages. The planner, which knows nothing of choice rows
-- written moments before, may not loop over those read once (such a plan read every row
-- of the one side for each of the other): the checks below plan no nested loop, nor a
-- merge join (see YK_FIRST_CHOICE_FAULT), and read the choice rows by session and
-- document, never by session alone.

-- Locks the batches a session's choice of an entered document takes, in key order, and
-- reads what the choice takes from each against its stock now (every batch is read, and
-- so locked, whatever the choice takes from it): o_first is the first numbered package
-- the choice takes more of than it holds, o_sound whether every batch row the issue will
-- post passes the posting's own checks of its batch and stock (a batch of this store's
-- posted receipts, of the line's drug, not a reversal, holding what is taken, taken by
-- one line only, the line's factor above nothing). The choice's lines are met among the
-- document's own, never among every requisition's.
CREATE OR REPLACE FUNCTION YK_LOCK_CHOSEN_PACKAGES(h YK_YPQLD0, p_syspid bigint, OUT o_first bigint,
                                                   OUT o_sound boolean)
LANGUAGE plpgsql SET search_path = pg_catalog, public SET enable_nestloop = off SET enable_mergejoin = off
AS $$
BEGIN
    WITH c AS MATERIALIZED (
        SELECT t.RKPC00, sum(round(t.PCLYSL * COALESCE(NULLIF(l.ZHL000, 0), 1), 3)) AS base,
               count(*) AS posted, bool_and(l.ZHL000 > 0) AS factor, min(l.YPNM00) AS drug,
               sum(round(t.PCLYSL * l.ZHL000, 3)) AS posted_base
          FROM YK_YPQLMX l
          JOIN YK_YPQLMX_TEMP t ON t.SYSPID = p_syspid AND t.YPQLDH = h.YPQLDH AND t.YPQLPC = l.YPQLPC
         WHERE l.YPQLDH = h.YPQLDH AND t.PCLYSL > 0
         GROUP BY t.RKPC00
    )
    SELECT min(m.YPRKPC) FILTER (WHERE COALESCE(m.BHID00, 999999999) <> 999999999 AND c.base > m.PCKCSL),
           COALESCE(sum(c.posted) FILTER (WHERE c.posted = 1 AND c.factor AND m.CXRKPC IS NULL
                                              AND d.RKZT00 IS DISTINCT FROM '0'
                                              AND d.YKBMBH IS NOT DISTINCT FROM h.YKBMBH
                                              AND m.YPNM00 IS NOT DISTINCT FROM c.drug
                                              AND c.posted_base <= m.PCKCSL), 0)
               = (SELECT COALESCE(sum(posted), 0) FROM c)
      INTO o_first, o_sound
      FROM (SELECT b.YPRKPC, b.BHID00, b.PCKCSL, b.RKDH00, b.YPNM00, b.CXRKPC FROM YK_YPRKMX b
             WHERE b.YPRKPC = ANY (ARRAY(SELECT RKPC00 FROM YK_YPQLMX_TEMP
                                          WHERE SYSPID = p_syspid AND YPQLDH = h.YPQLDH AND PCLYSL > 0))
             ORDER BY b.YPRKPC FOR UPDATE) m
      LEFT JOIN c ON c.RKPC00 = m.YPRKPC
      LEFT JOIN YK_YPRKD0 d ON d.RKDH00 = m.RKDH00;
END;
$$;

-- The first numbered line (by key) of an entered document that a session's choice does
-- not take whole: all that the store holds of the number now, in base units, and never
-- nothing, unless the user typed 0 as its issued quantity (the package then stays).
CREATE OR REPLACE FUNCTION YK_FIRST_PACKAGE_NOT_WHOLE(h YK_YPQLD0, p_syspid bigint) RETURNS bigint
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, public SET enable_nestloop = off SET enable_mergejoin = off
AS $$
BEGIN
    RETURN (WITH line AS MATERIALIZED (
        SELECT l.YPQLPC, l.YPNM00, l.BHID00, COALESCE(NULLIF(l.ZHL000, 0), 1) AS zhl
          FROM YK_YPQLMX l
         WHERE l.YPQLDH = h.YPQLDH AND COALESCE(l.CXBZ00, 'Z') = 'Z'
           AND COALESCE(l.BHID00, 999999999) <> 999999999
           AND (l.SFSL00 IS NULL OR l.SFSL00 <> 0)
    ),
    taken AS (
        SELECT t.YPQLPC, sum(round(t.PCLYSL * x.zhl, 3)) AS base
          FROM YK_YPQLMX_TEMP t JOIN line x ON x.YPQLPC = t.YPQLPC
         WHERE t.SYSPID = p_syspid AND t.YPQLDH = h.YPQLDH AND t.PCLYSL > 0
         GROUP BY t.YPQLPC
    ),
    held AS (
        SELECT m.BHID00, m.YPNM00, sum(m.PCKCSL) AS held
          FROM YK_YPRKMX m JOIN YK_YPRKD0 r ON r.RKDH00 = m.RKDH00
         WHERE m.BHID00 = ANY (ARRAY(SELECT BHID00 FROM line)) AND m.BHID00 <> 999999999
           AND m.PCKCSL > 0 AND m.CXRKPC IS NULL AND r.YKBMBH = h.YKBMBH AND r.RKZT00 <> '0'
         GROUP BY m.BHID00, m.YPNM00
    )
    SELECT l.YPQLPC
      FROM line l
      LEFT JOIN taken c ON c.YPQLPC = l.YPQLPC
      LEFT JOIN held s ON s.BHID00 = l.BHID00 AND s.YPNM00 = l.YPNM00
     WHERE COALESCE(c.base, 0) <= 0 OR c.base <> COALESCE(s.held, 0)
     ORDER BY l.YPQLPC
     LIMIT 1);
END;
$$;

-- Locks in the order of every issue (head and lines, store rows by drug,
-- batches by key), then checks the numbered packages taken against what
-- their batches hold now, and issues the head it holds through the issue of
-- SP_YK_YPSLCKQR, without locking the same rows again, nor having the posting
-- read the batches again for the checks it has made of them.  Its statements are
-- planned once for the session (none of their plans depends on the values):
-- planning them at every call took about half of a short requisition's issue.
CREATE OR REPLACE FUNCTION SP_YK_YPSLCKQR_KY(P_YPQLDH text, p_SYSPID bigint, P_QRRBH0 integer)
RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public SET plan_cache_mode = force_generic_plan
AS $$
DECLARE
    h       YK_YPQLD0%ROWTYPE;
    v_bad   record;
    v_first bigint;
    v_line  bigint;
    v_sound boolean;
BEGIN
    SELECT * INTO h FROM YK_LOCK_ENTERED_ISSUE(P_YPQLDH);
    PERFORM YK_TAKE_OWED_CHOICE_STATISTICS(h.YPQLDH);
    -- the store rows, then the batches the choice takes, locked in key order by the
    -- statement that reads what the choice takes from each numbered package against its
    -- stock now (one reading of the batches for both). The same reading tells whether
    -- every batch row the issue will post passes the posting's own checks of its batch and
    -- stock: the posting then need not read the batches again for them; when one does
    -- not, the posting looks for it as always and refuses with its own words.
    PERFORM YK_LOCK_CHOSEN_STORE_ROWS(h.YKBMBH, p_SYSPID, h.YPQLDH);
    SELECT o_first, o_sound INTO v_first, v_sound FROM YK_LOCK_CHOSEN_PACKAGES(h, p_SYSPID);
    IF v_first IS NOT NULL THEN
        SELECT m.PCKCSL, c.base, c.zhl, c.unit,
               COALESCE(NULLIF(concat(btrim(n.QZ0000), btrim(n.BH0000), btrim(n.HZ0000)), ''),
                        NULLIF(btrim(c.bh), ''), m.BHID00::text) AS number_text
          INTO v_bad
          FROM (SELECT sum(round(t.PCLYSL * COALESCE(NULLIF(l.ZHL000, 0), 1), 3)) AS base,
                       min(COALESCE(NULLIF(l.ZHL000, 0), 1)) AS zhl, min(l.QLDW00) AS unit, min(l.BH0000) AS bh
                  FROM YK_YPQLMX l JOIN YK_YPQLMX_TEMP t ON t.SYSPID = p_SYSPID AND t.YPQLPC = l.YPQLPC
                 WHERE l.YPQLDH = h.YPQLDH AND t.PCLYSL > 0 AND t.RKPC00 = v_first) c
          CROSS JOIN YK_YPRKMX m
          LEFT JOIN KY_YYBH00 n ON n.BHID00 = m.BHID00
         WHERE m.YPRKPC = v_first;
        RAISE EXCEPTION '用药编号%已出库或库存不足: 现有%,本次出库%.', v_bad.number_text,
            trunc(v_bad.PCKCSL / v_bad.zhl, 3), concat(trunc(v_bad.base / v_bad.zhl, 3), v_bad.unit);
    END IF;

    -- every numbered line takes its whole package: all that the store holds of the
    -- number now, in base units, and never nothing, unless the user typed 0 as its
    -- issued quantity (the package then stays); the words of the first line that does not
    -- are read for that line alone
    v_line := YK_FIRST_PACKAGE_NOT_WHOLE(h, p_SYSPID);
    IF v_line IS NOT NULL THEN
        SELECT COALESCE(c.base, 0) AS base, COALESCE(s.held, 0) AS held,
               (SELECT d.JLDW00 FROM BM_YD0000 d WHERE d.YPNM00 = l.YPNM00) AS unit,
               COALESCE(NULLIF(btrim(l.BH0000), ''),
                        NULLIF(concat(btrim(n.QZ0000), btrim(n.BH0000), btrim(n.HZ0000)), ''),
                        l.BHID00::text) AS number_text
          INTO v_bad
          FROM YK_YPQLMX l
          LEFT JOIN LATERAL (SELECT sum(round(t.PCLYSL * COALESCE(NULLIF(l.ZHL000, 0), 1), 3)) AS base
                               FROM YK_YPQLMX_TEMP t
                              WHERE t.SYSPID = p_SYSPID AND t.YPQLPC = l.YPQLPC AND t.PCLYSL > 0) c ON true
          LEFT JOIN LATERAL (SELECT sum(m.PCKCSL) AS held
                               FROM YK_YPRKMX m JOIN YK_YPRKD0 r ON r.RKDH00 = m.RKDH00
                              WHERE m.BHID00 = l.BHID00 AND m.BHID00 <> 999999999 AND m.YPNM00 = l.YPNM00
                                AND m.PCKCSL > 0
                                AND m.CXRKPC IS NULL AND r.YKBMBH = h.YKBMBH AND r.RKZT00 <> '0') s ON true
          LEFT JOIN KY_YYBH00 n ON n.BHID00 = l.BHID00
         WHERE l.YPQLPC = v_line;
        IF v_bad.base <= 0 THEN
            RAISE EXCEPTION '用药编号%在库中没有可出库的库存,不能出库.', v_bad.number_text;
        END IF;
        RAISE EXCEPTION '用药编号%须整包出库,不能部分出库: 现有%,本次出库%.', v_bad.number_text,
            concat(trim_scale(v_bad.held), v_bad.unit), concat(trim_scale(v_bad.base), v_bad.unit);
    END IF;

    PERFORM set_config('yk.issue_checked', CASE WHEN v_sound THEN h.YPQLDH ELSE '' END, true);
    PERFORM YK_ISSUE_CHOICE(h, p_SYSPID, P_QRRBH0, true);
    PERFORM set_config('yk.issue_checked', '', true);
END;
$$;
