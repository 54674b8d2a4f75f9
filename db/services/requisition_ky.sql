-- The issue of research requisitions: the research pharmacy asks for trial
-- drugs package by package, each line naming its medication number (BHID00).
--
--   SELECT SP_YK_YPCKLSSJSC_KY(session, store, document, kind)   build the session's batch choice
--   SELECT SP_YK_YPSLCKQR_KY(document, session, employee)        issue the document
--
-- A numbered package is a batch of its own (a receipt line), so a line with a
-- number takes that package's batch and nothing else; a line without one
-- (999999999) takes the un-numbered batches of its drug, earliest expiry
-- first.  The spread and the issue are the ordinary requisition's
-- (requisition.sql); what is added here is that a package goes out once: the
-- issue refuses, naming the number, a package another workstation has issued
-- since the batch choice was made.  Like the ordinary procedures these are
-- functions called with SELECT and commit nothing.

CREATE OR REPLACE FUNCTION SP_YK_YPCKLSSJSC_KY(P_SYSPROCESSID bigint, P_YKBMBH integer, P_YPQLDH text,
                                               P_CKLXBH text)
RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
BEGIN
    -- the spread keeps every line to the batches of its own number
    PERFORM SP_YK_YPCKLSSJSC(P_SYSPROCESSID, P_YKBMBH, P_YPQLDH, P_CKLXBH);
END;
$$;

-- Locks in the order of every issue (head and lines, store rows by drug,
-- batches by key), then checks the numbered packages taken against what
-- their batches hold now, and issues through SP_YK_YPSLCKQR, whose own locks
-- are then already held.
CREATE OR REPLACE FUNCTION SP_YK_YPSLCKQR_KY(P_YPQLDH text, p_SYSPID bigint, P_QRRBH0 integer)
RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    h     YK_YPQLD0%ROWTYPE;
    v_bad record;
BEGIN
    SELECT * INTO h FROM YK_LOCK_ENTERED_ISSUE(P_YPQLDH);
    PERFORM YK_LOCK_CHOSEN_STOCK(h.YKBMBH, p_SYSPID, h.YPQLDH);

    -- what the choice takes from each numbered package, in base units, against its stock now
    SELECT m.YPRKPC, m.BHID00, m.PCKCSL, c.base, c.zhl, c.unit,
           COALESCE(NULLIF(concat(btrim(n.QZ0000), btrim(n.BH0000), btrim(n.HZ0000)), ''),
                    NULLIF(btrim(c.bh), ''), m.BHID00::text) AS number_text
      INTO v_bad
      FROM (SELECT t.RKPC00, sum(round(t.PCLYSL * COALESCE(NULLIF(l.ZHL000, 0), 1), 3)) AS base,
                   min(COALESCE(NULLIF(l.ZHL000, 0), 1)) AS zhl, min(l.QLDW00) AS unit, min(l.BH0000) AS bh
              FROM YK_YPQLMX_TEMP t JOIN YK_YPQLMX l ON l.YPQLPC = t.YPQLPC
             WHERE t.SYSPID = p_SYSPID AND t.YPQLDH = h.YPQLDH AND t.PCLYSL > 0
             GROUP BY t.RKPC00) c
      JOIN YK_YPRKMX m ON m.YPRKPC = c.RKPC00
      LEFT JOIN KY_YYBH00 n ON n.BHID00 = m.BHID00
     WHERE COALESCE(m.BHID00, 999999999) <> 999999999 AND c.base > m.PCKCSL
     ORDER BY m.YPRKPC
     LIMIT 1;
    IF FOUND THEN
        RAISE EXCEPTION '用药编号%已出库或库存不足: 现有%,本次出库%.', v_bad.number_text,
            trunc(v_bad.PCKCSL / v_bad.zhl, 3), concat(trunc(v_bad.base / v_bad.zhl, 3), v_bad.unit);
    END IF;

    PERFORM SP_YK_YPSLCKQR(h.YPQLDH, p_SYSPID, P_QRRBH0);
END;
$$;
