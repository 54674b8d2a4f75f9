-- Drug store tables: purchasing, receipts, issues, stock, ledger, stock-takes,
-- price changes, carry-forward reports and insurance catalogue approvals.
--
-- Types kept the same for a column wherever it appears, so that values copied
-- from one table to the next always fit: document numbers VARCHAR(16), line
-- and batch keys BIGINT, prices NUMERIC(14,4), amounts NUMERIC(14,2),
-- quantities NUMERIC(14,3), unit factors ZHL000 NUMERIC(14,4), discount rates
-- KL0000 NUMERIC(10,4). Keys drawn from a sequence default to it (resolved
-- when a row is inserted, so this file loads before or after the sequences).

-- Purchase plans ------------------------------------------------------------

CREATE TABLE YK_YPCGJH (
    CGJHDH  VARCHAR(16) NOT NULL,   -- plan number (key "YKYPCGJHDH")
    YKBMBH  INTEGER,                -- store
    CZYBH0  INTEGER,                -- employee who made the plan
    GHDWNM  INTEGER,                -- supplier of the whole plan; 0 none
    JHBZRQ  CHAR(8),
    JHBZSJ  CHAR(8),
    SFQR00  CHAR(1) DEFAULT 'N',    -- "N" entered, "M" confirmed, "Y" audited; master plans "3","4","5"
    CGQRR0  INTEGER,                -- confirming employee
    CGQRRQ  CHAR(8),
    CGQRSJ  CHAR(8),
    QRRBH0  INTEGER,                -- auditing employee
    QRRQ00  CHAR(8),
    QRSJ00  CHAR(8),
    -- bigint: written from SQ_YK_YPCGD0_CGDBH0 by the confirmation and the audit
    CGDBH0  BIGINT,                 -- purchase order made from the plan
    BZ0000  VARCHAR(200),           -- last change: employee and time
    PRIMARY KEY (CGJHDH)
);
CREATE INDEX YK_YPCGJH_YKBMBH_SFQR00 ON YK_YPCGJH (YKBMBH, SFQR00);
CREATE INDEX YK_YPCGJH_CGDBH0 ON YK_YPCGJH (CGDBH0);
COMMENT ON TABLE YK_YPCGJH IS 'purchase plan heads';

CREATE TABLE YK_CGJHMX (
    CGMXXH  BIGINT NOT NULL DEFAULT nextval('SQ_YK_CGJHMX_CGMXXH'::text),
    CGJHDH  VARCHAR(16) NOT NULL,   -- plan number
    YPNM00  INTEGER,
    YPMC00  VARCHAR(100),
    YPGG00  VARCHAR(50),
    CGDW00  VARCHAR(10),            -- line unit (stock unit)
    ZHL000  NUMERIC(14,4),          -- base units per line unit
    JHCGSL  NUMERIC(14,3),          -- planned quantity
    GJDJ00  NUMERIC(14,4),          -- purchase price per line unit
    LSDJ00  NUMERIC(14,4),          -- retail price per line unit
    SCCJBH  VARCHAR(20),
    SCCJZW  VARCHAR(100),
    GMP000  CHAR(1),                -- "Y" GMP drug
    CGCKSL  NUMERIC(14,3),          -- reference quantity
    GHDWNM  INTEGER,                -- supplier of the line
    KCSL00  NUMERIC(14,3),          -- stock snapshot in line units
    BZ0000  VARCHAR(200),           -- urgency "加急" / "一般"
    YFZSL0  NUMERIC(14,3),          -- pharmacies' stock when filled
    JHSYSL  NUMERIC(14,3),          -- remaining quantity of a master-plan line
    PRIMARY KEY (CGMXXH)
);
CREATE INDEX YK_CGJHMX_CGJHDH ON YK_CGJHMX (CGJHDH);
CREATE INDEX YK_CGJHMX_YPNM00 ON YK_CGJHMX (YPNM00);
COMMENT ON TABLE YK_CGJHMX IS 'purchase plan lines';

CREATE TABLE YK_YPCGD0 (
    CGDLSH  BIGINT NOT NULL DEFAULT nextval('SQ_YK_YPCGD0_CGDLSH'::text),
    -- bigint: the confirmation and the audit write it from SQ_YK_YPCGD0_CGDBH0
    CGDBH0  BIGINT NOT NULL,        -- order number, one per plan
    YPNM00  INTEGER,
    YPMC00  VARCHAR(100),
    JXMC00  VARCHAR(50),            -- dosage form name
    YPGG00  VARCHAR(50),
    KCDW00  VARCHAR(10),
    JLDW00  VARCHAR(10),
    ZHL000  NUMERIC(14,4),
    SCCJBH  VARCHAR(20),
    SCCJMC  VARCHAR(100),
    YKBMBH  INTEGER,                -- store
    YKBMMC  VARCHAR(100),
    ZBJ000  NUMERIC(14,4),          -- tender price
    GJJ000  NUMERIC(14,4),          -- purchase price
    LSJ000  NUMERIC(14,4),          -- retail price
    JHSL00  NUMERIC(14,3),          -- ordered quantity
    BCGRSL  NUMERIC(14,3),          -- quantity still to deliver
    GHDWNM  INTEGER,                -- supplier
    GHDWMC  VARCHAR(100),
    CGHBR0  INTEGER,                -- employee who confirmed or audited the plan
    JHHBRQ  CHAR(8),                -- creation date
    JHGBSJ  CHAR(8),                -- creation time
    SGSL00  NUMERIC(14,3),          -- quantity delivered so far
    CGDZT0  CHAR(1) DEFAULT '0',    -- "0" open
    PRIMARY KEY (CGDLSH)
);
CREATE INDEX YK_YPCGD0_CGDBH0 ON YK_YPCGD0 (CGDBH0, GHDWNM);
CREATE INDEX YK_YPCGD0_YKBMBH ON YK_YPCGD0 (YKBMBH, CGDZT0);
COMMENT ON TABLE YK_YPCGD0 IS 'purchase order lines';

CREATE TABLE YK_YPDHD0 (
    DHDLSH  BIGINT NOT NULL DEFAULT nextval('SQ_YK_YPDHD0_DHDLSH'::text),
    DHDBH0  BIGINT NOT NULL,        -- arrival note number, shared by its lines
    CGDBH0  BIGINT,                 -- purchase order
    YKBMBH  INTEGER,                -- receiving store
    -- integer: a supplier number, compared and passed as an integer
    GHDWNM  INTEGER,
    GHDWMC  VARCHAR(100),
    YPNM00  INTEGER,
    YPMC00  VARCHAR(100),
    YPGG00  VARCHAR(50),
    KCDW00  VARCHAR(10),
    JLDW00  VARCHAR(10),            -- line unit, always the stock unit
    ZHL000  NUMERIC(14,4),          -- always 1
    SCCJBH  VARCHAR(20),
    SCCJMC  VARCHAR(100),
    GJJ000  NUMERIC(14,4),          -- purchase price per stock unit
    LSJ000  NUMERIC(14,4),          -- retail price per stock unit
    ZBJ000  VARCHAR(50),            -- bid price as the imported sheet gives it
    JHSL00  NUMERIC(14,3),          -- ordered quantity
    DHSL00  NUMERIC(14,3),          -- arrived quantity
    THSL00  NUMERIC(14,3) DEFAULT 0,  -- rejected quantity
    DHRQ00  CHAR(8),
    DHSJ00  CHAR(8),
    DHSRR0  INTEGER,                -- employee who entered the line
    FPH000  VARCHAR(50),
    FPRQ00  CHAR(8),
    SCPH00  VARCHAR(50),
    YPSXRQ  CHAR(8),
    PZWH00  VARCHAR(50),
    DHBZ00  VARCHAR(50),
    JHHBRQ  CHAR(8),                -- order confirmation date, carried
    DHDZT0  CHAR(1) DEFAULT '0',    -- "0" entered, "1" confirmed
    DHDQRR  INTEGER,                -- confirming employee
    QRRQ00  CHAR(8),
    QRSJ00  CHAR(8),
    RKDH00  VARCHAR(16),            -- receipt note the line was taken in by; a line converts once
    PRIMARY KEY (DHDLSH)
);
CREATE INDEX YK_YPDHD0_DHDBH0 ON YK_YPDHD0 (DHDBH0);
CREATE INDEX YK_YPDHD0_CGDBH0 ON YK_YPDHD0 (CGDBH0, GHDWNM);
CREATE INDEX YK_YPDHD0_YKBMBH ON YK_YPDHD0 (YKBMBH, DHDZT0);
COMMENT ON TABLE YK_YPDHD0 IS 'arrival note lines; a note is the lines sharing DHDBH0';

-- Column layout of the arrival sheet import, in sheet column order; holds no rows.
CREATE TABLE YK_DHDGDB (
    CGDBH0  VARCHAR(50),
    YPNM00  VARCHAR(50),
    YPMC00  VARCHAR(50),
    JXMC00  VARCHAR(20),
    YPGG00  VARCHAR(20),
    KCDW00  VARCHAR(50),
    JLDW00  VARCHAR(50),
    ZHL000  VARCHAR(50),
    SCCJBH  VARCHAR(50),
    SCCJMC  VARCHAR(60),
    YKBMBH  VARCHAR(50),
    YKBMMC  VARCHAR(50),
    ZBJ000  VARCHAR(50),
    GJJ000  VARCHAR(50),
    LSJ000  VARCHAR(50),
    JHSL00  VARCHAR(50),
    GHDWNM  VARCHAR(50),
    GHDWMC  VARCHAR(60),
    DHRQ00  VARCHAR(50),
    FPH000  VARCHAR(50),
    FPRQ00  VARCHAR(50),
    FPJE00  VARCHAR(50),
    DHSL00  VARCHAR(50),
    SCPH00  VARCHAR(50),
    YPSXRQ  VARCHAR(50),
    PZWH00  VARCHAR(20),
    DHBZ00  VARCHAR(20)
);
COMMENT ON TABLE YK_DHDGDB IS 'column layout of imported arrival sheets';

-- Receipts ------------------------------------------------------------------

CREATE TABLE YK_YPRKD0 (
    RKDH00  VARCHAR(16) NOT NULL,   -- receipt number (key "YKRKDH")
    YKBMBH  INTEGER,                -- store
    RKLXBH  VARCHAR(10),            -- receipt type; "06" return from a department, "10" price difference
    GHDWNM  INTEGER,                -- supplier; returning department on "06" notes
    LBBH00  VARCHAR(10),            -- drug class of the note
    FKFSBH  VARCHAR(10),            -- payment mode
    ZKJE00  NUMERIC(14,2),          -- discount amount
    CZYBH0  INTEGER,                -- operator
    -- integer: the value written is the buyer's employee number, given as text
    CGYBH0  INTEGER,
    YSRY00  INTEGER,                -- accepting person
    TKRY00  INTEGER,                -- returning person; -1 none
    JHRQ00  CHAR(8),                -- entry date
    JHSJ00  CHAR(8),
    RKZT00  CHAR(1) DEFAULT '0',    -- "0" entered, "1" audited, "2"/"3" confirmed awaiting audit
    -- integer: the confirming employee number, sometimes written quoted
    QRRBH0  INTEGER,
    QRRQ00  CHAR(8),
    QRSJ00  CHAR(8),
    SFSH00  CHAR(1) DEFAULT 'N',    -- audited
    -- integer: the auditing employee number, written quoted
    SHRBH0  INTEGER,
    SHRQ00  CHAR(8),
    SHSJ00  CHAR(8),
    CKZT00  CHAR(1) DEFAULT '0',    -- "0" free, "1" issued on to a department
    XMID00  INTEGER,                -- trial project (research receipts)
    GCBZID  INTEGER,                -- observed disease kind (research receipts)
    BZ0000  VARCHAR(200),           -- remark; "临时入库单" marks a provisional note
    PRIMARY KEY (RKDH00)
);
CREATE INDEX YK_YPRKD0_YKBMBH_RKZT00 ON YK_YPRKD0 (YKBMBH, RKZT00);
CREATE INDEX YK_YPRKD0_GHDWNM ON YK_YPRKD0 (GHDWNM);
CREATE INDEX YK_YPRKD0_QRRQ00 ON YK_YPRKD0 (QRRQ00);
COMMENT ON TABLE YK_YPRKD0 IS 'receipt note heads';

CREATE TABLE YK_YPRKMX (
    YPRKPC  BIGINT NOT NULL DEFAULT nextval('SQ_YK_YPRKMX_YPRKPC'::text),  -- line key = stock batch
    RKDH00  VARCHAR(16) NOT NULL,   -- receipt number
    YPNM00  INTEGER NOT NULL,       -- drug
    YPMC00  VARCHAR(100),
    YPGG00  VARCHAR(50),
    RKDW00  VARCHAR(10),            -- receipt unit
    -- numeric(14,4): the base-unit factor of the line unit, fractional in the dictionary
    ZHL000  NUMERIC(14,4),
    RKSL00  NUMERIC(14,3),          -- received quantity in the line unit
    PCKCSL  NUMERIC(14,3) DEFAULT 0,  -- remaining batch stock in base units
    GJDJ00  NUMERIC(14,4),          -- purchase price
    FPGJDJ  NUMERIC(14,4),          -- invoice purchase price
    YGJDJ0  NUMERIC(14,4),          -- original purchase price
    PFDJ00  NUMERIC(14,4),          -- wholesale price
    LSDJ00  NUMERIC(14,4),          -- retail price
    XXLSDJ  NUMERIC(14,4),          -- current retail price of the batch
    -- numeric(10,4): a discount rate between 0 and 1 typed on the line
    KL0000  NUMERIC(10,4),
    GJJE00  NUMERIC(14,2),          -- purchase amount
    ZKJE00  NUMERIC(14,2),          -- discount amount
    YPJCL0  NUMERIC(10,4),          -- markup rate
    SCPH00  VARCHAR(50),            -- production batch number
    SCRQ00  CHAR(8),                -- production date
    YPSXRQ  CHAR(8),                -- expiry date
    SXRQ00  CHAR(8),                -- expiry date (research number ranges)
    JHRQ00  CHAR(8),                -- purchase date
    SCCJBH  VARCHAR(20),
    SCCJZW  VARCHAR(100),
    CDID00  VARCHAR(20),            -- origin
    CDMC00  VARCHAR(100),
    PZWH00  VARCHAR(50),            -- approval number
    YPZCZ0  VARCHAR(50),            -- import registration number
    CFWZBH  VARCHAR(10),            -- storage place
    CFWZMC  VARCHAR(50),
    CCTJ00  VARCHAR(100),           -- storage condition
    FPH000  VARCHAR(50),            -- invoice
    FPDM00  VARCHAR(30),
    FPRQ00  CHAR(8),
    FPZLMC  VARCHAR(50),
    FPFLH0  VARCHAR(30),
    SFZBYP  CHAR(1),                -- tender drug
    ZBQNM0  INTEGER,                -- tender period
    ZBXH00  VARCHAR(30),            -- tender serial
    SFXYTJ  CHAR(1),
    SFYHGZ  CHAR(1),                -- certificate: "0" present, "1" none
    WGQK00  CHAR(1),                -- appearance: "0" intact, "1" damaged
    CXBZ00  CHAR(1) DEFAULT 'Z',    -- "Z" ordinary line, other marks from reversals
    CXRKPC  BIGINT,                 -- batch reversed by this line
    YPTHPC  BIGINT,                 -- store batch a returned pharmacy batch came from
    BHID00  BIGINT DEFAULT 999999999,  -- research medication number; 999999999 none
    BH0000  VARCHAR(10),            -- medication number text
    GCBZMC  VARCHAR(100),           -- observed disease kind name
    YPQLDH  VARCHAR(16),            -- requisition (research prints)
    YPQLPC  BIGINT,                 -- requisition line (research prints)
    QLDW00  VARCHAR(10),
    QLSL00  NUMERIC(14,3),
    YFMC00  VARCHAR(100),           -- pharmacy name (research prints)
    BZ0000  VARCHAR(200),
    -- What the remaining batch stock is worth at retail and at purchase prices,
    -- kept by the postings: the sum of the batch's ledger amounts, so that the
    -- movement that empties a batch takes exactly what is left of its value.
    PCKCJE  NUMERIC(14,2) NOT NULL DEFAULT 0,
    PCGJJE  NUMERIC(14,2) NOT NULL DEFAULT 0,
    PRIMARY KEY (YPRKPC)
);
CREATE INDEX YK_YPRKMX_RKDH00 ON YK_YPRKMX (RKDH00);
CREATE INDEX YK_YPRKMX_YPNM00 ON YK_YPRKMX (YPNM00, YPSXRQ);
-- The note that reversed a batch is looked up by the batch it names.
CREATE INDEX YK_YPRKMX_CXRKPC ON YK_YPRKMX (CXRKPC) WHERE CXRKPC IS NOT NULL;
COMMENT ON TABLE YK_YPRKMX IS 'receipt lines; each line is a stock batch holding its remaining stock';

-- Issues --------------------------------------------------------------------

CREATE TABLE YK_YPQLD0 (
    YPQLDH  VARCHAR(16) NOT NULL,   -- issue document number (key "YKYPQLDH")
    YKBMBH  INTEGER,                -- issuing store
    CKLXBH  VARCHAR(10),            -- kind: "05" requisition, "06" loss, "09" supplier return, transfers
    -- integer: a department or supplier number; the loss entry's "88888" fits
    CKQXBH  INTEGER,
    LYRBH0  INTEGER,                -- receiver
    CZYBH0  INTEGER,                -- operator
    QLRQ00  CHAR(8),
    QLSJ00  CHAR(8),
    QLZT00  CHAR(1) DEFAULT '0',    -- "0" entered, "1" issued, "2" received, "3" sent back, "4" excluded
    QRRBH0  INTEGER,                -- confirming employee
    QRRQ00  CHAR(8),
    QRSJ00  CHAR(8),
    SFSH00  CHAR(1) DEFAULT 'N',    -- audited
    -- integer: the auditing employee number, written as text
    SHRBH0  INTEGER,
    SHRQ00  CHAR(8),
    SHSJ00  CHAR(8),
    RKDH00  VARCHAR(16),            -- receipt the requisition was made from
    ZKJE00  NUMERIC(14,2),          -- discount amount of a supplier return
    XMID00  INTEGER,                -- trial project (research requisitions)
    GCBZID  INTEGER,                -- observed disease kind (research requisitions)
    BZ0000  VARCHAR(200),
    PRIMARY KEY (YPQLDH)
);
CREATE INDEX YK_YPQLD0_YKBMBH ON YK_YPQLD0 (YKBMBH, CKLXBH, QLZT00);
CREATE INDEX YK_YPQLD0_RKDH00 ON YK_YPQLD0 (RKDH00);
CREATE INDEX YK_YPQLD0_QRRQ00 ON YK_YPQLD0 (QRRQ00);
COMMENT ON TABLE YK_YPQLD0 IS 'issue document heads: requisitions, transfers, losses, supplier returns';

CREATE TABLE YK_YPQLMX (
    YPQLPC  BIGINT NOT NULL DEFAULT nextval('SQ_YK_YPQLMX_YPQLPC'::text),  -- line key
    YPQLDH  VARCHAR(16) NOT NULL,   -- document number
    YPNM00  INTEGER,                -- drug
    YPMC00  VARCHAR(100),
    YPGG00  VARCHAR(50),
    QLDW00  VARCHAR(10),            -- line unit
    -- numeric(14,4): the base-unit factor of the line unit, fractional in the dictionary
    ZHL000  NUMERIC(14,4),
    QLSL00  NUMERIC(14,3),          -- quantity asked
    SFSL00  NUMERIC(14,3),          -- quantity issued
    QLDJ00  NUMERIC(14,4),          -- retail price per line unit
    GJDJ00  NUMERIC(14,4),          -- purchase price per line unit
    PFDJ00  NUMERIC(14,4),          -- wholesale price per line unit
    -- numeric(10,4): the discount rate of a supplier-return line, 1 when picked
    KL0000  NUMERIC(10,4),
    RKPC00  BIGINT,                 -- batch the line is bound to
    SCPH00  VARCHAR(50),
    FPH000  VARCHAR(50),
    FPDM00  VARCHAR(30),
    FPRQ00  CHAR(8),
    FPZLMC  VARCHAR(50),
    CXBZ00  CHAR(1) DEFAULT 'Z',    -- "Z" ordinary line, other marks from reversals
    BHID00  BIGINT DEFAULT 999999999,  -- research medication number; 999999999 none
    BH0000  VARCHAR(10),
    BZ0000  VARCHAR(200),           -- remark; loss reason
    PRIMARY KEY (YPQLPC)
);
CREATE INDEX YK_YPQLMX_YPQLDH ON YK_YPQLMX (YPQLDH);
CREATE INDEX YK_YPQLMX_RKPC00 ON YK_YPQLMX (RKPC00);
COMMENT ON TABLE YK_YPQLMX IS 'issue document lines';

-- Batch choice of issue lines, per login session serial (SYSPID); kept across
-- commits until the screen closes or the document is issued. A long document's choice
-- takes the statistics its issue is planned by; autovacuum never analyzes the table, so
-- that no statistics of a moment when it held nothing or a few rows (the issue of a long
-- document then joined every line with every choice row) replace those. Its rows live
-- minutes: autovacuum clears what the issued choices leave, or the table would grow with
-- every issue; it does so at full speed and never cuts the table's end, whose lock would
-- stop the workstations' choices, so that a choice's wait for it is a moment at most.
CREATE TABLE YK_YPQLMX_TEMP (
    YPQLPC  BIGINT NOT NULL,        -- issue line
    RKPC00  BIGINT NOT NULL,        -- stock batch (YK_YPRKMX.YPRKPC)
    SYSPID  BIGINT NOT NULL,        -- session serial
    BHID00  BIGINT NOT NULL DEFAULT 999999999,  -- medication number; 999999999 none
    YPQLDH  VARCHAR(16),
    CKLXBH  VARCHAR(10),
    YPNM00  INTEGER,
    SCPH00  VARCHAR(50),
    YPSXRQ  CHAR(8),
    RKRQ00  CHAR(8),                -- receipt date
    CFWZMC  VARCHAR(50),
    FPH000  VARCHAR(50),
    GJDJ00  NUMERIC(14,4),
    QLDJ00  NUMERIC(14,4),          -- retail price of the receipt
    PCKCSL  NUMERIC(14,3),          -- batch stock in the line unit
    PCLYSL  NUMERIC(14,3),          -- quantity taken from the batch
    PRIMARY KEY (YPQLPC, RKPC00, SYSPID, BHID00)
) WITH (autovacuum_analyze_threshold = 2147483647, autovacuum_vacuum_cost_delay = 0, vacuum_truncate = false);
CREATE INDEX YK_YPQLMX_TEMP_SYSPID ON YK_YPQLMX_TEMP (SYSPID, YPQLDH);
-- what a session's choice takes for a line: the sums the issue checks and writes per line
CREATE INDEX YK_YPQLMX_TEMP_LINE ON YK_YPQLMX_TEMP (SYSPID, YPQLPC) INCLUDE (PCLYSL, PCKCSL);
COMMENT ON TABLE YK_YPQLMX_TEMP IS 'batches allocated to issue lines, per workstation session';

CREATE TABLE YK_YPCKMX (
    -- no named sequence feeds this key: the posting draws it from the column's identity
    YPCKPC  BIGINT GENERATED BY DEFAULT AS IDENTITY,
    YPQLDH  VARCHAR(16) NOT NULL,   -- issue document
    YPQLPC  BIGINT,                 -- issue line
    YPRKPC  BIGINT,                 -- stock batch issued
    YPNM00  INTEGER,
    YPMC00  VARCHAR(100),
    YPGG00  VARCHAR(50),
    CKDW00  VARCHAR(10),            -- issue unit
    ZHL000  NUMERIC(14,4),
    CKSL00  NUMERIC(14,3),          -- issued quantity
    GJDJ00  NUMERIC(14,4),
    PFDJ00  NUMERIC(14,4),
    LSDJ00  NUMERIC(14,4),
    CXBZ00  CHAR(1) DEFAULT 'Z',    -- "Z" ordinary line
    BZ0000  VARCHAR(200),
    CXCKPC  BIGINT,                 -- the issued batch row a reversal row puts back
    PRIMARY KEY (YPCKPC)
);
CREATE INDEX YK_YPCKMX_YPQLDH ON YK_YPCKMX (YPQLDH);
CREATE INDEX YK_YPCKMX_YPQLPC ON YK_YPCKMX (YPQLPC);
CREATE INDEX YK_YPCKMX_YPRKPC ON YK_YPCKMX (YPRKPC);
COMMENT ON TABLE YK_YPCKMX IS 'issued batches of issue documents, one row per batch taken';

-- Stock and ledger ----------------------------------------------------------

CREATE TABLE YK_YPKCXX (
    YKBMBH  INTEGER NOT NULL,       -- store
    YPNM00  INTEGER NOT NULL,       -- drug
    KCSL00  NUMERIC(14,3) NOT NULL DEFAULT 0,  -- stock in stock units
    KCJE00  NUMERIC(14,2) NOT NULL DEFAULT 0,  -- stock amount at retail
    KCGJJE  NUMERIC(14,2) NOT NULL DEFAULT 0,  -- stock amount at purchase prices
    ZYJCSL  NUMERIC(14,3) NOT NULL DEFAULT 0,
    ZYJCJE  NUMERIC(14,2) NOT NULL DEFAULT 0,
    ZYGJJE  NUMERIC(14,2) NOT NULL DEFAULT 0,
    LSJ000  NUMERIC(14,4),          -- retail price
    PFJ000  NUMERIC(14,4),          -- wholesale price
    GJJ000  NUMERIC(14,4),          -- purchase price
    -- numeric(14,3): stock limits are quantities in stock units, typed on the limits screen
    KCSX00  NUMERIC(14,3),
    KCXX00  NUMERIC(14,3),
    MRCGSL  NUMERIC(14,3),          -- default purchase quantity
    PDXH00  VARCHAR(10),            -- stock-take order
    CGBZ00  CHAR(1) DEFAULT '0',    -- "0" purchased, "1" not
    ZTBZ00  CHAR(1) DEFAULT '0',    -- "1" paused
    BZ0000  VARCHAR(200),           -- change note of the limits
    -- The stock in base units (JLDW00), kept by the postings: the sum of the
    -- drug's batches in the store.  KCSL00 is this over K2J000, rounded.
    JLKCSL  NUMERIC(14,3) NOT NULL DEFAULT 0,
    PRIMARY KEY (YKBMBH, YPNM00)
);
CREATE INDEX YK_YPKCXX_YPNM00 ON YK_YPKCXX (YPNM00);
COMMENT ON TABLE YK_YPKCXX IS 'store stock per store and drug; the row attaches the drug to the store';

CREATE TABLE YK_YPMXZ0 (
    MXZLSH  BIGINT NOT NULL DEFAULT nextval('SQ_YK_YPMXZ0_MXZLSH'::text),  -- serial in posting order
    YKBMBH  INTEGER NOT NULL,       -- store
    YPNM00  INTEGER NOT NULL,       -- drug
    YPMC00  VARCHAR(100),
    YPGG00  VARCHAR(50),
    JZRQ00  CHAR(8),                -- posting date
    JZSJ00  CHAR(8),
    JZXZ00  CHAR(1),                -- "R" in, "C" out
    DJH000  VARCHAR(16),            -- document number (receipt or issue document)
    RCLXBH  VARCHAR(10),            -- receipt or issue type
    RCLXMC  VARCHAR(50),
    CRBMBH  INTEGER,                -- counterpart department or supplier; 77777 internal rows
    YPRKPC  BIGINT,                 -- stock batch
    YPCKPC  BIGINT,                 -- issued batch line
    SCPH00  VARCHAR(50),
    YPSXRQ  CHAR(8),
    PZWH00  VARCHAR(50),
    ZBQNM0  INTEGER,                -- tender period
    JZDW00  VARCHAR(10),            -- unit of the row
    -- numeric(14,4): the base-unit factor of the row unit, fractional in the dictionary
    ZHL000  NUMERIC(14,4),
    SLSL00  NUMERIC(14,3),          -- quantity in
    SLDJ00  NUMERIC(14,4),          -- retail price in
    SLJE00  NUMERIC(14,2),          -- retail amount in
    GJSLJE  NUMERIC(14,2),          -- purchase amount in
    FCSL00  NUMERIC(14,3),          -- quantity out
    FCDJ00  NUMERIC(14,4),          -- retail price out
    FCJE00  NUMERIC(14,2),          -- retail amount out
    GJFCJE  NUMERIC(14,2),          -- purchase amount out
    GJDJ00  NUMERIC(14,4),          -- purchase price
    JCSL00  NUMERIC(14,3),          -- balance quantity
    JCDJ00  NUMERIC(14,4),          -- balance retail price
    JCJE00  NUMERIC(14,2),          -- balance retail amount
    JCGJDJ  NUMERIC(14,4),          -- balance purchase price
    JCGJJE  NUMERIC(14,2),          -- balance purchase amount
    ZYJCSL  NUMERIC(14,3),          -- balance quantity after the row
    ZYJCJE  NUMERIC(14,2),          -- balance retail amount after the row
    ZYGJJE  NUMERIC(14,2),          -- balance purchase amount after the row
    ZY0000  VARCHAR(200),           -- summary text
    SFSH00  CHAR(1) DEFAULT 'N',    -- "N" posted, "Y" audited, "J" carry-forward or opening row
    SHRQ00  CHAR(8),
    SHSJ00  CHAR(8),
    SFJZ00  CHAR(1) DEFAULT 'N',    -- "Y" taken into a carry-forward, "Z" opening row
    YJZRQ0  CHAR(8),                -- carry-forward that took the row in
    YJZSJ0  CHAR(8),
    PRIMARY KEY (MXZLSH)
)
-- The month-end carry-forward marks every row of its period once (SFJZ00,
-- YJZRQ0, YJZSJ0): with room for a second version of the rows in each page
-- and no index on the marks, that is a heap-only update.
WITH (fillfactor = 50);
CREATE INDEX YK_YPMXZ0_YKBMBH_YPNM00 ON YK_YPMXZ0 (YKBMBH, YPNM00, MXZLSH);
-- A drug's rows of a period, whatever its history: the period statistics sum their
-- first drugs from it while the rest are summed over the whole period.
CREATE INDEX YK_YPMXZ0_YKBMBH_YPNM00_JZRQ00 ON YK_YPMXZ0 (YKBMBH, YPNM00, JZRQ00);
CREATE INDEX YK_YPMXZ0_DJH000 ON YK_YPMXZ0 (DJH000);
CREATE INDEX YK_YPMXZ0_YKBMBH_JZRQ00 ON YK_YPMXZ0 (YKBMBH, JZRQ00, JZSJ00);
CREATE INDEX YK_YPMXZ0_YPRKPC ON YK_YPMXZ0 (YPRKPC);
COMMENT ON TABLE YK_YPMXZ0 IS 'store stock ledger, one row per stock movement plus carry-forward and opening rows';

CREATE TABLE YK_JXCYB0 (
    YKBMBH  INTEGER NOT NULL,       -- store
    JZYF00  CHAR(6),                -- carried month "YYYYMM"
    JZRQ00  CHAR(8) NOT NULL,       -- carry-forward date
    JZSJ00  CHAR(8) NOT NULL,       -- carry-forward time
    CZYBH0  INTEGER,                -- operator
    XH0000  INTEGER,                -- row group
    XMBH00  VARCHAR(10),            -- item code
    XMMC00  VARCHAR(100),           -- item name
    XYLSJE  NUMERIC(14,2),          -- class "0" retail amount
    XYGJJE  NUMERIC(14,2),          -- class "0" purchase amount
    CYLSJE  NUMERIC(14,2),          -- class "1"
    CYGJJE  NUMERIC(14,2),
    ZYLSJE  NUMERIC(14,2),          -- class "2"
    ZYGJJE  NUMERIC(14,2),
    YXLSJE  NUMERIC(14,2),          -- class "3"
    YXGJJE  NUMERIC(14,2)
);
CREATE INDEX YK_JXCYB0_YKBMBH_JZYF00 ON YK_JXCYB0 (YKBMBH, JZYF00);
CREATE INDEX YK_JXCYB0_YKBMBH_JZRQ00 ON YK_JXCYB0 (YKBMBH, JZRQ00, JZSJ00);
-- One report row per item of a carry-forward (db/services/monthend.sql).
CREATE UNIQUE INDEX YK_JXCYB0_CARRY_ROW ON YK_JXCYB0 (YKBMBH, JZRQ00, JZSJ00, XH0000, XMBH00);
COMMENT ON TABLE YK_JXCYB0 IS 'monthly in/out/stock report rows written by each carry-forward';

-- Stock-takes ---------------------------------------------------------------

CREATE TABLE YK_YPPD00 (
    -- bigint: the stock-take start writes it from SQ_YK_YPPD00_YPPDPC
    YPPDPC  BIGINT NOT NULL DEFAULT nextval('SQ_YK_YPPD00_YPPDPC'::text),
    YKBMBH  INTEGER,                -- store
    JBRBH0  INTEGER,                -- employee who started the take
    PDRQ00  CHAR(8),
    PDSJ00  CHAR(8),
    PDLB00  CHAR(1),                -- "1" a drug class chosen, "0" all
    LBBH00  VARCHAR(10),            -- scope: drug class
    YLBH00  VARCHAR(10),            -- scope: pharmacology class
    JXBH00  VARCHAR(10),            -- scope: dosage form
    SFQR00  CHAR(1) DEFAULT 'N',    -- "N" open, "Y" confirmed
    QRRQ00  CHAR(8),
    QRSJ00  CHAR(8),
    QRRBH0  INTEGER,                -- employee who confirmed the take
    -- "P" a take by batch, "Z" by total, "S" by input; empty for takes started before it was
    -- recorded (a batch take then is one with batch lines)
    PDFS00  CHAR(1),
    PRIMARY KEY (YPPDPC)
);
CREATE INDEX YK_YPPD00_YKBMBH_SFQR00 ON YK_YPPD00 (YKBMBH, SFQR00);
COMMENT ON TABLE YK_YPPD00 IS 'stock-take heads';

CREATE TABLE YK_YPPDMX (
    YPPDPC  BIGINT NOT NULL,        -- stock-take
    YPNM00  INTEGER NOT NULL,       -- drug
    YPBM00  VARCHAR(20),            -- drug code
    YPMC00  VARCHAR(100),
    YPGG00  VARCHAR(50),
    PDXH00  VARCHAR(10),            -- counting order
    PDDW00  VARCHAR(10),            -- stock-take unit
    -- numeric(14,4): the base-unit factor of the take unit, fractional in the dictionary
    ZHL000  NUMERIC(14,4),
    PDDJ00  NUMERIC(14,4),          -- retail price
    GJJ000  NUMERIC(14,4),          -- purchase price
    GJPJDJ  NUMERIC(14,4),          -- average purchase price
    PFJ000  NUMERIC(14,4),          -- wholesale price
    ZMSL00  NUMERIC(14,3),          -- book quantity
    ZMJLSL  NUMERIC(14,3),          -- book quantity in base units
    SJSL00  NUMERIC(14,3),          -- counted quantity
    YKSL00  NUMERIC(14,3),          -- counted minus book
    BZ0000  VARCHAR(200)
);
CREATE INDEX YK_YPPDMX_YPPDPC ON YK_YPPDMX (YPPDPC, YPNM00);
COMMENT ON TABLE YK_YPPDMX IS 'stock-take lines per drug (and price)';

CREATE TABLE YK_YPPCPD (
    YPPDPC  BIGINT NOT NULL,        -- stock-take
    YPRKPC  BIGINT NOT NULL,        -- stock batch
    YPNM00  INTEGER,
    YPBM00  VARCHAR(20),
    YPMC00  VARCHAR(100),
    YPGG00  VARCHAR(50),
    PDDW00  VARCHAR(10),
    ZHL000  NUMERIC(14,4),          -- 1: batch takes count in base units
    PDDJ00  NUMERIC(14,4),          -- retail price
    GJJ000  NUMERIC(14,4),
    GJPJDJ  NUMERIC(14,4),
    PFJ000  NUMERIC(14,4),
    ZMSL00  NUMERIC(14,3),          -- book quantity of the batch
    SJSL00  NUMERIC(14,3),          -- counted quantity
    YKSL00  NUMERIC(14,3),          -- difference
    BZ0000  VARCHAR(200),
    PRIMARY KEY (YPPDPC, YPRKPC)
);
CREATE INDEX YK_YPPCPD_YPNM00 ON YK_YPPCPD (YPPDPC, YPNM00);
COMMENT ON TABLE YK_YPPCPD IS 'stock-take lines per batch';

CREATE TABLE YK_YPPDMX_TEMP (
    LSH000  BIGINT NOT NULL DEFAULT nextval('SQ_YK_YPPDMX_TEMP_LSH000'::text),
    YPPDPC  BIGINT,                 -- stock-take
    YPNM00  INTEGER,
    YPBM00  VARCHAR(20),
    YPMC00  VARCHAR(100),
    YPGG00  VARCHAR(50),
    PDDW00  VARCHAR(10),
    ZHL000  NUMERIC(14,4),
    PDDJ00  NUMERIC(14,4),
    GJJ000  NUMERIC(14,4),
    GJPJDJ  NUMERIC(14,4),
    PFJ000  NUMERIC(14,4),
    SJSL00  NUMERIC(14,3),          -- counted quantity typed
    PRIMARY KEY (LSH000)
);
CREATE INDEX YK_YPPDMX_TEMP_YPPDPC ON YK_YPPDMX_TEMP (YPPDPC);
COMMENT ON TABLE YK_YPPDMX_TEMP IS 'typed counts of an input stock-take, any unit and price';

-- Price changes -------------------------------------------------------------

CREATE TABLE YK_YPTJ00 (
    YPTJPC  VARCHAR(16) NOT NULL,   -- price change number (key "YKYPTJDH")
    YKBMBH  INTEGER,                -- store
    TJRQ00  CHAR(8),
    TJSJ00  CHAR(8),
    CZYBH0  INTEGER,                -- operator
    TJDWH0  VARCHAR(50),            -- price document reference
    SWRQ00  CHAR(8),                -- date the price document was received
    TJLB00  CHAR(1),                -- "1" generated for a drug class
    LBBH00  VARCHAR(10),
    YLBH00  VARCHAR(10),
    JXBH00  VARCHAR(10),
    ZTYFJG  CHAR(1),                -- "N" all departments, "T" store only, "Y" pharmacies only
    SFQR00  CHAR(1) DEFAULT 'N',    -- "N" open, "Y" confirmed
    QRRBH0  INTEGER,
    QRRQ00  CHAR(8),
    QRSJ00  CHAR(8),
    YYTJRQ  CHAR(8),                -- scheduled date
    YYTJSJ  CHAR(8),
    YYSHBZ  CHAR(1),                -- scheduled sheet audited
    YYSHY0  INTEGER,
    YYSHRQ  CHAR(8),
    YYSHSJ  CHAR(8),
    QXSHY0  INTEGER,                -- audit cancelled by
    QXSHRQ  CHAR(8),
    QXSHSJ  CHAR(8),
    BZ0000  VARCHAR(200),           -- basis of the change
    PRIMARY KEY (YPTJPC)
);
CREATE INDEX YK_YPTJ00_YKBMBH_SFQR00 ON YK_YPTJ00 (YKBMBH, SFQR00);
COMMENT ON TABLE YK_YPTJ00 IS 'price change heads';

CREATE TABLE YK_YPTJMX (
    TJMXPC  BIGINT NOT NULL DEFAULT nextval('SQ_YK_YPTJMX_TJMXPC'::text),
    YPTJPC  VARCHAR(16) NOT NULL,   -- price change number
    YPNM00  INTEGER,
    -- integer: a department number, passed as text by the entry screens
    YXBMBH  INTEGER,                -- affected store or pharmacy
    YPMC00  VARCHAR(100),
    YPGG00  VARCHAR(50),
    TJDW00  VARCHAR(10),            -- price unit
    ZHL000  NUMERIC(14,4),
    YLSDJ0  NUMERIC(14,4),          -- old retail price
    XLSDJ0  NUMERIC(14,4),          -- new retail price
    YPFDJ0  NUMERIC(14,4),          -- old purchase/wholesale price
    XPFDJ0  NUMERIC(14,4),          -- new purchase/wholesale price
    GJPJDJ  NUMERIC(14,4),          -- purchase price at entry
    ZFZGDJ  NUMERIC(14,4),          -- government ceiling price
    KL0000  NUMERIC(10,4),          -- discount rate
    ZMKC00  NUMERIC(14,3),          -- book stock
    SJKC00  NUMERIC(14,3),          -- actual stock
    SFQR00  CHAR(1) DEFAULT 'N',    -- "N" not chosen, "T" chosen, "Y" confirmed
    QRRQ00  CHAR(8),
    QRSJ00  CHAR(8),
    BZ0000  VARCHAR(200),
    PRIMARY KEY (TJMXPC)
);
CREATE INDEX YK_YPTJMX_YPTJPC ON YK_YPTJMX (YPTJPC, YXBMBH, YPNM00);
COMMENT ON TABLE YK_YPTJMX IS 'price change lines per drug and affected department';

-- What a confirmed price change did to the stock of one department and drug:
-- the stock it found, its value at the old and at the new prices, and the
-- difference booked as the change's gain (negative: a loss).  One row per
-- sheet, department and drug, so a change is never booked twice.
CREATE TABLE YK_YPTJSY (
    YPTJPC  VARCHAR(16) NOT NULL,   -- price change number
    BMBH00  INTEGER NOT NULL,       -- store or pharmacy
    YPNM00  INTEGER NOT NULL,       -- drug
    KCSL00  NUMERIC(14,3) NOT NULL, -- stock in stock units
    YLSJE0  NUMERIC(14,2) NOT NULL, -- value at the old retail prices
    XLSJE0  NUMERIC(14,2) NOT NULL, -- value at the new retail prices
    LSSYJE  NUMERIC(14,2) NOT NULL, -- retail gain (XLSJE0 - YLSJE0)
    YGJJE0  NUMERIC(14,2) NOT NULL, -- value at the old purchase prices
    XGJJE0  NUMERIC(14,2) NOT NULL, -- value at the new purchase prices
    GJSYJE  NUMERIC(14,2) NOT NULL, -- purchase gain (XGJJE0 - YGJJE0)
    QRRQ00  CHAR(8),
    QRSJ00  CHAR(8),
    PRIMARY KEY (YPTJPC, BMBH00, YPNM00),
    CHECK (LSSYJE = XLSJE0 - YLSJE0 AND GJSYJE = XGJJE0 - YGJJE0)
);
COMMENT ON TABLE YK_YPTJSY IS 'price change gains and losses per department and drug';

-- Insurance catalogue approvals ----------------------------------------------

CREATE TABLE YK_YBMLSP (
    LSH000  BIGINT NOT NULL DEFAULT nextval('SQ_YK_YK_YBMLSP_LSH000'::text),
    BRXM00  VARCHAR(50),            -- patient name
    BRID00  BIGINT,                 -- patient id
    ZYID00  BIGINT,                 -- admission id; 0 outpatient
    BRBLH0  VARCHAR(30),            -- outpatient record number
    ZYH000  VARCHAR(20),            -- inpatient number
    MZZYBZ  CHAR(1),                -- "0" outpatient, "1" inpatient
    KSSYRQ  CHAR(8),
    KSSYSJ  CHAR(8),
    JSSYRQ  CHAR(8),
    JSSYSJ  CHAR(8),
    SPBM00  INTEGER,                -- approving department
    SPR000  INTEGER,                -- approver
    SPJG00  CHAR(1),                -- "1" catalogue may be used, "0" not
    SPRQ00  CHAR(8),
    SPSJ00  CHAR(8),
    ZFRQ00  CHAR(8) DEFAULT '20991231',  -- void date; 20991231 not voided
    ZFSJ00  CHAR(8),
    ZFR000  INTEGER,
    PRIMARY KEY (LSH000)
);
CREATE INDEX YK_YBMLSP_BRID00 ON YK_YBMLSP (BRID00, MZZYBZ);
COMMENT ON TABLE YK_YBMLSP IS 'insurance catalogue approvals per patient';
