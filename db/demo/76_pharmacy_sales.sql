-- The east branch with a pharmacy of its own, the pharmacies' issue types and a month
-- of their sales (up to today), for the hospital-wide sales report: lines in the base
-- unit and in the stock unit, some drugs sold at two prices, returns and transfers
-- that the report leaves out.

INSERT INTO XT_YYXX00 (YYID00, YYJC00, YYQC00, FLAG00) VALUES ('770005', '澄岭医院东院', '澄岭省人民医院东院', '0')
ON CONFLICT DO NOTHING;
INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, BMXZ00, FLAG00, CZBZ00, FYBZ00, PXXH00, YYID00)
VALUES (63, '0063', '东院药房', '2', '1', '1', '0', 63, '770005')
ON CONFLICT DO NOTHING;

INSERT INTO BM_YFCKLX (CKLXBH, CKLXMC) VALUES
 ('01', '门诊发药'), ('02', '住院发药'), ('03', '科室领药'), ('04', '调拨出库'), ('05', '报损出库'),
 ('06', '退库'), ('07', '盘亏')
ON CONFLICT DO NOTHING;

-- Every fifth drug is sold in whole stock units, the rest in base units; from the
-- fifteenth day back the retail price was 5% lower.
INSERT INTO YF_YPMXZ0 (YFBMBH, YPNM00, JZRQ00, JZXZ00, RCLXBH, ZHL000, FCSL00, FCDJ00, FCJE00, GJDJ00, GJFCJE)
SELECT s.yf, s.nm, s.rq, 'C', s.lx, s.zhl, s.sl, s.dj, round(s.sl * s.dj, 2), s.gj, round(s.sl * s.gj, 2)
  FROM (SELECT p.yf, d.YPNM00 nm, to_char(LOCALTIMESTAMP - n * interval '1 day', 'YYYYMMDD') rq,
               CASE WHEN (n + d.YPNM00) % 11 = 0 THEN '06' WHEN (n + d.YPNM00) % 13 = 0 THEN '04'
                    WHEN p.yf = 32 THEN '02' WHEN n % 7 = 3 THEN '03' ELSE '01' END lx,
               CASE WHEN d.YPNM00 % 5 = 0 THEN d.K2J000 ELSE 1 END zhl,
               CASE WHEN d.YPNM00 % 5 = 0 THEN 1 + (n + p.yf) % 3 ELSE 2 + (n * d.YPNM00 + p.yf) % 9 END sl,
               round(d.LSJ000 / d.K2J000 * CASE WHEN d.YPNM00 % 5 = 0 THEN d.K2J000 ELSE 1 END
                     * CASE WHEN n >= 15 THEN 0.95 ELSE 1 END, 4) dj,
               round(d.GJJ000 / d.K2J000 * CASE WHEN d.YPNM00 % 5 = 0 THEN d.K2J000 ELSE 1 END, 4) gj
          FROM generate_series(0, 29) n
          CROSS JOIN (VALUES (31), (32), (63)) AS p(yf)
          JOIN BM_YD0000 d ON d.TZRQ00 IS NULL AND d.YPNM00 <= 28 AND (d.YPNM00 + n + p.yf) % 4 <> 0) s;
