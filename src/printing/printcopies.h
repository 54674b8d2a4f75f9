#pragma once
// The copies dialog (打印份数设置) shown before a confirmed document is printed.
#include <QDialog>

class QLineEdit;
class QPushButton;

// The copies chosen in the last dialog: 0 after "取消".
inline int PrintCopies = 1;

class TfrmYK_DYFS00 : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmYK_DYFS00(QWidget *parent = nullptr);

    void BtnOKClick();
    void BtnCancelClick();

    QLineEdit *EdtDYFS;
    QPushButton *BtnOK;
    QPushButton *BtnCancel;
};

// Shows the dialog modally; the copies to print (PrintCopies afterwards).
int AskPrintCopies();
