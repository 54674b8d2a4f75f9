-- The guards of documents issued from a store (YK_YPQLD0: requisitions,
-- transfers, losses, supplier returns), one for every family: which document
-- may still be issued, and which awaits the audit.  SP_YK_YPSLCKQR and
-- SP_YK_CKDQR issue through the first; the audit screens' look-ups and the
-- workstation's audit (AuditIssuedHeads) go by the second.

-- Whether a document in this state awaits the audit: issued ("1") or received
-- ("2"), and not yet audited.
CREATE OR REPLACE FUNCTION YK_ISSUE_AWAITS_AUDIT(p_state text, p_audited text) RETURNS boolean
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog
AS $$
    SELECT COALESCE(btrim(p_state) IN ('1', '2') AND btrim(p_audited) = 'N', false)
$$;

-- Locks an entered document for its issue and returns its head: the head
-- first, then the store lock read in this transaction, then its lines in key
-- order.  Refuses a document that does not exist or is no longer entered.
CREATE OR REPLACE FUNCTION YK_LOCK_ENTERED_ISSUE(p_YPQLDH text) RETURNS YK_YPQLD0
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    h YK_YPQLD0%ROWTYPE;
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
    RETURN h;
END;
$$;
