#include "printing/printfonts.h"

#include <QStringList>

QString PrintFontFamily(const QString &layoutFamily)
{
    // The Windows families the layouts name, Chinese and Latin alike: none is installed here.
    static const QStringList windowsFamilies = {
        QStringLiteral("宋体"),          QStringLiteral("新宋体"),      QStringLiteral("黑体"),
        QStringLiteral("楷体"),          QStringLiteral("楷体_GB2312"), QStringLiteral("仿宋"),
        QStringLiteral("仿宋_GB2312"),   QStringLiteral("幼圆"),        QStringLiteral("隶书"),
        QStringLiteral("SimSun"),        QStringLiteral("NSimSun"),     QStringLiteral("SimHei"),
        QStringLiteral("MS Sans Serif"), QStringLiteral("Arial"),       QStringLiteral("Times New Roman"),
        QStringLiteral("Courier New"),   QStringLiteral("Tahoma"),
    };
    if (layoutFamily.trimmed().isEmpty() || windowsFamilies.contains(layoutFamily.trimmed(), Qt::CaseInsensitive))
        return DefaultPrintFamily;
    return layoutFamily;
}

QFont PrintFont(const QString &layoutFamily, int points, bool bold)
{
    QFont f(PrintFontFamily(layoutFamily));
    f.setPointSize(points > 0 ? points : 1);
    f.setBold(bold);
    // Widths in printed cells are measured on the printer, never hinted for a screen.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}
