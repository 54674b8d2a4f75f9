-- Correction of a wrong issue: chosen lines of an issued document of any kind
-- are reversed by a reversal document of the same kind.
--
-- Reverses chosen lines of an issued document.
--   P_BCQLDH   the issued document (any state but "0" entered and "3" sent back);
--   PS_YPQLPC  its line keys, each followed by "*" ("101*102*");
--   P_SFCP     0: every issued batch of a chosen line is put back whole; no
--              other value is defined and any other is refused;
--   P_CZYBH0   the operator, who also stands as the reversal's confirming person.
-- Writes a reversal document (same store, kind and destination, issued at
-- once) with one line per chosen line and one issued batch per batch the
-- line was issued from, all with the negative quantity (CXBZ00 "F"); the
-- insert of those batches posts them (posting.sql): each batch gets back
-- exactly the quantity and value it gave (CXCKPC names the issued batch row
-- it puts back), the store row and a receiving pharmacy move with it
-- and the ledger records it.  The chosen lines and their issued batches are
-- marked reversed (CXBZ00 "C"), so they are no longer offered, and a second
-- reversal of the same lines is refused.
-- P_OUT_QLDH returns the reversed document, P_OUT_CXDH the reversal document.
--
-- How to call: one statement with bound values,
--     SELECT P_OUT_QLDH, P_OUT_CXDH FROM SP_YK_CKPCCX(?, ?, 0, ?)
-- then "Commit", as the receipt reversal (receipt.sql).  The call is atomic:
-- on any error nothing of it remains.  Lock order as every posting: the
-- document head, its lines in key order, the store rows by drug, then the
-- batches by key.
CREATE OR REPLACE FUNCTION SP_YK_CKPCCX(P_BCQLDH text, PS_YPQLPC text, P_SFCP numeric, P_CZYBH0 integer,
                                        OUT P_OUT_QLDH text, OUT P_OUT_CXDH text)
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    h      YK_YPQLD0%ROWTYPE;
    l      YK_YPQLMX%ROWTYPE;
    v_keys bigint[];
    v_old  bigint[] := '{}';
    v_new  bigint[] := '{}';
    v_line bigint;
    v_bad  text;
    v_no   text;
BEGIN
    IF COALESCE(P_SFCP, 0) <> 0 THEN
        RAISE EXCEPTION '冲销方式%未定义.', P_SFCP;
    END IF;
    SELECT * INTO h FROM YK_YPQLD0 WHERE YPQLDH = btrim(P_BCQLDH) FOR UPDATE;
    IF NOT FOUND OR COALESCE(h.QLZT00, '0') IN ('0', '3') THEN
        RAISE EXCEPTION '该申领单不存在！';
    END IF;
    PERFORM YK_CHECK_STORE_LOCK(h.YKBMBH);

    SELECT string_agg(k, ',') INTO v_bad
      FROM regexp_split_to_table(COALESCE(PS_YPQLPC, ''), '\*') AS k
     WHERE btrim(k) <> '' AND btrim(k) !~ '^[0-9]{1,18}$';
    IF v_bad IS NOT NULL THEN
        RAISE EXCEPTION '冲销明细"%"不是明细号.', v_bad;
    END IF;
    SELECT array_agg(DISTINCT btrim(k)::bigint ORDER BY btrim(k)::bigint) INTO v_keys
      FROM regexp_split_to_table(COALESCE(PS_YPQLPC, ''), '\*') AS k
     WHERE btrim(k) <> '';
    IF v_keys IS NULL THEN
        RAISE EXCEPTION '请先选择需要冲销的出库批次,再做冲销操作.';
    END IF;

    PERFORM 1 FROM YK_YPQLMX WHERE YPQLDH = h.YPQLDH ORDER BY YPQLPC FOR UPDATE;
    SELECT string_agg(k::text, ',') INTO v_bad
      FROM unnest(v_keys) AS k
     WHERE NOT EXISTS (SELECT 1 FROM YK_YPQLMX m
                        WHERE m.YPQLPC = k AND m.YPQLDH = h.YPQLDH AND COALESCE(m.CXBZ00, 'Z') = 'Z');
    IF v_bad IS NOT NULL THEN
        RAISE EXCEPTION '明细%不是出库单%未冲销的明细.', v_bad, h.YPQLDH;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM YK_YPCKMX
                    WHERE YPQLPC = ANY (v_keys) AND YPQLDH = h.YPQLDH
                      AND COALESCE(CXBZ00, 'Z') = 'Z' AND CKSL00 <> 0) THEN
        RAISE EXCEPTION '所选明细没有出库数量,无法冲销.';
    END IF;

    PERFORM YK_LOCK_STOCK_ROWS(h.YKBMBH,
        ARRAY(SELECT DISTINCT YPNM00 FROM YK_YPCKMX
               WHERE YPQLPC = ANY (v_keys) AND YPQLDH = h.YPQLDH AND COALESCE(CXBZ00, 'Z') = 'Z'));
    PERFORM 1 FROM YK_YPRKMX
      WHERE YPRKPC IN (SELECT YPRKPC FROM YK_YPCKMX
                        WHERE YPQLPC = ANY (v_keys) AND YPQLDH = h.YPQLDH AND COALESCE(CXBZ00, 'Z') = 'Z')
      ORDER BY YPRKPC FOR UPDATE;

    v_no := SF_YK_GETLSH('YKYPQLDH');
    INSERT INTO YK_YPQLD0 (YPQLDH, YKBMBH, CKLXBH, CKQXBH, LYRBH0, CZYBH0, QLRQ00, QLSJ00, QLZT00,
                           QRRBH0, QRRQ00, QRSJ00, SFSH00, ZKJE00, XMID00, GCBZID, BZ0000)
    VALUES (v_no, h.YKBMBH, h.CKLXBH, h.CKQXBH, h.LYRBH0, P_CZYBH0, YK_DB_DATE(), YK_DB_TIME(), '1',
            P_CZYBH0, YK_DB_DATE(), YK_DB_TIME(), 'N', 0, h.XMID00, h.GCBZID, '冲销出库单' || h.YPQLDH);

    FOR l IN SELECT * FROM YK_YPQLMX WHERE YPQLPC = ANY (v_keys) ORDER BY YPQLPC LOOP
        INSERT INTO YK_YPQLMX (YPQLDH, YPNM00, YPMC00, YPGG00, QLDW00, ZHL000, QLSL00, SFSL00, QLDJ00, GJDJ00,
                               PFDJ00, KL0000, RKPC00, SCPH00, FPH000, FPDM00, FPRQ00, FPZLMC, CXBZ00, BHID00,
                               BH0000, BZ0000)
        VALUES (v_no, l.YPNM00, l.YPMC00, l.YPGG00, l.QLDW00, l.ZHL000,
                -COALESCE((SELECT sum(CKSL00) FROM YK_YPCKMX
                            WHERE YPQLPC = l.YPQLPC AND YPQLDH = h.YPQLDH AND COALESCE(CXBZ00, 'Z') = 'Z'), 0),
                -COALESCE((SELECT sum(CKSL00) FROM YK_YPCKMX
                            WHERE YPQLPC = l.YPQLPC AND YPQLDH = h.YPQLDH AND COALESCE(CXBZ00, 'Z') = 'Z'), 0),
                l.QLDJ00, l.GJDJ00, l.PFDJ00, l.KL0000, l.RKPC00, l.SCPH00, l.FPH000, l.FPDM00, l.FPRQ00,
                l.FPZLMC, 'F', l.BHID00, l.BH0000, l.BZ0000)
        RETURNING YPQLPC INTO v_line;
        v_old := v_old || l.YPQLPC;
        v_new := v_new || v_line;
    END LOOP;

    -- one statement: the posting sees every batch put back at once
    INSERT INTO YK_YPCKMX (YPQLDH, YPQLPC, YPRKPC, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00,
                           GJDJ00, PFDJ00, LSDJ00, CXBZ00, BZ0000, CXCKPC)
    SELECT v_no, m.new_line, x.YPRKPC, x.YPNM00, x.YPMC00, x.YPGG00, x.CKDW00, x.ZHL000, -x.CKSL00,
           x.GJDJ00, x.PFDJ00, x.LSDJ00, 'F', x.BZ0000, x.YPCKPC
      FROM YK_YPCKMX x
      JOIN unnest(v_old, v_new) AS m (old_line, new_line) ON m.old_line = x.YPQLPC
     WHERE x.YPQLDH = h.YPQLDH AND COALESCE(x.CXBZ00, 'Z') = 'Z' AND x.CKSL00 <> 0
     ORDER BY m.new_line, x.YPCKPC;

    UPDATE YK_YPCKMX SET CXBZ00 = 'C'
     WHERE YPQLPC = ANY (v_keys) AND YPQLDH = h.YPQLDH AND COALESCE(CXBZ00, 'Z') = 'Z';
    UPDATE YK_YPQLMX SET CXBZ00 = 'C' WHERE YPQLPC = ANY (v_keys) AND YPQLDH = h.YPQLDH;

    P_OUT_QLDH := h.YPQLDH;
    P_OUT_CXDH := v_no;
END;
$$;
