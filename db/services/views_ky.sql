-- Views of the clinical-trial (research) store.  A research store keeps its
-- documents, stock and ledger in the ordinary store tables; these views add
-- the project, the observed disease kind and the medication number to them.

-- Projects with their header texts, as the printed documents show them.
CREATE OR REPLACE VIEW VW_KY_XMBM00 AS
SELECT p.XMID00, p.XMBH00, p.XMMC00, p.LCQB00, p.YWLB00, p.PJH000, p.SBDWMC, p.CRDWMC,
       p.SJKSRQ, p.SJJSRQ
  FROM KY_XMBM00 p;

-- Projects for the look-up of the entry screens; DWMC00 is the sponsor.
CREATE OR REPLACE VIEW VW_KY_XMBMZY AS
SELECT p.XMID00, p.XMBH00, p.XMMC00, p.PJH000, p.YWLB00, p.SBDWMC AS DWMC00, p.SJKSRQ, p.SJJSRQ,
       p.LCQB00, p.PYSM00, p.WBSM00
  FROM KY_XMBM00 p;

-- Disease kinds of a project with their names: the name is the diagnosis
-- dictionary's name of the disease kind's diagnosis code.
CREATE OR REPLACE VIEW VW_KY_GCBZYP AS
SELECT b.GCBZID, b.XMID00, b.YPID00, b.ICD100, i.JBMC00
  FROM KY_GCBZBM b
  LEFT JOIN XT_ICD900 i ON i.ICD900 = b.ICD100;

-- The further trial drugs of a disease kind, each paired with the disease
-- kind's project (read together with KY_GCBZBM's own pairs).
CREATE OR REPLACE VIEW VW_KY_GCBZBM_HB AS
SELECT h.GCBZID, b.XMID00, h.YPID00, s.YPBM00
  FROM KY_GCBZHB h
  JOIN KY_GCBZBM b ON b.GCBZID = h.GCBZID
  LEFT JOIN KY_SYYP00 s ON s.YPID00 = h.YPID00;

-- Every (disease kind, trial drug) pair of a project: the disease kind's own
-- drug and its further drugs.  Internal to the views below.
CREATE OR REPLACE VIEW VW_KY_GCBZYP_ALL AS
SELECT b.GCBZID, b.XMID00, b.YPID00 FROM KY_GCBZBM b
UNION
SELECT h.GCBZID, h.XMID00, h.YPID00 FROM VW_KY_GCBZBM_HB h;

-- Project and disease kind of a catalogue drug (through the trial drug it is
-- stocked as), to recover them from a saved document's lines.
CREATE OR REPLACE VIEW VW_KY_GCBZBM AS
SELECT a.XMID00, a.GCBZID, s.YPNM00, a.YPID00
  FROM VW_KY_GCBZYP_ALL a
  JOIN KY_SYYP00 s ON s.YPID00 = a.YPID00
 WHERE s.YPNM00 IS NOT NULL;

-- Trial drug details of the printed documents.
CREATE OR REPLACE VIEW VW_KY_SYYP00 AS
SELECT s.YPID00, s.XMID00, s.YPBM00, s.YPMC00, s.YPDW00, s.YPLX00, s.YPNM00, s.PH0000,
       s.SXRQ00, s.CCTJ00, s.BZFL00, s.MCKYSX, s.LJKYSX
  FROM KY_SYYP00 s;

-- Medication numbers with the trial drug and the name of their disease kind.
CREATE OR REPLACE VIEW VW_KY_YYBH00 AS
SELECT n.BHID00, n.XMID00, n.GCBZID, n.QZ0000, n.BH0000, n.HZ0000,
       concat(trim(n.QZ0000), trim(n.BH0000), trim(n.HZ0000)) AS YYBH00,
       b.YPID00, i.JBMC00 AS GCBZMC
  FROM KY_YYBH00 n
  LEFT JOIN KY_GCBZBM b ON b.GCBZID = n.GCBZID
  LEFT JOIN XT_ICD900 i ON i.ICD900 = b.ICD100;

-- The pharmacy a numbered package went to: the receiving department of the
-- latest issued requisition line that carries the number.
CREATE OR REPLACE VIEW VW_KY_YFYYBH AS
SELECT DISTINCT ON (l.BHID00) l.BHID00, h.CKQXBH AS BMBH00, d.BMMC00, h.YPQLDH
  FROM YK_YPQLMX l
  JOIN YK_YPQLD0 h ON h.YPQLDH = l.YPQLDH
  LEFT JOIN BM_BMBM00 d ON d.BMBH00 = h.CKQXBH
 WHERE l.BHID00 <> 999999999
   AND h.CKLXBH = '05'
   AND h.QLZT00 IN ('1', '2')
 ORDER BY l.BHID00, h.QRRQ00 DESC NULLS LAST, h.QRSJ00 DESC NULLS LAST, l.YPQLPC DESC;

-- One row per (disease kind, project, trial drug) with the catalogue drug the
-- trial drug is stocked as and the catalogue values a new receipt line copies.
CREATE OR REPLACE VIEW VW_YK_KYRKMX AS
SELECT a.YPID00, a.XMID00, s.YPNM00, s.BZFL00, s.CCTJ00, s.SXRQ00 AS YXQ000, s.MCKYSX, s.LJKYSX,
       s.PH0000, d.KCDW00, d.YPMC00, d.YPGG00, d.YPBM00, d.YPTYM0, d.GJJ000, d.K2J000, d.LSJ000,
       d.SFZBYP, d.PFJ000, d.SCCJBH, d.SCCJZW, d.ZBXH00, d.YPJCL0, d.LBBH00, d.PZWH00,
       i.JBMC00 AS GCBZMC, a.GCBZID, s.YPBM00 AS SYYPBM, s.YPMC00 AS SYYPMC, s.YPLX00
  FROM VW_KY_GCBZYP_ALL a
  JOIN KY_SYYP00 s ON s.YPID00 = a.YPID00
  JOIN BM_YD0000 d ON d.YPNM00 = s.YPNM00
  JOIN KY_GCBZBM b ON b.GCBZID = a.GCBZID
  LEFT JOIN XT_ICD900 i ON i.ICD900 = b.ICD100;

-- Issue lines with the catalogue code, the medication number text and the
-- disease kind's name (of the number, else of the document).
CREATE OR REPLACE VIEW VW_YK_YPQLMX AS
SELECT m.YPQLPC, m.YPQLDH, m.YPNM00, m.YPMC00, m.YPGG00, m.QLDW00, m.ZHL000, m.QLSL00, m.SFSL00,
       m.QLDJ00, m.GJDJ00, m.PFDJ00, m.KL0000, m.RKPC00, m.SCPH00, m.FPH000, m.FPDM00, m.FPRQ00,
       m.FPZLMC, m.CXBZ00, m.BHID00, m.BH0000, m.BZ0000,
       d.YPBM00, COALESCE(n.BH0000, m.BH0000) AS YYBH00,
       COALESCE(i.JBMC00, hi.JBMC00) AS GCBZMC, COALESCE(n.GCBZID, h.GCBZID) AS GCBZID
  FROM YK_YPQLMX m
  JOIN YK_YPQLD0 h ON h.YPQLDH = m.YPQLDH
  LEFT JOIN BM_YD0000 d ON d.YPNM00 = m.YPNM00
  LEFT JOIN KY_YYBH00 n ON n.BHID00 = m.BHID00
  LEFT JOIN KY_GCBZBM k ON k.GCBZID = n.GCBZID
  LEFT JOIN XT_ICD900 i ON i.ICD900 = k.ICD100
  LEFT JOIN KY_GCBZBM hk ON hk.GCBZID = h.GCBZID
  LEFT JOIN XT_ICD900 hi ON hi.ICD900 = hk.ICD100;
