#pragma once
// The frame of the screens that edit a few columns of the drugs the store created
// in one grid: tool bar, class filter bar, grid, browse and edit modes, the Enter
// walk from a fixed column, and a save that writes every changed row in one
// transaction. Each screen gives its columns, its list, its update and its rules.
#include "catalogue/drugattributes.h"
#include "foundation/basescreens.h"

#include <QString>
#include <QVariantList>

class QToolButton;
class QVBoxLayout;
class TClassFilterBar;
class YkGrid;
class YkQuery;

class TDrugAttributeScreen : public TfrmOperateModel
{
    Q_OBJECT
public:
    void TBtnEditClick();
    void TBtnSaveClick();
    virtual void TBtnCancelClick() = 0;
    void TBtnLocateClick();
    virtual void TBtnRefreshClick() = 0;
    void TBtnOptionClick();
    void TBtnPrintClick();
    void TBtnExitClick();
    void SetMode(int mode);
    // Enter in edit mode: from the first column to the walk's first column, then the
    // next column that can be typed into, then the next row.
    void GridEnter();

    QToolButton *TBtnEdit;
    QToolButton *TBtnSave;
    QToolButton *TBtnCancel;
    QToolButton *TBtnLocate;
    QToolButton *TBtnRefresh;
    QToolButton *TBtnOption;
    QToolButton *TBtnPrint;
    QToolButton *TBtnExit;
    TClassFilterBar *FilterBar;
    YkQuery *QueryDrug;
    YkGrid *DBGridEh1;

protected:
    struct Column {
        const char *field;
        const char *title;
    };

    // The tool bar with the screen's own button before "退出(&X)" (returned), and the filter bar.
    TDrugAttributeScreen(QWidget *parent, const QString &formName, const QString &caption, const QString &extraName,
                         const QString &extraCaption, int firstWalkColumn);
    // The grid below what the screen has laid out so far, with its handlers connected.
    void buildGrid(const QList<Column> &columns);
    // The columns the screen writes (drugattributes.h), and whether with the maximum price.
    virtual DrugAttributeSet attributeSet() const = 0;
    virtual bool writesPrice() const { return false; }
    // Called by SetMode after the common states are set.
    virtual void modeChanged(bool) {}
    // Called by Save before it writes the rows.
    virtual void beforeSave() {}
    // In edit mode, back to the drug that was current at Edit (a drug no longer listed is ignored).
    void returnToRememberedDrug();

    QVBoxLayout *m_layout;
    QToolButton *m_extraButton;
    bool m_filtered = false;

private:
    int m_firstWalkColumn;
    int m_rememberedDrug = 0;
};
