-- Index for the postings' re-adding of a drug's batch stock in a store: the
-- batches that still hold stock, with the note and the stock in the index, so
-- that the sum needs no visit to the batch rows.
CREATE INDEX YK_YPRKMX_YPNM00_BATCH_STOCK ON YK_YPRKMX (YPNM00) INCLUDE (RKDH00, PCKCSL)
    WHERE PCKCSL <> 0 AND CXRKPC IS NULL;
