#pragma once
// The drug filter bar of the stock screens: the class combo, the pharmacology tree
// (classes with their secondary classes below them) and the dosage-form combo.
#include "foundation/pharmacologytree.h"
#include "stock/drugfilter.h"

#include <QMap>
#include <QString>

class QHBoxLayout;
class TExpandComboBox;

struct DrugFilterBarOptions {
    bool classAllFirst = false;
    // The dosage forms of the class by LBBH00 like '%class%' (every form for "<全部>");
    // otherwise by LBBH00 = class.
    bool dosageFormsLike = false;
    bool dosageAllFirst = true;
};

class TDrugFilterBar : public QObject
{
    Q_OBJECT
public:
    TDrugFilterBar(QWidget *form, QHBoxLayout *row, const DrugFilterBarOptions &options);
    // Fills the class list and chooses the store's default class, then its filters.
    void FillClasses();
    // Refills the tree and the dosage forms of the chosen class.
    void LoadClassFilters();
    DrugFilter Filter() const;
    QString ClassCaption() const;
    QString TreeText() const;
    QString DosageCaption() const;
    bool Filling() const { return m_filling; }
    // Alt+1, Alt+2, Alt+3: the class, the pharmacology tree, the dosage form.
    QMap<int, QWidget *> AltKeys() const;

    TExpandComboBox *ECmb_YPLB;
    TPharmacologyTree *TCMB_YPYL;
    TExpandComboBox *ECmb_YPJX;

Q_SIGNALS:
    void classChanged();
    void pharmacologyChanged();
    void dosageFormChanged();

private:
    DrugFilterBarOptions m_options;
    bool m_filling = false;
};
