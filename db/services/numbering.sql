-- Document numbers.
--
-- A document number is 12 characters: the period "YYYYMM" of the database
-- date, then the serial of the document within its numbering key and that
-- month, zero-padded to 6 digits.  The 123rd receipt of December 2026 is
-- 202612000123.  Each key counts on its own and starts again at 1 every
-- month; a month holds at most 999999 numbers per key.
--
-- The counters live in XT_DJBHJS, one row per key (DJBHJM) and period
-- (JSQJ00) holding the last serial given (DQXH00).  SF_YK_GETLSH is called
-- inside the transaction that saves the document: it takes the counter row
-- with an upsert and keeps its lock until that transaction ends, so a second
-- workstation drawing on the same key waits, two documents never get the
-- same number, and a save that rolls back hands its number back (no gaps).
--
-- SF_YK_GETDJH turns the short number a user types into the full number it
-- stands for, without drawing one:
--   blank or NULL        ''
--   12 or more chars     as typed
--   7 to 11 chars        the first (12 - length) characters of the current
--                        period, then the typed text ('2000123' -> '202612000123'
--                        in December 2026)
--   1 to 6 chars         the current period, then the typed text zero-padded
--                        on the left to 6 ('123' -> '202612000123')
-- Every key completes the same way, the query keys ending in "_CX"
-- (YKRKDH_CX, YKYPQLDH_CX) included.
--
-- Built-ins are schema-qualified so that orafce on the search path cannot
-- take them over.

CREATE OR REPLACE FUNCTION SF_YK_GETLSH(p_lsh text)
RETURNS text
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    v_period CONSTANT text := pg_catalog.to_char(LOCALTIMESTAMP, 'YYYYMM');
    v_serial integer;
BEGIN
    IF p_lsh IS NULL OR pg_catalog.btrim(p_lsh) = '' THEN
        RAISE EXCEPTION 'SF_YK_GETLSH: numbering key is empty'
            USING ERRCODE = 'invalid_parameter_value';
    END IF;

    INSERT INTO XT_DJBHJS AS d (DJBHJM, JSQJ00, DQXH00)
    VALUES (p_lsh, v_period, 1)
    ON CONFLICT (DJBHJM, JSQJ00) DO UPDATE SET DQXH00 = d.DQXH00 + 1
    RETURNING d.DQXH00 INTO v_serial;

    -- Raising undoes the increment with the failed statement, so the
    -- counter stays at its limit and every further draw this month fails too.
    IF v_serial > 999999 THEN
        RAISE EXCEPTION 'SF_YK_GETLSH: numbering key % has used all 999999 numbers of period %',
            p_lsh, v_period
            USING ERRCODE = 'numeric_value_out_of_range';
    END IF;

    RETURN v_period || pg_catalog.lpad(v_serial::text, 6, '0');
END;
$$;

-- p_lsh is taken for the callers' sake: every key has the same form.
CREATE OR REPLACE FUNCTION SF_YK_GETDJH(p_lsh text, p_djh text)
RETURNS text
LANGUAGE plpgsql STABLE
AS $$
DECLARE
    v_period CONSTANT text := pg_catalog.to_char(LOCALTIMESTAMP, 'YYYYMM');
    v_typed CONSTANT text := pg_catalog.btrim(COALESCE(p_djh, ''));
    v_len CONSTANT integer := pg_catalog.char_length(v_typed);
BEGIN
    IF v_len = 0 THEN
        RETURN '';
    ELSIF v_len >= 12 THEN
        RETURN v_typed;
    ELSIF v_len >= 7 THEN
        RETURN pg_catalog.left(v_period, 12 - v_len) || v_typed;
    ELSE
        RETURN v_period || pg_catalog.lpad(v_typed, 6, '0');
    END IF;
END;
$$;
