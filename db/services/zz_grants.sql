-- The bootstrap account may read the encoded main account and log its own connection; nothing else.
GRANT SELECT ON XT_DBMS00 TO yk_boot;
GRANT INSERT ON XT_XTLJ00 TO yk_boot;
