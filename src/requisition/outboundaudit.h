#pragma once
// The audit of issued transfers, losses and supplier returns: the user selects
// documents and audits them; their heads and their issue ledger rows are marked
// audited with the auditor and the workstation's date and time. Nothing is posted.
// One screen class per kind derives from this one and names itself; the kind's
// descriptor gives its texts, columns, statements, prints and site rules.
#include "foundation/documentlist.h"
#include "requisition/outboundkind.h"

#include <QString>
#include <QStringList>

class QLabel;
class QToolButton;
class TDbGridEhFilter;
class TExpandComboBox;
class TInputEditBDE;
class YkGrid;
class YkQuery;

class TOutboundAudit : public TfrmDocumentList
{
    Q_OBJECT
public:
    TOutboundAudit(const OutboundDescriptor &kind, QWidget *parent);

    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void FormActivate() override;
    void TBtnConfirmClick();
    void TBtnLocateClick();
    void CmbDCBMChange();
    void edt_DCBMExit();

    void RefreshChoice();
    void LoadDocuments();
    void LoadLines() override;

    const OutboundDescriptor &Kind;
    const OutboundIssueKind &Issue;
    QToolButton *TBtnConfirm;
    QToolButton *TBtnLocate;
    QToolButton *TBtnRefresh;
    QToolButton *TBtnHZDY = nullptr;
    QToolButton *TBtnExit;
    QLabel *LblDCBM;
    TExpandComboBox *CmbDCBM;
    TInputEditBDE *edt_DCBM = nullptr;
    TDbGridEhFilter *DbGridEhFilter1 = nullptr;
    YkQuery *QuerySLDH = nullptr;
    YkQuery *QueryDBMX = nullptr;
    YkGrid *DBGridEhSLDH = nullptr;
    YkGrid *DBGridEhDBMX = nullptr;

protected:
    QString NumberField() const override { return QStringLiteral("YPQLDH"); }
    void Refresh() override { RefreshChoice(); }
    void ScreenShown() override;
    void PrintNote(const QString &number) override;
    void PrintSummary(const QString &quotedNumbers) override;

private:
    void buildDocumentsGrid();
    void buildLinesGrid();
    void audit();
    void afterAudit(const QStringList &numbers, const QStringList &skipped);
    void offerPaymentNotice(const QStringList &numbers);
    QStringList chosenNumbers() const;
    QString supplierCode() const;
    QString storeCondition(QVariantList &params) const;
    bool tickMode() const;
    bool m_lookupMode = false;
    bool m_loading = false;
};
