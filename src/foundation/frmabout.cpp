#include "foundation/frmabout.h"

#include "foundation/basescreens.h"
#include "foundation/logini.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The version of this program, and the database version it expects.
const char *const AboutProgramVersion = "05.00.151216.000";
const char *const AboutDatabaseVersion = "(03.00,05.00).151216";

QLabel *newLabel(QWidget *parent, const char *name, const QString &text = QString())
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}
} // namespace

TfrmAbout::TfrmAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于..."));
    ApplyFormDefaults(this);

    auto *box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    lbHID = newLabel(box, "lbHID");
    lbHName = newLabel(box, "lbHName");
    lblSystem = newLabel(box, "lblSystem");
    lblVerSJXTBB = newLabel(box, "lblVerSJXTBB");
    lblVer = newLabel(box, "lblVer");
    Label3 = newLabel(box, "Label3");
    lbServerName = newLabel(box, "lbServerName");
    lbInstance = newLabel(box, "lbInstance");
    lblSJDBBB = newLabel(box, "lblSJDBBB");
    lblDBVer = newLabel(box, "lblDBVer");
    lblCompileTime = newLabel(box, "lblCompileTime");
    lblCXRBH0 = newLabel(box, "lblCXRBH0");
    auto *form = new QFormLayout(box);
    form->addRow(QStringLiteral("医 院 编号："), lbHID);
    form->addRow(QStringLiteral("医 院 名称："), lbHName);
    form->addRow(QStringLiteral("系 统名称："), lblSystem);
    form->addRow(QStringLiteral("软 件 版本："), lblVerSJXTBB);
    form->addRow(QString(), lblVer);
    form->addRow(Label3, lbServerName);
    form->addRow(QStringLiteral("数据库实例："), lbInstance);
    form->addRow(QStringLiteral("数据库版本："), lblSJDBBB);
    form->addRow(QString(), lblDBVer);
    form->addRow(QStringLiteral("编 译 时间："), lblCompileTime);
    form->addRow(QStringLiteral("测试人编号："), lblCXRBH0);

    Label12 = newLabel(this, "Label12");
    OKButton = new QPushButton(QStringLiteral("确定"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(OKButton, 0, Qt::AlignRight);
    layout->addWidget(Label12);
}

void TfrmAbout::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TfrmAbout::FormShow()
{
    lbHID->setText(DeptHospitalId);
    lbHName->setText(HospitalFullName);
    lblSystem->setText(QStringLiteral("药库管理系统"));
    lblVerSJXTBB->setText(QStringLiteral("【") + QLatin1String(AboutProgramVersion) + QStringLiteral("】"));
    lblVer->setText(LoadedVersion.trimmed() == QLatin1String(AboutProgramVersion)
                        ? QString()
                        : QStringLiteral("〖") + LoadedVersion + QStringLiteral("〗"));
    Label3->setText(QStringLiteral("服务器名称："));
    lbServerName->setText(DbHostName);
    lbInstance->setText(DbInstanceName);
    const QString dbVersion = QueryValue(QStringLiteral("SELECT DBBB00 FROM XT_DBMS00 LIMIT 1"));
    lblSJDBBB->setText(QStringLiteral("【") + QLatin1String(AboutDatabaseVersion) + QStringLiteral("】"));
    lblDBVer->setText(dbVersion == QLatin1String(AboutDatabaseVersion)
                          ? QString()
                          : QStringLiteral("〖") + dbVersion + QStringLiteral("〗"));
    lblCompileTime->setText(QStringLiteral("2015-12-16 10:02:00"));
    lblCXRBH0->setText(QStringLiteral("5"));
    if (LoginIniCSBB == QLatin1String("Y"))
        Label12->setText(QStringLiteral("测试版本，仅供测试！"));
    else if (LoginIniCSBB == QLatin1String("Z"))
        Label12->setText(QStringLiteral("非受控版本，尽快更新！"));
    else
        Label12->clear();
}
