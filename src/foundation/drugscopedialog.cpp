/*
 * Lets the user narrow a sheet to a drug class, a pharmacology class and a dosage form, and hands
 * each choice back as a code. The constructor loads the classes, applies the preset and calls
 * ECmb_YPLBChange to fill the two dependent lists. After that, each change of class refills them.
 * The three code methods read the boxes as they stand, so they can be called once the dialog has
 * been accepted.
 */
#include "foundation/drugscopedialog.h"

#include "foundation/basescreens.h"
#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/handlerframe.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

const QString All = QStringLiteral("<全部>");

// The rows' captions and codes, trimmed, with "<全部>" and an empty code last.
void fill(TExpandComboBox *box, QSqlQuery q)
{
    QStringList captions, codes;
    // The caption comes first and the code second, so the statements must select them in that
    // order.
    while (q.next()) {
        captions << q.value(0).toString().trimmed();
        codes << q.value(1).toString().trimmed();
    }
    captions << All;
    codes << QString();
    box->clear();
    box->addItems(captions);
    box->SetValues(codes);
    // "<全部>" is last, so index 0 is the first real row when there is one. With no rows it is
    // "<全部>" itself, so the box is not left without a choice.
    box->SetItemIndex(0);
}

// With nothing selected this gives an empty code, which callers cannot tell from "<全部>".
QString codeOf(const TExpandComboBox *box)
{
    return box->ItemIndex() < 0 ? QString() : box->CurrentValue();
}

} // namespace

TDrugScopeDialog::TDrugScopeDialog(const QString &name, const QString &title, int firstKey, int presetClass,
                                   QWidget *parent)
    : QDialog(parent)
{
    setObjectName(name);
    setWindowTitle(title);
    ApplyFormDefaults(this);
    auto *grid = new QGridLayout;
    // Each row holds the address of a member pointer, so one loop can create the boxes and store
    // them in their members.
    const struct {
        TExpandComboBox **box;
        const char *name;
        const char *label;
    } rows[] = {
        {&ECmb_YPLB, "ECmb_YPLB", "类别"}, {&ECmb_YPYL, "ECmb_YPYL", "药理"}, {&ECmb_YPJX, "ECmb_YPJX", "剂型"}};
    int r = 0;
    for (const auto &row : rows) {
        auto *box = new TExpandComboBox(this);
        box->setObjectName(QString::fromLatin1(row.name));
        box->setMinimumWidth(180);
        // With firstKey 1 the rows get Alt+1, Alt+2 and Alt+3. The buddy set below is what sends
        // the focus to the box.
        auto *label = new QLabel(QString::fromUtf8(row.label) + QStringLiteral("(&%1)").arg(firstKey + r), this);
        label->setBuddy(box);
        grid->addWidget(label, r, 0);
        grid->addWidget(box, r, 1);
        *row.box = box;
        ++r;
    }
    BtnConfirm = new QPushButton(QStringLiteral("确定(&Q)"), this);
    BtnConfirm->setObjectName(QStringLiteral("BtnConfirm"));
    BtnConfirm->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(BtnConfirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnConfirm);
    buttons->addWidget(BtnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // The size is fixed before the lists are loaded, so it does not depend on how long their
    // captions are.
    setFixedSize(sizeHint());

    m_filling = true;
    fill(ECmb_YPLB, His().exec(QStringLiteral("SELECT LBMC00, LBBH00 FROM BM_YPLB00 ORDER BY LBBH00")));
    // With five classes the count is 6: a preset of 5 chooses "<全部>", and 6 or more leaves the
    // first class selected.
    if (presetClass < ECmb_YPLB->count())
        ECmb_YPLB->SetItemIndex(presetClass);
    m_filling = false;
    // Called by hand because the signal is connected only below, so the preset fills the dependent
    // lists once.
    ECmb_YPLBChange();
    connect(ECmb_YPLB, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            RunHandler([this] { ECmb_YPLBChange(); });
    });
}

// Both lists go back to their first entry, so an earlier choice of pharmacology or form is lost
// when the class changes.
void TDrugScopeDialog::ECmb_YPLBChange()
{
    // "<全部>" has an empty code, which no row carries: both lists hold only "<全部>"
    const QString cls = ClassCode();
    fill(ECmb_YPYL,
         His().exec(QStringLiteral("SELECT YLMC00, YLBH00 FROM BM_YPYL00 WHERE LBBH00=? ORDER BY YLBH00"), {cls}));
    fill(ECmb_YPJX,
         His().exec(QStringLiteral("SELECT JXMC00, JXBH00 FROM BM_YPJX00 WHERE LBBH00=? ORDER BY JXBH00"), {cls}));
}

QString TDrugScopeDialog::ClassCode() const
{
    return codeOf(ECmb_YPLB);
}

QString TDrugScopeDialog::PharmacologyCode() const
{
    return codeOf(ECmb_YPYL);
}

QString TDrugScopeDialog::FormCode() const
{
    return codeOf(ECmb_YPJX);
}
