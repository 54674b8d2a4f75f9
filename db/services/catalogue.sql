-- The drug catalogue and its code dictionaries: initials drawn for every name
-- saved, the guards of the drug row.

-- Pinyin and wubi initials of a row's name, whoever writes the row: the screens
-- compute them too, but an import or a second program must not leave a name
-- that the look-ups cannot find.  Initials a user typed over the computed ones
-- are kept: they are drawn again only when the name changes, or where they are
-- left empty.  Arguments: the name column, the width of the initials columns,
-- and optionally 'keep' (below).
--
-- Whether initials were typed is recorded here, when they are written, in
-- PYSMSR and WBSMSR: written different from what the name draws, typed (true);
-- drawn, or written equal to what the name draws, not typed (false).  Only this
-- trigger writes the record, so no later state of the word tables changes it:
-- a change of the word tables draws again the initials recorded as drawn
-- (db/services/pinyin.sql), and the trigger takes the word tables' lock in
-- share mode before it reads them, so it never draws from tables being
-- changed.  A record still unknown (NULL, a row older than the record) is
-- filled by the statement that first writes it (db/services/pinyin.sql).
CREATE OR REPLACE FUNCTION YK_NAME_INITIALS() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    v_name text := to_jsonb(NEW) ->> lower(TG_ARGV[0]);
    v_width integer := TG_ARGV[1]::integer;
    v_renamed boolean := TG_OP = 'INSERT'
                         OR v_name IS DISTINCT FROM (to_jsonb(OLD) ->> lower(TG_ARGV[0]));
    v_py_empty boolean := btrim(COALESCE(NEW.PYSM00, '')) = '';
    v_wb_empty boolean := btrim(COALESCE(NEW.WBSM00, '')) = '';
    v_py_written boolean := TG_OP = 'INSERT' OR NEW.PYSM00 IS DISTINCT FROM OLD.PYSM00;
    v_wb_written boolean := TG_OP = 'INSERT' OR NEW.WBSM00 IS DISTINCT FROM OLD.WBSM00;
    v_keep boolean := TG_NARGS > 2 AND TG_ARGV[2] = 'keep';
    v_py text;
    v_wb text;
BEGIN
    IF TG_OP = 'UPDATE' AND NOT v_renamed THEN
        IF NOT v_py_written THEN
            NEW.PYSMSR := COALESCE(OLD.PYSMSR, NEW.PYSMSR);
        END IF;
        IF NOT v_wb_written THEN
            NEW.WBSMSR := COALESCE(OLD.WBSMSR, NEW.WBSMSR);
        END IF;
        IF NOT (v_py_written OR v_wb_written OR v_py_empty OR v_wb_empty) THEN
            RETURN NEW;
        END IF;
        -- The word tables' own redraw writes what the names draw.
        IF current_setting('yk.initials_redraw', true) = 'on' AND NOT v_py_empty AND NOT v_wb_empty THEN
            IF v_py_written THEN
                NEW.PYSMSR := false;
            END IF;
            IF v_wb_written THEN
                NEW.WBSMSR := false;
            END IF;
            RETURN NEW;
        END IF;
    END IF;
    CALL SP_XT_PYSM_LOCK(false);
    CALL SP_YK_GETPYWB(v_name, v_py, v_wb);
    v_py := left(v_py, v_width);
    v_wb := left(v_wb, v_width);
    -- A new row keeps the initials it brings; a renamed row takes the new name's,
    -- unless (third argument 'keep') the statement that renames it writes
    -- initials of its own.
    IF (TG_OP = 'UPDATE' AND v_renamed AND NOT (v_keep AND v_py_written)) OR v_py_empty THEN
        NEW.PYSM00 := v_py;
        NEW.PYSMSR := false;
    ELSIF v_py_written THEN
        NEW.PYSMSR := NEW.PYSM00 IS DISTINCT FROM v_py;
    END IF;
    IF (TG_OP = 'UPDATE' AND v_renamed AND NOT (v_keep AND v_wb_written)) OR v_wb_empty THEN
        NEW.WBSM00 := v_wb;
        NEW.WBSMSR := false;
    ELSIF v_wb_written THEN
        NEW.WBSMSR := NEW.WBSM00 IS DISTINCT FROM v_wb;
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
    v_renamed boolean := TG_OP = 'INSERT' OR NEW.YPTYM0 IS DISTINCT FROM OLD.YPTYM0;
    v_empty boolean := btrim(COALESCE(NEW.PYSMTY, '')) = '';
    v_written boolean := TG_OP = 'INSERT' OR NEW.PYSMTY IS DISTINCT FROM OLD.PYSMTY;
    v_py text;
BEGIN
    IF TG_OP = 'UPDATE' AND NOT v_renamed THEN
        IF NOT v_written THEN
            NEW.TYSMSR := COALESCE(OLD.TYSMSR, NEW.TYSMSR);
            IF NOT v_empty OR btrim(COALESCE(NEW.YPTYM0, '')) = '' THEN
                RETURN NEW;
            END IF;
        ELSIF current_setting('yk.initials_redraw', true) = 'on' THEN
            NEW.TYSMSR := false;
            RETURN NEW;
        END IF;
    END IF;
    CALL SP_XT_PYSM_LOCK(false);
    v_py := NULLIF(left(SF_YJ_GETPYSM(NEW.YPTYM0), TG_ARGV[0]::integer), '');
    IF (TG_OP = 'UPDATE' AND v_renamed AND NOT v_written) OR v_empty THEN
        NEW.PYSMTY := v_py;
        NEW.TYSMSR := false;
    ELSIF v_written THEN
        NEW.TYSMSR := NEW.PYSMTY IS DISTINCT FROM v_py;
    END IF;
    RETURN NEW;
END;
$$;

CREATE OR REPLACE TRIGGER TR_BM_YD0000_PYWB BEFORE INSERT OR UPDATE ON BM_YD0000
    FOR EACH ROW EXECUTE FUNCTION YK_NAME_INITIALS('YPMC00', '30');
CREATE OR REPLACE TRIGGER TR_BM_YD0000_TYSM BEFORE INSERT OR UPDATE ON BM_YD0000
    FOR EACH ROW EXECUTE FUNCTION YK_GENERIC_INITIALS('30');
CREATE OR REPLACE TRIGGER TR_BM_YPGHDW_PYWB BEFORE INSERT OR UPDATE ON BM_YPGHDW
    FOR EACH ROW EXECUTE FUNCTION YK_NAME_INITIALS('GHDWMC', '30');
CREATE OR REPLACE TRIGGER TR_BM_YPYL00_PYWB BEFORE INSERT OR UPDATE ON BM_YPYL00
    FOR EACH ROW EXECUTE FUNCTION YK_NAME_INITIALS('YLMC00', '6');
CREATE OR REPLACE TRIGGER TR_BM_YPJX00_PYWB BEFORE INSERT OR UPDATE ON BM_YPJX00
    FOR EACH ROW EXECUTE FUNCTION YK_NAME_INITIALS('JXMC00', '6');
CREATE OR REPLACE TRIGGER TR_BM_YPSCCJ_PYWB BEFORE INSERT OR UPDATE ON BM_YPSCCJ
    FOR EACH ROW EXECUTE FUNCTION YK_NAME_INITIALS('SCCJZW', '15');
CREATE OR REPLACE TRIGGER TR_BM_YPCFWZ_PYWB BEFORE INSERT OR UPDATE ON BM_YPCFWZ
    FOR EACH ROW EXECUTE FUNCTION YK_NAME_INITIALS('CFWZMC', '6');
CREATE OR REPLACE TRIGGER TR_BM_YPDW00_PYWB BEFORE INSERT OR UPDATE ON BM_YPDW00
    FOR EACH ROW EXECUTE FUNCTION YK_NAME_INITIALS('YPDWMC', '6');
CREATE OR REPLACE TRIGGER TR_BM_YPSX00_PYWB BEFORE INSERT OR UPDATE ON BM_YPSX00
    FOR EACH ROW EXECUTE FUNCTION YK_NAME_INITIALS('SXMC00', '10');
CREATE OR REPLACE TRIGGER TR_BM_YPTJLX_PYWB BEFORE INSERT OR UPDATE ON BM_YPTJLX
    FOR EACH ROW EXECUTE FUNCTION YK_NAME_INITIALS('TJLXMC', '10');
-- Aliases, the manufacturer-and-strength dictionary, the insurance catalogue,
-- employees, research projects and the clinical-pathway classes: their screens
-- draw the initials too, and a change of the word tables keeps them with the
-- drugs they find.  Their screens save a new name with the initials the user
-- left or typed for it, and those are kept ('keep').  So are a generic name's.
CREATE OR REPLACE TRIGGER TR_BM_YPBM00_PYWB BEFORE INSERT OR UPDATE ON BM_YPBM00
    FOR EACH ROW EXECUTE FUNCTION YK_NAME_INITIALS('BMMC00', '30', 'keep');
CREATE OR REPLACE TRIGGER TR_BM_CJYLBM_PYWB BEFORE INSERT OR UPDATE ON BM_CJYLBM
    FOR EACH ROW EXECUTE FUNCTION YK_NAME_INITIALS('CJYLMC', '10', 'keep');
CREATE OR REPLACE TRIGGER TR_BM_YBYLZD_PYWB BEFORE INSERT OR UPDATE ON BM_YBYLZD
    FOR EACH ROW EXECUTE FUNCTION YK_NAME_INITIALS('YLMC00', '50', 'keep');
CREATE OR REPLACE TRIGGER TR_BM_YGBM00_PYWB BEFORE INSERT OR UPDATE ON BM_YGBM00
    FOR EACH ROW EXECUTE FUNCTION YK_NAME_INITIALS('ZWXM00', '20', 'keep');
CREATE OR REPLACE TRIGGER TR_KY_XMBM00_PYWB BEFORE INSERT OR UPDATE ON KY_XMBM00
    FOR EACH ROW EXECUTE FUNCTION YK_NAME_INITIALS('XMMC00', '30', 'keep');
CREATE OR REPLACE TRIGGER TR_LJ_YPFL00_PYWB BEFORE INSERT OR UPDATE ON LJ_YPFL00
    FOR EACH ROW EXECUTE FUNCTION YK_NAME_INITIALS('FLMC00', '50', 'keep');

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

CREATE OR REPLACE TRIGGER TR_BM_YD0000_GUARD BEFORE INSERT OR UPDATE ON BM_YD0000
    FOR EACH ROW EXECUTE FUNCTION YK_DRUG_ROW_GUARD();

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
