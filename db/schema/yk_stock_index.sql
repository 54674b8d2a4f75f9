-- Index for the stock postings: every posting re-adds the remaining stock of
-- a drug's batches in its store, and allocation walks the same batches, so
-- only the batches that still hold stock are indexed.
CREATE INDEX YK_YPRKMX_YPNM00_STOCK ON YK_YPRKMX (YPNM00, YPSXRQ) WHERE PCKCSL <> 0;
