#pragma once
// Receipt reversal (药品入库更正): batches of a confirmed receipt note are taken back;
// the database writes the reversal note and takes the stock out, and the reversal
// note can be printed at once.
#include "foundation/correctionlist.h"

#include <QString>

class TExpandComboBox;

class TfrmYK_RKCX : public TfrmCorrectionList
{
    Q_OBJECT
public:
    explicit TfrmYK_RKCX(QWidget *parent = nullptr);

    // Handlers, callable without a mouse.
    void FormCreate();
    void UMEdtRKDHKeyDown(int key, Qt::KeyboardModifiers shift) { NumberKeyDown(key, shift); }

    // The head of a confirmed note of this store; its type ("" when there is none).
    void LoadReversalHead(const QString &number);
    void LoadReversalLines(const QString &number);

    // The receipt type of the note read last.
    const QString &LoadedType() const { return m_type; }

    TUserMaskEdit *UMEdtRKDH;
    QLabel *LblRKLX;
    QLabel *LblGHDW;
    QLabel *LblJSFS;
    QLabel *LblCGY;
    QLabel *LblZKJE;
    TExpandComboBox *ECmbRKLX;
    TExpandComboBox *ECmbJSFS;
    TExpandComboBox *ECmbCGY;
    YkQuery *QueryYPRKD;
    YkQuery *QueryYPRKMX;

protected:
    void ScreenShown() override;
    void LoadHead(const QString &number) override { LoadReversalHead(number); }
    void LoadNoteLines(const QString &number) override { LoadReversalLines(number); }
    void ShowHead() override;
    QString HeadRefusal() const override;
    bool MayReverse(const QStringList &keys) override;
    QString ReverseLines(const QString &number, const QString &starList) override;
    void PrintReversal(const QString &number) override;

private:
    QString m_type;
};
