#pragma once
// Purchase plan audit (采购计划单审核).
#include "purchase/planreview.h"

class TfrmYK_CGJHSH : public TPlanReviewList
{
    Q_OBJECT
public:
    explicit TfrmYK_CGJHSH(QWidget *parent = nullptr);
};
