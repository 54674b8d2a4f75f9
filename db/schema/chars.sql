-- Pinyin and wubi initials of single Han characters, read by the pinyin and
-- wubi code services.  The rows are generated at schema build time by
-- db/chars/build-chartable and loaded with \copy; none are typed by hand.
CREATE TABLE XT_HZPYWB (
    HZ0000 VARCHAR(1) PRIMARY KEY,
    PY0000 CHAR(1),
    WB0000 CHAR(1)
);

COMMENT ON TABLE XT_HZPYWB IS 'Han character initials for pinyin and wubi codes';

-- Phrases whose pinyin initials differ from what their characters alone give
-- (人参 RS, not RC).  Generated at schema build time by
-- db/chars/build-phrasetable from Debian's phrase database; none typed by hand.
CREATE TABLE XT_HZPYCZ (
    CZ0000 VARCHAR(8) PRIMARY KEY,
    PY0000 VARCHAR(8) NOT NULL
);

COMMENT ON TABLE XT_HZPYCZ IS 'Phrase pinyin initials where the reading follows the word';
-- A phrase can start only where its first two characters stand.
CREATE INDEX ix_xt_hzpycz_qz ON XT_HZPYCZ (pg_catalog.substr(CZ0000, 1, 2));

-- Words of drug and herb names whose reading a general phrase list does not
-- know (参 is the herb shen in 参麦, 重 reads chong in 重酒石酸).  They come
-- ahead of XT_HZPYCZ: where one stands, no general phrase reaching into it is
-- taken.  A single character is its reading in drug names (纤 X), taken where
-- no phrase covers it, ahead of XT_HZPYWB.  Kept by hand in db/seed.
CREATE TABLE XT_YPPYCZ (
    CZ0000 VARCHAR(8) PRIMARY KEY,
    PY0000 VARCHAR(8) NOT NULL
);

COMMENT ON TABLE XT_YPPYCZ IS 'Drug and herb words with their pinyin initials, ahead of the general phrases; single characters as drug names read them';
-- A word is probed only where its first two characters stand, as a phrase is:
-- without it every name's drawing reads the whole table at each position.
CREATE INDEX ix_xt_yppycz_qz ON XT_YPPYCZ (pg_catalog.substr(CZ0000, 1, 2));

-- The words and characters changed in the word tables above by a transaction
-- still open, whose names' drawn initials are drawn again when it commits
-- (db/services/pinyin.sql).  Empty outside such a transaction.  LX0000: 'Z' a
-- word or character in CZ0000, 'Q' every name, 'M' the one row per transaction
-- whose deferred trigger does the drawing.
CREATE TABLE XT_PYSMCX (
    LX0000 CHAR(1) NOT NULL,
    CZ0000 VARCHAR(8)
);

COMMENT ON TABLE XT_PYSMCX IS 'Words changed in the pinyin tables, drawn again at commit';
