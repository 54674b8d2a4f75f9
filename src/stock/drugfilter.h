#pragma once
// The drug filter of the stock screens: class, pharmacology class (with its
// secondary class) and dosage form, as conditions with bound values.
#include <QString>
#include <QVariantList>

struct DrugFilter {
    QString classCode;  // empty: every class
    QString pharmRoot;  // the class's own pharmacology code (YLBH00); empty: every one
    QString dosageForm; // empty: every form
    QString secondary;  // the chosen secondary class code; empty when none is chosen
};

// " and LBBH00 like ? and YLBH00 like ? and JXBH00 like ?" (each value followed by "%"),
// then the secondary class when one is chosen; prefix qualifies the columns ("X.").
QString DrugFilterConditions(const DrugFilter &filter, QVariantList &params, const QString &prefix = QString(),
                             bool withSecondary = true);

// The class with which a store starts, by its name: western, patent or herbal medicines.
int DefaultClassIndex(const QString &storeName, int classCount);
