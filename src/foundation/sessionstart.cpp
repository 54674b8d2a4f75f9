#include "foundation/sessionstart.h"

QStringList FlagSlots(const QString &value, int count)
{
    QStringList slots_;
    slots_.reserve(count);
    for (int i = 0; i < count; ++i)
        slots_ << QStringLiteral("N");
    const QStringList fields = value.split(QLatin1Char(';'));
    for (int i = 0; i < fields.size() && i < count; ++i) {
        // An empty field (a trailing ";") names no template: the slot keeps the built-in layout.
        const QString f = fields.at(i).trimmed();
        if (!f.isEmpty())
            slots_[i] = f;
    }
    return slots_;
}
