/*
 * Shows the rows of a query given by the caller in a read-only grid and copies the chosen one into
 * the shared PatientInfo. The constructor opens the query and moves to the first row; Enter or a
 * double-click then runs ChoosePatient, which accepts the dialog. The cancel button rejects it and
 * leaves PatientInfo untouched.
 */
#include "catalogue/patientpicker.h"

#include "catalogue/catalogueforms.h"
#include "catalogue/patientinfo.h"
#include "foundation/basescreens.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSqlField>
#include <QSqlRecord>
#include <QVBoxLayout>

TfrmYK_BRXXXZ::TfrmYK_BRXXXZ(const QStringList &sql, const QVariantList &params, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmYK_BRXXXZ"));
    setWindowTitle(QStringLiteral("病人信息选择"));
    ApplyFormDefaults(this);
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("下表列出该复合条件病人，请双击或按回车键选择病人记录。"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);

    Query1 = new YkQuery(this);
    Query1->SQL = sql;
    Query1->Params = params;
    DBGridEh1 = new YkGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(Query1);
    const QList<std::pair<const char *, const char *>> columns = {
        {"BRXM00", "姓名"},     {"BRXB00", "性别"},     {"BRNL00", "年龄"}, {"FBMC00", "费别"},
        {"BRDH00", "电话"},     {"JTDZ00", "家庭地址"}, {"ZYZT00", "状态"}, {"ZYH000", "住院号"},
        {"RYRQ00", "入院日期"}, {"RYSJ00", "入院时间"}};
    for (const auto &[field, title] : columns)
        DBGridEh1->addColumn(QString::fromUtf8(field), QString::fromUtf8(title), 80);
    DBGridEh1->columnsChanged();
    DBGridEh1->setReadOnly(true);
    layout->addWidget(DBGridEh1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);
    resize(760, 360);

    Query1->Open();
    // Codes 0 to 3 index the list, so "1" shows as 住院, and a number outside that range is shown as
    // stored. Empty text needs its own test because toInt would turn it into 0 and show 门诊.
    Query1->SetFieldGetText(QStringLiteral("ZYZT00"), [](const QVariant &v) {
        static const QStringList states = {QStringLiteral("门诊"), QStringLiteral("住院"), QStringLiteral("其他"),
                                           QStringLiteral("出院")};
        const int i = v.toString().trimmed().toInt();
        return v.toString().trimmed().isEmpty() || i < 0 || i > 3 ? v.toString() : states.at(i);
    });
    // A current row from the start lets Enter choose without a click first.
    if (!Query1->IsEmpty())
        Query1->SetRecNo(0);

    ConnectGridKeys(
        this, DBGridEh1, [] { return true; }, [this] { ChoosePatient(); });
    connect(DBGridEh1, &YkGrid::cellDblClick, this, [this] { RunHandler([this] { ChoosePatient(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
}

void TfrmYK_BRXXXZ::ChoosePatient()
{
    // Without a current row nothing is chosen and the dialog stays open.
    const int row = Query1->RecNo();
    if (row < 0)
        return;
    // The row is rebuilt as a record because SetPatientInfoFromRecord looks its fields up by name.
    QSqlRecord record;
    for (int i = 0; i < Query1->FieldCount(); ++i) {
        QSqlField field(Query1->Field(i).name);
        field.setValue(Query1->Value(row, i));
        record.append(field);
    }
    const QString admission = Query1->Value(row, QStringLiteral("ZYID00")).toString().trimmed();
    // The flag comes from the row's ZYID00: "0" gives "0", another value such as "153" gives "1".
    SetPatientInfoFromRecord(record, admission != QStringLiteral("0") ? QStringLiteral("1") : QStringLiteral("0"));
    accept();
}

void TfrmYK_BRXXXZ::BtnCancelClick()
{
    reject();
}
