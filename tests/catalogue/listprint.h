#pragma once
// A dictionary list printed through its 打印 button: any window of the screen's own is
// closed at once, so the list goes straight to the preview, whose job titles and printed
// text are kept for the test.
#include "../printing/pdfcapture.h"
#include "foundation/modal.h"
#include "screenfixture.h"

#include <QDialog>
#include <QTest>

struct PrintedList {
    QStringList titles;
    QString text;
};

inline PrintedList PrintListToPreview(QWidget *screen)
{
    PdfCapture printer;
    PreviewCapture preview;
    SetModalRunner([](QDialog *) { return int(QDialog::Rejected); });
    ClickControl(screen, QStringLiteral("TBtnPrint"));
    SetModalRunner({});
    return {preview.titles, printer.lastText()};
}

// One preview titled after the list, its pages counted (never the page macro's own text)
// and signed by the operator.
inline void ExpectCountedPages(const PrintedList &printed, const QString &title)
{
    QCOMPARE(printed.titles.size(), 1);
    QVERIFY(printed.titles.first().endsWith(title));
    QVERIFY2(!printed.text.contains(QStringLiteral("&[Page]")), qPrintable(printed.text));
    QVERIFY2(Squeezed(printed.text).contains(QStringLiteral("第1页")), qPrintable(printed.text));
    QVERIFY2(Squeezed(printed.text).contains(QStringLiteral("操作员:")), qPrintable(printed.text));
}
