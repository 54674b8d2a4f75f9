#pragma once
// The look-ups of the plan screens' heads and lines: suppliers, drugs of the store,
// manufacturers.
#include "foundation/inputeditbde.h"

// The plan's supplier on VW_YK_GHDWXZ: name, number, code, initials.
void ConfigurePlanSupplierLookup(TInputEditBDE *edit);
// The drug (VW_YK_YPSRTS), manufacturer (VW_YK_SCCJXZ) and line supplier (VW_YK_GHDWXZ)
// look-ups laid over the lines.
void ConfigurePlanLineLookups(TInputEditBDE *drug, TInputEditBDE *maker, TInputEditBDE *supplier);
