#pragma once
// Switches of the look-up edit shared with the per-user options.

// Which column the typed text is matched against.
enum TSRMValue { svBM = 0, svMC = 1, svPYM = 2, svWBM = 3, svALL = 4 };
// Match direction: begins with, contains, contains the characters in order.
enum TPPFXValue { pvXHPP = 0, pvQHPP = 1, pvWQPP = 2 };
// SQL dialect of the look-up's row limit.
enum TDBTValue { dvOracle = 0, dvSQL = 1, dvOther = 2 };
