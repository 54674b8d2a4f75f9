-- Arrival notes: the drugs of a purchase order offered to the arrival lines, and
-- the conversion of a confirmed arrival note into receipt notes.

-- One row per drug line of a purchase order, with what the arrival line copies
-- from it and the search columns of the drug look-up.
CREATE OR REPLACE VIEW VW_YK_DHDYPXZ AS
SELECT c.CGDBH0, c.YPNM00, d.YPBM00, c.YPMC00, c.YPGG00, c.KCDW00, c.YKBMBH, c.GJJ000, c.LSJ000,
       c.GHDWNM, c.GHDWMC, c.JHSL00, c.SCCJBH, c.SCCJMC AS SCCJZW, d.PYSM00, d.WBSM00,
       COALESCE(b.BMMC00, c.YKBMMC) AS YKBMMC, d.PZWH00, c.CGDLSH
  FROM YK_YPCGD0 c
  LEFT JOIN BM_YD0000 d ON d.YPNM00 = c.YPNM00
  LEFT JOIN BM_BMBM00 b ON b.BMBH00 = c.YKBMBH;

-- Makes one receipt note, entered (state "0"), of the confirmed and not yet
-- converted lines of an arrival note for the store and supplier, with their net
-- quantities, prices, invoices, batches and expiry dates. The converted lines
-- carry the receipt's number from then on, so a note is converted once: its
-- lines are locked first, and a second conversion (another workstation, or the
-- same list shown twice) finds nothing left and is refused. Runs inside the
-- caller's transaction and commits nothing.
-- P_MESSAGE holds the receipt number made, or "0" when the note had nothing
-- left to take in.
CREATE OR REPLACE FUNCTION SP_YK_DHDZRK(P_YKBMBH integer, P_DHDBH0 bigint, P_CGDBH0 bigint, P_CZY000 integer,
                                        P_GHDWNM integer, OUT P_RKDH00 text, OUT P_MESSAGE text)
LANGUAGE plpgsql AS $$
DECLARE
    v_lines integer;
BEGIN
    P_RKDH00 := '';
    P_MESSAGE := '0';
    PERFORM 1 FROM YK_YPDHD0
      WHERE DHDBH0 = P_DHDBH0 AND YKBMBH = P_YKBMBH AND GHDWNM = P_GHDWNM
      ORDER BY DHDLSH FOR UPDATE;
    SELECT count(*) INTO v_lines FROM YK_YPDHD0
     WHERE DHDBH0 = P_DHDBH0 AND YKBMBH = P_YKBMBH AND GHDWNM = P_GHDWNM
       AND DHDZT0 = '1' AND DHSL00 - THSL00 > 0 AND RKDH00 IS NULL;
    IF v_lines = 0 THEN
        IF EXISTS (SELECT 1 FROM YK_YPDHD0
                    WHERE DHDBH0 = P_DHDBH0 AND YKBMBH = P_YKBMBH AND GHDWNM = P_GHDWNM AND RKDH00 IS NOT NULL) THEN
            RAISE EXCEPTION '到货单%已转入库,不能重复转入库.', P_DHDBH0;
        END IF;
        RETURN;
    END IF;

    P_RKDH00 := SF_YK_GETLSH('YKRKDH');
    INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, CZYBH0, GHDWNM, RKLXBH, FKFSBH, ZKJE00, LBBH00, JHRQ00, JHSJ00, YSRY00)
    VALUES (P_RKDH00, P_YKBMBH, P_CZY000, P_GHDWNM, '01', '01', 0, '0',
            to_char(LOCALTIMESTAMP, 'YYYYMMDD'), to_char(LOCALTIMESTAMP, 'HH24:MI:SS'), P_CZY000);

    -- The arrival line is in stock units; the receipt line keeps that unit with its
    -- factor in base units, as the entry screen writes a line in the stock unit.
    INSERT INTO YK_YPRKMX (YPRKPC, RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, ZHL000, RKSL00, FPGJDJ, YGJDJ0, KL0000,
                           GJJE00, LSDJ00, PFDJ00, YPJCL0, ZKJE00, SCPH00, YPSXRQ, JHRQ00, FPH000, FPRQ00,
                           SCCJBH, SCCJZW, PZWH00, SFZBYP, CXBZ00)
    SELECT nextval('SQ_YK_YPRKMX_YPRKPC'), P_RKDH00, a.YPNM00, COALESCE(a.YPMC00, d.YPMC00),
           COALESCE(a.YPGG00, d.YPGG00), COALESCE(a.KCDW00, d.KCDW00), d.K2J000, a.DHSL00 - a.THSL00,
           COALESCE(a.GJJ000, d.GJJ000), COALESCE(a.GJJ000, d.GJJ000), 1,
           round(COALESCE(a.GJJ000, d.GJJ000) * (a.DHSL00 - a.THSL00), 2),
           COALESCE(a.LSJ000, d.LSJ000), d.PFJ000, d.YPJCL0, 0, a.SCPH00, a.YPSXRQ,
           to_char(LOCALTIMESTAMP, 'YYYYMMDD'), a.FPH000, a.FPRQ00,
           COALESCE(a.SCCJBH, d.SCCJBH), COALESCE(a.SCCJMC, d.SCCJZW), COALESCE(a.PZWH00, d.PZWH00), 'N', 'Z'
      FROM YK_YPDHD0 a JOIN BM_YD0000 d ON d.YPNM00 = a.YPNM00
     WHERE a.DHDBH0 = P_DHDBH0 AND a.YKBMBH = P_YKBMBH AND a.GHDWNM = P_GHDWNM
       AND a.DHDZT0 = '1' AND a.DHSL00 - a.THSL00 > 0 AND a.RKDH00 IS NULL
     ORDER BY a.DHDLSH;

    UPDATE YK_YPDHD0 SET RKDH00 = P_RKDH00
     WHERE DHDBH0 = P_DHDBH0 AND YKBMBH = P_YKBMBH AND GHDWNM = P_GHDWNM
       AND DHDZT0 = '1' AND DHSL00 - THSL00 > 0 AND RKDH00 IS NULL;
    P_MESSAGE := P_RKDH00;
END;
$$;
