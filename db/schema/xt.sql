-- System tables: connections, sessions, logs, parameters, modules, rights,
-- per-user settings and document number counters.

CREATE TABLE XT_DBMS00 (
    DBBB00  VARCHAR(30) DEFAULT '05.00.151216',  -- database version "major.minor.build" (first row)
    SJKYH0  VARCHAR(50),            -- database account name, compared upper-cased
    SYZT00  CHAR(1),                -- "1" the account in use
    SJKKL0  VARCHAR(200),           -- account password, current credential form
    SJKMM0  VARCHAR(200)            -- account password, old scrambled form
);
COMMENT ON TABLE XT_DBMS00 IS 'database version and the encoded credentials of the database accounts';

CREATE TABLE XT_ERROR0 (
    E_ID00  BIGINT NOT NULL DEFAULT nextval('SQ_XT_ERROR0_E_ID00'::text),
    E_YGBH  INTEGER,                -- employee of the session
    E_NAME  VARCHAR(50),            -- employee name
    E_JSJ0  VARCHAR(100),           -- computer name
    E_XTDM  VARCHAR(10),            -- system code
    E_MSG0  TEXT,                   -- user's note and error details
    PRIMARY KEY (E_ID00)
);
COMMENT ON TABLE XT_ERROR0 IS 'errors stored from the error dialog with the user''s note';

CREATE TABLE XT_GYBBCS (
    BBDH00  VARCHAR(20) NOT NULL,   -- report code
    BBCS10  VARCHAR(50),            -- parameter 10: the store
    BBCS20  VARCHAR(50),            -- parameter 20: tender filter
    KSRQ00  CHAR(8),
    KSSJ00  CHAR(8),
    JSRQ00  CHAR(8),
    JSSJ00  CHAR(8),
    PRIMARY KEY (BBDH00)
);
COMMENT ON TABLE XT_GYBBCS IS 'shared report parameters, one row per report code, rewritten at each refresh';

CREATE TABLE XT_ICD900 (
    ICD900  VARCHAR(20) NOT NULL,   -- diagnosis code
    JBMC00  VARCHAR(200),           -- disease name
    PRIMARY KEY (ICD900)
);
COMMENT ON TABLE XT_ICD900 IS 'diagnosis dictionary';

CREATE TABLE XT_SQIPDZ (
    JQBH00  INTEGER NOT NULL,       -- workstation number
    IP0000  VARCHAR(40),            -- registered address
    ZT0000  CHAR(1),                -- "1" in use, "0" free
    PRIMARY KEY (JQBH00)
);
CREATE INDEX XT_SQIPDZ_IP0000 ON XT_SQIPDZ (IP0000);
COMMENT ON TABLE XT_SQIPDZ IS 'registered workstations and whether they are in use';

-- Several hospitals and systems may hold a row of the same name: no key on NAME00.
CREATE TABLE XT_XTCS00 (
    NAME00  VARCHAR(50),            -- parameter name
    VALUE0  VARCHAR(500),           -- parameter value
    YYID00  VARCHAR(10),            -- hospital; "0" every hospital
    SYXT00  VARCHAR(100)            -- "999" all systems, or a comma list of system codes
);
CREATE INDEX XT_XTCS00_NAME00 ON XT_XTCS00 (NAME00);
COMMENT ON TABLE XT_XTCS00 IS 'system parameters per hospital and system';

CREATE TABLE XT_XTCZRZ (
    CZID00  BIGINT NOT NULL DEFAULT nextval('SQ_XT_XTCZRZ_ID0000'::text),
    CZTABLE VARCHAR(30),            -- table concerned
    CZLX00  INTEGER,                -- kind of operation
    CZRYBM  INTEGER,                -- employee
    CZNR00  TEXT,                   -- text of the operation
    DATAID  BIGINT,                 -- key of the row concerned
    PRIMARY KEY (CZID00)
);
COMMENT ON TABLE XT_XTCZRZ IS 'operation log';

CREATE TABLE XT_XTLJ00 (
    IP0000  VARCHAR(40),            -- workstation address
    XTDM00  VARCHAR(10),            -- system code
    PROGRAM VARCHAR(200),           -- session program name "+" caller caption
    SID000  VARCHAR(30),            -- database session id
    serial  VARCHAR(30),            -- database session serial
    LJRQ00  CHAR(8),
    LJSJ00  CHAR(8),
    BZ0000  VARCHAR(200)            -- account "@" login name ":"
);
CREATE INDEX XT_XTLJ00_SID000 ON XT_XTLJ00 (SID000, serial);
COMMENT ON TABLE XT_XTLJ00 IS 'connection log, one row per database connection';

CREATE TABLE XT_XTMK00 (
    XTDM00  VARCHAR(10) NOT NULL,   -- system code; "+" public modules, "0" integrated reports
    MKDM00  VARCHAR(50) NOT NULL,   -- module code
    MKNBMC  VARCHAR(100),           -- internal name: action name, "REPORT" for templates
    MKWBMC  VARCHAR(100),           -- caption
    BZ0000  VARCHAR(10),            -- module flag; "0" switched off
    PRIMARY KEY (XTDM00, MKDM00)
);
COMMENT ON TABLE XT_XTMK00 IS 'modules of each system';

CREATE TABLE XT_XTRZ00 (
    LSH000  BIGINT NOT NULL DEFAULT nextval('SQ_XT_XTRZ00_LSH000'::text),
    YGBH00  INTEGER,                -- employee
    DLJSJ0  VARCHAR(100),           -- computer name
    XTDM00  VARCHAR(10),            -- system code
    JCID00  VARCHAR(30),            -- database audit session id
    BZ0000  VARCHAR(200),           -- the connection-log row of the session
    DLKS00  INTEGER,                -- department logged into
    TCRQ00  CHAR(8),                -- logout date
    TCSJ00  CHAR(8),                -- logout time
    PRIMARY KEY (LSH000)
);
COMMENT ON TABLE XT_XTRZ00 IS 'session log, one row per login; its serial identifies the session to posting';

CREATE TABLE XT_XTZB00 (
    ZBDM00  VARCHAR(20) NOT NULL,   -- user group code
    ZBJB00  VARCHAR(10),            -- group level
    PRIMARY KEY (ZBDM00)
);
COMMENT ON TABLE XT_XTZB00 IS 'user groups';

CREATE TABLE XT_YHCS00 (
    YGBH00  INTEGER NOT NULL,       -- employee
    NAME00  VARCHAR(50) NOT NULL,   -- option key
    VALUE0  VARCHAR(200),
    BZ0000  VARCHAR(200),           -- fixed remark of the key
    PRIMARY KEY (YGBH00, NAME00)
);
COMMENT ON TABLE XT_YHCS00 IS 'per-user options';

CREATE TABLE XT_YHXXRZ (
    ID0000  BIGINT NOT NULL DEFAULT nextval('SQ_XT_YHXXRZ_ID0000'::text),
    XH0000  BIGINT,                 -- message serial read
    XTDM00  VARCHAR(10),            -- system code of the message
    JSKSBH  INTEGER,                -- reader's department
    JSYGBH  INTEGER,                -- reader
    JSRQ00  CHAR(8),
    JSSJ00  CHAR(8),
    PRIMARY KEY (ID0000)
);
CREATE INDEX XT_YHXXRZ_JSYGBH ON XT_YHXXRZ (JSYGBH, XH0000);
COMMENT ON TABLE XT_YHXXRZ IS 'system messages read, one row per reader and message';

-- Messages and notices published by the hospital's systems; the program reads them
-- through VW_BM_SYSTEMMESSAGE and VW_HT_XTTSXX. XXNR01 holds the formatted content as HTML.
CREATE TABLE XT_XTXX00 (
    XH0000  BIGINT NOT NULL,        -- message serial
    XTDM00  VARCHAR(2) NOT NULL,    -- system code; "-1" every system
    XXXZ00  VARCHAR(1) NOT NULL DEFAULT '0' CHECK (XXXZ00 IN ('0', '1')), -- "0" message, "1" notice
    TITLE0  VARCHAR(200),
    XXNR00  VARCHAR(4000),
    XXNR01  TEXT,
    FOOTER  VARCHAR(200),
    CZYKS0  INTEGER,                -- publishing department
    CZYBH0  INTEGER,                -- publishing employee
    CZRQ00  CHAR(8),                -- publishing date YYYYMMDD
    YXQ000  CHAR(8) NOT NULL,       -- valid until YYYYMMDD
    JSKSBH  VARCHAR(1000),          -- receiving departments, comma list; empty = every department
    PRIMARY KEY (XH0000)
);
COMMENT ON TABLE XT_XTXX00 IS 'system messages and notices published to the users of the hospital systems';

CREATE TABLE XT_YYXT00 (
    XTDM00  VARCHAR(10) NOT NULL,   -- system code
    BMXZ00  VARCHAR(20),            -- department kinds that may log in
    DLFS00  CHAR(1),                -- login mode
    MMXSF0  VARCHAR(10),            -- "1" the new password hash is in use
    XTBB00  VARCHAR(30),            -- program version recorded for the system
    BBXH00  VARCHAR(30),            -- version serial
    PRIMARY KEY (XTDM00)
);
COMMENT ON TABLE XT_YYXT00 IS 'systems of the hospital information system with their login mode and version';

CREATE TABLE XT_YYXX00 (
    YYID00  VARCHAR(10) NOT NULL,   -- hospital (branch) id
    YYJC00  VARCHAR(50),            -- short name
    YYQC00  VARCHAR(100),           -- full name
    FLAG00  CHAR(1),                -- "1" current hospital, "0" other branch
    PRIMARY KEY (YYID00)
);
COMMENT ON TABLE XT_YYXX00 IS 'hospitals and branches';

CREATE TABLE XT_ZBQX00 (
    XTDM00  VARCHAR(10) NOT NULL,
    ZBDM00  VARCHAR(20) NOT NULL,
    MKDM00  VARCHAR(50) NOT NULL,
    PRIMARY KEY (XTDM00, ZBDM00, MKDM00)
);
COMMENT ON TABLE XT_ZBQX00 IS 'modules granted to user groups';

CREATE TABLE XT_ZDYLXS (
    YGBH00  INTEGER NOT NULL,       -- employee; 0 default layout
    BMBH00  INTEGER NOT NULL,       -- department; 0 default layout
    DLXTMC  VARCHAR(50) NOT NULL,   -- system name
    CTMC00  VARCHAR(100) NOT NULL,  -- form name
    DBGRIN  VARCHAR(100) NOT NULL,  -- grid name
    LS0000  INTEGER NOT NULL,       -- column position from 0
    SFXS00  CHAR(1),                -- "Y" visible, "N" hidden
    FLDNME  VARCHAR(100),           -- field name
    CPTNNE  VARCHAR(200),           -- title caption
    WIDTH00 INTEGER,                -- width in pixels
    BTBJYS  VARCHAR(20),            -- title colour, decimal
    WGBJYS  VARCHAR(20),            -- cell colour, decimal
    PRIMARY KEY (YGBH00, BMBH00, DLXTMC, CTMC00, DBGRIN, LS0000)
);
COMMENT ON TABLE XT_ZDYLXS IS 'saved grid column layouts per user and department';

CREATE TABLE XT_DJBHJS (
    DJBHJM  VARCHAR(20) NOT NULL,   -- numbering key ("YKRKDH", "YKYPQLDH", ...)
    JSQJ00  CHAR(6) NOT NULL,       -- period "YYYYMM"
    DQXH00  INTEGER NOT NULL DEFAULT 0,  -- last serial drawn in the period
    PRIMARY KEY (DJBHJM, JSQJ00)
);
COMMENT ON TABLE XT_DJBHJS IS 'document number counters: one row per numbering key and month, locked by the drawing transaction';

-- Rights of employees, kept by the hospital's administration system for every system.
CREATE TABLE XT_YHZB00 (
    YGBH00  INTEGER NOT NULL,       -- employee
    ZBDM00  VARCHAR(20) NOT NULL,   -- user group (XT_XTZB00)
    PRIMARY KEY (YGBH00, ZBDM00)
);
CREATE INDEX XT_YHZB00_ZBDM00 ON XT_YHZB00 (ZBDM00);
COMMENT ON TABLE XT_YHZB00 IS 'user groups of each employee';

CREATE TABLE XT_YHBMQX (
    XTDM00  VARCHAR(10) NOT NULL,   -- system code
    YGBH00  INTEGER NOT NULL,       -- employee
    BMBH00  INTEGER NOT NULL,       -- department the employee may work in
    PLXH00  INTEGER,                -- order of the employee's departments at login
    PRIMARY KEY (XTDM00, YGBH00, BMBH00)
);
CREATE INDEX XT_YHBMQX_YGBH00 ON XT_YHBMQX (YGBH00);
COMMENT ON TABLE XT_YHBMQX IS 'departments each employee may work in, per system';

-- One row per save or delete of an entry screen, written by its own transaction just before
-- the COMMIT under a value only that workstation knows: a COMMIT whose answer was lost is
-- settled by whether its row is there, which a server put back to an older copy of its
-- data cannot get wrong. The saves clear rows older than a week.
CREATE TABLE XT_BCBJ00 (
    BJ0000  CHAR(32) NOT NULL,      -- the mark: 16 random bytes in hex, drawn by the workstation
    BJLB00  VARCHAR(40) NOT NULL,   -- the family of documents (the entry screen's class)
    DJH000  VARCHAR(30),            -- the document number saved or deleted
    BJSJ00  TIMESTAMP NOT NULL DEFAULT LOCALTIMESTAMP,  -- when
    PRIMARY KEY (BJ0000)
);
CREATE INDEX XT_BCBJ00_BJSJ00 ON XT_BCBJ00 (BJSJ00);
COMMENT ON TABLE XT_BCBJ00 IS 'marks of the entry screens'' saves and deletes, for settling a commit whose answer was lost';
