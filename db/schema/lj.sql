-- Self-defined (clinical-pathway) drug classes and their members.

CREATE TABLE LJ_YPFL00 (
    FLID00 INTEGER      NOT NULL,
    FQID00 INTEGER,
    CC0000 INTEGER,
    PXH000 INTEGER,
    BH0000 VARCHAR(20),
    FLMC00 VARCHAR(100),
    PYSM00 VARCHAR(50),
    WBSM00 VARCHAR(50),
    PYSMSR BOOLEAN,
    WBSMSR BOOLEAN,
    SFYP00 CHAR(1),
    CONSTRAINT pk_lj_ypfl00 PRIMARY KEY (FLID00)
);
COMMENT ON TABLE LJ_YPFL00 IS 'Self-defined classes, a tree by parent FQID00; SFYP00 "Y" drug classes';
CREATE INDEX ix_lj_ypfl00_fqid00 ON LJ_YPFL00 (FQID00);
CREATE INDEX ix_lj_ypfl00_pysm00 ON LJ_YPFL00 (PYSM00 text_pattern_ops);
CREATE INDEX ix_lj_ypfl00_wbsm00 ON LJ_YPFL00 (WBSM00 text_pattern_ops);

CREATE TABLE LJ_YPFLMX (
    FLID00 INTEGER      NOT NULL,
    YPNM00 INTEGER      NOT NULL,
    -- the drug name when kept by variety, a single blank when kept by drug
    YPPZBH VARCHAR(100) NOT NULL,
    WHLB00 VARCHAR(1),
    CONSTRAINT pk_lj_ypflmx PRIMARY KEY (FLID00, YPNM00, YPPZBH)
);
COMMENT ON TABLE LJ_YPFLMX IS 'Members of a self-defined class, by drug or by variety';
CREATE INDEX ix_lj_ypflmx_ypnm00 ON LJ_YPFLMX (YPNM00);
CREATE INDEX ix_lj_ypflmx_yppzbh ON LJ_YPFLMX (YPPZBH, WHLB00);
