#pragma once
// What the stock-take screens share: the head of the store's open take (date, number
// and scope), the lines grid over its query, the tool row, browse and edit modes, and
// the check that the take is still open.
#include "foundation/basescreens.h"
#include "foundation/handlerframe.h"
#include "foundation/toolbuttons.h"

#include <QString>

class QHBoxLayout;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class TDBgridEhAgent;
class TDbGridEhFilter;
class YkGrid;
class YkQuery;

class TStockTakeScreen : public TfrmOperateModel
{
    Q_OBJECT
public:
    explicit TStockTakeScreen(QWidget *parent = nullptr);

    void TBtnRefreshClick();
    void TBtnLocateClick();
    void TBtnExitClick();
    // The first show: the screen's switches and the take, once.
    void FormShow();

    // The shown take; 0 when the store has none open.
    qint64 TakeNumber() const { return m_take; }
    // Shows "该盘点单已经被确认了,不能再修改." and gives true when the take is no longer open.
    bool IsTakeConfirmed();
    // Reloads the head and the lines, back on the line that was current.
    void RefreshTake();

    QLineEdit *edt_PDRQ;
    QLineEdit *edt_BH;
    QLineEdit *edt_LB;
    QLineEdit *edt_YL;
    QLineEdit *edt_JX;
    YkQuery *QueryHead = nullptr;
    YkQuery *QueryLines = nullptr;
    YkGrid *DBGridEh1 = nullptr;
    TDbGridEhFilter *DbGridEhFilter1 = nullptr;
    TDBgridEhAgent *DBgridEhAgent1 = nullptr;
    QToolButton *TBtnRefresh = nullptr;
    QToolButton *TBtnLocate = nullptr;
    QToolButton *TBtnExit = nullptr;

    // The scope as the print titles show it.
    QString ClassName;
    QString PharmacologyName;
    QString FormName;

protected:
    // A tool button whose click runs the handler inside the error frame.
    template <class Screen>
    QToolButton *AddButton(const QString &name, const QString &caption, void (Screen::*handler)())
    {
        QToolButton *b = AddToolButton(this, ToolBar, name, caption);
        ConnectHandler(b, static_cast<Screen *>(this), handler);
        return b;
    }
    // Lays out the tool row (filled by the screen), the head and the grid.
    void BuildFrame(bool withTitle);
    // Enter in the grid moves the lines on to the next line (a count being typed is
    // posted first).
    void EnterMovesToNextLine();
    // The lines' statement for the take (one "?" for the take number).
    virtual QStringList LinesSql() const = 0;
    virtual void ScreenShown() { RefreshTake(); }
    // Whether the scope names are shown with a chosen class (the batch take shows a
    // missing dosage form or pharmacology name as nothing at all).
    virtual bool ShowsEmptyScopeNames() const { return true; }
    void FirstShown() override;

    QHBoxLayout *ToolBar = nullptr;

private:
    void loadHead();
    qint64 m_take = 0;
};

// The lines of a total take with their quantities in stock units, and the amounts at
// the shown price (the wholesale price when the user's option says so) and at purchase
// price; the total take's screen and its audit show them alike.
QStringList TotalTakeLinesSql();
void AddTotalTakeAmounts(YkQuery *lines, bool withDifferences);
