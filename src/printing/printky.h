#pragma once
// The research store's receipts and requisitions printed through the report files
// the site keeps beside the program ("临床试验药物入库单.fr3", "临床试验药物申领单.fr3").
// The lines are given to the report as the data set "FRDBYYBH", one row per range of
// consecutive medication numbers (numberranges.h); the project's header goes into
// the named memos.
#include <QString>

inline const QString KYReceiptTitle = QStringLiteral("临床试验药物入库单");
inline const QString KYRequisitionTitle = QStringLiteral("临床试验药物申领单");
inline const QString KYReportDataSetName = QStringLiteral("FRDBYYBH");

// Mode 1 shows the document in the preview, 2 prints it on the selected printer, 3 shows
// the layout filled in the preview (the report designer is not part of this program);
// any other mode prepares it and shows nothing. Nothing happens for a blank number. A
// missing report file is named in a warning; any other failure shows the error dialog
// with its message and prints nothing.
void PrintKYReceipt(const QString &Title, const QString &RKDH00, int Mode);
void PrintKYRequisition(const QString &Title, const QString &YPQLDH, int Mode);
