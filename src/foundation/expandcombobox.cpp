#include "foundation/expandcombobox.h"

#include <stdexcept>

TExpandComboBox::TExpandComboBox(QWidget *parent) : QComboBox(parent) {}

QString TExpandComboBox::ValueAt(int index) const
{
    if (index < 0 || index >= m_values.size())
        throw std::out_of_range(QStringLiteral("List index out of bounds (%1)").arg(index).toStdString());
    return m_values.at(index);
}
