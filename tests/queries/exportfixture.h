#pragma once
// Saves what a screen hands to the spreadsheet form as .xlsx and reads it back: the
// form is answered by the modal runner, the file name by a file dialog that answers
// with a path in a folder of its own.
#include "filedialogstubs.h"
#include "foundation/modal.h"
#include "platform/workbook.h"
#include "printing/gridprint.h"

#include <QDialog>
#include <QTemporaryDir>
#include <functional>

class ExportCapture : public SaveAsDialogs
{
public:
    ExportCapture() { SetFileDialogs(this); }
    ~ExportCapture() override
    {
        SetModalRunner({});
        SetFileDialogs(nullptr);
    }

    // Runs the action that opens the form, saves the form's sheet and reads it back.
    // shown is false when no form opened.
    WorkbookSheet Export(const std::function<void()> &action)
    {
        shown = false;
        path = dir.filePath(QStringLiteral("export%1.xlsx").arg(++count));
        SetModalRunner([this](QDialog *d) {
            if (auto *form = qobject_cast<TfrmPrintGrid *>(d)) {
                shown = true;
                form->BtnSaveClick();
            }
            return int(QDialog::Rejected);
        });
        action();
        SetModalRunner({});
        return shown ? ReadFirstSheet(path) : WorkbookSheet{};
    }
    // Every text cell, and every number cell as a number text with two decimals.
    static QStringList Texts(const WorkbookSheet &sheet)
    {
        QStringList out;
        for (const WorkbookRow &row : sheet.rows)
            for (const WorkbookCell &c : row)
                if (c.kind == WorkbookCell::Text)
                    out << c.text;
                else if (c.kind == WorkbookCell::Number)
                    out << QString::number(c.number, 'f', 2);
        return out;
    }

    QTemporaryDir dir;
    bool shown = false;
    int count = 0;
};
