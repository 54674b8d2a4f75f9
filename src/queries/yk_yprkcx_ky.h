#pragma once
// The research store's receipt query (药品入库查询): the receipt query over the research
// store's views, each row with its medication number, project and observed disease kind.
// The tender, grade, nature and import boxes are hidden on "<全部>", so they add no
// condition; there is no summary, statistics or acceptance print. A confirmed note
// reprints through the research receipt's report file; an entered one opens in the
// research receipt entry screen.
#include "queries/yk_yprkcx.h"

class TfrmYK_YPRKCX_KY : public TfrmYK_YPRKCX
{
    Q_OBJECT
public:
    explicit TfrmYK_YPRKCX_KY(QWidget *parent = nullptr);

    void TBtnLocateClick() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

protected:
    void ScreenShow() override;
    void showNoteColumns() override;
    void showLineColumns() override;
    void reprintNote(const QString &number, bool second) override;
    void countKinds() override;
};
