#pragma once
// The print copies dialog (打印份数设置) of the confirmation screens: how many copies
// of a confirmed document to print; 0 when it is closed without 确认.
#include <QDialog>

class QLineEdit;
class QPushButton;

class TfrmYK_DYFS00 : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmYK_DYFS00(QWidget *parent = nullptr);

    void btn_QRClick();
    void btn_QXClick();
    // The copies chosen: the typed count, 1 when nothing was typed, 0 when cancelled.
    int PrintCopies() const { return m_copies; }

    QLineEdit *edt_DYFS;
    QPushButton *btn_QR;
    QPushButton *btn_QX;

private:
    int m_copies = 0;
};

// Shows the dialog modally and returns the copies chosen.
int AskPrintCopies();
