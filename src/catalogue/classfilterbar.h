#pragma once
// The bar of three lists (category, pharmacology class, dosage form) above the drug
// grid of the catalogue's store screens. Each screen puts "<全部>" where it wants
// it; the bar fills the lists, picks the first category from the store's name and
// tells the screen after every choice so that it reloads its drugs.
#include <QString>
#include <QVariantList>
#include <QWidget>

class QLabel;
class TClassLookups;
class TExpandComboBox;

class TClassFilterBar : public QWidget
{
    Q_OBJECT
public:
    enum class AllPlace { First, Last };

    // withKeys: Alt+1..Alt+3 put the focus into the lists (a disabled list takes none).
    TClassFilterBar(QWidget *parent, AllPlace categoryAll, AllPlace classAll, bool withKeys);

    // Fills the category list, chooses the store's category and fills the class
    // lists for it. Tells nothing: the screen decides whether to load its list.
    void FillCategories();
    // Refills the pharmacology and dosage-form lists for a category, on their first entry.
    void ReloadClassLists(const QString &categoryCode);
    // The pharmacology and dosage-form look-ups take the place of the two lists.
    void UseClassLookups();
    // Where "<全部>" goes in the class lists; takes effect at the next reload.
    void SetClassAllPlace(AllPlace place) { m_classAll = place; }

    // The lists (and the class look-ups) take choices only while enabled: browse mode.
    void SetListsEnabled(bool enabled);

    QString CategoryCode() const;
    QString PharmacologyCode() const;
    QString DosageFormCode() const;
    QString CategoryCaption() const;
    QString PharmacologyCaption() const;
    QString DosageFormCaption() const;

    // " where <prefix>LBBH00 like ? and <prefix>YLBH00 like ? and <prefix>JXBH00 like ?":
    // a prefix match on each chosen code, an empty code matching every drug.
    QString ClassFilter(const QString &prefix) const;
    // The three values of ClassFilter's placeholders, in order.
    QVariantList ClassFilterParams() const;

    // The first entry a store's name points to: western, patent, herbal medicine.
    static int CategoryIndexForStore(const QString &storeName);

    TExpandComboBox *ECmb_YPLB;
    TExpandComboBox *ECmb_YPYL;
    TExpandComboBox *ECmb_YPJX;
    QLabel *LblYPYL;
    QLabel *LblYPJX;
    TClassLookups *Lookups = nullptr; // with UseClassLookups

Q_SIGNALS:
    // A person chose another entry in one of the lists (after the class lists followed).
    void Changed();

private:
    void fill(TExpandComboBox *box, const QString &sql, const QVariantList &params, bool trim, AllPlace all);

    AllPlace m_categoryAll;
    AllPlace m_classAll;
    bool m_filling = false;
};
