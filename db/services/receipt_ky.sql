-- Research receipts: a numbered package (BHID00 other than 999999999) stands
-- on one line of a receipt note at most.  Two workstations adding the same
-- number to one entered note each see only their own lines; the check runs
-- when the transaction commits (or when the saving code asks for it with SET
-- CONSTRAINTS … IMMEDIATE), under the lock of the note's head, so the second
-- to commit waits for the first and then finds the number twice.  Deferred,
-- so that two lines exchanging their numbers in one save pass.

CREATE OR REPLACE FUNCTION YK_YPRKMX_NUMBER_ONCE() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public
AS $$
DECLARE
    v_text text;
BEGIN
    IF COALESCE(NEW.BHID00, 999999999) = 999999999 THEN
        RETURN NULL;
    END IF;
    PERFORM 1 FROM YK_YPRKD0 WHERE RKDH00 = NEW.RKDH00 FOR UPDATE;
    -- the line as it stands at the check (changed or gone since, its later event decides),
    -- then through the index on note and number: one look-up per numbered line
    IF EXISTS (SELECT 1 FROM YK_YPRKMX
                WHERE YPRKPC = NEW.YPRKPC AND RKDH00 = NEW.RKDH00 AND BHID00 = NEW.BHID00)
       AND EXISTS (SELECT 1 FROM YK_YPRKMX
                WHERE RKDH00 = NEW.RKDH00 AND BHID00 = NEW.BHID00 AND BHID00 <> 999999999
                  AND YPRKPC <> NEW.YPRKPC) THEN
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
