-- Pinyin and wubi initials of a text, for the PYSM00 and WBSM00 look-up
-- columns of the catalogues.
--
-- Each character of the text, in order, gives: a Han character listed in
-- XT_HZPYWB its initial; an ASCII letter itself in upper case; an ASCII
-- digit itself.  Anything else (spaces, punctuation, brackets, full-width
-- forms, characters the table lacks) gives nothing.  A NULL or empty text
-- gives ''.
--
-- One statement per call: the text is split into characters with their
-- positions and each character is looked up by the primary key.  The
-- look-up is a scalar subquery rather than a join so that it stays an index
-- probe whatever the planner guesses about the number of characters.
-- Built-ins are schema-qualified so that orafce on the search path cannot
-- take them over.

CREATE OR REPLACE FUNCTION SF_YJ_GETPYSM(p1 text)
RETURNS text
LANGUAGE plpgsql STABLE PARALLEL SAFE
AS $$
BEGIN
    RETURN (
        SELECT COALESCE(pg_catalog.string_agg(
                   CASE WHEN c.ch ~ '^[A-Za-z0-9]$' THEN pg_catalog.upper(c.ch)
                        ELSE (SELECT h.PY0000 FROM XT_HZPYWB h WHERE h.HZ0000 = c.ch)
                   END, '' ORDER BY c.pos), '')
        FROM pg_catalog.unnest(pg_catalog.string_to_array(p1, NULL)) WITH ORDINALITY AS c(ch, pos)
    );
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
    SELECT COALESCE(pg_catalog.string_agg(
               CASE WHEN c.ch ~ '^[A-Za-z0-9]$' THEN pg_catalog.upper(c.ch) ELSE h.PY0000 END,
               '' ORDER BY c.pos), ''),
           COALESCE(pg_catalog.string_agg(
               CASE WHEN c.ch ~ '^[A-Za-z0-9]$' THEN pg_catalog.upper(c.ch) ELSE h.WB0000 END,
               '' ORDER BY c.pos), '')
      INTO p_py, p_wb
      FROM pg_catalog.unnest(pg_catalog.string_to_array(p_hz, NULL)) WITH ORDINALITY AS c(ch, pos)
      LEFT JOIN LATERAL (SELECT x.PY0000, x.WB0000 FROM XT_HZPYWB x WHERE x.HZ0000 = c.ch) h ON true;
END;
$$;
