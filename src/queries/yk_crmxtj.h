#pragma once
// The in/out detail statistics (药品出入明细统计): per drug, or per drug and production
// batch, the quantities and the retail and purchase amounts one store (or every store
// of a branch) received and issued in a period. A drug or batch is listed when it has
// a ledger row of a ticked receipt or issue type in the period and passes the drug
// filters; its sums then cover every type of the session's ledger views.
#include "printing/queryframe.h"

#include <QComboBox>

class QCheckBox;
class QLabel;
class QRadioButton;
class QStandardItemModel;

// A drop-down list of codes, each with a tick box; the box shows the ticked captions.
class TCheckTypeList : public QComboBox
{
    Q_OBJECT
public:
    explicit TCheckTypeList(QWidget *parent = nullptr);
    void AddType(const QString &caption, const QString &code, bool checked = true);
    void SetChecked(const QString &code, bool checked);
    void SetAllChecked(bool checked);
    QStringList CheckedValues() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QStandardItemModel *m_model;
};

class TfrmYK_CRMXTJ : public TfrmQueryFrame
{
    Q_OBJECT
public:
    explicit TfrmYK_CRMXTJ(QWidget *parent = nullptr);

    QRadioButton *RadBQRRQ;
    QRadioButton *RadBSHRQ;
    TCheckTypeList *ChLERKLX;
    TCheckTypeList *ChLECKLX;
    QCheckBox *ChkDMJS;      // 毒麻、精神药品
    QRadioButton *RBtnDMJSY; // 是
    QRadioButton *RBtnDMJSN; // 否
    QCheckBox *ChkZBYP;      // 中标药品
    QRadioButton *RBtnZBYPY;
    QRadioButton *RBtnZBYPN;
    TExpandComboBox *cmbYPXZ;
    QLabel *LblFY;
    TExpandComboBox *EcombFY;
    QLabel *LblKF;
    TExpandComboBox *EcombKF;

    void BtnRefreshClick() override;
    void TbtnOutputClick() override;
    // What the statistics are read under, for that read alone, their sums formed in one
    // process or not: name and value of each setting.
    static QList<QPair<QString, QString>> ReadSettings(bool oneProcess);
    // The fewest ledger rows per drug, by the planner's estimates, whose sums over a long
    // period are formed in parallel workers; with fewer they are formed in one process.
    static double ParallelRowsPerDrug;
    // A branch change refills the store list (its first entry chosen) without refreshing.
    void EcombFYChange();

protected:
    QStringList BuildStatement(QVariantList &params) override;
    void ScreenShow() override;

private:
    void buildColumns();
    void fillClassLists();
    void fillBranches();
    bool byBatch() const;
    // The days from the period's first to its last.
    qint64 periodDays() const;
    // The store condition on a ledger alias, with its values.
    QString storeCondition(const QString &alias, QVariantList &params) const;
    QString periodCondition(const QString &alias, QVariantList &params) const;
    // The rows that list a drug: a ticked type that the drug filters keep.
    QString listedCondition(QVariantList &params) const;
    // Its two halves: the row's own (posted, a ticked type) and the drug's (the filters).
    QString rowListedCondition(QVariantList &params) const;
    QString drugListedCondition(QVariantList &params) const;
    // Whether the planner expects the store's ledger rows of the period to be few per
    // drug (see ParallelRowsPerDrug).
    bool fewRowsPerDrug() const;
    // The sums per drug (and batch) of the store and period, the ledger rows and the
    // drugs narrowed by the conditions given (each empty or starting with " AND"),
    // without an ORDER BY: grouped in code order with the drug, or summed first and the
    // drug joined to the sums; the receipt lines looked up one by one or read whole.
    QStringList sumsStatement(QVariantList &params, bool sumsFirst, bool lookUpLines, const QString &rowCondition,
                              const QString &drugCondition) const;
    bool m_filling = false;
};
