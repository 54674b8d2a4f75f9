-- Returns to store: drugs a pharmacy or another department gives back to the
-- drug store.  A return is a receipt note of type "06" whose GHDWNM holds the
-- returning department; its confirmation posts it like any receipt (the
-- posting in posting.sql makes every line a new store batch).
--
-- What this file adds: the look-ups of the return entry screen, and the
-- pharmacy's side of the posting.  The store's issue to a pharmacy adds the
-- issued stock to the pharmacy's stock row (YF_YPKCXX); a confirmed return
-- takes it out again, in the same transaction, and refuses to take more than
-- the pharmacy holds.  That refusal, with the pharmacy's stock rows locked in
-- drug order, is what keeps two workstations confirming two returns of the
-- same pharmacy from returning the same stock twice.

-- Look-ups ---------------------------------------------------------------------

-- The batches a pharmacy received from the store by requisition: one row per
-- issued store batch, with what was issued, in the issue unit, and the
-- supplier and invoice of the receipt that brought the batch into the store.
-- LSDJ00, GJDJ00 and PFDJ00 are per issue unit; ZHL000 converts it to base
-- units.  YPRKPC is the store batch (the return line keeps it as YPTHPC).
CREATE OR REPLACE VIEW VW_YF_YPTKPHTS AS
SELECT q.YKBMBH, q.CKQXBH AS YFBMBH, c.YPNM00, COALESCE(c.YPMC00, m.YPMC00) AS YPMC00, m.YPGG00,
       c.YPQLDH, c.YPRKPC, m.SCPH00, m.YPSXRQ, m.SCCJBH, m.SCCJZW,
       c.CKDW00, c.ZHL000, c.CKSL00, c.LSDJ00, c.GJDJ00, c.PFDJ00,
       m.FPH000 AS GHFPH0, g.GHDWMC, q.QRRQ00,
       SF_YJ_GETPYSM(m.SCPH00) AS PYSM00, SF_YJ_GETWBSM(m.SCPH00) AS WBSM00
  FROM YK_YPCKMX c
  JOIN YK_YPQLD0 q ON q.YPQLDH = c.YPQLDH
  JOIN YK_YPRKMX m ON m.YPRKPC = c.YPRKPC
  JOIN YK_YPRKD0 r ON r.RKDH00 = m.RKDH00
  JOIN BM_BMBM00 b ON b.BMBH00 = q.CKQXBH AND b.BMXZ00 IN ('2', '3')
  LEFT JOIN BM_YPGHDW g ON g.GHDWNM = r.GHDWNM
 WHERE COALESCE(c.CKSL00, 0) > 0;

-- A pharmacy's stock per batch (pharmacies that keep their own retail
-- prices): YKSL00 and SJSL00 in stock units, prices per stock unit.
CREATE OR REPLACE VIEW VW_YF_PCKCMX AS
SELECT p.KCLSH0, p.YFBMBH, p.YPNM00, d.YPMC00, d.YPGG00, d.KCDW00, p.SCPH00, p.YPSXRQ,
       p.LSDJ00, p.GJDJ00,
       round(COALESCE(p.SJKCSL, 0) / COALESCE(NULLIF(d.K2J000, 0), 1), 3) AS SJSL00,
       round(COALESCE(p.SJKCSL, 0) / COALESCE(NULLIF(d.K2J000, 0), 1), 3) AS YKSL00,
       SF_YJ_GETPYSM(p.SCPH00) AS PYSM00, SF_YJ_GETWBSM(p.SCPH00) AS WBSM00
  FROM YF_PCKCMX p
  JOIN BM_YD0000 d ON d.YPNM00 = p.YPNM00
 WHERE COALESCE(p.SJKCSL, 0) > 0;

-- The pharmacy's side of the posting --------------------------------------------

-- Takes a confirmed return's drugs out of the returning pharmacy's stock.
-- Called by the receipt head's posting trigger right after the store
-- posting (same transaction), so the head, its lines and the store rows are
-- locked already; the pharmacy's rows are locked next, in drug order.  A
-- drug the pharmacy holds less of than the note returns (all its lines
-- together) refuses the whole confirmation with the name of the first such
-- drug.  Returns from other departments keep no stock there and pass.
CREATE OR REPLACE FUNCTION YK_POST_STORE_RETURN_PHARMACY(h YK_YPRKD0) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    v_short text;
    l       record;
    b       record;
    v_left  numeric;
    v_take  numeric;
BEGIN
    IF NOT EXISTS (SELECT 1 FROM BM_BMBM00 WHERE BMBH00 = h.GHDWNM AND BMXZ00 IN ('2', '3')) THEN
        RETURN;
    END IF;
    PERFORM 1 FROM YF_YPKCXX
      WHERE YFBMBH = h.GHDWNM
        AND YPNM00 IN (SELECT YPNM00 FROM YK_YPRKMX WHERE RKDH00 = h.RKDH00)
      ORDER BY YPNM00 FOR UPDATE;

    WITH returned AS (
        SELECT m.YPNM00, min(m.YPMC00) AS YPMC00, sum(round(COALESCE(m.RKSL00, 0) * m.ZHL000, 3)) AS base
          FROM YK_YPRKMX m
         WHERE m.RKDH00 = h.RKDH00
         GROUP BY m.YPNM00
    )
    SELECT r.YPMC00 INTO v_short
      FROM returned r
      LEFT JOIN YF_YPKCXX y ON y.YFBMBH = h.GHDWNM AND y.YPNM00 = r.YPNM00
     WHERE COALESCE(y.SJKCSL, 0) < r.base
     ORDER BY r.YPNM00
     LIMIT 1;
    IF FOUND THEN
        RAISE EXCEPTION '%库存不足无法出库', v_short;
    END IF;

    UPDATE YF_YPKCXX y
       SET SJKCSL = y.SJKCSL - r.base
      FROM (SELECT YPNM00, sum(round(COALESCE(RKSL00, 0) * ZHL000, 3)) AS base
              FROM YK_YPRKMX WHERE RKDH00 = h.RKDH00 GROUP BY YPNM00) r
     WHERE y.YFBMBH = h.GHDWNM AND y.YPNM00 = r.YPNM00;

    -- A pharmacy that keeps its stock per batch for a drug gives the returned
    -- quantities up from those rows too, so its batches keep adding up to its
    -- total: each line from the rows of its batch number (those at the line's
    -- retail price first, then in key order).  The rows are locked in key order
    -- first; a batch number that holds less than its lines refuses the whole
    -- confirmation, in the words of the entry screen's own check.
    PERFORM 1 FROM YF_PCKCMX
      WHERE YFBMBH = h.GHDWNM
        AND YPNM00 IN (SELECT YPNM00 FROM YK_YPRKMX WHERE RKDH00 = h.RKDH00)
      ORDER BY KCLSH0 FOR UPDATE;
    FOR l IN
        SELECT m.YPRKPC, m.YPNM00, m.YPMC00, m.SCPH00, round(COALESCE(m.RKSL00, 0) * m.ZHL000, 3) AS base,
               CASE WHEN COALESCE(m.ZHL000, 0) > 0
                    THEN round(COALESCE(m.XXLSDJ, m.LSDJ00) / m.ZHL000 * COALESCE(NULLIF(d.K2J000, 0), 1), 2)
               END AS retail
          FROM YK_YPRKMX m
          JOIN BM_YD0000 d ON d.YPNM00 = m.YPNM00
         WHERE m.RKDH00 = h.RKDH00
           AND EXISTS (SELECT 1 FROM YF_PCKCMX p WHERE p.YFBMBH = h.GHDWNM AND p.YPNM00 = m.YPNM00)
         ORDER BY m.YPNM00, m.YPRKPC
    LOOP
        v_left := l.base;
        FOR b IN
            SELECT p.KCLSH0, COALESCE(p.SJKCSL, 0) AS held
              FROM YF_PCKCMX p
             WHERE p.YFBMBH = h.GHDWNM AND p.YPNM00 = l.YPNM00
               AND p.SCPH00 IS NOT DISTINCT FROM l.SCPH00 AND COALESCE(p.SJKCSL, 0) > 0
             ORDER BY (round(p.LSDJ00, 2) IS NOT DISTINCT FROM l.retail) DESC, p.KCLSH0
        LOOP
            EXIT WHEN v_left <= 0;
            v_take := least(v_left, b.held);
            UPDATE YF_PCKCMX SET SJKCSL = SJKCSL - v_take WHERE KCLSH0 = b.KCLSH0;
            v_left := v_left - v_take;
        END LOOP;
        IF v_left > 0 THEN
            RAISE EXCEPTION '% [%] 批次库存不足无法出库', trim(l.YPMC00), COALESCE(l.SCPH00, '');
        END IF;
    END LOOP;
END;
$$;
