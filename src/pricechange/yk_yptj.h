#pragma once
// The price change entry screen (调价单输入).
#include "pricechange/pricechangeentry.h"

class TfrmYK_YPTJ : public TPriceChangeEntry
{
    Q_OBJECT
public:
    explicit TfrmYK_YPTJ(QWidget *parent = nullptr) : TPriceChangeEntry(false, parent) {}
};
