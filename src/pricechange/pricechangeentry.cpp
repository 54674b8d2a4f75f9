// The price change entry screen: its controls, opening a sheet by number, saving,
// deleting and confirming it, the schedule's audit, and the target markup.
#include "pricechange/pricechangeentry.h"

#include "foundation/clock.h"
#include "foundation/dateedits.h"
#include "foundation/db.h"
#include "foundation/editlimits.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/inputeditbde.h"
#include "foundation/messages.h"
#include "foundation/modal.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/transaction.h"
#include "foundation/usermaskedit.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "pricechange/pricechangeprint.h"
#include "pricechange/pricechangesheet.h"
#include "pricechange/yk_tjbsc.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The three captions double as state: ShowConfirmMode sets one on TBtnConfirm, and
// TBtnConfirmClick and CanEditDocument compare the button's text with them to choose what to do.
// Setting any other text on the button would make a click fall through to the audit branch.
const QString Audit = QStringLiteral("审核(&Q)");
const QString CancelAudit = QStringLiteral("取消审核(&Q)");
const QString Confirm = QStringLiteral("确认(&Q)");

} // namespace

// Both variants of the screen are built here. The controls are created first, whichever variant is
// wanted, and the layout part then picks which of them go on the page and in what order.
TPriceChangeEntry::TPriceChangeEntry(bool scheduled, QWidget *parent) : TfrmDocumentEntry(parent), Scheduled(scheduled)
{
    setObjectName(scheduled ? QStringLiteral("frmYK_YPTJ_GD") : QStringLiteral("frmYK_YPTJ"));
    setWindowTitle(QStringLiteral("调价单输入"));
    QueryTJMX = new YkQuery(this);
    QueryTJMX->setObjectName(QStringLiteral("QueryTJMX"));
    QueryTJMX_YF = new YkQuery(this);
    QueryTJMX_YF->setObjectName(QStringLiteral("QueryTJMX_YF"));

    TBtnDeleteMX = AddEntryButton(QStringLiteral("TBtnDeleteMX"), QStringLiteral("删除明细(&M)"),
                                  &TPriceChangeEntry::TBtnDeleteMXClick);
    TBtnConfirm = AddEntryButton(QStringLiteral("TBtnConfirm"), Confirm, &TPriceChangeEntry::TBtnConfirmClick);
    TBtnConfirm->setVisible(false);
    // the base's print and help buttons have no place on this screen's tool bar
    TBtnPrint->setVisible(false);
    TBtnHelp->setVisible(false);
    TBtnPickup =
        AddEntryButton(QStringLiteral("TBtnPickup"), QStringLiteral("提取(&T)"), &TPriceChangeEntry::TBtnPickupClick);
    TBtnPickup->setVisible(!scheduled);
    BtnSelectAll =
        AddEntryButton(QStringLiteral("BtnSelectAll"), QStringLiteral("全选"), &TPriceChangeEntry::BtnSelectAllClick);
    BtnClearAll =
        AddEntryButton(QStringLiteral("BtnClearAll"), QStringLiteral("全弃"), &TPriceChangeEntry::BtnClearAllClick);

    UMEdtTJDH = new TUserMaskEdit(this);
    UMEdtTJDH->setObjectName(QStringLiteral("UMEdtTJDH"));
    UMEdtTJDH->SetUserMaskType(uvInt | uvLetter);
    UMEdtTJDH->SetMaxLength(16);
    connect(UMEdtTJDH, &TUserMaskEdit::KeyDown, this,
            [this](int key, Qt::KeyboardModifiers shift) { UMEdtTJDHKeyDown(key, shift); });

    CheckMBJCL = new QCheckBox(QStringLiteral("目标加成率"), this);
    CheckMBJCL->setObjectName(QStringLiteral("CheckMBJCL"));
    edMBJCL = new QLineEdit(this);
    edMBJCL->setObjectName(QStringLiteral("edMBJCL"));
    // The pattern lets in digits only, so the percentage is a whole number without sign or decimal
    // point. It also accepts an empty field, which is why BtnMBJCLClick tests for empty text
    // itself.
    edMBJCL->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edMBJCL));
    edMBJCL->setEnabled(false);
    BtnMBJCL = AddEntryButton(QStringLiteral("BtnMBJCL"), QStringLiteral("修改"), &TPriceChangeEntry::BtnMBJCLClick);
    BtnMBJCL->setEnabled(false);
    connect(CheckMBJCL, &QCheckBox::toggled, this, [this](bool on) {
        edMBJCL->setEnabled(on);
        BtnMBJCL->setEnabled(on);
    });

    CheckYYTJ = new QCheckBox(QStringLiteral("预约调价时间"), this);
    CheckYYTJ->setObjectName(QStringLiteral("CheckYYTJ"));
    DateYYTJ = new QDateEdit(this);
    DateYYTJ->setObjectName(QStringLiteral("DateYYTJ"));
    FitDateEdit(DateYYTJ);
    TimeYYTJ = new QTimeEdit(this);
    TimeYYTJ->setObjectName(QStringLiteral("TimeYYTJ"));
    TimeYYTJ->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    FitTimeEdit(TimeYYTJ);
    DateYYTJ->setEnabled(false);
    TimeYYTJ->setEnabled(false);
    // The toggled signal also fires when the code changes the tick, so LoadPriceChangeHead and
    // ValidateDocument enable or disable both edits simply by calling setChecked.
    connect(CheckYYTJ, &QCheckBox::toggled, this, [this](bool on) {
        DateYYTJ->setEnabled(on);
        TimeYYTJ->setEnabled(on);
    });
    CheckBZTZYFJG = new QCheckBox(QStringLiteral("只调整药房价格"), this);
    CheckBZTZYFJG->setObjectName(QStringLiteral("CheckBZTZYFJG"));
    // Stays hidden until FirstShown has looked at the parameters that decide whether the choice is
    // offered.
    CheckBZTZYFJG->setVisible(false);

    EdtBZ = new QLineEdit(this);
    EdtBZ->setObjectName(QStringLiteral("EdtBZ"));
    LimitEditToColumn(EdtBZ, QStringLiteral("YK_YPTJ00"), QStringLiteral("BZ0000"));
    ECmbYF = new TExpandComboBox(this);
    ECmbYF->setObjectName(QStringLiteral("ECmbYF"));
    // The activated signal comes only from a choice made by the user. Code that sets the index, as
    // LoadAffectedPharmacies does, has to call ECmbYFChange itself.
    connect(ECmbYF, &QComboBox::activated, this, [this] { ECmbYFChange(); });

    // The layout below uses the two grids and, on the scheduled screen, the mode radio buttons,
    // the separate time tick and the store list. None of them is created in this constructor's own
    // body, so both build calls must stay ahead of the layout.
    buildLines();
    if (Scheduled)
        buildScheduled();

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->setSpacing(4);
    if (Scheduled)
        page->addLayout(ToolBarRow({TBtnAdd, TBtnDelete, TBtnEdit, TBtnImport, TBtnSave, TBtnCancel, TBtnExit,
                                    RadioGroupTJFS->button(0), RadioGroupTJFS->button(1), RadioGroupTJFS->button(2)}));
    else
        page->addLayout(ToolBarRow({TBtnAdd, TBtnDelete, TBtnDeleteMX, TBtnEdit, TBtnConfirm, TBtnSave, TBtnCancel,
                                    TBtnPickup, TBtnExit, BtnSelectAll, BtnClearAll}));
    auto *head = new QHBoxLayout;
    auto *numberLabel = new QLabel(QStringLiteral("调价单号:"), this);
    numberLabel->setBuddy(UMEdtTJDH);
    head->addWidget(numberLabel);
    head->addWidget(UMEdtTJDH);
    if (!Scheduled) {
        head->addWidget(CheckMBJCL);
        head->addWidget(edMBJCL);
        head->addWidget(new QLabel(QStringLiteral("% (注意：输入的数是百分数)"), this));
        head->addWidget(BtnMBJCL);
    }
    if (Scheduled) {
        head->addStretch(1);
        head->addWidget(new QLabel(QStringLiteral("预约调价日期时间:"), this));
        head->addWidget(CheckYYTJ);
        head->addWidget(DateYYTJ);
        // The scheduled screen has a tick of its own for the time, so a date can be given without
        // a time. On the other screen CheckYYTJ covers both.
        head->addWidget(CheckYYTJSJ);
        head->addWidget(TimeYYTJ);
    } else {
        head->addWidget(CheckYYTJ);
        head->addWidget(DateYYTJ);
        head->addWidget(TimeYYTJ);
        head->addWidget(CheckBZTZYFJG);
        head->addStretch(1);
    }
    page->addLayout(head);
    if (Scheduled) {
        auto *stores = new QHBoxLayout;
        auto *l = new QLabel(QStringLiteral("影响药库"), this);
        l->setBuddy(ECmbYK);
        stores->addWidget(l);
        stores->addWidget(ECmbYK);
        stores->addStretch(1);
        page->addLayout(stores);
    }
    page->addWidget(DBGridEh1, 3);
    auto *middle = new QHBoxLayout;
    auto *basis = new QLabel(QStringLiteral("调价依据(&1)"), this);
    basis->setBuddy(EdtBZ);
    middle->addWidget(basis);
    middle->addWidget(EdtBZ, 1);
    auto *pharmacy = new QLabel(QStringLiteral("影响药房(&2)"), this);
    pharmacy->setBuddy(ECmbYF);
    middle->addWidget(pharmacy);
    middle->addWidget(ECmbYF);
    page->addLayout(middle);
    page->addWidget(DBGridEh2, 2);
    resize(1024, 640);
}

void TPriceChangeEntry::FirstShown()
{
    // Offered on the unscheduled screen only, and only with this pair of parameter values.
    // SaveDocument tests the visibility again, so a box that is not shown counts as not ticked.
    CheckBZTZYFJG->setVisible(!Scheduled && ParamYF_SFDLSJGL == QLatin1String("N") &&
                              ParamYK_YF_LSJSFDLGL == QLatin1String("Y"));
    UMEdtTJDH->setFocus();
    SetEditMode(Browsing);
    // The edits start at the workstation's current date and time. The schedule is loaded after
    // this, so that the defaults cannot overwrite anything it puts there.
    const QDateTime now = WorkstationNow();
    DateYYTJ->setDate(now.date());
    TimeYYTJ->setTime(now.time());
    if (Scheduled)
        LoadSchedule();
}

// ---------------------------------------------------------------------------
// Opening a sheet

void TPriceChangeEntry::UMEdtTJDHKeyDown(int key, Qt::KeyboardModifiers)
{
    if (!IsEnterKey(key))
        return;
    // While a sheet is being entered or changed, Enter moves on to the lines. Loading a number at
    // that point would replace the lines typed so far.
    if (EditMode != Browsing) {
        DBGridEh1->setFocus();
        return;
    }
    RunHandler([this] { LoadDocument(UMEdtTJDH->text().trimmed()); });
}

// Opens a sheet by number and leaves the screen in browsing mode. The head is read first because
// it decides whether the sheet may be opened at all; when it is not found the screen is emptied
// and false is returned. showSaved also comes through here, so a saved sheet is shown as the
// database holds it.
bool TPriceChangeEntry::LoadDocument(const QString &number)
{
    if (!LoadPriceChangeHead(number)) {
        ForgetDocument();
        ShowWarning(QStringLiteral("该调价单不存在！"));
        return false;
    }
    SetEditMode(Browsing);
    // Must be set before LoadAffectedPharmacies, which takes no argument and queries by this
    // field.
    CurrentPriceChangeNo = number;
    UMEdtTJDH->setText(number);
    if (!Scheduled) {
        LoadPriceChangeLines(number);
        LoadAffectedPharmacies();
        return true;
    }
    LoadSchedule();
    LoadAffectedPharmacies();
    LoadAffectedStores();
    // The head can still be unconfirmed while single lines are confirmed already. One such line
    // among ten is enough to lock the whole sheet, so the three buttons are disabled, and this
    // comes after SetEditMode so that the change of mode does not undo it.
    QSqlQuery done = His().exec(QStringLiteral("SELECT count(*) FROM YK_YPTJMX WHERE YPTJPC=? AND SFQR00='Y'"),
                                {CurrentPriceChangeNo});
    if (done.next() && done.value(0).toInt() > 0) {
        ShowInfo(QStringLiteral("部分药品已被审核，不得编辑！"));
        for (QToolButton *b : {TBtnAdd, TBtnDelete, TBtnEdit})
            b->setEnabled(false);
    }
    return true;
}

// Finds the sheet only if it belongs to this store and its head is not confirmed; a confirmed
// sheet or another store's sheet gives false just like an unknown number. On false no control has
// been touched, so the caller decides what to clear.
bool TPriceChangeEntry::LoadPriceChangeHead(const QString &number)
{
    QSqlQuery q = His().exec(QStringLiteral("select * from YK_YPTJ00 where YKBMBH=? and SFQR00='N' and YPTJPC=?"),
                             {StoreDeptId, number});
    if (!q.next())
        return false;
    EdtBZ->setText(q.value(QStringLiteral("BZ0000")).toString().trimmed());
    // Kept beside the controls because ShowConfirmMode needs it to choose between auditing and
    // cancelling the audit.
    m_headYYSHBZ = q.value(QStringLiteral("YYSHBZ")).toString().trimmed();
    // The scheduled screen stops here: its date and time are left to LoadSchedule, and the confirm
    // button's caption is not changed.
    if (Scheduled)
        return true;
    const QString date = q.value(QStringLiteral("YYTJRQ")).toString().trimmed();
    const QString time = q.value(QStringLiteral("YYTJSJ")).toString().trimmed();
    // An empty stored date means that no schedule was set. The formats match those SaveDocument
    // writes, so 20250301 comes back as 1 March 2025. Without a date the two edits keep their
    // values and are merely disabled by the tick.
    CheckYYTJ->setChecked(!date.isEmpty());
    if (!date.isEmpty()) {
        DateYYTJ->setDate(QDate::fromString(date, QStringLiteral("yyyyMMdd")));
        TimeYYTJ->setTime(QTime::fromString(time, QStringLiteral("HH:mm:ss")));
    }
    // Has to follow the tick above, because ShowConfirmMode reads CheckYYTJ to pick the caption.
    ShowConfirmMode();
    return true;
}

// Nothing of the sheet shown last stays on the screen: its number, basis, schedule,
// confirmation button, lines and pharmacies; the buttons are those of browsing.
void TPriceChangeEntry::ForgetDocument()
{
    // The number goes first, since LoadAffectedPharmacies at the end queries by it and must no
    // longer find the old sheet's departments.
    CurrentPriceChangeNo.clear();
    m_headYYSHBZ.clear();
    EdtBZ->clear();
    if (Scheduled) {
        LoadSchedule();
        ECmbYK->clear();
        ECmbYK->Values().clear();
    } else {
        CheckYYTJ->setChecked(false);
        const QDateTime now = WorkstationNow();
        DateYYTJ->setDate(now.date());
        TimeYYTJ->setTime(now.time());
        TBtnConfirm->setText(Confirm);
        TBtnConfirm->setVisible(false);
    }
    SetEditMode(Browsing);
    LoadPriceChangeLines(QString());
    LoadAffectedPharmacies();
}

void TPriceChangeEntry::ShowConfirmMode()
{
    // With a schedule, a stored flag of Y offers cancelling the audit and any other value, blank
    // included, offers the audit. Without a schedule the button carries the plain confirmation
    // caption.
    if (CheckYYTJ->isChecked()) {
        TBtnConfirm->setVisible(true);
        TBtnConfirm->setText(m_headYYSHBZ == QLatin1String("Y") ? CancelAudit : Audit);
    } else {
        TBtnConfirm->setText(Confirm);
    }
}

// Loads the lines of the department given by upperDepartment(); those of the pharmacies are read
// separately by ECmbYFChange. Passing an empty number leaves the query open without lines, which
// is how the other methods empty the grid.
void TPriceChangeEntry::LoadPriceChangeLines(const QString &number)
{
    QueryTJMX->Close();
    // CHECK0 is a constant in the select, so each load returns all lines unticked and ticks are
    // lost on a reload. The inner join drops a line whose drug is not in BM_YD0000, while the left
    // join keeps a line whose supplier is missing.
    QueryTJMX->SQL = {QStringLiteral("SELECT '0' AS CHECK0, M.*, D.YPBM00, D.YPJCL0, D.SCCJZW AS SCCJ00, G.GHDWMC,"
                                     " D.YPMLBZ FROM YK_YPTJMX M JOIN BM_YD0000 D ON D.YPNM00 = M.YPNM00"
                                     " LEFT JOIN BM_YPGHDW G ON G.GHDWNM = D.GHDWNM"
                                     " WHERE M.YPTJPC = ? AND M.YXBMBH = ? ORDER BY M.TJMXPC")};
    QueryTJMX->Params = {number, upperDepartment()};
    QueryTJMX->Open();
}

// Fills the list with the departments that have lines on the current sheet. DISTINCT is needed
// because a department has one line for each drug and would otherwise appear repeatedly.
void TPriceChangeEntry::LoadAffectedPharmacies()
{
    ECmbYF->clear();
    ECmbYF->Values().clear();
    QSqlQuery q = His().exec(QStringLiteral("SELECT DISTINCT B.BMBH00, B.BMMC00 FROM BM_BMBM00 B JOIN YK_YPTJMX M"
                                            " ON M.YXBMBH = B.BMBH00 WHERE M.YPTJPC = ? AND B.BMXZ00 IN ('2','3')"
                                            " AND B.FLAG00 = '1' ORDER BY B.BMBH00"),
                             {CurrentPriceChangeNo});
    while (q.next()) {
        // The name goes into the list and the department number into Values() at the same
        // position. The two must be cleared and filled together, or CurrentValue() would belong to
        // another pharmacy.
        ECmbYF->addItem(q.value(1).toString());
        ECmbYF->Values() << q.value(0).toString();
    }
    ECmbYF->SetItemIndex(ECmbYF->count() > 0 ? 0 : -1);
    // Called even when the list is empty, so that the lower grid drops the lines of the pharmacy
    // shown before.
    ECmbYFChange();
}

void TPriceChangeEntry::ECmbYFChange()
{
    QueryTJMX_YF->Close();
    QueryTJMX_YF->SQL = {QStringLiteral("SELECT A.*, B.YPMLBZ FROM YK_YPTJMX A JOIN BM_YD0000 B ON B.YPNM00 = A.YPNM00"
                                        " WHERE A.YPTJPC = ? AND A.YXBMBH = ? ORDER BY A.TJMXPC")};
    // With nothing selected, 0 is passed as the department, so the query still runs instead of
    // leaving the old rows in place.
    QueryTJMX_YF->Params = {CurrentPriceChangeNo, ECmbYF->ItemIndex() >= 0 ? ECmbYF->CurrentValue().toInt() : 0};
    QueryTJMX_YF->Open();
}

// ---------------------------------------------------------------------------
// Modes, save, delete

void TPriceChangeEntry::EditModeChanged(int mode)
{
    // Lines and basis can be typed only outside browsing. The confirm button and the pharmacy list
    // work the other way round, so a confirmation cannot be started while there are unsaved
    // changes on the screen.
    const bool browse = mode == Browsing;
    DBGridEh1->setReadOnly(browse);
    EdtBZ->setReadOnly(browse);
    TBtnConfirm->setEnabled(browse);
    ECmbYF->setEnabled(browse);
    if (Scheduled) {
        ECmbYK->setEnabled(browse);
        if (!browse) {
            CheckYYTJ->setEnabled(true);
            CheckYYTJSJ->setEnabled(true);
        }
    }
}

void TPriceChangeEntry::NewDocument()
{
    // Cleared before the loads below, which would otherwise show the pharmacies of the previous
    // sheet. An empty number also tells CancelEdits and CanDeleteDocument that nothing has been
    // stored yet.
    CurrentPriceChangeNo.clear();
    UMEdtTJDH->clear();
    EdtBZ->clear();
    if (Scheduled) {
        LoadSchedule();
        CheckYYTJ->setEnabled(true);
        CheckYYTJSJ->setEnabled(true);
    }
    LoadPriceChangeLines(QString());
    LoadAffectedPharmacies(); // none yet for the sheet being entered
    // Marks the change as made by the program rather than typed. The same flag is set around the
    // other cell writes in this code and must be reset straight afterwards, or later typing would
    // be taken for a program write.
    m_programWrite = true;
    QueryTJMX->SetRecNo(QueryTJMX->AppendRow());
    m_programWrite = false;
    selectCell(-1, QStringLiteral("YPMC00"));
    DBGridEh1->setFocus();
}

// Decides whether the open sheet may go into editing, and moves the focus to the lines if so. The
// scheduled screen only asks for at least one line; the other one goes by the confirm button's
// caption.
bool TPriceChangeEntry::CanEditDocument()
{
    if (CurrentPriceChangeNo.isEmpty() || !QueryTJMX->Active())
        return false;
    if (Scheduled) {
        if (QueryTJMX->IsEmpty())
            return false;
        DBGridEh1->setFocus();
        return true;
    }
    if (TBtnConfirm->text() == CancelAudit) {
        ShowWarning(QStringLiteral("已经审核的预约调价单不能修改,请先取消审核！"));
        return false;
    }
    // The head is read again because the sheet may have been confirmed or deleted since it was
    // opened. LoadPriceChangeHead then finds no row and editing is refused.
    if (TBtnConfirm->text() == Audit && !LoadPriceChangeHead(CurrentPriceChangeNo))
        return false;
    DBGridEh1->setFocus();
    return true;
}

// Throws away what was typed by reading the stored sheet again. A new sheet has no number, and a
// sheet that can no longer be found has no head, so both end with an empty grid.
void TPriceChangeEntry::CancelEdits()
{
    if (Scheduled)
        LoadSchedule();
    if (!CurrentPriceChangeNo.isEmpty() && LoadPriceChangeHead(CurrentPriceChangeNo)) {
        LoadPriceChangeLines(CurrentPriceChangeNo);
        return;
    }
    LoadPriceChangeLines(QString());
}

int TPriceChangeEntry::LineLimit() const
{
    // The configured number of lines counts only when its switch is Y; otherwise ValidateDocument
    // hands 0 to CheckPriceLines.
    return ParamYK_RCKTJDSFKZSRHS == QLatin1String("Y") ? ParamYK_RCKTJDDYHS : 0;
}

// Turns the grid's rows into line records. Rows without a drug number are skipped, such as the
// empty row NewDocument appends, so a position in the result is not always the row number in the
// grid.
QList<PriceChangeLine> TPriceChangeEntry::typedLines() const
{
    QList<PriceChangeLine> lines;
    YkQuery *q = QueryTJMX;
    for (int r = 0; r < q->RecordCount(); ++r) {
        if (IsBlankValue(q->Value(r, QStringLiteral("YPNM00"))))
            continue;
        auto number = [&](const char *f) { return q->Value(r, QLatin1String(f)).toDouble(); };
        // Keeps a blank cell apart from a typed 0, which number() cannot do because a blank
        // converts to 0. The new retail price and SJKC00 need that difference.
        auto optional = [&](const char *f) -> std::optional<double> {
            const QVariant v = q->Value(r, QLatin1String(f));
            return IsBlankValue(v) ? std::nullopt : std::optional<double>(v.toDouble());
        };
        PriceChangeLine l;
        l.TJMXPC = q->Value(r, QStringLiteral("TJMXPC")).toLongLong();
        l.YPNM00 = q->Value(r, QStringLiteral("YPNM00")).toInt();
        l.YPMC00 = q->Value(r, QStringLiteral("YPMC00")).toString();
        l.YPGG00 = q->Value(r, QStringLiteral("YPGG00")).toString();
        l.TJDW00 = q->Value(r, QStringLiteral("TJDW00")).toString();
        l.BZ0000 = q->Value(r, QStringLiteral("BZ0000")).toString();
        l.ZHL000 = number("ZHL000");
        l.ZMKC00 = number("ZMKC00");
        // A blank KL0000 becomes 1 instead of the 0 that number() would return, so that it is
        // neutral as a factor.
        l.KL0000 = IsBlankValue(q->Value(r, QStringLiteral("KL0000"))) ? 1 : number("KL0000");
        l.YPFDJ0 = number("YPFDJ0");
        l.XPFDJ0 = number("XPFDJ0");
        l.GJPJDJ = number("GJPJDJ");
        l.YLSDJ0 = number("YLSDJ0");
        l.XLSDJ0 = optional("XLSDJ0");
        l.SJKC00 = optional("SJKC00");
        lines << l;
    }
    return lines;
}

// Returns nothing when the sheet may be saved, otherwise the first fault with its grid row, or row
// -1 when it does not belong to a line. The schedule is tested before the lines.
std::optional<EntryFault> TPriceChangeEntry::ValidateDocument()
{
    // the scheduled variant tests the date even when its box is not ticked
    const bool timeTicked = Scheduled && CheckYYTJSJ->isChecked();
    if (Scheduled || CheckYYTJ->isChecked())
        if (const std::optional<QString> refused =
                CheckSchedule(CheckYYTJ->isChecked(), timeTicked, DateYYTJ->date(), WorkstationNow().date())) {
            // Ticking the box enables the date and time edits through its toggled handler, so the
            // user can correct the date at once even if the box was not ticked.
            CheckYYTJ->setChecked(true);
            CheckYYTJ->setFocus();
            return EntryFault{-1, QStringLiteral("YYTJRQ"), *refused};
        }
    QList<PriceChangeLine> lines = typedLines();
    ReadCeilings(lines, His());
    // the ceilings read now are what the save stores
    QList<int> rows;
    // Walks the grid with the same blank test as typedLines, so that i stays in step with the list
    // while rows remembers where each line came from. With rows 0 and 2 filled and row 1 blank,
    // rows becomes {0, 2}.
    for (int r = 0, i = 0; r < QueryTJMX->RecordCount(); ++r) {
        if (IsBlankValue(QueryTJMX->Value(r, QStringLiteral("YPNM00"))))
            continue;
        rows << r;
        m_programWrite = true;
        QueryTJMX->SetValue(r, QStringLiteral("ZFZGDJ"), lines.at(i++).ZFZGDJ);
        m_programWrite = false;
    }
    const std::optional<PriceLineFault> f = CheckPriceLines(lines, LineLimit());
    if (!f)
        return std::nullopt;
    // The check counts in list positions, so its row is translated back: in that example, position
    // 1 is grid row 2. A negative row is passed on as -1.
    return EntryFault{f->row >= 0 ? rows.at(f->row) : -1, f->field, f->text};
}

void TPriceChangeEntry::ShowFault(const EntryFault &fault)
{
    ShowWarning(fault.text);
    // A fault in the drug name goes to that cell, and any other line fault to the new retail
    // price. Faults with row -1 leave the selection alone.
    if (fault.row >= 0)
        selectCell(fault.row, fault.field == QLatin1String("YPMC00") ? fault.field : QStringLiteral("XLSDJ0"));
}

// Stores the sheet in one transaction and then shows it as saved. The ceilings are read again
// because typedLines does not carry ZFZGDJ over from the grid.
bool TPriceChangeEntry::SaveDocument()
{
    QList<PriceChangeLine> lines = typedLines();
    ReadCeilings(lines, His());
    const bool adding = EditMode == Adding;
    QString number;
    try {
        DbTransaction t;
        // A stored sheet whose lines have all been removed is deleted instead of being kept as an
        // empty head. The number is cleared only after the commit, which still needs it.
        if (!adding && lines.isEmpty()) {
            DeletePriceChange(CurrentPriceChangeNo, StoreDeptId, His());
            CommitDocument(t, CurrentPriceChangeNo);
            CurrentPriceChangeNo.clear();
            UMEdtTJDH->clear();
            LoadPriceChangeLines(QString());
            SetEditMode(Browsing);
            return true;
        }
        PriceChangeHead head;
        // An empty number stands for a new sheet. SavePriceChange returns the number in both
        // cases, and the commit and display use that returned one.
        head.YPTJPC = adding ? QString() : CurrentPriceChangeNo;
        head.YKBMBH = StoreDeptId;
        head.CZYBH0 = SessionEmployeeId;
        head.BZ0000 = EdtBZ->text();
        head.ZTYFJG =
            CheckBZTZYFJG->isVisible() && CheckBZTZYFJG->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
        if (CheckYYTJ->isChecked())
            head.YYTJRQ = DateYYTJ->date().toString(QStringLiteral("yyyyMMdd"));
        // A time or date that is not ticked stays empty in the head, which is how
        // LoadPriceChangeHead later recognises a sheet without a schedule.
        if (Scheduled ? CheckYYTJSJ->isChecked() : CheckYYTJ->isChecked())
            head.YYTJSJ = TimeYYTJ->time().toString(QStringLiteral("HH:mm:ss"));
        if (Scheduled) {
            head.chosenLines = true;
            const int mode = RadioGroupTJFS->checkedId();
            // On the scheduled screen the radio buttons replace the value taken from the check box
            // above: button 1 gives T, button 2 gives Y, and button 0 or no choice gives N.
            head.ZTYFJG = mode == 1 ? QStringLiteral("T") : mode == 2 ? QStringLiteral("Y") : QStringLiteral("N");
        }
        number = SavePriceChange(head, lines, His());
        CommitDocument(t, number);
    } catch (const DbError &e) {
        // The number is still empty if SavePriceChange itself threw, and filled if the failure
        // came at the commit. The callback holds its own copy, so it can show the sheet as saved
        // with that number.
        SaveFailed(e, QStringLiteral("保存出错,可能是输入药品重复."), number, [this, number] { showSaved(number); });
        return false;
    }
    showSaved(number);
    return true;
}

void TPriceChangeEntry::showSaved(const QString &number)
{
    CurrentPriceChangeNo = number;
    UMEdtTJDH->setText(number);
    ShowSavedText(QStringLiteral("保存成功!"));
    LoadDocument(CurrentPriceChangeNo);
}

bool TPriceChangeEntry::CanDeleteDocument()
{
    return QueryTJMX->Active() && !QueryTJMX->IsEmpty() && !CurrentPriceChangeNo.isEmpty();
}

QString TPriceChangeEntry::DeleteQuestion() const
{
    if (Scheduled)
        return QStringLiteral("真的要删除吗?");
    return QStringLiteral("真的要整张调教单删除吗?");
}

DocumentRows TPriceChangeEntry::SavedRows() const
{
    return {{QStringLiteral("YK_YPTJ00"), QStringLiteral("YK_YPTJMX")}, QStringLiteral("YPTJPC")};
}

void TPriceChangeEntry::RemoveDocument()
{
    // The clean-up is shared: it runs after a successful delete and is also handed to
    // DeleteFailed. It clears the number, so on the normal path it must come after the commit.
    const auto gone = [this] {
        UMEdtTJDH->clear();
        EdtBZ->clear();
        CurrentPriceChangeNo.clear();
        LoadPriceChangeLines(QString());
        ECmbYF->clear();
        ECmbYF->Values().clear();
        QueryTJMX_YF->Close();
        if (Scheduled)
            LoadSchedule();
    };
    try {
        DbTransaction t;
        DeletePriceChange(CurrentPriceChangeNo, StoreDeptId, His());
        CommitDocument(t, CurrentPriceChangeNo);
    } catch (const DbError &e) {
        DeleteFailed(e, CurrentPriceChangeNo, gone);
        return;
    }
    gone();
}

// Works in two ways. While a sheet is being edited the ticked rows are only taken out of the grid,
// and the database follows on saving. In browsing mode they are deleted from the stored sheet at
// once and the grid is loaded again.
void TPriceChangeEntry::TBtnDeleteMXClick()
{
    if (!QueryTJMX->Active() || QueryTJMX->IsEmpty())
        return;
    if (!AskYesNo(QStringLiteral("真的要删除选中的记录吗?"), QStringLiteral("询问")))
        return;
    QList<int> drugs;
    // Runs from the last row to the first, because deleting a row moves the later ones up. Going
    // forwards, removing row 2 would put row 3 in its place and the loop would step over it.
    for (int r = QueryTJMX->RecordCount() - 1; r >= 0; --r) {
        if (QueryTJMX->Value(r, QStringLiteral("CHECK0")).toString() != QLatin1String("1"))
            continue;
        if (!IsBlankValue(QueryTJMX->Value(r, QStringLiteral("YPNM00"))))
            drugs << QueryTJMX->Value(r, QStringLiteral("YPNM00")).toInt();
        if (EditMode != Browsing)
            QueryTJMX->DeleteRow(r);
    }
    if (EditMode != Browsing || CurrentPriceChangeNo.isEmpty())
        return;
    DbTransaction t;
    DeletePriceChangeDrugs(CurrentPriceChangeNo, drugs, His());
    t.commit();
    LoadPriceChangeLines(UMEdtTJDH->text().trimmed());
    LoadAffectedPharmacies();
}

// Generates a new sheet from the scope chosen in the dialog and opens it for editing. The sheet is
// committed before editing starts, so cancelling afterwards returns to the stored sheet and does
// not remove it.
void TPriceChangeEntry::TBtnPickupClick()
{
    if (EditMode != Browsing && QueryTJMX->Active() && !QueryTJMX->IsEmpty() &&
        !AskYesNo(QStringLiteral("确定要生成一个新的调价单吗?"), QStringLiteral("询问")))
        return;
    PriceChangeScope scope;
    {
        TfrmYK_TJBSC dialog(this);
        if (ShowModal(&dialog) != QDialog::Accepted)
            return;
        scope.drugClass = dialog.ClassCode();
        scope.pharmacology = dialog.PharmacologyCode();
        scope.dosageForm = dialog.FormCode();
    }
    QString number;
    try {
        DbTransaction t;
        number =
            GeneratePriceChange(StoreDeptId, SessionEmployeeId, scope, ParamYK_SFXSPFJ == QLatin1String("Y"), His());
        t.commit();
    } catch (const DbError &e) {
        ShowSaveFailure(QStringLiteral("系统出错,请稍候再试.*"), e);
        return;
    }
    // Reached only after the commit, so a failed generation leaves the sheet on the screen
    // untouched. The number must be set before the pharmacies are loaded and before
    // CanEditDocument, which refuses an empty one.
    CurrentPriceChangeNo = number;
    UMEdtTJDH->setText(number);
    LoadPriceChangeHead(number);
    LoadPriceChangeLines(number);
    LoadAffectedPharmacies();
    SetEditMode(Browsing);
    if (CanEditDocument())
        SetEditMode(Editing);
}

void TPriceChangeEntry::tickAll(const QString &value)
{
    // The current row is remembered and restored, so ticking all lines does not move the user's
    // place in the grid.
    const int current = QueryTJMX->RecNo();
    m_programWrite = true;
    for (int r = 0; r < QueryTJMX->RecordCount(); ++r)
        QueryTJMX->SetValue(r, QStringLiteral("CHECK0"), value);
    m_programWrite = false;
    QueryTJMX->SetRecNo(current);
}

void TPriceChangeEntry::BtnSelectAllClick()
{
    tickAll(QStringLiteral("1"));
}

void TPriceChangeEntry::BtnClearAllClick()
{
    tickAll(QStringLiteral("0"));
}

// ---------------------------------------------------------------------------
// Confirmation and the schedule's audit

void TPriceChangeEntry::TBtnConfirmClick()
{
    if (CurrentPriceChangeNo.isEmpty())
        return;
    // The caption at the time of the click selects the action: the plain confirmation, the audit,
    // or cancelling the audit.
    const QString caption = TBtnConfirm->text();
    if (caption == Confirm) {
        try {
            DbTransaction t;
            ConfirmPriceChange(CurrentPriceChangeNo, SessionEmployeeId, StoreDeptId, His());
            t.commit();
        } catch (const DbError &e) {
            ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
            return;
        }
        // The confirmation is already committed here, so declining to print changes nothing about
        // it. The window closes either way.
        ShowInfo(QStringLiteral("调价确认成功!"));
        if (AskYesNo(QStringLiteral("是否打印调价单?"), QStringLiteral("询问")))
            PrintPriceChange(CurrentPriceChangeNo, QString::number(StoreDeptId), SessionDeptName, false);
        close();
        return;
    }
    const bool audit = caption == Audit;
    try {
        DbTransaction t;
        SetPriceChangeAudit(CurrentPriceChangeNo, audit, SessionEmployeeId, His());
        t.commit();
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
        return;
    }
    // Flag and caption change together and only after the commit, giving the same state
    // ShowConfirmMode would set from a reread head. On an error both keep their old values and the
    // click can be repeated.
    m_headYYSHBZ = audit ? QStringLiteral("Y") : QStringLiteral("N");
    ShowInfo(audit ? QStringLiteral("单据审核成功!") : QStringLiteral("单据取消审核成功!"));
    TBtnConfirm->setText(audit ? CancelAudit : Audit);
}

void TPriceChangeEntry::BtnMBJCLClick()
{
    const QString text = edMBJCL->text().trimmed();
    if (text.isEmpty() || !QueryTJMX->Active() || QueryTJMX->IsEmpty())
        return;
    const double p = text.toDouble() / 100;
    const bool discount = ParamYK_YF_LSJSFDLGL == QLatin1String("Y") && ParamYK_RKLSJSF == QLatin1String("2");
    const double k = QueryTJMX->FieldValue(QStringLiteral("KL0000")).toDouble();
    m_programWrite = true;
    for (int r = 0; r < QueryTJMX->RecordCount(); ++r) {
        if (QueryTJMX->Value(r, QStringLiteral("CHECK0")).toString() != QLatin1String("1"))
            continue;
        // The new price is always worked out from the old retail price, so pressing the button
        // again with another percentage does not add up. Lines that are not ticked keep their new
        // price.
        const double old = QueryTJMX->Value(r, QStringLiteral("YLSDJ0")).toDouble();
        // The result is rounded to four decimals. With an old price of 10 and 20 typed, p is 0.2
        // and the plain rule gives 12. Under the discount rule with k at 0.9 it is 10 * 0.9 * 1.3
        // = 11.7; with k at 1 both rules agree.
        QueryTJMX->SetValue(r, QStringLiteral("XLSDJ0"),
                            PriceChangeRound(discount ? old * k * (p + 2 - k) : old * (1 + p), 4, 0.0000449));
    }
    m_programWrite = false;
}
