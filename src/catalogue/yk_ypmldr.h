#pragma once
// The drug catalogue taken from a workbook: the sheet's rows wait in the store's
// import buffer, are corrected in the grid, checked, and the rows of new codes
// become drugs; the rows of codes in use stay, for the copy buttons and the list
// of what was not imported.
#include "foundation/basescreens.h"

#include <QList>
#include <QStringList>

class QLabel;
class QProgressBar;
class QToolButton;
class YkGrid;
class YkQuery;

class TfrmYK_YPMLDR : public TfrmOperateModel
{
    Q_OBJECT
public:
    explicit TfrmYK_YPMLDR(QWidget *parent = nullptr);

    // Handlers, callable without a mouse.
    void TBtnInputClick();
    void TBtnReflashClick();
    void TBtnSaveClick();
    void TBtnGXZBQClick();
    void TBtnGXYLClick();
    void TBtnGXJXClick();
    void TBtnGXYMClick();
    void ToolButton1Click();
    void TBtnLocateClick();
    void TBtnExitClick();

    QToolButton *TBtnInput;
    QToolButton *TBtnReflash;
    QToolButton *TBtnSave;
    QToolButton *TBtnGXZBQ;
    QToolButton *TBtnGXYL;
    QToolButton *TBtnGXJX;
    QToolButton *TBtnGXYM;
    QToolButton *ToolButton1;
    QToolButton *TBtnLocate;
    QToolButton *TBtnExit;
    QToolButton *TBtnHelp;
    QLabel *LabelPath;
    QLabel *LabelCount;
    QProgressBar *ProgressBar1;
    YkQuery *QueryBuffer;
    YkGrid *DBGridEh1;

private:
    void openBuffer();
    // Writes the grid's edits to the buffer and commits them.
    void applyEdits();
    // The rows the grid shows (the filter's when one is in force), each as buffer texts.
    QList<QStringList> shownRows() const;
    // The checks of the save; false (after the warning, with the cursor on the fault) when one fails.
    bool checkRows(const QList<QStringList> &rows);
    // A copy button: apply the edits, copy, commit; the failure in the button's own words.
    void copyColumn(int what, bool checked, const QString &failCaption, const QString &failText, const QString &done);
};
