#pragma once
// The confirmation of transfers, losses and supplier returns: the store picks an
// entered document, the database spreads each line over the store's batches in this
// session's batch choice, the user may change what each batch gives, and confirming
// takes the drugs out of stock from that choice. One screen class per kind derives
// from this one and names itself; the kind's descriptor gives its texts, columns,
// statements, prints and site rules.
#include "foundation/documentlist.h"
#include "requisition/outboundkind.h"

#include <QString>

class QLabel;
class QToolButton;
class TExpandComboBox;
class YkGrid;
class YkQuery;

// The prints of the outgoing screens (see OutboundRoutes).
OutboundRoutes &OutboundScreenRoutes();
// Puts the document printing's routines back.
void ResetOutboundScreenRoutes();

class TOutboundConfirm : public TfrmDocumentList
{
    Q_OBJECT
public:
    TOutboundConfirm(const OutboundDescriptor &kind, QWidget *parent);
    ~TOutboundConfirm() override;

    // Handlers, callable without a mouse (refresh, summary print and exit are the list's).
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void FormActivate() override;
    void TBtnConfirmClick();
    void SpeedButton1Click();
    void CmbDCBMChange();

    // The destinations (suppliers) with entered documents, then the chosen one's documents.
    void RefreshChoice();
    void LoadDocuments();
    // The current document's batch choice, its lines and the current line's batches.
    void LoadLines() override;
    void LoadBatches();

    const OutboundDescriptor &Kind;
    const OutboundIssueKind &Issue;
    QToolButton *TBtnConfirm;
    QToolButton *TBtnRefresh;
    QToolButton *TBtnPrint;
    QToolButton *TBtnHZDY = nullptr;
    QToolButton *TBtnExit;
    QToolButton *SpeedButton1;
    QLabel *LblDCBM;
    TExpandComboBox *CmbDCBM;
    QLabel *LblTitle;
    YkQuery *QueryDBDH = nullptr;
    YkQuery *QueryDBMX = nullptr;
    YkQuery *QueryPCKC = nullptr;
    YkGrid *DBGridEhDBDH = nullptr;
    YkGrid *DBGridEhDBMX = nullptr;
    YkGrid *DBGridEhPCKC = nullptr;

protected:
    QString NumberField() const override { return QStringLiteral("YPQLDH"); }
    void Refresh() override { RefreshChoice(); }
    void ScreenShown() override;
    void PrintNote(const QString &number) override;
    void PrintSummary(const QString &quotedNumbers) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildDocumentsGrid();
    void buildLinesGrid();
    void buildBatchGrid(class QVBoxLayout *layout);
    void applyVariants();
    void confirmCurrent();
    bool applyBatchChoice();
    bool checkBeforePosting();
    void printConfirmed(const QString &number);
    void afterConfirmation();
    void closeWhenNothingLeft();
    QString choiceCode() const;
    bool m_loading = false;
};
