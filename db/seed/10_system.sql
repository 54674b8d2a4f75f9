-- This program's row among the systems of the hospital information system:
-- password login, new password hash in use.
INSERT INTO XT_YYXT00 (XTDM00, BMXZ00, DLFS00, MMXSF0) VALUES ('3', '6', '0', '1');
