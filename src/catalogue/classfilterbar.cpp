/*
 * Lets the user narrow a drug list by category, pharmacology and dosage form, and turns the choice
 * into a WHERE clause with its values. A new category first refills the two class lists and then
 * emits Changed, so a screen that reacts reads codes that belong together. m_filling marks changes
 * made by the code itself and keeps the lists from emitting Changed for them. After
 * UseClassLookups the class codes and captions come from the look-ups, while the hidden lists go
 * on being filled.
 */
#include "catalogue/classfilterbar.h"

#include "catalogue/classlookups.h"
#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/inputeditbde.h"
#include "foundation/session.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSqlQuery>

namespace {

// Its code is an empty text, which likePrefix turns into a pattern without restriction.
const QString All = QStringLiteral("<全部>");

// The "&1" in a caption works as a shortcut only through the label's buddy, so without withKey it
// has no effect. label hands the QLabel back to a caller that must set another buddy later.
TExpandComboBox *addList(QWidget *bar, QHBoxLayout *row, const QString &name, const QString &caption, bool withKey,
                         QLabel **label = nullptr)
{
    auto *l = new QLabel(caption, bar);
    row->addWidget(l);
    auto *box = new TExpandComboBox(bar);
    box->setObjectName(name);
    box->setMinimumWidth(120);
    if (withKey)
        l->setBuddy(box);
    row->addWidget(box);
    if (label)
        *label = l;
    return box;
}

// "03" becomes "03%", which also finds longer codes such as "0301". An empty code becomes "%",
// which matches any value except NULL.
QString likePrefix(const QString &code)
{
    return code + QLatin1Char('%');
}

} // namespace

TClassFilterBar::TClassFilterBar(QWidget *parent, AllPlace categoryAll, AllPlace classAll, bool withKeys)
    : QWidget(parent), m_categoryAll(categoryAll), m_classAll(classAll)
{
    setObjectName(QStringLiteral("ClassFilterBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    ECmb_YPLB = addList(this, row, QStringLiteral("ECmb_YPLB"), QStringLiteral("类别(&1)"), withKeys);
    ECmb_YPYL = addList(this, row, QStringLiteral("ECmb_YPYL"), QStringLiteral("药理(&2)"), withKeys, &LblYPYL);
    ECmb_YPJX = addList(this, row, QStringLiteral("ECmb_YPJX"), QStringLiteral("剂型(&3)"), withKeys, &LblYPJX);
    row->addStretch(1);

    // The reload must come before Changed, or the screen would query the new category with class
    // codes of the old one. It runs with m_filling set, so the two class lists add no Changed of
    // their own.
    connect(ECmb_YPLB, &QComboBox::currentIndexChanged, this, [this] {
        if (m_filling)
            return;
        ReloadClassLists(CategoryCode());
        Q_EMIT Changed();
    });
    for (TExpandComboBox *box : {ECmb_YPYL, ECmb_YPJX})
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_filling)
                Q_EMIT Changed();
        });
}

// Call it once: a second call would create another TClassLookups. Each editor goes right behind
// the list it replaces and so stays next to its label. SetCategory hands over the current
// category, since the look-ups may be added after the lists were filled.
void TClassFilterBar::UseClassLookups()
{
    Lookups = new TClassLookups(this);
    auto *row = static_cast<QHBoxLayout *>(layout());
    row->insertWidget(row->indexOf(ECmb_YPYL) + 1, Lookups->IEdtYL);
    row->insertWidget(row->indexOf(ECmb_YPJX) + 1, Lookups->IEdtJX);
    ECmb_YPYL->setVisible(false);
    ECmb_YPJX->setVisible(false);
    LblYPYL->setBuddy(Lookups->IEdtYL);
    LblYPJX->setBuddy(Lookups->IEdtJX);
    Lookups->SetCategory(CategoryCode());
    connect(Lookups, &TClassLookups::Changed, this, &TClassFilterBar::Changed);
}

// The order of the tests decides names with several of the characters: "中成药库" holds both 成 and 中
// and gives 1 because 成 is tested first. The result is a position in the list, so it depends on
// the query's order by LBBH00.
int TClassFilterBar::CategoryIndexForStore(const QString &storeName)
{
    if (storeName.contains(QStringLiteral("西")))
        return 0;
    if (storeName.contains(QStringLiteral("成")))
        return 1;
    if (storeName.contains(QStringLiteral("草")) || storeName.contains(QStringLiteral("中")))
        return 2;
    return 0;
}

void TClassFilterBar::fill(TExpandComboBox *box, const QString &sql, const QVariantList &params, bool trim,
                           AllPlace all)
{
    QSqlQuery q = His().exec(sql, params);
    QStringList captions, codes;
    while (q.next()) {
        const QString code = q.value(0).toString();
        const QString caption = q.value(1).toString();
        codes << (trim ? code.trimmed() : code);
        captions << (trim ? caption.trimmed() : caption);
    }
    // Captions and codes are parallel lists, so the extra entry must go to the same end of both.
    if (all == AllPlace::First) {
        captions.prepend(All);
        codes.prepend(QString());
    } else {
        captions << All;
        codes << QString();
    }
    // Restores the earlier value instead of false: the callers set the flag themselves and still
    // select an entry afterwards, which would otherwise emit Changed.
    const bool wasFilling = m_filling;
    m_filling = true;
    box->clear();
    // The codes go in before the captions, because adding items to an empty combo box can already
    // make one current.
    box->SetValues(codes);
    box->addItems(captions);
    m_filling = wasFilling;
}

void TClassFilterBar::FillCategories()
{
    m_filling = true;
    fill(ECmb_YPLB, QStringLiteral("SELECT LBBH00, LBMC00 FROM BM_YPLB00 ORDER BY LBBH00"), {}, true, m_categoryAll);
    const int index = CategoryIndexForStore(SessionDeptName);
    // Falls back to the first entry when there are fewer categories than the index needs; "<全部>"
    // guarantees that one exists.
    ECmb_YPLB->SetItemIndex(index < ECmb_YPLB->count() ? index : 0);
    m_filling = false;
    ReloadClassLists(CategoryCode());
}

void TClassFilterBar::ReloadClassLists(const QString &categoryCode)
{
    const bool wasFilling = m_filling;
    m_filling = true;
    // An empty code goes as NULL and finds no class: "<全部>" stays alone.
    const QVariantList category{categoryCode};
    fill(ECmb_YPYL, QStringLiteral("SELECT YLBH00, YLMC00 FROM BM_YPYL00 WHERE LBBH00=? ORDER BY YLBH00"), category,
         false, m_classAll);
    fill(ECmb_YPJX, QStringLiteral("SELECT JXBH00, JXMC00 FROM BM_YPJX00 WHERE LBBH00=? ORDER BY JXBH00"), category,
         false, m_classAll);
    // With "<全部>" last, the first entry is a real class, so the list starts out narrowed to it.
    ECmb_YPYL->SetItemIndex(0);
    ECmb_YPJX->SetItemIndex(0);
    if (Lookups)
        Lookups->SetCategory(categoryCode);
    m_filling = wasFilling;
}

void TClassFilterBar::SetListsEnabled(bool enabled)
{
    for (QWidget *w : std::initializer_list<QWidget *>{ECmb_YPLB, ECmb_YPYL, ECmb_YPJX})
        w->setEnabled(enabled);
    if (Lookups)
        Lookups->SetEnabled(enabled);
}

// Without a selection the code is empty, which leaves the category unrestricted in the filter.
QString TClassFilterBar::CategoryCode() const
{
    return ECmb_YPLB->ItemIndex() < 0 ? QString() : ECmb_YPLB->CurrentValue();
}

QString TClassFilterBar::PharmacologyCode() const
{
    if (Lookups)
        return Lookups->PharmacologyCode();
    return ECmb_YPYL->ItemIndex() < 0 ? QString() : ECmb_YPYL->CurrentValue();
}

QString TClassFilterBar::DosageFormCode() const
{
    if (Lookups)
        return Lookups->DosageFormCode();
    return ECmb_YPJX->ItemIndex() < 0 ? QString() : ECmb_YPJX->CurrentValue();
}

QString TClassFilterBar::CategoryCaption() const
{
    return ECmb_YPLB->currentText();
}

QString TClassFilterBar::PharmacologyCaption() const
{
    return Lookups ? Lookups->IEdtYL->text() : ECmb_YPYL->currentText();
}

QString TClassFilterBar::DosageFormCaption() const
{
    return Lookups ? Lookups->IEdtJX->text() : ECmb_YPJX->currentText();
}

// prefix goes into the SQL as it stands, for example "d." for an alias d. The three placeholders
// must be bound with ClassFilterParams in the same order: category "1" with "<全部>" in both class
// lists gives "1%", "%", "%".
QString TClassFilterBar::ClassFilter(const QString &prefix) const
{
    return QStringLiteral(" where ") + prefix + QStringLiteral("LBBH00 like ?") + QStringLiteral(" and ") + prefix +
           QStringLiteral("YLBH00 like ?") + QStringLiteral(" and ") + prefix + QStringLiteral("JXBH00 like ?");
}

QVariantList TClassFilterBar::ClassFilterParams() const
{
    return {likePrefix(CategoryCode()), likePrefix(PharmacologyCode()), likePrefix(DosageFormCode())};
}
