-- Issue of an issue document (requisition, transfer, loss, supplier return)
-- from the batch choice a workstation session keeps in YK_YPQLMX_TEMP.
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

-- Spreads a line's quantity (line units) over the store's batches of its drug,
-- earliest expiry first; every batch with stock gets a row (0 taken when the
-- quantity is already covered) so that the user can move quantities between
-- batches.  A line bound to a batch (RKPC00) only uses that batch.  What the
-- session's other lines of the document take from a batch is not offered
-- again.  When the batches hold less than the quantity, the rows take all
-- there is.
CREATE OR REPLACE FUNCTION YK_SPREAD_LINE(p_syspid bigint, p_store integer, p_kind text,
                                          p_line YK_YPQLMX, p_quantity numeric) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    b        record;
    v_zhl    numeric := COALESCE(NULLIF(p_line.ZHL000, 0), 1);
    v_left   numeric := greatest(COALESCE(p_quantity, 0), 0);
    v_avail  numeric;
    v_take   numeric;
    v_taken  numeric;
BEGIN
    DELETE FROM YK_YPQLMX_TEMP WHERE SYSPID = p_syspid AND YPQLPC = p_line.YPQLPC;
    FOR b IN
        SELECT m.YPRKPC, m.PCKCSL, m.ZHL000, m.SCPH00, m.YPSXRQ, m.CFWZMC, m.FPH000,
               m.GJDJ00, COALESCE(m.XXLSDJ, m.LSDJ00) AS LSDJ00, h.QRRQ00
          FROM YK_YPRKMX m JOIN YK_YPRKD0 h ON h.RKDH00 = m.RKDH00
         WHERE m.YPNM00 = p_line.YPNM00 AND m.PCKCSL > 0 AND m.CXRKPC IS NULL
           AND h.YKBMBH = p_store AND h.RKZT00 <> '0'
           AND (p_line.RKPC00 IS NULL OR m.YPRKPC = p_line.RKPC00)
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
        INSERT INTO YK_YPQLMX_TEMP (YPQLPC, RKPC00, SYSPID, YPQLDH, CKLXBH, YPNM00, SCPH00, YPSXRQ, RKRQ00,
                                    CFWZMC, FPH000, GJDJ00, QLDJ00, PCKCSL, PCLYSL)
        VALUES (p_line.YPQLPC, b.YPRKPC, p_syspid, p_line.YPQLDH, p_kind, p_line.YPNM00, b.SCPH00, b.YPSXRQ,
                b.QRRQ00, b.CFWZMC, b.FPH000,
                round(b.GJDJ00 * v_zhl / COALESCE(NULLIF(b.ZHL000, 0), 1), 4),
                round(b.LSDJ00 * v_zhl / COALESCE(NULLIF(b.ZHL000, 0), 1), 4),
                v_avail, v_take);
    END LOOP;
END;
$$;

-- The issuing store is the document's own; P_YKBMBH only stands in for it
-- when the document does not name one.
CREATE OR REPLACE FUNCTION SP_YK_YPCKLSSJSC(P_SYSPROCESSID bigint, P_YKBMBH integer, P_YPQLDH text,
                                            P_CKLXBH text)
RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    h YK_YPQLD0%ROWTYPE;
    l YK_YPQLMX%ROWTYPE;
BEGIN
    DELETE FROM YK_YPQLMX_TEMP WHERE SYSPID = P_SYSPROCESSID AND YPQLDH = btrim(P_YPQLDH);
    SELECT * INTO h FROM YK_YPQLD0 WHERE YPQLDH = btrim(P_YPQLDH);
    IF NOT FOUND OR COALESCE(h.QLZT00, '0') <> '0' THEN
        RETURN;     -- nothing left to issue
    END IF;
    FOR l IN SELECT * FROM YK_YPQLMX WHERE YPQLDH = h.YPQLDH AND COALESCE(CXBZ00, 'Z') = 'Z'
              ORDER BY YPQLPC LOOP
        PERFORM YK_SPREAD_LINE(P_SYSPROCESSID, COALESCE(h.YKBMBH, P_YKBMBH), COALESCE(P_CKLXBH, h.CKLXBH),
                               l, COALESCE(l.SFSL00, l.QLSL00));
    END LOOP;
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
                           l, P_SFSL00);
END;
$$;

-- Issues an entered document from this session's batch choice: one
-- YK_YPCKMX row per batch taken (its trigger takes the stock, writes the
-- ledger row "C" and fills a receiving pharmacy's stock), the lines' issued
-- quantity = what was taken, the head issued ("1") with the confirming
-- employee and the database date and time, the session's choice rows of the
-- document consumed.  Refused while the store is locked, when the document
-- is not entered any more (a second workstation issuing it too) and when a
-- batch holds less than is taken from it; then nothing of it remains.
CREATE OR REPLACE FUNCTION SP_YK_YPSLCKQR(p_YPQLDH text, p_SYSPID bigint, P_QRRBH0 integer)
RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    h    YK_YPQLD0%ROWTYPE;
    pick record;
BEGIN
    SELECT * INTO h FROM YK_YPQLD0 WHERE YPQLDH = btrim(p_YPQLDH) FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION '出库单%不存在.', btrim(p_YPQLDH);
    END IF;
    IF COALESCE(h.QLZT00, '0') <> '0' THEN
        RAISE EXCEPTION '出库单%已经确认出库,不能重复出库.', h.YPQLDH;
    END IF;
    PERFORM YK_CHECK_STORE_LOCK(h.YKBMBH);
    PERFORM 1 FROM YK_YPQLMX WHERE YPQLDH = h.YPQLDH ORDER BY YPQLPC FOR UPDATE;
    IF EXISTS (SELECT 1 FROM YK_YPQLMX_TEMP
                WHERE SYSPID = p_SYSPID AND YPQLDH = h.YPQLDH AND COALESCE(PCLYSL, 0) < 0) THEN
        RAISE EXCEPTION '领用数量不能为负!';
    END IF;

    PERFORM YK_LOCK_STOCK_ROWS(h.YKBMBH,
        ARRAY(SELECT DISTINCT l.YPNM00
                FROM YK_YPQLMX_TEMP t JOIN YK_YPQLMX l ON l.YPQLPC = t.YPQLPC AND l.YPQLDH = h.YPQLDH
               WHERE t.SYSPID = p_SYSPID AND t.YPQLDH = h.YPQLDH AND t.PCLYSL > 0));
    PERFORM 1 FROM YK_YPRKMX
      WHERE YPRKPC IN (SELECT RKPC00 FROM YK_YPQLMX_TEMP
                        WHERE SYSPID = p_SYSPID AND YPQLDH = h.YPQLDH AND PCLYSL > 0)
      ORDER BY YPRKPC FOR UPDATE;

    FOR pick IN
        SELECT c.RKPC00, c.PCLYSL, c.GJDJ00 AS C_GJDJ, c.QLDJ00 AS C_LSDJ,
               l.YPQLPC, l.YPNM00, l.YPMC00, l.YPGG00, l.QLDW00, l.ZHL000, l.PFDJ00, l.QLDJ00, l.GJDJ00
          FROM YK_YPQLMX_TEMP c JOIN YK_YPQLMX l ON l.YPQLPC = c.YPQLPC AND l.YPQLDH = h.YPQLDH
         WHERE c.SYSPID = p_SYSPID AND c.YPQLDH = h.YPQLDH AND c.PCLYSL > 0
         ORDER BY c.YPQLPC, c.RKPC00
    LOOP
        INSERT INTO YK_YPCKMX (YPQLDH, YPQLPC, YPRKPC, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00,
                               GJDJ00, PFDJ00, LSDJ00, CXBZ00)
        VALUES (h.YPQLDH, pick.YPQLPC, pick.RKPC00, pick.YPNM00, pick.YPMC00, pick.YPGG00, pick.QLDW00,
                pick.ZHL000, pick.PCLYSL, COALESCE(pick.C_GJDJ, pick.GJDJ00), pick.PFDJ00,
                COALESCE(pick.C_LSDJ, pick.QLDJ00), 'Z');
    END LOOP;

    UPDATE YK_YPQLMX l
       SET SFSL00 = COALESCE((SELECT sum(c.PCLYSL) FROM YK_YPQLMX_TEMP c
                               WHERE c.SYSPID = p_SYSPID AND c.YPQLPC = l.YPQLPC AND c.PCLYSL > 0), 0)
     WHERE l.YPQLDH = h.YPQLDH AND COALESCE(l.CXBZ00, 'Z') = 'Z';
    UPDATE YK_YPQLD0
       SET QLZT00 = '1', QRRBH0 = P_QRRBH0, QRRQ00 = YK_DB_DATE(), QRSJ00 = YK_DB_TIME()
     WHERE YPQLDH = h.YPQLDH AND QLZT00 = '0';
    DELETE FROM YK_YPQLMX_TEMP WHERE SYSPID = p_SYSPID AND YPQLDH = h.YPQLDH;
END;
$$;
