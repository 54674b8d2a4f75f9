#pragma once
// Research requisition issue (申领单确认 of the research store): the requisition
// confirmation for the research pharmacy's requisitions of numbered trial-drug
// packages. Each line keeps to the batch of its medication number; confirming issues
// and audits the requisition at once and offers the research requisition print.
#include "requisition/yk_sldcl.h"

class TfrmYK_SLDCL_KY : public TfrmYK_SLDCL
{
    Q_OBJECT
public:
    explicit TfrmYK_SLDCL_KY(QWidget *parent = nullptr);
    ~TfrmYK_SLDCL_KY() override;

protected:
    void applyVariants() override;
    QSqlQuery pendingDepartments() override;
    void setDocumentStatement() override;
    void chooseBatches(const QString &number) override;
    void confirmCurrent() override;
    bool readsPharmacyStock() const override { return false; }
};
