-- Rights of the demo staff. The administrator holds every module of every system
-- and may work in the store and both pharmacies; the store keeper and the buyer
-- work in the central store with the modules of their daily work.
INSERT INTO XT_XTZB00 (ZBDM00, ZBJB00) VALUES ('YKADMIN', '1'), ('YKKG', '2'), ('YKCG', '2');

INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (1001, 'YKADMIN'), (1002, 'YKKG'), (1003, 'YKCG');

INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00)
SELECT XTDM00, 'YKADMIN', MKDM00 FROM XT_XTMK00;

INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00)
SELECT XTDM00, 'YKKG', MKDM00 FROM XT_XTMK00
 WHERE XTDM00 = '3'
   AND MKNBMC IN ('R_YPRK', 'R_RKQR', 'R_RKSH', 'R_TKDSR', 'R_TKDQR', 'C_SLDSR', 'C_SLDCL', 'C_SLDSH',
                  'C_DBCK', 'C_DBCKQR', 'K_BSDJ', 'K_BSQR', 'K_KCLXE', 'K_YPKCYJ', 'K_YXQGL',
                  'S_XGKL', 'S_Options', 'S_Exit', 'H_About');

INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00)
SELECT XTDM00, 'YKCG', MKDM00 FROM XT_XTMK00
 WHERE XTDM00 = '3'
   AND MKNBMC IN ('K_CGJHGL', 'K_CGJHDQR', 'K_CGJHSH', 'K_YPCGDJH', 'K_CGDDHQR', 'K_CGZRKCL',
                  'S_GHDW', 'S_XGKL', 'S_Options', 'S_Exit', 'H_About');

INSERT INTO XT_YHBMQX (XTDM00, YGBH00, BMBH00, PLXH00) VALUES
 ('3', 1001, 24, 1), ('3', 1001, 31, 2), ('3', 1001, 32, 3),
 ('3', 1002, 24, 1),
 ('3', 1003, 24, 1);
