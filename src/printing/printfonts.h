#pragma once
// Fonts of printed documents. The documents name Windows font families; on this
// system every Chinese family prints in one installed face whose characters
// come back unchanged from a PDF.
#include <QFont>
#include <QString>

inline const QString DefaultPrintFamily = QStringLiteral("WenQuanYi Micro Hei");

// The installed family that prints a family named by a document layout.
QString PrintFontFamily(const QString &layoutFamily);
QFont PrintFont(const QString &layoutFamily, int points, bool bold = false);
