#pragma once
// Issue correction (出库错误更正): wrongly issued lines of an issued document of any
// kind are reversed; the database writes the reversal document and puts the issued
// batches back, and the reversal document can be printed at once.
#include "foundation/correctionlist.h"

#include <QString>

class TfrmYK_CKCX : public TfrmCorrectionList
{
    Q_OBJECT
public:
    explicit TfrmYK_CKCX(QWidget *parent = nullptr);

    // Handlers, callable without a mouse.
    void UMEdtSLDHKeyDown(int key, Qt::KeyboardModifiers shift) { NumberKeyDown(key, shift); }

    // The head of an issued document of this store (empty when there is none).
    void LoadIssueHead(const QString &number);
    // Its lines not reversed yet.
    void LoadIssueLines(const QString &number);

    const QString &LoadedKind() const { return m_kind; }

    TUserMaskEdit *UMEdtSLDH;
    QLabel *stLYBM;
    QLabel *stJLR;
    QLabel *stCKLX;
    YkQuery *QueryYPSLD;
    YkQuery *QuerySLMX;

protected:
    void ScreenShown() override;
    void LoadHead(const QString &number) override { LoadIssueHead(number); }
    void LoadNoteLines(const QString &number) override { LoadIssueLines(number); }
    void ShowHead() override;
    QString ReverseLines(const QString &number, const QString &starList) override;
    void PrintReversal(const QString &number) override;
    // The grid itself on the page.
    void PrintNote(const QString &number) override;

private:
    QString m_kind;
};
