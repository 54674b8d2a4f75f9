-- Each drug's batches, newest first, carrying what finding the drug's latest
-- purchase price reads: the receipt (for its store and state), the price and
-- the size of the unit. A stock-take start walks it in order for all the
-- store's drugs instead of sorting their batches. Reversed batches never count.
-- The quantity rides along for the receipt save's look at the purchase plans,
-- which sums every batch of each drug of the note from the index alone
-- instead of visiting a heap page for each batch.
CREATE INDEX YK_YPRKMX_LATEST ON YK_YPRKMX (YPNM00, YPRKPC DESC) INCLUDE (RKDH00, GJDJ00, ZHL000, RKSL00)
    WHERE CXRKPC IS NULL;
