/*
 * Lists insurance approval records and lets the user add, change, void and print them.
 * TBtnRefreshClick builds the statement of Query1 from the filter controls, and the other actions
 * call it to bring the list up to date. Adding finds the patient by card or typed number, changing
 * takes the patient from the current row; both fill PatientInfo before the editor opens. A card
 * read leaves its patient id in m_cardPatientId, which a refresh or a completed search for adding
 * clears.
 */
#include "catalogue/yk_brybmlsp.h"

#include "catalogue/approvaleditor.h"
#include "catalogue/insuranceapproval.h"
#include "catalogue/patientinfo.h"
#include "catalogue/patientpicker.h"
#include "foundation/cardread.h"
#include "foundation/clock.h"
#include "foundation/dateedits.h"
#include "foundation/db.h"
#include "foundation/dbgridehagent.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/modal.h"
#include "foundation/session.h"
#include "foundation/toolbuttons.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

const QString YmdForm = QStringLiteral("yyyyMMdd");
// ZFRQ00 holds this date while a record is not voided. The refresh statement has the same value
// written out, so the two must change together.
const QString OpenEndDate = QStringLiteral("20991231");

// When several rows come back the last one wins, so the statement's order decides: sorted by
// RYRQ00 and RYSJ00, the latest admission is taken. No row gives an empty text.
QString lastValue(const QString &sql, const QVariantList &params, const QString &field)
{
    QSqlQuery q = His().exec(sql, params);
    QString value;
    while (q.next())
        value = q.record().value(field).toString().trimmed();
    return value;
}

} // namespace

TfrmYK_BRYBMLSP::TfrmYK_BRYBMLSP(QWidget *parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmYK_BRYBMLSP"));
    setWindowTitle(QStringLiteral("病人医保目录审批"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    auto *bar = new QHBoxLayout;
    btnDK = AddToolButton(this, bar, QStringLiteral("btnDK"), QStringLiteral("读卡(&K)"));
    TBtnAdd = AddToolButton(this, bar, QStringLiteral("TBtnAdd"), QStringLiteral("增加(&A)"));
    TBtnEdit = AddToolButton(this, bar, QStringLiteral("TBtnEdit"), QStringLiteral("修改(&E)"));
    ToolButton1 = AddToolButton(this, bar, QStringLiteral("ToolButton1"), QStringLiteral("作废(&D)"));
    TBtnLocate = AddToolButton(this, bar, QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"));
    TBtnRefresh = AddToolButton(this, bar, QStringLiteral("TBtnRefresh"), QStringLiteral("刷新(&R)"));
    TBtnOption = AddToolButton(this, bar, QStringLiteral("TBtnOption"), QStringLiteral("选项(&O)"));
    TBtnPrint = AddToolButton(this, bar, QStringLiteral("TBtnPrint"), QStringLiteral("打印(&P)"));
    TBtnExit = AddToolButton(this, bar, QStringLiteral("TBtnExit"), QStringLiteral("退出(&X)"));
    bar->addStretch(1);
    layout->addLayout(bar);

    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("类别"), this));
    CmbBoxBrlb = new QComboBox(this);
    CmbBoxBrlb->setObjectName(QStringLiteral("CmbBoxBrlb"));
    CmbBoxBrlb->addItems({QStringLiteral("门诊"), QStringLiteral("住院")});
    filters->addWidget(CmbBoxBrlb);
    auto addEdit = [this, filters](const char *name, const QString &caption) {
        filters->addWidget(new QLabel(caption, this));
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMaximumWidth(120);
        filters->addWidget(edit);
        return edit;
    };
    UMEdtBLH = addEdit("UMEdtBLH", QStringLiteral("病历号"));
    UMEdtZYH = addEdit("UMEdtZYH", QStringLiteral("住院号"));
    auto addDate = [this, filters](const char *name, const QString &caption) {
        filters->addWidget(new QLabel(caption, this));
        // Both dates start at today, so a refresh without further input covers today's approvals
        // only.
        auto *date = new QDateEdit(WorkstationNow().date(), this);
        date->setObjectName(QString::fromLatin1(name));
        FitDateEdit(date);
        date->setCalendarPopup(true);
        filters->addWidget(date);
        return date;
    };
    DTPFrom = addDate("DTPFrom", QStringLiteral("审批日期"));
    DTPEnd = addDate("DTPEnd", QStringLiteral("至"));
    CHBGQ = new QCheckBox(QStringLiteral("含过期"), this);
    CHBGQ->setObjectName(QStringLiteral("CHBGQ"));
    // Expired records are listed until this box is cleared, voided ones only once the other box is
    // ticked.
    CHBGQ->setChecked(true);
    CHBZF = new QCheckBox(QStringLiteral("含作废"), this);
    CHBZF->setObjectName(QStringLiteral("CHBZF"));
    filters->addWidget(CHBGQ);
    filters->addWidget(CHBZF);
    filters->addStretch(1);
    layout->addLayout(filters);

    Query1 = new YkQuery(this);
    Query1->setObjectName(QStringLiteral("Query1"));
    DBGridEh1 = new YkGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(Query1);
    const QList<std::pair<const char *, const char *>> columns = {
        {"MZZYBZ", "类别"},     {"BRXM00", "姓名"},     {"BRBLH0", "病历号"},   {"FBMC00", "费别"},
        {"BRNL00", "年龄"},     {"ZYH000", "住院号"},   {"YPMC00", "药品名称"}, {"YPGG00", "规格"},
        {"YPBM00", "编码"},     {"KSSYRQ", "起日期"},   {"KSSYSJ", "起时间"},   {"JSSYRQ", "止日期"},
        {"JSSYSJ", "止时间"},   {"SPJG00", "结果"},     {"SPBMMC", "审批部门"}, {"SPRXM0", "审批人"},
        {"SPRQ00", "审批日期"}, {"SPSJ00", "审批时间"}, {"ZFRQ00", "作废日期"}, {"ZFSJ00", "作废时间"},
        {"ZFRXM0", "作废人"}};
    for (const auto &[field, title] : columns)
        DBGridEh1->addColumn(QString::fromUtf8(field), QString::fromUtf8(title), 80);
    DBGridEh1->setFooterRowCount(1);
    YkGridFooter total;
    total.kind = YkGridFooter::Text;
    total.text = QStringLiteral("合计：");
    YkGridFooter count;
    count.kind = YkGridFooter::Count;
    DBGridEh1->column(1).Footers = {total};
    DBGridEh1->column(3).Footers = {count};
    DBGridEh1->columnsChanged();
    DBGridEh1->setReadOnly(true);
    layout->addWidget(DBGridEh1, 1);

    ConnectHandler(btnDK, this, &TfrmYK_BRYBMLSP::btnDKClick);
    ConnectHandler(TBtnAdd, this, &TfrmYK_BRYBMLSP::TBtnAddClick);
    ConnectHandler(TBtnEdit, this, &TfrmYK_BRYBMLSP::TBtnEditClick);
    ConnectHandler(ToolButton1, this, &TfrmYK_BRYBMLSP::ToolButton1Click);
    ConnectHandler(TBtnLocate, this, &TfrmYK_BRYBMLSP::TBtnLocateClick);
    ConnectHandler(TBtnRefresh, this, &TfrmYK_BRYBMLSP::TBtnRefreshClick);
    ConnectHandler(TBtnOption, this, &TfrmYK_BRYBMLSP::TBtnOptionClick);
    ConnectHandler(TBtnPrint, this, &TfrmYK_BRYBMLSP::TBtnPrintClick);
    ConnectHandler(TBtnExit, this, &TfrmYK_BRYBMLSP::TBtnExitClick);
}

void TfrmYK_BRYBMLSP::FirstShown()
{
    FormShow();
}

// Runs no query: the list stays empty until a refresh, so opening the window costs no search.
void TfrmYK_BRYBMLSP::FormShow()
{
    CmbBoxBrlb->setCurrentIndex(0);
    LoadGridLayout(AppCaption, this);
}

bool TfrmYK_BRYBMLSP::inpatients() const
{
    // Depends on the order of the items added in the constructor, 门诊 at 0 and 住院 at 1; with no
    // selection the answer is outpatients.
    return CmbBoxBrlb->currentIndex() == 1;
}

void TfrmYK_BRYBMLSP::btnDKClick()
{
    QString cardNumber, kmh, patientId;
    int employee = 0;
    // A read that returns false leaves the fields and an earlier card's patient id as they were.
    if (!ReadCardLogin(QStringLiteral("1"), cardNumber, employee, kmh, patientId))
        return;
    // Kept so that TBtnAddClick can find the patient by id even when the lookups below yield no
    // number.
    m_cardPatientId = patientId;
    // Both fields are emptied because a refresh filters by each one that holds text; a number left
    // from an earlier patient would narrow the list wrongly.
    UMEdtBLH->clear();
    UMEdtZYH->clear();
    const QVariantList id{patientId.toLongLong()};
    if (inpatients())
        UMEdtZYH->setText(lastValue(QStringLiteral("select * from ZY_BRXXB0 where BRID00=? order by RYRQ00,RYSJ00"), id,
                                    QStringLiteral("ZYH000")));
    else
        UMEdtBLH->setText(
            lastValue(QStringLiteral("select * from BM_BRXXB0 where BRID00=?"), id, QStringLiteral("BRBLH0")));
}

void TfrmYK_BRYBMLSP::TBtnRefreshClick()
{
    // The card's id lasts only until a refresh. The number it put into the field stays and filters
    // the list below.
    m_cardPatientId.clear();
    QStringList sql{QStringLiteral("select * from VW_YK_BRYBMLSPXX a where SPRQ00>=? and SPRQ00<=?")};
    // Eight-digit dates sort as text in date order, so the comparison works on strings, with both
    // end days included. Values are appended in the order of their question marks here and in the
    // steps that follow.
    QVariantList params{DTPFrom->date().toString(YmdForm), DTPEnd->date().toString(YmdForm)};
    if (!CHBZF->isChecked())
        sql << QStringLiteral(" and ZFRQ00='20991231'");
    // The second condition joins date and time, for example "2099123123:59:59", and compares it as
    // text with the present moment in the same form. It is what drops a record that ended earlier
    // today; the first condition only looks at the day.
    if (!CHBGQ->isChecked())
        sql << QStringLiteral(" and JSSYRQ>=to_char(LOCALTIMESTAMP,'YYYYMMDD')")
            << QStringLiteral(" and JSSYRQ||JSSYSJ>=to_char(LOCALTIMESTAMP,'YYYYMMDDHH24:MI:SS')");
    if (!UMEdtZYH->text().trimmed().isEmpty()) {
        sql << QStringLiteral(" and ZYH000=?");
        params << UMEdtZYH->text().trimmed();
    }
    if (!UMEdtBLH->text().trimmed().isEmpty()) {
        sql << QStringLiteral(" and BRBLH0=?");
        params << UMEdtBLH->text().trimmed();
    }
    sql << QStringLiteral(" and MZZYBZ=?") << QStringLiteral(" order by LSH000");
    // MZZYBZ has the last question mark, so its value must be appended last. The list thus holds
    // one patient class at a time.
    params << (inpatients() ? QStringLiteral("1") : QStringLiteral("0"));
    Query1->Close();
    Query1->SQL = sql;
    Query1->Params = params;
    Query1->Open();
    // Only "1" reads as 住院 here and as 通过 in the next field; other values, an empty one included,
    // get the second wording.
    Query1->SetFieldGetText(QStringLiteral("MZZYBZ"), [](const QVariant &v) {
        return v.toString().trimmed() == QStringLiteral("1") ? QStringLiteral("住院") : QStringLiteral("门诊");
    });
    Query1->SetFieldGetText(QStringLiteral("SPJG00"), [](const QVariant &v) {
        return v.toString().trimmed() == QStringLiteral("1") ? QStringLiteral("通过") : QStringLiteral("不通过");
    });
    // Changing and voiding act on the current row and do nothing without one.
    if (!Query1->IsEmpty())
        Query1->SetRecNo(0);
    // A column filter set on the earlier rows is dropped, so the new result is shown in full.
    ClearGridFilter(DBGridEh1);
}

void TfrmYK_BRYBMLSP::TBtnAddClick()
{
    const QString zyh = UMEdtZYH->text().trimmed();
    const QString blh = UMEdtBLH->text().trimmed();
    // A card read stands in for the number: either one is enough to search, and only when both are
    // absent is the user asked for it.
    const bool card = !m_cardPatientId.isEmpty();
    if (inpatients() && zyh.isEmpty() && !card) {
        ShowWarning(QStringLiteral("住院病人请输入住院号或直接读卡!"));
        UMEdtZYH->setFocus();
        return;
    }
    if (!inpatients() && blh.isEmpty() && !card) {
        ShowWarning(QStringLiteral("门诊病人请输入病历号或直接读卡!"));
        UMEdtBLH->setFocus();
        return;
    }
    // Emptied before the search, so a search that finds nobody or a cancelled picker leaves no
    // earlier patient behind.
    ClearPatientInfo();
    // The condition 1=1 lets the later ones start with "and" whichever of them apply.
    QStringList sql{QStringLiteral("select * from ") +
                    (inpatients() ? QStringLiteral("VW_YK_BRXXB0_ZY") : QStringLiteral("VW_YK_BRXXB0_MZ")) +
                    QStringLiteral(" a where 1=1")};
    QVariantList params;
    // Card and number both apply when both are present, so a number typed afterwards for a
    // different patient finds nobody.
    if (card) {
        sql << QStringLiteral(" and BRID00=?");
        params << m_cardPatientId.toLongLong();
    }
    if (!inpatients() && !blh.isEmpty()) {
        sql << QStringLiteral(" and BRBLH0=?");
        params << blh;
    } else if (inpatients() && !zyh.isEmpty()) {
        sql << QStringLiteral(" and ZYH000=?");
        params << zyh;
    }
    // Used up before the search runs, so whatever the outcome, the next add needs a number in the
    // field or a new card read.
    m_cardPatientId.clear();
    QSqlQuery q = His().exec(sql.join(QString()), params);
    QList<QSqlRecord> found;
    // Two rows are enough to tell one patient from several; the picker runs the statement again to
    // show them in full.
    while (q.next() && found.size() < 2)
        found << q.record();
    if (found.isEmpty()) {
        ShowWarning(QStringLiteral("没有有效的病人!"));
        return;
    }
    if (found.size() == 1) {
        // The flag follows the class box here, whereas the picker derives it from the row's
        // ZYID00.
        SetPatientInfoFromRecord(found.first(), inpatients() ? QStringLiteral("1") : QStringLiteral("0"));
    } else {
        // The picker fills PatientInfo itself before it accepts, so nothing has to be copied back
        // from it.
        TfrmYK_BRXXXZ picker(sql, params, this);
        if (ShowModal(&picker) != QDialog::Accepted)
            return;
    }
    std::unique_ptr<TfrmYK_BRYBMLSPBJ> editor;
    try {
        // The constructor may throw, in which case its message is shown and no editor opens. A new
        // record passes an empty key where TBtnEditClick passes the row's LSH000.
        editor = std::make_unique<TfrmYK_BRYBMLSPBJ>(QString(), this);
    } catch (const std::exception &e) {
        ShowError(QString::fromStdString(e.what()));
        return;
    }
    if (ShowModal(editor.get()) == QDialog::Accepted)
        TBtnRefreshClick();
}

// Gives the reason why the current row may not be changed, or an empty text when it may. The
// caller makes sure there is a current row. Expiry is tested first, so a record both expired and
// voided is reported as expired.
QString TfrmYK_BRYBMLSP::refusal(const QString &expired, const QString &voided) const
{
    // Date and time are joined into one text, "20991231" and "23:59:59" giving "2099123123:59:59".
    // Comparing it as text with the present moment works because the parts have fixed widths and
    // run from year to second.
    const QString end = Query1->FieldValue(QStringLiteral("JSSYRQ")).toString().trimmed() +
                        Query1->FieldValue(QStringLiteral("JSSYSJ")).toString().trimmed();
    if (end < WorkstationNow().toString(QStringLiteral("yyyyMMddHH:mm:ss")))
        return expired;
    if (Query1->FieldValue(QStringLiteral("ZFRQ00")).toString().trimmed() != OpenEndDate)
        return voided;
    return QString();
}

void TfrmYK_BRYBMLSP::TBtnEditClick()
{
    if (Query1->RecNo() < 0)
        return;
    const QString refused =
        refusal(QStringLiteral("记录已过期不能修改!请用增加操作."), QStringLiteral("记录已作废不能修改!请用增加操作."));
    if (!refused.isEmpty()) {
        ShowWarning(refused);
        return;
    }
    const QVariantList row = Query1->RowValues(Query1->RecNo());
    // The row is copied into a record so that the patient fields can be found by name; those the
    // approval row lacks stay empty in PatientInfo.
    QSqlRecord record;
    for (int i = 0; i < Query1->FieldCount(); ++i) {
        QSqlField field(Query1->Field(i).name);
        field.setValue(row.at(i));
        record.append(field);
    }
    // The flag is the record's own, not the class box's, since the box may have been changed after
    // the list was loaded.
    SetPatientInfoFromRecord(record, Query1->FieldValue(QStringLiteral("MZZYBZ")).toString().trimmed());
    // Has to follow the call above, which overwrites all sixteen texts, ZYID00 among them.
    PatientInfo.ZYID00 = QStringLiteral("0");
    std::unique_ptr<TfrmYK_BRYBMLSPBJ> editor;
    try {
        editor = std::make_unique<TfrmYK_BRYBMLSPBJ>(Query1->FieldValue(QStringLiteral("LSH000")).toString(), this);
    } catch (const std::exception &e) {
        ShowError(QString::fromStdString(e.what()));
        return;
    }
    if (ShowModal(editor.get()) == QDialog::Accepted)
        TBtnRefreshClick();
}

void TfrmYK_BRYBMLSP::ToolButton1Click()
{
    if (Query1->RecNo() < 0)
        return;
    // The same two tests as for changing, with wording for voiding; a refused record never reaches
    // the database.
    const QString refused = refusal(QStringLiteral("记录已过期不能作废！"), QStringLiteral("记录已作废不能再次作废!"));
    if (!refused.isEmpty()) {
        ShowWarning(refused);
        return;
    }
    // A DbError leaves the block before the commit and is shown with its detail. The refresh after
    // it runs in both cases, so the list shows what the database holds.
    try {
        DbTransaction transaction;
        VoidApproval(Query1->FieldValue(QStringLiteral("LSH000")), SessionEmployeeId, His());
        transaction.commit();
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
    }
    TBtnRefreshClick();
}

void TfrmYK_BRYBMLSP::TBtnLocateClick()
{
    ShowGridFilterDialog(DBGridEh1);
}

void TfrmYK_BRYBMLSP::TBtnOptionClick()
{
    // The agent works on the grid named in Source. The layout is saved once AgentShow has
    // returned, under the AppCaption that FormShow loads it with.
    TDBgridEhAgent agent;
    agent.Source = DBGridEh1;
    agent.AgentCreate();
    agent.AgentShow();
    SaveGridLayout(DBGridEh1, AppCaption, objectName(), QStringLiteral("0"));
}

void TfrmYK_BRYBMLSP::TBtnPrintClick()
{
    // Reloading first makes the printed rows agree with the filters named in the subtitle, even if
    // the controls were changed since the last refresh. An empty result prints nothing.
    TBtnRefreshClick();
    if (Query1->IsEmpty())
        return;
    // The subtitle names the filters in force, for example "类别:住院 住院号:12 含过期 不含作废 " followed by
    // the date range; a number left empty is not mentioned.
    QString subtitle = inpatients() ? QStringLiteral("类别:住院 ") : QStringLiteral("类别:门诊 ");
    if (!UMEdtBLH->text().trimmed().isEmpty())
        subtitle += QStringLiteral("病历号:") + UMEdtBLH->text().trimmed() + QStringLiteral(" ");
    if (!UMEdtZYH->text().trimmed().isEmpty())
        subtitle += QStringLiteral("住院号:") + UMEdtZYH->text().trimmed() + QStringLiteral(" ");
    subtitle += CHBGQ->isChecked() ? QStringLiteral("含过期 ") : QStringLiteral("不含过期 ");
    subtitle += CHBZF->isChecked() ? QStringLiteral("含作废 ") : QStringLiteral("不含作废 ");
    subtitle += QStringLiteral("审批日期:") + DTPFrom->date().toString(YmdForm) + QStringLiteral("-") +
                DTPEnd->date().toString(YmdForm);
    PrintGrid(DBGridEh1, HospitalFullName + QStringLiteral("审批记录"), subtitle, QString(), QString(), QString(),
              QString());
}

void TfrmYK_BRYBMLSP::TBtnExitClick()
{
    close();
}
