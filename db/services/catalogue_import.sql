-- An insurance centre's item catalogue, loaded into the centre's staging rows,
-- applied to its current catalogue item by item.

-- The self-pay ratio of the centre's staging rows from the ratio's name as the
-- centre writes it: a percentage ("10%") or a fraction ("0.1"); any other name
-- leaves the ratio at 0.
CREATE OR REPLACE PROCEDURE SP_YK_UPDATEZFBL(VARybzxlb IN text)
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
BEGIN
    UPDATE BM_YBSFXMTEMP
       SET ZFBL00 = CASE
                        WHEN btrim(ZFBLMC) ~ '^[0-9]{1,3}(\.[0-9]+)?%$'
                            THEN rtrim(btrim(ZFBLMC), '%')::numeric / 100
                        ELSE btrim(ZFBLMC)::numeric
                    END
     WHERE YBZXLB = VARybzxlb
       AND (btrim(ZFBLMC) ~ '^[0-9]{1,3}(\.[0-9]+)?%$' OR btrim(ZFBLMC) ~ '^(0(\.[0-9]+)?|1(\.0+)?)$');
END;
$$;

-- One staging item of the centre into its current catalogue: added ('Y') or its
-- invoice item, insurance flag and self-pay ratio changed ('N'), marked with the
-- serial after the one passed. The sheet names the invoice item by its name.
-- A refusal is told in as_YHMSG0 (as_SYSMSG: the database's words) and writes
-- nothing; the caller ends the transaction.
CREATE OR REPLACE PROCEDURE SP_YK_CHANGEYBXM(VARxmbh00 IN text, VARaddbz0 IN text, VARybzxlb IN text,
                                             VARgxxlh0 IN numeric, as_YHMSG0 INOUT text, as_SYSMSG INOUT text)
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    r BM_YBSFXMTEMP%ROWTYPE;
    v_invoice text;
    v_serial integer := COALESCE(VARgxxlh0, 0) + 1;
BEGIN
    as_YHMSG0 := NULL;
    as_SYSMSG := NULL;
    SELECT * INTO r FROM BM_YBSFXMTEMP WHERE YBZXLB = VARybzxlb AND XMBH00 = VARxmbh00 LIMIT 1;
    IF NOT FOUND THEN
        as_YHMSG0 := '项目' || VARxmbh00 || '不在导入的医保目录中!';
        RETURN;
    END IF;
    IF r.FPXM00 IS NOT NULL THEN
        SELECT f.BH0000 INTO v_invoice FROM BM_YBFPXM f
         WHERE f.YBZXLB = VARybzxlb AND (f.XMMC00 = r.FPXM00 OR f.BH0000 = r.FPXM00)
         ORDER BY (f.XMMC00 = r.FPXM00) DESC, f.FBBH00 LIMIT 1;
        IF v_invoice IS NULL THEN
            as_YHMSG0 := '项目' || VARxmbh00 || '的发票项目"' || r.FPXM00 || '"不存在!';
            RETURN;
        END IF;
    END IF;
    IF VARaddbz0 = 'Y' THEN
        IF EXISTS (SELECT 1 FROM BM_YBSFXM WHERE YBZXLB = VARybzxlb AND XMBH00 = VARxmbh00) THEN
            as_YHMSG0 := '项目' || VARxmbh00 || '已在医保目录中!';
            RETURN;
        END IF;
        INSERT INTO BM_YBSFXM (XMBH00, YBZXLB, FBBH00, XMMC00, SCCJ00, YPJX00, XMDW00, YPGG00, MZFPXM, YBLB00,
                               SFYBXM, ZFBL00, GXXLH0, BZ0000)
        VALUES (r.XMBH00, VARybzxlb, 3, r.XMMC00, r.SCCJ00, r.YPJX00, r.XMDW00, r.XMGG00, v_invoice, r.YPLB00,
                r.SFYBXM, r.ZFBL00, v_serial, r.BZ0000);
    ELSE
        UPDATE BM_YBSFXM
           SET MZFPXM = COALESCE(v_invoice, MZFPXM), SFYBXM = COALESCE(r.SFYBXM, SFYBXM),
               ZFBL00 = COALESCE(r.ZFBL00, ZFBL00), GXXLH0 = v_serial
         WHERE YBZXLB = VARybzxlb AND XMBH00 = VARxmbh00;
        IF NOT FOUND THEN
            as_YHMSG0 := '项目' || VARxmbh00 || '不在医保目录中!';
        END IF;
    END IF;
EXCEPTION WHEN OTHERS THEN
    as_YHMSG0 := '项目' || VARxmbh00 || '保存失败!';
    as_SYSMSG := SQLERRM;
END;
$$;
