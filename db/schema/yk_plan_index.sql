-- Index for finding a drug's line in a purchase plan: the purchase orders' export
-- takes, for each order line, the plan line of the same drug in the order's plan.
CREATE INDEX YK_CGJHMX_CGJHDH_YPNM00 ON YK_CGJHMX (CGJHDH, YPNM00, CGMXXH);

-- Each drug's stock unit factor beside its key: a receipt's save reads the factor of
-- every drug of the note to weigh its plans against its receipts, from the index alone
-- rather than from a page of the catalogue for each drug.
CREATE INDEX ix_bm_yd0000_factor ON BM_YD0000 (YPNM00) INCLUDE (K2J000);
