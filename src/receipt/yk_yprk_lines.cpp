// The receipt entry screen: the lines grid and how a line is filled and kept
// consistent while it is typed (movement keys, look-ups over the grid, the
// unit switch, amounts and prices, calculated columns, expiry completion and
// the batch stock panel).
#include "receipt/yk_yprk.h"

#include "foundation/decimaltext.h"
#include "foundation/expandcombobox.h"
#include "foundation/frmdisplayinputbde.h"
#include "foundation/gridroutines.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupvalue.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/receiptamounts.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "receipt/receiptnote.h"
#include "receipt/unattacheddrugs.h"

#include <QCheckBox>
#include <QDate>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <stdexcept>

namespace {

// A field of the current line as a number; an empty or unreadable value counts as 0.
double currentNumber(const YkQuery *q, const char *field)
{
    return q->FieldValue(QLatin1String(field)).toString().trimmed().toDouble();
}

// The current line's values for the amount rules.
ReceiptLineValues currentLine(const YkQuery *q, double markupFactor, const QString &supplierFlag)
{
    // The price, rate and amount fields come from the current row, while the markup factor and
    // supplier flag belong to the form and are passed in. The setters for typed values take this
    // snapshot and then overwrite the one member being typed, so the rules see the new value
    // beside the old others.
    ReceiptLineValues l;
    l.quantity = currentNumber(q, "RKSL00");
    l.invoicePrice = currentNumber(q, "FPGJDJ");
    l.rate = currentNumber(q, "KL0000");
    l.retailPrice = currentNumber(q, "LSDJ00");
    l.wholesalePrice = currentNumber(q, "PFDJ00");
    l.markupRate = currentNumber(q, "YPJCL0");
    l.purchaseAmount = currentNumber(q, "GJJE00");
    l.markupFactor = markupFactor;
    l.supplierFlag = supplierFlag;
    return l;
}

// One entry of the column table below. A hidden column is still created, so it takes up an index;
// the read-only state is only the starting one and can be changed later through setColumnReadOnly.
struct LineColumn {
    const char *field;
    QString title;
    bool hidden;
    bool readOnly;
    int width;
};

// The grid's columns in their order; the movement keys count on these indexes.
const LineColumn LineColumns[] = {
    {"FPH000", QStringLiteral("发票号"), false, false, 90},
    {"FPDM00", QStringLiteral("发票代码"), true, false, 90},
    {"FPZLMC", QStringLiteral("发票种类"), true, false, 90},
    {"FPRQ00", QStringLiteral("发票日期"), true, false, 84},
    {"YPBM00", QStringLiteral("药品编码"), true, true, 70},
    {"YPMC00", QStringLiteral("药品名称"), false, false, 160},
    {"YPGG00", QStringLiteral("规格"), false, true, 100},
    {"RKDW00", QStringLiteral("单位"), false, true, 44},
    {"RKSL00", QStringLiteral("数量"), false, false, 64},
    {"KL0000", QStringLiteral("扣率"), false, false, 50},
    {"FPGJDJ", QStringLiteral("购进价|单价"), false, true, 64},
    {"GJJE00", QStringLiteral("购进价|金额"), false, true, 76},
    {"YPJCL0", QStringLiteral("加成率"), true, false, 56},
    {"PFDJ00", QStringLiteral("批发价|单价"), false, false, 64},
    {"C_PFJE", QStringLiteral("批发价|金额"), false, true, 76},
    {"LSDJ00", QStringLiteral("零售价|单价"), false, true, 64},
    {"LSJE00", QStringLiteral("零售价|金额"), false, true, 76},
    {"JXCJ00", QStringLiteral("进销差价"), false, true, 76},
    {"ZKJE00", QStringLiteral("折扣金额"), true, false, 70},
    {"SCPH00", QStringLiteral("批号"), false, false, 90},
    {"YPSXRQ", QStringLiteral("有效期"), false, false, 84},
    {"JHRQ00", QStringLiteral("进货日期"), false, false, 84},
    {"SCRQ00", QStringLiteral("生产日期"), false, false, 84},
    {"PZWH00", QStringLiteral("批准文号"), false, false, 140},
    {"SCCJZW", QStringLiteral("厂家"), false, false, 160},
    {"CDMC00", QStringLiteral("产地"), false, false, 60},
    {"SFZBYP", QStringLiteral("招标药"), false, false, 56},
    {"ZBXH00", QStringLiteral("中标序号"), false, false, 70},
    {"ZBQNM0", QStringLiteral("中标期"), false, false, 110},
    {"CFWZMC", QStringLiteral("存放位置"), false, true, 90},
    {"YPZCZ0", QStringLiteral("进口药品注册证号"), false, false, 130},
    {"BZ0000", QStringLiteral("备注"), false, false, 110},
    {"SFYHGZ", QStringLiteral("有无合格证"), false, false, 76},
    {"WGQK00", QStringLiteral("外观"), false, false, 50},
    {"YPMLBZ", QStringLiteral("药品目录备注"), false, false, 110},
};

// The catalogue's unit of each step of the F5 cycle, with the prices per that unit.
const char *const UnitCycleSql[4] = {
    "SELECT ZYFYDW AS RKDW00,Z2J000 AS ZHL000,round(LSJ000/K2J000*Z2J000,4) AS LSDJ00,"
    "round(GJJ000/K2J000*Z2J000,4) AS GJDJ00,round(PFJ000/K2J000*Z2J000,4) AS PFDJ00 FROM BM_YD0000 WHERE YPNM00=?",
    "SELECT KCDW00 AS RKDW00,K2J000 AS ZHL000,LSJ000 AS LSDJ00,GJJ000 AS GJDJ00,PFJ000 AS PFDJ00"
    " FROM BM_YD0000 WHERE YPNM00=?",
    "SELECT JLDW00 AS RKDW00,1 AS ZHL000,round(LSJ000/K2J000,4) AS LSDJ00,"
    "round(GJJ000/K2J000,4) AS GJDJ00,round(PFJ000/K2J000,4) AS PFDJ00 FROM BM_YD0000 WHERE YPNM00=?",
    "SELECT MZFYDW AS RKDW00,M2J000 AS ZHL000,round(LSJ000/K2J000*M2J000,4) AS LSDJ00,"
    "round(GJJ000/K2J000*M2J000,4) AS GJDJ00,round(PFJ000/K2J000*M2J000,4) AS PFDJ00 FROM BM_YD0000 WHERE YPNM00=?",
};

// ShowBatchStock works out its first row as page * 5 - 4, so the 4 written there is this number
// less one and both must change together.
const int StockRowsPerPage = 5;

// The edit loses the focus to its own pop-up list while the user chooses: that is no leaving.
bool choosing(TInputEditBDE *edit)
{
    // The exit handlers ask this first and return at once while it holds; otherwise they would
    // take over an unfinished choice and hide the edit under its own list.
    return edit->popup() && edit->popup()->isVisible();
}

} // namespace

// ---------------------------------------------------------------------------
// The grid

void TfrmYK_YPRK::buildLines()
{
    // These three amounts are worked out from the row's quantity and prices in
    // QueryYPRKMXCalcFields. The grid columns of the same names show them, and their footers sum
    // them.
    QueryYPRKMX->AddCalcField(QStringLiteral("C_PFJE"), FieldKind::Float);
    QueryYPRKMX->AddCalcField(QStringLiteral("LSJE00"), FieldKind::Float);
    QueryYPRKMX->AddCalcField(QStringLiteral("JXCJ00"), FieldKind::Float);
    QueryYPRKMX->OnCalcFields = [this](YkQuery &, int row) { QueryYPRKMXCalcFields(row); };
    QueryYPRKMX->SetFieldGetText(QStringLiteral("YPSXRQ"),
                                 [this](const QVariant &v) { return QueryYPRKMXYPSXRQGetText(v.toString()); });
    // The signal is also raised by writes of the program itself; fieldTyped tells the two apart by
    // m_programWrite, which setLine raises around its write.
    connect(QueryYPRKMX, &YkQuery::fieldChanged, this, [this](int row, int field) { fieldTyped(row, field); });
    connect(QueryYPRKMX, &YkQuery::currentChanged, this, [this] { QueryYPRKMXAfterScroll(); });
    // This slot hears of a new row but cannot refuse it, so it only warns. The refusal at the line
    // limit is in walk.newLine.
    connect(QueryYPRKMX, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] { QueryYPRKMXBeforeInsert(); });

    DBGridEh1 = new YkGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(QueryYPRKMX);
    // Hidden columns are added too and merely made invisible, so the index of a column at this
    // point equals its place in LineColumns.
    for (const LineColumn &c : LineColumns) {
        const int i = DBGridEh1->addColumn(QLatin1String(c.field), c.title, c.width);
        DBGridEh1->column(i).ReadOnly = c.readOnly;
        DBGridEh1->setColumnVisible(i, !c.hidden);
    }
    DBGridEh1->setFooterRowCount(1);
    DBGridEh1->column(column(QStringLiteral("YPMC00"))).Footers[0] = {
        YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}};
    DBGridEh1->column(column(QStringLiteral("YPGG00"))).Footers[0].kind = YkGridFooter::Count;
    for (const char *f : {"GJJE00", "C_PFJE", "LSJE00", "JXCJ00"})
        DBGridEh1->column(column(QLatin1String(f))).Footers[0].kind = YkGridFooter::Sum;
    DBGridEh1->column(column(QStringLiteral("RKSL00"))).DisplayFormat = QStringLiteral("#######.###");
    for (const char *f : {"GJJE00", "LSJE00", "JXCJ00", "ZKJE00"})
        DBGridEh1->column(column(QLatin1String(f))).DisplayFormat = QStringLiteral("0.00");
    // The mask shows dots between year, month and day, while the code that reads these fields
    // expects bare digits, such as 20240531.
    const QString dateMask = QStringLiteral("0000.00.00;_");
    for (const char *f : {"FPRQ00", "YPSXRQ", "JHRQ00", "SCRQ00"})
        DBGridEh1->column(column(QLatin1String(f))).EditMask = dateMask;
    YkGridColumn &tender = DBGridEh1->column(column(QStringLiteral("SFZBYP")));
    tender.Checkboxes = true;
    tender.KeyList = {QStringLiteral("Y"), QStringLiteral("N")};
    YkGridColumn &certificate = DBGridEh1->column(column(QStringLiteral("SFYHGZ")));
    // Texts and stored keys are paired by position: 有 is kept as 0 and 无 as 1, so a new entry has
    // to go into both lists at the same place. The appearance column below works the same way,
    // with 完整 as 0.
    certificate.PickList = {QStringLiteral("有"), QStringLiteral("无")};
    certificate.KeyList = {QStringLiteral("0"), QStringLiteral("1")};
    YkGridColumn &looks = DBGridEh1->column(column(QStringLiteral("WGQK00")));
    looks.PickList = {QStringLiteral("完整"), QStringLiteral("破损")};
    looks.KeyList = {QStringLiteral("0"), QStringLiteral("1")};
    DBGridEh1->columnsChanged();

    walkLines();
    // In both key handlers a result of true means the key has been dealt with and must not reach
    // the cell.
    DBGridEh1->OnKeyPress = [this](QKeyEvent *e) { return DBGridEh1KeyPress(e->text().at(0)); };
    DBGridEh1->OnKeyUp = [this](QKeyEvent *e) { return DBGridEh1KeyUp(e->key(), e->modifiers()); };
    DBGridEh1->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) {
        QColor c = p.background;
        GridRowColor(&grid, row, c);
        p.background = c;
    };
    connect(DBGridEh1, &YkGrid::colExit, this, [this](int c) { DBGridEh1ColExit(c); });
}

void TfrmYK_YPRK::buildStockPanel()
{
    // The panel floats over the form instead of sitting in a layout, so ChkShowYKKCClick places it
    // by hand each time it is opened, using the size fixed here.
    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Raised);
    Panel5 = panel;
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setAutoFillBackground(true);
    Panel5->resize(460, 170);
    auto *box = new QVBoxLayout(Panel5);
    box->setContentsMargins(6, 4, 6, 4);
    auto *top = new QHBoxLayout;
    LabelStockTitle = new QLabel(Panel5);
    LabelStockTitle->setObjectName(QStringLiteral("LabelStockTitle"));
    ImgNext = new QToolButton(Panel5);
    ImgNext->setObjectName(QStringLiteral("ImgNext"));
    ImgNext->setText(QStringLiteral("▼"));
    ImgClose = new QToolButton(Panel5);
    ImgClose->setObjectName(QStringLiteral("ImgClose"));
    ImgClose->setText(QStringLiteral("×"));
    top->addWidget(LabelStockTitle, 1);
    top->addWidget(ImgNext);
    top->addWidget(ImgClose);
    box->addLayout(top);
    LabelStockRows = new QLabel(Panel5);
    LabelStockRows->setObjectName(QStringLiteral("LabelStockRows"));
    LabelStockRows->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The stock rows are columns made by padding text, which line up only in a font of fixed
    // width; the style hint asks for another such font where this one is not installed.
    QFont mono(QStringLiteral("WenQuanYi Micro Hei Mono"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(13);
    LabelStockRows->setFont(mono);
    box->addWidget(LabelStockRows, 1);
    Panel5->setVisible(false);
    connect(ImgNext, &QToolButton::clicked, this, [this] { ImgNextClick(); });
    connect(ImgClose, &QToolButton::clicked, this, [this] { ImgCloseClick(); });
}

int TfrmYK_YPRK::column(const QString &field) const
{
    // The search goes by field name, so the answer stays right after MoveGridColumn has changed
    // the order. Ask again after a move instead of keeping an index.
    return FindColumnIndex(DBGridEh1, field);
}

void TfrmYK_YPRK::setColumnReadOnly(const QString &field, bool readOnly)
{
    const int c = column(field);
    if (c < 0)
        return;
    DBGridEh1->column(c).ReadOnly = readOnly;
    DBGridEh1->columnsChanged();
}

void TfrmYK_YPRK::setColumnShown(const QString &field, bool shown)
{
    DBGridEh1->setColumnVisible(column(field), shown);
}

void TfrmYK_YPRK::applyPriceRelease(bool released)
{
    // The retail and purchase prices are opened and closed together. The wholesale price starts
    // out open in the column table and is not touched here.
    setColumnReadOnly(QStringLiteral("LSDJ00"), !released);
    setColumnReadOnly(QStringLiteral("FPGJDJ"), !released);
}

void TfrmYK_YPRK::MoveGridColumn(int from, int to)
{
    DBGridEh1->moveColumn(from, to);
}

void TfrmYK_YPRK::selectCell(int row, const QString &field)
{
    // A negative row means staying on the current line and changing only the column, which is how
    // the look-ups return to the grid.
    if (row >= 0)
        QueryYPRKMX->SetRecNo(row);
    DBGridEh1->setSelectedIndex(column(field));
}

void TfrmYK_YPRK::setLine(const QString &field, const QVariant &value)
{
    // Writes always go to the current line, so a caller that wants another row has to move there
    // first. With no current line, or a field the query does not have, nothing happens.
    const int row = QueryYPRKMX->RecNo();
    const int f = QueryYPRKMX->FieldIndex(field);
    if (row < 0 || f < 0)
        return;
    QVariant v = value;
    const FieldKind kind = QueryYPRKMX->Field(f).kind;
    // Text for a number field is converted before it is stored: blank text becomes null and not 0,
    // and " 12.5 " becomes 12.5.
    if (IsNumberKind(kind) && v.typeId() == QMetaType::QString) {
        double d = 0;
        const QString text = v.toString().trimmed();
        if (!text.isEmpty() && !ParseDecimal(text, d)) {
            // What is no number stays out of the line, as the field itself would refuse it.
            ShowError(NotAFloatMessage(v.toString()));
            return;
        }
        v = text.isEmpty() ? QVariant() : QVariant(d);
    }
    // A fraction given to an integer field is rounded to the nearest whole number, halves away
    // from zero: 2.5 is stored as 3 and -2.5 as -3.
    if (IsNumberKind(kind) && v.isValid() && kind != FieldKind::Float && kind != FieldKind::Currency &&
        v.typeId() == QMetaType::Double)
        v = qint64(std::llround(v.toDouble()));
    // The flag makes fieldTyped ignore this write; without it a computed price would count as
    // typed and start its own recalculation. The former state is put back, not simply false, so a
    // call made while the flag is already up does not lower it too early.
    const bool was = m_programWrite;
    m_programWrite = true;
    QueryYPRKMX->SetValue(row, f, v);
    m_programWrite = was;
}

double TfrmYK_YPRK::lineNumber(const QString &field) const
{
    return QueryYPRKMX->FieldValue(field).toString().trimmed().toDouble();
}

// ---------------------------------------------------------------------------
// Keys

// Enter walks the line's cells that are shown and typed in, in grid order; the line
// ends at the column the parameters name, or at its last.
void TfrmYK_YPRK::walkLines()
{
    // The walk is described by four callbacks that WalkLines uses: an exception to the next cell,
    // a step on reaching a cell, the column to stop before, and what to do at the end of a line.
    // An empty string from the first or third means no exception and no named end.
    LineWalk walk;
    walk.next = [this](const QString &field) {
        return IsSite(Site::S4) && field == QLatin1String("RKSL00") ? QStringLiteral("SCPH00") : QString();
    };
    // The manufacturer, moved before the retail price, opens when Enter reaches it.
    walk.reached = [this](const QString &field) {
        // This applies only to the layout Y. The column is both unlocked and shown, because the
        // walk stops only at cells that are visible and open to typing.
        if (ParamYK_CJWZTZ != QLatin1String("Y") || field != QLatin1String("SCCJZW"))
            return;
        const int maker = column(field);
        DBGridEh1->column(maker).ReadOnly = false;
        DBGridEh1->setColumnVisible(maker, true);
    };
    walk.endsBefore = [this] {
        const QString layout = ParamYK_CJWZTZ;
        if (layout != QLatin1String("Y") && layout != QLatin1String("N"))
            return QString();
        // Counted from 0 in the order of LineColumns, 27 is ZBXH00 and 28 is ZBQNM0. Inserting or
        // removing a column before them shifts where Enter ends the line, so these numbers have to
        // be adjusted with the table.
        const int byDefault = layout == QLatin1String("Y") ? 28 : 27;
        // Any value of ParamYK_RKSRLQYHWZ other than N is read as a column index itself. Text that
        // is no number gives 0, which the range check on the next line turns into no named end.
        const int end = ParamYK_RKSRLQYHWZ == QLatin1String("N") ? byDefault : ParamYK_RKSRLQYHWZ.toInt();
        return end > 0 && end < DBGridEh1->columnCount() ? DBGridEh1->column(end).FieldName : QString();
    };
    walk.newLine = [this] {
        // The test runs before the line is added: with a limit of 20 and 20 lines present, Enter
        // warns, goes back to the drug name of the first line and adds nothing. With 19 lines the
        // twentieth is still added.
        if (lineLimitOn() && QueryYPRKMX->RecordCount() >= ParamYK_RCKTJDDYHS) {
            ShowWarning(QStringLiteral("一张单据最多允许输入") + QString::number(ParamYK_RCKTJDDYHS) +
                        QStringLiteral("条药品!"));
            selectCell(0, QStringLiteral("YPMC00"));
            return false;
        }
        appendLineAfterEnter();
        return true;
    };
    WalkLines(DBGridEh1, walk);
}

void TfrmYK_YPRK::appendLineAfterEnter()
{
    static const char *const carried[] = {"FPH000", "FPRQ00", "JHRQ00", "FPDM00", "FPZLMC"};
    QVariantList values;
    // The values are read before the new row is appended, because afterwards the current line is
    // the new one and setLine writes there. The count of 5 in the loop below must match the list
    // of carried fields.
    for (const char *f : carried)
        values << QueryYPRKMX->FieldValue(QLatin1String(f));
    QueryYPRKMX->AppendRow();
    for (int i = 0; i < 5; ++i)
        setLine(QLatin1String(carried[i]), values.at(i));
}

bool TfrmYK_YPRK::DBGridEh1KeyPress(QChar key)
{
    // Keys are left to the grid outside modes 1 and 2, which are the editing modes, and when there
    // is no line to work on.
    if ((EditMode != 1 && EditMode != 2) || !QueryYPRKMX->Active() || QueryYPRKMX->RecNo() < 0)
        return false;
    if (IsSite(Site::S2) && m_supplierFlag.isEmpty()) {
        ShowInfo(QStringLiteral("请先输入供货单位！"));
        return false;
    }
    const int col = DBGridEh1->SelectedIndex();
    const QString field = DBGridEh1->column(col).FieldName;
    // Letters are limited to the ASCII range because isLetter is also true for Chinese characters;
    // those go on to the cell as ordinary text and open no look-up.
    const bool startsLookup = key == QLatin1Char(' ') || key.isDigit() || (key.unicode() < 128 && key.isLetter()) ||
                              key == QLatin1Char('+') || key == QLatin1Char('-');
    if (startsLookup) {
        const QString text(key);
        if (field == QLatin1String("FPZLMC")) {
            StartInvoiceKindLookup(text);
            return true;
        }
        if (field == QLatin1String("FPRQ00") && IsSite(Site::S13) &&
            (key == QLatin1Char('+') || key == QLatin1Char('-'))) {
            // The typed date is posted first; the neighbouring day comes with the key's release.
            selectCell(-1, QStringLiteral("YPMC00"));
            // Going to the drug name and back makes the grid leave the cell, which puts the typed
            // date into the field so that the next line can read it.
            DBGridEh1->setSelectedIndex(col);
            const QString date = QueryYPRKMX->FieldValue(QStringLiteral("FPRQ00")).toString().trimmed();
            // Only a complete, valid date is stepped. For example, 20240301 with the minus key
            // leaves 20240229 waiting in m_pendingInvoiceDate, and DBGridEh1KeyUp writes it. The
            // key is swallowed in either case, so the sign does not land in the date.
            if (!date.isEmpty() && IsValidDateStr(date)) {
                const QDate d = QDate::fromString(date, QStringLiteral("yyyyMMdd"));
                m_pendingInvoiceDate = DateToYMD(d.addDays(key == QLatin1Char('+') ? 1 : -1));
            }
            return true;
        }
        if (field == QLatin1String("YPMC00")) {
            // The trade-name column's title follows the parameter.
            IEdtYPMC->QueryOption().FieldList[LookupFieldIndex(IEdtYPMC, QStringLiteral("SPM000")) + 1] =
                ParamYK_SFYTYMLT == QLatin1String("Y") ? QStringLiteral("通用名") : QStringLiteral("商品名");
            // For the temporary store value the list covers the user's stores together; otherwise
            // it is limited to the store of the note.
            if (storeValue() == TemporaryStoreValue && !m_userStores.isEmpty()) {
                // The store numbers are integers read from the database, not typed text.
                IEdtYPMC->QueryOption().FilterStr = QStringLiteral("YKBMBH in (") + m_userStores + QStringLiteral(")");
                // This filter has no placeholder, so a store number left over from an earlier
                // look-up would be one parameter too many.
                IEdtYPMC->QueryOption().FilterParams.clear();
            } else {
                IEdtYPMC->QueryOption().FilterStr = QStringLiteral("YKBMBH=?");
                IEdtYPMC->QueryOption().FilterParams = {noteStore()};
            }
            // An earlier pick must not come back when this look-up is given up.
            IEdtYPMC->SelectedValues.clear();
            // The old name is blanked as soon as the look-up opens. FillLineFromDrug writes a name
            // only after a pick, so giving up leaves the cell blank while the line's other fields
            // keep their values.
            setLine(QStringLiteral("YPMC00"), QStringLiteral(" "));
            StartLookup(IEdtYPMC, DBGridEh1, text);
            return true;
        }
        // Only the two layouts of the manufacturer column look it up.
        const bool makerColumn = field == QLatin1String("SCCJZW") &&
                                 (ParamYK_CJWZTZ == QLatin1String("Y") || ParamYK_CJWZTZ == QLatin1String("N"));
        if (makerColumn) {
            StartMakerLookup(text);
            return true;
        }
        if (field == QLatin1String("CDMC00")) {
            StartOriginLookup(text);
            return true;
        }
    }
    static const QStringList numberFields = {QStringLiteral("RKSL00"), QStringLiteral("KL0000"),
                                             QStringLiteral("FPGJDJ"), QStringLiteral("PFDJ00"),
                                             QStringLiteral("LSDJ00")};
    // The number fields also pass through the look-up block above, since digits and letters count
    // as starting keys there, but none of its branches names them, so they arrive here with the
    // key still open.
    if (numberFields.contains(field)) {
        // A number with an exponent would otherwise be readable: 1e3 is 1000 to the conversion
        // from text.
        if (key == QLatin1Char('e') || key == QLatin1Char('E'))
            return true;
        // Only an offsetting note takes negative quantities and prices.
        if (key == QLatin1Char('-') && m_typeInForce != OffsetReceiptType)
            return true;
    }
    return false;
}

bool TfrmYK_YPRK::DBGridEh1KeyUp(int key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_F5 && IsSite(Site::S15) && (EditMode == 1 || EditMode == 2) && QueryYPRKMX->RecNo() >= 0) {
        // Stepping out of the quantity cell and back makes the grid post a quantity still being
        // typed before the unit and prices change under it.
        if (DBGridEh1->SelectedIndex() == column(QStringLiteral("RKSL00"))) {
            DBGridEh1->setSelectedIndex(column(QStringLiteral("KL0000")));
            DBGridEh1->setSelectedIndex(column(QStringLiteral("RKSL00")));
        }
        if (!QueryYPRKMX->FieldValue(QStringLiteral("YPNM00")).toString().trimmed().isEmpty())
            switchUnit();
    }
    // The date prepared by the plus or minus key is written here and cleared at once, so one key
    // press moves the date by one day only.
    if (!m_pendingInvoiceDate.isEmpty()) {
        setLine(QStringLiteral("FPRQ00"), m_pendingInvoiceDate);
        m_pendingInvoiceDate.clear();
    }
    return false;
}

bool TfrmYK_YPRK::switchUnit()
{
    // The place in the cycle is kept for the form and not for each line, so a press of F5 carries
    // on from wherever the last one stopped, even if that was on another line.
    const QVariant drug = QueryYPRKMX->FieldValue(QStringLiteral("YPNM00"));
    const QString unit = QueryYPRKMX->FieldValue(QStringLiteral("RKDW00")).toString().trimmed();
    try {
        for (int tries = 0; tries < 4; ++tries) {
            const int position = m_unitCycle;
            // The place moves on before the query, so a unit that is skipped is not tried first
            // the next time. If the line is in KCDW00 and the cycle stands at 1, step 1 gives the
            // same unit and is passed over, step 2 sets JLDW00 when that differs, and the cycle is
            // left at 3. After four steps without a different unit the line stays as it was.
            m_unitCycle = (m_unitCycle + 1) % 4;
            QSqlQuery q = His().exec(QLatin1String(UnitCycleSql[position]), {drug});
            if (!q.next() || q.value(0).toString().trimmed() == unit)
                continue;
            // The results are read by position, so the four statements must keep the same column
            // order: unit, factor, retail, purchase, wholesale. With LSJ000 of 5, K2J000 of 10 and
            // Z2J000 of 2, the first statement gives a retail price of 5 / 10 * 2 = 1. As program
            // writes, these start none of the typed-price calculations.
            setLine(QStringLiteral("RKDW00"), q.value(0).toString().trimmed());
            setLine(QStringLiteral("ZHL000"), q.value(1).toDouble());
            setLine(QStringLiteral("FPGJDJ"), q.value(3).toDouble());
            setLine(QStringLiteral("LSDJ00"), q.value(2).toDouble());
            setLine(QStringLiteral("PFDJ00"), q.value(4).toDouble());
            return true;
        }
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
    }
    return false;
}

void TfrmYK_YPRK::DBGridEh1ColExit(int col)
{
    if ((EditMode != 1 && EditMode != 2) || col != column(QStringLiteral("YPSXRQ")))
        return;
    if (IsSite(Site::S13) || ParamYK_YXQSFKYZLRDKYF == QLatin1String("Y"))
        completeExpiry();
}

void TfrmYK_YPRK::completeExpiry()
{
    const QString typed = QueryYPRKMX->FieldValue(QStringLiteral("YPSXRQ")).toString().trimmed();
    // Only a year and month, six digits such as 202405, are completed; an empty value or a full
    // date of eight digits is left alone.
    if (typed.size() != 6)
        return;
    bool ok = false;
    const int month = typed.mid(4, 2).toInt(&ok);
    if (IsSite(Site::S13)) {
        // The month's last day as the store counts it: February always ends on the 28th.
        const QString day = month == 2                                                ? QStringLiteral("28")
                            : (month == 4 || month == 6 || month == 9 || month == 11) ? QStringLiteral("30")
                                                                                      : QStringLiteral("31");
        setLine(QStringLiteral("YPSXRQ"), typed + day);
        return;
    }
    const int year = typed.left(4).toInt(&ok);
    // Away from S13 the date becomes the day before the typed month begins: 202405 turns into
    // 20240430 and 202401 into 20231231. Month 00 or 13 gives no valid date, and the text stays as
    // typed.
    const QDate first(year, month, 1);
    if (ok && first.isValid())
        setLine(QStringLiteral("YPSXRQ"), DateToYMD(first.addDays(-1)));
}

// ---------------------------------------------------------------------------
// Typed values

void TfrmYK_YPRK::fieldTyped(int row, int field)
{
    // Three kinds of change are passed over: those made through setLine, those in a row that is
    // not current, and those without a single field. The row matters because the setters called
    // below read and write the current line.
    if (m_programWrite || row != QueryYPRKMX->RecNo() || field < 0)
        return;
    const QString name = QueryYPRKMX->Field(field).name.toUpper();
    const QVariant v = QueryYPRKMX->Value(row, field);
    // The setters take text as a typist would enter it, so a value the grid has already stored as
    // a number is turned back into text, and null into an empty string.
    const QString text = v.isNull()                        ? QString()
                         : v.typeId() == QMetaType::Double ? DecimalText(v.toDouble())
                                                           : v.toString();
    if (name == QLatin1String("RKSL00"))
        QueryYPRKMXRKSL00SetText(text);
    else if (name == QLatin1String("FPGJDJ"))
        QueryYPRKMXFPGJDJSetText(text);
    else if (name == QLatin1String("KL0000"))
        QueryYPRKMXKL0000SetText(text);
    else if (name == QLatin1String("PFDJ00"))
        QueryYPRKMXPFDJ00SetText(text);
    else if (name == QLatin1String("YPJCL0"))
        QueryYPRKMXYPJCL0SetText(text);
    else if (name == QLatin1String("LSDJ00") && priceTypingAllowed())
        QueryYPRKMXLSDJ00SetText(text);
}

bool TfrmYK_YPRK::priceTypingAllowed() const
{
    // With nothing chosen in the box the type is empty and cannot match the offsetting type, so
    // only the site or the parameter can then allow it.
    const QString type = ECmbRKLX->ItemIndex() >= 0 ? ECmbRKLX->CurrentValue() : QString();
    return IsSite(Site::S17) || type == OffsetReceiptType || ParamYK_YF_LSJSFDLGL == QLatin1String("Y");
}

// Q, P and K: the purchase amount, the discount amount and (where the retail price
// follows the purchase price) the retail price. Which of them is typed decides a little.
static void recomputeAmounts(LineEntry typed, const ReceiptLineValues &line,
                             const std::function<void(const QString &, double)> &set)
{
    // The purchase amount and the retail price are optional results: when the rules give none, the
    // line keeps what it has. The discount amount is written each time.
    const TypedLineAmounts a = AmountsAfterTyping(ReceiptAmountRules::FromParams(), line, typed);
    if (a.purchaseAmount)
        set(QStringLiteral("GJJE00"), *a.purchaseAmount);
    set(QStringLiteral("ZKJE00"), a.discountAmount);
    if (a.retailPrice)
        set(QStringLiteral("LSDJ00"), *a.retailPrice);
}

void TfrmYK_YPRK::QueryYPRKMXRKSL00SetText(const QString &text)
{
    auto set = [this](const QString &f, double v) { setLine(f, v); };
    try {
        double Q = 0;
        // Text that does not parse skips the calculation; the final setLine then decides whether
        // to clear the field or refuse the value. That call stands outside the try block, so a
        // failure in the amount rules does not lose what was typed. The purchase price and rate
        // setters are built the same way.
        if (ParseDecimal(text, Q)) {
            ReceiptLineValues line = currentLine(QueryYPRKMX, m_markupFactor, m_supplierFlag);
            line.quantity = Q;
            recomputeAmounts(LineEntry::Quantity, line, set);
        }
    } catch (const std::exception &) {
    }
    setLine(QStringLiteral("RKSL00"), text);
}

void TfrmYK_YPRK::QueryYPRKMXFPGJDJSetText(const QString &text)
{
    auto set = [this](const QString &f, double v) { setLine(f, v); };
    try {
        double P = 0;
        const bool ok = ParseDecimal(text, P);
        if (ok) {
            ReceiptLineValues line = currentLine(QueryYPRKMX, m_markupFactor, m_supplierFlag);
            line.invoicePrice = P;
            recomputeAmounts(LineEntry::Price, line, set);
            // The retail price is read only after the recalculation, which may just have replaced
            // it. The markup rate at S15 and the wholesale price at S17 are both derived from this
            // new value.
            const double L = lineNumber(QStringLiteral("LSDJ00"));
            if (IsSite(Site::S15))
                setLine(QStringLiteral("YPJCL0"), MarkupRateOf(L, P));
            if (IsSite(Site::S17))
                setLine(QStringLiteral("PFDJ00"), WholesaleFromRetail(L, m_markupFactor));
        }
    } catch (const std::exception &) {
    }
    setLine(QStringLiteral("FPGJDJ"), text);
}

void TfrmYK_YPRK::QueryYPRKMXKL0000SetText(const QString &text)
{
    auto set = [this](const QString &f, double v) { setLine(f, v); };
    try {
        double K = 0;
        if (ParseDecimal(text, K)) {
            ReceiptLineValues line = currentLine(QueryYPRKMX, m_markupFactor, m_supplierFlag);
            line.rate = K;
            recomputeAmounts(LineEntry::Rate, line, set);
        }
    } catch (const std::exception &) {
    }
    setLine(QStringLiteral("KL0000"), text);
}

void TfrmYK_YPRK::QueryYPRKMXPFDJ00SetText(const QString &text)
{
    try {
        double W = 0;
        const bool ok = ParseDecimal(text, W);
        QSqlQuery q = His().exec(QStringLiteral("SELECT YPJCL0 FROM BM_YD0000 WHERE YPNM00=?"),
                                 {QueryYPRKMX->FieldValue(QStringLiteral("YPNM00"))});
        // The catalogue's markup factor is refreshed whether or not the typed text is a number,
        // and it stays in m_markupFactor for the later calculations of the other setters.
        if (q.next())
            m_markupFactor = MarkupFactorOf(q.value(0).toDouble());
        // Here the retail price follows the wholesale price. S17 is left out because it works the
        // other way round and derives wholesale from retail.
        if (ok && ParamYK_YF_LSJSFDLGL == QLatin1String("Y") && !IsSite(Site::S17))
            setLine(QStringLiteral("LSDJ00"), RetailFromMarkupFactor(W, m_markupFactor));
    } catch (const std::exception &) {
    }
    setLine(QStringLiteral("PFDJ00"), text);
}

void TfrmYK_YPRK::QueryYPRKMXYPJCL0SetText(const QString &text)
{
    // L and ok live outside the try block because the wholesale step at the end needs them. If the
    // retail price cannot be worked out, ok is lowered, so that step does not go on with an L of
    // 0.
    double L = 0;
    double J = 0;
    bool ok = ParseDecimal(text, J);
    try {
        if (ok) {
            L = RetailFromMarkupRate(lineNumber(QStringLiteral("FPGJDJ")), J);
            setLine(QStringLiteral("LSDJ00"), L);
        }
    } catch (const std::exception &) {
        ok = false;
    }
    setLine(QStringLiteral("YPJCL0"), text);
    try {
        if (ok && IsSite(Site::S17))
            setLine(QStringLiteral("PFDJ00"), WholesaleFromRetail(L, MarkupFactorOf(J)));
    } catch (const std::exception &) {
    }
}

void TfrmYK_YPRK::QueryYPRKMXLSDJ00SetText(const QString &text)
{
    // Away from S17 a typed retail price changes no other field. At S17 the wholesale price is
    // derived from it, using the markup rate in the line itself and not the factor kept in
    // m_markupFactor.
    if (!IsSite(Site::S17)) {
        if (priceTypingAllowed())
            setLine(QStringLiteral("LSDJ00"), text);
        return;
    }
    try {
        double L = 0;
        const bool ok = ParseDecimal(text, L);
        if (ok)
            setLine(QStringLiteral("PFDJ00"),
                    WholesaleFromRetail(L, MarkupFactorOf(lineNumber(QStringLiteral("YPJCL0")))));
    } catch (const std::exception &) {
    }
    setLine(QStringLiteral("LSDJ00"), text);
}

QString TfrmYK_YPRK::QueryYPRKMXYPSXRQGetText(const QString &stored) const
{
    // While a note is being edited the cell shows the stored digits, which is what the mask and
    // completeExpiry work with; the display form is for reading only.
    return EditMode == 1 || EditMode == 2 ? stored : YMDToDisplay(stored);
}

void TfrmYK_YPRK::QueryYPRKMXCalcFields(int row)
{
    YkQuery *q = QueryYPRKMX;
    // A stored amount reads as the number it is; a typed one as its text.
    auto num = [q, row](const char *f) {
        // Values are read by the row passed in, not through currentNumber, because this runs for
        // rows that need not be the current one.
        const QVariant v = q->Value(row, QLatin1String(f));
        return v.typeId() == QMetaType::Double ? v.toDouble() : v.toString().trimmed().toDouble();
    };
    try {
        ReceiptLineValues line;
        line.quantity = num("RKSL00");
        line.retailPrice = num("LSDJ00");
        line.wholesalePrice = num("PFDJ00");
        line.purchaseAmount = num("GJJE00");
        const ShownLineAmounts shown = LineShownAmounts(line, ReceiptAmountRules::FromParams().retailPlaces);
        q->SetCalcValue(row, QStringLiteral("LSJE00"), shown.retail);
        q->SetCalcValue(row, QStringLiteral("JXCJ00"), shown.margin);
        q->SetCalcValue(row, QStringLiteral("C_PFJE"), shown.wholesale);
    } catch (const std::exception &) {
    }
    // A change in the current line may have changed its drug, so the stock panel is refreshed too.
    // That costs nothing while the panel is hidden, since ShowBatchStock returns at once.
    if (row == q->RecNo())
        ShowBatchStock();
}

void TfrmYK_YPRK::QueryYPRKMXBeforeInsert()
{
    // The count is taken before the new row is in: with a limit of 20 the warning comes when the
    // twenty-first line is about to be added.
    if (!lineLimitOn() || QueryYPRKMX->RecordCount() < ParamYK_RCKTJDDYHS)
        return;
    // While warnings are held back, passing the limit is only noted in m_lineLimitPassed, so
    // adding several lines in a row does not stop at a message for each.
    if (m_holdLineLimitWarning)
        m_lineLimitPassed = true;
    else
        ShowWarning(QStringLiteral("一张入库单最多允许输入") + QString::number(ParamYK_RCKTJDDYHS) +
                    QStringLiteral("条药品!"));
}

void TfrmYK_YPRK::QueryYPRKMXAfterScroll()
{
    m_stockPage = 1;
    ShowBatchStock();
}

void TfrmYK_YPRK::recomputeSupplierAmounts()
{
    // setLine and currentLine work on the current line only, so the loop has to move through the
    // rows and return to the starting one afterwards. A line whose amount cannot be worked out
    // keeps its old one, and the loop goes on.
    const int at = QueryYPRKMX->RecNo();
    for (int row = 0; row < QueryYPRKMX->RecordCount(); ++row) {
        QueryYPRKMX->SetRecNo(row);
        try {
            setLine(QStringLiteral("GJJE00"),
                    SupplierPurchaseAmount(currentLine(QueryYPRKMX, m_markupFactor, m_supplierFlag)));
        } catch (const std::exception &) {
        }
    }
    QueryYPRKMX->SetRecNo(at);
}

// ---------------------------------------------------------------------------
// Look-ups over the grid

void TfrmYK_YPRK::StartMakerLookup(const QString &text)
{
    // With the selection emptied, the size check in IEdtCJExit can tell a real pick from a look-up
    // that was given up, and an earlier manufacturer is not written into this line. The origin and
    // invoice kind look-ups below rely on the same step.
    IEdtCJ->SelectedValues.clear();
    setLine(QStringLiteral("SCCJZW"), QStringLiteral(" "));
    StartLookup(IEdtCJ, DBGridEh1, text);
}

void TfrmYK_YPRK::StartOriginLookup(const QString &text)
{
    IEdtCD->SelectedValues.clear();
    setLine(QStringLiteral("CDMC00"), QStringLiteral(" "));
    StartLookup(IEdtCD, DBGridEh1, text);
}

void TfrmYK_YPRK::StartInvoiceKindLookup(const QString &text)
{
    IEdtFPZLMC->SelectedValues.clear();
    setLine(QStringLiteral("FPZLMC"), QStringLiteral(" "));
    StartLookup(IEdtFPZLMC, DBGridEh1, text);
}

void TfrmYK_YPRK::IEdtYPMCKeyDown(int key, Qt::KeyboardModifiers shift)
{
    // The asterisk of the numeric keypad gives up the look-up just as Esc does; the one on the
    // main keyboard does not.
    const bool keypadStar = key == Qt::Key_Asterisk && (shift & Qt::KeypadModifier);
    if (key == Qt::Key_Escape || keypadStar) {
        DBGridEh1->setFocus();
        selectCell(-1, QStringLiteral("YPMC00"));
    } else if (IsEnterKey(key)) {
        // The check reads the look-up's selection and its list, so it is made before the focus
        // goes back to the grid.
        tellIfDrugNotAttached();
        DBGridEh1->setFocus();
        selectCell(-1, QStringLiteral("RKSL00"));
    }
}

// Enter on a list that found nothing left the line without a drug (a list given up with
// Esc says nothing): with store membership on, the drug typed may be in the catalogue
// but not attached.
void TfrmYK_YPRK::tellIfDrugNotAttached()
{
    // The message needs all of this: the parameter is on, no drug was picked, and the list was
    // closed while it was empty.
    if (ParamYK_SFQYLSYP != QLatin1String("Y") || !LookupValue(IEdtYPMC, QStringLiteral("YPNM00")).isEmpty() ||
        !IEdtYPMC->popup() || !IEdtYPMC->popup()->ClosedOnEmptyList())
        return;
    const QString typed = IEdtYPMC->popup()->EditInput->text().trimmed();
    if (typed.isEmpty())
        return;
    try {
        // The search is given the same query options and settings as the look-up that found
        // nothing, together with the text typed and the note's store.
        const QStringList drugs =
            UnattachedDrugsMatching(IEdtYPMC->QueryOption(), IEdtYPMC->settings(), typed, noteStore());
        if (!drugs.isEmpty())
            ShowInfo(UnattachedDrugsMessage(drugs));
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
    }
}

void TfrmYK_YPRK::IEdtYPMCExit()
{
    if (choosing(IEdtYPMC))
        return;
    FillLineFromDrug();
    IEdtYPMC->hide();
}

void TfrmYK_YPRK::FillLineFromDrug()
{
    auto drug = [this](const QString &field) { return LookupValue(IEdtYPMC, field); };
    // StartLookup is preceded by clearing SelectedValues, so a short list means that no drug was
    // picked and the line is left untouched. The text is tested as well, because the edit is
    // cleared at the end of this method and a second call must not fill the line again.
    if (IEdtYPMC->SelectedValues.size() <= 6 || IEdtYPMC->text().trimmed().isEmpty() || QueryYPRKMX->RecNo() < 0)
        return;
    setLine(QStringLiteral("YPMC00"), drug(QStringLiteral("SPM000")));
    // The rate starts again at 1 for a newly picked drug, even if another rate had been typed in
    // this line before.
    setLine(QStringLiteral("KL0000"), 1.0);
    setLine(QStringLiteral("FPGJDJ"), drug(QStringLiteral("GJJ000")));
    setLine(QStringLiteral("YPGG00"), drug(QStringLiteral("YPGG00")));
    setLine(QStringLiteral("YPBM00"), drug(QStringLiteral("YPBM00")));
    setLine(QStringLiteral("YPNM00"), drug(QStringLiteral("YPNM00")));
    // The line starts in the catalogue's KCDW00 unit with K2J000 as its factor, and the prices are
    // taken as they stand because they are per that unit. This matches the second statement of
    // UnitCycleSql.
    setLine(QStringLiteral("RKDW00"), drug(QStringLiteral("KCDW00")));
    setLine(QStringLiteral("ZHL000"), drug(QStringLiteral("K2J000")));
    setLine(QStringLiteral("LSDJ00"), drug(QStringLiteral("LSJ000")));
    setLine(QStringLiteral("SFZBYP"), drug(QStringLiteral("SFZBYP")));
    setLine(QStringLiteral("PFDJ00"), drug(QStringLiteral("PFJ000")));
    setLine(QStringLiteral("SCCJZW"), drug(QStringLiteral("SCCJZW")));
    setLine(QStringLiteral("SCCJBH"), drug(QStringLiteral("SCCJBH")));
    setLine(QStringLiteral("ZBXH00"), drug(QStringLiteral("ZBXH00")));
    setLine(QStringLiteral("YPJCL0"), drug(QStringLiteral("YPJCL0")));
    setLine(QStringLiteral("LBBH00"), drug(QStringLiteral("LBBH00")));
    setLine(QStringLiteral("ZBQNM0"), drug(QStringLiteral("ZBQNM0")));
    setLine(QStringLiteral("PZWH00"), drug(QStringLiteral("PZWH00")));
    setLine(QStringLiteral("CDID00"), drug(QStringLiteral("CDID00")));
    setLine(QStringLiteral("CDMC00"), drug(QStringLiteral("CDMC00")));
    setLine(QStringLiteral("YPMLBZ"), drug(QStringLiteral("YPMLBZ")));
    if (IsSite(Site::S2))
        setLine(QStringLiteral("BZ0000"), QStringLiteral("合格"));
    // Both prices are read back from the line, where setLine has already turned the look-up's text
    // into numbers; a blank one counts as 0.
    const double P = lineNumber(QStringLiteral("FPGJDJ"));
    const double L = lineNumber(QStringLiteral("LSDJ00"));
    try {
        if (IsSite(Site::S15))
            setLine(QStringLiteral("YPJCL0"), MarkupRateOf(L, P));
    } catch (const std::exception &) {
    }
    try {
        // The factor has to be set before the purchase amount is worked out, because currentLine
        // hands it on to the rules. It also stays in force for the values typed into this line
        // afterwards.
        m_markupFactor = MarkupFactorOf(drug(QStringLiteral("YPJCL0")).toDouble());
        if (!QueryYPRKMX->FieldValue(QStringLiteral("FPGJDJ")).toString().trimmed().isEmpty())
            setLine(QStringLiteral("GJJE00"),
                    PickedPurchaseAmount(ReceiptAmountRules::FromParams(),
                                         currentLine(QueryYPRKMX, m_markupFactor, m_supplierFlag)));
        if (IsSite(Site::S17))
            setLine(QStringLiteral("PFDJ00"), WholesaleFromRetail(L, m_markupFactor));
    } catch (const std::exception &) {
    }
    if (IsSite(Site::S22)) {
        try {
            // At S22 the batch number, expiry date and approval number are proposed from the note
            // with the highest RKDH00 that has this drug, in the same store, with type 01 and
            // status 1, 2 or 3. The approval number from there replaces the one just taken from
            // the catalogue; with no such note the line keeps what it has.
            QSqlQuery q = His().exec(
                QStringLiteral(
                    "SELECT B.SCPH00,B.YPSXRQ,B.PZWH00 FROM YK_YPRKD0 A JOIN YK_YPRKMX B ON A.RKDH00=B.RKDH00"
                    " WHERE A.RKLXBH='01' AND B.YPNM00=? AND A.YKBMBH=? AND A.RKZT00 IN ('1','2','3')"
                    " ORDER BY B.RKDH00 DESC LIMIT 1"),
                {QueryYPRKMX->FieldValue(QStringLiteral("YPNM00")), noteStore()});
            if (q.next()) {
                setLine(QStringLiteral("SCPH00"), q.value(0).toString());
                setLine(QStringLiteral("YPSXRQ"), q.value(1).toString());
                setLine(QStringLiteral("PZWH00"), q.value(2).toString());
            }
        } catch (const DbError &e) {
            ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
        }
    }
    IEdtYPMC->clear();
}

void TfrmYK_YPRK::IEdtCJKeyDown(int key, Qt::KeyboardModifiers)
{
    if (!IsEnterKey(key))
        return;
    DBGridEh1->setFocus();
    // In layout Y the manufacturer stands before the retail price, so that is the next cell. In
    // layout N the origin follows, but only while ParamYK_RKSRLQYHWZ is N; in other settings the
    // selection does not move.
    if (ParamYK_CJWZTZ == QLatin1String("Y"))
        selectCell(-1, QStringLiteral("LSDJ00"));
    else if (ParamYK_CJWZTZ == QLatin1String("N") && ParamYK_RKSRLQYHWZ == QLatin1String("N"))
        selectCell(-1, QStringLiteral("CDMC00"));
}

void TfrmYK_YPRK::IEdtCJExit()
{
    if (choosing(IEdtCJ))
        return;
    // The name and its code are written together, so the two cannot come from different picks.
    // Without a pick the cell keeps the blank set by StartMakerLookup.
    if (IEdtCJ->SelectedValues.size() > 3) {
        setLine(QStringLiteral("SCCJZW"), IEdtCJ->text());
        setLine(QStringLiteral("SCCJBH"), LookupValue(IEdtCJ, QStringLiteral("SCCJBH")));
    }
    IEdtCJ->hide();
    IEdtCJ->clear();
}

void TfrmYK_YPRK::IEdtCDKeyDown(int key, Qt::KeyboardModifiers)
{
    if (!IsEnterKey(key))
        return;
    DBGridEh1->setFocus();
    selectCell(-1, QStringLiteral("ZBXH00"));
}

void TfrmYK_YPRK::IEdtCDExit()
{
    if (choosing(IEdtCD))
        return;
    if (IEdtCD->SelectedValues.size() > 4) {
        setLine(QStringLiteral("CDMC00"), IEdtCD->text());
        setLine(QStringLiteral("CDID00"), LookupValue(IEdtCD, QStringLiteral("CDID00")));
    }
    IEdtCD->hide();
    IEdtCD->clear();
}

void TfrmYK_YPRK::IEdtFPZLMCKeyDown(int key, Qt::KeyboardModifiers)
{
    if (!IsEnterKey(key))
        return;
    DBGridEh1->setFocus();
    // The invoice date may be hidden, and a hidden column is no place to type, so the drug name is
    // the next stop then.
    selectCell(-1, DBGridEh1->isColumnVisible(column(QStringLiteral("FPRQ00"))) ? QStringLiteral("FPRQ00")
                                                                                : QStringLiteral("YPMC00"));
}

void TfrmYK_YPRK::IEdtFPZLMCExit()
{
    if (choosing(IEdtFPZLMC))
        return;
    if (IEdtFPZLMC->SelectedValues.size() > 1)
        setLine(QStringLiteral("FPZLMC"), LookupValue(IEdtFPZLMC, QStringLiteral("MC0000")));
    IEdtFPZLMC->hide();
    IEdtFPZLMC->clear();
}

void TfrmYK_YPRK::IEdtCFWZKeyDown(int key, Qt::KeyboardModifiers)
{
    if (!IsEnterKey(key))
        return;
    DBGridEh1->setFocus();
    // In mode 1 the storage place ends the line: Enter opens the next one, with the invoice fields
    // and dates carried over, and starts at its invoice number. In the other case no line is
    // added.
    if (EditMode == 1) {
        appendLineAfterEnter();
        selectCell(-1, QStringLiteral("FPH000"));
    } else {
        selectCell(-1, QStringLiteral("C_PFJE"));
    }
}

void TfrmYK_YPRK::IEdtCFWZExit()
{
    if (choosing(IEdtCFWZ))
        return;
    if (IEdtCFWZ->SelectedValues.size() > 1) {
        setLine(QStringLiteral("CFWZMC"), IEdtCFWZ->text());
        setLine(QStringLiteral("CFWZBH"), LookupValue(IEdtCFWZ, QStringLiteral("CFWZBH")));
    }
    IEdtCFWZ->hide();
    IEdtCFWZ->clear();
}

// ---------------------------------------------------------------------------
// Batch stock panel

QString TfrmYK_YPRK::PadText(const QString &text, int length, QChar ch)
{
    return PadRight(text, length, ch);
}

void TfrmYK_YPRK::ChkShowYKKCClick()
{
    if (!ChkShowYKKC->isChecked()) {
        Panel5->hide();
        return;
    }
    const QRect grid = DBGridEh1->geometry();
    // The panel is lined up with the right edge of the grid and kept 75 pixels above the bottom of
    // the form. With the grid at x 10 and 1000 wide, the 460 wide panel goes to x 550.
    Panel5->move(grid.x() + grid.width() - Panel5->width(), height() - Panel5->height() - 75);
    // The panel must be shown before the stock is asked for, because ShowBatchStock does nothing
    // while it is hidden.
    Panel5->show();
    Panel5->raise();
    m_stockPage = 1;
    ShowBatchStock();
}

void TfrmYK_YPRK::ImgNextClick()
{
    // There is no upper bound here; ShowBatchStock disables the button once no rows follow the
    // page on show.
    ++m_stockPage;
    ShowBatchStock();
}

void TfrmYK_YPRK::ImgCloseClick()
{
    Panel5->hide();
    // The box is unticked along with the panel, so that the next click on it opens the panel
    // again.
    ChkShowYKKC->setChecked(false);
}

void TfrmYK_YPRK::ShowBatchStock()
{
    // isHidden is true only for a panel that was itself hidden. Unlike a test of isVisible, it
    // does not depend on the form already being on the screen.
    if (!Panel5 || Panel5->isHidden())
        return;
    const QVariant drug = QueryYPRKMX->FieldValue(QStringLiteral("YPNM00"));
    if (QueryYPRKMX->RecNo() < 0 || drug.toString().trimmed().isEmpty()) {
        LabelStockTitle->clear();
        LabelStockRows->clear();
        ImgNext->setEnabled(false);
        return;
    }
    LabelStockTitle->setText(
        QStringLiteral("药品名称：") + QueryYPRKMX->FieldValue(QStringLiteral("YPMC00")).toString().trimmed() +
        QStringLiteral("    规格：") + QueryYPRKMX->FieldValue(QStringLiteral("YPGG00")).toString().trimmed());
    QStringList lines = {QStringLiteral("生产批号                    数量            ")};
    int rows = 0;
    try {
        // Rows are numbered in the order of YPRKPC, counting only batches with stock above 0. Page
        // 1 starts at 1 * 5 - 4 = 1, page 2 at 6 and page 3 at 11.
        QSqlQuery q = His().exec(
            QStringLiteral("SELECT * FROM (SELECT row_number() OVER (ORDER BY A.YPRKPC) ROW000, A.*"
                           " FROM VW_YK_YPPCKC A WHERE YPNM00=? AND YKBMBH=? AND PCKC00>0) T WHERE ROW000 >= ?"
                           " ORDER BY ROW000"),
            {drug, noteStore(), m_stockPage * StockRowsPerPage - 4});
        while (q.next()) {
            ++rows;
            // Rows beyond the fifth are counted but not shown; the count alone tells the next-page
            // button whether more follow.
            if (rows > StockRowsPerPage)
                continue;
            // The widths 4, 22, 2 and 16 belong to the heading line above, so a change to one has
            // to be made in the other as well.
            lines << PadText(q.value(QStringLiteral("ROW000")).toString() + QLatin1Char('.'), 4) +
                         PadText(q.value(QStringLiteral("SCPH00")).toString().trimmed(), 22) + QStringLiteral("  ") +
                         PadText(QString::number(q.value(QStringLiteral("PCKC00")).toDouble(), 'g', 12) +
                                     q.value(QStringLiteral("KCDW00")).toString().trimmed(),
                                 16);
        }
    } catch (const DbError &e) {
        // A database error appears among the rows instead of in a message box; this method runs on
        // each change of line, and a box would interrupt the typing every time.
        lines << e.message();
    }
    LabelStockRows->setText(lines.join(QLatin1Char('\n')));
    ImgNext->setEnabled(rows > StockRowsPerPage);
}
