-- IC cards: card types, accepted hospitals, issued cards, insured patient kinds.

CREATE TABLE IC_KLDM00 (
    KLDH00 VARCHAR(20) NOT NULL,
    KLLB00 VARCHAR(1),
    KHQZBH VARCHAR(20),
    SYBZ00 VARCHAR(10),
    CONSTRAINT pk_ic_kldm00 PRIMARY KEY (KLDH00)
);
COMMENT ON TABLE IC_KLDM00 IS 'Card types the readers accept; SYBZ00 "0" not in use';

CREATE TABLE IC_YYID00 (
    YYID00 VARCHAR(10) NOT NULL,
    CONSTRAINT pk_ic_yyid00 PRIMARY KEY (YYID00)
);
COMMENT ON TABLE IC_YYID00 IS 'Hospitals whose cards are accepted here';

CREATE TABLE IC_YHXX00 (
    ICKH00 VARCHAR(40) NOT NULL,
    ICKNBH VARCHAR(40),
    YGBH00 INTEGER,
    BRID00 BIGINT,
    KMH000 VARCHAR(40),
    ICKMM0 VARCHAR(64),
    -- ZT0000: VARCHAR(1) code, as the card issuing side writes it and every reader compares it with '1'
    ZT0000 VARCHAR(1),
    CONSTRAINT pk_ic_yhxx00 PRIMARY KEY (ICKH00)
);
COMMENT ON TABLE IC_YHXX00 IS 'Issued IC cards of employees and patients with their state';
CREATE INDEX ix_ic_yhxx00_icknbh ON IC_YHXX00 (ICKNBH);
CREATE INDEX ix_ic_yhxx00_ygbh00 ON IC_YHXX00 (YGBH00);
CREATE INDEX ix_ic_yhxx00_brid00 ON IC_YHXX00 (BRID00);

CREATE TABLE IC_YBBRLB (
    YBLB00 VARCHAR(10) NOT NULL,
    FBBH00 INTEGER     NOT NULL,
    YBZXLB VARCHAR(10),
    YBMC00 VARCHAR(50),
    SFJSDW VARCHAR(10),
    CONSTRAINT pk_ic_ybbrlb PRIMARY KEY (YBLB00, FBBH00)
);
COMMENT ON TABLE IC_YBBRLB IS 'Insured patient kinds per patient class; rows with YBLB00 = YBZXLB are the centres';
CREATE INDEX ix_ic_ybbrlb_ybzxlb ON IC_YBBRLB (YBZXLB);
