#pragma once
// The main window's action "药品库存结转": carries the store's stock forward, by
// month or, at site "13", by time up to the latest confirmed stock-take.
void J_YPKCJZExecute();
