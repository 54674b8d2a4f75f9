#pragma once
// The scheduled price change entry screen (调价单输入, the site with scheduled changes):
// confirmed only on its audit screen.
#include "pricechange/pricechangeentry.h"

class TfrmYK_YPTJ_GD : public TPriceChangeEntry
{
    Q_OBJECT
public:
    explicit TfrmYK_YPTJ_GD(QWidget *parent = nullptr) : TPriceChangeEntry(true, parent) {}
};
