// The research store's receipt entry: the project, disease kind and trial drug
// chain of the head, the range of medication numbers that becomes lines, and the
// ordinary screen's saving with the numbers checked first.
#include "receipt/yk_yprk_ky.h"

#include "foundation/clock.h"
#include "foundation/expandcombobox.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupsql.h"
#include "foundation/lookupvalue.h"
#include "foundation/messages.h"
#include "foundation/receiptamounts.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/transaction.h"
#include "foundation/usermaskedit.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "receipt/receiptchecks.h"
#include "receipt/researchreceipt.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

namespace {

// The field a refused range sends the user back to, as the save's fault names it.
const QString FirstNumberField = QStringLiteral("EdtBH01");

bool isBlankText(const QVariant &v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

} // namespace

TfrmYK_YPRK_KY::TfrmYK_YPRK_KY(QWidget *parent) : TfrmYK_YPRK(parent)
{
    setObjectName(QStringLiteral("frmYK_YPRK_KY"));
    setWindowTitle(QStringLiteral("药品入库"));
    // The ordinary screen's handle names the ordinary screen only.
    if (frmYK_YPRK == this)
        frmYK_YPRK = nullptr;
    LabelTitle->setText(QStringLiteral("科研药库药品入库单"));
    buildResearchHead();
    hideOrdinaryHead();
    for (const auto &[field, title, width] :
         {std::tuple{"GCBZMC", QStringLiteral("观察病种"), 90}, std::tuple{"YYBH00", QStringLiteral("用药编号"), 70}}) {
        const int i = DBGridEh1->addColumn(QLatin1String(field), title, width);
        DBGridEh1->column(i).ReadOnly = true;
    }
    DBGridEh1->columnsChanged();
}

void TfrmYK_YPRK_KY::buildResearchHead()
{
    auto edit = [this](const char *name, bool readOnly) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(readOnly);
        return e;
    };
    auto digits = [this](const char *name) {
        auto *e = new TUserMaskEdit(this);
        e->setObjectName(QLatin1String(name));
        e->SetUserMaskType(uvInt);
        e->SetMaxLength(MaxNumberWidth);
        e->installEventFilter(this);
        return e;
    };
    IEdtXMBH = new TInputEditBDE(this);
    IEdtXMBH->setObjectName(QStringLiteral("IEdtXMBH"));
    IEdtXMBH->setDataBaseName(QStringLiteral("HIS_DB"));
    configureProjectLookup();
    connect(IEdtXMBH, &TInputEditBDE::Exit, this, [this] { IEdtXMBHExit(); });
    connect(IEdtXMBH, &TInputEditBDE::KeyDown, this, [this](int key, Qt::KeyboardModifiers) {
        if (!IsEnterKey(key))
            return;
        IEdtXMBHExit();
        EcbGCBZ->setFocus();
    });
    EdtSYLB = edit("EdtSYLB", true);
    EdtPJH000 = edit("EdtPJH000", true);
    EdtSBDW = edit("EdtSBDW", true);
    EdtKSRQ = edit("EdtKSRQ", true);
    EdtJSRQ = edit("EdtJSRQ", true);
    EcbGCBZ = new TExpandComboBox(this);
    EcbGCBZ->setObjectName(QStringLiteral("EcbGCBZ"));
    EcbGCBZ->installEventFilter(this);
    connect(EcbGCBZ, &QComboBox::activated, this, [this] { EcbGCBZChange(); });
    EcmbYPMC = new TExpandComboBox(this);
    EcmbYPMC->setObjectName(QStringLiteral("EcmbYPMC"));
    EcmbYPMC->installEventFilter(this);
    connect(EcmbYPMC, &QComboBox::activated, this, [this] { EcmbYPMCChange(); });
    EdtYWBH = edit("EdtYWBH", true);
    EdtBH01 = digits("EdtBH01");
    EdtBH02 = digits("EdtBH02");
    EdtSL00 = digits("EdtSL00");
    EdtSL00->SetMaxLength(9);
    LblYPDW = new QLabel(this);
    LblYPDW->setObjectName(QStringLiteral("LblYPDW"));
    EdtPH00 = edit("EdtPH00", false);
    EdtPH00->installEventFilter(this);
    // Enter on the supplier goes on to the numbers (after the ordinary screen's own step).
    connect(IEdtGHDW, &TInputEditBDE::KeyDown, this, [this](int key, Qt::KeyboardModifiers) {
        if (IsEnterKey(key) && EditMode != 0)
            EdtBH01->setFocus();
    });

    auto *g = new QGridLayout;
    g->setHorizontalSpacing(6);
    int col = 0;
    auto put = [this, g, &col](int row, const QString &text, QWidget *w, int span = 1) {
        if (!text.isEmpty()) {
            auto *l = new QLabel(text, this);
            l->setBuddy(w);
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            g->addWidget(l, row, col++);
        }
        g->addWidget(w, row, col, 1, span);
        col += span;
    };
    put(0, QStringLiteral("项目名称"), IEdtXMBH, 3);
    put(0, QStringLiteral("实验类别"), EdtSYLB);
    put(0, QStringLiteral("批准文号"), EdtPJH000);
    put(0, QStringLiteral("申办单位"), EdtSBDW);
    put(0, QStringLiteral("实验时间"), EdtKSRQ);
    put(0, QStringLiteral("--"), EdtJSRQ);
    col = 0;
    put(1, QStringLiteral("观察病种"), EcbGCBZ);
    put(1, QStringLiteral("药物名称"), EcmbYPMC, 2);
    put(1, QStringLiteral("药物编码"), EdtYWBH);
    put(1, QStringLiteral("用药编号"), EdtBH01);
    put(1, QStringLiteral("--"), EdtBH02);
    put(1, QStringLiteral("数量"), EdtSL00);
    g->addWidget(LblYPDW, 1, col++);
    put(1, QStringLiteral("批号"), EdtPH00);
    if (auto *page = qobject_cast<QVBoxLayout *>(layout()))
        page->insertLayout(page->indexOf(DBGridEh1), g);
}

void TfrmYK_YPRK_KY::configureProjectLookup()
{
    QStringList f;
    AddLookupColumn(f, "XMMC00", QStringLiteral("项目名称"), 220, true);
    AddLookupColumn(f, "PJH000", QStringLiteral("批准文号"), 120, true);
    AddLookupColumn(f, "YWLB00", QStringLiteral("药物类别"), 80, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔首码"), 70, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音首码"), 70, true);
    AddLookupColumn(f, "DWMC00", QStringLiteral("申办单位"), 0, false);
    AddLookupColumn(f, "SJKSRQ", QStringLiteral("开始日期"), 0, false);
    AddLookupColumn(f, "SJJSRQ", QStringLiteral("结束日期"), 0, false);
    AddLookupColumn(f, "LCQB00", QStringLiteral("临床期别"), 0, false);
    AddLookupColumn(f, "XMBH00", QStringLiteral("项目编号"), 0, false);
    AddLookupColumn(f, "XMID00", QStringLiteral("项目"), 0, false);
    IEdtXMBH->setQueryOption(
        LookupOption(QStringLiteral("VW_KY_XMBMZY"), f, QStringLiteral("XMBH00"), QStringLiteral("XMMC00")));
}

// The research note carries no type, buyer, settlement, discount or acceptor of its own
// choosing: those boxes keep their first entries out of sight.
void TfrmYK_YPRK_KY::hideOrdinaryHead()
{
    const QList<QWidget *> hidden = {ECmbRKLX,  ECmbCGY,     ECmbJSFS,  UEdtZKJE, IEdtJLR,
                                     EditSWDJH, ChkShowYKKC, TBtnInput, TbtnYSD};
    for (QWidget *w : hidden)
        w->setVisible(false);
    for (QLabel *l : findChildren<QLabel *>())
        if (hidden.contains(l->buddy()))
            l->setVisible(false);
}

void TfrmYK_YPRK_KY::FormShow()
{
    TfrmYK_YPRK::FormShow();
    hideOrdinaryHead();
    clearProject();
}

void TfrmYK_YPRK_KY::LoadLines(const QString &number)
{
    QueryYPRKMX->SQL = ResearchReceiptLinesSql();
    QueryYPRKMX->Params = {number.trimmed()};
    try {
        QueryYPRKMX->Open();
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message());
    }
}

void TfrmYK_YPRK_KY::EditModeChanged(int mode)
{
    TfrmYK_YPRK::EditModeChanged(mode);
    const bool entering = mode != 0;
    for (QWidget *w :
         {static_cast<QWidget *>(IEdtXMBH), static_cast<QWidget *>(EcbGCBZ), static_cast<QWidget *>(EcmbYPMC),
          static_cast<QWidget *>(EdtBH01), static_cast<QWidget *>(EdtBH02), static_cast<QWidget *>(EdtSL00),
          static_cast<QWidget *>(EdtPH00)})
        w->setEnabled(entering);
    if (entering)
        IEdtXMBH->setFocus();
}

// ---------------------------------------------------------------------------
// Project, disease kind and trial drug

void TfrmYK_YPRK_KY::clearProject()
{
    for (QLineEdit *e : {static_cast<QLineEdit *>(IEdtXMBH), EdtSYLB, EdtPJH000, EdtSBDW, EdtKSRQ, EdtJSRQ, EdtYWBH})
        e->clear();
    IEdtXMBH->SelectedValues.clear();
    EcbGCBZ->clear();
    EcbGCBZ->Values().clear();
    EcmbYPMC->clear();
    EcmbYPMC->Values().clear();
    LblYPDW->clear();
    m_project = 0;
    m_disease = 0;
}

void TfrmYK_YPRK_KY::showProjectFields(const QVariantMap &row)
{
    EdtSYLB->setText(row.value(QStringLiteral("YWLB00")).toString().trimmed());
    EdtPJH000->setText(row.value(QStringLiteral("PJH000")).toString().trimmed());
    EdtSBDW->setText(row.value(QStringLiteral("DWMC00")).toString().trimmed());
    EdtKSRQ->setText(row.value(QStringLiteral("SJKSRQ")).toString().trimmed());
    EdtJSRQ->setText(row.value(QStringLiteral("SJJSRQ")).toString().trimmed());
}

void TfrmYK_YPRK_KY::IEdtXMBHExit()
{
    const QString project = LookupValue(IEdtXMBH, QStringLiteral("XMID00")).trimmed();
    if (project.isEmpty())
        return;
    QVariantMap row;
    for (const char *f : {"YWLB00", "PJH000", "DWMC00", "SJKSRQ", "SJJSRQ"})
        row.insert(QLatin1String(f), LookupValue(IEdtXMBH, QLatin1String(f)));
    showProjectFields(row);
    if (EditMode == 1 && project.toInt() != m_project) {
        m_project = project.toInt();
        fillDiseaseKinds(m_project);
    }
}

void TfrmYK_YPRK_KY::fillDiseaseKinds(int project)
{
    EcbGCBZ->clear();
    EcbGCBZ->Values().clear();
    EcbGCBZ->addItem(QString());
    EcbGCBZ->Values() << QStringLiteral("0");
    try {
        QSqlQuery q = His().exec(
            QStringLiteral("SELECT JBMC00,YPID00,GCBZID FROM vw_KY_GCBZYP WHERE XMID00=? ORDER BY GCBZID"), {project});
        while (q.next()) {
            EcbGCBZ->addItem(q.value(0).toString().trimmed());
            EcbGCBZ->Values() << q.value(2).toString().trimmed();
        }
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message());
    }
    EcbGCBZ->SetItemIndex(0);
    EcmbYPMC->clear();
    EcmbYPMC->Values().clear();
}

void TfrmYK_YPRK_KY::EcbGCBZChange()
{
    EcmbYPMC->clear();
    EcmbYPMC->Values().clear();
    EcmbYPMC->addItem(QString());
    EcmbYPMC->Values() << QStringLiteral("0");
    EcmbYPMC->SetItemIndex(0);
    EdtYWBH->clear();
    LblYPDW->clear();
    const QString disease = EcbGCBZ->ItemIndex() >= 0 ? EcbGCBZ->CurrentValue() : QString();
    if (disease.isEmpty() || disease == QLatin1String("0"))
        return;
    m_disease = disease.toInt();
    try {
        QSqlQuery q = His().exec(
            QStringLiteral("SELECT a.YPBM00,a.YPMC00,b.GCBZID,a.YPID00,a.XMID00 FROM KY_SYYP00 a"
                           " JOIN KY_GCBZBM b ON a.XMID00=b.XMID00 AND a.YPID00=b.YPID00 WHERE b.GCBZID=?"
                           " UNION ALL"
                           " SELECT a.YPBM00,a.YPMC00,b.GCBZID,a.YPID00,a.XMID00 FROM KY_SYYP00 a"
                           " JOIN VW_KY_GCBZBM_HB b ON a.XMID00=b.XMID00 AND a.YPID00=b.YPID00 WHERE b.GCBZID=?"),
            {disease.toInt(), disease.toInt()});
        while (q.next()) {
            EcmbYPMC->addItem(q.value(1).toString().trimmed());
            EcmbYPMC->Values() << q.value(3).toString().trimmed();
            m_disease = q.value(2).toInt();
            m_project = q.value(4).toInt();
        }
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message());
    }
}

void TfrmYK_YPRK_KY::EcmbYPMCChange()
{
    const QString drug = EcmbYPMC->ItemIndex() >= 0 ? EcmbYPMC->CurrentValue() : QString();
    EdtYWBH->clear();
    LblYPDW->clear();
    if (drug.isEmpty() || drug == QLatin1String("0"))
        return;
    try {
        QSqlQuery q = His().exec(QStringLiteral("SELECT YPBM00,YPDW00 FROM KY_SYYP00 WHERE YPID00=?"), {drug.toInt()});
        if (q.next()) {
            EdtYWBH->setText(q.value(0).toString().trimmed());
            LblYPDW->setText(q.value(1).toString().trimmed());
        }
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message());
    }
}

void TfrmYK_YPRK_KY::chooseByCaption(TExpandComboBox *box, const QString &caption)
{
    const int i = box->findText(caption.trimmed());
    if (i >= 0)
        box->SetItemIndex(i);
}

void TfrmYK_YPRK_KY::ShowReceiptProject()
{
    try {
        const ResearchHeadKeys keys = ResearchReceiptKeys(NoteNumber(), His());
        m_project = keys.project.toInt();
        m_disease = keys.disease.toInt();
        QSqlQuery p = His().exec(QStringLiteral("SELECT XMBH00,XMMC00,LCQB00,PJH000,YWLB00,DWMC00,SJKSRQ,SJJSRQ,PYSM00,"
                                                "WBSM00,XMID00 FROM VW_KY_XMBMZY WHERE XMID00=?"),
                                 {m_project});
        if (!p.next())
            return;
        QVariantMap row;
        const QSqlRecord r = p.record();
        for (int i = 0; i < r.count(); ++i)
            row.insert(r.fieldName(i).toUpper(), r.value(i));
        IEdtXMBH->setText(row.value(QStringLiteral("XMMC00")).toString().trimmed());
        showProjectFields(row);
        fillDiseaseKinds(m_project);
        QSqlQuery l = His().exec(QStringLiteral("SELECT DISTINCT b.YPBM00,a.GCBZMC,a.YPMC00 FROM VW_YK_YPRKMX a"
                                                " JOIN BM_YD0000 b ON a.YPNM00=b.YPNM00 WHERE a.RKDH00=?"),
                                 {NoteNumber()});
        if (!l.next())
            return;
        chooseByCaption(EcbGCBZ, l.value(1).toString());
        EcbGCBZChange();
        EdtYWBH->setText(l.value(0).toString().trimmed());
        const int drug = EcmbYPMC->findText(l.value(2).toString().trimmed());
        if (drug >= 0) {
            EcmbYPMC->SetItemIndex(drug);
            EcmbYPMCChange();
        }
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message());
    }
}

// ---------------------------------------------------------------------------
// Loading, adding, saving, cancelling, printing

void TfrmYK_YPRK_KY::UMEdtRKDHKeyDown(int key, Qt::KeyboardModifiers shift)
{
    if (!IsEnterKey(key))
        return;
    if (EditMode == 1 || EditMode == 2) {
        // The receipt type box is out of sight here: the head starts at the project.
        IEdtXMBH->setFocus();
        return;
    }
    TfrmYK_YPRK::UMEdtRKDHKeyDown(key, shift);
    clearProject();
    if (!NoteNumber().isEmpty() && QueryYPRKD->Active() && !QueryYPRKD->IsEmpty())
        ShowReceiptProject();
}

void TfrmYK_YPRK_KY::NewDocument()
{
    TfrmYK_YPRK::NewDocument();
    clearProject();
    for (QLineEdit *e : {static_cast<QLineEdit *>(EdtBH01), static_cast<QLineEdit *>(EdtBH02),
                         static_cast<QLineEdit *>(EdtSL00), EdtPH00})
        e->clear();
    IEdtXMBH->setFocus();
}

std::optional<EntryFault> TfrmYK_YPRK_KY::ValidateDocument()
{
    // A line without a number id stops the save before any other check.
    if (QueryYPRKMX->Active()) {
        const QString unknown = UnknownNumbersText(*QueryYPRKMX);
        if (!unknown.isEmpty())
            return EntryFault{-1, FirstNumberField, UnknownNumbersRefusal(unknown)};
    }
    return TfrmYK_YPRK::ValidateDocument();
}

void TfrmYK_YPRK_KY::ShowFault(const EntryFault &fault)
{
    if (fault.field != FirstNumberField) {
        TfrmYK_YPRK::ShowFault(fault);
        return;
    }
    ShowWarning(fault.text);
    EdtBH01->setFocus();
}

void TfrmYK_YPRK_KY::writeNote(ReceiptHead &head, bool adding)
{
    if (adding) {
        head.project = m_project ? QVariant(m_project) : QVariant();
        head.disease = m_disease ? QVariant(m_disease) : QVariant();
    } else {
        head.number = UMEdtRKDH->text().trimmed();
    }
    SaveResearchReceipt(head, *QueryYPRKMX, adding);
    if (adding) {
        UMEdtRKDH->setText(head.number);
        m_noteNumber = head.number;
    }
}

ReceiptCheckRules TfrmYK_YPRK_KY::noteCheckRules() const
{
    ReceiptCheckRules rules = TfrmYK_YPRK::noteCheckRules();
    rules.researchNote = true;
    return rules;
}

void TfrmYK_YPRK_KY::CancelEdits()
{
    LblYPDW->clear();
    TfrmYK_YPRK::CancelEdits();
    if (UMEdtRKDH->text().trimmed().isEmpty())
        clearProject();
}

void TfrmYK_YPRK_KY::PrintDocument()
{
    if (!QueryYPRKD->Active() || QueryYPRKD->IsEmpty())
        return;
    PrintResearchReceipt(NoteNumber());
}

// ---------------------------------------------------------------------------
// The range of numbers

bool TfrmYK_YPRK_KY::lastLineOpen() const
{
    const YkQuery *q = QueryYPRKMX;
    if (!q->Active() || q->IsEmpty())
        return false;
    const int last = q->RecordCount() - 1;
    return q->State(last) == YkQuery::Inserted && isBlankText(q->Value(last, QStringLiteral("YPMC00"))) &&
           isBlankText(q->Value(last, QStringLiteral("FPFLH0")));
}

void TfrmYK_YPRK_KY::focusRangeField(int field)
{
    switch (RangeField(field)) {
    case RangeField::Disease:
        EcbGCBZ->setFocus();
        break;
    case RangeField::TrialDrug:
        EcmbYPMC->setFocus();
        break;
    case RangeField::FirstNumber:
        EdtBH01->setFocus();
        break;
    case RangeField::Quantity:
        EdtSL00->setFocus();
        break;
    case RangeField::Batch:
        EdtPH00->setFocus();
        break;
    case RangeField::None:
        break;
    }
}

void TfrmYK_YPRK_KY::EdtPH00KeyDown(int key, Qt::KeyboardModifiers)
{
    if (!IsEnterKey(key) || (EditMode != 1 && EditMode != 2))
        return;
    YkQuery *q = QueryYPRKMX;
    try {
        RangeEntry e;
        e.project = m_project;
        e.disease = m_disease;
        e.diseaseText = EcbGCBZ->ItemIndex() >= 0 ? EcbGCBZ->currentText() : QString();
        e.drugChosen = EcmbYPMC->ItemIndex() >= 0;
        e.trialDrug = e.drugChosen ? EcmbYPMC->CurrentValue() : QString();
        e.first = EdtBH01->text();
        e.last = EdtBH02->text();
        e.quantity = EdtSL00->text();
        e.batch = EdtPH00->text();
        const bool required = e.drugChosen && TrialDrugNeedsNumbers(e.trialDrug);
        const RangeVerdict verdict = CheckRangeEntry(e, required);
        if (verdict.kind == RangeVerdict::Refuse) {
            ShowWarning(verdict.text);
            focusRangeField(int(verdict.focus));
            return;
        }
        if (verdict.kind == RangeVerdict::Ask && !AskYesNo(verdict.text, QStringLiteral("信息提示")))
            return;
        QString refusal;
        const MedicationRange range = ParseMedicationRange(e.first, e.last, refusal);
        // A range right after another adds to it; after the user worked in the grid (or
        // first after a stored note was opened) it replaces the lines.
        if (!lastLineOpen()) {
            while (q->RecordCount() > 0)
                q->DeleteRow(q->RecordCount() - 1);
            q->AppendRow();
        }
        if (EditMode == 2) {
            const ResearchHeadKeys keys = ResearchReceiptKeys(NoteNumber(), His());
            m_project = keys.project.toInt();
            m_disease = keys.disease.toInt();
            e.project = m_project;
            e.disease = m_disease;
        }
        const int last = q->RecordCount() - 1;
        e.receiptDate = q->Value(last, QStringLiteral("JHRQ00")).toString().trimmed();
        if (e.receiptDate.isEmpty())
            e.receiptDate = DateToYMD(WorkstationNow().date());
        const QList<QVariantMap> lines = RangeLines(e, range, ReceiptAmountRules::FromParams());
        // One warning for the whole range, not one per line past the limit.
        m_holdLineLimitWarning = true;
        m_lineLimitPassed = false;
        const auto release = qScopeGuard([this] { m_holdLineLimitWarning = false; });
        for (const QVariantMap &line : lines) {
            q->SetRecNo(q->RecordCount() - 1);
            for (auto it = line.cbegin(); it != line.cend(); ++it)
                setLine(it.key(), it.value());
            q->SetRecNo(q->AppendRow());
            setLine(QStringLiteral("JHRQ00"), e.receiptDate);
        }
        m_holdLineLimitWarning = false;
        if (m_lineLimitPassed)
            ShowWarning(QStringLiteral("一张入库单最多允许输入") + QString::number(ParamYK_RCKTJDDYHS) +
                        QStringLiteral("条药品!"));
    } catch (const DbError &e) {
        RollbackQuietly();
        ShowErrorDetail(QStringLiteral("错误"), e.message());
    }
}

bool TfrmYK_YPRK_KY::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (IsEnterKey(k->key())) {
            if (watched == EcbGCBZ) {
                EcmbYPMC->setFocus();
                return true;
            }
            if (watched == EcmbYPMC) {
                IEdtGHDW->setFocus();
                return true;
            }
            if (watched == EdtBH01 || watched == EdtBH02 || watched == EdtSL00) {
                (watched == EdtBH01   ? static_cast<QWidget *>(EdtBH02)
                 : watched == EdtBH02 ? static_cast<QWidget *>(EdtSL00)
                                      : static_cast<QWidget *>(EdtPH00))
                    ->setFocus();
                return true;
            }
            if (watched == EdtPH00) {
                EdtPH00KeyDown(k->key(), k->modifiers());
                return true;
            }
        }
    }
    return TfrmYK_YPRK::eventFilter(watched, event);
}
