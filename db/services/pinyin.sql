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

-- Its statements' plans are made once for every name: planned again for each
-- name, as the probes of the phrase tables would otherwise be, the planning
-- took most of a name's time.
CREATE OR REPLACE FUNCTION SF_YJ_GETPYSM(p1 text)
RETURNS text
LANGUAGE plpgsql STABLE PARALLEL SAFE
SET plan_cache_mode = force_generic_plan
SET enable_seqscan = off
AS $$
DECLARE
    v_n integer := COALESCE(pg_catalog.length(p1), 0);
    v_pos integer[];
    v_len integer[];
    v_py text[];
    v_dpos integer[];
    v_dlen integer[];
    v_dpy text[];
    v_chars text[];
    v_out text := '';
    v_i integer := 1;
    v_k integer := 1;
    v_d integer := 1;
    v_hits integer;
    v_dhits integer;
BEGIN
    IF v_n = 0 THEN
        RETURN '';
    END IF;
    -- Drug and herb words (XT_YPPYCZ) first: the longest starting at each
    -- position.  Most names hold none, and then the general phrases are read
    -- as they are.  Probed position by position where the word's first two
    -- characters stand, as the phrases are: joined to the positions, a plan kept
    -- for any name read every word of a large word table for each name.
    SELECT pg_catalog.array_agg(m.pos ORDER BY m.pos), pg_catalog.array_agg(m.len ORDER BY m.pos),
           pg_catalog.array_agg(m.py ORDER BY m.pos)
      INTO v_dpos, v_dlen, v_dpy
      FROM (SELECT s.pos, d.len, d.py
              FROM pg_catalog.generate_series(1, v_n - 1) AS s(pos)
             CROSS JOIN LATERAL (
                   SELECT pg_catalog.length(d.CZ0000) AS len, d.PY0000 AS py
                     FROM XT_YPPYCZ d
                    WHERE pg_catalog.substr(d.CZ0000, 1, 2) = pg_catalog.substr(p1, s.pos, 2)
                      AND d.CZ0000 = pg_catalog.substr(p1, s.pos, pg_catalog.length(d.CZ0000))
                      AND pg_catalog.length(d.CZ0000) > 1
                    ORDER BY pg_catalog.length(d.CZ0000) DESC
                    LIMIT 1) d) m;
    -- The longest general phrase starting at each position: a phrase is probed
    -- only where its first two characters stand, position by position (a plan
    -- kept for any name then still probes the index rather than reading every
    -- phrase).  None is taken where a drug word starts or that would reach into
    -- one.
    SELECT pg_catalog.array_agg(m.pos ORDER BY m.pos), pg_catalog.array_agg(m.len ORDER BY m.pos),
           pg_catalog.array_agg(m.py ORDER BY m.pos)
      INTO v_pos, v_len, v_py
      FROM (SELECT s.pos, p.len, p.py
              FROM pg_catalog.generate_series(1, v_n - 1) AS s(pos)
             CROSS JOIN LATERAL (
                   SELECT pg_catalog.length(p.CZ0000) AS len, p.PY0000 AS py
                     FROM XT_HZPYCZ p
                    WHERE pg_catalog.substr(p.CZ0000, 1, 2) = pg_catalog.substr(p1, s.pos, 2)
                      AND p.CZ0000 = pg_catalog.substr(p1, s.pos, pg_catalog.length(p.CZ0000))
                      AND (v_dpos IS NULL
                           OR NOT EXISTS (SELECT 1 FROM pg_catalog.unnest(v_dpos) AS dp(pos)
                                           WHERE dp.pos >= s.pos AND dp.pos < s.pos + pg_catalog.length(p.CZ0000)))
                    ORDER BY pg_catalog.length(p.CZ0000) DESC
                    LIMIT 1) p) m;
    v_hits := COALESCE(pg_catalog.array_length(v_pos, 1), 0);
    v_dhits := COALESCE(pg_catalog.array_length(v_dpos, 1), 0);
    -- Each character's own initial, for where no phrase covers it: read in one
    -- statement rather than one call a character, as SF_YJ_HZPYSM reads it.
    SELECT pg_catalog.array_agg(
               CASE WHEN c.ch ~ '^[A-Za-z0-9]$' THEN pg_catalog.upper(c.ch)
                    ELSE COALESCE((SELECT d.PY0000 FROM XT_YPPYCZ d WHERE d.CZ0000 = c.ch),
                                  (SELECT h.PY0000 FROM XT_HZPYWB h WHERE h.HZ0000 = c.ch), '')
               END ORDER BY c.pos)
      INTO v_chars
      FROM pg_catalog.unnest(pg_catalog.string_to_array(p1, NULL)) WITH ORDINALITY AS c(ch, pos);
    IF v_hits = 0 AND v_dhits = 0 THEN
        RETURN pg_catalog.array_to_string(v_chars, '');
    END IF;
    -- The drug words and the phrases, each in the order of their positions, never
    -- start at one position (a phrase gives way to a drug word).
    v_out := '';
    WHILE v_i <= v_n LOOP
        WHILE v_k <= v_hits AND v_pos[v_k] < v_i LOOP
            v_k := v_k + 1;
        END LOOP;
        WHILE v_d <= v_dhits AND v_dpos[v_d] < v_i LOOP
            v_d := v_d + 1;
        END LOOP;
        IF v_d <= v_dhits AND v_dpos[v_d] = v_i THEN
            v_out := v_out || v_dpy[v_d];
            v_i := v_i + v_dlen[v_d];
        ELSIF v_k <= v_hits AND v_pos[v_k] = v_i THEN
            v_out := v_out || v_py[v_k];
            v_i := v_i + v_len[v_k];
        ELSE
            v_out := v_out || v_chars[v_i];
            v_i := v_i + 1;
        END IF;
    END LOOP;
    RETURN v_out;
END;
$$;

-- A plan made once, as for the pinyin initials.
CREATE OR REPLACE FUNCTION SF_YJ_GETWBSM(p1 text)
RETURNS text
LANGUAGE plpgsql STABLE PARALLEL SAFE
SET plan_cache_mode = force_generic_plan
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

-- The stored initials drawn from names follow the character and word tables
-- when these change; initials a user typed stay.  Whether a row's initials
-- were typed is the record YK_NAME_INITIALS writes with them (PYSMSR, WBSMSR;
-- PYSMTY's TYSMSR by YK_GENERIC_INITIALS), never a comparison made when the
-- tables change, which an emptied or half-changed table would answer wrongly.
--
-- A change of a word table takes the tables' lock (SP_XT_PYSM_LOCK) in
-- exclusive mode before it writes, and keeps it to its commit; every statement
-- that writes a table with drawn initials takes it in share mode before it
-- locks a row (db/services/catalogue.sql), so the two never wait for each other
-- the other way round.  So no name is drawn from tables another transaction is
-- changing, no name written by a transaction still open is missed by the
-- drawing at a change's commit, and two administrators' changes follow one
-- another, the second drawing from the first's rows.  A change is made in a
-- READ COMMITTED transaction only: the drawing at its commit must see the names
-- written meanwhile, which a snapshot taken earlier would not show.  Each
-- statement notes in XT_PYSMCX the words and characters it wrote; at commit
-- (or at SP_XT_CXPYSM) the names holding one of them are drawn again, those
-- alone, and written only where their initials come out otherwise.  A
-- statement that writes thousands of words, or empties a table, has every name
-- drawn again, once for the transaction however many statements it holds.
-- Table and column names come from the catalogue, never from a caller.

-- The tables' lock: exclusive for a change of the tables, shared for a draw.
CREATE OR REPLACE PROCEDURE SP_XT_PYSM_LOCK(p_exclusive boolean)
LANGUAGE plpgsql
AS $$
BEGIN
    IF p_exclusive THEN
        PERFORM pg_catalog.pg_advisory_xact_lock(pg_catalog.hashtext('XT_HZPYWB'), pg_catalog.hashtext('XT_PYSMCX'));
    ELSE
        PERFORM pg_catalog.pg_advisory_xact_lock_shared(pg_catalog.hashtext('XT_HZPYWB'),
                                                        pg_catalog.hashtext('XT_PYSMCX'));
    END IF;
END;
$$;

-- The tables with drawn initials: the program's own tables of schema public
-- whose rows get their initials from the program's own trigger functions (a
-- function of that name elsewhere is not theirs); name column, initials
-- columns and their records of typing, and width.  Dropped first: an older
-- database's gives one column more (the row's key as text), and CREATE OR
-- REPLACE cannot change the columns a function returns.
DROP FUNCTION IF EXISTS SF_XT_PYSM_TABLES();
CREATE FUNCTION SF_XT_PYSM_TABLES()
RETURNS TABLE (tab regclass, name_col text, py_col text, py_typed text, wb_col text, wb_typed text, width integer)
LANGUAGE sql STABLE
AS $$
    SELECT t.tgrelid::regclass,
           CASE WHEN f.generic THEN 'yptym0'
                ELSE pg_catalog.lower(pg_catalog.split_part(pg_catalog.encode(t.tgargs, 'escape'), '\000', 1)) END,
           CASE WHEN f.generic THEN 'pysmty' ELSE 'pysm00' END,
           CASE WHEN f.generic THEN 'tysmsr' ELSE 'pysmsr' END,
           CASE WHEN f.generic THEN NULL ELSE 'wbsm00' END,
           CASE WHEN f.generic THEN NULL ELSE 'wbsmsr' END,
           pg_catalog.split_part(pg_catalog.encode(t.tgargs, 'escape'), '\000',
                                 CASE WHEN f.generic THEN 1 ELSE 2 END)::integer
      FROM pg_catalog.pg_trigger t
      JOIN pg_catalog.pg_class c ON c.oid = t.tgrelid
      JOIN (VALUES (pg_catalog.to_regprocedure('public.yk_name_initials()'), false),
                   (pg_catalog.to_regprocedure('public.yk_generic_initials()'), true)) AS f(fn, generic)
        ON f.fn = t.tgfoid
     WHERE c.relnamespace = 'public'::regnamespace AND NOT t.tgisinternal
     ORDER BY 1, 3
$$;

-- Takes the word tables' lock for a change of them, as a statement that writes
-- one does (an upgrade takes it before it lays the generated tables over a
-- database's).
CREATE OR REPLACE PROCEDURE SP_XT_JLPYSM()
LANGUAGE plpgsql
AS $$
BEGIN
    CALL SP_XT_PYSM_LOCK(true);
END;
$$;

-- Draws again, now, the initials recorded as drawn of the names that hold a
-- word or character noted in XT_PYSMCX (every name where that is noted),
-- writes those that come out otherwise, and empties the notes.  A word of the
-- phrase tables changes pinyin initials only; a character of XT_HZPYWB both
-- codes.  Each text is drawn once however many rows and columns hold it (a
-- generic name is shared by many drugs), and a row is found again by its key.
-- (Compiling the statements brings nothing: their time is in the drawing
-- functions.)
CREATE OR REPLACE PROCEDURE SP_XT_CXPYSM()
LANGUAGE plpgsql
SET jit = off
AS $$
DECLARE
    v_every_py boolean;
    v_every_wb boolean;
    v_py_words text[];
    v_wb_words text[];
    v_match text;
    v_code text;
    v_py_names text;
    v_wb_names text;
    v_select text;
    v_set text;
    v_differs text;
    v_due text;
    v_key_select text;
    v_key_join text;
    v_n integer;
    r record;
    c record;
    k record;
BEGIN
    CALL SP_XT_PYSM_LOCK(true);
    SELECT COALESCE(pg_catalog.bool_or(x.LX0000 IN ('Q', 'P')), false),
           COALESCE(pg_catalog.bool_or(x.LX0000 = 'Q'), false),
           pg_catalog.array_agg(DISTINCT x.CZ0000::text) FILTER (WHERE x.LX0000 IN ('Z', 'C')),
           pg_catalog.array_agg(DISTINCT x.CZ0000::text) FILTER (WHERE x.LX0000 = 'Z')
      INTO v_every_py, v_every_wb, v_py_words, v_wb_words
      FROM XT_PYSMCX x;
    DELETE FROM XT_PYSMCX;
    -- Past some thousands of words one pass over every name costs less than
    -- looking for each word in each name.
    IF pg_catalog.cardinality(v_py_words) > 2000 THEN
        v_every_py := true;
    END IF;
    IF pg_catalog.cardinality(v_wb_words) > 2000 THEN
        v_every_wb := true;
    END IF;
    IF NOT v_every_py AND v_py_words IS NULL AND NOT v_every_wb AND v_wb_words IS NULL THEN
        RETURN;
    END IF;
    PERFORM pg_catalog.set_config('yk.initials_redraw', 'on', true);
    -- One statement a table: its rows due read once, with the texts they draw and
    -- whether each column is due; the texts drawn, each once, into one value of
    -- each kind (pinyin, wubi), looked up rather than joined (how many names hold
    -- a word is a guess to the planner, which, taken low, compared every row with
    -- every text); a row written only where its initials come out otherwise.
    FOR r IN SELECT x.tab, pg_catalog.jsonb_agg(pg_catalog.to_jsonb(x) ORDER BY x.py_col) AS cols
               FROM SF_XT_PYSM_TABLES() x GROUP BY x.tab LOOP
        v_py_names := '';
        v_wb_names := '';
        v_select := '';
        v_set := '';
        v_differs := '';
        v_due := '';
        v_n := 0;
        FOR c IN SELECT * FROM pg_catalog.jsonb_to_recordset(r.cols)
                                   AS x(name_col text, py_col text, py_typed text, wb_col text, wb_typed text, width integer) LOOP
            FOR k IN SELECT * FROM (VALUES ('py', c.py_col, c.py_typed, v_every_py, v_py_words),
                                           ('wb', c.wb_col, c.wb_typed, v_every_wb, v_wb_words)) AS v(kind, col, typed, every, words)
                      WHERE v.col IS NOT NULL AND (v.every OR v.words IS NOT NULL) LOOP
                IF k.every THEN
                    v_match := 'true';
                ELSIF pg_catalog.cardinality(k.words) > 8 THEN
                    v_match := pg_catalog.format('EXISTS (SELECT 1 FROM pg_catalog.unnest(%L::text[]) AS w(w)'
                                                 ' WHERE pg_catalog.strpos(s.%I, w.w) > 0)', k.words, c.name_col);
                ELSE
                    -- lower(name) LIKE '%word%', which a name's trigram index serves.
                    SELECT pg_catalog.string_agg(
                               pg_catalog.format('pg_catalog.lower(s.%I) LIKE %L', c.name_col,
                                                 '%' || pg_catalog.replace(pg_catalog.replace(pg_catalog.replace(
                                                            pg_catalog.lower(w), '\', '\\'), '%', '\%'), '_', '\_') || '%'),
                               ' OR ')
                      INTO v_match
                      FROM pg_catalog.unnest(k.words) AS w;
                END IF;
                v_match := pg_catalog.format('s.%I IS FALSE AND (%s)', k.typed, v_match);
                v_n := v_n + 1;
                v_select := v_select || pg_catalog.format(', s.%I::text AS name_%s, (%s) AS due_%s', c.name_col, v_n,
                                                          v_match, v_n);
                IF k.kind = 'py' THEN
                    v_py_names := v_py_names || pg_catalog.format(' UNION SELECT u.name_%1$s FROM yk_due u WHERE u.due_%1$s',
                                                                  v_n);
                ELSE
                    v_wb_names := v_wb_names || pg_catalog.format(' UNION SELECT u.name_%1$s FROM yk_due u WHERE u.due_%1$s',
                                                                  v_n);
                END IF;
                v_code := pg_catalog.format('pg_catalog.left(COALESCE(yk_drawn.%s ->> d.name_%s, %L), %s)', k.kind, v_n,
                                            '', c.width);
                IF c.wb_col IS NULL THEN
                    -- A generic name's initials: none without the name.
                    v_code := 'NULLIF(' || v_code || ', '''')';
                END IF;
                v_set := v_set || pg_catalog.format(', %1$I = CASE WHEN d.due_%2$s THEN %3$s ELSE t.%1$I END', k.col, v_n,
                                                    v_code);
                v_differs := v_differs || pg_catalog.format(' OR (d.due_%1$s AND t.%2$I IS DISTINCT FROM %3$s)', v_n,
                                                            k.col, v_code);
                v_due := v_due || pg_catalog.format(' OR (%s)', v_match);
            END LOOP;
        END LOOP;
        CONTINUE WHEN v_n = 0;
        -- The row's key: its primary key's columns, else where it lies.
        SELECT pg_catalog.string_agg(pg_catalog.format(', s.%I AS key_%s', a.attname, i.ord), '' ORDER BY i.ord),
               pg_catalog.string_agg(pg_catalog.format('t.%I = d.key_%s', a.attname, i.ord), ' AND ' ORDER BY i.ord)
          INTO v_key_select, v_key_join
          FROM pg_catalog.pg_index x
         CROSS JOIN LATERAL pg_catalog.unnest(x.indkey) WITH ORDINALITY AS i(attnum, ord)
          JOIN pg_catalog.pg_attribute a ON a.attrelid = x.indrelid AND a.attnum = i.attnum
         WHERE x.indrelid = r.tab AND x.indisprimary;
        IF v_key_select IS NULL THEN
            v_key_select := ', s.ctid AS key_1';
            v_key_join := 't.ctid = d.key_1';
        END IF;
        EXECUTE pg_catalog.format(
            'WITH yk_due AS MATERIALIZED (SELECT %1$s%2$s FROM %3$s s WHERE %4$s),'
            '     yk_drawn AS MATERIALIZED ('
            '  SELECT (SELECT pg_catalog.jsonb_object_agg(n.nm, SF_YJ_GETPYSM(n.nm)) FROM (%5$s) n(nm)'
            '           WHERE n.nm IS NOT NULL) AS py,'
            '         (SELECT pg_catalog.jsonb_object_agg(n.nm, SF_YJ_GETWBSM(n.nm)) FROM (%6$s) n(nm)'
            '           WHERE n.nm IS NOT NULL) AS wb)'
            ' UPDATE %3$s t SET %7$s'
            '   FROM yk_due d CROSS JOIN yk_drawn'
            '  WHERE %8$s AND (%9$s)',
            pg_catalog.substr(v_key_select, 3), v_select, r.tab, pg_catalog.substr(v_due, 5),
            COALESCE(NULLIF(pg_catalog.substr(v_py_names, 8), ''), 'SELECT NULL::text WHERE false'),
            COALESCE(NULLIF(pg_catalog.substr(v_wb_names, 8), ''), 'SELECT NULL::text WHERE false'),
            pg_catalog.substr(v_set, 3), v_key_join, pg_catalog.substr(v_differs, 5));
    END LOOP;
    PERFORM pg_catalog.set_config('yk.initials_redraw', 'off', true);
END;
$$;

-- Before a statement writes a word table: the tables' lock.
CREATE OR REPLACE FUNCTION XT_HZPY_CHANGING() RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
    IF pg_catalog.current_setting('transaction_isolation') <> 'read committed' THEN
        RAISE EXCEPTION '拼音词表只能在“读已提交”(READ COMMITTED)隔离级别的事务中修改'
            USING DETAIL = pg_catalog.format('当前事务的隔离级别为 %s: 提交时重新生成首码将看不到其间保存的名称。',
                                             pg_catalog.current_setting('transaction_isolation')),
                  ERRCODE = 'invalid_transaction_state';
    END IF;
    CALL SP_XT_PYSM_LOCK(true);
    RETURN NULL;
END;
$$;

-- After it: the words and characters it wrote, old and new, noted for the
-- commit (every name, past some thousands of them or when a table is emptied), and
-- the transaction's one row that draws them again at its commit.  A character
-- (XT_HZPYWB) is noted for both codes ('Z', every name 'Q'), a word of the phrase
-- tables for the pinyin initials alone ('C', every name 'P'): wubi codes are
-- drawn from the characters only.
CREATE OR REPLACE FUNCTION XT_HZPY_CHANGED() RETURNS trigger
LANGUAGE plpgsql
AS $$
DECLARE
    v_rows bigint := 0;
    v_chars boolean := TG_TABLE_NAME = 'xt_hzpywb';
    v_every character(1) := CASE WHEN v_chars THEN 'Q' ELSE 'P' END;
    v_one character(1) := CASE WHEN v_chars THEN 'Z' ELSE 'C' END;
BEGIN
    IF TG_OP = 'TRUNCATE' THEN
        INSERT INTO XT_PYSMCX (LX0000) VALUES (v_every);
    ELSE
        IF TG_OP = 'DELETE' THEN
            SELECT pg_catalog.count(*) INTO v_rows FROM pysm_old;
        ELSE
            SELECT pg_catalog.count(*) INTO v_rows FROM pysm_new;
        END IF;
        IF v_rows = 0 THEN
            RETURN NULL;
        ELSIF v_rows > 2000 THEN
            INSERT INTO XT_PYSMCX (LX0000) VALUES (v_every);
        ELSIF TG_OP = 'INSERT' THEN
            INSERT INTO XT_PYSMCX (LX0000, CZ0000)
            SELECT v_one, COALESCE(pg_catalog.to_jsonb(n) ->> 'cz0000', pg_catalog.to_jsonb(n) ->> 'hz0000')
              FROM pysm_new n;
        ELSIF TG_OP = 'DELETE' THEN
            INSERT INTO XT_PYSMCX (LX0000, CZ0000)
            SELECT v_one, COALESCE(pg_catalog.to_jsonb(o) ->> 'cz0000', pg_catalog.to_jsonb(o) ->> 'hz0000')
              FROM pysm_old o;
        ELSE
            INSERT INTO XT_PYSMCX (LX0000, CZ0000)
            SELECT v_one, COALESCE(pg_catalog.to_jsonb(n) ->> 'cz0000', pg_catalog.to_jsonb(n) ->> 'hz0000')
              FROM pysm_new n
            UNION
            SELECT v_one, COALESCE(pg_catalog.to_jsonb(o) ->> 'cz0000', pg_catalog.to_jsonb(o) ->> 'hz0000')
              FROM pysm_old o;
        END IF;
    END IF;
    IF COALESCE(pg_catalog.current_setting('yk.initials_due', true), '') <> 'on' THEN
        PERFORM pg_catalog.set_config('yk.initials_due', 'on', true);
        INSERT INTO XT_PYSMCX (LX0000) VALUES ('M');
    END IF;
    RETURN NULL;
END;
$$;

-- At the commit of a transaction that changed a word table.
CREATE OR REPLACE FUNCTION XT_PYSMCX_DUE() RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
    CALL SP_XT_CXPYSM();
    RETURN NULL;
END;
$$;

DROP TRIGGER IF EXISTS TR_XT_PYSMCX_CX ON XT_PYSMCX;
CREATE CONSTRAINT TRIGGER TR_XT_PYSMCX_CX AFTER INSERT ON XT_PYSMCX
    DEFERRABLE INITIALLY DEFERRED FOR EACH ROW WHEN (NEW.LX0000 = 'M') EXECUTE FUNCTION XT_PYSMCX_DUE();

-- On each word table: the lock before a statement writes it, the notes after; the
-- notes read the rows the statement wrote, which only a trigger of one kind of
-- statement can name.
DO $$
DECLARE
    v_tab text;
BEGIN
    FOREACH v_tab IN ARRAY ARRAY['xt_hzpywb', 'xt_hzpycz', 'xt_yppycz'] LOOP
        EXECUTE pg_catalog.format(
            'CREATE OR REPLACE TRIGGER %I BEFORE INSERT OR UPDATE OR DELETE OR TRUNCATE ON %I'
            ' FOR EACH STATEMENT EXECUTE FUNCTION XT_HZPY_CHANGING()', 'tr_' || v_tab || '_jlpysm', v_tab);
        EXECUTE pg_catalog.format(
            'CREATE OR REPLACE TRIGGER %I AFTER INSERT ON %I REFERENCING NEW TABLE AS pysm_new'
            ' FOR EACH STATEMENT EXECUTE FUNCTION XT_HZPY_CHANGED()', 'tr_' || v_tab || '_cxpysm_i', v_tab);
        EXECUTE pg_catalog.format(
            'CREATE OR REPLACE TRIGGER %I AFTER UPDATE ON %I REFERENCING OLD TABLE AS pysm_old NEW TABLE AS pysm_new'
            ' FOR EACH STATEMENT EXECUTE FUNCTION XT_HZPY_CHANGED()', 'tr_' || v_tab || '_cxpysm_u', v_tab);
        EXECUTE pg_catalog.format(
            'CREATE OR REPLACE TRIGGER %I AFTER DELETE ON %I REFERENCING OLD TABLE AS pysm_old'
            ' FOR EACH STATEMENT EXECUTE FUNCTION XT_HZPY_CHANGED()', 'tr_' || v_tab || '_cxpysm_d', v_tab);
        EXECUTE pg_catalog.format(
            'CREATE OR REPLACE TRIGGER %I AFTER TRUNCATE ON %I'
            ' FOR EACH STATEMENT EXECUTE FUNCTION XT_HZPY_CHANGED()', 'tr_' || v_tab || '_cxpysm_t', v_tab);
    END LOOP;
END;
$$;

-- Rows written before the record of typing existed (an upgrade of an older
-- database) get it once, by what the word tables draw before the upgrade lays
-- the generated tables over them: initials other than what their name draws
-- were typed.
DO $$
DECLARE
    r record;
BEGIN
    FOR r IN SELECT * FROM SF_XT_PYSM_TABLES() LOOP
        EXECUTE pg_catalog.format(
            'UPDATE %1$s t SET %3$I = NOT (pg_catalog.btrim(COALESCE(t.%2$I, '''')) = '''''
            '                              OR t.%2$I = pg_catalog.left(SF_YJ_GETPYSM(t.%4$I), %5$s))'
            ' WHERE t.%3$I IS NULL',
            r.tab, r.py_col, r.py_typed, r.name_col, r.width);
        IF r.wb_col IS NOT NULL THEN
            EXECUTE pg_catalog.format(
                'UPDATE %1$s t SET %3$I = NOT (pg_catalog.btrim(COALESCE(t.%2$I, '''')) = '''''
                '                              OR t.%2$I = pg_catalog.left(SF_YJ_GETWBSM(t.%4$I), %5$s))'
                ' WHERE t.%3$I IS NULL',
                r.tab, r.wb_col, r.wb_typed, r.name_col, r.width);
        END IF;
    END LOOP;
END;
$$;
