/*
 * Applies a style sheet file to the whole application, lets the employee choose one, and moves the
 * program to the other database by restarting it. The stored choice goes from ReadUserSkin through
 * LoadUserSkin into the shared SkinData, whose Activate reads the file; the dialog feeds the same
 * object, so a choice is visible at once, while OKClick alone stores it. The database switch only
 * writes the new server name and sets RestartRequested. RestartIfRequested acts on that flag
 * later, once the event loop has ended and the single-instance lock is free.
 */
#include "shell/skins.h"

#include "foundation/db.h"
#include "foundation/logini.h"
#include "foundation/messages.h"
#include "foundation/modal.h"
#include "foundation/screenhost.h"
#include "foundation/session.h"
#include "foundation/syslogin.h"
#include "foundation/transaction.h"
#include "foundation/usersettings.h"
#include "platform/inifile.h"
#include "shell/frmmain.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

TSkinData &SkinData()
{
    // Created on the first call and shared from then on, so the login and the dialog change the
    // same skin state.
    static TSkinData skin;
    return skin;
}

void TSkinData::Activate()
{
    // SkinFile has to be set before the call. A missing file has size 0, passes the size test and
    // is then refused by open.
    QFile file(SkinFile);
    // A skin file is a style sheet of a few kilobytes; anything else is not one.
    if (file.size() > 1024 * 1024 || !file.open(QIODevice::ReadOnly)) {
        // Takes off the skin applied before, so a file that cannot be used does not leave the old
        // look in place under a new file name.
        Deactivate();
        return;
    }
    qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
    m_active = true;
}

void TSkinData::Deactivate()
{
    // With no skin in use the application's style sheet is left as it is.
    if (m_active)
        qApp->setStyleSheet(QString());
    m_active = false;
}

QString SkinsFolder()
{
    // Joined without a separator, so ProgramFolder() has to end with one. The result ends with one
    // too, and callers append a bare file name.
    return ProgramFolder() + QStringLiteral("skins/");
}

QString ReadUserSkin()
{
    QSqlQuery q = His().exec(QStringLiteral("select value0 from xt_yhcs00 where ygbh00=? and name00='SYSTEMSKIN'"),
                             {SessionEmployeeId});
    // No row, a null value and a value of blanks all end up empty here and count as NoSkin.
    const QString value = q.next() ? q.value(0).toString().trimmed() : QString();
    return value.isEmpty() ? NoSkin : value;
}

void LoadUserSkin()
{
    const QString skin = ReadUserSkin();
    if (skin == NoSkin) {
        SkinData().Deactivate();
        return;
    }
    // The stored name is a file of the skins folder, never a path elsewhere.
    SkinData().SkinFile = SkinsFolder() + QFileInfo(skin).fileName();
    SkinData().Activate();
}

QStringList FillSkinList(const QString &folder)
{
    QStringList list{NoSkin};
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.skn")}, QDir::Files);
    for (const QString &f : files)
        if (f.contains(QLatin1Char('.')) && f != QLatin1String(".") && f != QLatin1String(".."))
            list << f;
    // NoSkin is sorted along with the files and does not stay first: "b.skn" and "A.skn" give
    // "A.skn", "b.skn", "无". Callers must find it by its text, not by index 0.
    list.sort(Qt::CaseInsensitive);
    return list;
}

TfrmSetSkin::TfrmSetSkin(QWidget *parent) : QDialog(parent ? parent : HostWindow())
{
    setObjectName(QStringLiteral("frmSetSkin"));
    setWindowTitle(QStringLiteral("皮肤设置"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("选择皮肤"), this));
    cbSkin = new QComboBox(this);
    cbSkin->setObjectName(QStringLiteral("cbSkin"));
    cbSkin->setMinimumWidth(220);
    layout->addWidget(cbSkin);
    auto *buttons = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    // Kept for SkinChosen, so that a chosen name is joined to the folder the list was read from.
    m_folder = SkinsFolder();
    const QString current = ReadUserSkin();
    const QStringList items = FillSkinList(m_folder);
    cbSkin->addItems(items);
    // A stored skin whose file is no longer in the folder is shown as NoSkin.
    cbSkin->setCurrentIndex(items.contains(current) ? int(items.indexOf(current)) : int(items.indexOf(NoSkin)));
    // textActivated comes only from a choice by the user, so filling the box and setting its index
    // above apply nothing.
    connect(cbSkin, &QComboBox::textActivated, this, &TfrmSetSkin::SkinChosen);
    connect(btnOK, &QPushButton::clicked, this, &TfrmSetSkin::OKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSetSkin::SkinChosen(const QString &item)
{
    if (item == NoSkin) {
        SkinData().Deactivate();
        return;
    }
    SkinData().SkinFile = m_folder + item;
    SkinData().Activate();
}

void TfrmSetSkin::OKClick()
{
    // The dialog closes only after the commit; when storing fails, the error is shown and the
    // dialog stays open for another try.
    try {
        DbTransaction tx;
        StoreUserSetting(SessionEmployeeId, QStringLiteral("SYSTEMSKIN"), cbSkin->currentText().trimmed(),
                         QStringLiteral("系统皮肤"));
        tx.commit();
        accept();
    } catch (const std::exception &e) {
        ShowErrorDetail(QStringLiteral("出错"), QString::fromUtf8(e.what()));
    }
}

// ---------------------------------------------------------------------------

std::function<bool(const QString &program)> &RestartProgramHook()
{
    // Detached, so that the new process outlives this one. The hook is returned by reference,
    // which lets a caller assign another function.
    static std::function<bool(const QString &)> hook = [](const QString &program) {
        return QProcess::startDetached(program, {});
    };
    return hook;
}

void RestartIfRequested()
{
    if (!RestartRequested)
        return;
    // Cleared before the start is tried, so one request leads to one attempt even when that
    // attempt fails.
    RestartRequested = false;
    const QString program = QCoreApplication::applicationFilePath();
    if (!RestartProgramHook()(program))
        ShowWarning(QStringLiteral("缺少") + program + QStringLiteral("文件,请拷贝该文件到应用程序目录下！"));
}

TFrmZSKYCXKQH::TFrmZSKYCXKQH(QWidget *parent) : QDialog(parent ? parent : HostWindow())
{
    setObjectName(QStringLiteral("FrmZSKYCXKQH"));
    setWindowTitle(QStringLiteral("正式库与查询库切换"));
    auto *layout = new QHBoxLayout(this);
    btnZSK = new QPushButton(QStringLiteral("切换正式库"), this);
    btnZSK->setObjectName(QStringLiteral("btnZSK"));
    btnCXK = new QPushButton(QStringLiteral("切换查询库"), this);
    btnCXK->setObjectName(QStringLiteral("btnCXK"));
    layout->addWidget(btnZSK);
    layout->addWidget(btnCXK);
    connect(btnZSK, &QPushButton::clicked, this, [this] { SwitchTo(true); });
    connect(btnCXK, &QPushButton::clicked, this, [this] { SwitchTo(false); });
}

void TFrmZSKYCXKQH::SwitchTo(bool production)
{
    const QString target = production ? LoginIniZSKSERVERNAME : LoginIniCXKSERVERNAME;
    const QString words = production ? QStringLiteral("正式库") : QStringLiteral("查询库");
    // "N" in the login settings means that no server is defined for this database.
    if (target == QLatin1String("N")) {
        ShowWarning(QStringLiteral("您没有定义") + words + QStringLiteral("，无法切换!"));
        return;
    }
    if (LoginIniSERVERNAME == target) {
        ShowWarning(QStringLiteral("您当前使用的已经是") + words + QStringLiteral("，无需切换!"));
        return;
    }
    try {
        const QString program = QCoreApplication::applicationFilePath();
        // Ends this modal dialog before the main window is asked to close its screens.
        accept();
        // Open screens close first, with their own checks: unsaved work keeps the program here.
        if (auto *main = qobject_cast<TfrmMain *>(frmMain)) {
            main->W_CloseAllWins();
            // A screen that is still open refused to close. Up to here neither the workstation,
            // the login file nor RestartRequested has been touched, so the session simply
            // continues.
            if (!main->MdiArea->subWindowList().isEmpty())
                return;
        }
        // Has to run while the session is still on its present database, before the server name
        // changes below. An empty hook is skipped.
        if (MainSessionHooks().ReleaseWorkstation)
            MainSessionHooks().ReleaseWorkstation();
        TIniFile ini(LoginIniPath());
        ini.WriteString(QStringLiteral("MAIN"), QStringLiteral("SERVERNAME"), target);
        // Written out before the program ends, because the server name reaches the new instance
        // through this file and not through a command line argument.
        ini.UpdateFile();
        LoginIniSERVERNAME = target;
        // Without an executable no restart is requested, but the program still ends below and the
        // file already names the new server, so a start by hand uses it.
        if (!QFileInfo(program).isExecutable()) {
            ShowWarning(QStringLiteral("缺少") + program + QStringLiteral("文件,请拷贝该文件到应用程序目录下！"));
        } else {
            // The new instance starts once this one has let go of its single-instance lock.
            RestartRequested = true;
        }
        RequestTerminate();
    } catch (const std::exception &e) {
        RollbackQuietly();
        ShowErrorDetail(QStringLiteral("错误"), QString::fromUtf8(e.what()));
    }
}

void OpenSkinDialog()
{
    TfrmSetSkin dialog(HostWindow());
    ShowModal(&dialog);
}

void OpenDatabaseSwitch()
{
    TFrmZSKYCXKQH dialog(HostWindow());
    ShowModal(&dialog);
}
