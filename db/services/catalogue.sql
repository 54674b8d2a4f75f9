-- The drug catalogue and its code dictionaries: initials drawn for every name
-- saved, the guards of the drug row.

-- Pinyin and wubi initials of a row's name, whoever writes the row: an import
-- or a second program must not leave a name that the look-ups cannot find.
-- Arguments: the name column, the width of the initials columns, and
-- optionally 'keep' (below).
--
-- Whether initials were typed is what the writer says, in PYSMSR and WBSMSR:
-- true where the user typed them (an initials box or cell he edited), and the
-- record then stays with the row until a writer says otherwise.  Initials not
-- recorded as typed are the database's own: drawn here, under the word tables'
-- lock, from the tables as they stand when the row is written, whatever code
-- the writer brought (a screen that drew them for the user to see may have
-- drawn them from tables changed since).  A writer that draws sends no
-- initials, or sends them without saying they were typed; the record is never
-- guessed by comparing codes.  Initials are drawn on an insert, a rename, a
-- write of the initials, the record turned to drawn, or initials left empty;
-- typed ones follow a rename too, unless (third argument 'keep') the statement
-- that renames the row brings initials it says were typed.  A change of the
-- word tables draws again the initials recorded as drawn (db/services/
-- pinyin.sql).  A record still unknown (NULL, a row older than the record) is
-- filled by the statement that first writes it (db/services/pinyin.sql).
CREATE OR REPLACE FUNCTION YK_NAME_INITIALS() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    v_name text := to_jsonb(NEW) ->> lower(TG_ARGV[0]);
    v_width integer := TG_ARGV[1]::integer;
    v_update boolean := TG_OP = 'UPDATE';
    v_renamed boolean := v_update AND v_name IS DISTINCT FROM (to_jsonb(OLD) ->> lower(TG_ARGV[0]));
    v_py_empty boolean := btrim(COALESCE(NEW.PYSM00, '')) = '';
    v_wb_empty boolean := btrim(COALESCE(NEW.WBSM00, '')) = '';
    v_py_written boolean := NOT v_update OR NEW.PYSM00 IS DISTINCT FROM OLD.PYSM00;
    v_wb_written boolean := NOT v_update OR NEW.WBSM00 IS DISTINCT FROM OLD.WBSM00;
    v_py_said boolean := NOT v_update OR NEW.PYSMSR IS DISTINCT FROM OLD.PYSMSR;
    v_wb_said boolean := NOT v_update OR NEW.WBSMSR IS DISTINCT FROM OLD.WBSMSR;
    v_keep boolean := TG_NARGS > 2 AND TG_ARGV[2] = 'keep';
    v_py_typed boolean;
    v_wb_typed boolean;
    v_py_draw boolean;
    v_wb_draw boolean;
    v_py text;
    v_wb text;
BEGIN
    v_py_typed := NEW.PYSMSR IS TRUE AND NOT v_py_empty
                  AND NOT (v_renamed AND NOT (v_keep AND (v_py_written OR v_py_said)));
    v_wb_typed := NEW.WBSMSR IS TRUE AND NOT v_wb_empty
                  AND NOT (v_renamed AND NOT (v_keep AND (v_wb_written OR v_wb_said)));
    v_py_draw := NOT v_py_typed AND (v_renamed OR v_py_written OR v_py_said OR v_py_empty);
    v_wb_draw := NOT v_wb_typed AND (v_renamed OR v_wb_written OR v_wb_said OR v_wb_empty);
    IF v_py_draw OR v_wb_draw THEN
        CALL SP_XT_PYSM_LOCK(false);
        CALL SP_YK_GETPYWB(v_name, v_py, v_wb);
    END IF;
    IF v_py_draw THEN
        NEW.PYSM00 := left(v_py, v_width);
        NEW.PYSMSR := false;
    END IF;
    IF v_wb_draw THEN
        NEW.WBSM00 := left(v_wb, v_width);
        NEW.WBSMSR := false;
    END IF;
    RETURN NEW;
END;
$$;

-- The pinyin initials of a drug's generic name (PYSMTY of YPTYM0), by the same
-- rule, recorded in TYSMSR; a drug without a generic name has none.
CREATE OR REPLACE FUNCTION YK_GENERIC_INITIALS() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    v_update boolean := TG_OP = 'UPDATE';
    v_renamed boolean := v_update AND NEW.YPTYM0 IS DISTINCT FROM OLD.YPTYM0;
    v_empty boolean := btrim(COALESCE(NEW.PYSMTY, '')) = '';
    v_written boolean := NOT v_update OR NEW.PYSMTY IS DISTINCT FROM OLD.PYSMTY;
    v_said boolean := NOT v_update OR NEW.TYSMSR IS DISTINCT FROM OLD.TYSMSR;
    v_nameless boolean := btrim(COALESCE(NEW.YPTYM0, '')) = '';
    v_typed boolean;
BEGIN
    v_typed := NEW.TYSMSR IS TRUE AND NOT v_empty AND NOT (v_renamed AND NOT (v_written OR v_said));
    IF v_typed OR NOT (v_renamed OR v_written OR v_said OR v_empty) THEN
        RETURN NEW;
    END IF;
    -- Nothing to draw for a drug that has no generic name and had none.
    IF v_empty AND v_nameless AND NOT (v_renamed OR v_written OR v_said) THEN
        RETURN NEW;
    END IF;
    IF v_nameless THEN
        NEW.PYSMTY := NULL;
    ELSE
        CALL SP_XT_PYSM_LOCK(false);
        NEW.PYSMTY := NULLIF(left(SF_YJ_GETPYSM(NEW.YPTYM0), TG_ARGV[0]::integer), '');
    END IF;
    NEW.TYSMSR := false;
    RETURN NEW;
END;
$$;

-- Every statement that writes a table with drawn initials takes the word tables'
-- lock in share mode before it locks a row, and keeps it to its commit: a change
-- of the word tables takes it in exclusive mode before it writes a word and keeps
-- it while it draws the names again, so the two meet in one order, whichever
-- comes first, and neither waits for the other while holding what the other
-- waits for.  (A row trigger would take the lock after its row, which a change
-- already holding the lock may be waiting to draw again.)
CREATE OR REPLACE FUNCTION YK_NAMES_WRITING() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
BEGIN
    CALL SP_XT_PYSM_LOCK(false);
    RETURN NULL;
END;
$$;

-- Not called for the word tables' own redraw (SP_XT_CXPYSM, yk.initials_redraw
-- on): it writes, of rows whose initials are recorded as drawn, only those
-- initials as the names draw them now, which the triggers would draw once more
-- and leave as they are.
CREATE OR REPLACE TRIGGER TR_BM_YD0000_PYWB BEFORE INSERT OR UPDATE ON BM_YD0000
    FOR EACH ROW WHEN (pg_catalog.current_setting('yk.initials_redraw', true) IS DISTINCT FROM 'on')
    EXECUTE FUNCTION YK_NAME_INITIALS('YPMC00', '30');
CREATE OR REPLACE TRIGGER TR_BM_YD0000_TYSM BEFORE INSERT OR UPDATE ON BM_YD0000
    FOR EACH ROW WHEN (pg_catalog.current_setting('yk.initials_redraw', true) IS DISTINCT FROM 'on')
    EXECUTE FUNCTION YK_GENERIC_INITIALS('30');
CREATE OR REPLACE TRIGGER TR_BM_YPGHDW_PYWB BEFORE INSERT OR UPDATE ON BM_YPGHDW
    FOR EACH ROW WHEN (pg_catalog.current_setting('yk.initials_redraw', true) IS DISTINCT FROM 'on')
    EXECUTE FUNCTION YK_NAME_INITIALS('GHDWMC', '30');
CREATE OR REPLACE TRIGGER TR_BM_YPYL00_PYWB BEFORE INSERT OR UPDATE ON BM_YPYL00
    FOR EACH ROW WHEN (pg_catalog.current_setting('yk.initials_redraw', true) IS DISTINCT FROM 'on')
    EXECUTE FUNCTION YK_NAME_INITIALS('YLMC00', '6');
CREATE OR REPLACE TRIGGER TR_BM_YPJX00_PYWB BEFORE INSERT OR UPDATE ON BM_YPJX00
    FOR EACH ROW WHEN (pg_catalog.current_setting('yk.initials_redraw', true) IS DISTINCT FROM 'on')
    EXECUTE FUNCTION YK_NAME_INITIALS('JXMC00', '6');
CREATE OR REPLACE TRIGGER TR_BM_YPSCCJ_PYWB BEFORE INSERT OR UPDATE ON BM_YPSCCJ
    FOR EACH ROW WHEN (pg_catalog.current_setting('yk.initials_redraw', true) IS DISTINCT FROM 'on')
    EXECUTE FUNCTION YK_NAME_INITIALS('SCCJZW', '15');
CREATE OR REPLACE TRIGGER TR_BM_YPCFWZ_PYWB BEFORE INSERT OR UPDATE ON BM_YPCFWZ
    FOR EACH ROW WHEN (pg_catalog.current_setting('yk.initials_redraw', true) IS DISTINCT FROM 'on')
    EXECUTE FUNCTION YK_NAME_INITIALS('CFWZMC', '6');
CREATE OR REPLACE TRIGGER TR_BM_YPDW00_PYWB BEFORE INSERT OR UPDATE ON BM_YPDW00
    FOR EACH ROW WHEN (pg_catalog.current_setting('yk.initials_redraw', true) IS DISTINCT FROM 'on')
    EXECUTE FUNCTION YK_NAME_INITIALS('YPDWMC', '6');
CREATE OR REPLACE TRIGGER TR_BM_YPSX00_PYWB BEFORE INSERT OR UPDATE ON BM_YPSX00
    FOR EACH ROW WHEN (pg_catalog.current_setting('yk.initials_redraw', true) IS DISTINCT FROM 'on')
    EXECUTE FUNCTION YK_NAME_INITIALS('SXMC00', '10');
CREATE OR REPLACE TRIGGER TR_BM_YPTJLX_PYWB BEFORE INSERT OR UPDATE ON BM_YPTJLX
    FOR EACH ROW WHEN (pg_catalog.current_setting('yk.initials_redraw', true) IS DISTINCT FROM 'on')
    EXECUTE FUNCTION YK_NAME_INITIALS('TJLXMC', '10');
-- Aliases, the manufacturer-and-strength dictionary, the insurance catalogue,
-- employees, research projects and the clinical-pathway classes: their screens
-- draw the initials too, and a change of the word tables keeps them with the
-- drugs they find.  Their screens save a new name with the initials the user
-- left or typed for it, and those are kept ('keep').  So are a generic name's.
CREATE OR REPLACE TRIGGER TR_BM_YPBM00_PYWB BEFORE INSERT OR UPDATE ON BM_YPBM00
    FOR EACH ROW WHEN (pg_catalog.current_setting('yk.initials_redraw', true) IS DISTINCT FROM 'on')
    EXECUTE FUNCTION YK_NAME_INITIALS('BMMC00', '30', 'keep');
CREATE OR REPLACE TRIGGER TR_BM_CJYLBM_PYWB BEFORE INSERT OR UPDATE ON BM_CJYLBM
    FOR EACH ROW WHEN (pg_catalog.current_setting('yk.initials_redraw', true) IS DISTINCT FROM 'on')
    EXECUTE FUNCTION YK_NAME_INITIALS('CJYLMC', '10', 'keep');
CREATE OR REPLACE TRIGGER TR_BM_YBYLZD_PYWB BEFORE INSERT OR UPDATE ON BM_YBYLZD
    FOR EACH ROW WHEN (pg_catalog.current_setting('yk.initials_redraw', true) IS DISTINCT FROM 'on')
    EXECUTE FUNCTION YK_NAME_INITIALS('YLMC00', '50', 'keep');
CREATE OR REPLACE TRIGGER TR_BM_YGBM00_PYWB BEFORE INSERT OR UPDATE ON BM_YGBM00
    FOR EACH ROW WHEN (pg_catalog.current_setting('yk.initials_redraw', true) IS DISTINCT FROM 'on')
    EXECUTE FUNCTION YK_NAME_INITIALS('ZWXM00', '20', 'keep');
CREATE OR REPLACE TRIGGER TR_KY_XMBM00_PYWB BEFORE INSERT OR UPDATE ON KY_XMBM00
    FOR EACH ROW WHEN (pg_catalog.current_setting('yk.initials_redraw', true) IS DISTINCT FROM 'on')
    EXECUTE FUNCTION YK_NAME_INITIALS('XMMC00', '30', 'keep');
CREATE OR REPLACE TRIGGER TR_LJ_YPFL00_PYWB BEFORE INSERT OR UPDATE ON LJ_YPFL00
    FOR EACH ROW WHEN (pg_catalog.current_setting('yk.initials_redraw', true) IS DISTINCT FROM 'on')
    EXECUTE FUNCTION YK_NAME_INITIALS('FLMC00', '50', 'keep');

-- The lock before each statement that writes one of those tables (above).
DO $$
DECLARE
    v_tab text;
BEGIN
    FOREACH v_tab IN ARRAY ARRAY['bm_yd0000', 'bm_ypghdw', 'bm_ypyl00', 'bm_ypjx00', 'bm_ypsccj', 'bm_ypcfwz',
                                 'bm_ypdw00', 'bm_ypsx00', 'bm_yptjlx', 'bm_ypbm00', 'bm_cjylbm', 'bm_ybylzd',
                                 'bm_ygbm00', 'ky_xmbm00', 'lj_ypfl00'] LOOP
        EXECUTE pg_catalog.format('CREATE OR REPLACE TRIGGER %I BEFORE INSERT OR UPDATE OR DELETE ON %I'
                                  ' FOR EACH STATEMENT EXECUTE FUNCTION YK_NAMES_WRITING()',
                                  'tr_' || v_tab || '_pysm_lock', v_tab);
    END LOOP;
END;
$$;

-- The drug row as every path writes it: factors are above zero, because every
-- stock figure is divided by them; prices are not negative; the classes exist.
-- Only what a write changes is checked, so older rows stay readable and
-- updatable in their other columns.
CREATE OR REPLACE FUNCTION YK_DRUG_ROW_GUARD() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    v_new boolean := TG_OP = 'INSERT';
BEGIN
    IF (v_new OR NEW.K2J000 IS DISTINCT FROM OLD.K2J000) AND NEW.K2J000 <= 0 THEN
        RAISE EXCEPTION 'K/J转换率不能为负数或零!';
    END IF;
    IF (v_new OR NEW.Z2J000 IS DISTINCT FROM OLD.Z2J000) AND NEW.Z2J000 <= 0 THEN
        RAISE EXCEPTION 'Z/J转换率不能为负数或零!';
    END IF;
    IF (v_new OR NEW.M2J000 IS DISTINCT FROM OLD.M2J000) AND NEW.M2J000 <= 0 THEN
        RAISE EXCEPTION 'M/J转换率不能为负数或零!';
    END IF;
    IF (v_new OR NEW.F2J000 IS DISTINCT FROM OLD.F2J000) AND NEW.F2J000 <= 0 THEN
        RAISE EXCEPTION 'F/J转换率不能为负数或零!';
    END IF;
    IF (v_new OR NEW.LSJ000 IS DISTINCT FROM OLD.LSJ000) AND NEW.LSJ000 < 0 THEN
        RAISE EXCEPTION '零售价不能为负数!';
    END IF;
    IF (v_new OR NEW.PFJ000 IS DISTINCT FROM OLD.PFJ000) AND NEW.PFJ000 < 0 THEN
        RAISE EXCEPTION '批发价不能为负数!';
    END IF;
    IF (v_new OR NEW.GJJ000 IS DISTINCT FROM OLD.GJJ000) AND NEW.GJJ000 < 0 THEN
        RAISE EXCEPTION '购进价不能为负数!';
    END IF;
    IF (v_new OR NEW.ZBJ000 IS DISTINCT FROM OLD.ZBJ000) AND NEW.ZBJ000 < 0 THEN
        RAISE EXCEPTION '中标价不能为负数!';
    END IF;
    IF NEW.LBBH00 IS NOT NULL AND (v_new OR NEW.LBBH00 IS DISTINCT FROM OLD.LBBH00)
       AND NOT EXISTS (SELECT 1 FROM BM_YPLB00 c WHERE c.LBBH00 = NEW.LBBH00) THEN
        RAISE EXCEPTION '药品类别"%"不存在!', NEW.LBBH00;
    END IF;
    IF NEW.YLBH00 IS NOT NULL
       AND (v_new OR NEW.YLBH00 IS DISTINCT FROM OLD.YLBH00 OR NEW.LBBH00 IS DISTINCT FROM OLD.LBBH00)
       AND NOT EXISTS (SELECT 1 FROM BM_YPYL00 c WHERE c.LBBH00 = NEW.LBBH00 AND c.YLBH00 = NEW.YLBH00) THEN
        RAISE EXCEPTION '药理"%"不存在!', NEW.YLBH00;
    END IF;
    IF NEW.JXBH00 IS NOT NULL
       AND (v_new OR NEW.JXBH00 IS DISTINCT FROM OLD.JXBH00 OR NEW.LBBH00 IS DISTINCT FROM OLD.LBBH00)
       AND NOT EXISTS (SELECT 1 FROM BM_YPJX00 c WHERE c.LBBH00 = NEW.LBBH00 AND c.JXBH00 = NEW.JXBH00) THEN
        RAISE EXCEPTION '剂型"%"不存在!', NEW.JXBH00;
    END IF;
    RETURN NEW;
END;
$$;

-- Called for a statement that writes a column it checks (a redraw of the initials
-- writes none).
CREATE OR REPLACE TRIGGER TR_BM_YD0000_GUARD
    BEFORE INSERT OR UPDATE OF K2J000, Z2J000, M2J000, F2J000, LSJ000, PFJ000, GJJ000, ZBJ000, LBBH00, YLBH00, JXBH00
    ON BM_YD0000 FOR EACH ROW EXECUTE FUNCTION YK_DRUG_ROW_GUARD();

-- An alias is a name the look-ups find a drug by: a blank one finds nothing, and
-- one equal to the drug's generic name finds it twice.
CREATE OR REPLACE FUNCTION YK_DRUG_ALIAS_GUARD() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
BEGIN
    IF btrim(NEW.BMMC00) = '' THEN
        RAISE EXCEPTION '别名不能为空!';
    END IF;
    IF EXISTS (SELECT 1 FROM BM_YD0000 d WHERE d.YPNM00 = NEW.YPNM00 AND btrim(d.YPTYM0) = btrim(NEW.BMMC00)) THEN
        RAISE EXCEPTION '别名"%"是该药品的通用名!', NEW.BMMC00;
    END IF;
    RETURN NEW;
END;
$$;

CREATE OR REPLACE TRIGGER TR_BM_YPBM00_GUARD BEFORE INSERT OR UPDATE ON BM_YPBM00
    FOR EACH ROW EXECUTE FUNCTION YK_DRUG_ALIAS_GUARD();
