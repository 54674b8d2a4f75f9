/*
 * Asks for the limits of a purchase plan in two dialogs. The first loads the drug classes from the
 * database while it is built, preselects one by the store's name and refills the pharmacology and
 * dosage-form lists whenever the class changes. The second asks for a supplier and a purchase
 * cycle. Neither stores anything: the choices stay in the public widgets, and the buttons only
 * accept or reject the dialog.
 */
#include "purchase/planfilterdialog.h"

#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/inputeditbde.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "purchase/planlookups.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {
const QString All = QStringLiteral("<全部>");
}

TfrmYK_CGJHSC::TfrmYK_CGJHSC(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmYK_CGJHSC"));
    setWindowTitle(QStringLiteral("采购计划单生成"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    auto make = [this](const char *name) {
        auto *c = new TExpandComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setMaxVisibleItems(15);
        return c;
    };
    ECmb_YPLB = make("ECmb_YPLB");
    ECmb_YPYL = make("ECmb_YPYL");
    ECmb_YPJX = make("ECmb_YPJX");
    form->addRow(QStringLiteral("类别"), ECmb_YPLB);
    form->addRow(QStringLiteral("药理"), ECmb_YPYL);
    form->addRow(QStringLiteral("剂型"), ECmb_YPJX);
    layout->addLayout(form);
    CheckBox1 = new QCheckBox(QStringLiteral("所有药品"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    layout->addWidget(CheckBox1);
    auto *buttons = new QHBoxLayout;
    BtnConfirm = new QPushButton(QStringLiteral("确定(&Q)"), this);
    BtnConfirm->setObjectName(QStringLiteral("BtnConfirm"));
    BtnConfirm->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addStretch(1);
    buttons->addWidget(BtnConfirm);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);
    connect(BtnConfirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    QStringList captions, codes;
    // The order by code matters, because the preselection below works with positions in this list
    // and not with codes.
    QSqlQuery q = His().exec(QStringLiteral("SELECT btrim(LBMC00), btrim(LBBH00) FROM BM_YPLB00 ORDER BY LBBH00"));
    while (q.next()) {
        captions << q.value(0).toString();
        codes << q.value(1).toString();
    }
    // Captions and codes grow side by side, so an entry and its code share one index. Here the
    // entry for all classes comes last, whereas fill puts it first.
    captions << All;
    codes << QString();
    ECmb_YPLB->addItems(captions);
    ECmb_YPLB->SetValues(codes);
    // The store's name tells which class it keeps.
    int chosen = 0;
    // "西" is tested first and keeps position 0 even if the name holds one of the other characters
    // too. A name with none of them also ends at 0.
    if (!SessionDeptName.contains(QStringLiteral("西"))) {
        if (SessionDeptName.contains(QStringLiteral("成")))
            chosen = 1;
        else if (SessionDeptName.contains(QStringLiteral("草")) || SessionDeptName.contains(QStringLiteral("中")))
            chosen = 2;
    }
    // The last entry stands for all classes and must not be reached by a store's guess. With two
    // classes the count is 3, so a chosen 2 fails the test and falls back to 0.
    ECmb_YPLB->SetItemIndex(chosen < ECmb_YPLB->count() - 1 ? chosen : 0);
    // The signal is connected only afterwards, so the two dependent lists need this direct call
    // for their first filling.
    ECmb_YPLBChange();
    connect(ECmb_YPLB, &QComboBox::currentIndexChanged, this, [this] { ECmb_YPLBChange(); });
}

// Replaces the whole list of one combo box. The first real entry, at index 1, is preselected
// unless ParamYK_YLJXSFMRQB is "Y" or the query returned no rows.
void TfrmYK_CGJHSC::fill(TExpandComboBox *combo, const QString &sql, const QString &classCode)
{
    QStringList captions{All}, codes{QString()};
    QSqlQuery q = His().exec(sql, {classCode});
    while (q.next()) {
        captions << q.value(0).toString().trimmed();
        codes << q.value(1).toString().trimmed();
    }
    combo->clear();
    combo->addItems(captions);
    combo->SetValues(codes);
    // A class without entries starts on "<全部>" rather than on no choice at all.
    combo->SetItemIndex(ParamYK_YLJXSFMRQB != QLatin1String("Y") && captions.size() > 1 ? 1 : 0);
}

void TfrmYK_CGJHSC::ECmb_YPLBChange()
{
    // With no class selected the current value is not read, and both lists are queried with an
    // empty code.
    const QString code = ECmb_YPLB->ItemIndex() < 0 ? QString() : ECmb_YPLB->CurrentValue();
    fill(ECmb_YPYL, QStringLiteral("SELECT YLMC00, YLBH00 FROM BM_YPYL00 WHERE LBBH00 = ? ORDER BY YLBH00"), code);
    fill(ECmb_YPJX, QStringLiteral("SELECT JXMC00, JXBH00 FROM BM_YPJX00 WHERE LBBH00 = ? ORDER BY JXBH00"), code);
}

// Alt+1, Alt+2 and Alt+3 focus the three lists from top to bottom and stop there. Other keys go on
// to QDialog, which needs them for Enter on the default button and for Escape.
void TfrmYK_CGJHSC::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() & Qt::AltModifier) {
        if (event->key() == Qt::Key_1)
            return ECmb_YPLB->setFocus();
        if (event->key() == Qt::Key_2)
            return ECmb_YPYL->setFocus();
        if (event->key() == Qt::Key_3)
            return ECmb_YPJX->setFocus();
    }
    QDialog::keyPressEvent(event);
}

TfrmYK_CGJDSC::TfrmYK_CGJDSC(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmYK_CGJDSC"));
    setWindowTitle(QStringLiteral("采购计划单生成"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    IEdtGHDW = new TInputEditBDE(this);
    IEdtGHDW->setObjectName(QStringLiteral("IEdtGHDW"));
    ConfigurePlanSupplierLookup(IEdtGHDW);
    ECmb_GHZQ = new TExpandComboBox(this);
    ECmb_GHZQ->setObjectName(QStringLiteral("ECmb_GHZQ"));
    ECmb_GHZQ->addItems({QStringLiteral("一周"), QStringLiteral("两周"), QStringLiteral("一月")});
    // The values pair with the captions by position: 一周 carries "4", 两周 "2" and 一月 "1". The index
    // set next is the third entry, 一月, so reordering one list means changing the other and that
    // index.
    ECmb_GHZQ->SetValues({QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("1")});
    ECmb_GHZQ->SetItemIndex(2);
    form->addRow(QStringLiteral("供货单位"), IEdtGHDW);
    form->addRow(QStringLiteral("采购周期"), ECmb_GHZQ);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    BtnConfirm = new QPushButton(QStringLiteral("确定(&Q)"), this);
    BtnConfirm->setObjectName(QStringLiteral("BtnConfirm"));
    BtnConfirm->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addStretch(1);
    buttons->addWidget(BtnConfirm);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);
    connect(BtnConfirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}
