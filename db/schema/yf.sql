-- Pharmacy tables: owned by the pharmacy system and read by the drug store,
-- except the pharmacy stock limits and the return check rows.

CREATE TABLE YF_MZCFMX (
    CFLSH0  VARCHAR(20),            -- prescription serial
    YPMC00  VARCHAR(50),            -- the drug's name as the doctor wrote it
    YFYL00  VARCHAR(100),           -- usage and dosage
    YPNM00  INTEGER                 -- drug
);
CREATE INDEX YF_MZCFMX_CFLSH0 ON YF_MZCFMX (CFLSH0);
CREATE INDEX YF_MZCFMX_YPNM00 ON YF_MZCFMX (YPNM00);
COMMENT ON TABLE YF_MZCFMX IS 'outpatient prescription lines';

CREATE TABLE YF_PCKCMX (
    KCLSH0  VARCHAR(20) NOT NULL,   -- batch serial (numeric text)
    YFBMBH  INTEGER,                -- pharmacy
    YPNM00  INTEGER,                -- drug
    SCPH00  VARCHAR(50),            -- production batch number
    YPSXRQ  CHAR(8),                -- expiry date
    GJDJ00  NUMERIC(14,4),          -- purchase price per stock unit
    LSDJ00  NUMERIC(14,4),          -- retail price per stock unit
    SJKCSL  NUMERIC(14,3),          -- batch stock in base units
    PRIMARY KEY (KCLSH0)
);
CREATE INDEX YF_PCKCMX_YFBMBH_YPNM00 ON YF_PCKCMX (YFBMBH, YPNM00);
COMMENT ON TABLE YF_PCKCMX IS 'pharmacy stock per batch';

CREATE TABLE YF_TJLXB0 (
    LXBH00  VARCHAR(10) NOT NULL,   -- statistic type code
    LXMC00  VARCHAR(50),            -- statistic type name
    YFBMBH  INTEGER NOT NULL,       -- pharmacy
    PRIMARY KEY (YFBMBH, LXBH00)
);
COMMENT ON TABLE YF_TJLXB0 IS 'pharmacy statistic types per pharmacy';

CREATE TABLE YF_YPCKD0 (
    BZ0000  VARCHAR(200),           -- number of the store return note it belongs to
    CKZT00  CHAR(1)                 -- "1" confirmed by the pharmacy
);
CREATE INDEX YF_YPCKD0_BZ0000 ON YF_YPCKD0 (BZ0000);
COMMENT ON TABLE YF_YPCKD0 IS 'pharmacy outgoing documents';

-- Each session must see only its own rows, kept across commits: a session
-- shadows this table with a temporary table of the same shape
-- (CREATE TEMP TABLE ... (LIKE public.YF_YPCKMX_TEMP)), which is searched first.
CREATE TABLE YF_YPCKMX_TEMP (
    YPNM00  INTEGER,                -- drug
    LSDJ00  NUMERIC(14,4),          -- retail price of the returned line
    CKSL00  NUMERIC(14,3),          -- returned quantity in the line unit
    ZHL000  NUMERIC(14,4),          -- base units per line unit
    SCPH00  VARCHAR(50),            -- batch number
    GJDJ00  NUMERIC(14,4)           -- purchase price of the line
);
COMMENT ON TABLE YF_YPCKMX_TEMP IS 'returned quantities of a return-to-store note, checked against pharmacy stock';

CREATE TABLE YF_YPKCXX (
    YFBMBH  INTEGER NOT NULL,       -- pharmacy
    YPNM00  INTEGER NOT NULL,       -- drug
    KCDW00  VARCHAR(10),            -- unit
    SJKCSL  NUMERIC(14,3) DEFAULT 0,  -- actual stock in base units
    YKKCSL  NUMERIC(14,3),          -- reserved stock in base units
    LSDJ00  NUMERIC(14,4),          -- pharmacy retail price
    KCSX00  NUMERIC(14,3),          -- upper limit
    KCXX00  NUMERIC(14,3),          -- lower limit
    YFKCSX  NUMERIC(14,3),          -- upper limit set from the store
    YFKCXX  NUMERIC(14,3),          -- lower limit set from the store
    PDXH00  VARCHAR(10),            -- stock-take order
    ZTBZ00  CHAR(1) DEFAULT '0',    -- "0" active, "1" stopped
    LXBH00  VARCHAR(10),            -- the pharmacy's statistic type of the drug (YF_TJLXB0)
    PRIMARY KEY (YFBMBH, YPNM00)
);
CREATE INDEX YF_YPKCXX_YPNM00 ON YF_YPKCXX (YPNM00);
COMMENT ON TABLE YF_YPKCXX IS 'pharmacy stock per pharmacy and drug';

CREATE TABLE YF_YPMXZ0 (
    YFBMBH  INTEGER,                -- pharmacy
    YPNM00  INTEGER,                -- drug
    JZRQ00  CHAR(8),                -- posting date
    JZXZ00  CHAR(1),                -- direction; "C" issue
    RCLXBH  VARCHAR(10),            -- pharmacy issue type
    ZHL000  NUMERIC(14,4),          -- base units per line unit
    FCSL00  NUMERIC(14,3),          -- quantity out
    FCDJ00  NUMERIC(14,4),          -- retail price per line unit
    FCJE00  NUMERIC(14,2),          -- retail amount
    GJDJ00  NUMERIC(14,4),          -- purchase price per line unit
    GJFCJE  NUMERIC(14,2)           -- purchase amount
);
CREATE INDEX YF_YPMXZ0_YFBMBH_JZRQ00 ON YF_YPMXZ0 (YFBMBH, JZRQ00);
-- A drug's rows, and those of a period whatever its history (the sales report sums
-- its first drugs from them while the rest are summed over the whole period).
CREATE INDEX YF_YPMXZ0_YPNM00_JZRQ00 ON YF_YPMXZ0 (YPNM00, JZRQ00);
COMMENT ON TABLE YF_YPMXZ0 IS 'pharmacy stock ledger';
