-- Inpatient tables: owned by the inpatient system, read by the drug store.

CREATE TABLE ZY_BRXXB0 (
    ZYID00  BIGINT NOT NULL,        -- inpatient stay
    BRID00  BIGINT,                 -- patient id
    ZYH000  VARCHAR(20),            -- inpatient number
    XM0000  VARCHAR(50),            -- patient name
    RYCWH0  VARCHAR(20),            -- bed number
    RYRQ00  CHAR(8),                -- admission date
    RYSJ00  CHAR(8),                -- admission time
    YBZXLB  VARCHAR(10),            -- insurance category
    ZYZT00  CHAR(1), FBBH00 INTEGER, -- state ("0" outpatient, "1" in, "2" other, "3" discharged), fee type
    PRIMARY KEY (ZYID00)
);
CREATE INDEX ZY_BRXXB0_BRID00 ON ZY_BRXXB0 (BRID00);
CREATE INDEX ZY_BRXXB0_ZYH000 ON ZY_BRXXB0 (ZYH000);
COMMENT ON TABLE ZY_BRXXB0 IS 'inpatient stays';
