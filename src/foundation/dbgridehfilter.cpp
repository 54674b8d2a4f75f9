/*
 * Filters a grid's dataset by conditions the user enters for the current column.
 * ShowGridFilterDialog offers the current cell's value in TFrmLookFor_GridEh and hands the answer
 * to AppendGridFilter, which stores a condition and installs recordFilter on the dataset. The
 * conditions of all grids share one list, so each reader picks out its own by the dataset pointer.
 * Bounds travel and are stored as text, which means the dialog, the stored condition and the
 * comparison must agree on the date formats and on what counts as a number.
 */
#include "foundation/dbgridehfilter.h"
#include "foundation/screenhost.h"

#include "foundation/clock.h"
#include "foundation/decimaltext.h"
#include "foundation/messages.h"
#include "foundation/modal.h"
#include "foundation/session.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"

#include <QApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

namespace {

// Gives exactly ten characters for a four-digit year. Code below depends on that: left(10) cuts
// the date out of a longer text, and a text longer than 10 means there is a time of day.
const QString kDateFormat = QStringLiteral("yyyy.MM.dd");
const QString kDateTimeFormat = QStringLiteral("yyyy.MM.dd HH:mm:ss");

// Date-time text as the program writes it: the time of day only when there is one.
QString dateTimeText(const QDateTime &dt)
{
    return dt.time() == QTime(0, 0) ? dt.toString(kDateFormat) : dt.toString(kDateTimeFormat);
}

// Reads back what dateTimeText writes. If the full format does not fit, the first ten characters
// are taken as a date at midnight; if they are no date either, the result is invalid.
QDateTime parseDateTime(const QString &text)
{
    const QString t = text.trimmed();
    QDateTime dt = QDateTime::fromString(t, kDateTimeFormat);
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(t.left(10), kDateFormat), QTime(0, 0));
    return dt;
}

bool toNumber(const QString &text, double &v)
{
    return ParseDecimal(text, v);
}

// Stricter than toNumber: "12.0" is a number there but not a whole number here. Only the form and
// the 64-bit range matter, so the parsed value is dropped.
bool isInteger(const QString &text)
{
    qint64 v = 0;
    return ParseWholeNumber(text, v);
}

// The dialog compares these strings exactly, including the capital in "Largeint". An empty result
// means the column cannot be filtered, and ShowGridFilterDialog then opens nothing.
QString kindOf(FieldKind k)
{
    switch (k) {
    case FieldKind::String:
        return QStringLiteral("string");
    case FieldKind::DateTime:
        return QStringLiteral("date");
    case FieldKind::Float:
        return QStringLiteral("float");
    case FieldKind::Integer:
        return QStringLiteral("int");
    case FieldKind::SmallInt:
        return QStringLiteral("smallint");
    case FieldKind::Currency:
        return QStringLiteral("currency");
    case FieldKind::LargeInt:
        return QStringLiteral("Largeint");
    default:
        return QString();
    }
}

// The pointer in a condition becomes null when its dataset is destroyed, so such a condition
// belongs to no one.
bool belongsTo(const TFieldList &c, const YkQuery *ds)
{
    return c.inUse && c.dataSet && c.dataSet == ds;
}

bool conditionMatches(const YkQuery &q, const QVariantList &values, const TFieldList &c)
{
    // The field is looked up by name for each record; a condition on a field the query does not
    // have rejects the record.
    const int f = q.FieldIndex(c.fieldName);
    if (f < 0)
        return false;
    const QVariant v = values.value(f);
    switch (q.Field(f).kind) {
    case FieldKind::String:
        // Case is ignored on both sides. The cell is trimmed but the search text is not, so blanks
        // typed around it count.
        return v.toString().trimmed().toLower().contains(c.lowValue.toString().toLower());
    case FieldKind::SmallInt:
    case FieldKind::Integer:
    case FieldKind::LargeInt:
    case FieldKind::Float:
    case FieldKind::Currency: {
        // Large integers and money are compared as numbers too, so that such a condition works.
        double lo = 0, hi = 0;
        if (!toNumber(c.lowValue.toString(), lo) || !toNumber(c.highValue.toString(), hi))
            return false;
        // An empty number counts as 0, so a range from -1 to 1 lets empty cells through. Empty
        // dates, in contrast, are rejected below.
        const double x = v.isNull() ? 0.0 : v.toDouble();
        return lo <= x && x <= hi;
    }
    case FieldKind::DateTime: {
        if (v.isNull())
            return false;
        const QDateTime x = v.toDateTime();
        const QDateTime lo = parseDateTime(c.lowValue.toString());
        QDateTime hi = parseDateTime(c.highValue.toString());
        // A value with a time of day counts up to the end of the last day.
        if (dateTimeText(x).size() > 10)
            hi = hi.addDays(1);
        return lo <= x && x <= hi;
    }
    default:
        return false;
    }
}

// Joins the dataset's conditions with AND. With no condition for this dataset the answer is false,
// so leaving the filter on after its conditions are removed would hide every record.
bool recordFilter(const YkQuery &q, const QVariantList &values)
{
    bool accepted = false;
    for (const TFieldList &c : std::as_const(GridFilterConditions())) {
        if (!belongsTo(c, &q))
            continue;
        if (!conditionMatches(q, values, c))
            return false;
        accepted = true;
    }
    return accepted;
}

// Drops the conditions whose dataset has been destroyed.
void pruneConditions()
{
    GridFilterConditions().removeIf([](const TFieldList &c) { return !c.dataSet; });
}

} // namespace

QList<TFieldList> &GridFilterConditions()
{
    // Created on first use and handed out by reference, so callers change the one shared list.
    static QList<TFieldList> list;
    return list;
}

void ShowGridFilterDialog(YkGrid *grid)
{
    YkQuery *ds = grid ? grid->dataSet() : nullptr;
    if (!ds || !ds->Active())
        return;
    const int col = grid->SelectedIndex();
    const int f = grid->fieldIndexOf(col);
    if (f < 0)
        return;
    const QString kind = kindOf(ds->Field(f).kind);
    if (kind.isEmpty())
        return;
    QString value;
    const QVariant v = ds->Value(ds->RecNo(), f);
    if (!v.isNull())
        value = kind == QLatin1String("date") ? dateTimeText(v.toDateTime()) : ds->DisplayText(ds->RecNo(), f);
    // Floats and money replace the display text with bare digits, free of any display formatting.
    // Fifteen significant digits also hide binary rounding: 0.30000000000000004 becomes 0.3.
    if (kind == QLatin1String("float") || kind == QLatin1String("currency"))
        value = v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 15);

    TFrmLookFor_GridEh dlg(ds->Field(f).name, grid->column(col).Title, kind, value, value,
                           HostWindow() ? HostWindow() : QApplication::activeWindow());
    ShowModal(&dlg);
    // The modal result is not consulted. Cancel and an empty entry put GiveUpFlag into Value1,
    // which AppendGridFilter ignores.
    AppendGridFilter(grid, dlg.Value1, dlg.Value2);
}

void AppendGridFilter(YkGrid *grid, const QString &value1, const QString &value2)
{
    YkQuery *ds = grid ? grid->dataSet() : nullptr;
    if (!ds)
        return;
    const int col = grid->SelectedIndex();
    const int f = grid->fieldIndexOf(col);
    if (f < 0 || value1 == GiveUpFlag || value1.trimmed().isEmpty())
        return;
    pruneConditions();
    TFieldList c;
    c.fieldName = ds->Field(f).name;
    c.caption = grid->column(col).Title;
    c.formName = ds->parent() ? ds->parent()->objectName() : QString();
    c.dataSetName = ds->objectName();
    c.dataSet = ds;
    const FieldKind k = ds->Field(f).kind;
    // A text condition stores the same text twice and ignores value2; GridFilterText recognises it
    // by the equal bounds.
    if (k == FieldKind::String) {
        c.lowValue = value1;
        c.highValue = value1;
    } else if (k == FieldKind::DateTime) {
        // Rewriting through parseDateTime brings the bounds into the program's own format, without
        // the time when it is midnight.
        c.lowValue = dateTimeText(parseDateTime(value1));
        c.highValue = dateTimeText(parseDateTime(value2));
    } else {
        c.lowValue = value1;
        c.highValue = value2;
    }
    // The condition must be in the list before filtering is switched on, since recordFilter reads
    // it from there. Earlier conditions stay, so each new one narrows the result further.
    GridFilterConditions().append(c);
    ds->SetFiltered(false);
    ds->SetRecordFilter(recordFilter);
    ds->SetFiltered(true);
}

QString GridFilterText(YkGrid *grid)
{
    YkQuery *ds = grid ? grid->dataSet() : nullptr;
    QString text;
    bool first = true;
    for (const TFieldList &c : std::as_const(GridFilterConditions())) {
        if (!ds || !belongsTo(c, ds))
            continue;
        if (!first)
            text += QStringLiteral(" ,");
        first = false;
        text += QLatin1Char('"') + c.caption + QLatin1Char('"');
        const QString lo = c.lowValue.toString(), hi = c.highValue.toString();
        // Differing bounds read like "单价"介于1和5之间, equal ones like "名称"含有"ab"; several conditions
        // are joined with " ,".
        if (lo != hi)
            text += QStringLiteral("介于") + lo + QStringLiteral("和") + hi + QStringLiteral("之间");
        else
            text += QStringLiteral("含有") + QLatin1Char('"') + lo + QLatin1Char('"');
    }
    return text;
}

void ClearGridFilter(YkGrid *grid)
{
    YkQuery *ds = grid ? grid->dataSet() : nullptr;
    if (!ds)
        return;
    // The filter comes off before the conditions go, because recordFilter accepts nothing once the
    // dataset has none left.
    ds->SetFiltered(false);
    ds->SetRecordFilter(nullptr);
    GridFilterConditions().removeIf([ds](const TFieldList &c) { return !c.dataSet || c.dataSet == ds; });
}

// ---------------------------------------------------------------------------

TFrmLookFor_GridEh::TFrmLookFor_GridEh(const QString &fieldName, const QString &caption, const QString &kind,
                                       const QString &value1, const QString &value2, QWidget *parent)
    : QDialog(parent), Value1(value1), Value2(value2), m_fieldName(fieldName), m_kind(kind)
{
    setObjectName(QStringLiteral("FrmLookFor_GridEh"));
    setWindowTitle(QStringLiteral("查询条件"));
    setFixedSize(309, 179);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    Pages = new QStackedWidget(this);
    Pages->setGeometry(0, 0, 309, 130);

    // Created without a parent; Pages takes ownership in addWidget. Both panels are built for
    // every kind, so all the control pointers are valid whichever page is shown.
    PnlString = new QWidget;
    PnlString->setObjectName(QStringLiteral("PnlString"));
    Lblstring = new QLabel(QStringLiteral("输入在") + QLatin1Char('"') + caption + QLatin1Char('"') +
                               QStringLiteral("字段中查找的关键字符:"),
                           PnlString);
    Lblstring->setObjectName(QStringLiteral("Lblstring"));
    Lblstring->setGeometry(16, 20, 280, 20);
    EdtString = new QLineEdit(PnlString);
    EdtString->setObjectName(QStringLiteral("EdtString"));
    EdtString->setGeometry(16, 50, 276, 24);
    Pages->addWidget(PnlString);

    PnlNotString = new QWidget;
    PnlNotString->setObjectName(QStringLiteral("PnlNotString"));
    LblNotString = new QLabel(QStringLiteral("请输入您要查找的  ") + caption + QStringLiteral("  范围:"), PnlNotString);
    LblNotString->setObjectName(QStringLiteral("LblNotString"));
    LblNotString->setGeometry(16, 12, 280, 20);
    auto *from = new QLabel(QStringLiteral("自:"), PnlNotString);
    from->setGeometry(16, 46, 24, 20);
    auto *to = new QLabel(QStringLiteral("止:"), PnlNotString);
    to->setGeometry(16, 82, 24, 20);
    EdtNotString1 = new QLineEdit(PnlNotString);
    EdtNotString1->setObjectName(QStringLiteral("EdtNotString1"));
    EdtNotString1->setGeometry(44, 44, 248, 24);
    EdtNotString2 = new QLineEdit(PnlNotString);
    EdtNotString2->setObjectName(QStringLiteral("EdtNotString2"));
    EdtNotString2->setGeometry(44, 80, 248, 24);
    // The date pickers occupy the same rectangles as the two edits; the kind decides below which
    // pair is visible.
    DtPck1 = new QDateEdit(PnlNotString);
    DtPck1->setObjectName(QStringLiteral("DtPck1"));
    DtPck1->setGeometry(44, 44, 248, 24);
    DtPck2 = new QDateEdit(PnlNotString);
    DtPck2->setObjectName(QStringLiteral("DtPck2"));
    DtPck2->setGeometry(44, 80, 248, 24);
    for (QDateEdit *d : {DtPck1, DtPck2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy'年'M'月'd'日'"));
    }
    Pages->addWidget(PnlNotString);

    BtnOK = new QPushButton(QStringLiteral("确定(&Q)"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setGeometry(60, 140, 80, 27);
    BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setGeometry(170, 140, 80, 27);
    // Enter moves on through the fields instead of pressing a default button.
    BtnOK->setAutoDefault(false);
    BtnCancel->setAutoDefault(false);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmLookFor_GridEh::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrmLookFor_GridEh::BtnCancelClick);

    if (kind == QLatin1String("string")) {
        Pages->setCurrentWidget(PnlString);
        EdtString->setText(value1.trimmed());
    } else {
        Pages->setCurrentWidget(PnlNotString);
        const bool date = kind == QLatin1String("date");
        DtPck1->setVisible(date);
        DtPck2->setVisible(date);
        EdtNotString1->setVisible(!date);
        EdtNotString2->setVisible(!date);
        if (date) {
            const QDate d1 = QDate::fromString(value1.left(10), kDateFormat);
            const QDate d2 = QDate::fromString(value2.left(10), kDateFormat);
            const bool both = !value1.isEmpty() && !value2.isEmpty() && d1.isValid() && d2.isValid();
            const QDate today = WorkstationNow().date();
            // Without two readable dates the range is the last 30 days: on 2024.03.31 it starts at
            // 2024.03.01.
            DtPck1->setDate(both ? d1 : today.addDays(-30));
            DtPck2->setDate(both ? d2 : today);
        } else {
            EdtNotString1->setText(value1);
            EdtNotString2->setText(value2);
        }
    }
    // Must come after all controls are created, as only the children existing now get the filter
    // that handles Enter.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

// Focus goes to the first edit of the visible page; for dates Qt's own choice stands.
void TFrmLookFor_GridEh::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_kind == QLatin1String("string"))
        EdtString->setFocus();
    else if (m_kind != QLatin1String("date"))
        EdtNotString1->setFocus();
}

bool TFrmLookFor_GridEh::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto *ke = static_cast<QKeyEvent *>(event);
        const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        // In the text field Enter confirms at once, as there is no further field to fill in.
        if (enter && event->type() == QEvent::KeyPress && watched == EdtString) {
            BtnOKClick();
            return true;
        }
        if (enter && event->type() == QEvent::KeyPress) {
            if (auto *b = qobject_cast<QPushButton *>(watched)) {
                b->click();
                return true;
            }
        }
        // Focus moves on release, not on press. The visibility check leaves alone the release that
        // follows a press which has just closed the dialog.
        if (enter && event->type() == QEvent::KeyRelease && isVisible()) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmLookFor_GridEh::BtnOKClick()
{
    if (m_kind == QLatin1String("string")) {
        // Value2 keeps its old content here, which does no harm because a text condition uses only
        // Value1.
        Value1 = EdtString->text().isEmpty() ? GiveUpFlag : EdtString->text();
        accept();
        return;
    }
    if (m_kind == QLatin1String("date")) {
        QDate d1 = DtPck1->date(), d2 = DtPck2->date();
        if (d2 < d1)
            std::swap(d1, d2);
        Value1 = d1.toString(kDateFormat);
        Value2 = d2.toString(kDateFormat);
    } else {
        Value1 = EdtNotString1->text();
        Value2 = EdtNotString2->text();
    }
    // One missing bound gives up the whole condition; there are no half-open ranges.
    if (Value1.isEmpty() || Value2.isEmpty()) {
        Value1 = GiveUpFlag;
        accept();
        return;
    }
    // Money and large integers are checked as well, since the filter compares them as numbers.
    const bool isFloat = m_kind == QLatin1String("float") || m_kind == QLatin1String("currency");
    const bool isInt =
        m_kind == QLatin1String("int") || m_kind == QLatin1String("smallint") || m_kind == QLatin1String("Largeint");
    if (isFloat || isInt) {
        double a = 0, b = 0;
        // Whole-number kinds must pass isInteger too, so "1.5" is refused for them. toNumber also
        // fills a and b for the ordering below.
        const bool ok = isFloat ? toNumber(Value1, a) && toNumber(Value2, b)
                                : isInteger(Value1) && isInteger(Value2) && toNumber(Value1, a) && toNumber(Value2, b);
        if (!ok) {
            ShowMsg(QStringLiteral("[") + Value1 + QStringLiteral("]") + QStringLiteral(" 或 ") + QStringLiteral("[") +
                        Value2 + QStringLiteral("]") + QStringLiteral("不符合 ") + m_fieldName +
                        QStringLiteral(" 数据类型！"),
                    3);
            EdtNotString1->setFocus();
            // The dialog stays open so the user can correct the entry.
            return;
        }
        // Ordered by number, not by text: "10" and "9" are swapped to 9 and 10, although as text
        // "10" sorts first.
        if (!(a < b))
            std::swap(Value1, Value2);
    }
    accept();
}

void TFrmLookFor_GridEh::BtnCancelClick()
{
    // The caller looks at Value1 rather than at the dialog's result, so the flag is what cancels.
    Value1 = GiveUpFlag;
    reject();
}
