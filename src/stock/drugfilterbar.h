#pragma once
// The drug filter bar of the stock screens: the class combo, the pharmacology tree
// (classes with their secondary classes below them) and the dosage-form combo.
#include "stock/drugfilter.h"

#include <QComboBox>
#include <QMap>
#include <QPersistentModelIndex>
#include <QString>

class QHBoxLayout;
class QStandardItemModel;
class TExpandComboBox;

// A combo box whose pop-up is a tree: a top-level node is a pharmacology class
// (code LBBH00||YLBH00), a child node a secondary class (code CJYLBH).
class TPharmacologyTree : public QComboBox
{
    Q_OBJECT
public:
    explicit TPharmacologyTree(QWidget *parent = nullptr);
    // Refills the tree for the class. allSetting is the parameter YK_YLJXSFMRQB: "Y" puts
    // "全部" first, "N" after the classes; any other value leaves it out.
    void Fill(const QString &classCode, const QString &allSetting);
    int TopCount() const;
    int ChildCount(int top) const;
    // Chooses a node: a top node (child -1) or one of its children.
    void Choose(int top, int child = -1);
    bool HasChosen() const { return m_chosen.isValid(); }
    bool SecondaryChosen() const;
    QString ChosenCode() const;
    QString ChosenText() const;
    // The code of the chosen node's top-level ancestor without its class character.
    QString RootCode() const;

Q_SIGNALS:
    // A node was chosen (the user's choice or Choose), not a refill.
    void nodeChosen();

private:
    void chooseIndex(const QModelIndex &index);
    QStandardItemModel *m_model;
    QPersistentModelIndex m_chosen;
};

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
