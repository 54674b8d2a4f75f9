#pragma once
// Supplier-return confirmation (退货单确认) of returns entered batch first: the entered
// returns of a supplier; confirming one (or every ticked one) has the database take
// the returned batches out of stock, and prints the note with the price change the
// return made where its prices were not its batches'.
#include "foundation/documentlist.h"

class QToolButton;
class TDbGridEhFilter;
class TExpandComboBox;

class TfrmYK_YPTHQR : public TfrmDocumentList
{
    Q_OBJECT
public:
    explicit TfrmYK_YPTHQR(QWidget *parent = nullptr);
    ~TfrmYK_YPTHQR() override;

    void TBtnConfirmClick();
    void TBtnLocateClick();
    void ToolButton1Click();
    void CmbDCBMChange();
    // Prints the price change sheet the confirmation of the return wrote, when it wrote one.
    void PrintReturnPriceChange(const QString &number);
    // The documents the confirmation takes: the ticked ones or the current one.
    QStringList DocumentsToConfirm() const;

    QToolButton *TBtnConfirm;
    QToolButton *TBtnLocate;
    QToolButton *TBtnRefresh;
    QToolButton *ToolButton1;
    QToolButton *TBtnExit;
    TExpandComboBox *CmbDCBM;
    TDbGridEhFilter *DbGridEhFilter1;
    YkQuery *QueryDBDH = nullptr;
    YkQuery *QueryDBMX = nullptr;
    YkGrid *DBGridEhDBDH = nullptr;
    YkGrid *DBGridEhDBMX = nullptr;

protected:
    QString NumberField() const override { return QStringLiteral("YPQLDH"); }
    void Refresh() override;
    void LoadLines() override;
    void ScreenShown() override;
    void PrintNote(const QString &number) override;
    void PrintSummary(const QString &quotedNumbers) override;
    void FormActivate() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildGrids(QVBoxLayout *layout);
    QString storeCondition(QVariantList &params) const;
    void loadDocuments();
    void confirm();
    // False when the copies dialog was closed: nothing printed and the list stays.
    bool printConfirmed(const QString &number);
    void dropSupplierWhenDone();
    bool m_loading = false;
};
