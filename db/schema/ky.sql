-- Clinical-trial (research) store: projects, trial drugs, observed diseases,
-- medication numbers.  A research store is an ordinary drug store; these
-- tables only say which project, disease kind and numbered package a receipt
-- or requisition line belongs to.

CREATE TABLE KY_XMBM00 (
    XMID00 INTEGER      NOT NULL,
    XMBH00 VARCHAR(30),             -- project code
    XMMC00 VARCHAR(200),            -- project name
    PJH000 VARCHAR(50),             -- approval number
    YWLB00 VARCHAR(50),             -- drug category of the trial
    LCQB00 VARCHAR(20),             -- clinical phase
    SBDWMC VARCHAR(100),            -- sponsor
    CRDWMC VARCHAR(100),            -- undertaking department
    SJKSRQ CHAR(8),                 -- trial start date
    SJJSRQ CHAR(8),                 -- trial end date
    PYSM00 VARCHAR(30),             -- pinyin initials of the name
    WBSM00 VARCHAR(30),             -- wubi initials of the name
    PYSMSR BOOLEAN,
    WBSMSR BOOLEAN,
    CONSTRAINT pk_ky_xmbm00 PRIMARY KEY (XMID00)
);
COMMENT ON TABLE KY_XMBM00 IS 'Clinical-trial projects';

CREATE TABLE KY_SYYP00 (
    YPID00 INTEGER      NOT NULL,
    XMID00 INTEGER,
    YPBM00 VARCHAR(20),
    YPMC00 VARCHAR(100),
    YPDW00 VARCHAR(20),
    YPLX00 VARCHAR(1),              -- "0": a medication number is required on entry
    YPNM00 INTEGER,                 -- catalogue drug the trial drug is stocked as
    PH0000 VARCHAR(50),             -- batch number given by the sponsor
    SXRQ00 CHAR(8),                 -- expiry date
    CCTJ00 VARCHAR(100),            -- storage condition
    BZFL00 VARCHAR(20),             -- package class
    MCKYSX VARCHAR(20),             -- use limit per dispensing, as the protocol states it
    LJKYSX VARCHAR(20),             -- cumulative use limit, as the protocol states it
    CONSTRAINT pk_ky_syyp00 PRIMARY KEY (YPID00)
);
COMMENT ON TABLE KY_SYYP00 IS 'Trial drugs of a research project';
CREATE INDEX ix_ky_syyp00_xmid00 ON KY_SYYP00 (XMID00);

CREATE TABLE KY_GCBZBM (
    GCBZID INTEGER     NOT NULL,
    XMID00 INTEGER,
    YPID00 INTEGER,
    ICD100 VARCHAR(20),
    CONSTRAINT pk_ky_gcbzbm PRIMARY KEY (GCBZID)
);
COMMENT ON TABLE KY_GCBZBM IS 'Observed disease kinds of a research project, each tied to a trial drug';
CREATE INDEX ix_ky_gcbzbm_xmid00 ON KY_GCBZBM (XMID00);
CREATE INDEX ix_ky_gcbzbm_ypid00 ON KY_GCBZBM (YPID00);

-- Further trial drugs of a disease kind besides its own (a placebo or a
-- comparator given under the same disease kind).
CREATE TABLE KY_GCBZHB (
    GCBZID INTEGER     NOT NULL,
    YPID00 INTEGER     NOT NULL,
    CONSTRAINT pk_ky_gcbzhb PRIMARY KEY (GCBZID, YPID00)
);
COMMENT ON TABLE KY_GCBZHB IS 'Further trial drugs given under an observed disease kind';

CREATE TABLE KY_YYBH00 (
    BHID00 INTEGER     NOT NULL,
    XMID00 INTEGER,
    GCBZID INTEGER,
    QZ0000 VARCHAR(20),
    BH0000 VARCHAR(30),
    HZ0000 VARCHAR(20),
    CONSTRAINT pk_ky_yybh00 PRIMARY KEY (BHID00)
);
COMMENT ON TABLE KY_YYBH00 IS 'Medication numbers (numbered packages) of a project and disease kind';
CREATE INDEX ix_ky_yybh00_project ON KY_YYBH00 (XMID00, GCBZID);
-- the entry screens find a typed number by project, disease kind and trimmed number
CREATE INDEX ix_ky_yybh00_number ON KY_YYBH00 (XMID00, GCBZID, (trim(BH0000)));
