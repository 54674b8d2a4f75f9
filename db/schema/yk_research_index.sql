-- Lines that carry a medication number, found by the number: the stock of one
-- numbered package and the documents it went through.  Lines without a number
-- (999999999) are most lines and are never looked up this way.
CREATE INDEX YK_YPRKMX_BHID00 ON YK_YPRKMX (BHID00) WHERE BHID00 <> 999999999;
CREATE INDEX YK_YPQLMX_BHID00 ON YK_YPQLMX (BHID00) WHERE BHID00 <> 999999999;
