#pragma once
// The field map of the insurance centres' catalogue workbooks, shown for reference.
#include "foundation/basescreens.h"

class QToolButton;
class YkGrid;
class YkQuery;

class TFrmYK_YBZDDZ : public TfrmOperateModel
{
    Q_OBJECT
public:
    explicit TFrmYK_YBZDDZ(QWidget *parent = nullptr);

    void TBtnExitClick();

    QToolButton *TBtnEdit;
    QToolButton *TBtnSave;
    QToolButton *TBtnExit;
    YkQuery *QueryMap;
    YkGrid *DBGridEh1;
};
