#pragma once
// What the stock-take screens share.
//
// TTakeView is the store's open take as every stock-take screen shows it: the head
// (date, number and scope) over the lines grid, find, and the check that the take is
// still open. The counting screens put it on the document entry base (TStockTakeEntry:
// Edit lets the counts be typed, Save writes them, Cancel reads the take again); the
// audit puts it on the list base. A take is started and dropped from the menu
// (stocktakeactions), before a screen shows it, so the screens have no Delete.
#include "foundation/documententry.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QHBoxLayout;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class TDBgridEhAgent;
class TDbGridEhFilter;
class YkGrid;
class YkQuery;

class TTakeView : public QObject
{
    Q_OBJECT
public:
    // Creates the head's query and the lines' query as children of the form.
    explicit TTakeView(QWidget *form);

    // Lays out the tool row, the title when asked, the head and the lines grid.
    void Build(QVBoxLayout *layout, QHBoxLayout *toolBar, bool withTitle);
    // Reloads the head and the lines (one "?" for the take number), back on the line
    // that was current. The batch take shows a missing dosage form or pharmacology
    // name of a chosen class as nothing at all (showsEmptyScopeNames false).
    void Refresh(const QStringList &linesSql, bool showsEmptyScopeNames);
    // Shows "该盘点单已经被确认了,不能再修改." and gives true when the take is no longer open.
    bool IsConfirmed();
    // Enter in the grid moves the lines on to the next line (a count being typed is
    // posted first).
    void EnterMovesToNextLine();
    void ShowFilter();

    // The shown take; 0 when the store has none open.
    qint64 Number() const { return m_take; }

    QLineEdit *edt_PDRQ = nullptr;
    QLineEdit *edt_BH = nullptr;
    QLineEdit *edt_LB = nullptr;
    QLineEdit *edt_YL = nullptr;
    QLineEdit *edt_JX = nullptr;
    YkQuery *QueryHead = nullptr;
    YkQuery *QueryLines = nullptr;
    YkGrid *DBGridEh1 = nullptr;
    TDbGridEhFilter *DbGridEhFilter1 = nullptr;
    TDBgridEhAgent *DBgridEhAgent1 = nullptr;

    // The scope as the print titles show it.
    QString ClassName;
    QString PharmacologyName;
    QString FormName;

private:
    void loadHead(bool showsEmptyScopeNames);
    QWidget *m_form;
    qint64 m_take = 0;
};

// A counting screen: the take's lines counted, saved and confirmed.
class TStockTakeEntry : public TfrmDocumentEntry
{
    Q_OBJECT
public:
    explicit TStockTakeEntry(QWidget *parent = nullptr);

    void TBtnRefreshClick();
    void TBtnLocateClick();
    void TBtnConfirmClick();
    // The first show: the screen's switches and the take, once.
    void FormShow();

    // The shown take; 0 when the store has none open.
    qint64 TakeNumber() const { return Take->Number(); }
    // Shows "该盘点单已经被确认了,不能再修改." and gives true when the take is no longer open.
    bool IsTakeConfirmed() { return Take->IsConfirmed(); }
    // Reloads the head and the lines, back on the line that was current.
    void RefreshTake();

    TTakeView *Take;
    YkQuery *QueryLines;
    YkGrid *DBGridEh1 = nullptr;
    QToolButton *TBtnConfirm;
    QToolButton *TBtnRefresh;
    QToolButton *TBtnLocate;

protected:
    // Lays out the tool row of the given buttons in that order, the head and the grid.
    void BuildFrame(const QList<QWidget *> &toolRow, bool withTitle);
    // The lines' statement for the take (one "?" for the take number).
    virtual QStringList LinesSql() const = 0;
    virtual void ScreenShown() { RefreshTake(); }
    virtual bool ShowsEmptyScopeNames() const { return true; }
    // Confirms the take (the confirming procedure posts the differences).
    virtual void ConfirmTake() = 0;
    void FirstShown() override;
    // Confirm and refresh, like Add and Edit, only while browsing.
    void EditModeChanged(int mode) override;

    // The entry steps the take's screens share: the take is the document, read again
    // on Cancel; it is dropped from the menu, not here.
    void NewDocument() override {}
    bool LoadDocument(const QString &number) override;
    void RemoveDocument() override {}
    // the counts of the take's screens
    DocumentRows SavedRows() const override
    {
        return {{QStringLiteral("YK_YPPDMX"), QStringLiteral("YK_YPPCPD"), QStringLiteral("YK_YPPDMX_TEMP")},
                QStringLiteral("YPPDPC")};
    }
    void CancelEdits() override { RefreshTake(); }
};

// The lines of a total take with their quantities in stock units, and the amounts at
// the shown price (the wholesale price when the user's option says so) and at purchase
// price; the total take's screen and its audit show them alike.
QStringList TotalTakeLinesSql();
void AddTotalTakeAmounts(YkQuery *lines, bool withDifferences);
