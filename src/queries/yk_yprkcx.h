#pragma once
// The receipt query (药品入库查询): the store's receipt notes of a period, one row per
// note ("主刷新") or one row per line, that is per stock batch ("细刷新"). From a row
// the user reprints the note or its acceptance note and opens an entered note in the
// receipt entry screen; the grid prints, and the site may enable a summary by drug,
// the tender and non-tender receipt statistics and the quality acceptance report.
// The screen's handlers live in two units: conditions, refreshes and the status line
// (yk_yprkcx.cpp), reprints and prints (yk_yprkcx_print.cpp).
#include "foundation/gridcolumns.h"
#include "printing/queryframe.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QRadioButton;

class TfrmYK_YPRKCX : public TfrmQueryFrame
{
    Q_OBJECT
public:
    explicit TfrmYK_YPRKCX(QWidget *parent = nullptr);

    // Conditions.
    QRadioButton *RadBSRRQ;
    QRadioButton *RadBQRRQ;
    QRadioButton *RadBSHRQ;
    TExpandComboBox *ECmb_SFZB;
    TExpandComboBox *ECmb_XZFL;
    TExpandComboBox *ECmb_YPXZ;
    TExpandComboBox *ECmb_YPJKFL;
    QWidget *LabelYPJKFL;
    QCheckBox *chkSFYL;

    // Tool bar beyond the frame's ("细刷新" is the frame's BtnRefresh, "重打(&P)" its BtnPrint).
    QToolButton *BtnRefreshM;
    QMenu *PopupMenu1;
    QAction *P_RKDGS2;
    QToolButton *TBtnEdit;
    QToolButton *BtnPrintHZ;
    QToolButton *BtnPrint1;
    QToolButton *TbtnPrintYSD;
    QLineEdit *Memo1;

    // The hidden grids that carry the printed reports' layouts.
    YkGrid *DBGridEh2; // tender statistics
    YkGrid *DBGridEh3; // receipt summary
    YkGrid *DBGridEh4; // non-tender statistics
    YkGrid *DBGridEh5; // quality acceptance
    YkQuery *QueryShare;

    // Handlers.
    void BtnRefreshMClick();
    void BtnRefreshClick() override;
    void BtnPrintClick() override;
    void P_RKDGS2Click();
    void TbtnPrintYSDClick();
    void TBtnEditClick();
    void BtnPrintHZClick();
    void BtnPrint1Click();
    virtual void TBtnLocateClick();
    // The memo above the grid and the edit button, from the current row.
    void RefreshStatusLine();
    // The distinct drugs of the rows that pass the grid's filter, into the footer.
    void CountDrugKinds();

protected:
    // What a store's own variant of the screen (the research store's) puts in place of
    // this one's: its views, its columns and the positions its footers and status line
    // read. Everything else, the statements' conditions among it, is this screen's.
    struct Variant {
        QString FormName;
        QString NoteView;    // one row per note
        QString LineView;    // one row per line
        QString EntryScreen; // where "修改(&E)" opens an entered note
        QList<GridColumnDef> Columns;
        int KindsColumn = 11; // the footer that shows the drug-kind count
    };
    TfrmYK_YPRKCX(const Variant &variant, QWidget *parent);

    QStringList BuildStatement(QVariantList &params) override;
    void ScreenShow() override;
    // The columns of each view, set before its rows come.
    virtual void showNoteColumns();
    virtual void showLineColumns();
    // The reprint of a confirmed note that may be reprinted.
    virtual void reprintNote(const QString &number, bool second);
    // The drug kinds of the line view, into the kinds footer, once its last line is read.
    virtual void countKinds();
    void setShown(int position, bool shown);
    void setShown(int first, int last, bool shown);

private:
    void buildConditions();
    void buildToolBar();
    void buildColumns();
    void buildPrintGrids();
    void calcFields(int row);
    // Condition lines shared by the statements; each appends its values to params.
    QString periodLine(const QString &alias, QVariantList &params, bool withEntryDate = true) const;
    QString classLines(const QString &alias, bool withCategory, QVariantList &params) const;
    QString gradeLine() const;
    QString natureLine(QVariantList &params) const;
    QString importLine() const;
    QString tenderLine() const;
    QString conditionCaptions() const;
    QString periodText() const;
    void reprint(bool second);
    void printStatistics(bool tender);
    void printAcceptanceReport();
    void printResultGrid();
    bool needsPostingBasis() const;
    Variant m_variant;
    // The lines' drug kinds are counted when the last of them is read.
    bool m_countKinds = false;
};
