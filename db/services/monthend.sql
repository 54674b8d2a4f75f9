-- Month-end carry-forward of a drug store and its cancel.
--
-- A carry-forward closes the store's books for one period.  Three effects,
-- written together and undone together by the cancel:
--   * the period's in/out/stock report rows in YK_JXCYB0 (one set per
--     carry-forward, all rows stamped with its moment JZRQ00/JZSJ00);
--   * one carry row per drug in the ledger YK_YPMXZ0 (SFSH00 "J", dated at
--     the moment), holding the drug's closing balance in base units: the
--     opening of the next period.  By month its audit stamp is the carried
--     month's last second (or the moment, when earlier), so that the
--     accounting ledger, ordered by audit stamp, shows it after the rows it
--     took in and before those it left;
--   * the ledger rows the period took in: SFJZ00 "Y" and the moment in
--     YJZRQ0/YJZSJ0.
--
-- What a period holds.  Only audited rows (SFSH00 "Y"): the figures the
-- report's drill-down (the statistics by audit date) and the accounting
-- ledger (audited and carry rows) show; a row confirmed but not audited waits
-- for a later period.  By month (SP_YK_YPKCJZ, SP_YK_DYPKCJZ): one calendar
-- month, the month after the last carried one; it takes in every audited row
-- not taken in yet whose audit date (SHRQ00) is on or before the month's last
-- day, so a row audited after that day stays for the next month.  The first
-- time ("起始") it carries the last month that has ended before the moment,
-- and takes everything audited up to that month's end: what was audited
-- before that month is its opening, so that its receipts and issues are the
-- month's own, as the report's drill-down counts them.  A month after the
-- moment's month is refused, and so is the moment's own month while
-- YK_SFYXJZDYJXC is "N": a month carried before it ends leaves what is
-- audited in it afterwards to the next month's report.  By time
-- (the "_GD" pair): the audited rows posted up to the end of the period, the
-- confirmation moment of the latest confirmed stock-take taken since the last
-- carry-forward.
--
-- The cut.  A carry-forward first locks the store's department row FOR NO
-- KEY UPDATE.  Every posting reads that row FOR SHARE before it writes the
-- ledger (YK_CHECK_STORE_LOCK), and a stock-take or price change updates it
-- in its posting transaction, so none of them commits while a carry-forward
-- runs: a document is either committed before the lock, and taken in, or
-- committed after the carry-forward, and left for the next period.  A
-- second carry-forward of the same store waits for the first and then finds
-- the period carried.  The report rows, carry rows and marks are written by
-- one statement, on one snapshot.
--
-- The marks are no part of any index (and the ledger keeps free room in its
-- pages), so marking a month's rows is a heap-only update.
--
-- A moment's date and time reach these functions as text and are compared
-- as CHAR, the columns' own type: compared as text, the columns would be
-- converted row by row and the indexes on (YKBMBH, JZRQ00, JZSJ00) of the
-- ledger and the report left unused, a scan of the whole ledger to find
-- one carry-forward's rows.
--
-- Amounts per row are the ledger's own: retail SLJE00 - FCJE00, purchase
-- GJSLJE - GJFCJE, base quantity ROUND(SLSL00 x ZHL000, 3) - ROUND(FCSL00 x
-- ZHL000, 3), as the postings moved the stock.  Carry and opening rows move
-- nothing: the stock still equals the sum of the ledger's movements.
--
-- Report rows (XH0000, XMBH00):
--   0 "00"  opening of the period (the previous carry rows; at the first
--            carry by month, what was audited before the month)
--   1 type  receipts per receipt type (ledger rows "R")
--   2 "97"  receipts of all types
--   3 type  issues per issue type (ledger rows "C")
--   4 "98"  issues of all types
--   5 "55"  the row the store may correct afterwards (written empty)
--   5 "99"  closing: opening + receipts - issues

-- Locks the store for a carry-forward or its cancel and returns the last
-- carry-forward (moment and month), checking what the caller saw: p_seen is
-- the last moment ("YYYYMMDDHH24:MI:SS") or month ("YYYYMM") the caller
-- read before asking, "0" for none; NULL skips the check.
CREATE OR REPLACE FUNCTION YK_LOCK_CARRY_STORE(p_store integer, p_seen text,
                                               OUT o_moment text, OUT o_month text)
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
BEGIN
    PERFORM 1 FROM BM_BMBM00 WHERE BMBH00 = p_store FOR NO KEY UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION '药库%不存在.', p_store;
    END IF;
    SELECT max(JZRQ00 || JZSJ00), max(JZYF00) INTO o_moment, o_month
      FROM YK_JXCYB0 WHERE YKBMBH = p_store;
    IF p_seen IS NOT NULL
       AND btrim(p_seen) NOT IN (COALESCE(o_moment, '0'), COALESCE(o_month, '0')) THEN
        RAISE EXCEPTION '药库的结转信息已被其他工作站改变,请刷新后重新操作!';
    END IF;
END;
$$;

CREATE OR REPLACE FUNCTION YK_CHECK_CARRY_MOMENT(p_date text, p_time text) RETURNS void
LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog, public
AS $$
BEGIN
    IF NOT YK_IS_DATE(p_date) OR p_time IS NULL OR p_time !~ '^([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]$' THEN
        RAISE EXCEPTION '结转时间%错误.', concat(p_date, ' ', p_time);
    END IF;
END;
$$;

-- The last day ("YYYYMMDD") of the month p_month ("YYYYMM").
CREATE OR REPLACE FUNCTION YK_MONTH_END(p_month text) RETURNS text
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog, public
AS $$
    SELECT to_char(to_date(p_month || '01', 'YYYYMMDD') + interval '1 month' - interval '1 day', 'YYYYMMDD')
$$;

-- The carry-forward itself, for the locked store: takes in the store's
-- audited ledger rows not taken in yet (posted up to p_end,
-- "YYYYMMDDHH24:MI:SS", when given; else audited up to the end of month
-- p_month), writes the carry rows and the report rows of month p_month.
CREATE OR REPLACE FUNCTION YK_CARRY_FORWARD(p_store integer, p_operator integer, p_date text, p_time text,
                                            p_month text, p_end text, p_last text) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public SET work_mem = '64MB'
AS $$
BEGIN
    WITH taken AS (
        UPDATE YK_YPMXZ0 z
           SET SFJZ00 = 'Y', YJZRQ0 = p_date, YJZSJ0 = p_time
         WHERE z.YKBMBH = p_store
           AND COALESCE(z.SFJZ00, 'N') = 'N'
           AND z.SFSH00 = 'Y'
           AND CASE WHEN p_end IS NULL THEN COALESCE(z.SHRQ00, z.JZRQ00) <= (SELECT YK_MONTH_END(p_month))
                    ELSE z.JZRQ00 <= substr(p_end, 1, 8) AND z.JZRQ00 || z.JZSJ00 <= p_end END
        RETURNING z.YPNM00, COALESCE(z.JZXZ00, 'R') = 'C' AS issue, COALESCE(z.RCLXBH, '') AS kind,
                  z.RCLXMC,
                  p_end IS NULL AND p_last IS NULL AND COALESCE(z.SHRQ00, z.JZRQ00) < p_month || '01' AS early,
                  round(COALESCE(z.SLSL00, 0) * COALESCE(z.ZHL000, 1), 3)
                - round(COALESCE(z.FCSL00, 0) * COALESCE(z.ZHL000, 1), 3) AS base,
                  COALESCE(z.SLJE00, 0) - COALESCE(z.FCJE00, 0) AS retail,
                  COALESCE(z.GJSLJE, 0) - COALESCE(z.GJFCJE, 0) AS purchase
    ),
    -- per drug and movement type first: a month's rows fold to a few per drug.  The
    -- first carry by month takes in what was audited before its month as well: that
    -- is the month's opening, so its receipts and issues are the month's own.
    moved AS (
        SELECT t.YPNM00, t.issue, t.kind, t.early, max(t.RCLXMC) AS kind_name,
               sum(t.base) AS base, sum(t.retail) AS retail, sum(t.purchase) AS purchase
          FROM taken t
         GROUP BY t.YPNM00, t.issue, t.kind, t.early
    ),
    opening AS (
        SELECT z.YPNM00, z.ZYJCSL AS base, z.ZYJCJE AS retail, z.ZYGJJE AS purchase
          FROM YK_YPMXZ0 z
         WHERE p_last IS NOT NULL AND z.YKBMBH = p_store
           AND z.JZRQ00 = substr(p_last, 1, 8)::bpchar AND z.JZSJ00 = substr(p_last, 9)::bpchar
           AND z.SFSH00 = 'J' AND z.SFJZ00 = 'Y'
    ),
    drug AS (
        SELECT COALESCE(o.YPNM00, m.YPNM00) AS YPNM00,
               COALESCE(o.retail, 0) + COALESCE(m.early_retail, 0) AS open_retail,
               COALESCE(o.purchase, 0) + COALESCE(m.early_purchase, 0) AS open_purchase,
               COALESCE(o.base, 0) + COALESCE(m.base, 0) AS base,
               COALESCE(o.retail, 0) + COALESCE(m.retail, 0) AS retail,
               COALESCE(o.purchase, 0) + COALESCE(m.purchase, 0) AS purchase,
               m.YPNM00 IS NOT NULL AS moved
          FROM opening o
          FULL JOIN (SELECT YPNM00, sum(base) AS base, sum(retail) AS retail, sum(purchase) AS purchase,
                            sum(retail) FILTER (WHERE early) AS early_retail,
                            sum(purchase) FILTER (WHERE early) AS early_purchase
                       FROM moved GROUP BY YPNM00) m ON m.YPNM00 = o.YPNM00
    ),
    carry AS (
        INSERT INTO YK_YPMXZ0 (
            YKBMBH, YPNM00, YPMC00, YPGG00, JZRQ00, JZSJ00, JZDW00, ZHL000,
            SLSL00, SLDJ00, SLJE00, GJSLJE, FCSL00, FCDJ00, FCJE00, GJFCJE,
            JCSL00, JCDJ00, JCJE00, JCGJDJ, JCGJJE, ZYJCSL, ZYJCJE, ZYGJJE,
            ZY0000, SFSH00, SHRQ00, SHSJ00, SFJZ00, YJZRQ0, YJZSJ0)
        SELECT p_store, x.YPNM00, d.YPMC00, d.YPGG00, p_date, p_time, d.JLDW00, 1,
               0, 0, 0, 0, 0, 0, 0, 0,
               x.base, CASE WHEN x.base <> 0 THEN round(x.retail / x.base, 4) ELSE 0 END, x.retail,
               CASE WHEN x.base <> 0 THEN round(x.purchase / x.base, 4) ELSE 0 END, x.purchase,
               x.base, x.retail, x.purchase,
               concat(p_month, '月结转'), 'J',
               CASE WHEN p_end IS NULL AND p_date > YK_MONTH_END(p_month) THEN YK_MONTH_END(p_month) ELSE p_date END,
               CASE WHEN p_end IS NULL AND p_date > YK_MONTH_END(p_month) THEN '23:59:59' ELSE p_time END,
               'Y', p_date, p_time
          FROM drug x
          LEFT JOIN BM_YD0000 d ON d.YPNM00 = x.YPNM00
         WHERE x.moved OR x.base <> 0 OR x.retail <> 0 OR x.purchase <> 0
         ORDER BY x.YPNM00
    ),
    -- the report's figures per row group and item, by drug class
    figure AS (
        SELECT CASE WHEN m.issue THEN 3 ELSE 1 END AS xh, m.kind AS item,
               COALESCE(CASE WHEN m.issue THEN (SELECT CKLXMC FROM BM_YKCKLX WHERE CKLXBH = m.kind)
                             ELSE (SELECT RKLXMC FROM BM_YKRKLX WHERE RKLXBH = m.kind) END,
                        max(m.kind_name) OVER (PARTITION BY m.issue, m.kind)) AS name,
               d.LBBH00 AS class,
               CASE WHEN m.issue THEN -m.retail ELSE m.retail END AS retail,
               CASE WHEN m.issue THEN -m.purchase ELSE m.purchase END AS purchase
          FROM moved m LEFT JOIN BM_YD0000 d ON d.YPNM00 = m.YPNM00
         WHERE NOT m.early
        UNION ALL
        SELECT CASE WHEN m.issue THEN 4 ELSE 2 END, CASE WHEN m.issue THEN '98' ELSE '97' END,
               CASE WHEN m.issue THEN '出库合计' ELSE '入库合计' END, d.LBBH00,
               CASE WHEN m.issue THEN -m.retail ELSE m.retail END,
               CASE WHEN m.issue THEN -m.purchase ELSE m.purchase END
          FROM moved m LEFT JOIN BM_YD0000 d ON d.YPNM00 = m.YPNM00
         WHERE NOT m.early
        UNION ALL
        SELECT 0, '00', '上月结存', d.LBBH00, x.open_retail, x.open_purchase
          FROM drug x LEFT JOIN BM_YD0000 d ON d.YPNM00 = x.YPNM00
        UNION ALL
        SELECT 5, '99', '本月结存', d.LBBH00, x.retail, x.purchase
          FROM drug x LEFT JOIN BM_YD0000 d ON d.YPNM00 = x.YPNM00
        UNION ALL
        -- rows every report has, even without a movement
        SELECT v.xh, v.item, v.name, NULL, 0, 0
          FROM (VALUES (0, '00', '上月结存'), (2, '97', '入库合计'), (4, '98', '出库合计'),
                       (5, '55', '其他'), (5, '99', '本月结存')) AS v (xh, item, name)
    )
    INSERT INTO YK_JXCYB0 (YKBMBH, JZYF00, JZRQ00, JZSJ00, CZYBH0, XH0000, XMBH00, XMMC00,
                           XYLSJE, XYGJJE, CYLSJE, CYGJJE, ZYLSJE, ZYGJJE, YXLSJE, YXGJJE)
    SELECT p_store, p_month, p_date, p_time, p_operator, f.xh, f.item, max(f.name),
           COALESCE(sum(f.retail) FILTER (WHERE f.class = '0'), 0),
           COALESCE(sum(f.purchase) FILTER (WHERE f.class = '0'), 0),
           COALESCE(sum(f.retail) FILTER (WHERE f.class = '1'), 0),
           COALESCE(sum(f.purchase) FILTER (WHERE f.class = '1'), 0),
           COALESCE(sum(f.retail) FILTER (WHERE f.class = '2'), 0),
           COALESCE(sum(f.purchase) FILTER (WHERE f.class = '2'), 0),
           COALESCE(sum(f.retail) FILTER (WHERE f.class = '3'), 0),
           COALESCE(sum(f.purchase) FILTER (WHERE f.class = '3'), 0)
      FROM figure f
     GROUP BY f.xh, f.item
     ORDER BY f.xh, f.item;
END;
$$;

-- Variant by month: carries the month after the last carried one.
CREATE OR REPLACE FUNCTION SP_YK_YPKCJZ(P_YKBMBH integer, P_CZYBH0 integer, P_DQRQ00 text, P_DQSJ00 text,
                                        P_SCJZ00 text DEFAULT NULL) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    v_last  record;
    v_month text;
    v_this  text := substr(P_DQRQ00, 1, 6);
BEGIN
    PERFORM YK_CHECK_CARRY_MOMENT(P_DQRQ00, P_DQSJ00);
    SELECT * INTO v_last FROM YK_LOCK_CARRY_STORE(P_YKBMBH, P_SCJZ00);
    IF v_last.o_moment IS NOT NULL AND v_last.o_moment >= P_DQRQ00 || P_DQSJ00 THEN
        RAISE EXCEPTION '药库在%已经结转,不能重复结转!', v_last.o_moment;
    END IF;
    IF v_last.o_month IS NULL THEN
        -- The first carry-forward ("起始") is never refused: it carries the last month
        -- that has ended, with everything audited up to that month's end, and leaves
        -- the month it runs in to be carried whole in its turn.
        v_month := to_char(to_date(v_this || '01', 'YYYYMMDD') - interval '1 month', 'YYYYMM');
    ELSE
        v_month := to_char(to_date(v_last.o_month || '01', 'YYYYMMDD') + interval '1 month', 'YYYYMM');
        IF v_month > v_this THEN
            RAISE EXCEPTION '[%]月尚未开始,不能结转!', v_month;
        END IF;
        -- a month carried before its end would leave its later audits to the next one
        IF v_month = v_this AND YK_PARAM('YK_SFYXJZDYJXC') = 'N' THEN
            RAISE EXCEPTION '不能结转当月进销存，请等下月结转！';
        END IF;
    END IF;
    PERFORM YK_CARRY_FORWARD(P_YKBMBH, P_CZYBH0, P_DQRQ00, P_DQSJ00, v_month, NULL, v_last.o_moment);
END;
$$;

-- Second step of a carry-forward: the carry-forward of this moment must be
-- there and balance, class by class, opening + receipts - issues = closing,
-- and its closing must be what its carry rows hold.
CREATE OR REPLACE FUNCTION YK_CHECK_CARRY_FORWARD(p_store integer, p_date text, p_time text) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    v_bad text;
BEGIN
    IF NOT EXISTS (SELECT 1 FROM YK_JXCYB0
                    WHERE YKBMBH = p_store AND JZRQ00 = p_date::bpchar AND JZSJ00 = p_time::bpchar) THEN
        RAISE EXCEPTION '没有%的结转数据,请先结转库存!', concat(p_date, ' ', p_time);
    END IF;
    WITH rows AS (
        SELECT j.XMBH00, v.class, v.retail, v.purchase
          FROM YK_JXCYB0 j
          CROSS JOIN LATERAL (VALUES ('0', j.XYLSJE, j.XYGJJE), ('1', j.CYLSJE, j.CYGJJE),
                                     ('2', j.ZYLSJE, j.ZYGJJE), ('3', j.YXLSJE, j.YXGJJE)) AS v (class, retail, purchase)
         WHERE j.YKBMBH = p_store AND j.JZRQ00 = p_date::bpchar AND j.JZSJ00 = p_time::bpchar
           AND j.XMBH00 IN ('00', '97', '98', '99')
    ),
    carried AS (
        SELECT d.LBBH00 AS class, sum(z.ZYJCJE) AS retail, sum(z.ZYGJJE) AS purchase
          FROM YK_YPMXZ0 z LEFT JOIN BM_YD0000 d ON d.YPNM00 = z.YPNM00
         WHERE z.YKBMBH = p_store AND z.JZRQ00 = p_date::bpchar AND z.JZSJ00 = p_time::bpchar
           AND z.SFSH00 = 'J' AND z.SFJZ00 = 'Y'
         GROUP BY d.LBBH00
    )
    SELECT string_agg(r.class, ',') INTO v_bad
      FROM (SELECT class,
                   sum(CASE XMBH00 WHEN '00' THEN retail WHEN '97' THEN retail WHEN '98' THEN -retail
                                   ELSE -retail END) AS retail,
                   sum(CASE XMBH00 WHEN '00' THEN purchase WHEN '97' THEN purchase WHEN '98' THEN -purchase
                                   ELSE -purchase END) AS purchase,
                   sum(retail) FILTER (WHERE XMBH00 = '99') AS closing_retail,
                   sum(purchase) FILTER (WHERE XMBH00 = '99') AS closing_purchase
              FROM rows GROUP BY class) r
      LEFT JOIN carried c ON c.class = r.class
     WHERE r.retail <> 0 OR r.purchase <> 0
        OR r.closing_retail <> COALESCE(c.retail, 0) OR r.closing_purchase <> COALESCE(c.purchase, 0);
    IF v_bad IS NOT NULL THEN
        RAISE EXCEPTION '结转数据不平衡(药品类别%),结转失败!', v_bad;
    END IF;
END;
$$;

CREATE OR REPLACE FUNCTION SP_YK_DYPKCJZ(P_YKBMBH integer, P_CZYBH0 integer, P_DQRQ00 text, P_DQSJ00 text)
RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
BEGIN
    PERFORM YK_CHECK_CARRY_FORWARD(P_YKBMBH, P_DQRQ00, P_DQSJ00);
END;
$$;

-- Variant by time: carries the rows posted from the last carry-forward up
-- to the end of the period P_ZRQ000/P_ZSJ000, the confirmation of the latest
-- confirmed stock-take taken since the last carry-forward.
CREATE OR REPLACE FUNCTION SP_YK_YPKCJZ_GD(P_YKBMBH integer, P_CZYBH0 integer, P_DQRQ00 text, P_DQSJ00 text,
                                           P_ZRQ000 text, P_ZSJ000 text, P_SCJZ00 text DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    v_last record;
    v_end  text := concat(P_ZRQ000, P_ZSJ000);
BEGIN
    PERFORM YK_CHECK_CARRY_MOMENT(P_DQRQ00, P_DQSJ00);
    PERFORM YK_CHECK_CARRY_MOMENT(P_ZRQ000, P_ZSJ000);
    SELECT * INTO v_last FROM YK_LOCK_CARRY_STORE(P_YKBMBH, P_SCJZ00);
    IF v_last.o_moment IS NOT NULL AND v_last.o_moment >= P_DQRQ00 || P_DQSJ00 THEN
        RAISE EXCEPTION '药库在%已经结转,不能重复结转!', v_last.o_moment;
    END IF;
    -- the period must end at a stock-take taken since the last carry-forward
    IF NOT EXISTS (SELECT 1 FROM YK_YPPD00
                    WHERE YKBMBH = P_YKBMBH AND SFQR00 = 'Y' AND QRRQ00 || QRSJ00 = v_end
                      AND (v_last.o_moment IS NULL
                           OR (PDRQ00 >= substr(v_last.o_moment, 1, 8) AND PDRQ00 || PDSJ00 >= v_last.o_moment))) THEN
        RAISE EXCEPTION '上次结转至今，没有有效盘点，不能结转！';
    END IF;
    PERFORM YK_CARRY_FORWARD(P_YKBMBH, P_CZYBH0, P_DQRQ00, P_DQSJ00, substr(P_ZRQ000, 1, 6), v_end,
                             v_last.o_moment);
END;
$$;

CREATE OR REPLACE FUNCTION SP_YK_DYPKCJZ_GD(P_YKBMBH integer, P_CZYBH0 integer, P_DQRQ00 text, P_DQSJ00 text,
                                            P_ZRQ000 text, P_ZSJ000 text) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
BEGIN
    PERFORM YK_CHECK_CARRY_FORWARD(P_YKBMBH, P_DQRQ00, P_DQSJ00);
END;
$$;

-- Undoes the carry-forward of moment p_moment, which must be the store's
-- last: its report rows, its carry rows and its marks, nothing else.
CREATE OR REPLACE FUNCTION YK_UNDO_CARRY_FORWARD(p_store integer, p_moment text) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    v_date bpchar := substr(p_moment, 1, 8);
    v_time bpchar := substr(p_moment, 9);
BEGIN
    DELETE FROM YK_JXCYB0 WHERE YKBMBH = p_store AND JZRQ00 = v_date AND JZSJ00 = v_time;
    DELETE FROM YK_YPMXZ0
     WHERE YKBMBH = p_store AND JZRQ00 = v_date AND JZSJ00 = v_time
       AND SFSH00 = 'J' AND SFJZ00 = 'Y' AND YJZRQ0 = v_date AND YJZSJ0 = v_time;
    UPDATE YK_YPMXZ0 SET SFJZ00 = 'N', YJZRQ0 = NULL, YJZSJ0 = NULL
     WHERE YKBMBH = p_store AND SFJZ00 = 'Y' AND YJZRQ0 = v_date AND YJZSJ0 = v_time;
END;
$$;

-- Cancel by month: P_JZYF00 must be the store's last carried month.
CREATE OR REPLACE FUNCTION SP_YK_QXKCJZ(P_YKBMBH integer, P_JZYF00 text) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    v_last   record;
    v_moment text;
BEGIN
    SELECT * INTO v_last FROM YK_LOCK_CARRY_STORE(P_YKBMBH, NULL);
    SELECT max(JZRQ00 || JZSJ00) INTO v_moment FROM YK_JXCYB0
     WHERE YKBMBH = P_YKBMBH AND JZYF00 = P_JZYF00::bpchar;
    IF v_moment IS NULL THEN
        RAISE EXCEPTION '[%]月无结转信息，无法取消！', P_JZYF00;
    END IF;
    IF v_last.o_month IS DISTINCT FROM P_JZYF00 OR v_last.o_moment IS DISTINCT FROM v_moment THEN
        RAISE EXCEPTION '[%]月不为最后一个月的结转信息，无法取消！', P_JZYF00;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM YK_YPMXZ0
                    WHERE YKBMBH = P_YKBMBH AND YJZRQ0 = substr(v_moment, 1, 8)::bpchar
                      AND YJZSJ0 = substr(v_moment, 9)::bpchar) THEN
        RAISE EXCEPTION '功能增加以前的月的结转信息，无法取消！';
    END IF;
    PERFORM YK_UNDO_CARRY_FORWARD(P_YKBMBH, v_moment);
END;
$$;

-- Cancel by time: P_SJ0000 ("YYYYMMDDHH24:MI:SS") must be the store's last
-- carry-forward.
CREATE OR REPLACE FUNCTION SP_YK_QXKCJZ_GD(P_YKBMBH integer, P_SJ0000 text) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    v_last record;
BEGIN
    SELECT * INTO v_last FROM YK_LOCK_CARRY_STORE(P_YKBMBH, NULL);
    IF v_last.o_moment IS NULL THEN
        RAISE EXCEPTION '无结转信息，无法取消！';
    END IF;
    IF v_last.o_moment IS DISTINCT FROM P_SJ0000 THEN
        RAISE EXCEPTION '[%]月不是最后一次的结转信息，无法取消！', P_SJ0000;
    END IF;
    PERFORM YK_UNDO_CARRY_FORWARD(P_YKBMBH, P_SJ0000);
END;
$$;

-- After the store corrected the row "55" of a month: the month must have been carried
-- and hold that row once, and its report must still add up in every class, purchase
-- and retail alike: the receipt types to the receipts "97", the issue types to the
-- issues "98", and the opening "00" plus the receipts less the issues to the closing
-- "99". The row "55" ("其他") stands beside these figures and takes no part in them.
CREATE OR REPLACE FUNCTION SP_YK_JCCYBBCHECK(P_YKBMBH integer, P_JZYF00 text) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    v_bad text;
BEGIN
    IF (SELECT count(*) FROM YK_JXCYB0
         WHERE YKBMBH = P_YKBMBH AND JZYF00 = P_JZYF00::bpchar AND XMBH00 = '55' AND XH0000 = 5) <> 1 THEN
        RAISE EXCEPTION '[%]月无结转信息!', P_JZYF00;
    END IF;
    WITH rows AS (
        SELECT j.XH0000 AS xh, j.XMBH00 AS item, v.class, COALESCE(v.retail, 0) AS retail,
               COALESCE(v.purchase, 0) AS purchase
          FROM YK_JXCYB0 j
          CROSS JOIN LATERAL (VALUES ('0', j.XYLSJE, j.XYGJJE), ('1', j.CYLSJE, j.CYGJJE),
                                     ('2', j.ZYLSJE, j.ZYGJJE), ('3', j.YXLSJE, j.YXGJJE)) AS v (class, retail, purchase)
         WHERE j.YKBMBH = P_YKBMBH AND j.JZYF00 = P_JZYF00::bpchar
    ),
    -- per class: each difference is 0 in a report that adds up
    gaps AS (
        SELECT class,
               sum(CASE WHEN xh = 1 THEN retail WHEN xh = 2 AND item = '97' THEN -retail ELSE 0 END) AS receipts_retail,
               sum(CASE WHEN xh = 1 THEN purchase WHEN xh = 2 AND item = '97' THEN -purchase ELSE 0 END)
                   AS receipts_purchase,
               sum(CASE WHEN xh = 3 THEN retail WHEN xh = 4 AND item = '98' THEN -retail ELSE 0 END) AS issues_retail,
               sum(CASE WHEN xh = 3 THEN purchase WHEN xh = 4 AND item = '98' THEN -purchase ELSE 0 END)
                   AS issues_purchase,
               sum(CASE WHEN item IN ('00', '97') AND xh IN (0, 2) THEN retail
                        WHEN (item = '98' AND xh = 4) OR (item = '99' AND xh = 5) THEN -retail ELSE 0 END)
                   AS closing_retail,
               sum(CASE WHEN item IN ('00', '97') AND xh IN (0, 2) THEN purchase
                        WHEN (item = '98' AND xh = 4) OR (item = '99' AND xh = 5) THEN -purchase ELSE 0 END)
                   AS closing_purchase
          FROM rows GROUP BY class
    )
    SELECT string_agg(class, ',' ORDER BY class) INTO v_bad
      FROM gaps
     WHERE receipts_retail <> 0 OR receipts_purchase <> 0 OR issues_retail <> 0 OR issues_purchase <> 0
        OR closing_retail <> 0 OR closing_purchase <> 0;
    IF v_bad IS NOT NULL THEN
        RAISE EXCEPTION '[%]月进出存月报表不平衡(药品类别%)!', P_JZYF00, v_bad;
    END IF;
END;
$$;
