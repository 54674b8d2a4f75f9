#pragma once
// The research store's receipt confirmation: the ordinary confirmation of one
// supplier's entered notes, whose lines show the disease kind and the medication
// number, and whose confirmation audits the note at once and refuses a note holding
// a numbered package that is already in the store's stock.
#include "receipt/yk_rkqr.h"

class TfrmYK_RKQR_KY : public TfrmYK_RKQR
{
    Q_OBJECT
public:
    explicit TfrmYK_RKQR_KY(QWidget *parent = nullptr);

    void LoadLines() override;

protected:
    bool confirmCurrent(ReceiptConfirmation &c) override;
    bool printConfirmed(const QString &number) override;
    // A research note is never issued on: no department is asked for.
    bool issueOnConfigured() const override { return false; }
};
