-- Index for finding a drug's line in a purchase plan: the purchase orders' export
-- takes, for each order line, the plan line of the same drug in the order's plan.
CREATE INDEX YK_CGJHMX_CGJHDH_YPNM00 ON YK_CGJHMX (CGJHDH, YPNM00, CGMXXH);
