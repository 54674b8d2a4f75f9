-- An entered requisition of the research pharmacy (62) at the research store (61),
-- as its entry screen writes it: project 1, the hypertension kind (11), one box
-- of the numbered trial drug (drug 31) for each of the packages 001-005, waiting
-- for the research store to issue it.  The demo research store holds no stock:
-- the packages are received and confirmed in its own screens before they can go.
DO $$
DECLARE
    v_number text := SF_YK_GETLSH('YKYPQLDH');
BEGIN
    INSERT INTO YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CZYBH0, LYRBH0, QLZT00, CKLXBH, QLRQ00, QLSJ00, XMID00, GCBZID)
    VALUES (v_number, 61, 62, 1004, NULL, '0', '05',
            to_char(LOCALTIMESTAMP, 'YYYYMMDD'), to_char(LOCALTIMESTAMP, 'HH24:MI:SS'), 1, 11);

    INSERT INTO YK_YPQLMX (YPQLPC, YPQLDH, YPNM00, YPMC00, YPGG00, QLDW00, ZHL000, QLSL00, QLDJ00, GJDJ00, PFDJ00,
                           BHID00, BH0000)
    SELECT nextval('SQ_YK_YPQLMX_YPQLPC'), v_number, d.YPNM00, d.YPMC00, d.YPGG00, d.KCDW00, d.K2J000, 1,
           d.LSJ000, d.GJJ000, d.PFJ000, n.BHID00, btrim(n.BH0000)
      FROM BM_YD0000 d
      JOIN KY_YYBH00 n ON n.XMID00 = 1 AND n.GCBZID = 11 AND n.BHID00 BETWEEN 1 AND 5
     WHERE d.YPNM00 = 31
     ORDER BY n.BHID00;
END;
$$;
