#pragma once
// The in/out report by period (药品进、出、存报表): the store's receipts per receipt
// type and issues per issue type over any period, each split into the four drug
// classes, read from the report views after the screen has written the period into
// the shared report-parameter row "YK_JCCYB". A type row drills into the receipt or
// issue statistics of that type.
#include "printing/queryframe.h"

class QComboBox;
class QRadioButton;
class QTabWidget;

class TfrmYK_JCCYB : public TfrmQueryFrame
{
    Q_OBJECT
public:
    explicit TfrmYK_JCCYB(QWidget *parent = nullptr);

    QRadioButton *RadBQRRQ;
    QRadioButton *RadBSHRQ;
    QComboBox *ECmb_SFZB;
    QTabWidget *PageControl1; // "本期增加(&6)" (DBGridEh1) and "本期减少(&7)" (DBGridEh2)
    YkGrid *DBGridEh2;
    YkQuery *Query2;

    void BtnRefreshClick() override;
    void BtnPrintClick() override;
    void TbtnOutputClick() override;
    // Opens the receipt (or issue) statistics of the current row's type for the period.
    void DBGridEh1DblClick();
    void DBGridEh2DblClick();

    // The tender filter written into the parameter row: "", "Y" or "N".
    QString TenderFilter() const;

protected:
    void ScreenShow() override;

private:
    struct Parameters {
        QueryPeriod period;
        QString tender;
        bool byAudit = false;
    };
    void addColumns(YkGrid *grid, const char *codeField, const char *nameField, const QString &footer);
    void applyCategory3();
    QStringList statement(bool receipts, bool byAudit) const;
    void readViews(const Parameters &p, bool receipts, bool issues);
    void sortGrid(YkGrid *grid);
    void drill(bool receipts);
    Parameters m_last;
    bool m_read = false;
};
