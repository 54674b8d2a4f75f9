#pragma once
// The research store's requisition audit (申领单审核): the ordinary audit over the
// requisitions issued to the research pharmacies only, chosen in the drop-down list of
// those pharmacies; its lines named as the research store's notes name them.
#include "requisition/yk_sldsh.h"

class TfrmYK_SLDSH_KY : public TfrmYK_SLDSH
{
    Q_OBJECT
public:
    explicit TfrmYK_SLDSH_KY(QWidget *parent = nullptr);

    void LoadDocuments() override;
    void LoadLines() override;

protected:
    QSqlQuery DepartmentsAwaitingAudit() override;
    bool ChoosesDepartmentByLookup() const override { return false; }
    QStringList PurchaseColumns() const override;
    QStringList WholesaleColumns() const override;
};
