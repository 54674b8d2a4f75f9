-- Rights of employees, kept by the hospital's administration system for every
-- system and only read here (tables in db/schema/xt.sql).

-- A user's groups.
CREATE VIEW VW_XT_YHZB00 AS
SELECT z.YGBH00, z.ZBDM00
  FROM XT_YHZB00 z;

-- Departments a user may work in, per system, with the login name and the department kind.
CREATE VIEW VW_XT_YHBMQX AS
SELECT q.XTDM00, q.YGBH00, y.XKH000, q.BMBH00, b.BMXZ00, q.PLXH00
  FROM XT_YHBMQX q
  JOIN BM_YGBM00 y ON y.YGBH00 = q.YGBH00
  JOIN BM_BMBM00 b ON b.BMBH00 = q.BMBH00;

-- Modules a user holds through the groups, one row per system, employee and module.
-- The system code is blank-padded text, so that callers comparing with "+ " or "0 "
-- and callers comparing with "+" or "0" find the same rows.
CREATE VIEW VW_XT_YHMKQX AS
SELECT DISTINCT CAST(q.XTDM00 AS CHAR(10)) AS XTDM00, g.YGBH00, q.MKDM00
  FROM XT_ZBQX00 q
  JOIN VW_XT_YHZB00 g ON g.ZBDM00 = q.ZBDM00
  JOIN XT_XTMK00 m ON m.XTDM00 = q.XTDM00 AND m.MKDM00 = q.MKDM00;

-- The drug stores (department kind "6") a user may work in with this program
-- (system "3"), by employee and by login name, with the store's name and
-- whether it is in use (FLAG00 "1").  Every screen that lists or limits
-- notes to the user's stores asks this view.
CREATE VIEW VW_YK_YHYKQX AS
SELECT q.YGBH00, q.XKH000, q.BMBH00, b.BMMC00, b.FLAG00
  FROM VW_XT_YHBMQX q
  JOIN BM_BMBM00 b ON b.BMBH00 = q.BMBH00
 WHERE q.XTDM00 = '3' AND q.BMXZ00 = '6';
