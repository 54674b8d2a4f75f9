-- Research receipts: a numbered package (BHID00 other than 999999999) stands
-- on one line of a receipt note at most.  Two workstations adding the same
-- number to one entered note each see only their own lines; the check runs
-- when the transaction commits (or when the saving code asks for it with SET
-- CONSTRAINTS … IMMEDIATE), under the lock of the note's head, so the second
-- to commit waits for the first and then finds the number twice.  Deferred,
-- so that two lines exchanging their numbers in one save pass.

-- Each look-up leaves the planner one fitting index, whatever the statistics say: the
-- line by its key, then the lines of its number (a number's few lines), never the
-- note's lines, which a note of many numbers would read once for every line checked.
-- It runs for every numbered line a note holds, and its plans are the same for any
-- line: it keeps them, which the program's sessions would otherwise make again for
-- each line (they plan their own statements for their values).
CREATE OR REPLACE FUNCTION YK_YPRKMX_NUMBER_ONCE() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public SET plan_cache_mode = auto
AS $$
DECLARE
    v_line record;
    v_text text;
BEGIN
    IF COALESCE(NEW.BHID00, 999999999) = 999999999 THEN
        RETURN NULL;
    END IF;
    PERFORM 1 FROM YK_YPRKD0 WHERE RKDH00 = NEW.RKDH00 FOR UPDATE;
    -- the line as it stands at the check (changed or gone since, its later event decides)
    SELECT RKDH00, BHID00 INTO v_line FROM YK_YPRKMX WHERE YPRKPC = NEW.YPRKPC;
    IF NOT FOUND OR v_line.RKDH00 IS DISTINCT FROM NEW.RKDH00 OR v_line.BHID00 IS DISTINCT FROM NEW.BHID00 THEN
        RETURN NULL;
    END IF;
    -- the number's lines first (the partial index's condition repeated, so that a
    -- generic plan may use it), then the note among them
    IF EXISTS (WITH numbered AS MATERIALIZED (
                   SELECT RKDH00, YPRKPC FROM YK_YPRKMX WHERE BHID00 = NEW.BHID00 AND BHID00 <> 999999999)
               SELECT 1 FROM numbered WHERE RKDH00 = NEW.RKDH00 AND YPRKPC <> NEW.YPRKPC) THEN
        SELECT COALESCE(NULLIF(btrim(NEW.BH0000), ''),
                        NULLIF(concat(btrim(n.QZ0000), btrim(n.BH0000), btrim(n.HZ0000)), ''), NEW.BHID00::text)
          INTO v_text
          FROM (SELECT 1) one LEFT JOIN KY_YYBH00 n ON n.BHID00 = NEW.BHID00;
        RAISE EXCEPTION '以下用药编号重复输入:%,请核对！', v_text;
    END IF;
    RETURN NULL;
END;
$$;

DROP TRIGGER IF EXISTS YK_YPRKMX_NUMBER_ONCE ON YK_YPRKMX;
CREATE CONSTRAINT TRIGGER YK_YPRKMX_NUMBER_ONCE
    AFTER INSERT OR UPDATE OF BHID00, RKDH00 ON YK_YPRKMX
    DEFERRABLE INITIALLY DEFERRED
    FOR EACH ROW EXECUTE FUNCTION YK_YPRKMX_NUMBER_ONCE();
