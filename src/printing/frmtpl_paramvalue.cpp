/*
 * Builds a dialog with typed input controls from a list of template parameters and turns what the
 * user enters into display text and SQL text. The constructor asks BuildControl for a control per
 * parameter and keeps the results in m_controls at the same index as m_params. ReadValues walks
 * both lists together and casts each control by the same edit type that built it, so the two
 * switches must change together. AskTemplateParams is the entry point: it shows the dialog and,
 * once accepted, reads the controls again into the caller's list.
 */
#include "printing/frmtpl_paramvalue.h"

#include "foundation/clock.h"
#include "foundation/dateedits.h"
#include "foundation/db.h"
#include "foundation/decimaltext.h"
#include "foundation/messages.h"
#include "foundation/modal.h"
#include "foundation/params.h"
#include "foundation/screenhost.h"
#include "foundation/session.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

const QString ComboCaption = QStringLiteral("下拉框编辑");
constexpr int RowsPerColumn = 6;

QString ChineseDate(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy年MM月dd日"));
}

// Fills a combo with the rows of a statement. A list statement gives the codes in its first
// column and the captions in its second; a look-up statement names the name first and the
// code second (then the pinyin and wubi codes), and the code is what its statement compares.
void FillFromSql(QComboBox *box, const QString &sql, bool lookUp)
{
    // The codes travel on the combo as its ItemsId property, in row order, so that ReadValues can
    // turn the current index into a code.
    QStringList ids;
    try {
        QSqlQuery q = His().exec(sql);
        const int codeColumn = lookUp ? 1 : 0;
        const int captionColumn = lookUp ? 0 : 1;
        while (q.next()) {
            // A statement with a single column uses that column as both code and caption.
            const bool twoColumns = q.record().count() > 1;
            ids << q.value(twoColumns ? codeColumn : 0).toString();
            box->addItem(q.value(twoColumns ? captionColumn : 0).toString());
        }
    } catch (const DbError &) {
        // The statement may fail after some rows were added. Emptying both lists keeps captions
        // and codes the same length, and the dialog still opens with an empty combo.
        box->clear();
        ids.clear();
        ShowMessageBox(ComboCaption, QStringLiteral("无效的SQL语句：") + sql, 0);
    }
    box->setProperty("ItemsId", ids);
}

} // namespace

// The list and the key are both wrapped in commas, so that only a whole entry matches: with the
// list "AB12,CD3", system code AB and template 12 give ",AB12,", which is found, while template 1
// gives ",AB1,", which is not. Without a parameter cache the list is "-1".
QDate DefaultParamDate(const QString &systemCode, int templateId)
{
    const QString listed = ParamCache
                               ? ParamCache->GetCS(QStringLiteral("XT_ZDYBBMRRQWQYTDDBBID"), QStringLiteral("-1"))
                               : QStringLiteral("-1");
    const QString key = u',' + systemCode + QString::number(templateId) + u',';
    const QDate today = WorkstationNow().date();
    return (u',' + listed + u',').contains(key) ? today.addDays(-1) : today;
}

// Cuts at the first "||" and then splits both halves on "|": "1|2||甲|乙" gives the codes 1, 2 and
// the captions 甲, 乙. Code and caption belong together by position.
void SplitFixedList(const QString &comboStr, QStringList &ids, QStringList &items)
{
    const qsizetype at = comboStr.indexOf(QStringLiteral("||"));
    const QString codes = at < 0 ? comboStr : comboStr.left(at);
    const QString captions = at < 0 ? QString() : comboStr.mid(at + 2);
    ids = codes.split(u'|');
    items = captions.split(u'|');
}

// Lays out label and control pairs for the parameters, then the choice of alternative statements
// and the two buttons. The parameters are copied into m_params, so the caller's list stays
// untouched until ReadValues succeeds.
TFrm_Tpl_ParamValue::TFrm_Tpl_ParamValue(const QString &templateName, const QList<TSqlParam> &params, int templateId,
                                         const QList<TSqlListItem> &sqlList, QWidget *parent)
    : QDialog(parent), m_params(params)
{
    setObjectName(QStringLiteral("Frm_Tpl_ParamValue"));
    setWindowTitle(templateName + QStringLiteral("_参数"));
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(9);
    setFont(f);
    PnlCtrl = new QWidget(this);
    PnlCtrl->setObjectName(QStringLiteral("PnlCtrl"));
    auto *grid = new QGridLayout(PnlCtrl);
    int shown = 0;
    for (const TSqlParam &p : params) {
        QWidget *control = IsMacroName(p.name) ? nullptr : BuildControl(p, templateId);
        // A null entry is stored too. Skipping it would shift the later controls against m_params
        // and ReadValues would read the wrong ones.
        m_controls << control;
        if (!control)
            continue;
        // A new column after every few controls, so that many parameters still fit.
        const int column = (shown / RowsPerColumn) * 2;
        // Counts only parameters that got a control, so macros leave no gaps. The eighth control
        // has shown = 7, which gives row 1 and label column 2, with its control in column 3.
        const int row = shown % RowsPerColumn;
        auto *label = new QLabel(p.name, PnlCtrl);
        label->setBuddy(control);
        grid->addWidget(label, row, column);
        grid->addWidget(control, row, column + 1);
        ++shown;
    }
    EcmbOtherSQLs = new QComboBox(this);
    EcmbOtherSQLs->setObjectName(QStringLiteral("EcmbOtherSQLs"));
    // The blank first entry carries an empty statement, which stands for no alternative chosen.
    EcmbOtherSQLs->addItem(QString(), QString());
    for (const TSqlListItem &item : sqlList)
        EcmbOtherSQLs->addItem(item.caption, item.sql);
    EcmbOtherSQLs->setVisible(!sqlList.isEmpty());
    auto *ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("BtnOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(ok, &QPushButton::clicked, this, &TFrm_Tpl_ParamValue::BtnOKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(EcmbOtherSQLs);
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(PnlCtrl, 1);
    lay->addLayout(bottom);
}

// Chooses the control by edit type. An unknown type yields nullptr, which the constructor and
// ReadValues treat as a parameter without a control.
QWidget *TFrm_Tpl_ParamValue::BuildControl(const TSqlParam &p, int templateId)
{
    QWidget *w = nullptr;
    switch (p.editType) {
    case 0:
    case 1: {
        auto *e = new QLineEdit(PnlCtrl);
        w = e;
        break;
    }
    case 2:
    case 6: {
        auto *c = new QComboBox(PnlCtrl);
        c->setEditable(p.editType == 6);
        FillFromSql(c, p.comboStr, p.editType == 6);
        // Adding items selects the first one. Clearing the index makes a look-up start with
        // nothing chosen, so that the first row is not taken unnoticed.
        if (p.editType == 6)
            c->setCurrentIndex(-1);
        w = c;
        break;
    }
    case 3: {
        auto *c = new QComboBox(PnlCtrl);
        QStringList ids;
        QStringList items;
        SplitFixedList(p.comboStr, ids, items);
        c->addItems(items);
        c->setProperty("ItemsId", ids);
        w = c;
        break;
    }
    case 4: {
        auto *d = new QDateEdit(DefaultParamDate(SystemCode, templateId), PnlCtrl);
        d->setCalendarPopup(true);
        FitDateEdit(d);
        w = d;
        break;
    }
    case 5: {
        // Date and time need two editors, so a panel stands in for the single control. ReadValues
        // finds the editors inside it by their type, and therefore the panel must hold one of
        // each.
        auto *panel = new QWidget(PnlCtrl);
        auto *lay = new QHBoxLayout(panel);
        lay->setContentsMargins(0, 0, 0, 0);
        auto *d = new QDateEdit(DefaultParamDate(SystemCode, templateId), panel);
        d->setObjectName(p.name + QStringLiteral("_Date"));
        d->setCalendarPopup(true);
        FitDateEdit(d);
        auto *t = new QTimeEdit(QTime(0, 0), panel);
        t->setObjectName(p.name + QStringLiteral("_Time"));
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        lay->addWidget(d);
        lay->addWidget(t);
        w = panel;
        break;
    }
    default:
        return nullptr;
    }
    w->setObjectName(p.name);
    w->setMinimumWidth(140);
    return w;
}

bool TFrm_Tpl_ParamValue::ReadValues(QList<TSqlParam> &params, QString &chosenSql) const
{
    // Works on a copy, so a bad number leaves the caller's parameters and chosen statement as they
    // were. Parameters without a control keep the values they came with.
    QList<TSqlParam> out = m_params;
    for (int i = 0; i < out.size(); ++i) {
        TSqlParam &p = out[i];
        QWidget *w = m_controls.value(i);
        if (!w)
            continue;
        switch (p.editType) {
        case 0:
            p.displayValue = p.sqlValue = static_cast<QLineEdit *>(w)->text();
            break;
        case 1: {
            const QString text = static_cast<QLineEdit *>(w)->text().trimmed();
            double number = 0;
            // An empty number field is accepted and stays empty; only text that does not parse is
            // refused.
            if (!text.isEmpty() && !ParseDecimal(text, number)) {
                ShowWarning(p.name + QStringLiteral("必须是数字!"));
                return false;
            }
            p.displayValue = p.sqlValue = text;
            break;
        }
        case 2:
        case 3:
        case 6: {
            auto *c = static_cast<QComboBox *>(w);
            const QStringList ids = c->property("ItemsId").toStringList();
            const int at = c->currentIndex();
            // Typing in an editable combo can leave the old index in place, so for a look-up the
            // text must also equal the caption of that row. Otherwise the code of an earlier
            // choice would go with different text.
            const bool chosen = at >= 0 && at < ids.size() && (p.editType != 6 || c->currentText() == c->itemText(at));
            p.displayValue = chosen ? c->itemText(at) : QString();
            // With no valid choice a look-up gives the code "0", the list types an empty string.
            p.sqlValue = chosen ? ids.at(at) : (p.editType == 6 ? QStringLiteral("0") : QString());
            break;
        }
        case 4: {
            const QDate d = static_cast<QDateEdit *>(w)->date();
            p.displayValue = ChineseDate(d);
            p.sqlValue = d.toString(QStringLiteral("yyyyMMdd"));
            break;
        }
        case 5: {
            const QDate d = w->findChild<QDateEdit *>()->date();
            const QTime t = w->findChild<QTimeEdit *>()->time();
            p.displayValue = ChineseDate(d) + u' ' + t.toString(QStringLiteral("HH:mm:ss"));
            p.sqlValue = d.toString(QStringLiteral("yyyyMMdd")) + t.toString(QStringLiteral("HH:mm:ss"));
            break;
        }
        default:
            break;
        }
    }
    // By the time AskTemplateParams reads the values the dialog is closed and its combo no longer
    // visible, so the count decides then. A count of 1 means that only the blank entry is there.
    chosenSql =
        EcmbOtherSQLs->isVisible() || EcmbOtherSQLs->count() > 1 ? EcmbOtherSQLs->currentData().toString() : QString();
    params = out;
    return true;
}

// Reads into throwaway variables just to validate. After a failure the dialog stays open with the
// entries intact, so the user can correct the number.
void TFrm_Tpl_ParamValue::BtnOKClick()
{
    QList<TSqlParam> params;
    QString chosen;
    if (ReadValues(params, chosen))
        accept();
}

// Returns false when the user cancels, leaving params and chosenSql unchanged. The dialog object
// outlives its modal run, so its controls can still be read after it closes.
bool AskTemplateParams(const QString &templateName, QList<TSqlParam> &params, int templateId,
                       const QList<TSqlListItem> &sqlList, QString &chosenSql)
{
    TFrm_Tpl_ParamValue dlg(templateName, params, templateId, sqlList, HostWindow());
    if (ShowModal(&dlg) != QDialog::Accepted)
        return false;
    return dlg.ReadValues(params, chosenSql);
}
