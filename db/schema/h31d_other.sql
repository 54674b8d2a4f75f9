-- What the hospital's pharmacy system records of the drugs it dispensed, outpatient
-- and inpatient, as the store's usage statistics read it (through VW_YK_YPSYQKTJ).

CREATE TABLE YF_YPFYMX (
    YPNM00  INTEGER,                -- drug
    DQBQ00  INTEGER,                -- ward or department
    YSGZH0  INTEGER,                -- prescribing doctor (employee number)
    YPZSL0  NUMERIC(14,3),          -- quantity dispensed
    LSDJ00  NUMERIC(14,4),          -- retail price
    MZZYBZ  INTEGER,                -- 1 outpatient, 2 inpatient
    FYRQ00  CHAR(8),                -- dispensing date
    ZYID00  BIGINT                  -- inpatient stay
);
CREATE INDEX YF_YPFYMX_FYRQ00 ON YF_YPFYMX (FYRQ00);
COMMENT ON TABLE YF_YPFYMX IS 'dispensed drug lines (pharmacy system)';
