// The receipt entry screen: its controls, what it sets up when shown, opening a
// stored note by number (also for other screens), Edit, the arrival conversion,
// the two prints and the head's keys and look-ups.
#include "receipt/yk_yprk.h"

#include "foundation/editlimits.h"

#include "foundation/dbgridehagent.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupsql.h"
#include "foundation/lookupvalue.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/screenhost.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/usermaskedit.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/printacceptance.h"
#include "printing/printreceipt.h"
#include "printing/templateroute.h"
#include "receipt/receiptcolumns.h"
#include "receipt/receiptgrids.h"
#include "receipt/receiptnote.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Holds the registered conversion in a function-local static, which is created at first use, so
// registering works however early it happens. It is empty until SetArrivalConversion is called,
// and TBtnInputClick tests for that.
std::function<ArrivalConversionResult()> &arrivalConversion()
{
    static std::function<ArrivalConversionResult()> f;
    return f;
}

QToolButton *toolButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    b->setMinimumWidth(64);
    return b;
}

// Same pattern as the conversion holder. When it is empty, or the printer returns false,
// TbtnYSDClick goes on to the other layouts.
std::function<bool(const QString &number, const QString &mode)> &acceptanceRecordPrinter()
{
    static std::function<bool(const QString &, const QString &)> f;
    return f;
}

// Totals round each line before summing, as the detail statement does, so the printed lines add up
// to them: two lines of 1.006 give 1.01 + 1.01 = 2.02, where rounding the sum would give 2.01.
// ZBGJJE and ZBLSJE count only lines with SFZBYP 'Y'. The aliases are the names a template sees,
// so renaming one affects the template.
const QString TemplateMasterSql = QStringLiteral(
    "SELECT to_date(D.QRRQ00,'YYYYMMDD') QRRQ00,D.RKDH00,D.ZKJE00,G.ZWXM00 CGY000,"
    "(SELECT H.CRBMMC FROM VW_YK_YPCRKDW H WHERE D.GHDWNM=H.CRBMNM) CRBMMC,"
    "(SELECT L.LBMC00 FROM BM_YPLB00 L WHERE L.LBBH00=D.LBBH00) YPLB00,"
    "(SELECT G1.ZWXM00 FROM BM_YGBM00 G1 WHERE D.QRRBH0=G1.YGBH00) QRR000,"
    "concat((SELECT btrim(YYQC00) FROM XT_YYXX00 WHERE FLAG00='1' LIMIT 1),"
    "(SELECT btrim(M.BMMC00) FROM BM_BMBM00 M WHERE D.YKBMBH=M.BMBH00),'入库单') Title0,"
    "(SELECT sum(round(X.RKSL00*X.FPGJDJ,2)) FROM YK_YPRKMX X WHERE X.RKDH00=D.RKDH00 AND SFZBYP='Y') ZBGJJE,"
    "(SELECT sum(round(X.RKSL00*X.LSDJ00,2)) FROM YK_YPRKMX X WHERE X.RKDH00=D.RKDH00 AND SFZBYP='Y') ZBLSJE,"
    "(SELECT sum(round(X.RKSL00*X.LSDJ00,2)) FROM YK_YPRKMX X WHERE X.RKDH00=D.RKDH00) LSJE00,"
    "(SELECT sum(round(X.RKSL00*X.FPGJDJ,2)) FROM YK_YPRKMX X WHERE X.RKDH00=D.RKDH00) GJJE00,"
    "(SELECT sum(round(X.RKSL00*X.GJDJ00,2)) FROM YK_YPRKMX X WHERE X.RKDH00=D.RKDH00) SJGJJE,"
    "(SELECT sum(round(round(X.RKSL00*X.LSDJ00,2)-X.GJJE00,2)) FROM YK_YPRKMX X WHERE X.RKDH00=D.RKDH00) JXCJ00"
    " FROM YK_YPRKD0 D LEFT JOIN BM_YGBM00 G ON D.CGYBH0=G.YGBH00"
    " WHERE D.RKDH00=?");

// Numbering and output share the order by YPRKPC, so No0000 runs 1, 2, 3 down the page. For RKSL00
// 10, LSDJ00 2.50, PFDJ00 2.20 and GJJE00 20.00, LSJE00 is 25.00 and PFJE00 22.00, which makes
// JXCJ00 5.00, CJ0000 2.00 and PLCJ00 3.00. The line discount is renamed MXZKJE because the master
// already has a ZKJE00.
const QString TemplateDetailSql =
    QStringLiteral("SELECT row_number() OVER (ORDER BY X.YPRKPC) No0000,"
                   "X.FPH000,X.FPRQ00,D.YPBM00,X.YPMC00,X.YPGG00,X.RKDW00,X.RKSL00,X.FPGJDJ,X.GJDJ00,X.PFDJ00,X.JHRQ00,"
                   "X.KL0000,X.GJJE00,X.LSDJ00,X.BZ0000,X.SCCJZW,X.SCPH00,X.YPSXRQ,X.SFZBYP,"
                   "round(X.RKSL00*X.FPGJDJ,2) AS FPGJJE,X.ZKJE00 MXZKJE,"
                   "round(X.RKSL00*X.LSDJ00,2) AS LSJE00,round(X.RKSL00*X.PFDJ00,2) AS PFJE00,"
                   "round(round(X.RKSL00*X.LSDJ00,2)-X.GJJE00,2) AS JXCJ00,"
                   "round(round(X.RKSL00*X.PFDJ00,2)-X.GJJE00,2) AS CJ0000,"
                   "round(X.RKSL00*X.LSDJ00,2)-round(X.RKSL00*X.PFDJ00,2) AS PLCJ00"
                   " FROM YK_YPRKMX X JOIN BM_YD0000 D ON X.YPNM00=D.YPNM00 WHERE X.RKDH00=?"
                   " ORDER BY X.YPRKPC");

} // namespace

// Replaces what was registered before; an empty function brings back the fallback, which opens the
// arrival screen by name.
void SetArrivalConversion(std::function<ArrivalConversionResult()> run)
{
    arrivalConversion() = std::move(run);
}

void SetAcceptanceRecordPrinter(std::function<bool(const QString &number, const QString &mode)> print)
{
    acceptanceRecordPrinter() = std::move(print);
}

// ---------------------------------------------------------------------------
// Construction

TfrmYK_YPRK::TfrmYK_YPRK(QWidget *parent) : TfrmDocumentEntry(parent)
{
    setObjectName(QStringLiteral("frmYK_YPRK"));
    setWindowTitle(QStringLiteral("药品入库"));
    // Registers this screen as the open one, so that OpenReceiptNote reuses it instead of making
    // another.
    frmYK_YPRK = this;

    // The two datasets are created before the build steps, whose handlers work on them.
    QueryYPRKD = new YkQuery(this);
    QueryYPRKD->setObjectName(QStringLiteral("QueryYPRKD"));
    QueryYPRKMX = new YkQuery(this);
    QueryYPRKMX->setObjectName(QStringLiteral("QueryYPRKMX"));

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->setSpacing(4);
    // These steps create the controls; the code after them only places them. A control has to
    // exist before its pointer goes into a layout, so the build calls stay in front.
    buildToolBar();
    buildHead();
    buildLines();
    buildLookups();
    buildStockPanel();

    page->addLayout(ToolBarRow({TBtnAdd, TBtnDelete, TBtnEdit, TBtnSelect, TBtnSave, TBtnCancel, TBtnInput, TBtnPrint,
                                TbtnYSD, TBtnExit, TBtnHelp, DBNav}));

    auto *heading = new QHBoxLayout;
    heading->addStretch(1);
    heading->addWidget(LabelTitle);
    heading->addStretch(1);
    heading->addWidget(LabelYK);
    heading->addWidget(ECmbYK);
    page->addLayout(heading);

    auto *head = new QGridLayout;
    head->setHorizontalSpacing(6);
    // The buddy gives captions with a mark such as (&1) their Alt key; FormKeyDown handles Alt+1
    // to Alt+4 as well while a note is being edited.
    auto label = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    auto *supplier = new QHBoxLayout;
    supplier->setSpacing(0);
    supplier->addWidget(IEdtGHDW, 1);
    supplier->addWidget(SBtnGHDW);
    head->addWidget(label(QStringLiteral("入库单号"), UMEdtRKDH), 0, 0);
    head->addWidget(UMEdtRKDH, 0, 1);
    head->addWidget(label(QStringLiteral("入库类型(&1)"), ECmbRKLX), 0, 2);
    head->addWidget(ECmbRKLX, 0, 3);
    head->addWidget(label(QStringLiteral("采购员(&2)"), ECmbCGY), 0, 4);
    head->addWidget(ECmbCGY, 0, 5);
    head->addWidget(label(QStringLiteral("供货单位"), IEdtGHDW), 0, 6);
    head->addLayout(supplier, 0, 7);
    head->addWidget(label(QStringLiteral("结算方式(&3)"), ECmbJSFS), 1, 0);
    head->addWidget(ECmbJSFS, 1, 1);
    head->addWidget(label(QStringLiteral("折扣金额(&4)"), UEdtZKJE), 1, 2);
    head->addWidget(UEdtZKJE, 1, 3);
    head->addWidget(label(QStringLiteral("验收人"), IEdtJLR), 1, 4);
    head->addWidget(IEdtJLR, 1, 5);
    head->addWidget(label(QStringLiteral("税务登记号"), EditSWDJH), 1, 6);
    head->addWidget(EditSWDJH, 1, 7);
    head->addWidget(ChkShowYKKC, 1, 8);
    head->setColumnStretch(7, 2);
    head->setColumnStretch(1, 1);
    head->setColumnStretch(3, 1);
    head->setColumnStretch(5, 1);
    page->addLayout(head);
    page->addWidget(DBGridEh1, 1);

    // The column chooser of the grid (the hidden options button shows it).
    DBgridEhAgent1 = new TDBgridEhAgent(this);
    DBgridEhAgent1->setObjectName(QStringLiteral("DBgridEhAgent1"));
    DBgridEhAgent1->Source = DBGridEh1;
    DBgridEhAgent1->AgentCreate();

    resize(1024, 640);
}

TfrmYK_YPRK::~TfrmYK_YPRK()
{
    // Clears the global pointer only if it still means this screen; a screen created later has put
    // itself there and must stay reachable.
    if (frmYK_YPRK == this)
        frmYK_YPRK = nullptr;
}

void TfrmYK_YPRK::buildToolBar()
{
    TBtnSelect =
        AddEntryButton(QStringLiteral("TBtnSelect"), QStringLiteral("选项(&O)"), &TfrmYK_YPRK::TBtnSelectClick);
    TBtnInput = AddEntryButton(QStringLiteral("TBtnInput"), QStringLiteral("转入库"), &TfrmYK_YPRK::TBtnInputClick);
    TbtnYSD = AddEntryButton(QStringLiteral("TbtnYSD"), QStringLiteral("验收单"), &TfrmYK_YPRK::TbtnYSDClick);
    // Both buttons keep their place in the tool bar row, but hidden widgets take no room there.
    // FormShow brings the print button back at site 13.
    TBtnSelect->setVisible(false);
    TBtnPrint->setVisible(false);

    DBNav = new QWidget(this);
    DBNav->setObjectName(QStringLiteral("DBNav"));
    auto *nav = new QHBoxLayout(DBNav);
    nav->setContentsMargins(8, 0, 0, 0);
    nav->setSpacing(0);
    const struct {
        const char *name;
        const char *text;
        QString hint;
    } moves[] = {{"NavFirst", "|<", QStringLiteral("首记录")},
                 {"NavPrior", "<", QStringLiteral("上一记录")},
                 {"NavNext", ">", QStringLiteral("下一记录")},
                 {"NavLast", ">|", QStringLiteral("末记录")}};
    for (int i = 0; i < 4; ++i) {
        auto *b = toolButton(DBNav, moves[i].name, QLatin1String(moves[i].text));
        b->setMinimumWidth(28);
        b->setToolTip(moves[i].hint);
        nav->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, i] {
            const int n = QueryYPRKMX->RecordCount();
            // Without lines the last record would be -1, so the buttons do nothing.
            if (n == 0)
                return;
            const int at = QueryYPRKMX->RecNo();
            // Buttons 0 to 3 are first, prior, next and last. With five lines and record 2 current
            // they lead to 0, 1, 3 and 4; qMax and qMin hold the position at the ends.
            const int to = i == 0 ? 0 : i == 1 ? qMax(0, at - 1) : i == 2 ? qMin(n - 1, at + 1) : n - 1;
            QueryYPRKMX->SetRecNo(to);
        });
    }
}

void TfrmYK_YPRK::buildHead()
{
    LabelTitle = new QLabel(QStringLiteral("药库药品入库单"), this);
    LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
    QFont big = LabelTitle->font();
    big.setPixelSize(24);
    big.setBold(true);
    LabelTitle->setFont(big);
    LabelYK = new QLabel(QStringLiteral("药库"), this);
    LabelYK->setObjectName(QStringLiteral("LabelYK"));
    LabelYK->setVisible(false);
    ECmbYK = new TExpandComboBox(this);
    ECmbYK->setObjectName(QStringLiteral("ECmbYK"));
    ECmbYK->setVisible(false);
    ECmbYK->setMinimumWidth(140);
    // activated fires for the user's choice only, so filling the box or setting its index from
    // code does not run ECmbYKChange. The same holds for ECmbRKLX below.
    connect(ECmbYK, &QComboBox::activated, this, [this] { ECmbYKChange(); });

    UMEdtRKDH = new TUserMaskEdit(this);
    UMEdtRKDH->setObjectName(QStringLiteral("UMEdtRKDH"));
    UMEdtRKDH->SetUserMaskType(uvInt | uvLetter);
    UMEdtRKDH->SetMaxLength(16);
    connect(UMEdtRKDH, &TUserMaskEdit::KeyDown, this,
            [this](int key, Qt::KeyboardModifiers shift) { UMEdtRKDHKeyDown(key, shift); });

    ECmbRKLX = new TExpandComboBox(this);
    ECmbRKLX->setObjectName(QStringLiteral("ECmbRKLX"));
    connect(ECmbRKLX, &QComboBox::activated, this, [this] { ECmbRKLXChange(); });
    ECmbCGY = new TExpandComboBox(this);
    ECmbCGY->setObjectName(QStringLiteral("ECmbCGY"));
    ECmbJSFS = new TExpandComboBox(this);
    ECmbJSFS->setObjectName(QStringLiteral("ECmbJSFS"));

    IEdtGHDW = new TInputEditBDE(this);
    IEdtGHDW->setObjectName(QStringLiteral("IEdtGHDW"));
    connect(IEdtGHDW, &TInputEditBDE::KeyDown, this,
            [this](int key, Qt::KeyboardModifiers shift) { IEdtGHDWKeyDown(key, shift); });
    connect(IEdtGHDW, &TInputEditBDE::Exit, this, [this] { IEdtGHDWExit(); });
    SBtnGHDW = new QToolButton(this);
    SBtnGHDW->setObjectName(QStringLiteral("SBtnGHDW"));
    SBtnGHDW->setText(QStringLiteral("…"));
    SBtnGHDW->setVisible(false);
    connect(SBtnGHDW, &QToolButton::clicked, this, [this] { SBtnGHDWClick(); });

    UEdtZKJE = new TUserMaskEdit(this);
    UEdtZKJE->setObjectName(QStringLiteral("UEdtZKJE"));
    UEdtZKJE->SetUserMaskType(uvFloat);
    // The permitted input follows the database column, so that what is typed fits where it will be
    // stored.
    LimitEditToColumn(UEdtZKJE, QStringLiteral("YK_YPRKD0"), QStringLiteral("ZKJE00"));
    IEdtJLR = new TInputEditBDE(this);
    IEdtJLR->setObjectName(QStringLiteral("IEdtJLR"));
    connect(IEdtJLR, &TInputEditBDE::Exit, this, [this] { IEdtJLRExit(); });
    // Never shown: it carries the employee number that belongs to the name in IEdtJLR, and
    // IEdtJLRExit fills it.
    EditJLRBH = new QLineEdit(this);
    EditJLRBH->setObjectName(QStringLiteral("EditJLRBH"));
    EditJLRBH->setVisible(false);
    EditSWDJH = new QLineEdit(this);
    EditSWDJH->setObjectName(QStringLiteral("EditSWDJH"));
    // Not open to typing; the number comes from the supplier's row in IEdtGHDWExit.
    EditSWDJH->setEnabled(false);
    ChkShowYKKC = new QCheckBox(QStringLiteral("显示药库库存"), this);
    ChkShowYKKC->setObjectName(QStringLiteral("ChkShowYKKC"));
    connect(ChkShowYKKC, &QCheckBox::clicked, this, [this] { ChkShowYKKCClick(); });
    configureHeadLookups();
}

void TfrmYK_YPRK::configureHeadLookups()
{
    // The handlers read SFKLYX, SWDJH0 and WBSM00 by name from the picked supplier row, so these
    // columns must stay in the list whether or not they are shown.
    QStringList f;
    AddLookupColumn(f, "GHDWMC", QStringLiteral("供货单位名称"), 220, true);
    AddLookupColumn(f, "GHDWNM", QStringLiteral("内码"), 50, false);
    AddLookupColumn(f, "GHDWBH", QStringLiteral("编号"), 60, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音首码"), 80, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔首码"), 80, true);
    AddLookupColumn(f, "SFKLYX", QStringLiteral("扣率"), 40, false);
    AddLookupColumn(f, "SWDJH0", QStringLiteral("税务登记号"), 150, true);
    IEdtGHDW->setQueryOption(
        LookupOption(QStringLiteral("VW_YK_GHDWXZ"), f, QStringLiteral("GHDWBH"), QStringLiteral("GHDWMC")));
    IEdtGHDW->setDataBaseName(QStringLiteral("HIS_DB"));

    IEdtJLR->setQueryOption(EmployeeLookupOption());
    IEdtJLR->setDataBaseName(QStringLiteral("HIS_DB"));
}

void TfrmYK_YPRK::buildLookups()
{
    // Takes the pointer by reference so that the member itself is set. The edits start hidden, as
    // they belong to no layout and would otherwise lie over the screen's corner.
    auto make = [this](TInputEditBDE *&edit, const char *name) {
        edit = new TInputEditBDE(this);
        edit->setObjectName(QLatin1String(name));
        edit->setDataBaseName(QStringLiteral("HIS_DB"));
        edit->setVisible(false);
    };
    make(IEdtYPMC, "IEdtYPMC");
    make(IEdtCJ, "IEdtCJ");
    make(IEdtCD, "IEdtCD");
    make(IEdtFPZLMC, "IEdtFPZLMC");
    make(IEdtCFWZ, "IEdtCFWZ");

    // One list is reused for all five look-ups. It has to be cleared before the next is described,
    // or the earlier columns would be carried into it.
    QStringList f;
    AddLookupColumn(f, "YPMC00", QStringLiteral("药品名称"), 150, true);
    AddLookupColumn(f, "YPGG00", QStringLiteral("规格"), 90, true);
    AddLookupColumn(f, "YPBM00", QStringLiteral("编码"), 60, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音"), 60, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔"), 60, false);
    AddLookupColumn(f, "YPNM00", QStringLiteral("内码"), 40, false);
    AddLookupColumn(f, "KCDW00", QStringLiteral("单位"), 40, false);
    AddLookupColumn(f, "K2J000", QStringLiteral("换算率"), 40, false);
    AddLookupColumn(f, "LSJ000", QStringLiteral("零售价"), 60, true);
    AddLookupColumn(f, "Z2J000", QStringLiteral("住院换算"), 40, false);
    AddLookupColumn(f, "M2J000", QStringLiteral("门诊换算"), 40, false);
    AddLookupColumn(f, "GJJ000", QStringLiteral("购进价"), 60, true);
    AddLookupColumn(f, "KC0000", QStringLiteral("库存"), 60, true);
    AddLookupColumn(f, "SFZBYP", QStringLiteral("招标药"), 40, false);
    AddLookupColumn(f, "PFJ000", QStringLiteral("批发价"), 60, false);
    AddLookupColumn(f, "SCCJZW", QStringLiteral("厂家"), 140, true);
    AddLookupColumn(f, "SCCJBH", QStringLiteral("厂家编号"), 40, false);
    AddLookupColumn(f, "YPJCL0", QStringLiteral("加成率"), 50, true);
    AddLookupColumn(f, "SPM000", QStringLiteral("商品名"), 120, true);
    AddLookupColumn(f, "ZBXH00", QStringLiteral("中标序号"), 40, false);
    AddLookupColumn(f, "LBBH00", QStringLiteral("类别"), 40, false);
    AddLookupColumn(f, "ZBQNM0", QStringLiteral("中标期"), 40, false);
    AddLookupColumn(f, "PZWH00", QStringLiteral("批准文号"), 40, false);
    AddLookupColumn(f, "CDMC00", QStringLiteral("产地"), 60, true);
    AddLookupColumn(f, "CDID00", QStringLiteral("产地编号"), 40, false);
    AddLookupColumn(f, "YPMLBZ", QStringLiteral("目录备注"), 40, false);
    // The restriction to the store is missing here on purpose of order: FormShow adds the filter
    // to this look-up and to the storage place look-up, using the store then in force.
    IEdtYPMC->setQueryOption(
        LookupOption(QStringLiteral("VW_YK_YPSRTS"), f, QStringLiteral("YPBM00"), QStringLiteral("YPMC00")));
    IEdtYPMC->setDispWinWidth(590);

    f.clear();
    AddLookupColumn(f, "SCCJZW", QStringLiteral("厂家"), 200, true);
    AddLookupColumn(f, "SCCJBH", QStringLiteral("编号"), 70, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音"), 80, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔"), 80, true);
    IEdtCJ->setQueryOption(
        LookupOption(QStringLiteral("VW_YK_SCCJXZ"), f, QStringLiteral("SCCJBH"), QStringLiteral("SCCJZW")));

    f.clear();
    AddLookupColumn(f, "CDMC00", QStringLiteral("产地"), 120, true);
    AddLookupColumn(f, "CDBH00", QStringLiteral("编号"), 60, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音"), 60, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔"), 60, true);
    AddLookupColumn(f, "CDID00", QStringLiteral("产地编号"), 40, false);
    IEdtCD->setQueryOption(
        LookupOption(QStringLiteral("VW_YK_YPCDZD"), f, QStringLiteral("CDBH00"), QStringLiteral("CDMC00")));

    f.clear();
    AddLookupColumn(f, "BH0000", QStringLiteral("编号"), 60, true);
    AddLookupColumn(f, "MC0000", QStringLiteral("发票种类"), 200, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音"), 80, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔"), 80, true);
    IEdtFPZLMC->setQueryOption(
        LookupOption(QStringLiteral("VW_WZ_FPZL00"), f, QStringLiteral("BH0000"), QStringLiteral("MC0000")));
    IEdtFPZLMC->setDispWinWidth(700);

    f.clear();
    AddLookupColumn(f, "CFWZMC", QStringLiteral("存放位置"), 150, true);
    AddLookupColumn(f, "CFWZBH", QStringLiteral("编号"), 60, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音"), 60, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔"), 60, true);
    IEdtCFWZ->setQueryOption(
        LookupOption(QStringLiteral("BM_YPCFWZ"), f, QStringLiteral("CFWZBH"), QStringLiteral("CFWZMC")));

    // The five line look-ups are wired alike, each with one handler for keys and one for leaving
    // the edit.
    connect(IEdtYPMC, &TInputEditBDE::KeyDown, this, [this](int k, Qt::KeyboardModifiers s) { IEdtYPMCKeyDown(k, s); });
    connect(IEdtYPMC, &TInputEditBDE::Exit, this, [this] { IEdtYPMCExit(); });
    connect(IEdtCJ, &TInputEditBDE::KeyDown, this, [this](int k, Qt::KeyboardModifiers s) { IEdtCJKeyDown(k, s); });
    connect(IEdtCJ, &TInputEditBDE::Exit, this, [this] { IEdtCJExit(); });
    connect(IEdtCD, &TInputEditBDE::KeyDown, this, [this](int k, Qt::KeyboardModifiers s) { IEdtCDKeyDown(k, s); });
    connect(IEdtCD, &TInputEditBDE::Exit, this, [this] { IEdtCDExit(); });
    connect(IEdtFPZLMC, &TInputEditBDE::KeyDown, this,
            [this](int k, Qt::KeyboardModifiers s) { IEdtFPZLMCKeyDown(k, s); });
    connect(IEdtFPZLMC, &TInputEditBDE::Exit, this, [this] { IEdtFPZLMCExit(); });
    connect(IEdtCFWZ, &TInputEditBDE::KeyDown, this, [this](int k, Qt::KeyboardModifiers s) { IEdtCFWZKeyDown(k, s); });
    connect(IEdtCFWZ, &TInputEditBDE::Exit, this, [this] { IEdtCFWZExit(); });
}

// ---------------------------------------------------------------------------
// Showing

void TfrmYK_YPRK::FirstShown()
{
    FormShow();
}

bool TfrmYK_YPRK::eventFilter(QObject *watched, QEvent *event)
{
    // The base class sees the event first; what it consumes gets no further here.
    if (TfrmOperateModel::eventFilter(watched, event))
        return true;
    if (event->type() == QEvent::FocusIn) {
        if (watched == IEdtGHDW)
            IEdtGHDWEnter();
        else if (watched == IEdtJLR)
            IEdtJLREnter();
        // Returning false lets the edit go on to receive its focus event; the look-up options are
        // only set beforehand.
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (!IsEnterKey(key))
        return false;
    // Enter in the store box moves on just as it does in the type box. Returning true keeps the
    // key from the combo box, which could otherwise act on it too.
    if (watched == ECmbRKLX || watched == ECmbYK) {
        ECmbRKLXKeyDown(key);
        return true;
    }
    if (watched == ECmbCGY) {
        ECmbCGYKeyDown(key);
        return true;
    }
    if (watched == ECmbJSFS) {
        UMEdtRQKeyDown(key);
        return true;
    }
    return false;
}

void TfrmYK_YPRK::fillCodeBox(TExpandComboBox *box, const QString &sql, const QString &captionField,
                              const QString &valueField)
{
    // Captions and Values run in parallel: entry i of one belongs to entry i of the other, so both
    // are cleared and filled together. Both are trimmed, since selectByValue compares trimmed
    // text. The first entry is chosen, or none (-1) if the query gives no rows.
    box->clear();
    box->Values().clear();
    QSqlQuery q = His().exec(sql);
    while (q.next()) {
        box->addItem(q.value(captionField).toString().trimmed());
        box->Values() << q.value(valueField).toString().trimmed();
    }
    box->SetItemIndex(box->count() > 0 ? 0 : -1);
}

void TfrmYK_YPRK::fillStoreBox()
{
    ECmbYK->clear();
    ECmbYK->Values().clear();
    // The temporary entry is always the first and is not a store of the user, so it does not go
    // into m_userStores.
    ECmbYK->addItem(QStringLiteral("临时"));
    ECmbYK->Values() << TemporaryStoreValue;
    QStringList stores;
    // The badge number is compared in upper case on both sides, so its letter case does not
    // matter.
    QSqlQuery q = His().exec(QStringLiteral("SELECT DISTINCT BMMC00,BMBH00 FROM VW_YK_YHYKQX"
                                            " WHERE FLAG00='1' AND upper(XKH000)=upper(?) ORDER BY BMBH00"),
                             {SessionBadgeNo.trimmed()});
    while (q.next()) {
        ECmbYK->addItem(q.value(0).toString().trimmed());
        // The numbers come from the database as integers: safe to put into the look-up's filter.
        const QString no = QString::number(q.value(1).toInt());
        ECmbYK->Values() << no;
        stores << no;
    }
    // For stores 12 and 15 this gives "12,15"; without any store it is empty.
    m_userStores = stores.join(QLatin1Char(','));
    // At site 13 the user's switch "Y" preselects the temporary entry, otherwise the session's
    // store is chosen. A store missing from the list leaves the box without a selection.
    const bool temporary = IsSite(Site::S13) && UserYK_SYLSRKD == QLatin1String("Y");
    selectByValue(ECmbYK, temporary ? TemporaryStoreValue : QString::number(StoreDeptId));
}

void TfrmYK_YPRK::selectByValue(TExpandComboBox *box, const QVariant &value)
{
    // indexOf gives -1 for an unknown value, which clears the selection instead of keeping an old
    // one that does not fit.
    box->SetItemIndex(int(box->Values().indexOf(value.toString().trimmed())));
}

void TfrmYK_YPRK::FormShow()
{
    // The set-up in this block, the look-up filters included, runs for the values "N" and "Y"
    // only. Another layout value would have to be admitted here to get it.
    const QString layout = ParamYK_CJWZTZ;
    if (layout == QLatin1String("N") || layout == QLatin1String("Y")) {
        // The manufacturer goes before the retail price in the second layout.
        if (layout == QLatin1String("Y"))
            MoveGridColumn(column(QStringLiteral("SCCJZW")), column(QStringLiteral("LSDJ00")));
        if (IsSite(Site::S13)) {
            TBtnPrint->setVisible(true);
            LabelYK->setVisible(true);
            ECmbYK->setVisible(true);
        }
        if (IsSite(Site::S2))
            UEdtZKJE->setEnabled(false);
        static const QStringList endColumns = {QStringLiteral("N"),  QStringLiteral("19"), QStringLiteral("20"),
                                               QStringLiteral("22"), QStringLiteral("23"), QStringLiteral("24"),
                                               QStringLiteral("25"), QStringLiteral("27"), QStringLiteral("28")};
        // A value outside the list falls back to "N". It is written to the parameter itself, so
        // that later readers find a value from the list too.
        if (!endColumns.contains(ParamYK_RKSRLQYHWZ))
            ParamYK_RKSRLQYHWZ = QStringLiteral("N");
        // The filter text and its value belong together: one placeholder, one entry in
        // FilterParams. They limit drugs and storage places to the session's store.
        IEdtYPMC->QueryOption().FilterStr = QStringLiteral("YKBMBH=?");
        IEdtYPMC->QueryOption().FilterParams = {StoreDeptId};
        IEdtCFWZ->QueryOption().FilterStr = QStringLiteral("BMBH00=?");
        IEdtCFWZ->QueryOption().FilterParams = {StoreDeptId};
        if (ParamYK_SFQYHHCGGN == QLatin1String("N"))
            TBtnInput->setVisible(false);
    }

    // Dates are typed as digits; the separators show but are not stored.
    const QString dateMask =
        QStringLiteral("0000") + DateSeparator + QStringLiteral("00") + DateSeparator + QStringLiteral("00;_");
    // column() turns the field name into the index the grid expects, so the masks stay on their
    // fields if the layout moves a column.
    DBGridEh1->column(column(QStringLiteral("YPSXRQ"))).EditMask = dateMask;
    DBGridEh1->column(column(QStringLiteral("FPRQ00"))).EditMask = dateMask;
    // A database error ends the filling at that point and is shown, with the remaining lists left
    // unfilled. The steps after the block still run, so the screen comes up with empty lines and
    // in mode 0.
    try {
        fillCodeBox(ECmbRKLX, QStringLiteral("SELECT * FROM BM_YKRKLX WHERE RKDLX0='Y' ORDER BY RKLXBH"),
                    QStringLiteral("RKLXMC"), QStringLiteral("RKLXBH"));
        fillCodeBox(ECmbJSFS, QStringLiteral("SELECT * FROM BM_FKFS00 ORDER BY FKFSBH"), QStringLiteral("FKFSMC"),
                    QStringLiteral("FKFSBH"));
        // Offers the employees whose YGXZ00 contains a 6 at any position.
        fillCodeBox(ECmbCGY,
                    QStringLiteral("SELECT YGBH00,ZWXM00 FROM BM_YGBM00 WHERE YGXZ00 LIKE '%6%' ORDER BY YGBH00"),
                    QStringLiteral("ZWXM00"), QStringLiteral("YGBH00"));
        // The fill has selected the first type without firing activated, so the type in force is
        // recorded here by hand; it is empty when there are no types.
        m_typeInForce = ECmbRKLX->ItemIndex() >= 0 ? ECmbRKLX->CurrentValue() : QString();
        fillStoreBox();
        // KeyList holds the stored codes and PickList the names shown for them, paired by
        // position. Clearing both first keeps entries from doubling if this runs again.
        YkGridColumn &period = DBGridEh1->column(column(QStringLiteral("ZBQNM0")));
        period.PickList.clear();
        period.KeyList.clear();
        QSqlQuery q = His().exec(QStringLiteral("SELECT ZBQNM0,ZBQMC0 FROM BM_ZBQZD0 ORDER BY ZBQNM0"));
        while (q.next()) {
            period.KeyList << q.value(0).toString().trimmed();
            period.PickList << q.value(1).toString().trimmed();
        }
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
    }
    m_pendingInvoiceDate.clear();
    ApplyColumnSwitches(DBGridEh1, EntryLineColumnSwitches());
    // An empty number leaves the grid open without a note. The mode is set last, when lists and
    // lines are in place.
    LoadLines(QString());
    SetEditMode(0);
}

void TfrmYK_YPRK::FormActivate()
{
    TfrmOperateModel::FormActivate();
    ShowStatus(QStringLiteral("  Ctrl+Del删除一行   Ins 插入一行"));
}

void TfrmYK_YPRK::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    TfrmOperateModel::FormKeyDown(key, shift);
    // The keys below serve only modes 1 and 2, in which the note can be changed; in other modes
    // the key goes back to the caller unchanged.
    if (EditMode != 1 && EditMode != 2)
        return;
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        // Shift+Tab arrives as Key_Backtab; Shift is added so that the move goes backwards.
        GridMoveCell(this, DBGridEh1, key, key == Qt::Key_Backtab ? shift | Qt::ShiftModifier : shift);
        return;
    }
    if (!(shift & Qt::AltModifier))
        return;
    QWidget *target = nullptr;
    switch (key) {
    case Qt::Key_1:
        target = ECmbRKLX;
        break;
    case Qt::Key_2:
        target = ECmbCGY;
        break;
    case Qt::Key_3:
        target = ECmbJSFS;
        break;
    case Qt::Key_4:
        target = UEdtZKJE;
        break;
    // Other Alt combinations leave key as it is, so the caller can still act on them. For Alt+1 to
    // Alt+4 it becomes 0 after the focus has moved.
    default:
        return;
    }
    target->setFocus();
    key = 0;
}

// ---------------------------------------------------------------------------
// Opening a stored note

TfrmYK_YPRK *TfrmYK_YPRK::OpenReceiptNote(const QString &number)
{
    // Three cases: no screen yet, so one is created and shown as an MDI child; a screen inside an
    // MDI frame, which is shown and made the active one; or a screen standing alone, which is
    // raised as a window.
    TfrmYK_YPRK *screen = frmYK_YPRK;
    if (!screen) {
        screen = new TfrmYK_YPRK;
        ShowMdiChild(screen);
    } else if (auto *frame = qobject_cast<QMdiSubWindow *>(screen->parentWidget())) {
        frame->show();
        if (QMdiArea *area = frame->mdiArea())
            area->setActiveSubWindow(frame);
    } else {
        screen->show();
        screen->activateWindow();
    }
    // Comes after the showing, because FormShow loads empty lines and sets mode 0 and would wipe
    // out a note opened before it.
    screen->OpenForEditing(number);
    return screen;
}

bool TfrmYK_YPRK::LoadDocument(const QString &number)
{
    // Loads as if the user had typed the number and pressed Enter. That handler returns nothing,
    // so success is read from the head afterwards. In mode 1 or 2 the handler just moves the focus
    // and loads nothing, so those modes must be left first.
    UMEdtRKDH->setText(number);
    UMEdtRKDHKeyDown(Qt::Key_Return, Qt::NoModifier);
    return !m_noteNumber.isEmpty() && QueryYPRKD->Active() && !QueryYPRKD->IsEmpty();
}

void TfrmYK_YPRK::UMEdtRKDHKeyDown(int key, Qt::KeyboardModifiers)
{
    if (!IsEnterKey(key))
        return;
    // While a note is being edited, Enter here does not load another one over it; it goes on to
    // the receipt type and opens its list.
    if (EditMode == 1 || EditMode == 2) {
        ECmbRKLX->setFocus();
        ECmbRKLX->showPopup();
        return;
    }
    QString number;
    try {
        // The database function turns the typed text into the note number to search for. If it
        // fails, the note on screen is left as it was.
        number = frmDB->SF_YK_GETDJH(ReceiptNumberKey, UMEdtRKDH->text().trimmed()).trimmed();
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
        return;
    }
    UMEdtRKDH->setText(number);
    // When no head is found, the lines are emptied so that they do not stand under a number they
    // do not belong to, and the text is selected for retyping.
    if (!LoadHead(number)) {
        LoadLines(QString());
        ShowInfo(NoteMissingText);
        UMEdtRKDH->setFocus();
        UMEdtRKDH->selectAll();
        return;
    }
    // The box takes the number of the loaded head. CanEditDocument compares the two and refuses
    // when they differ, so they must be equal after loading.
    UMEdtRKDH->setText(m_noteNumber);
    LoadLines(m_noteNumber);
    // The boxes are filled from the head once it is loaded, and the note opens in mode 0; changing
    // it takes a separate step through Edit.
    showHeadInBoxes();
    SetEditMode(0);
}

bool TfrmYK_YPRK::CanEditDocument()
{
    if (!QueryYPRKMX->Active() || QueryYPRKMX->IsEmpty())
        return false;
    // The number was retyped without pressing Enter, so the lines shown belong to another note
    // than the box names. Editing is refused and the lines are cleared.
    if (UMEdtRKDH->text().trimmed() != m_noteNumber) {
        LoadLines(QString());
        ShowInfo(NoteMissingText);
        UMEdtRKDH->setFocus();
        return false;
    }
    // The state is read afresh from the database, not from the loaded head, since another
    // workstation may have changed the note in the meantime. An empty result means that its row is
    // gone.
    const QString state = QueryValue(QStringLiteral("SELECT RKZT00 FROM YK_YPRKD0 WHERE RKDH00=?"), {m_noteNumber});
    if (state.isEmpty()) {
        // Deleted by another workstation since it was loaded.
        LoadLines(QString());
        ShowInfo(NoteMissingText);
        UMEdtRKDH->setFocus();
        return false;
    }
    // State "0" is the one state that may be edited; every other gets the warning.
    if (state.trimmed() != QLatin1String("0")) {
        ShowWarning(NoteConfirmedEditText);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Arrival notes, prints, the remaining head handlers

void TfrmYK_YPRK::TBtnInputClick()
{
    // Without a registered conversion the work is left to the arrival screen, and nothing changes
    // here.
    if (!arrivalConversion()) {
        OpenScreenByName(QStringLiteral("frmYK_DHDZRK"));
        return;
    }
    const ArrivalConversionResult r = arrivalConversion()();
    if (r.converted) {
        UMEdtRKDH->setText(r.number);
        m_noteNumber = r.number;
    }
    // The message carries the numbers of the notes created, and "0" stands for none.
    if (r.converted && r.message != QLatin1String("0")) {
        ShowInfo(QStringLiteral("转入库成功！单据号分别为：") + r.message);
        // Loads the note whose number was put into the box above and goes straight on to editing.
        // The load has to come first, because it ends in mode 0 and Edit works on the loaded note.
        UMEdtRKDHKeyDown(Qt::Key_Return, Qt::NoModifier);
        TBtnEditClick();
    } else {
        ShowInfo(QStringLiteral("没有可导入的单据"));
    }
}

void TfrmYK_YPRK::PrintDocument()
{
    if (!QueryYPRKD->Active() || QueryYPRKD->IsEmpty())
        return;
    TemplatePrintRequest request;
    request.masterSql = TemplateMasterSql;
    request.detailSql = TemplateDetailSql;
    // Both statements contain exactly one placeholder, the note number, so this single value
    // serves them both.
    request.params = {m_noteNumber};
    request.mode = QStringLiteral("0");
    request.templateId = QStringLiteral("999");
    // Without a template engine the note prints in its built-in layout.
    if (!PrintThroughTemplate(request))
        PrintReceipt(m_noteNumber, false, 1);
}

void TfrmYK_YPRK::TbtnYSDClick()
{
    // Needs a number in the box as well as a loaded head; otherwise nothing is printed.
    if (UMEdtRKDH->text().trimmed().isEmpty() || !QueryYPRKD->Active() || QueryYPRKD->IsEmpty())
        return;
    const QString number = UMEdtRKDH->text().trimmed();
    // The first test protects the call, since calling an empty std::function throws. A printer
    // that returns true has done the work; false leads on to the layouts below.
    if (acceptanceRecordPrinter() && acceptanceRecordPrinter()(number, QStringLiteral("1")))
        return;
    // The site's own layout when it keeps one beside the program; the built-in one otherwise.
    if (AcceptanceReportConfigured())
        PrintAcceptanceFR3(number, QStringLiteral("1"));
    else
        PrintReceiptAcceptance(number, false);
}

void TfrmYK_YPRK::TBtnSelectClick()
{
    DBgridEhAgent1->AgentShow();
}

void TfrmYK_YPRK::SBtnGHDWClick()
{
    ShowMessageBox(AppCaption, LookupValue(IEdtGHDW, QStringLiteral("WBSM00")), 3);
}

void TfrmYK_YPRK::IEdtGHDWEnter()
{
    // Called from eventFilter when the edit gets the focus, so the user's options are in place
    // before typing starts.
    ApplyUserLookupOptions(IEdtGHDW);
}

void TfrmYK_YPRK::IEdtJLREnter()
{
    ApplyUserLookupOptions(IEdtJLR);
}

void TfrmYK_YPRK::IEdtGHDWKeyDown(int key, Qt::KeyboardModifiers)
{
    if (!IsEnterKey(key))
        return;
    DBGridEh1->setFocus();
    // Entry continues in the invoice cell FPH000 of the current line, the same cell that Enter in
    // the settlement box leads to.
    selectCell(QueryYPRKMX->RecNo(), QStringLiteral("FPH000"));
    // Keeps the SFKLYX flag of the supplier just picked. It has to be set before the amounts are
    // worked out again, which site 2 does when the note already has lines.
    m_supplierFlag = LookupValue(IEdtGHDW, QStringLiteral("SFKLYX"));
    if (IsSite(Site::S2) && !QueryYPRKMX->IsEmpty())
        recomputeSupplierAmounts();
}

void TfrmYK_YPRK::IEdtGHDWExit()
{
    // More than one selected value means that a row was picked; typed text alone does not touch
    // the tax number.
    if (IEdtGHDW->SelectedValues.size() > 1)
        EditSWDJH->setText(LookupValue(IEdtGHDW, QStringLiteral("SWDJH0")));
}

void TfrmYK_YPRK::IEdtJLRExit()
{
    // The employee number is taken over only when a full row was picked, so that a typed name
    // alone does not change it.
    if (IEdtJLR->SelectedValues.size() > 3)
        EditJLRBH->setText(LookupValue(IEdtJLR, QStringLiteral("YGBH00")));
}

void TfrmYK_YPRK::ECmbRKLXKeyDown(int key)
{
    if (!IsEnterKey(key))
        return;
    // Part of the path Enter takes through the head: type or store, buyer, supplier, then the
    // lines. The buyer's list opens at once, so it can be chosen by keyboard.
    ECmbCGY->setFocus();
    ECmbCGY->showPopup();
}

void TfrmYK_YPRK::ECmbCGYKeyDown(int key)
{
    if (IsEnterKey(key))
        IEdtGHDW->setFocus();
}

// eventFilter calls this for Enter in the settlement box ECmbJSFS. It skips the rest of the head
// and goes to the lines.
void TfrmYK_YPRK::UMEdtRQKeyDown(int key)
{
    if (!IsEnterKey(key))
        return;
    DBGridEh1->setFocus();
    selectCell(QueryYPRKMX->RecNo(), QStringLiteral("FPH000"));
}
