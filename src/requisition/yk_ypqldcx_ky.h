#pragma once
// The research store's requisition query (申领单查询): the ordinary query over the
// research lines, each with its medication number; prints a requisition through the
// research requisition's report file and opens an entered one in the research
// requisition entry screen.
#include "requisition/yk_ypqldcx.h"

class TfrmYK_YPQLDCX_KY : public TfrmYK_YPQLDCX
{
    Q_OBJECT
public:
    explicit TfrmYK_YPQLDCX_KY(QWidget *parent = nullptr);

    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void TBtnEditClick() override;
    void BtnPrintClick() override;

protected:
    void FirstShown() override;
    QString QueryView() const override;
    QStringList TopLinesStatement(const QString &selection, const QString &order, qint64 top,
                                  QVariantList &params) override;
    void SortByTitles() override;

private:
    QString currentNumber() const;
    // The statement ends in the row limit, whose number is the last value bound.
    bool m_limitLast = false;
};
