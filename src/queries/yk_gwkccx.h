#pragma once
// The past stock query (过往库存查询): every drug of the login store as it stood at a
// chosen moment, read from the balance columns of the drug's last ledger row posted at
// or before that moment (the carry-forward and opening rows left out).
#include "printing/queryframe.h"

class QDateEdit;
class QTimeEdit;

class TfrmYK_GWKCCX : public TfrmQueryFrame
{
    Q_OBJECT
public:
    explicit TfrmYK_GWKCCX(QWidget *parent = nullptr);

    QDateEdit *Date;
    QTimeEdit *Time;

    void BtnPrintClick() override;
    void TbtnOutputClick() override;

    // The moment the pickers hold: date "YYYYMMDD" and time "HH:MM:SS".
    QString MomentDate() const;
    QString MomentTime() const;

protected:
    QStringList BuildStatement(QVariantList &params) override;
    void ScreenShow() override;

private:
    void addClassLists();
};
