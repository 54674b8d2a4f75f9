-- Purchase plans: the stock views the plan screens read, the generation of a
-- plan from the store's figures, the split of a plan by supplier, and the
-- confirmation and audit that turn a plan into a purchase order.
--
-- Like the receipt services these are functions, called with bound values as
--     SELECT ... FROM FN(?, ?, ...)
-- inside the caller's transaction, which the caller commits.

-- Store stock per drug with the pharmacies' stock added: KCZSL0 is what the
-- store and every pharmacy hold of the drug, in the drug's stock units.
-- (Written over the tables: this file is loaded before the receipt views.)
CREATE OR REPLACE VIEW VW_YK_YPZKC0 AS
SELECT s.*, s.KCSL00 + s.YFZSL0 AS KCZSL0
  FROM (SELECT k.YKBMBH, d.YPNM00, d.YPBM00, d.YPMC00, d.YPTYM0, d.YPGG00, d.PYSM00, d.WBSM00,
               d.LBBH00, d.YLBH00, d.JXBH00, d.KCDW00, d.K2J000, d.GJJ000, d.LSJ000,
               k.KCSL00, k.KCSX00, k.KCXX00, k.MRCGSL, d.ZBXH00, d.YPMLBZ,
               round(COALESCE((SELECT sum(y.SJKCSL) FROM YF_YPKCXX y WHERE y.YPNM00 = k.YPNM00), 0)
                     / COALESCE(NULLIF(d.K2J000, 0), 1), 3) AS YFZSL0
          FROM YK_YPKCXX k
          JOIN BM_YD0000 d ON d.YPNM00 = k.YPNM00) s;

-- What the pharmacies issued, per pharmacy, drug and posting date; FCSL00 in
-- the row's unit, ZHL000 base units per row unit.
CREATE OR REPLACE VIEW VW_YK_YFYPSYL AS
SELECT m.YFBMBH, m.YPNM00, m.JZRQ00, m.RCLXBH, m.ZHL000, m.FCSL00, d.K2J000
  FROM YF_YPMXZ0 m
  JOIN BM_YD0000 d ON d.YPNM00 = m.YPNM00
 WHERE m.JZXZ00 = 'C';

-- Proposes a purchase plan from the store's figures.
--   P_YKBMBH, P_CZYBH0   store and employee;
--   P_LBBH00, P_YLBH00, P_JXBH00   drug class, pharmacology class and dosage
--                        form to consider, empty for all;
--   P_ZDFD00             1: one plan per supplier of the drugs, else one plan;
--   P_CKYF00             "999999": buy up to the stock limits (drugs at or
--                        below their lower limit, up to the upper limit, or
--                        their default purchase quantity when the store keeps
--                        no upper limit); a month "YYYYMM": buy what that
--                        month's issues of the store exceed the stock by
--                        (the issues go into the reference quantity);
--   P_SYYP00             "1": every drug of the filter, needed or not;
--   P_GHDW00             a supplier number: only its drugs; empty for all;
--   P_GHZQ00             purchase cycles per month (4, 2 or 1): the
--                        quantity covers one cycle; 0 for a month.
-- Quantities are whole stock units, rounded up.  Paused drugs and drugs the
-- store does not purchase are left out.  Returns the first plan written, or
-- "0" when nothing needs buying, and the id of the BM_FHTSXX row whose
-- XXNR00 lists every plan written, separated by ",".
CREATE OR REPLACE FUNCTION SP_YK_YPCGJHSC(P_YKBMBH integer, P_CZYBH0 integer, P_LBBH00 text, P_YLBH00 text,
                                          P_JXBH00 text, P_ZDFD00 integer, P_CKYF00 text, P_SYYP00 text,
                                          P_GHDW00 text, P_GHZQ00 integer,
                                          OUT P_CGJHDH text, OUT P_MESSAGE text)
LANGUAGE plpgsql SET search_path = pg_catalog, public SET client_min_messages = warning
AS $$
DECLARE
    v_month    text := btrim(COALESCE(P_CKYF00, '999999'));
    v_from     bpchar;
    v_to       bpchar;
    v_supplier integer;
    v_cycles   integer := CASE WHEN COALESCE(P_GHZQ00, 0) > 0 THEN P_GHZQ00 ELSE 1 END;
    v_total    boolean := YK_PARAM('YK_CGJJHSFXSQYKC') = 'Y';
    v_list     text := '';
    v_number   text;
    g          record;
BEGIN
    IF v_month = '' THEN
        v_month := '999999';
    END IF;
    IF v_month <> '999999' THEN
        IF v_month !~ '^[0-9]{4}(0[1-9]|1[0-2])$' THEN
            RAISE EXCEPTION '参考月份无效!';
        END IF;
        v_from := v_month || '01';
        v_to := to_char(to_date(v_from, 'YYYYMMDD') + interval '1 month', 'YYYYMMDD');
    END IF;
    IF btrim(COALESCE(P_GHDW00, '')) <> '' THEN
        IF btrim(P_GHDW00) !~ '^[0-9]{1,9}$' THEN
            RAISE EXCEPTION '供货单位无效!';
        END IF;
        v_supplier := btrim(P_GHDW00)::integer;
    END IF;

    DROP TABLE IF EXISTS pg_temp.yk_cgjhsc_lines;
    CREATE TEMP TABLE yk_cgjhsc_lines ON COMMIT DROP AS
    WITH used AS (
        SELECT m.YPNM00, sum(m.FCSL00 * COALESCE(m.ZHL000, 1)) AS base_out
          FROM YK_YPMXZ0 m
         WHERE v_from IS NOT NULL AND m.YKBMBH = P_YKBMBH AND m.JZXZ00 = 'C'
           AND m.JZRQ00 >= v_from AND m.JZRQ00 < v_to
         GROUP BY m.YPNM00
    ), figures AS (
        SELECT d.YPNM00, d.YPMC00, d.YPGG00, d.KCDW00, d.K2J000, d.GJJ000, d.LSJ000, d.SCCJBH, d.SCCJZW,
               d.GHDWNM, k.KCSL00, k.KCSX00, k.KCXX00, k.MRCGSL,
               round(COALESCE((SELECT sum(y.SJKCSL) FROM YF_YPKCXX y WHERE y.YPNM00 = d.YPNM00), 0)
                     / COALESCE(NULLIF(d.K2J000, 0), 1), 3) AS yfzsl,
               round(u.base_out / COALESCE(NULLIF(d.K2J000, 0), 1), 3) AS used
          FROM YK_YPKCXX k
          JOIN BM_YD0000 d ON d.YPNM00 = k.YPNM00
          LEFT JOIN used u ON u.YPNM00 = k.YPNM00
         WHERE k.YKBMBH = P_YKBMBH
           AND COALESCE(k.ZTBZ00, '0') <> '1' AND COALESCE(k.CGBZ00, '0') <> '1'
           AND (COALESCE(P_LBBH00, '') = '' OR d.LBBH00 = P_LBBH00)
           AND (COALESCE(P_YLBH00, '') = '' OR d.YLBH00 = P_YLBH00)
           AND (COALESCE(P_JXBH00, '') = '' OR d.JXBH00 = P_JXBH00)
           AND (v_supplier IS NULL OR d.GHDWNM = v_supplier)
    ), needed AS (
        SELECT f.*,
               CASE WHEN v_from IS NOT NULL THEN COALESCE(f.used, 0) - f.KCSL00
                    WHEN f.KCXX00 IS NOT NULL AND f.KCSL00 <= f.KCXX00 AND COALESCE(f.KCSX00, 0) > f.KCSL00
                         THEN f.KCSX00 - f.KCSL00
                    WHEN f.KCXX00 IS NOT NULL AND f.KCSL00 <= f.KCXX00 THEN COALESCE(f.MRCGSL, 0)
                    ELSE 0 END AS want
          FROM figures f
    )
    SELECT n.YPNM00, n.YPMC00, n.YPGG00, n.KCDW00, n.K2J000, n.GJJ000, n.LSJ000, n.SCCJBH, n.SCCJZW,
           n.GHDWNM, n.used,
           ceil(greatest(n.want, 0) / v_cycles) AS JHCGSL,
           CASE WHEN v_total THEN n.KCSL00 + n.yfzsl ELSE n.KCSL00 END AS KCSL00, n.yfzsl AS YFZSL0,
           CASE WHEN EXISTS (SELECT 1 FROM BM_YDTSSX t JOIN BM_YPSX00 s ON s.SXBH00 = t.SXBH00
                              WHERE t.YPNM00 = n.YPNM00 AND s.SXMC00 = 'GMP') THEN 'Y' ELSE 'N' END AS GMP000
      FROM needed n
     WHERE P_SYYP00 = '1' OR ceil(greatest(n.want, 0) / v_cycles) > 0;

    FOR g IN SELECT DISTINCT CASE WHEN P_ZDFD00 = 1 THEN COALESCE(l.GHDWNM, 0) ELSE 0 END AS supplier
               FROM yk_cgjhsc_lines l ORDER BY 1 LOOP
        v_number := SF_YK_GETLSH('YKYPCGJHDH');
        INSERT INTO YK_YPCGJH (CGJHDH, YKBMBH, CZYBH0, GHDWNM, JHBZRQ, JHBZSJ)
        VALUES (v_number, P_YKBMBH, P_CZYBH0, g.supplier, YK_DB_DATE(), YK_DB_TIME());
        INSERT INTO YK_CGJHMX (CGJHDH, YPNM00, YPMC00, YPGG00, CGDW00, ZHL000, JHCGSL, GJDJ00, LSDJ00,
                               SCCJBH, SCCJZW, GMP000, CGCKSL, GHDWNM, KCSL00, YFZSL0)
        SELECT v_number, l.YPNM00, l.YPMC00, l.YPGG00, l.KCDW00, l.K2J000, l.JHCGSL, l.GJJ000, l.LSJ000,
               l.SCCJBH, l.SCCJZW, l.GMP000, l.used, l.GHDWNM, l.KCSL00, l.YFZSL0
          FROM yk_cgjhsc_lines l
         WHERE P_ZDFD00 <> 1 OR COALESCE(l.GHDWNM, 0) = g.supplier
         ORDER BY l.YPNM00;
        IF P_CGJHDH IS NULL THEN
            P_CGJHDH := v_number;
        END IF;
        v_list := v_list || CASE WHEN v_list = '' THEN '' ELSE ',' END || v_number;
    END LOOP;
    DROP TABLE IF EXISTS pg_temp.yk_cgjhsc_lines;

    IF P_CGJHDH IS NULL THEN
        P_CGJHDH := '0';
        P_MESSAGE := '';
        RETURN;
    END IF;
    P_MESSAGE := P_CGJHDH;
    INSERT INTO BM_FHTSXX (XXID00, CCGCMC, FHBLMC, XXNR00)
    VALUES (P_MESSAGE, 'SP_YK_YPCGJHSC', 'P_MESSAGE', v_list)
    ON CONFLICT (XXID00, CCGCMC, FHBLMC) DO UPDATE SET XXNR00 = EXCLUDED.XXNR00;
END;
$$;

-- Splits an entered plan by the suppliers of its lines: the lines of the
-- first supplier (by number, lines without one first) stay in the plan, each
-- further supplier's lines move to a new plan of the same store and maker.
-- Every resulting head names its supplier.  Returns the plan given and the
-- list of the resulting plans, separated by ",".
CREATE OR REPLACE FUNCTION SP_YK_YPCGJHZDFD(P_CGJHDH text, OUT P_JHDH00 text, OUT P_MESSAGE text)
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    h        YK_YPCGJH%ROWTYPE;
    v_number text;
    v_first  boolean := true;
    g        record;
BEGIN
    SELECT * INTO h FROM YK_YPCGJH WHERE CGJHDH = btrim(P_CGJHDH) FOR UPDATE;
    IF NOT FOUND OR h.SFQR00 <> 'N' THEN
        RAISE EXCEPTION '该计划单不存在！';
    END IF;
    P_JHDH00 := h.CGJHDH;
    P_MESSAGE := h.CGJHDH;
    FOR g IN SELECT DISTINCT COALESCE(GHDWNM, 0) AS supplier FROM YK_CGJHMX
              WHERE CGJHDH = h.CGJHDH ORDER BY 1 LOOP
        IF v_first THEN
            UPDATE YK_YPCGJH SET GHDWNM = g.supplier WHERE CGJHDH = h.CGJHDH;
            v_first := false;
            CONTINUE;
        END IF;
        v_number := SF_YK_GETLSH('YKYPCGJHDH');
        INSERT INTO YK_YPCGJH (CGJHDH, YKBMBH, CZYBH0, GHDWNM, JHBZRQ, JHBZSJ)
        VALUES (v_number, h.YKBMBH, h.CZYBH0, g.supplier, YK_DB_DATE(), YK_DB_TIME());
        UPDATE YK_CGJHMX SET CGJHDH = v_number
         WHERE CGJHDH = h.CGJHDH AND COALESCE(GHDWNM, 0) = g.supplier;
        P_MESSAGE := P_MESSAGE || ',' || v_number;
    END LOOP;
END;
$$;

-- Confirms (P_TO "M") or audits (P_TO "Y") a plan of the state P_FROM: the
-- head is locked and must still be in P_FROM, so a plan confirmed or audited
-- meanwhile at another workstation is refused and never counts twice.  The
-- lines' stock is taken again (P_TOTAL: store and pharmacies), lines without
-- quantity go, the state and its stamps are written.  With P_ORDERS every
-- line needs a supplier, and the plan becomes one purchase order: one order
-- line per drug, name, form, manufacturer, price and supplier, with the
-- summed quantity.  A plan that already became an order (at its
-- confirmation) keeps that order at its audit.  Returns the order number
-- (NULL when none) and the number of lines left.
CREATE OR REPLACE FUNCTION SP_YK_YPCGJHSH(P_CGJHDH text, P_CZYBH0 integer, P_FROM text, P_TO text,
                                          P_ORDERS boolean, P_TOTAL boolean,
                                          OUT P_CGDBH0 bigint, OUT P_LINES integer)
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    h YK_YPCGJH%ROWTYPE;
BEGIN
    IF P_TO NOT IN ('M', 'Y') OR P_FROM NOT IN ('N', 'M') THEN
        RAISE EXCEPTION 'SP_YK_YPCGJHSH: unknown step % to %', P_FROM, P_TO;
    END IF;
    SELECT * INTO h FROM YK_YPCGJH WHERE CGJHDH = btrim(P_CGJHDH) FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION '该计划单不存在！';
    END IF;
    IF h.SFQR00 IS DISTINCT FROM P_FROM THEN
        IF P_TO = 'M' THEN
            RAISE EXCEPTION '计划单%已确认,不能重复确认.', h.CGJHDH;
        END IF;
        RAISE EXCEPTION '计划单%已审核,不能重复审核.', h.CGJHDH;
    END IF;

    UPDATE YK_CGJHMX x
       SET KCSL00 = (SELECT CASE WHEN P_TOTAL THEN d.KCZSL0 ELSE d.KCSL00 END
                       FROM VW_YK_YPZKC0 d WHERE d.YPNM00 = x.YPNM00 AND d.YKBMBH = h.YKBMBH)
     WHERE x.CGJHDH = h.CGJHDH;
    DELETE FROM YK_CGJHMX WHERE CGJHDH = h.CGJHDH AND JHCGSL IS NULL;
    IF P_TO = 'M' THEN
        UPDATE YK_YPCGJH SET SFQR00 = 'M', CGQRR0 = P_CZYBH0, CGQRRQ = YK_DB_DATE(), CGQRSJ = YK_DB_TIME()
         WHERE CGJHDH = h.CGJHDH AND SFQR00 = P_FROM;
    ELSE
        UPDATE YK_YPCGJH SET SFQR00 = 'Y', QRRBH0 = P_CZYBH0, QRRQ00 = YK_DB_DATE(), QRSJ00 = YK_DB_TIME()
         WHERE CGJHDH = h.CGJHDH AND SFQR00 = P_FROM;
    END IF;

    SELECT count(*) INTO P_LINES FROM YK_CGJHMX WHERE CGJHDH = h.CGJHDH;
    IF NOT P_ORDERS THEN
        RETURN;
    END IF;
    IF EXISTS (SELECT 1 FROM YK_CGJHMX WHERE CGJHDH = h.CGJHDH AND GHDWNM IS NULL) THEN
        RAISE EXCEPTION '供货单位不能为空，请输入完整！';
    END IF;
    IF P_LINES = 0 THEN
        RETURN;
    END IF;
    IF h.CGDBH0 IS NOT NULL THEN
        P_CGDBH0 := h.CGDBH0;
        RETURN;
    END IF;

    P_CGDBH0 := nextval('SQ_YK_YPCGD0_CGDBH0');
    INSERT INTO YK_YPCGD0 (CGDLSH, CGDBH0, YPNM00, YPMC00, JXMC00, YPGG00, KCDW00, JLDW00, ZHL000,
                           SCCJBH, SCCJMC, YKBMBH, YKBMMC, ZBJ000, GJJ000, LSJ000, JHSL00, BCGRSL,
                           GHDWNM, GHDWMC, CGHBR0, JHHBRQ, JHGBSJ)
    SELECT nextval('SQ_YK_YPCGD0_CGDLSH'), P_CGDBH0, a.YPNM00, a.YPMC00,
           (SELECT j.JXMC00 FROM BM_YPJX00 j WHERE j.JXBH00 = a.JXBH00 AND j.LBBH00 = a.LBBH00),
           a.YPGG00, a.CGDW00, a.CGDW00, 1, a.SCCJBH, a.SCCJZW, h.YKBMBH,
           (SELECT m.BMMC00 FROM BM_BMBM00 m WHERE m.BMBH00 = h.YKBMBH),
           a.ZBJ000, a.GJDJ00, a.LSJ000, a.JHSL, a.JHSL, a.GHDWNM,
           (SELECT w.GHDWMC FROM BM_YPGHDW w WHERE w.GHDWNM = a.GHDWNM),
           P_CZYBH0, YK_DB_DATE(), YK_DB_TIME()
      FROM (SELECT c.YPNM00, c.YPMC00, d.JXBH00, d.LBBH00, c.YPGG00, c.CGDW00, c.SCCJBH, c.SCCJZW,
                   d.ZBJ000, c.GJDJ00, d.LSJ000, sum(c.JHCGSL) AS JHSL, c.GHDWNM
              FROM YK_CGJHMX c JOIN BM_YD0000 d ON d.YPNM00 = c.YPNM00
             WHERE c.CGJHDH = h.CGJHDH AND c.JHCGSL IS NOT NULL
             GROUP BY c.YPNM00, c.YPMC00, d.JXBH00, d.LBBH00, c.YPGG00, c.CGDW00, c.SCCJBH, c.SCCJZW,
                      d.ZBJ000, c.GJDJ00, d.LSJ000, c.GHDWNM
             ORDER BY c.GHDWNM, c.YPNM00) a;
    UPDATE YK_YPCGJH SET CGDBH0 = P_CGDBH0 WHERE CGJHDH = h.CGJHDH;
END;
$$;

-- Purchase plan print template ------------------------------------------------

-- One row per plan: the head with the names of its store, supplier and people.
CREATE OR REPLACE VIEW VW_YK_CGJHDZDYDJ_MSQL AS
SELECT r.*, w.GHDWMC, s.BMMC00 AS YKBMMC, e1.ZWXM00 AS CZYXM0, e2.ZWXM00 AS CGQRXM, e3.ZWXM00 AS QRRXM0
  FROM YK_YPCGJH r
  LEFT JOIN BM_YPGHDW w ON w.GHDWNM = r.GHDWNM
  LEFT JOIN BM_BMBM00 s ON s.BMBH00 = r.YKBMBH
  LEFT JOIN BM_YGBM00 e1 ON e1.YGBH00 = r.CZYBH0
  LEFT JOIN BM_YGBM00 e2 ON e2.YGBH00 = r.CGQRR0
  LEFT JOIN BM_YGBM00 e3 ON e3.YGBH00 = r.QRRBH0;

-- One row per line with its plan's store (the print reads only its own store's
-- plans), the line's supplier and its purchase amount.
CREATE OR REPLACE VIEW VW_YK_CGJHDZDYDJ_DSQL AS
SELECT x.*, r.YKBMBH, w.GHDWMC, round(x.JHCGSL * x.GJDJ00, 2) AS C_GJJE
  FROM YK_CGJHMX x
  JOIN YK_YPCGJH r ON r.CGJHDH = x.CGJHDH
  LEFT JOIN BM_YPGHDW w ON w.GHDWNM = x.GHDWNM;
