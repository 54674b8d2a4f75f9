#pragma once
// The editor of one insurance approval: the period in which the patient of
// PatientInfo may use the insurance catalogue, and whether it may.
#include <QDialog>
#include <QString>

class QCheckBox;
class QDateEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;

class TfrmYK_BRYBMLSPBJ : public QDialog
{
    Q_OBJECT
public:
    // An empty serial makes a new approval; otherwise the record of that serial is changed.
    explicit TfrmYK_BRYBMLSPBJ(const QString &serial, QWidget *parent = nullptr);

    // 确定: checks the period and writes the record; closes with OK once committed.
    void BtnOKClick();
    void BtnExitClick();

    QPlainTextEdit *Memo1;
    QDateEdit *StartDate;
    QTimeEdit *StartTime;
    QDateEdit *EndDate;
    QTimeEdit *EndTime;
    QCheckBox *CHBSPJG;
    QPushButton *BtnOK;
    QPushButton *BtnExit;

private:
    bool periodAccepted(const QString &start, const QString &startTime, const QString &end, const QString &endTime);
    void write(const QString &start, const QString &startTime, const QString &end, const QString &endTime);

    QString m_serial;
};
