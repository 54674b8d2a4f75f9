-- The catalogue list: the insurance pharmacology and pathway texts shown beside
-- each drug, the insurance mapping views, the synchronisation of the catalogue
-- into the pharmacies, and the guards that keep a drug with stock or documents
-- from being deleted.

-- The insurance pharmacology classes of a drug, ids joined with ",".
CREATE OR REPLACE FUNCTION SF_YK_GetYBYLID(p_ypnm00 integer) RETURNS text
LANGUAGE sql STABLE SET search_path = pg_catalog, public
AS $$
    SELECT string_agg(YLID00::text, ',' ORDER BY YLID00) FROM BM_YDYBYL WHERE YPNM00 = p_ypnm00;
$$;

-- The names of an id list as SF_YK_GetYBYLID gives it, joined with "/" in the
-- list's order; ids that are not numbers or not classes are passed over.
CREATE OR REPLACE FUNCTION SF_YK_GetYBYLMC(p_ids text) RETURNS text
LANGUAGE sql STABLE SET search_path = pg_catalog, public
AS $$
    SELECT string_agg(z.YLMC00, '/' ORDER BY i.n)
      FROM unnest(string_to_array(p_ids, ',')) WITH ORDINALITY AS i(id, n)
      JOIN BM_YBYLZD z ON i.id ~ '^\s*[0-9]{1,9}\s*$' AND z.YLID00 = btrim(i.id)::integer;
$$;

-- The clinical-pathway classes a drug belongs to, names joined with "/".
CREATE OR REPLACE FUNCTION SF_YK_GetLJYPFL(p_ypnm00 integer) RETURNS text
LANGUAGE sql STABLE SET search_path = pg_catalog, public
AS $$
    SELECT string_agg(DISTINCT f.FLMC00, '/')
      FROM LJ_YPFLMX m JOIN LJ_YPFL00 f ON f.FLID00 = m.FLID00
     WHERE m.YPNM00 = p_ypnm00 AND COALESCE(f.SFYP00, 'Y') = 'Y';
$$;

-- The initials of a centre item's name (the pinyin routines load after this file).
CREATE OR REPLACE FUNCTION YK_ITEM_INITIALS(p_name text, p_wubi boolean) RETURNS text
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, public
AS $$
BEGIN
    RETURN left(CASE WHEN p_wubi THEN SF_YJ_GETWBSM(p_name) ELSE SF_YJ_GETPYSM(p_name) END, 30);
END;
$$;

-- The name of an invoice item of a patient class and centre.
CREATE OR REPLACE FUNCTION YK_INVOICE_ITEM_NAME(p_bh text, p_fbbh integer, p_zxlb text) RETURNS text
LANGUAGE sql STABLE SET search_path = pg_catalog, public
AS $$
    SELECT XMMC00 FROM BM_YBFPXM WHERE BH0000 = p_bh AND FBBH00 = p_fbbh AND YBZXLB = p_zxlb;
$$;

-- A drug's mapping rows with the centre item's name and the invoice names. The
-- centre's catalogue may hold an item more than once: its first row names it.
-- The mapping counts as stopped while its drug is stopped.
CREATE OR REPLACE VIEW VW_BM_YBSFDYYPMCFP AS
SELECT m.FBBH00, m.SFXMID, m.SFYP00, m.YBZXLB, m.YBXMBH, x.XMMC00, m.YBBRLB,
       m.YBZYFP, YK_INVOICE_ITEM_NAME(m.YBZYFP, m.FBBH00, m.YBZXLB)::varchar(40) AS ZYFPMC,
       m.YBMZFP, YK_INVOICE_ITEM_NAME(m.YBMZFP, m.FBBH00, m.YBZXLB)::varchar(40) AS MZFPMC,
       m.ZFBL00, m.YBLB00, m.SFYBXM,
       CASE WHEN d.TZRQ00 IS NULL THEN '0' ELSE '1' END::char(1) AS TZBZ00,
       YK_ITEM_INITIALS(x.XMMC00, false) AS YBPYSM, YK_ITEM_INITIALS(x.XMMC00, true) AS YBWBSM,
       x.YPJX00 AS JXMC00, c.CJYLBH
  FROM BM_YBSFDY m
  LEFT JOIN BM_YD0000 d ON d.YPNM00 = m.SFXMID
  LEFT JOIN BM_CJYLBM c ON c.LSH000 = d.CYLLSH
  LEFT JOIN LATERAL (SELECT s.XMMC00, s.YPJX00 FROM BM_YBSFXM s
                      WHERE s.XMBH00 = m.YBXMBH AND s.YBZXLB = m.YBZXLB AND s.FBBH00 = m.FBBH00
                      ORDER BY s.GXXLH0 NULLS LAST LIMIT 1) x ON true
 WHERE m.SFYP00 = 'Y';

-- The centre items a drug may be mapped to: every item of the centre's
-- catalogue for the patient class (the screen filters by drug, class and centre).
CREATE OR REPLACE VIEW VW_BM_YBSFXM_YPMCYY AS
SELECT s.XMMC00, s.ZFBL00, s.YPJX00, s.YPGG00, s.XMBH00, '0'::varchar(20) AS YBBRLB,
       YK_ITEM_INITIALS(s.XMMC00, false) AS PYSM00, YK_ITEM_INITIALS(s.XMMC00, true) AS WBSM00,
       s.BZ0000 AS YPSM00, s.FBBH00, s.YBZXLB, d.YPNM00, 'Y'::char(1) AS SFYX00
  FROM BM_YBSFXM s CROSS JOIN BM_YD0000 d;

-- The invoice items a drug keeps while it is mapped to no centre item (self-paid),
-- per patient class and centre.
CREATE OR REPLACE VIEW VW_BM_YPDYYBFP AS
SELECT m.SFXMID, m.FBBH00, m.YBZXLB, m.YBMZFP, m.YBZYFP,
       YK_INVOICE_ITEM_NAME(m.YBMZFP, m.FBBH00, m.YBZXLB) AS MZFPXM,
       YK_INVOICE_ITEM_NAME(m.YBZYFP, m.FBBH00, m.YBZXLB) AS ZYFPXM
  FROM BM_YBSFDY m
 WHERE m.SFYP00 = 'Y' AND m.YBXMBH IS NULL;

-- The terms of a centre item: one invoice item serves both outpatients and inpatients.
CREATE OR REPLACE VIEW VW_BM_YBSFFPXMGL AS
SELECT s.FBBH00::text AS FBBH00, s.YBZXLB, s.XMBH00,
       s.MZFPXM AS ZYFPXM, YK_INVOICE_ITEM_NAME(s.MZFPXM, s.FBBH00, s.YBZXLB) AS ZYMC00,
       s.MZFPXM, YK_INVOICE_ITEM_NAME(s.MZFPXM, s.FBBH00, s.YBZXLB) AS MZMC00,
       s.ZFBL00, s.SFYBXM, s.YBLB00
  FROM BM_YBSFXM s;

-- Catalogue synchronisation: every pharmacy gets a stock row, with no stock,
-- for every active drug it does not hold yet. Rows already there (also those of
-- stopped drugs) are left as they are, so running it twice changes nothing.
CREATE OR REPLACE PROCEDURE SP_YK_GFYYDTB()
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
BEGIN
    INSERT INTO YF_YPKCXX (YFBMBH, YPNM00, KCDW00, SJKCSL, YKKCSL, LSDJ00, PDXH00, ZTBZ00)
    SELECT b.BMBH00, d.YPNM00, d.KCDW00, 0, 0, d.LSJ000, d.PDXH00, '0'
      FROM BM_BMBM00 b CROSS JOIN BM_YD0000 d
     WHERE b.BMXZ00 IN ('2', '3') AND d.TZRQ00 IS NULL
       AND NOT EXISTS (SELECT 1 FROM YF_YPKCXX y WHERE y.YFBMBH = b.BMBH00 AND y.YPNM00 = d.YPNM00)
    ON CONFLICT (YFBMBH, YPNM00) DO NOTHING;
END;
$$;

-- Why a drug may not lose its row or its stock units: stock in a store or a
-- pharmacy, or documents not audited yet; with p_history also any document or
-- ledger row at all. NULL when nothing holds it.
CREATE OR REPLACE FUNCTION YK_DRUG_HELD_BY(p_ypnm00 integer, p_history boolean) RETURNS text
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, public
AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM YK_YPKCXX WHERE YPNM00 = p_ypnm00 AND (KCSL00 <> 0 OR JLKCSL <> 0)) THEN
        RETURN '药库库存';
    END IF;
    IF EXISTS (SELECT 1 FROM YF_YPKCXX WHERE YPNM00 = p_ypnm00 AND COALESCE(SJKCSL, 0) <> 0) THEN
        RETURN '药房库存';
    END IF;
    IF EXISTS (SELECT 1 FROM YK_YPRKMX m JOIN YK_YPRKD0 h ON h.RKDH00 = m.RKDH00
                WHERE m.YPNM00 = p_ypnm00 AND (p_history OR COALESCE(h.SFSH00, 'N') <> 'Y')) THEN
        RETURN '入库单';
    END IF;
    IF EXISTS (SELECT 1 FROM YK_YPQLMX m JOIN YK_YPQLD0 h ON h.YPQLDH = m.YPQLDH
                WHERE m.YPNM00 = p_ypnm00 AND (p_history OR COALESCE(h.SFSH00, 'N') <> 'Y')) THEN
        RETURN '出库单';
    END IF;
    IF EXISTS (SELECT 1 FROM YK_YPMXZ0 WHERE YPNM00 = p_ypnm00 AND (p_history OR SFSH00 = 'N')) THEN
        RETURN '药品明细账';
    END IF;
    RETURN NULL;
END;
$$;

CREATE OR REPLACE FUNCTION YK_DRUG_DELETE_GUARD() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    v_held text := YK_DRUG_HELD_BY(OLD.YPNM00, true);
BEGIN
    IF v_held IS NOT NULL THEN
        RAISE EXCEPTION '药品"%"已有%,不能删除!', OLD.YPMC00, v_held;
    END IF;
    RETURN OLD;
END;
$$;

CREATE OR REPLACE TRIGGER TR_BM_YD0000_DELGUARD BEFORE DELETE ON BM_YD0000
    FOR EACH ROW EXECUTE FUNCTION YK_DRUG_DELETE_GUARD();
