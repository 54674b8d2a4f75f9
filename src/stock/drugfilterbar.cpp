/*
 * Builds three linked selectors and turns their state into a DrugFilter. FillClasses loads the
 * classes and picks the default, then LoadClassFilters refills the tree and the dosage forms from
 * the chosen class. Both raise a shared flag while they refill, so the change signals are held
 * back during that time. classChanged does not refill the dependent selectors by itself; its
 * receiver has to call LoadClassFilters.
 */
#include "stock/drugfilterbar.h"

#include "foundation/expandcombobox.h"
#include "foundation/params.h"
#include "foundation/session.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace {

const QString All = QStringLiteral("<全部>");

void fillCombo(TExpandComboBox *box, const QString &sql, const QVariantList &params, bool allFirst)
{
    box->FillWithAll(sql, params, All, allFirst);
}

} // namespace

TDrugFilterBar::TDrugFilterBar(QWidget *form, QHBoxLayout *row, const DrugFilterBarOptions &options)
    : QObject(form), m_options(options)
{
    ECmb_YPLB = new TExpandComboBox(form);
    ECmb_YPLB->setObjectName(QStringLiteral("ECmb_YPLB"));
    TCMB_YPYL = new TPharmacologyTree(form);
    TCMB_YPYL->setObjectName(QStringLiteral("TCMB_YPYL"));
    TCMB_YPYL->setMinimumWidth(140);
    ECmb_YPJX = new TExpandComboBox(form);
    ECmb_YPJX->setObjectName(QStringLiteral("ECmb_YPJX"));
    auto add = [&](const QString &caption, QWidget *w) {
        auto *label = new QLabel(caption, form);
        // The buddy makes the caption's mnemonic work: Alt+1 moves the focus to the class combo.
        label->setBuddy(w);
        row->addWidget(label);
        row->addWidget(w);
    };
    add(QStringLiteral("类别(&1)"), ECmb_YPLB);
    add(QStringLiteral("药理(&2)"), TCMB_YPYL);
    add(QStringLiteral("剂型(&3)"), ECmb_YPJX);
    connect(ECmb_YPLB, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            Q_EMIT classChanged();
    });
    connect(TCMB_YPYL, &TPharmacologyTree::nodeChosen, this, [this] {
        if (!m_filling)
            Q_EMIT pharmacologyChanged();
    });
    connect(ECmb_YPJX, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            Q_EMIT dosageFormChanged();
    });
}

void TDrugFilterBar::FillClasses()
{
    // Held over both the fill and the default choice, so neither of them emits classChanged.
    m_filling = true;
    fillCombo(ECmb_YPLB, QStringLiteral("SELECT LBMC00, LBBH00 FROM BM_YPLB00"), {}, m_options.classAllFirst);
    ECmb_YPLB->SetItemIndex(DefaultClassIndex(SessionDeptName, ECmb_YPLB->count()));
    m_filling = false;
    LoadClassFilters();
}

void TDrugFilterBar::LoadClassFilters()
{
    // The earlier value is restored at the end instead of false, so a call made during another
    // fill does not release the signals too early.
    const bool was = m_filling;
    m_filling = true;
    const QString cls = ECmb_YPLB->ItemIndex() >= 0 ? ECmb_YPLB->CurrentValue() : QString();
    TCMB_YPYL->Fill(cls, ParamYK_YLJXSFMRQB);
    // Class "02" binds "%02%" here and finds a form wherever the code stands in its LBBH00; the
    // other branch needs LBBH00 to equal the code.
    if (m_options.dosageFormsLike)
        fillCombo(ECmb_YPJX, QStringLiteral("SELECT JXMC00, JXBH00 FROM BM_YPJX00 WHERE LBBH00 LIKE ?"),
                  {QLatin1Char('%') + cls + QLatin1Char('%')}, m_options.dosageAllFirst);
    else
        fillCombo(ECmb_YPJX, QStringLiteral("SELECT JXMC00, JXBH00 FROM BM_YPJX00 WHERE LBBH00 = ?"), {cls},
                  m_options.dosageAllFirst);
    ECmb_YPJX->SetItemIndex(0);
    m_filling = was;
}

DrugFilter TDrugFilterBar::Filter() const
{
    DrugFilter f;
    f.classCode = ECmb_YPLB->ItemIndex() >= 0 ? ECmb_YPLB->CurrentValue() : QString();
    f.pharmRoot = TCMB_YPYL->RootCode();
    f.dosageForm = ECmb_YPJX->ItemIndex() >= 0 ? ECmb_YPJX->CurrentValue() : QString();
    // Stays empty unless a secondary class is chosen, and DrugFilterConditions then leaves out the
    // CJYLBH condition.
    if (TCMB_YPYL->SecondaryChosen())
        f.secondary = TCMB_YPYL->ChosenCode();
    return f;
}

QString TDrugFilterBar::ClassCaption() const
{
    return ECmb_YPLB->currentText();
}

QString TDrugFilterBar::TreeText() const
{
    return TCMB_YPYL->ChosenText();
}

QString TDrugFilterBar::DosageCaption() const
{
    return ECmb_YPJX->currentText();
}

QMap<int, QWidget *> TDrugFilterBar::AltKeys() const
{
    // The same digits as the caption mnemonics, in the map type that FocusOnAltKey takes; change
    // both together.
    return {{Qt::Key_1, ECmb_YPLB}, {Qt::Key_2, TCMB_YPYL}, {Qt::Key_3, ECmb_YPJX}};
}
