-- Pinyin and wubi initials of single Han characters, read by the pinyin and
-- wubi code services.  The rows are generated at schema build time by
-- db/chars/build-chartable and loaded with \copy; none are typed by hand.
CREATE TABLE XT_HZPYWB (
    HZ0000 VARCHAR(1) PRIMARY KEY,
    PY0000 CHAR(1),
    WB0000 CHAR(1)
);

COMMENT ON TABLE XT_HZPYWB IS 'Han character initials for pinyin and wubi codes';
