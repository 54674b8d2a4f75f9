#pragma once
// A correction screen (receipt reversal, issue correction, …): a posted note opened by
// its number, its lines listed, the lines chosen reversed in one step; the database
// writes the reversal note, which can be printed at once.
//
// How a kind plugs in: describe it in a CorrectionKind (titles, the number box and its
// numbering key, the head's fields, the lines' columns, the line key and the system's
// words), derive from TfrmCorrectionList with it, and implement the steps: read the
// head and the lines of a number, show the head, reverse the chosen lines and print
// the reversal note. The base owns the tool row, the head and the lines grid, opening
// a number, the checks before the step, the transaction around it and what follows.
#include "foundation/documentlist.h"

#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class TUserMaskEdit;

// A value of the head, shown under its caption in the head's grid.
struct CorrectionField {
    QString caption;
    QString name;
    int row;
    int col;
};

// A column of the lines: field, title, width, shown as money, summed in the footer.
struct CorrectionColumn {
    const char *field;
    const char *title;
    int width;
    bool money;
    bool sum;
};

struct CorrectionKind {
    QString formName; // "frmYK_RKCX"
    QString caption;  // the window's caption
    QString title;    // the big title over the head
    QString numberCaption;
    QString numberBox; // object name of the number box
    QString numberKey; // the numbering key that completes a short number
    QString headQuery; // object names of the head's and the lines' data sets
    QString linesQuery;
    QString numberField; // the head's column holding the number
    QList<CorrectionField> head;
    QStringList calcFields; // computed amounts of a line
    void (*calc)(YkQuery &lines, int row) = nullptr;
    QList<CorrectionColumn> columns;
    QString lineKey;          // the lines' key, listed in the reversal's star list
    QString missingText;      // a number that finds no note
    QString noSelectionText;  // the step without a chosen line
    bool printButton = false; // the list itself on paper
    // A number that finds no note empties the head and the lines; the head is shown
    // whenever it is read.
    bool clearsWhenMissing = false;
    // A note without lines left to reverse is refused as missing.
    bool refusesEmptyLines = false;
};

class TfrmCorrectionList : public TfrmDocumentList
{
    Q_OBJECT
public:
    TfrmCorrectionList(const CorrectionKind &kind, QWidget *parent = nullptr);

    // Enter in the number box opens the note; 冲销 reverses the chosen lines. Callable
    // without a mouse; none lets an error escape.
    void NumberKeyDown(int key, Qt::KeyboardModifiers shift);
    void TBtnCXClick();

    // The note opened by the last Enter.
    const QString &LoadedNumber() const { return m_number; }
    // The reversal note of the last reversal.
    const QString &LastReversal() const { return m_reversal; }

    QToolButton *TBtnCX;
    QToolButton *TBtnPrint = nullptr;
    QToolButton *TBtnHelp;
    QToolButton *TBtnExit;
    QLabel *LblTitle;
    TUserMaskEdit *NumberBox;
    YkGrid *DBGridEh1;

protected:
    // A head value by its name in the kind's head.
    QLabel *HeadField(const QString &name) const;

    // --- the kind's steps ---
    // Reads the head of a posted note of this store into QueryNotes.
    virtual void LoadHead(const QString &number) = 0;
    // Reads the note's lines left to reverse into QueryLines.
    virtual void LoadNoteLines(const QString &number) = 0;
    virtual void ShowHead() = 0;
    // Why the note read may not be reversed; empty when it may.
    virtual QString HeadRefusal() const { return {}; }
    // Asked before the step (the chosen lines' keys given); false stops it.
    virtual bool MayReverse(const QStringList &keys)
    {
        Q_UNUSED(keys);
        return true;
    }
    // Reverses the lines of the star list ("101*102*") inside the caller's
    // transaction; gives the reversal note's number.
    virtual QString ReverseLines(const QString &number, const QString &starList) = 0;
    virtual void PrintReversal(const QString &number) = 0;

    QString NumberField() const override { return m_kind.numberField; }
    // The opened note read again.
    void Refresh() override;
    void LoadLines() override;
    void ScreenShown() override {}

private:
    void openNote();
    void readHead(const QString &number);
    void refuse(const QString &text);
    void reverse(const QString &starList);

    const CorrectionKind &m_kind;
    QString m_number;
    QString m_reversal;
};
