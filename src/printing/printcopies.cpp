/*
 * Asks for a number of copies in a small modal dialog built in code. The answer lives in one
 * member that starts at 0 and is changed only by the two button handlers, so closing the window by
 * its title bar or with Esc also yields 0. AskPrintCopies reads it once the modal run is over.
 */
#include "printing/printcopies.h"

#include "foundation/modal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TfrmYK_DYFS00::TfrmYK_DYFS00(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmYK_DYFS00"));
    setWindowTitle(QStringLiteral("打印份数设置"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("打印份数"), this));
    edt_DYFS = new QLineEdit(QStringLiteral("1"), this);
    edt_DYFS->setObjectName(QStringLiteral("edt_DYFS"));
    // digits 1 to 9 only: "0" cannot be typed, several digits can
    edt_DYFS->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[1-9]*")), edt_DYFS));
    row->addWidget(edt_DYFS);
    layout->addLayout(row);
    layout->addWidget(new QLabel(QStringLiteral("打印份数若为空，默认打印一份"), this));
    auto *buttons = new QHBoxLayout;
    btn_QR = new QPushButton(QStringLiteral("确认"), this);
    btn_QR->setObjectName(QStringLiteral("btn_QR"));
    btn_QR->setDefault(true);
    btn_QX = new QPushButton(QStringLiteral("取消"), this);
    btn_QX->setObjectName(QStringLiteral("btn_QX"));
    // Hidden but still connected, so its handler applies as soon as the button is made visible.
    btn_QX->setVisible(false);
    buttons->addStretch(1);
    buttons->addWidget(btn_QR);
    buttons->addWidget(btn_QX);
    layout->addLayout(buttons);
    connect(btn_QR, &QPushButton::clicked, this, &TfrmYK_DYFS00::btn_QRClick);
    connect(btn_QX, &QPushButton::clicked, this, &TfrmYK_DYFS00::btn_QXClick);
}

void TfrmYK_DYFS00::btn_QRClick()
{
    const QString typed = edt_DYFS->text().trimmed();
    bool ok = false;
    const int n = typed.toInt(&ok);
    // An empty field gives 1, and so does a number too large for an int: 99999999999 makes toInt
    // fail.
    m_copies = typed.isEmpty() || !ok ? 1 : n;
    accept();
}

void TfrmYK_DYFS00::btn_QXClick()
{
    m_copies = 0;
    reject();
}

int AskPrintCopies()
{
    TfrmYK_DYFS00 dialog;
    ShowModal(&dialog);
    return dialog.PrintCopies();
}
