-- Transfers, losses and supplier returns taken out of the store from a
-- workstation session's batch choice (YK_YPQLMX_TEMP, built by
-- SP_YK_YPCKLSSJSC), and the look-ups of their audit.
--
--   SELECT SP_YK_CKDQR(document, session, employee, family)   issue the document
--
-- family: 'DB' a transfer (a kind marked CKDLX0 'Y' in BM_YKCKLX), 'BS' a
-- loss ('06'), 'TH' a supplier return ('09').  Like SP_YK_YPSLCKQR, which
-- does the issue itself, it is one atomic statement that joins the caller's
-- transaction and commits nothing: a refusal leaves nothing of the document.

-- Whether an issue kind belongs to a family of documents.
CREATE OR REPLACE FUNCTION YK_OUTBOUND_KIND(p_kind text, p_family text) RETURNS boolean
LANGUAGE sql STABLE SET search_path = pg_catalog, public
AS $$
    SELECT CASE p_family
               WHEN 'DB' THEN EXISTS (SELECT 1 FROM BM_YKCKLX WHERE CKLXBH = p_kind AND CKDLX0 = 'Y')
               WHEN 'BS' THEN p_kind = '06'
               WHEN 'TH' THEN p_kind = '09'
               ELSE false
           END
$$;

-- Issues an entered transfer, loss or supplier return from this session's
-- batch choice.  Head first, then the store lock read in this transaction,
-- then the lines; the stock rows and batches are locked in key order by
-- SP_YK_YPSLCKQR, which re-reads their stock and refuses to take more than a
-- batch holds.  Refused besides: a document of another family, a transfer to
-- the store itself, a loss line whose batches take more than was reported
-- lost, a negative purchase price chosen for a returned batch.
CREATE OR REPLACE FUNCTION SP_YK_CKDQR(p_YPQLDH text, p_SYSPID bigint, P_QRRBH0 integer, p_family text)
RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    h     YK_YPQLD0%ROWTYPE;
    v_bad record;
BEGIN
    SELECT * INTO h FROM YK_LOCK_ENTERED_ISSUE(p_YPQLDH);
    IF NOT COALESCE(YK_OUTBOUND_KIND(h.CKLXBH, p_family), false) THEN
        RAISE EXCEPTION '出库单%的出库类型%不能在此确认.', h.YPQLDH, COALESCE(h.CKLXBH, '');
    END IF;
    -- A transfer to the store itself would take the drugs out of its stock with
    -- nowhere to put them; the entry screen refuses it, this refuses one stored before.
    IF p_family = 'DB' AND h.CKQXBH = h.YKBMBH THEN
        RAISE EXCEPTION '调拨部门不能是本药库!';
    END IF;

    IF p_family = 'BS' THEN
        SELECT l.YPMC00 INTO v_bad
          FROM YK_YPQLMX l
         WHERE l.YPQLDH = h.YPQLDH
           AND COALESCE((SELECT sum(c.PCLYSL) FROM YK_YPQLMX_TEMP c
                          WHERE c.SYSPID = p_SYSPID AND c.YPQLPC = l.YPQLPC), 0) > COALESCE(l.QLSL00, 0)
         ORDER BY l.YPQLPC
         LIMIT 1;
        IF FOUND THEN
            RAISE EXCEPTION '审批数量不能超过报损数量!';
        END IF;
    ELSIF p_family = 'TH' THEN
        SELECT l.YPMC00 INTO v_bad
          FROM YK_YPQLMX_TEMP c JOIN YK_YPQLMX l ON l.YPQLPC = c.YPQLPC AND l.YPQLDH = h.YPQLDH
         WHERE c.SYSPID = p_SYSPID AND c.YPQLDH = h.YPQLDH AND c.PCLYSL > 0 AND c.GJDJ00 < 0
         ORDER BY c.YPQLPC, c.RKPC00
         LIMIT 1;
        IF FOUND THEN
            RAISE EXCEPTION '药品"%"的购进价不能为负.', v_bad.YPMC00;
        END IF;
    END IF;

    PERFORM SP_YK_YPSLCKQR(h.YPQLDH, p_SYSPID, P_QRRBH0);
END;
$$;

-- Per store, the suppliers whose returns wait for the audit (issued, not
-- audited): the return audit's supplier look-up.
CREATE OR REPLACE VIEW VW_YK_THSHGHDW AS
SELECT DISTINCT q.YKBMBH, g.GHDWNM AS BMBH00, g.GHDWMC AS BMMC00, g.PYSM00, g.WBSM00, b.BMMC00 AS YKBMMC
  FROM YK_YPQLD0 q
  JOIN BM_YPGHDW g ON g.GHDWNM = q.CKQXBH
  LEFT JOIN BM_BMBM00 b ON b.BMBH00 = q.YKBMBH
 WHERE q.CKLXBH = '09' AND YK_ISSUE_AWAITS_AUDIT(q.QLZT00, q.SFSH00);
