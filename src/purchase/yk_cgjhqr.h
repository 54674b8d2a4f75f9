#pragma once
// Purchase plan confirmation (采购计划单确认).
#include "purchase/planreview.h"

class TfrmYK_CGJHQR : public TPlanReviewList
{
    Q_OBJECT
public:
    explicit TfrmYK_CGJHQR(QWidget *parent = nullptr);
};
