#pragma once
// The price change audit (调价单审核): the store's open sheets, each with its lines for
// the store and for a chosen pharmacy; confirming the current sheet puts its prices
// into force. Audited scheduled sheets are put into force at their moment by the
// database's own scheduled job, not by this screen.
#include "foundation/documentlist.h"

class TDbGridEhFilter;
class TExpandComboBox;

class TfrmYK_YPTJSH : public TfrmDocumentList
{
    Q_OBJECT
public:
    explicit TfrmYK_YPTJSH(QWidget *parent = nullptr);

    void TBtnConfirmClick();
    void TBtnLocateClick();
    void ECmbYFChange();

    QToolButton *TBtnConfirm;
    QToolButton *TBtnLocate;
    QToolButton *TBtnRefresh;
    QToolButton *TBtnOption;
    QToolButton *TBtnPrint;
    QToolButton *TBtnExit;
    YkQuery *QueryYPTJD = nullptr;
    YkQuery *QueryTJMX = nullptr;
    YkQuery *QueryTJMX_YF = nullptr;
    YkGrid *DBGridEhTJDH = nullptr;
    YkGrid *DBGridEhTJMX = nullptr;
    YkGrid *DBGridEh2 = nullptr;
    TExpandComboBox *ECmbYF = nullptr;
    TDbGridEhFilter *DbGridEhFilter1 = nullptr;

protected:
    QString NumberField() const override { return QStringLiteral("YPTJPC"); }
    void ScreenShown() override;
    void Refresh() override;
    void LoadLines() override;

private:
    void buildGrids(QVBoxLayout *layout);
    void printFor(const QString &number, int department, const QString &name);
};
