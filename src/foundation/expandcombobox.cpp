/*
 * Pairs each caption of a combo box with a code, kept in m_values at the same index, so whatever
 * changes the items must change the codes too.
 */
#include "foundation/expandcombobox.h"

#include "foundation/db.h"

#include <QSqlQuery>

#include <stdexcept>

TExpandComboBox::TExpandComboBox(QWidget *parent) : QComboBox(parent) {}

QString TExpandComboBox::ValueAt(int index) const
{
    if (index < 0 || index >= m_values.size())
        throw std::out_of_range(QStringLiteral("List index out of bounds (%1)").arg(index).toStdString());
    return m_values.at(index);
}

// Reads the code first and the caption second, the reverse of FillWithAll, and returns the number
// of rows.
int TExpandComboBox::Refill(QSqlQuery &rows, const QString &keep)
{
    QStringList captions;
    QStringList codes;
    while (rows.next()) {
        codes << rows.value(0).toString().trimmed();
        captions << rows.value(1).toString().trimmed();
    }
    clear();
    addItems(captions);
    m_values = codes;
    // The old choice is found by caption, not code. An unknown caption gives -1, which becomes the
    // first row.
    const int at = int(captions.indexOf(keep.trimmed()));
    SetItemIndex(captions.isEmpty() ? -1 : qMax(0, at));
    return int(captions.size());
}

void TExpandComboBox::FillWithAll(const QString &sql, const QVariantList &params, const QString &allEntry,
                                  bool allFirst)
{
    clear();
    m_values.clear();
    if (allFirst) {
        addItem(allEntry);
        m_values << QString();
    }
    QSqlQuery q = His().exec(sql, params);
    while (q.next()) {
        addItem(q.value(0).toString().trimmed());
        m_values << q.value(1).toString().trimmed();
    }
    // No index is set here, so QComboBox itself selects the first entry added.
    if (!allFirst) {
        addItem(allEntry);
        m_values << QString();
    }
}
