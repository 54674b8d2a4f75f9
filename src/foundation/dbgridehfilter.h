#pragma once
// Find and filter on a grid's current column: a text contained, or a range of
// numbers or dates; conditions on one dataset add up with AND, and a line of
// text describes them. The query screens keep that line: while it is not empty
// their refresh only removes the filter.
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class YkGrid;
class YkQuery;

// One filter condition.
struct TFieldList {
    bool inUse = true;
    QString fieldName;
    QString caption;     // the column's title, used in the description
    QString formName;    // the form that owns the dataset
    QString dataSetName; // the dataset's name
    QVariant lowValue;   // text, lower bound, or the date-time text of the lower bound
    QVariant highValue;  // upper bound; equal to the low value for a text condition
    QPointer<YkQuery> dataSet;
};

// The conditions of every grid, in the order they were added.
QList<TFieldList> &GridFilterConditions();

// The dialog's answer when the user gave up.
inline const QString GiveUpFlag = QStringLiteral("giveupFlag");

void ShowGridFilterDialog(YkGrid *grid);
// What the dialog's answer adds: a condition on the grid's current column (nothing when
// value1 is blank or the give-up flag), then the dataset is filtered again.
void AppendGridFilter(YkGrid *grid, const QString &value1, const QString &value2);
QString GridFilterText(YkGrid *grid);
void ClearGridFilter(YkGrid *grid);

class TDbGridEhFilter : public QObject
{
    Q_OBJECT
public:
    explicit TDbGridEhFilter(QObject *parent = nullptr) : QObject(parent) {}
    QPointer<YkGrid> DbGridEh;

    void ShowFilterDialog() { ShowGridFilterDialog(DbGridEh); }
    void GetFilterText(QString &text) { text = GridFilterText(DbGridEh); }
    void ClearFilter() { ClearGridFilter(DbGridEh); }
};

// The dialog "查询条件": one text, or a range of two values or dates.
class TFrmLookFor_GridEh : public QDialog
{
    Q_OBJECT
public:
    // kind: "string", "date", "float", "int", "smallint", "word", "currency", "widestring", "Largeint".
    TFrmLookFor_GridEh(const QString &fieldName, const QString &caption, const QString &kind, const QString &value1,
                       const QString &value2, QWidget *parent = nullptr);

    void BtnOKClick();
    void BtnCancelClick();

    QString Value1;
    QString Value2;

    QStackedWidget *Pages;
    QWidget *PnlString;
    QWidget *PnlNotString;
    QLabel *Lblstring;
    QLabel *LblNotString;
    QLineEdit *EdtString;
    QLineEdit *EdtNotString1;
    QLineEdit *EdtNotString2;
    QDateEdit *DtPck1;
    QDateEdit *DtPck2;
    QPushButton *BtnOK;
    QPushButton *BtnCancel;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *e) override;

private:
    QString m_fieldName;
    QString m_kind;
};
