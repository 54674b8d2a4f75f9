-- A month of dispensed drug lines (outpatient clinic and ward, two doctors) with
-- antibiotics among them, and one drug that the city insurance leaves wholly to the
-- inpatient, for the drug usage statistics.

INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, BMXZ00, FLAG00, CZBZ00, FYBZ00, PXXH00, YYID00)
VALUES (43, '0043', '内科门诊', '1', '1', '1', '0', 43, '770001')
ON CONFLICT DO NOTHING;
INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, BMBH00, CZBZ00, PYSM00, WBSM00) VALUES
 (1201, 'ys01', '陈医生', 41, '1', 'CYS', 'BTB'),
 (1202, 'ys02', '刘医生', 43, '1', 'LYS', 'YTB')
ON CONFLICT DO NOTHING;

UPDATE BM_YD0000 SET KSSJB0 = CASE WHEN YPNM00 IN (1, 24) THEN 2 ELSE 1 END
 WHERE YPNM00 IN (1, 2, 3, 4, 24) AND COALESCE(KSSJB0, 0) = 0;

INSERT INTO XT_XTCS00 (NAME00, VALUE0, YYID00, SYXT00)
SELECT 'YK_YBZXLBWH', '''SYB''', '0', '999'
 WHERE NOT EXISTS (SELECT 1 FROM XT_XTCS00 WHERE NAME00 = 'YK_YBZXLBWH');
INSERT INTO BM_YBSFDY (SFXMID, SFYP00, YBZXLB, FBBH00, YBXMBH, ZFBL00) VALUES (13, 'Y', 'SYB', 2, 'SYB0013', 1)
ON CONFLICT DO NOTHING;

-- Each day: the clinic's doctor prescribes to outpatients, the ward's doctor to the two
-- inpatients, in base units at the base unit's retail price.
INSERT INTO YF_YPFYMX (YPNM00, DQBQ00, YSGZH0, YPZSL0, LSDJ00, MZZYBZ, FYRQ00, ZYID00)
SELECT d.YPNM00, v.ks, v.ys, 1 + (n + d.YPNM00) % 12, round(d.LSJ000 / d.K2J000, 4), v.bz,
       to_char(LOCALTIMESTAMP - n * interval '1 day', 'YYYYMMDD'), v.zyid
  FROM generate_series(0, 29) n
  CROSS JOIN (VALUES (43, 1202, 1, NULL::bigint), (41, 1201, 2, 800001), (41, 1201, 2, 800002)) AS v(ks, ys, bz, zyid)
  JOIN BM_YD0000 d ON d.YPNM00 IN (1, 2, 3, 4, 11, 13, 24) AND (n + d.YPNM00 + v.ys) % 3 <> 0;
