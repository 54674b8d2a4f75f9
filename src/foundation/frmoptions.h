#pragma once
// The per-user options dialog "选项": the User globals for the rest of the session,
// and the employee's rows of XT_YHCS00 for the next one.
#include "foundation/firstshow.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QTabWidget;
class QToolButton;
class TExpandComboBox;
class TUserMaskEdit;

// Names of the input methods the workstation offers. The desktop exposes no such list
// to the program, so it is empty unless a platform layer fills it in.
inline std::function<QStringList()> InstalledInputMethods = [] { return QStringList(); };

class TfrmOptions : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmOptions(QWidget *parent = nullptr);

    void FormShow();
    void BtnConfirmClick();
    void BtnCancelClick();

    QTabWidget *PageControl1;
    QComboBox *CmbInputMethod;
    TExpandComboBox *CmbInputHint;
    QComboBox *CmbPPFX;
    TUserMaskEdit *EditRecNum;
    QWidget *UpDown1;
    QToolButton *UpDownUp;
    QToolButton *UpDownDown;
    QCheckBox *CkBoxColor;
    QCheckBox *ckBoxDYRKD;
    QCheckBox *ckBoxDYCKD;
    QCheckBox *ckBoxXY;
    QCheckBox *ckBoxZCY;
    QCheckBox *ckBoxCY;
    QCheckBox *ckBoxXY_CK;
    QCheckBox *ckBoxZCY_CK;
    QCheckBox *ckBoxCY_CK;
    QCheckBox *ckBoxXY_RCK;
    QCheckBox *ckBoxZCY_RCK;
    QCheckBox *ckBoxCY_RCK;
    QCheckBox *ckBoxGXGHDW;
    QCheckBox *ckBoxPFJPD;
    QCheckBox *ckBoxLSRK;
    QPushButton *BtnConfirm;
    QPushButton *BtnCancel;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void stepRecNum(int delta);
    FirstShowStep m_firstShow;
};
