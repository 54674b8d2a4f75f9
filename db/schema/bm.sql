-- Code tables shared by the hospital's systems: departments, employees, the drug
-- catalogue and its dictionaries, insurance mappings.

-- Departments ------------------------------------------------------------------

CREATE TABLE BM_BMBM00 (
    BMBH00 INTEGER     NOT NULL,
    BH0000 VARCHAR(20),
    BMMC00 VARCHAR(50),
    BMXZ00 VARCHAR(1),
    FLAG00 CHAR(1),
    CZBZ00 VARCHAR(1),
    FYBZ00 VARCHAR(1)  DEFAULT '0',
    PXXH00 INTEGER,
    YYID00 VARCHAR(10),
    CONSTRAINT pk_bm_bmbm00 PRIMARY KEY (BMBH00)
);
COMMENT ON TABLE BM_BMBM00 IS 'Departments (stores, pharmacies, wards); FYBZ00 is the store lock';
CREATE INDEX ix_bm_bmbm00_bmxz00 ON BM_BMBM00 (BMXZ00);

CREATE TABLE BM_CKBM00 (
    CKBH00 INTEGER     NOT NULL,
    BMBH00 INTEGER,
    CKMC00 VARCHAR(50),
    FLAG00 VARCHAR(10),
    JQBH00 INTEGER,
    ZT0000 VARCHAR(1),
    CONSTRAINT pk_bm_ckbm00 PRIMARY KEY (CKBH00)
);
COMMENT ON TABLE BM_CKBM00 IS 'Dispensing windows of a department and their state';
CREATE INDEX ix_bm_ckbm00_bmbh00 ON BM_CKBM00 (BMBH00);

-- Employees --------------------------------------------------------------------

CREATE TABLE BM_YGBM00 (
    YGBH00 INTEGER     NOT NULL,
    XKH000 VARCHAR(20),
    ZWXM00 VARCHAR(50),
    BMBH00 INTEGER,
    CZBZ00 VARCHAR(1),
    YGXZ00 VARCHAR(20),
    PYSM00 VARCHAR(20),
    WBSM00 VARCHAR(20),
    PYSMSR BOOLEAN,
    WBSMSR BOOLEAN,
    DLMM00 VARCHAR(64),
    YHKL00 VARCHAR(32),
    YHKL01 VARCHAR(32),
    MMQRRQ CHAR(8),
    CONSTRAINT pk_bm_ygbm00 PRIMARY KEY (YGBH00)
);
COMMENT ON TABLE BM_YGBM00 IS 'Employees, with their login name and password hashes';
-- the login compares the upper-cased login name
CREATE INDEX ix_bm_ygbm00_xkh000 ON BM_YGBM00 (upper(XKH000));
CREATE INDEX ix_bm_ygbm00_bmbh00 ON BM_YGBM00 (BMBH00);
CREATE INDEX ix_bm_ygbm00_pysm00 ON BM_YGBM00 (PYSM00 text_pattern_ops);
CREATE INDEX ix_bm_ygbm00_wbsm00 ON BM_YGBM00 (WBSM00 text_pattern_ops);

-- Patients and patient classes (kept by other systems) -------------------------

CREATE TABLE BM_BRFBB0 (
    FBBH00 INTEGER     NOT NULL,
    FBMC00 VARCHAR(50),
    CONSTRAINT pk_bm_brfbb0 PRIMARY KEY (FBBH00)
);
COMMENT ON TABLE BM_BRFBB0 IS 'Patient classes (fee types)';

CREATE TABLE BM_BRXXB0 (
    BRID00 BIGINT      NOT NULL,
    BRBLH0 VARCHAR(20),
    YBID00 VARCHAR(30),
    BRXM00 VARCHAR(50), BRXB00 VARCHAR(4), BRNL00 VARCHAR(10), BRDH00 VARCHAR(30), JTDZ00 VARCHAR(100), FBBH00 INTEGER, YBBRLB VARCHAR(10),
    CONSTRAINT pk_bm_brxxb0 PRIMARY KEY (BRID00)
);
COMMENT ON TABLE BM_BRXXB0 IS 'Outpatient master rows';
CREATE INDEX ix_bm_brxxb0_brblh0 ON BM_BRXXB0 (BRBLH0);
CREATE INDEX ix_bm_brxxb0_ybid00 ON BM_BRXXB0 (YBID00);

-- Small dictionaries -----------------------------------------------------------

CREATE TABLE BM_FKFS00 (
    FKFSBH VARCHAR(10) NOT NULL,
    FKFSMC VARCHAR(50),
    CONSTRAINT pk_bm_fkfs00 PRIMARY KEY (FKFSBH)
);
COMMENT ON TABLE BM_FKFS00 IS 'Payment (settlement) modes of receipts';

CREATE TABLE BM_TYZD00 (
    ZDMC00 VARCHAR(50)  NOT NULL,
    BH0000 VARCHAR(20)  NOT NULL,
    MC0000 VARCHAR(100),
    BZ0000 VARCHAR(200),
    YXBZ00 CHAR(1),
    CONSTRAINT pk_bm_tyzd00 PRIMARY KEY (ZDMC00, BH0000)
);
COMMENT ON TABLE BM_TYZD00 IS 'General dictionary: entries grouped by dictionary name';

CREATE TABLE BM_YFCKLX (
    CKLXBH VARCHAR(10) NOT NULL,
    CKLXMC VARCHAR(50),
    CONSTRAINT pk_bm_yfcklx PRIMARY KEY (CKLXBH)
);
COMMENT ON TABLE BM_YFCKLX IS 'Pharmacy issue types';

CREATE TABLE BM_YKCKLX (
    CKLXBH VARCHAR(2)  NOT NULL,
    CKLXMC VARCHAR(50),
    CKDLX0 CHAR(1),
    CONSTRAINT pk_bm_ykcklx PRIMARY KEY (CKLXBH)
);
COMMENT ON TABLE BM_YKCKLX IS 'Store issue document kinds; CKDLX0 "Y" marks transfer kinds';

CREATE TABLE BM_YKRKLX (
    RKLXBH VARCHAR(2)  NOT NULL,
    RKLXMC VARCHAR(50),
    RKDLX0 CHAR(1),
    CONSTRAINT pk_bm_ykrklx PRIMARY KEY (RKLXBH)
);
COMMENT ON TABLE BM_YKRKLX IS 'Store receipt types; RKDLX0 "Y" offered on receipt entry';

CREATE TABLE BM_FHTSXX (
    XXID00 VARCHAR(30) NOT NULL,
    CCGCMC VARCHAR(50) NOT NULL,
    FHBLMC VARCHAR(30) NOT NULL,
    XXNR00 TEXT,
    CONSTRAINT pk_bm_fhtsxx PRIMARY KEY (XXID00, CCGCMC, FHBLMC)
);
COMMENT ON TABLE BM_FHTSXX IS 'Messages left by stored procedures for the caller (by output parameter)';

-- Drug classification ----------------------------------------------------------

CREATE TABLE BM_YPLB00 (
    LBBH00 VARCHAR(1)  NOT NULL,
    LBMC00 VARCHAR(50),
    -- a rate kept at full precision, as the drug's markup YPJCL0 that copies it
    MRJCL0 NUMERIC,
    CONSTRAINT pk_bm_yplb00 PRIMARY KEY (LBBH00)
);
COMMENT ON TABLE BM_YPLB00 IS 'Drug categories with their default markup rate';

CREATE TABLE BM_YPYL00 (
    LBBH00 VARCHAR(1)  NOT NULL,
    YLBH00 VARCHAR(8)  NOT NULL,
    YLMC00 VARCHAR(30),
    YLMCYW VARCHAR(30),
    PYSM00 VARCHAR(6),
    WBSM00 VARCHAR(6),
    PYSMSR BOOLEAN,
    WBSMSR BOOLEAN,
    CONSTRAINT pk_bm_ypyl00 PRIMARY KEY (LBBH00, YLBH00)
);
COMMENT ON TABLE BM_YPYL00 IS 'Pharmacology classes per drug category';
CREATE INDEX ix_bm_ypyl00_pysm00 ON BM_YPYL00 (PYSM00 text_pattern_ops);
CREATE INDEX ix_bm_ypyl00_wbsm00 ON BM_YPYL00 (WBSM00 text_pattern_ops);

CREATE TABLE BM_CJYLBM (
    LSH000 INTEGER     NOT NULL,
    LBBH00 VARCHAR(1),
    YLBH00 VARCHAR(8),
    CJYLBH VARCHAR(15),
    CJYLMC VARCHAR(40),
    FLAG00 CHAR(1),
    PYSM00 VARCHAR(10),
    WBSM00 VARCHAR(10),
    PYSMSR BOOLEAN,
    WBSMSR BOOLEAN,
    CONSTRAINT pk_bm_cjylbm PRIMARY KEY (LSH000)
);
COMMENT ON TABLE BM_CJYLBM IS 'Secondary pharmacology classes, a tree by code prefix (two digits per level)';
CREATE INDEX ix_bm_cjylbm_class ON BM_CJYLBM (LBBH00, YLBH00, CJYLBH text_pattern_ops);
CREATE INDEX ix_bm_cjylbm_cjylbh ON BM_CJYLBM (CJYLBH text_pattern_ops);
CREATE INDEX ix_bm_cjylbm_pysm00 ON BM_CJYLBM (PYSM00 text_pattern_ops);
CREATE INDEX ix_bm_cjylbm_wbsm00 ON BM_CJYLBM (WBSM00 text_pattern_ops);

CREATE TABLE BM_YPJX00 (
    LBBH00 VARCHAR(1)  NOT NULL,
    JXBH00 VARCHAR(5)  NOT NULL,
    JXMC00 VARCHAR(20),
    JXMCYW VARCHAR(30),
    PYSM00 VARCHAR(6),
    WBSM00 VARCHAR(6),
    PYSMSR BOOLEAN,
    WBSMSR BOOLEAN,
    SXH000 INTEGER,
    CONSTRAINT pk_bm_ypjx00 PRIMARY KEY (LBBH00, JXBH00)
);
COMMENT ON TABLE BM_YPJX00 IS 'Dosage forms per drug category';
CREATE INDEX ix_bm_ypjx00_pysm00 ON BM_YPJX00 (PYSM00 text_pattern_ops);
CREATE INDEX ix_bm_ypjx00_wbsm00 ON BM_YPJX00 (WBSM00 text_pattern_ops);

CREATE TABLE BM_YPDW00 (
    YPDWBH VARCHAR(2)  NOT NULL,
    YPDWMC VARCHAR(6),
    PYSM00 VARCHAR(6),
    WBSM00 VARCHAR(6),
    PYSMSR BOOLEAN,
    WBSMSR BOOLEAN,
    CONSTRAINT pk_bm_ypdw00 PRIMARY KEY (YPDWBH)
);
COMMENT ON TABLE BM_YPDW00 IS 'Units of measure';
CREATE INDEX ix_bm_ypdw00_pysm00 ON BM_YPDW00 (PYSM00 text_pattern_ops);
CREATE INDEX ix_bm_ypdw00_wbsm00 ON BM_YPDW00 (WBSM00 text_pattern_ops);

CREATE TABLE BM_YPSX00 (
    SXBH00 VARCHAR(2)  NOT NULL,
    SXMC00 VARCHAR(20),
    BZ0000 VARCHAR(50),
    PYSM00 VARCHAR(10),
    WBSM00 VARCHAR(10),
    PYSMSR BOOLEAN,
    WBSMSR BOOLEAN,
    CONSTRAINT pk_bm_ypsx00 PRIMARY KEY (SXBH00)
);
COMMENT ON TABLE BM_YPSX00 IS 'Special drug attributes (e.g. GMP)';
CREATE INDEX ix_bm_ypsx00_pysm00 ON BM_YPSX00 (PYSM00 text_pattern_ops);
CREATE INDEX ix_bm_ypsx00_wbsm00 ON BM_YPSX00 (WBSM00 text_pattern_ops);

CREATE TABLE BM_YPTJLX (
    TJLXBH VARCHAR(2)  NOT NULL,
    TJLXMC VARCHAR(20),
    BZ0000 VARCHAR(50),
    PYSM00 VARCHAR(10),
    WBSM00 VARCHAR(10),
    PYSMSR BOOLEAN,
    WBSMSR BOOLEAN,
    CONSTRAINT pk_bm_yptjlx PRIMARY KEY (TJLXBH)
);
COMMENT ON TABLE BM_YPTJLX IS 'Statistic types of drugs';
CREATE INDEX ix_bm_yptjlx_pysm00 ON BM_YPTJLX (PYSM00 text_pattern_ops);
CREATE INDEX ix_bm_yptjlx_wbsm00 ON BM_YPTJLX (WBSM00 text_pattern_ops);

CREATE TABLE BM_YPYF00 (
    YFID00 INTEGER     NOT NULL,
    YPYFMC VARCHAR(50),
    CONSTRAINT pk_bm_ypyf00 PRIMARY KEY (YFID00)
);
COMMENT ON TABLE BM_YPYF00 IS 'Drug usages (routes of administration)';

CREATE TABLE BM_ZBQZD0 (
    ZBQNM0 INTEGER     NOT NULL,
    ZBQBH0 VARCHAR(10),
    ZBQMC0 VARCHAR(50),
    CONSTRAINT pk_bm_zbqzd0 PRIMARY KEY (ZBQNM0)
);
COMMENT ON TABLE BM_ZBQZD0 IS 'Tender periods';

CREATE TABLE BM_YPCFWZ (
    BMBH00 INTEGER     NOT NULL,
    CFWZBH VARCHAR(2)  NOT NULL,
    CFWZMC VARCHAR(20),
    PYSM00 VARCHAR(6),
    WBSM00 VARCHAR(6),
    PYSMSR BOOLEAN,
    WBSMSR BOOLEAN,
    CONSTRAINT pk_bm_ypcfwz PRIMARY KEY (BMBH00, CFWZBH)
);
COMMENT ON TABLE BM_YPCFWZ IS 'Storage places of a store';
CREATE INDEX ix_bm_ypcfwz_pysm00 ON BM_YPCFWZ (PYSM00 text_pattern_ops);
CREATE INDEX ix_bm_ypcfwz_wbsm00 ON BM_YPCFWZ (WBSM00 text_pattern_ops);

-- Suppliers and manufacturers --------------------------------------------------

CREATE TABLE BM_YPGHDW (
    GHDWNM INTEGER     NOT NULL,
    GHDWBH VARCHAR(5),
    GHDWMC VARCHAR(60),
    GHDWDZ VARCHAR(40),
    GHDWDH VARCHAR(20),
    YZBM00 VARCHAR(10),
    KHYY00 VARCHAR(40),
    YHZH00 VARCHAR(30),
    SWDJH0 VARCHAR(20),
    PYSM00 VARCHAR(30),
    WBSM00 VARCHAR(30),
    PYSMSR BOOLEAN,
    WBSMSR BOOLEAN,
    SFKLYX CHAR(1),
    ZFBZ00 CHAR(1)     DEFAULT '0',
    CONSTRAINT pk_bm_ypghdw PRIMARY KEY (GHDWNM)
);
COMMENT ON TABLE BM_YPGHDW IS 'Drug suppliers; voided (ZFBZ00 "1"), never deleted';
CREATE INDEX ix_bm_ypghdw_ghdwbh ON BM_YPGHDW (GHDWBH);
CREATE INDEX ix_bm_ypghdw_pysm00 ON BM_YPGHDW (PYSM00 text_pattern_ops);
CREATE INDEX ix_bm_ypghdw_wbsm00 ON BM_YPGHDW (WBSM00 text_pattern_ops);

CREATE TABLE BM_YPSCCJ (
    SCCJBH VARCHAR(6)  NOT NULL,
    SCCJZW VARCHAR(60),
    SCCJYW VARCHAR(60),
    PYSM00 VARCHAR(15),
    WBSM00 VARCHAR(15),
    PYSMSR BOOLEAN,
    WBSMSR BOOLEAN,
    SX0000 VARCHAR(20),
    ZFBZ00 CHAR(1)     DEFAULT '0',
    CONSTRAINT pk_bm_ypsccj PRIMARY KEY (SCCJBH)
);
COMMENT ON TABLE BM_YPSCCJ IS 'Drug manufacturers';
CREATE INDEX ix_bm_ypsccj_pysm00 ON BM_YPSCCJ (PYSM00 text_pattern_ops);
CREATE INDEX ix_bm_ypsccj_wbsm00 ON BM_YPSCCJ (WBSM00 text_pattern_ops);

-- Drug catalogue ---------------------------------------------------------------

CREATE TABLE BM_YD0000 (
    YPNM00 INTEGER       NOT NULL,
    YKBMBH INTEGER,
    YPBM00 VARCHAR(15),
    YZYYP0 INTEGER,
    YPMC00 VARCHAR(50),
    YPTYM0 VARCHAR(50),
    PYSM00 VARCHAR(30),
    WBSM00 VARCHAR(30),
    PYSMTY VARCHAR(30),
    YPGG00 VARCHAR(20),
    BZGG00 VARCHAR(30),
    LBBH00 VARCHAR(1),
    YLBH00 VARCHAR(8),
    JXBH00 VARCHAR(5),
    CYLLSH INTEGER,
    SCCJBH VARCHAR(20),
    SCCJZW VARCHAR(60),
    GHDWNM INTEGER       DEFAULT 0,
    GHSID0 VARCHAR(10),
    CPID00 VARCHAR(10),
    CDID00 INTEGER,
    PZWH00 VARCHAR(50),
    YPPZBH VARCHAR(40),
    -- units, with the number of base units in one of each
    JLDW00 VARCHAR(6),
    KCDW00 VARCHAR(6),
    -- K2J000: NUMERIC(14,3), as the catalogue screens that write it round it to 3 decimals
    K2J000 NUMERIC(14,3),
    MZFYDW VARCHAR(6),
    -- M2J000: NUMERIC(14,3), as the catalogue screens that write it round it to 3 decimals
    M2J000 NUMERIC(14,3),
    ZYFYDW VARCHAR(6),
    -- Z2J000: NUMERIC(14,3), as the catalogue screens that write it round it to 3 decimals
    Z2J000 NUMERIC(14,3),
    MZKFDW VARCHAR(6),
    ZJJLDW VARCHAR(6),
    ZJJL2J NUMERIC(14,3),
    K2ZJJL NUMERIC(14,3),
    F2J000 NUMERIC(14,3) DEFAULT 1,
    YYDW00 VARCHAR(20),
    YYZHL0 NUMERIC(14,4),
    -- prices per stock unit
    GJJ000 NUMERIC(14,4),
    LSJ000 NUMERIC(14,4),
    PFJ000 NUMERIC(14,4),
    ZBJ000 NUMERIC(14,4),
    ZFZGDJ NUMERIC(14,4),
    GJPJDJ NUMERIC(14,4),
    GJZJE0 NUMERIC(14,2),
    GJZSL0 NUMERIC(14,3),
    -- YPJCL0: unconstrained NUMERIC, as the catalogue screen writes retail/base - 1 unrounded
    YPJCL0 NUMERIC,
    KCSL00 NUMERIC(14,3),
    KCSX00 NUMERIC(14,3),
    KCXX00 NUMERIC(14,3),
    ZDXL00 NUMERIC(14,3),
    PDXH00 VARCHAR(7)    DEFAULT '1',
    CFWZ00 VARCHAR(20),
    QZFS00 VARCHAR(1)    DEFAULT '2',
    MZQZFS VARCHAR(1)    DEFAULT '2',
    BYFL00 VARCHAR(1),
    CFJB00 INTEGER       DEFAULT 0,
    KSSJB0 INTEGER,
    MZDJ00 VARCHAR(1),
    DPDJ00 VARCHAR(1),
    SJDJ00 VARCHAR(1),
    GZDJ00 VARCHAR(1),
    GWYPFL VARCHAR(1)    DEFAULT '0',
    YPXZ00 INTEGER,
    ZDJKDJ INTEGER,
    YPCZFL VARCHAR(20),
    TJLXBH VARCHAR(2),
    YFID00 INTEGER,
    SFZBYP CHAR(1)       DEFAULT 'N',
    SFKYYY CHAR(1)       DEFAULT 'N',
    SFJCYY CHAR(1)       DEFAULT 'N',
    SFPSYY CHAR(1)       DEFAULT 'N',
    SFYBML CHAR(1),
    SFXY00 CHAR(1),
    SFOTC0 INTEGER       DEFAULT 0,
    DXSYBZ CHAR(1)       DEFAULT '0',
    ZJBZ00 CHAR(1)       DEFAULT '0',
    ZBXH00 VARCHAR(50),
    ZBQMC0 VARCHAR(50),
    ZBQNM0 INTEGER,
    DDD000 NUMERIC(14,4),
    DDD001 NUMERIC(14,4),
    NSBL00 NUMERIC(14,4),
    NDJCTS VARCHAR(80),
    JKBH00 VARCHAR(20),
    EYPMC0 VARCHAR(50),
    EYPTYM VARCHAR(50),
    EYPGG0 VARCHAR(50),
    EKCDW0 VARCHAR(10),
    TPWJMC VARCHAR(100),
    YPMLBZ VARCHAR(200),
    BZ0000 VARCHAR(200),
    QYRQ00 CHAR(8),
    TZRQ00 CHAR(8),
    DRRQ00 CHAR(8),
    YPDRRQ CHAR(8),
    -- Whether the user typed the initials PYSM00, WBSM00 and PYSMTY (true) or
    -- they are drawn from the names (false): written with the initials by the
    -- triggers that draw them (db/services/catalogue.sql).  Last, where an
    -- upgrade adds them, so that views reading every column read the same.
    PYSMSR BOOLEAN,
    WBSMSR BOOLEAN,
    TYSMSR BOOLEAN,
    CONSTRAINT pk_bm_yd0000 PRIMARY KEY (YPNM00)
);
COMMENT ON TABLE BM_YD0000 IS 'Drug catalogue: one row per drug, with units, factors, prices and attributes';
-- not unique: catalogues may hold a code twice; prefix searches propose new codes
CREATE INDEX ix_bm_yd0000_ypbm00 ON BM_YD0000 (YPBM00 text_pattern_ops);
CREATE INDEX ix_bm_yd0000_pysm00 ON BM_YD0000 (PYSM00 text_pattern_ops);
CREATE INDEX ix_bm_yd0000_wbsm00 ON BM_YD0000 (WBSM00 text_pattern_ops);
CREATE INDEX ix_bm_yd0000_pysmty ON BM_YD0000 (PYSMTY text_pattern_ops);
CREATE INDEX ix_bm_yd0000_class ON BM_YD0000 (LBBH00, YLBH00, JXBH00);
-- the drugs in code order, no code last: the first drugs of a long statistic are read from it
CREATE INDEX ix_bm_yd0000_codeorder ON BM_YD0000 ((YPBM00 IS NULL), (COALESCE(YPBM00, '')), YPNM00);
CREATE INDEX ix_bm_yd0000_ykbmbh ON BM_YD0000 (YKBMBH);
CREATE INDEX ix_bm_yd0000_cyllsh ON BM_YD0000 (CYLLSH);
CREATE INDEX ix_bm_yd0000_sccjbh ON BM_YD0000 (SCCJBH);
CREATE INDEX ix_bm_yd0000_ghdwnm ON BM_YD0000 (GHDWNM);

-- Scratch rows of the catalogue import: every sheet column is held as text, in sheet order.
CREATE TABLE BM_YD0000_BUFFER (
    DRXH00 BIGINT GENERATED BY DEFAULT AS IDENTITY, -- the sheet's order, and the key of a grid edit
    YKBMBH INTEGER,
    YPBM00 VARCHAR(50),
    YPMC00 VARCHAR(50),
    YPGG00 VARCHAR(50),
    KCDW00 VARCHAR(50),
    JLDW00 VARCHAR(50),
    ZYFYDW VARCHAR(50),
    MZFYDW VARCHAR(50),
    K2J000 VARCHAR(50),
    Z2J000 VARCHAR(50),
    M2J000 VARCHAR(50),
    GJJ000 VARCHAR(50),
    LSJ000 VARCHAR(50),
    LBBH00 VARCHAR(50),
    YLBH00 VARCHAR(50),
    JXBH00 VARCHAR(50),
    ZBXH00 VARCHAR(50),
    PZWH00 VARCHAR(50),
    SCCJBH VARCHAR(50),
    -- holds the supplier code GHDWBH from the sheet, resolved to a number on save
    GHDWNM VARCHAR(50),
    YKSX00 VARCHAR(50),
    YKXX00 VARCHAR(50),
    CFWZ00 VARCHAR(50),
    LSCK00 VARCHAR(50),
    ZBQMC0 VARCHAR(20),
    YPTYM0 VARCHAR(50),
    QZFS00 VARCHAR(20),
    CPID00 VARCHAR(10),
    GHSID0 VARCHAR(10),
    BZGG00 VARCHAR(30)
);
COMMENT ON TABLE BM_YD0000_BUFFER IS 'Scratch rows of the drug catalogue import, one per sheet row';
CREATE INDEX ix_bm_yd0000_buffer_ykbmbh ON BM_YD0000_BUFFER (YKBMBH);
CREATE INDEX ix_bm_yd0000_buffer_ypbm00 ON BM_YD0000_BUFFER (YPBM00);

CREATE TABLE BM_YPBM00 (
    YPNM00 INTEGER     NOT NULL,
    BMMC00 VARCHAR(50) NOT NULL,
    PYSM00 VARCHAR(30),
    WBSM00 VARCHAR(30),
    PYSMSR BOOLEAN,
    WBSMSR BOOLEAN,
    CONSTRAINT pk_bm_ypbm00 PRIMARY KEY (YPNM00, BMMC00)
);
COMMENT ON TABLE BM_YPBM00 IS 'Aliases of a drug';
CREATE INDEX ix_bm_ypbm00_pysm00 ON BM_YPBM00 (PYSM00 text_pattern_ops);
CREATE INDEX ix_bm_ypbm00_wbsm00 ON BM_YPBM00 (WBSM00 text_pattern_ops);

CREATE TABLE BM_YPCYJL (
    ID0000 INTEGER     NOT NULL,
    YPNM00 INTEGER,
    PDBZ00 VARCHAR(1),
    -- the dosage screen writes the three values as the texts typed, unchecked
    ZXZ000 VARCHAR(20),
    ZXZDW0 VARCHAR(10),
    ZDZ000 VARCHAR(20),
    ZDZDW0 VARCHAR(10),
    CYJL00 VARCHAR(20),
    CONSTRAINT pk_bm_ypcyjl PRIMARY KEY (ID0000)
);
COMMENT ON TABLE BM_YPCYJL IS 'Common dosage of a drug with the age or weight range it applies to';
-- one row per drug: the screen updates the drug's row or inserts the first one
CREATE UNIQUE INDEX ux_bm_ypcyjl_ypnm00 ON BM_YPCYJL (YPNM00);

CREATE TABLE BM_YDTSSX (
    YPNM00 INTEGER     NOT NULL,
    SXBH00 VARCHAR(2)  NOT NULL,
    XH0000 VARCHAR(10),
    QSRQ00 CHAR(8),
    QSSJ00 CHAR(8),
    TZRQ00 CHAR(8),
    TZSJ00 CHAR(8),
    CONSTRAINT pk_bm_ydtssx PRIMARY KEY (YPNM00, SXBH00)
);
COMMENT ON TABLE BM_YDTSSX IS 'Special attributes held by a drug';
CREATE INDEX ix_bm_ydtssx_sxbh00 ON BM_YDTSSX (SXBH00);

-- Insurance --------------------------------------------------------------------

CREATE TABLE BM_YBLB00 (
    YBLB00 VARCHAR(1)  NOT NULL,
    YBLBMC VARCHAR(50),
    CONSTRAINT pk_bm_yblb00 PRIMARY KEY (YBLB00)
);
COMMENT ON TABLE BM_YBLB00 IS 'Insurance classes of charge items';

CREATE TABLE BM_YBFPXM (
    BH0000 VARCHAR(10) NOT NULL,
    FBBH00 INTEGER     NOT NULL,
    YBZXLB VARCHAR(10) NOT NULL,
    XMMC00 VARCHAR(50),
    CONSTRAINT pk_bm_ybfpxm PRIMARY KEY (BH0000, FBBH00, YBZXLB)
);
COMMENT ON TABLE BM_YBFPXM IS 'Insurance invoice items per patient class and insurance centre';

CREATE TABLE BM_YBSFDY (
    SFXMID INTEGER     NOT NULL,
    SFYP00 CHAR(1)     NOT NULL,
    YBZXLB VARCHAR(10) NOT NULL,
    FBBH00 INTEGER     NOT NULL,
    YBXMBH VARCHAR(20),
    YBLB00 VARCHAR(1),
    SFYBXM CHAR(1),
    YBBRLB VARCHAR(20),
    YBMZFP VARCHAR(2),
    YBZYFP VARCHAR(2),
    ZFBL00 NUMERIC(10,4),
    CONSTRAINT pk_bm_ybsfdy PRIMARY KEY (SFXMID, SFYP00, YBZXLB, FBBH00)
);
COMMENT ON TABLE BM_YBSFDY IS 'Mapping of charge items (drugs) to insurance centre items per patient class';
CREATE INDEX ix_bm_ybsfdy_ybxmbh ON BM_YBSFDY (YBZXLB, YBXMBH);

-- no key: the centre's catalogue may hold an item once per patient class
CREATE TABLE BM_YBSFXM (
    XMBH00 VARCHAR(20),
    YBZXLB VARCHAR(10),
    FBBH00 INTEGER,
    XMMC00 VARCHAR(100),
    SCCJ00 VARCHAR(100),
    YPJX00 VARCHAR(30),
    XMDW00 VARCHAR(20),
    YPGG00 VARCHAR(50),
    MZFPXM VARCHAR(10),
    YBLB00 VARCHAR(10),
    SFYBXM VARCHAR(2),
    ZFBL00 NUMERIC(10,4),
    GXXLH0 INTEGER,
    BZ0000 VARCHAR(200)
);
COMMENT ON TABLE BM_YBSFXM IS 'Current charge-item catalogue of each insurance centre';
CREATE INDEX ix_bm_ybsfxm_xmbh00 ON BM_YBSFXM (YBZXLB, XMBH00);

-- columns in the order the import fills them by position
CREATE TABLE BM_YBSFXMTEMP (
    XMBH00 VARCHAR(20),
    XMMC00 VARCHAR(100),
    SFSGXY VARCHAR(2),
    SFSTNB VARCHAR(2),
    SCCJ00 VARCHAR(100),
    YPJX00 VARCHAR(30),
    XMDW00 VARCHAR(20),
    FPXM00 VARCHAR(50),
    XMGG00 VARCHAR(30),
    YPLB00 VARCHAR(10),
    SFYBXM VARCHAR(2),
    SFFCFY VARCHAR(2),
    ZFBLMC VARCHAR(10),
    ZFBL00 NUMERIC(10,4) DEFAULT 0,
    CKDJ00 VARCHAR(30),
    SFSX00 VARCHAR(30),
    BZ0000 VARCHAR(100),
    YBZXLB VARCHAR(10)
);
COMMENT ON TABLE BM_YBSFXMTEMP IS 'Staging rows of an insurance centre''s imported item catalogue';
CREATE INDEX ix_bm_ybsfxmtemp_xmbh00 ON BM_YBSFXMTEMP (YBZXLB, XMBH00);

CREATE TABLE BM_YBZDDZ (
    ZDXH00 INTEGER     NOT NULL,
    YNZDMC VARCHAR(30),
    YBZDMC VARCHAR(50),
    GJC000 VARCHAR(50),
    XSBZ00 INTEGER,
    CONSTRAINT pk_bm_ybzddz PRIMARY KEY (ZDXH00)
);
COMMENT ON TABLE BM_YBZDDZ IS 'Field map from an insurance catalogue sheet to the staging columns';

CREATE TABLE BM_YBYLZD (
    YLID00 INTEGER      NOT NULL,
    FLID00 INTEGER,
    CC0000 INTEGER,
    PXH000 INTEGER,
    YLMC00 VARCHAR(100),
    PYSM00 VARCHAR(50),
    WBSM00 VARCHAR(50),
    PYSMSR BOOLEAN,
    WBSMSR BOOLEAN,
    BZ0000 VARCHAR(200),
    YXBZ00 CHAR(1)      DEFAULT '1',
    CONSTRAINT pk_bm_ybylzd PRIMARY KEY (YLID00)
);
COMMENT ON TABLE BM_YBYLZD IS 'Insurance pharmacology classes, a tree by parent FLID00';
CREATE INDEX ix_bm_ybylzd_flid00 ON BM_YBYLZD (FLID00);
CREATE INDEX ix_bm_ybylzd_pysm00 ON BM_YBYLZD (PYSM00 text_pattern_ops);
CREATE INDEX ix_bm_ybylzd_wbsm00 ON BM_YBYLZD (WBSM00 text_pattern_ops);

CREATE TABLE BM_YDYBYL (
    YPNM00 INTEGER NOT NULL,
    YLID00 INTEGER NOT NULL,
    CONSTRAINT pk_bm_ydybyl PRIMARY KEY (YPNM00, YLID00)
);
COMMENT ON TABLE BM_YDYBYL IS 'Insurance pharmacology classes of a drug';
CREATE INDEX ix_bm_ydybyl_ylid00 ON BM_YDYBYL (YLID00);

CREATE TABLE BM_TSBZB0 (
    BH0000 VARCHAR(20) NOT NULL,
    YBZXLB VARCHAR(10) NOT NULL,
    TSBZMC VARCHAR(100),
    CONSTRAINT pk_bm_tsbzb0 PRIMARY KEY (BH0000, YBZXLB)
);
COMMENT ON TABLE BM_TSBZB0 IS 'Special diseases per insurance centre';

CREATE TABLE BM_TSBZYL (
    ID0000 INTEGER     NOT NULL,
    BH0000 VARCHAR(20),
    YBZXLB VARCHAR(10),
    YLID00 INTEGER,
    CONSTRAINT pk_bm_tsbzyl PRIMARY KEY (ID0000)
);
COMMENT ON TABLE BM_TSBZYL IS 'Insurance pharmacology classes granted to a special disease of a centre';
CREATE INDEX ix_bm_tsbzyl_disease ON BM_TSBZYL (BH0000, YBZXLB);
CREATE INDEX ix_bm_tsbzyl_ylid00 ON BM_TSBZYL (YLID00);
