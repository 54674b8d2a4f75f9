-- The drug word table from a word file, as the main role (db/admin/words.sh): the
-- rows of the file, each with its line, are in pg_temp.yk_words.  A fault names its
-- line; a word given twice with different initials names both lines.  Nothing is
-- written unless the whole file is right.
DO $$
DECLARE
    r record;
BEGIN
    SELECT w.LN, w.CZ0000, w.PY0000 INTO r
      FROM pg_temp.yk_words w
     WHERE w.CZ0000 IS NULL OR w.PY0000 IS NULL OR pg_catalog.length(w.CZ0000) NOT BETWEEN 1 AND 8
        OR w.PY0000 !~ '^[A-Z0-9]+$' OR pg_catalog.length(w.PY0000) <> pg_catalog.length(w.CZ0000)
     ORDER BY w.LN
     LIMIT 1;
    IF FOUND THEN
        RAISE EXCEPTION '词表文件第 % 行有误: 每行应为词(1-8个字)、制表符、与字数相同的大写首码', r.LN
            USING DETAIL = pg_catalog.format('第 %s 行: %s	%s', r.LN, r.CZ0000, r.PY0000);
    END IF;
    SELECT a.LN AS first_line, b.LN AS second_line, a.CZ0000, a.PY0000 AS first_py, b.PY0000 AS second_py INTO r
      FROM pg_temp.yk_words a
      JOIN pg_temp.yk_words b ON b.CZ0000 = a.CZ0000 AND b.LN > a.LN AND b.PY0000 <> a.PY0000
     ORDER BY b.LN, a.LN
     LIMIT 1;
    IF FOUND THEN
        RAISE EXCEPTION '词表文件第 % 行与第 % 行给同一个词“%”不同的首码', r.first_line, r.second_line, r.CZ0000
            USING DETAIL = pg_catalog.format('第 %s 行: %s	%s' || chr(10) || '第 %s 行: %s	%s', r.first_line,
                                             r.CZ0000, r.first_py, r.second_line, r.CZ0000, r.second_py);
    END IF;
END;
$$;
INSERT INTO XT_YPPYCZ (CZ0000, PY0000)
SELECT DISTINCT CZ0000, PY0000 FROM pg_temp.yk_words
ON CONFLICT (CZ0000) DO UPDATE SET PY0000 = EXCLUDED.PY0000
    WHERE XT_YPPYCZ.PY0000 IS DISTINCT FROM EXCLUDED.PY0000;
