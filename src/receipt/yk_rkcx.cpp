/*
 * Takes back batches of a receipt note chosen by its number. The base class drives the screen:
 * reversalKind describes its labels, columns and texts, and the overrides here load the head and
 * lines, refuse certain notes, warn about batches already drawn on, and hand the reversal to
 * ReverseReceiptBatches. The head must be loaded before HeadRefusal or ShowHead, since both work
 * from what LoadReversalHead read. Three hidden combo boxes, filled at construction, turn stored
 * codes into the captions shown.
 */
#include "receipt/yk_rkcx.h"

#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/printreceipt.h"
#include "receipt/receiptcolumns.h"
#include "receipt/receiptgrids.h"
#include "receipt/receiptnote.h"

#include <QLabel>
#include <QSqlQuery>

namespace {

const QString NoSuchNote = QStringLiteral("该入库单不存在！");

// "?,?,?" for n values.
QString placeholders(qsizetype n)
{
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

// Loads captions and codes side by side, so that a position in one belongs to the same position in
// the other; captionOf depends on that pairing. Codes are trimmed here and again when searched
// for, so padding in either place does not prevent a match.
void fillCombo(TExpandComboBox *box, const QString &sql, const QString &captionField, const QString &codeField)
{
    QSqlQuery q = His().exec(sql);
    QStringList captions, codes;
    while (q.next()) {
        captions << q.value(captionField).toString();
        codes << q.value(codeField).toString().trimmed();
    }
    box->clear();
    box->addItems(captions);
    box->SetValues(codes);
    if (!captions.isEmpty())
        box->SetItemIndex(0);
}

// The caption of a code in a hidden box; empty for a code the box does not hold.
QString captionOf(const TExpandComboBox *box, const QVariant &code)
{
    // With codes 01 and 02 loaded, a stored "02 " is trimmed to 02, found at index 1 and shown as
    // the second caption; an unknown code gives -1 and an empty text.
    const qsizetype i = box->Values().indexOf(code.toString().trimmed());
    return i >= 0 ? box->itemText(int(i)) : QString();
}

const CorrectionKind &reversalKind()
{
    // A function-local static is built at the first call and lasts as long as the program, so the
    // reference given to the base constructor does not dangle.
    static const CorrectionKind kind{
        .formName = QStringLiteral("frmYK_RKCX"),
        .caption = QStringLiteral("药品入库更正"),
        .title = QStringLiteral("药库药品入库单"),
        .numberCaption = QStringLiteral("入库单号"),
        .numberBox = QStringLiteral("UMEdtRKDH"),
        .numberKey = QStringLiteral("YKRKDH_CX"),
        .headQuery = QStringLiteral("QueryYPRKD"),
        .linesQuery = QStringLiteral("QueryYPRKMX"),
        .numberField = QStringLiteral("RKDH00"),
        .head = {{QStringLiteral("入库类型"), QStringLiteral("LblRKLX"), 0, 1},
                 {QStringLiteral("供货单位"), QStringLiteral("LblGHDW"), 0, 2},
                 {QStringLiteral("结算方式"), QStringLiteral("LblJSFS"), 1, 0},
                 {QStringLiteral("采购员"), QStringLiteral("LblCGY"), 1, 1},
                 {QStringLiteral("折扣金额"), QStringLiteral("LblZKJE"), 1, 2}},
        .calcFields = {QStringLiteral("LSJE00"), QStringLiteral("JXCJ00"), QStringLiteral("C_PFJE")},
        .calc = &ReceiptLineCalcFields,
        .columns = {{"FPH000", "发票号", 100, false, false},
                    {"YPMC00", "药品名称", 150, false, false},
                    {"YPGG00", "规格", 110, false, false},
                    {"RKDW00", "单位", 40, false, false},
                    {"RKSL00", "数量", 60, false, false},
                    {"KL0000", "扣率", 50, false, false},
                    {"FPGJDJ", "购进价|单价", 70, false, false},
                    {"GJJE00", "购进价|金额", 80, true, true},
                    {"LSDJ00", "零售价|单价", 70, false, false},
                    {"LSJE00", "零售价|金额", 80, true, true},
                    {"PFDJ00", "批发价|单价", 70, false, false},
                    {"C_PFJE", "批发价|金额", 80, true, true},
                    {"JXCJ00", "进销差价", 80, true, true},
                    {"PCKCSL", "批次库存", 70, false, false},
                    {"SCPH00", "批号", 80, false, false},
                    {"YPSXRQ", "有效期", 90, false, false},
                    {"SCCJZW", "厂家", 120, false, false},
                    {"CFWZMC", "存放位置", 80, false, false},
                    {"BZ0000", "备注", 100, false, false}},
        .lineKey = QStringLiteral("YPRKPC"),
        .missingText = QStringLiteral("该入库单不存在！"),
        .noSelectionText = QStringLiteral("请先选择需要冲销的入库批次,再做冲销操作."),
        .refusesEmptyLines = true,
    };
    return kind;
}

} // namespace

TfrmYK_RKCX::TfrmYK_RKCX(QWidget *parent) : TfrmCorrectionList(reversalKind(), parent)
{
    UMEdtRKDH = NumberBox;
    // The names must match the label names in reversalKind's head entries, which is where these
    // labels come from.
    LblRKLX = HeadField(QStringLiteral("LblRKLX"));
    LblGHDW = HeadField(QStringLiteral("LblGHDW"));
    LblJSFS = HeadField(QStringLiteral("LblJSFS"));
    LblCGY = HeadField(QStringLiteral("LblCGY"));
    LblZKJE = HeadField(QStringLiteral("LblZKJE"));
    // Second names for the base class's own queries, not further objects: opening or closing one
    // acts on the other.
    QueryYPRKD = QueryNotes;
    QueryYPRKMX = QueryLines;
    QueryYPRKMX->SetFieldGetText(QStringLiteral("YPSXRQ"),
                                 [](const QVariant &v) { return YMDFieldText(v.toString()); });
    ECmbRKLX = new TExpandComboBox(this);
    ECmbRKLX->setObjectName(QStringLiteral("ECmbRKLX"));
    ECmbJSFS = new TExpandComboBox(this);
    ECmbJSFS->setObjectName(QStringLiteral("ECmbJSFS"));
    ECmbCGY = new TExpandComboBox(this);
    ECmbCGY->setObjectName(QStringLiteral("ECmbCGY"));
    // Hidden because they serve as lookup tables; as children of the form they would otherwise
    // appear when it is shown.
    for (TExpandComboBox *box : {ECmbRKLX, ECmbJSFS, ECmbCGY})
        box->setVisible(false);

    FormCreate();
}

// A standard exception is shown instead of passed on, so the screen still opens. Boxes filled
// before the failure keep their entries, and codes belonging to the others show as empty captions.
void TfrmYK_RKCX::FormCreate()
{
    try {
        fillCombo(ECmbRKLX, QStringLiteral("SELECT * FROM BM_YKRKLX "), QStringLiteral("RKLXMC"),
                  QStringLiteral("RKLXBH"));
        fillCombo(ECmbJSFS, QStringLiteral("SELECT * FROM BM_FKFS00 "), QStringLiteral("FKFSMC"),
                  QStringLiteral("FKFSBH"));
        fillCombo(ECmbCGY, QStringLiteral("SELECT YGBH00,ZWXM00 FROM BM_YGBM00 WHERE YGXZ00='6'"),
                  QStringLiteral("ZWXM00"), QStringLiteral("YGBH00"));
    } catch (const std::exception &e) {
        ShowErrorDetail(QStringLiteral("错误"), QString::fromUtf8(e.what()));
    }
}

void TfrmYK_RKCX::ScreenShown()
{
    ApplyColumnSwitches(DBGridEh1, ReversalLineColumnSwitches());
}

QString TfrmYK_RKCX::HeadRefusal() const
{
    // Type 10 notes are refused; the answer is about the note LoadReversalHead read last.
    return m_type == QLatin1String("10") ? QStringLiteral("冲账入库单无法冲销！") : QString();
}

void TfrmYK_RKCX::LoadReversalHead(const QString &number)
{
    // Notes in state 0 and notes of another store are filtered out, so they look the same as a
    // number that does not exist. The inner join also leaves out a note whose supplier is absent
    // from the view.
    QueryYPRKD->SQL = QStringList{
        QStringLiteral(
            "SELECT R.RKDH00, R.RKLXBH, G.CRBMBH AS GHDWNM, G.CRBMMC AS GHDWMC, R.CGYBH0, R.JHRQ00, R.FKFSBH,"
            " R.ZKJE00"),
        QStringLiteral(" FROM YK_YPRKD0 R JOIN VW_YK_YPCRKDW G ON R.GHDWNM = G.CRBMNM"),
        QStringLiteral(" WHERE R.RKZT00 <> '0' AND R.YKBMBH = ? AND R.RKDH00 = ?")};
    QueryYPRKD->Params = {StoreDeptId, number};
    QueryYPRKD->Open();
    // Cleared when nothing is found: after a type 10 note, an unknown number must not inherit the
    // refusal.
    m_type = QueryYPRKD->IsEmpty() ? QString() : QueryYPRKD->FieldValue(QStringLiteral("RKLXBH")).toString().trimmed();
}

void TfrmYK_RKCX::LoadReversalLines(const QString &number)
{
    QueryYPRKMX->SQL = ReceiptLinesSql({.ordinaryOnly = true, .reversalFigures = true});
    QueryYPRKMX->Params = {number};
    QueryYPRKMX->Open();
}

void TfrmYK_RKCX::ShowHead()
{
    LblRKLX->setText(captionOf(ECmbRKLX, QueryYPRKD->FieldValue(QStringLiteral("RKLXBH"))));
    LblGHDW->setText(QueryYPRKD->FieldValue(QStringLiteral("GHDWMC")).toString());
    LblCGY->setText(captionOf(ECmbCGY, QueryYPRKD->FieldValue(QStringLiteral("CGYBH0"))));
    const QVariant discount = QueryYPRKD->FieldValue(QStringLiteral("ZKJE00"));
    // A null discount leaves the label blank, while a stored zero reads 0.00.
    LblZKJE->setText(discount.isNull() ? QString() : FormatFloat(QStringLiteral("0.00"), discount.toDouble()));
    LblJSFS->setText(captionOf(ECmbJSFS, QueryYPRKD->FieldValue(QStringLiteral("FKFSBH"))));
}

bool TfrmYK_RKCX::MayReverse(const QStringList &batches)
{
    QVariantList keys;
    for (const QString &b : batches)
        keys << b.toLongLong();
    // Counts the batches whose remaining stock no longer equals the quantity received. RKSL00 10
    // with ZHL000 12 makes 120: a PCKCSL of 120 is not counted, one of 100 is.
    QSqlQuery issued = His().exec(QStringLiteral("select count(1) COUNT0 from YK_YPRKMX where YPRKPC in (") +
                                      placeholders(keys.size()) + QStringLiteral(") and RKSL00*ZHL000<>PCKCSL"),
                                  keys);
    // The question is put only if the count is above zero; a count of zero lets the reversal go on
    // unasked, and answering no stops it.
    return !(issued.next() && issued.value(0).toInt() > 0) ||
           AskYesNo(QStringLiteral("有药品已被出库,将以剩余批次库存冲销,是否继续?"), AskCaption);
}

QString TfrmYK_RKCX::ReverseLines(const QString &number, const QString &starList)
{
    return ReverseReceiptBatches(number, starList, SessionEmployeeId);
}

void TfrmYK_RKCX::PrintReversal(const QString &number)
{
    PrintReceipt(number, false, 1);
}
