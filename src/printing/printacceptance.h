#pragma once
// The receipt acceptance note (入库验收单) through the report file the site keeps
// beside the program, so that each hospital can lay the note out itself.
#include <QString>

inline const QString AcceptanceReportFileName = QStringLiteral("入库验收单.fr3");

// Whether the program folder holds the acceptance note's report file.
bool AcceptanceReportConfigured();
// Mode "1" shows the note in the preview; any other mode prints it at once on the selected
// printer without a dialog. Every failure is reported in a message box and nothing half
// printed is left behind; the caller goes on.
void PrintAcceptanceFR3(const QString &RKDH00, const QString &Mode);
