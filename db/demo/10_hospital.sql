-- The demo hospital: one central drug store, two pharmacies, a ward and its staff.
-- Passwords are set by scripts/run (the hash depends on this installation's secrets).
INSERT INTO XT_YYXX00 (YYID00, YYJC00, YYQC00, FLAG00) VALUES ('770001', '澄岭医院', '澄岭省人民医院', '1');

INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, BMXZ00, FLAG00, CZBZ00, FYBZ00, PXXH00, YYID00) VALUES
 (24, '0024', '中心药库', '6', '1', '1', '0', 1, '770001'),
 (31, '0031', '门诊药房', '2', '1', '1', '0', 2, '770001'),
 (32, '0032', '住院药房', '3', '1', '1', '0', 3, '770001'),
 (41, '0041', '内科病区', '9', '1', '1', '0', 4, '770001');

INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, BMBH00, CZBZ00, YGXZ00, PYSM00, WBSM00) VALUES
 (1001, 'admin', '系统管理员', 24, '1', '1', 'XTGLY', 'TXYV'),
 (1002, 'kg01', '王库管', 24, '1', '6', 'WKG', 'GYT'),
 (1003, 'cg01', '李采购', 24, '1', '6', 'LCG', 'SEG');
