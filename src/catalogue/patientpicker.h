#pragma once
// The patient picker of the insurance approvals: the patients found for the numbers
// typed, one of which the user takes into the shared patient record.
#include <QDialog>
#include <QStringList>
#include <QVariantList>

class QLabel;
class QPushButton;
class YkGrid;
class YkQuery;

class TfrmYK_BRXXXZ : public QDialog
{
    Q_OBJECT
public:
    // The statement of the patient view, with its values.
    TfrmYK_BRXXXZ(const QStringList &sql, const QVariantList &params, QWidget *parent = nullptr);

    // Double-click or Enter: the current patient into PatientInfo, closing with OK.
    void ChoosePatient();
    void BtnCancelClick();

    QLabel *Label1;
    YkQuery *Query1;
    YkGrid *DBGridEh1;
    QPushButton *BtnCancel;
};
