-- This program's row among the systems of the hospital information system:
-- password login, new password hash in use.
INSERT INTO XT_YYXT00 (XTDM00, BMXZ00, DLFS00, MMXSF0) VALUES ('3', '6', '0', '1');
-- The program version recorded for this system (compared at login).
UPDATE XT_YYXT00 SET XTBB00 = '05.00.151216.000' WHERE XTDM00 = '3';
