#pragma once
// The about box: the hospital, this program's version and the database's.
#include <QDialog>

class QLabel;
class QPushButton;

class TfrmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);

    // Fills the labels from the session and the database.
    void FormShow();

    QLabel *lbHID;
    QLabel *lbHName;
    QLabel *lblSystem;
    QLabel *lblVerSJXTBB;
    QLabel *lblVer;
    QLabel *Label3;
    QLabel *lbServerName;
    QLabel *lbInstance;
    QLabel *lblSJDBBB;
    QLabel *lblDBVer;
    QLabel *lblCompileTime;
    QLabel *lblCXRBH0;
    QLabel *Label12;
    QPushButton *OKButton;

protected:
    void showEvent(QShowEvent *event) override;
};
