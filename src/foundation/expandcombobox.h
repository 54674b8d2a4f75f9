#pragma once
// A combo box whose captions (Items) come with a parallel list of codes (Values):
// the screen shows the caption and puts the code into its SQL.
#include <QComboBox>
#include <QStringList>
#include <QVariantList>

class QSqlQuery;

class TExpandComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TExpandComboBox(QWidget *parent = nullptr);

    // Line i is the code of caption i. Whoever adds, inserts or deletes a caption does
    // the same here: the control does not keep the two lists in step.
    QStringList &Values() { return m_values; }
    const QStringList &Values() const { return m_values; }
    void SetValues(const QStringList &values) { m_values = values; }

    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index) { setCurrentIndex(index); }
    // The code at a line; std::out_of_range for a line the list does not hold
    // (reading the code with nothing chosen).
    QString ValueAt(int index) const;
    QString CurrentValue() const { return ValueAt(ItemIndex()); }
    // Refills the box from rows of (code, caption), choosing the caption keep while it is
    // still there, else the first one; returns how many rows it holds now.
    int Refill(QSqlQuery &rows, const QString &keep);
    // Refills the box from a statement's rows of (caption, code), with one entry for every
    // code (the caption allEntry, an empty code) first or last.
    void FillWithAll(const QString &sql, const QVariantList &params, const QString &allEntry, bool allFirst);

private:
    QStringList m_values;
};
