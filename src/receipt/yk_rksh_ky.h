#pragma once
// The research store's receipt audit: the ordinary audit of confirmed notes awaiting
// it, whose lines show the disease kind and the medication number. A research note
// confirmed in its own confirmation is audited already and is not listed.
#include "receipt/yk_rksh.h"

class TfrmYK_RKSH_KY : public TfrmYK_RKSH
{
    Q_OBJECT
public:
    explicit TfrmYK_RKSH_KY(QWidget *parent = nullptr);

    void LoadLines() override;
};
