#pragma once
// The in/out detail ledgers: the store's ledger rows of a period one by one, from
// the session's receipt or issue view, narrowed by counterpart, drug class,
// pharmacology class and dosage form (issues also by drug nature) on the posting
// or the audit date. The receipt and the issue ledger differ by their descriptor:
// titles, columns, statement and print texts.
#include "printing/queryframe.h"

class QComboBox;
class QRadioButton;
class TInputEditBDE;

class TfrmLedgerDetail : public TfrmQueryFrame
{
    Q_OBJECT
public:
    enum class Side { Receipts, Issues };
    TfrmLedgerDetail(Side side, QWidget *parent = nullptr);

    TInputEditBDE *IEdtGHDW;
    // Site "13", receipts: the pharmacology class and the dosage form as look-ups of the
    // chosen category in place of the two lists; nullptr elsewhere.
    TInputEditBDE *IEdtYL = nullptr;
    TInputEditBDE *IEdtJX = nullptr;
    QRadioButton *RadBQRRQ;
    QRadioButton *RadBSHRQ;
    TExpandComboBox *cmbYPXZ;

    // The drill-down of the statistics: the counterpart's item text and number, the
    // period with its times and the date basis; then the refresh runs.
    void ShowCounterpart(const QString &itemText, const QVariant &counterpart, const QDate &start, const QDate &end,
                         const QTime &startTime, const QTime &endTime, bool byAudit);

    void BtnPrintClick() override;
    void ECmb_YPLBChange() override;

protected:
    QStringList BuildStatement(QVariantList &params) override;
    void ScreenShow() override;
    void RowParams(int row, int column, YkCellParams &params) override;
    Side side() const { return m_side; }
    // The counterpart number chosen in the edit, empty when none.
    QString CounterpartCode() const;
    QString UnitText() const;
    // The period and basis conditions, with their values.
    QString BasisConditions(QVariantList &params) const;
    QString ClassConditions(QVariantList &params) const;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildColumns();
    void addClassLookups();
    // Narrows the two look-ups to the chosen category (to none while it is "<全部>").
    void narrowClassLookups();
    void calcFields(int row);
    void printReceipts();
    void printIssues();
    Side m_side;
};
