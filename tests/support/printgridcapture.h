#pragma once
// The sheet the print-grid window would show, caught instead of showing the window: every
// cell's text, row by row, each followed by "|".
#include "foundation/modal.h"
#include "platform/sheet.h"
#include "printing/gridprint.h"

#include <QDialog>
#include <QString>

#include <functional>

inline QString CapturePrintGrid(const std::function<void()> &action)
{
    QString text;
    SetModalRunner([&text](QDialog *d) {
        if (auto *form = qobject_cast<TfrmPrintGrid *>(d)) {
            const Sheet &sheet = form->CurrentSheet();
            for (int r = 0; r < sheet.RowCount(); ++r)
                for (int c = 0; c < sheet.ColumnCount(); ++c)
                    text += sheet.Text(r, c) + QLatin1Char('|');
        }
        return int(QDialog::Rejected);
    });
    action();
    SetModalRunner({});
    return text;
}
