// What the scheduled price change entry adds: the departments the change reaches,
// the date and the time scheduled apart, the store departments on the sheet, and
// lines imported from a workbook of new prices.
#include "pricechange/pricechangeentry.h"

#include "foundation/clock.h"
#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/filedialogs.h"
#include "foundation/handlerframe.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupsql.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/progress.h"
#include "foundation/session.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "platform/workbook.h"
#include "pricechange/pricechangesheet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTimeEdit>
#include <QToolButton>

// Reworks the screen the shared code has built, so the buttons, the pickers, DBGridEh1 and
// IEdtYPMC must exist before it runs.
void TPriceChangeEntry::buildScheduled()
{
    for (QWidget *w :
         {static_cast<QWidget *>(TBtnDeleteMX), static_cast<QWidget *>(TBtnConfirm),
          static_cast<QWidget *>(BtnSelectAll), static_cast<QWidget *>(BtnClearAll), static_cast<QWidget *>(CheckMBJCL),
          static_cast<QWidget *>(edMBJCL), static_cast<QWidget *>(BtnMBJCL), static_cast<QWidget *>(TBtnPrint)})
        w->setVisible(false);
    TBtnImport =
        AddEntryButton(QStringLiteral("TBtnImport"), QStringLiteral("导入(&I)"), &TPriceChangeEntry::TBtnImportClick);
    DateYYTJ->setObjectName(QStringLiteral("dtp_yyrq"));
    TimeYYTJ->setObjectName(QStringLiteral("dtp_yysj"));
    CheckYYTJ->setText(QString());
    CheckYYTJSJ = new QCheckBox(this);
    CheckYYTJSJ->setObjectName(QStringLiteral("CheckYYTJSJ"));
    // the date and the time are ticked apart: the date brings the hour on the hour
    disconnect(CheckYYTJ, &QCheckBox::toggled, nullptr, nullptr);
    // Listens to clicked, not toggled, so only the user's click fills in the current date and
    // hour; LoadSchedule ticking the box from code leaves the pickers as it set them.
    connect(CheckYYTJ, &QCheckBox::clicked, this, [this](bool on) {
        DateYYTJ->setEnabled(on);
        if (on) {
            const QDateTime now = WorkstationNow();
            DateYYTJ->setDate(now.date());
            // At 14:37 the time offered is 14:00:00. With the seconds at 0, ticking the time box
            // next does not change it again.
            TimeYYTJ->setTime(QTime(now.time().hour(), 0, 0));
            CheckYYTJSJ->setChecked(true);
        } else {
            CheckYYTJSJ->setChecked(false);
        }
        // Set outright because setChecked sends no toggled signal when the box already has that
        // state.
        TimeYYTJ->setEnabled(CheckYYTJSJ->isChecked());
    });
    // Unlike the date box this one reacts to code as well as to the user. A time with seconds
    // other than 0 gives way to the current hour, while 09:30:00 stays.
    connect(CheckYYTJSJ, &QCheckBox::toggled, this, [this](bool on) {
        TimeYYTJ->setEnabled(on);
        if (on && TimeYYTJ->time().second() != 0)
            TimeYYTJ->setTime(QTime(WorkstationNow().time().hour(), 0, 0));
    });

    RadioGroupTJFS = new QButtonGroup(this);
    RadioGroupTJFS->setObjectName(QStringLiteral("RadioGroupTJFS"));
    const QString captions[] = {QStringLiteral("调整所有库房价格"), QStringLiteral("只调整药库价格"),
                                QStringLiteral("只调整药房价格")};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QRadioButton(captions[i], this);
        b->setObjectName(QStringLiteral("RadioTJFS%1").arg(i));
        // The button's id in the group is its place in the captions, so their order fixes what
        // checkedId returns.
        RadioGroupTJFS->addButton(b, i);
    }
    RadioGroupTJFS->button(0)->setChecked(true);

    ECmbYK = new TExpandComboBox(this);
    ECmbYK->setObjectName(QStringLiteral("ECmbYK"));
    // The activated signal comes only from a choice by the user, so code that fills or sets the
    // combo has to call ECmbYKChange itself, as LoadAffectedStores does.
    connect(ECmbYK, &QComboBox::activated, this, [this] { RunHandler([this] { ECmbYKChange(); }); });

    for (int i = 0; i < DBGridEh1->columnCount(); ++i) {
        const QString f = DBGridEh1->column(i).FieldName;
        // The tick column goes along with the select-all and clear-all buttons hidden above. The
        // fields remain in the query.
        if (f == QLatin1String("CHECK0") || f == QLatin1String("ZFZGDJ") || f == QLatin1String("YPMLBZ"))
            DBGridEh1->column(i).Visible = false;
    }
    DBGridEh1->columnsChanged();

    QStringList f;
    AddLookupColumn(f, "YPMC00", QStringLiteral("药品名称"), 150, true);
    AddLookupColumn(f, "YPGG00", QStringLiteral("规格"), 90, true);
    AddLookupColumn(f, "YPBM00", QStringLiteral("编码"), 60, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音"), 60, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔"), 60, false);
    for (const char *hidden :
         {"YPNM00", "KCDW00", "K2J000", "LSJ000", "Z2J000", "M2J000", "GJJ000", "YPJCL0", "PFJ000"})
        AddLookupColumn(f, hidden, QLatin1String(hidden), 40, false);
    AddLookupColumn(f, "SPM000", QStringLiteral("商品名"), 120, true);
    AddLookupColumn(f, "SCCJ00", QStringLiteral("生产厂家"), 140, true);
    AddLookupColumn(f, "GHDWMC", QStringLiteral("GHDWMC"), 140, false);
    // Works on a copy of the option, so whatever is not replaced here stays as buildLines set it.
    TQueryOption o = IEdtYPMC->QueryOption();
    o.TableName = QStringLiteral("VW_YK_YPJBXX");
    o.FieldList = f;
    // Each column takes four strings in the list, so the 17 columns here make 68 strings. The
    // count must follow the list whenever a column is added.
    o.FieldNumber = int(f.size() / 4);
    IEdtYPMC->setQueryOption(o);
}

// Gives 0 when the scheduled variant has no department chosen; ApplyDrugPick then falls back on
// StoreDeptId.
int TPriceChangeEntry::upperDepartment() const
{
    if (!Scheduled)
        return StoreDeptId;
    return ECmbYK->ItemIndex() >= 0 ? ECmbYK->CurrentValue().toInt() : 0;
}

// Resets the pickers to now and unticked first, so an empty number or a sheet without a matching
// row shows no schedule left from the sheet before.
void TPriceChangeEntry::LoadSchedule()
{
    const QDateTime now = WorkstationNow();
    DateYYTJ->setDate(now.date());
    TimeYYTJ->setTime(now.time());
    CheckYYTJ->setChecked(false);
    CheckYYTJSJ->setChecked(false);
    // the pickers stay disabled whatever the sheet holds
    const auto disable = qScopeGuard([this] {
        for (QWidget *w : {static_cast<QWidget *>(CheckYYTJ), static_cast<QWidget *>(CheckYYTJSJ),
                           static_cast<QWidget *>(DateYYTJ), static_cast<QWidget *>(TimeYYTJ)})
            w->setEnabled(false);
    });
    if (CurrentPriceChangeNo.isEmpty())
        return;
    QSqlQuery q = His().exec(QStringLiteral("SELECT YYTJRQ, YYTJSJ FROM YK_YPTJ00 WHERE YPTJPC=? AND YKBMBH=?"
                                            " AND SFQR00='N'"),
                             {CurrentPriceChangeNo, StoreDeptId});
    if (!q.next())
        return;
    const QDate date = QDate::fromString(q.value(0).toString().trimmed(), QStringLiteral("yyyyMMdd"));
    const QTime time = QTime::fromString(q.value(1).toString().trimmed(), QStringLiteral("HH:mm:ss"));
    // Date and time are judged apart: an empty or unreadable date leaves its box unticked without
    // holding back the time.
    if (date.isValid()) {
        DateYYTJ->setDate(date);
        CheckYYTJ->setChecked(true);
    }
    if (time.isValid()) {
        TimeYYTJ->setTime(time);
        CheckYYTJSJ->setChecked(true);
    }
}

// Fills the combo with the departments found on the sheet's own lines, each once however many
// lines name it.
void TPriceChangeEntry::LoadAffectedStores()
{
    ECmbYK->clear();
    // Values runs parallel to the items, the name in one and the department number in the other at
    // the same index, so both are emptied and filled together.
    ECmbYK->Values().clear();
    QSqlQuery q = His().exec(QStringLiteral("SELECT DISTINCT B.BMBH00, B.BMMC00 FROM BM_BMBM00 B JOIN YK_YPTJMX M"
                                            " ON M.YXBMBH = B.BMBH00 WHERE M.YPTJPC = ? AND B.BMXZ00 = '6'"
                                            " AND B.FLAG00 = '1' ORDER BY B.BMBH00"),
                             {CurrentPriceChangeNo});
    while (q.next()) {
        ECmbYK->addItem(q.value(1).toString());
        ECmbYK->Values() << q.value(0).toString();
    }
    // Without any department the index is -1, which upperDepartment turns into 0. The lines are
    // loaded after this, once the choice stands.
    ECmbYK->SetItemIndex(ECmbYK->count() > 0 ? 0 : -1);
    ECmbYKChange();
}

void TPriceChangeEntry::ECmbYKChange()
{
    LoadPriceChangeLines(CurrentPriceChangeNo);
}

// A line of an import: the drug as the catalogue gives it, with the new price; without
// one the old purchase and retail prices stay, and the user is told so.
void TPriceChangeEntry::importRow(int row, const PriceImportRow &line)
{
    // The values are read by position below: 5 is the retail price, 6 the purchase price, 8 the
    // wholesale price, 9 the name written to the line. A change to the column order must be
    // carried into those numbers.
    QSqlQuery d = His().exec(QStringLiteral("select YPMC00,YPGG00,YPBM00,KCDW00,K2J000,LSJ000,GJJ000,YPJCL0,PFJ000,"
                                            "SPM000,SCCJ00,GHDWMC from VW_YK_YPJBXX where YPNM00=? and SFKYYY='N'"),
                             {line.YPNM00});
    // The row is left blank here, and the next imported drug takes it over, since TBtnImportClick
    // reuses a last line without YPNM00.
    if (!d.next())
        return;
    const bool wholesale = ParamYK_SFXSPFJ == QLatin1String("Y");
    // Unlike ApplyDrugPick this leaves m_programWrite alone, so writing XPFDJ0 makes the retail
    // price follow. YPJCL0 and KL0000 must therefore be set before it: a new price of 12 with a
    // markup of 0.15 gives 13.8.
    auto set = [&](const char *field, const QVariant &v) { QueryTJMX->SetValue(row, QLatin1String(field), v); };
    const QVariant oldPrice = wholesale ? d.value(8) : d.value(6);
    set("YXBMBH", StoreDeptId);
    set("KL0000", 1);
    set("YPJCL0", d.value(7));
    set("YPMC00", d.value(9));
    set("YPBM00", d.value(2));
    set("YPGG00", d.value(1));
    set("YPNM00", line.YPNM00);
    set("TJDW00", d.value(3));
    set("ZHL000", d.value(4));
    set("YLSDJ0", d.value(5));
    set("XLSDJ0", d.value(5));
    set("GJPJDJ", d.value(6));
    set("YPFDJ0", oldPrice);
    set("SCCJ00", d.value(10));
    set("GHDWMC", d.value(11));
    set("ZMKC00", 0);
    set("SJKC00", 0);
    // The retail price is written after XPFDJ0 because that write recomputes it. With purchase 10,
    // markup 0.15 and an old retail price of 12, it would otherwise end as 11.5.
    if (!line.price) {
        ShowInfo(line.notice);
        set("XPFDJ0", oldPrice);
        set("XLSDJ0", d.value(5));
        return;
    }
    // a new price above 0 brings the retail price along; 0 keeps the old retail price
    set("XPFDJ0", *line.price);
    if (*line.price <= 0)
        set("XLSDJ0", d.value(5));
}

// Reads and checks the whole workbook before touching the grid, so a wrong file or a cancel up to
// that point adds no lines.
void TPriceChangeEntry::TBtnImportClick()
{
    if (EditMode == Browsing)
        TBtnAddClick();
    // Still browsing means no new sheet was begun, so there is nothing to import into.
    if (EditMode == Browsing)
        return;
    const QString file = FileDialogs().getOpenFileName(this, QStringLiteral("导入"),
                                                       QDir(ProgramFolder()).filePath(QStringLiteral("OperRecord")),
                                                       QStringLiteral("Doc files (*.xls *.xlsx)"));
    if (file.isEmpty())
        return;
    const QString advice =
        QStringLiteral("导入出错,请确认excel文件依次为  编码、名称、规格、单位、新单价 的五列信息！");
    PriceImportResult read;
    // The message is kept and shown only after the block ends, when the progress scope is gone.
    QString unreadable;
    {
        ProgressScope progress(QStringLiteral("导入调价单"), 1);
        try {
            read = ReadPriceImport(ReadFirstSheet(file), His());
        } catch (const WorkbookError &e) {
            unreadable = e.message();
        }
        // cancelled while only reading: the note gets no line
        if (progress.Step(1, QStringLiteral("已读取%1行").arg(read.rows.size())))
            return;
    }
    if (!unreadable.isEmpty()) {
        ShowError(unreadable);
        return;
    }
    // a sheet whose columns are not the five is not read at all
    if (!read.fault.isEmpty()) {
        ShowErrorDetail(QStringLiteral("错误"), advice, read.fault);
        return;
    }
    // the rows go on past a drug left out or a price kept; the lines appended stay, so
    // adding them is not cancelled half way
    try {
        ProgressScope progress(QStringLiteral("导入调价单"), int(read.rows.size()));
        progress.Writing();
        int done = 0;
        for (const PriceImportRow &r : read.rows) {
            // Stepped before the drug is checked, so rows left out count towards the total too.
            progress.Step(++done);
            if (r.YPNM00 == 0) {
                ShowInfo(r.notice);
                continue;
            }
            // A blank last line, such as one waiting for input, is filled first; otherwise a line
            // is appended. With no lines the index is -1, and the test for a negative row keeps
            // Value from being asked for it.
            int row = QueryTJMX->RecordCount() - 1;
            if (row < 0 || !QueryTJMX->Value(row, QStringLiteral("YPNM00")).toString().trimmed().isEmpty())
                row = QueryTJMX->AppendRow();
            importRow(row, r);
        }
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), advice, e.report());
        return;
    }
    ShowInfo(QStringLiteral("导入成功!"));
}
