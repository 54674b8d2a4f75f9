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
    EdtDYFS = new QLineEdit(QStringLiteral("1"), this);
    EdtDYFS->setObjectName(QStringLiteral("EdtDYFS"));
    // Only the digits 1 to 9 are typed; an empty box prints one copy.
    EdtDYFS->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[1-9]*")), EdtDYFS));
    row->addWidget(EdtDYFS);
    layout->addLayout(row);
    layout->addWidget(new QLabel(QStringLiteral("打印份数若为空，默认打印一份"), this));
    auto *buttons = new QHBoxLayout;
    BtnOK = new QPushButton(QStringLiteral("确认"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnCancel = new QPushButton(QStringLiteral("取消"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);
    connect(BtnOK, &QPushButton::clicked, this, &TfrmYK_DYFS00::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TfrmYK_DYFS00::BtnCancelClick);
    connect(EdtDYFS, &QLineEdit::returnPressed, this, &TfrmYK_DYFS00::BtnOKClick);
}

void TfrmYK_DYFS00::BtnOKClick()
{
    const QString text = EdtDYFS->text().trimmed();
    PrintCopies = text.isEmpty() ? 1 : text.toInt();
    accept();
}

void TfrmYK_DYFS00::BtnCancelClick()
{
    PrintCopies = 0;
    reject();
}

int AskPrintCopies()
{
    TfrmYK_DYFS00 dialog;
    ShowModal(&dialog);
    return PrintCopies;
}
