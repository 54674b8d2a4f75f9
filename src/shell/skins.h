#pragma once
// Skins and the switch between the production and the query database.
//
// A skin is a file "<name>.skn" in the skins folder of the program folder holding a
// Qt style sheet; the user's choice is stored per employee (XT_YHCS00 SYSTEMSKIN,
// "无" for none) and applied to the whole application at login.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QPushButton;

// The one skin of the program: a file and whether it is in use.
class TSkinData
{
public:
    QString SkinFile;
    bool Active() const { return m_active; }
    // Applies the file's style sheet to the application; a missing file leaves no skin.
    void Activate();
    void Deactivate();

private:
    bool m_active = false;
};
TSkinData &SkinData();

inline const QString NoSkin = QStringLiteral("无");

QString SkinsFolder();
// The skin stored for the session's employee, "无" when none.
QString ReadUserSkin();
void LoadUserSkin();
// "无" and the skin files of the folder, sorted without regard to case.
QStringList FillSkinList(const QString &folder);

class TfrmSetSkin : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSetSkin(QWidget *parent = nullptr);
    QComboBox *cbSkin;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    void SkinChosen(const QString &item);
    void OKClick();

private:
    QString m_folder;
};

// The program ends and starts again on the other database. The start of the new
// instance waits until this one has let go of its single-instance lock.
class TFrmZSKYCXKQH : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmZSKYCXKQH(QWidget *parent = nullptr);
    QPushButton *btnZSK;
    QPushButton *btnCXK;

    void SwitchTo(bool production);
};

// The help menu's "系统换肤" and the public module "正式库与查询库相互切换".
void OpenSkinDialog();
void OpenDatabaseSwitch();

// Set when the program is to start again once it has ended (the database switch).
inline bool RestartRequested = false;
// Starts the program again; replaced by tests. True when it could be started.
std::function<bool(const QString &program)> &RestartProgramHook();
// Called by the start-up after the single-instance lock is released.
void RestartIfRequested();
