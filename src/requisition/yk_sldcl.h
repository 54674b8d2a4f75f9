#pragma once
// Requisition confirmation (申领单确认): the store picks a requesting department and
// one of its entered requisitions, adjusts the quantities to issue and the batches
// they come from, and confirms; the database then issues the batches and posts stock
// and ledger. A requisition can also be sent back.
#include "foundation/documentlist.h"

#include <QSqlQuery>
#include <QString>

class QCheckBox;
class QLabel;
class QTimer;
class QToolButton;
class TDBgridEhAgent;
class TExpandComboBox;
class YkGrid;
class YkQuery;

class TfrmYK_SLDCL : public TfrmDocumentList
{
    Q_OBJECT
public:
    explicit TfrmYK_SLDCL(QWidget *parent = nullptr);
    ~TfrmYK_SLDCL() override;

    // Handlers, callable without a mouse (refresh and exit are the list's).
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void TBtnConfirmClick();
    void TBtnBackClick();
    void SpeedButton1Click();
    void TBtnSelectClick();
    void CmbSLDWChange();
    void CheckBox1Click();
    // The issued quantity typed into a line: its batches are spread again.
    void LineQuantityTyped(int row);

    // The departments with entered requisitions, then the chosen one's documents.
    void RefreshDepartments();
    void LoadDocuments();
    // The current document's batch choice, lines and the current line's batches.
    void LoadLines() override;
    virtual void LoadBatches();

    QToolButton *TBtnConfirm;
    QToolButton *TBtnRefresh;
    QToolButton *TBtnBack;
    QToolButton *TBtnSelect;
    QToolButton *TBtnPrint;
    QToolButton *TBtnExit;
    QToolButton *SpeedButton1;
    QCheckBox *CheckBox1;
    QTimer *Timer1;
    TDBgridEhAgent *DBgridEhAgent1 = nullptr;
    QLabel *LblSLDW;
    TExpandComboBox *CmbSLDW;
    QLabel *LblTitle;
    YkQuery *QuerySLDH = nullptr;
    YkQuery *QuerySLMX = nullptr;
    YkQuery *QueryPCKC = nullptr;
    YkGrid *DBGridEhSLDH = nullptr;
    YkGrid *DBGridEhSLMX = nullptr;
    YkGrid *DBGridEhPCKC = nullptr;

protected:
    QString NumberField() const override { return QStringLiteral("YPQLDH"); }
    void Refresh() override { RefreshDepartments(); }
    void ScreenShown() override;
    void PrintNote(const QString &number) override;
    void closeEvent(QCloseEvent *event) override;

    // The steps a variant of the screen (the research store's) replaces or reuses.
    virtual void applyVariants();
    // This session's batch choice of the requisition, made again (committed by the caller).
    virtual void chooseBatches(const QString &number);
    // The departments with entered requisitions (number, name), and the statement of
    // the chosen one's requisitions.
    virtual QSqlQuery pendingDepartments();
    // The same, narrowed by a fixed condition on the requisitions Q with its values.
    QSqlQuery pendingDepartmentsWhere(const QString &filter, const QVariantList &params);
    virtual void setDocumentStatement();
    virtual void confirmCurrent();
    // Whether the lines read the stock of the central and western pharmacies (497, 495).
    virtual bool readsPharmacyStock() const;
    bool applyBatchChoice();
    bool checkBeforePosting();
    void dropDepartmentWhenDone();
    QString departmentCode() const;
    bool m_loading = false;

private:
    void buildToolBar(class QVBoxLayout *layout);
    void buildGrids(class QVBoxLayout *layout);
    void sendBack();
    void printConfirmed(const QString &number);
};
