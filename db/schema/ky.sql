-- Clinical-trial (research) store: trial drugs, observed diseases, medication numbers.

CREATE TABLE KY_SYYP00 (
    YPID00 INTEGER      NOT NULL,
    XMID00 INTEGER,
    YPBM00 VARCHAR(20),
    YPMC00 VARCHAR(100),
    YPDW00 VARCHAR(20),
    YPLX00 VARCHAR(1),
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
