#pragma once
// The drug alias query (药品别名查询): every alias of the store's drugs in use, with the
// drug's code, name, specification and input codes, so that a drug is found by another name.
#include "printing/queryframe.h"

class TfrmYK_YPBMCX : public TfrmQueryFrame
{
    Q_OBJECT
public:
    explicit TfrmYK_YPBMCX(QWidget *parent = nullptr);

protected:
    QStringList BuildStatement(QVariantList &params) override;
};
