-- Outpatient prescriptions as the pharmacy system keeps them, with the review its
-- pharmacists recorded; the drug store only reads them (the prescription review
-- worksheet). The lines are YF_MZCFMX.

CREATE TABLE YF_MZCF00 (
    CFLSH0  VARCHAR(20)  NOT NULL,  -- prescription serial
    GHH000  VARCHAR(20),            -- registration number of the visit
    JZRQ00  CHAR(8),                -- visit date "YYYYMMDD"
    SRRQ00  CHAR(8),                -- prescription date "YYYYMMDD"
    XB0000  VARCHAR(4),             -- patient's sex
    NL0000  VARCHAR(10),            -- patient's age as written
    ZDMC00  VARCHAR(100),           -- diagnosis
    YSGZH0  INTEGER,                -- prescribing doctor (BM_YGBM00)
    SSKS00  INTEGER,                -- department of the doctor (BM_BMBM00)
    YFBMBH  INTEGER,                -- dispensing pharmacy (BM_BMBM00)
    CFZJE0  NUMERIC(14,2),          -- prescription amount
    SHDPYS  VARCHAR(50),            -- pharmacist who reviewed and dispensed
    HDFYYS  VARCHAR(50),            -- pharmacist who checked and handed out
    SFHL00  NUMERIC(1,0) DEFAULT 1 CHECK (SFHL00 IN (0, 1)), -- 1 reasonable, 0 not
    CZWTDM  VARCHAR(50),            -- problem codes of an unreasonable prescription
    CONSTRAINT pk_yf_mzcf00 PRIMARY KEY (CFLSH0)
);
COMMENT ON TABLE YF_MZCF00 IS 'outpatient prescriptions (pharmacy system)';
CREATE INDEX ix_yf_mzcf00_jzrq00 ON YF_MZCF00 (JZRQ00, CFLSH0);
