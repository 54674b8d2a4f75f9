-- Pinyin and wubi initials of a text, for the PYSM00 and WBSM00 look-up
-- columns of the catalogues.
--
-- Each character of the text, in order, gives: a Han character listed in
-- XT_HZPYWB its initial; an ASCII letter itself in upper case; an ASCII
-- digit itself.  Anything else (spaces, punctuation, brackets, full-width
-- forms, characters the table lacks) gives nothing.  A NULL or empty text
-- gives ''.
--
-- Pinyin follows the reading in the word: where a phrase of XT_HZPYCZ starts,
-- the longest such phrase gives the initials of all its characters (复方丹参
-- 滴丸 FFDSDW, not FFDCDW), and the text goes on after it.  The drug and herb
-- words of XT_YPPYCZ go before the general phrases (参麦注射液 SMZSY).  A
-- character that no phrase covers reads as drug names read it where XT_YPPYCZ
-- holds it alone (纤 xian: 纤溶酶 XRM), else by its commonest reading.  Wubi
-- codes follow the shape, so every character gives its own.
--
-- Built-ins are schema-qualified so that orafce on the search path cannot
-- take them over.

-- The initial of one character where no phrase covers it: an ASCII letter or
-- digit itself, a Han character its reading in drug names, else its own.
CREATE OR REPLACE FUNCTION SF_YJ_HZPYSM(p_ch text)
RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
AS $$
    SELECT CASE WHEN p_ch ~ '^[A-Za-z0-9]$' THEN pg_catalog.upper(p_ch)
                ELSE COALESCE((SELECT d.PY0000 FROM XT_YPPYCZ d WHERE d.CZ0000 = p_ch),
                              (SELECT h.PY0000 FROM XT_HZPYWB h WHERE h.HZ0000 = p_ch))
           END
$$;

CREATE OR REPLACE FUNCTION SF_YJ_GETPYSM(p1 text)
RETURNS text
LANGUAGE plpgsql STABLE PARALLEL SAFE
AS $$
DECLARE
    v_n integer := COALESCE(pg_catalog.length(p1), 0);
    v_pos integer[];
    v_len integer[];
    v_py text[];
    v_dpos integer[];
    v_dlen integer[];
    v_dpy text[];
    v_out text := '';
    v_i integer := 1;
    v_k integer := 1;
    v_hits integer;
BEGIN
    IF v_n = 0 THEN
        RETURN '';
    END IF;
    -- Drug and herb words (XT_YPPYCZ) first: the longest starting at each
    -- position.  Most names hold none, and then the general phrases are read
    -- as they are.
    SELECT pg_catalog.array_agg(m.pos ORDER BY m.pos), pg_catalog.array_agg(m.len ORDER BY m.pos),
           pg_catalog.array_agg(m.py ORDER BY m.pos)
      INTO v_dpos, v_dlen, v_dpy
      FROM (SELECT DISTINCT ON (s.pos) s.pos, pg_catalog.length(d.CZ0000) AS len, d.PY0000 AS py
              FROM pg_catalog.generate_series(1, v_n - 1) AS s(pos)
              JOIN XT_YPPYCZ d ON pg_catalog.substr(d.CZ0000, 1, 2) = pg_catalog.substr(p1, s.pos, 2)
             WHERE d.CZ0000 = pg_catalog.substr(p1, s.pos, pg_catalog.length(d.CZ0000))
               AND pg_catalog.length(d.CZ0000) > 1
             ORDER BY s.pos, pg_catalog.length(d.CZ0000) DESC) m;
    -- The longest general phrase starting at each position: a phrase is probed
    -- only where its first two characters stand.  None is taken where a drug
    -- word starts or that would reach into one.
    SELECT pg_catalog.array_agg(m.pos ORDER BY m.pos), pg_catalog.array_agg(m.len ORDER BY m.pos),
           pg_catalog.array_agg(m.py ORDER BY m.pos)
      INTO v_pos, v_len, v_py
      FROM (SELECT DISTINCT ON (s.pos) s.pos, pg_catalog.length(p.CZ0000) AS len, p.PY0000 AS py
              FROM pg_catalog.generate_series(1, v_n - 1) AS s(pos)
              JOIN XT_HZPYCZ p ON pg_catalog.substr(p.CZ0000, 1, 2) = pg_catalog.substr(p1, s.pos, 2)
             WHERE p.CZ0000 = pg_catalog.substr(p1, s.pos, pg_catalog.length(p.CZ0000))
               AND (v_dpos IS NULL
                    OR NOT EXISTS (SELECT 1 FROM pg_catalog.unnest(v_dpos) AS dp(pos)
                                    WHERE dp.pos >= s.pos AND dp.pos < s.pos + pg_catalog.length(p.CZ0000)))
             ORDER BY s.pos, pg_catalog.length(p.CZ0000) DESC) m;
    IF v_dpos IS NOT NULL THEN
        SELECT pg_catalog.array_agg(h.pos ORDER BY h.pos), pg_catalog.array_agg(h.len ORDER BY h.pos),
               pg_catalog.array_agg(h.py ORDER BY h.pos)
          INTO v_pos, v_len, v_py
          FROM (SELECT * FROM ROWS FROM (pg_catalog.unnest(v_dpos), pg_catalog.unnest(v_dlen),
                                           pg_catalog.unnest(v_dpy)) AS d(pos, len, py)
                UNION ALL
                SELECT * FROM ROWS FROM (pg_catalog.unnest(v_pos), pg_catalog.unnest(v_len),
                                           pg_catalog.unnest(v_py)) AS g(pos, len, py)
                 WHERE g.pos IS NOT NULL) h;
    END IF;
    v_hits := COALESCE(pg_catalog.array_length(v_pos, 1), 0);
    -- Each character's own initial where no phrase covers it.
    SELECT pg_catalog.string_agg(SF_YJ_HZPYSM(c.ch), '' ORDER BY c.pos)
      INTO v_out
      FROM pg_catalog.unnest(pg_catalog.string_to_array(p1, NULL)) WITH ORDINALITY AS c(ch, pos)
     WHERE v_hits = 0;
    IF v_hits = 0 THEN
        RETURN COALESCE(v_out, '');
    END IF;
    v_out := '';
    WHILE v_i <= v_n LOOP
        WHILE v_k <= v_hits AND v_pos[v_k] < v_i LOOP
            v_k := v_k + 1;
        END LOOP;
        IF v_k <= v_hits AND v_pos[v_k] = v_i THEN
            v_out := v_out || v_py[v_k];
            v_i := v_i + v_len[v_k];
        ELSE
            v_out := v_out || COALESCE(SF_YJ_HZPYSM(pg_catalog.substr(p1, v_i, 1)), '');
            v_i := v_i + 1;
        END IF;
    END LOOP;
    RETURN v_out;
END;
$$;

CREATE OR REPLACE FUNCTION SF_YJ_GETWBSM(p1 text)
RETURNS text
LANGUAGE plpgsql STABLE PARALLEL SAFE
AS $$
BEGIN
    RETURN (
        SELECT COALESCE(pg_catalog.string_agg(
                   CASE WHEN c.ch ~ '^[A-Za-z0-9]$' THEN pg_catalog.upper(c.ch)
                        ELSE (SELECT h.WB0000 FROM XT_HZPYWB h WHERE h.HZ0000 = c.ch)
                   END, '' ORDER BY c.pos), '')
        FROM pg_catalog.unnest(pg_catalog.string_to_array(p1, NULL)) WITH ORDINALITY AS c(ch, pos)
    );
END;
$$;

-- Both codes at once, for the name fields of the dictionary screens:
-- CALL SP_YK_GETPYWB('阿莫西林', NULL, NULL) returns p_py 'AMXL', p_wb 'BASS'.
CREATE OR REPLACE PROCEDURE SP_YK_GETPYWB(p_hz IN text, p_py INOUT text, p_wb INOUT text)
LANGUAGE plpgsql
AS $$
BEGIN
    p_py := SF_YJ_GETPYSM(p_hz);
    p_wb := SF_YJ_GETWBSM(p_hz);
END;
$$;

-- The stored initials columns drawn from names (the tables whose rows get
-- their initials from YK_NAME_INITIALS) follow the character and phrase tables
-- when these change; initials a user typed stay until the name changes, as the
-- row trigger keeps them.  Whether a row's initials were drawn is seen before
-- the tables change: SP_XT_JLPYSM notes, in a table of the transaction, each
-- row whose pinyin or wubi initials equal what its name draws then (or are
-- empty), and SP_XT_CXPYSM draws those again after the change.  A row is noted
-- once in a transaction and keeps its note while it holds the name and
-- initials noted, so a reload that empties a table and fills it again (DELETE
-- and COPY in one transaction) judges by the tables before the reload, and
-- initials typed that happen to equal what an emptied table draws stay typed.
-- Table and column names come from the catalogue, never from a caller.

-- The tables with drawn initials: name column, width and the text of the
-- row's key (its primary key, else its place).
CREATE OR REPLACE FUNCTION SF_XT_PYSM_TABLES()
RETURNS TABLE (tab regclass, name_col text, width integer, key_expr text)
LANGUAGE sql STABLE
AS $$
    SELECT t.tgrelid::regclass,
           pg_catalog.lower(pg_catalog.split_part(pg_catalog.encode(t.tgargs, 'escape'), '\000', 1)),
           pg_catalog.split_part(pg_catalog.encode(t.tgargs, 'escape'), '\000', 2)::integer,
           COALESCE((SELECT 'ROW(' || pg_catalog.string_agg(pg_catalog.format('t.%I', a.attname), ', '
                                                             ORDER BY k.ord) || ')::text'
                       FROM pg_catalog.pg_index i
                       CROSS JOIN LATERAL pg_catalog.unnest(i.indkey) WITH ORDINALITY AS k(attnum, ord)
                       JOIN pg_catalog.pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.attnum
                      WHERE i.indrelid = t.tgrelid AND i.indisprimary),
                    't.ctid::text')
      FROM pg_catalog.pg_trigger t
      JOIN pg_catalog.pg_proc f ON f.oid = t.tgfoid
     WHERE f.proname = 'yk_name_initials' AND NOT t.tgisinternal
     ORDER BY 1
$$;

-- Notes, before the tables change, which rows' initials were drawn from their
-- names: rows not yet noted in this transaction, or changed since.
CREATE OR REPLACE PROCEDURE SP_XT_JLPYSM()
LANGUAGE plpgsql
AS $$
DECLARE
    r record;
BEGIN
    IF pg_catalog.to_regclass('pg_temp.xt_pysm_drawn') IS NULL THEN
        CREATE TEMP TABLE xt_pysm_drawn (
            tab regclass,
            key text,
            name text,
            py text,
            wb text,
            py_drawn boolean,
            wb_drawn boolean,
            PRIMARY KEY (tab, key)
        ) ON COMMIT DROP;
    END IF;
    FOR r IN SELECT * FROM SF_XT_PYSM_TABLES() LOOP
        EXECUTE pg_catalog.format(
            'INSERT INTO pg_temp.xt_pysm_drawn AS d (tab, key, name, py, wb, py_drawn, wb_drawn)'
            ' SELECT %1$L::regclass, s.key, s.name, s.py, s.wb,'
            '        pg_catalog.btrim(COALESCE(s.py, '''')) = '''''
            '        OR s.py = pg_catalog.left(SF_YJ_GETPYSM(s.name), %2$s),'
            '        pg_catalog.btrim(COALESCE(s.wb, '''')) = '''''
            '        OR s.wb = pg_catalog.left(SF_YJ_GETWBSM(s.name), %2$s)'
            '   FROM (SELECT %3$s AS key, t.%4$I::text AS name, t.PYSM00::text AS py, t.WBSM00::text AS wb'
            '           FROM %1$s t) s'
            '  WHERE NOT EXISTS (SELECT 1 FROM pg_temp.xt_pysm_drawn n'
            '                     WHERE n.tab = %1$L::regclass AND n.key = s.key'
            '                       AND n.name IS NOT DISTINCT FROM s.name'
            '                       AND n.py IS NOT DISTINCT FROM s.py AND n.wb IS NOT DISTINCT FROM s.wb)'
            ' ON CONFLICT (tab, key) DO UPDATE'
            '    SET name = EXCLUDED.name, py = EXCLUDED.py, wb = EXCLUDED.wb,'
            '        py_drawn = EXCLUDED.py_drawn, wb_drawn = EXCLUDED.wb_drawn',
            r.tab, r.width, r.key_expr, r.name_col);
    END LOOP;
END;
$$;

-- Draws again, after the tables changed, the initials noted as drawn whose
-- rows still hold what was noted, and notes what they hold now.
CREATE OR REPLACE PROCEDURE SP_XT_CXPYSM()
LANGUAGE plpgsql
AS $$
DECLARE
    r record;
BEGIN
    IF pg_catalog.to_regclass('pg_temp.xt_pysm_drawn') IS NULL THEN
        RETURN;
    END IF;
    FOR r IN SELECT * FROM SF_XT_PYSM_TABLES() LOOP
        EXECUTE pg_catalog.format(
            'WITH drawn AS ('
            '    SELECT t.ctid AS tid, n.key,'
            '           CASE WHEN n.py_drawn THEN pg_catalog.left(SF_YJ_GETPYSM(n.name), %2$s) ELSE n.py END AS py,'
            '           CASE WHEN n.wb_drawn THEN pg_catalog.left(SF_YJ_GETWBSM(n.name), %2$s) ELSE n.wb END AS wb'
            '      FROM %1$s t'
            '      JOIN pg_temp.xt_pysm_drawn n ON n.tab = %1$L::regclass AND n.key = %3$s'
            '     WHERE (n.py_drawn OR n.wb_drawn)'
            '       AND n.name IS NOT DISTINCT FROM t.%4$I::text'
            '       AND n.py IS NOT DISTINCT FROM t.PYSM00::text AND n.wb IS NOT DISTINCT FROM t.WBSM00::text),'
            ' redrawn AS ('
            '    UPDATE %1$s t SET PYSM00 = d.py, WBSM00 = d.wb'
            '      FROM drawn d'
            '     WHERE t.ctid = d.tid'
            '       AND (t.PYSM00 IS DISTINCT FROM d.py OR t.WBSM00 IS DISTINCT FROM d.wb)'
            '    RETURNING d.key, t.PYSM00::text AS py, t.WBSM00::text AS wb)'
            ' UPDATE pg_temp.xt_pysm_drawn n SET py = u.py, wb = u.wb'
            '   FROM redrawn u'
            '  WHERE n.tab = %1$L::regclass AND n.key = u.key',
            r.tab, r.width, r.key_expr, r.name_col);
    END LOOP;
END;
$$;

CREATE OR REPLACE FUNCTION XT_HZPY_CHANGING() RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
    CALL SP_XT_JLPYSM();
    RETURN NULL;
END;
$$;

CREATE OR REPLACE FUNCTION XT_HZPY_CHANGED() RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
    CALL SP_XT_CXPYSM();
    RETURN NULL;
END;
$$;

CREATE OR REPLACE TRIGGER TR_XT_HZPYWB_JLPYSM BEFORE INSERT OR UPDATE OR DELETE OR TRUNCATE ON XT_HZPYWB
    FOR EACH STATEMENT EXECUTE FUNCTION XT_HZPY_CHANGING();
CREATE OR REPLACE TRIGGER TR_XT_HZPYCZ_JLPYSM BEFORE INSERT OR UPDATE OR DELETE OR TRUNCATE ON XT_HZPYCZ
    FOR EACH STATEMENT EXECUTE FUNCTION XT_HZPY_CHANGING();
CREATE OR REPLACE TRIGGER TR_XT_YPPYCZ_JLPYSM BEFORE INSERT OR UPDATE OR DELETE OR TRUNCATE ON XT_YPPYCZ
    FOR EACH STATEMENT EXECUTE FUNCTION XT_HZPY_CHANGING();
CREATE OR REPLACE TRIGGER TR_XT_HZPYWB_CXPYSM AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON XT_HZPYWB
    FOR EACH STATEMENT EXECUTE FUNCTION XT_HZPY_CHANGED();
CREATE OR REPLACE TRIGGER TR_XT_HZPYCZ_CXPYSM AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON XT_HZPYCZ
    FOR EACH STATEMENT EXECUTE FUNCTION XT_HZPY_CHANGED();
CREATE OR REPLACE TRIGGER TR_XT_YPPYCZ_CXPYSM AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON XT_YPPYCZ
    FOR EACH STATEMENT EXECUTE FUNCTION XT_HZPY_CHANGED();
