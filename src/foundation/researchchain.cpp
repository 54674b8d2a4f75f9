/*
 * Drives a chain of dependent boxes in which each choice decides what the next one offers:
 * project, disease kind, trial drug, then numbers and quantity. ProjectLeft or ShowProject fills
 * the disease kinds of a project, DiseaseChanged reads the drugs of the chosen kind, and
 * DrugChanged shows the drug's code and unit. Entry gathers the result for ConfirmRange, which
 * turns the verdict on it into a message, a question or a focus change. Both combo boxes keep
 * their ids in Values(), index for index with the items, so the two must be filled and emptied
 * together.
 */
#include "foundation/researchchain.h"

#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupsql.h"
#include "foundation/lookupvalue.h"
#include "foundation/medicationrange.h"
#include "foundation/messages.h"
#include "foundation/usermaskedit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>

TResearchChain::TResearchChain(QWidget *form) : QObject(form), m_form(form)
{
    auto edit = [form](const char *name) {
        auto *e = new QLineEdit(form);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        return e;
    };
    auto digits = [form](const char *name, int width) {
        auto *e = new TUserMaskEdit(form);
        e->setObjectName(QLatin1String(name));
        e->SetUserMaskType(uvInt);
        e->SetMaxLength(width);
        return e;
    };
    // No signal of the project box is connected here, so the screen itself has to call ProjectLeft
    // when the user leaves it.
    IEdtXMBH = new TInputEditBDE(form);
    IEdtXMBH->setObjectName(QStringLiteral("IEdtXMBH"));
    IEdtXMBH->setDataBaseName(QStringLiteral("HIS_DB"));
    configureProjectLookup();
    EdtSYLB = edit("EdtSYLB");
    EdtPJH000 = edit("EdtPJH000");
    EdtSBDW = edit("EdtSBDW");
    EdtKSRQ = edit("EdtKSRQ");
    EdtJSRQ = edit("EdtJSRQ");
    EcbGCBZ = new TExpandComboBox(form);
    EcbGCBZ->setObjectName(QStringLiteral("EcbGCBZ"));
    // QComboBox emits activated for the user's own choices, not for an index set by code. That is
    // why the Choose methods call DiseaseChanged and DrugChanged themselves.
    connect(EcbGCBZ, &QComboBox::activated, this, [this] { DiseaseChanged(); });
    EcmbYPMC = new TExpandComboBox(form);
    EcmbYPMC->setObjectName(QStringLiteral("EcmbYPMC"));
    connect(EcmbYPMC, &QComboBox::activated, this, [this] { DrugChanged(); });
    EdtYWBH = edit("EdtYWBH");
    EdtBH01 = digits("EdtBH01", MaxNumberWidth);
    EdtBH02 = digits("EdtBH02", MaxNumberWidth);
    EdtSL00 = digits("EdtSL00", 9);
    LblYPDW = new QLabel(form);
    LblYPDW->setObjectName(QStringLiteral("LblYPDW"));
    // Wide enough for a project, a disease kind and a trial drug name to be read whole.
    IEdtXMBH->setMinimumWidth(260);
    EcbGCBZ->setMinimumWidth(150);
    EcmbYPMC->setMinimumWidth(200);
}

void TResearchChain::configureProjectLookup()
{
    QStringList f;
    AddLookupColumn(f, "XMMC00", QStringLiteral("项目名称"), 220, true);
    AddLookupColumn(f, "PJH000", QStringLiteral("批准文号"), 120, true);
    AddLookupColumn(f, "YWLB00", QStringLiteral("药物类别"), 80, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔首码"), 70, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音首码"), 70, true);
    // The columns from here on have width 0, but they are not spare: ProjectLeft reads DWMC00,
    // SJKSRQ, SJJSRQ and XMID00 by these names.
    AddLookupColumn(f, "DWMC00", QStringLiteral("申办单位"), 0, false);
    AddLookupColumn(f, "SJKSRQ", QStringLiteral("开始日期"), 0, false);
    AddLookupColumn(f, "SJJSRQ", QStringLiteral("结束日期"), 0, false);
    AddLookupColumn(f, "LCQB00", QStringLiteral("临床期别"), 0, false);
    AddLookupColumn(f, "XMBH00", QStringLiteral("项目编号"), 0, false);
    AddLookupColumn(f, "XMID00", QStringLiteral("项目"), 0, false);
    IEdtXMBH->setQueryOption(
        LookupOption(QStringLiteral("VW_KY_XMBMZY"), f, QStringLiteral("XMBH00"), QStringLiteral("XMMC00")));
}

// The grid is returned without a parent, so the caller has to install it on a widget or in another
// layout.
QGridLayout *TResearchChain::Layout(const QList<QPair<QString, QWidget *>> &more)
{
    auto *g = new QGridLayout;
    g->setHorizontalSpacing(6);
    int col = 0;
    // Places an optional label and then its box, moving col past both. With span 3 the project
    // label takes column 0, the box columns 1 to 3, and the next label starts at column 4. An
    // empty text adds no label and uses no column for one.
    auto put = [this, g, &col](int row, const QString &text, QWidget *w, int span = 1) {
        if (!text.isEmpty()) {
            auto *l = new QLabel(text, m_form);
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
    // The second row starts again at the left edge; put only ever moves col forward.
    col = 0;
    put(1, QStringLiteral("观察病种"), EcbGCBZ);
    put(1, QStringLiteral("药物名称"), EcmbYPMC, 2);
    put(1, QStringLiteral("药物编码"), EdtYWBH);
    put(1, QStringLiteral("用药编号"), EdtBH01);
    put(1, QStringLiteral("--"), EdtBH02);
    put(1, QStringLiteral("数量"), EdtSL00);
    g->addWidget(LblYPDW, 1, col++);
    for (const auto &[label, widget] : more)
        put(1, label, widget);
    return g;
}

void TResearchChain::Clear()
{
    for (QLineEdit *e : {static_cast<QLineEdit *>(IEdtXMBH), EdtSYLB, EdtPJH000, EdtSBDW, EdtKSRQ, EdtJSRQ, EdtYWBH})
        e->clear();
    // The look-up box keeps its selected row apart from its text, so clearing the text alone is
    // not relied on.
    IEdtXMBH->SelectedValues.clear();
    EcbGCBZ->clear();
    EcbGCBZ->Values().clear();
    EcmbYPMC->clear();
    EcmbYPMC->Values().clear();
    LblYPDW->clear();
    // With Project back at 0, choosing the same project again counts as a change in ProjectLeft
    // and refills the disease kinds.
    Project = 0;
    Disease = 0;
}

void TResearchChain::ClearRange()
{
    EdtBH01->clear();
    EdtBH02->clear();
    EdtSL00->clear();
}

// The read-only detail boxes are left out, since the user cannot type into them in either state.
void TResearchChain::SetEnabled(bool enabled)
{
    for (QWidget *w :
         {static_cast<QWidget *>(IEdtXMBH), static_cast<QWidget *>(EcbGCBZ), static_cast<QWidget *>(EcmbYPMC),
          static_cast<QWidget *>(EdtBH01), static_cast<QWidget *>(EdtBH02), static_cast<QWidget *>(EdtSL00)})
        w->setEnabled(enabled);
}

// Expects upper-case field names as keys. A field absent from the row empties its box, because
// QVariantMap::value then yields an invalid QVariant.
void TResearchChain::showProjectFields(const QVariantMap &row)
{
    EdtSYLB->setText(row.value(QStringLiteral("YWLB00")).toString().trimmed());
    EdtPJH000->setText(row.value(QStringLiteral("PJH000")).toString().trimmed());
    EdtSBDW->setText(row.value(QStringLiteral("DWMC00")).toString().trimmed());
    EdtKSRQ->setText(row.value(QStringLiteral("SJKSRQ")).toString().trimmed());
    EdtJSRQ->setText(row.value(QStringLiteral("SJJSRQ")).toString().trimmed());
}

void TResearchChain::ProjectLeft(bool fillKinds)
{
    const QString project = LookupValue(IEdtXMBH, QStringLiteral("XMID00")).trimmed();
    // Without a chosen project everything stays as it is, including the details and lists already
    // shown.
    if (project.isEmpty())
        return;
    QVariantMap row;
    for (const char *f : {"YWLB00", "PJH000", "DWMC00", "SJKSRQ", "SJJSRQ"})
        row.insert(QLatin1String(f), LookupValue(IEdtXMBH, QLatin1String(f)));
    showProjectFields(row);
    // Leaving the box without a new choice must not refill the list, as that would throw away the
    // disease kind and drug already chosen. Without fillKinds only the detail boxes change, and
    // Project keeps its value.
    if (fillKinds && project.toInt() != Project) {
        Project = project.toInt();
        Disease = 0;
        fillDiseaseKinds(Project);
    }
}

// Rebuilds the disease kinds and empties the drug list, whose entries belonged to the former kind.
// If the query fails, the user sees the error and the blank item is still there to be selected.
void TResearchChain::fillDiseaseKinds(int project)
{
    EcbGCBZ->clear();
    EcbGCBZ->Values().clear();
    EcbGCBZ->addItem(QString());
    // The blank item needs an id of its own to keep the indexes aligned; "0" is the value
    // DiseaseChanged takes as no choice.
    EcbGCBZ->Values() << QStringLiteral("0");
    try {
        QSqlQuery q = His().exec(
            QStringLiteral("SELECT JBMC00,YPID00,GCBZID FROM vw_KY_GCBZYP WHERE XMID00=? ORDER BY GCBZID"), {project});
        while (q.next()) {
            EcbGCBZ->addItem(q.value(0).toString().trimmed());
            EcbGCBZ->Values() << q.value(2).toString().trimmed();
        }
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
    }
    EcbGCBZ->SetItemIndex(0);
    // The drug box is left without even a blank item, so DrugChosen is false until DiseaseChanged
    // has run.
    EcmbYPMC->clear();
    EcmbYPMC->Values().clear();
}

// Rebuilds the drug list for the current disease kind. The old drug's code and unit are cleared
// first, so they cannot stand beside the new list even when the kind is blank or the query fails.
void TResearchChain::DiseaseChanged()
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
    Disease = disease.toInt();
    try {
        // The kind's id may be found in KY_GCBZBM or in VW_KY_GCBZBM_HB, so it is bound once for
        // each half. UNION ALL removes no duplicates: a drug matched in both halves is listed
        // twice.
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
            Disease = q.value(2).toInt();
            // Each row overwrites the project and the last one stands. When no row is found,
            // Project keeps its former value.
            Project = q.value(4).toInt();
        }
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
    }
}

// Clears code and unit before the query, so a blank choice, an unknown drug or a failed read
// leaves both empty.
void TResearchChain::DrugChanged()
{
    const QString drug = TrialDrug();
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
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
    }
}

// Unlike ProjectLeft, this refills the disease kinds even when the project is already the current
// one. An unknown project or a failed query returns false before the detail boxes and lists are
// touched.
bool TResearchChain::ShowProject(int project)
{
    Project = project;
    try {
        QSqlQuery p = His().exec(QStringLiteral("SELECT XMBH00,XMMC00,LCQB00,PJH000,YWLB00,DWMC00,SJKSRQ,SJJSRQ,PYSM00,"
                                                "WBSM00,XMID00 FROM VW_KY_XMBMZY WHERE XMID00=?"),
                                 {project});
        if (!p.next())
            return false;
        QVariantMap row;
        const QSqlRecord r = p.record();
        for (int i = 0; i < r.count(); ++i)
            row.insert(r.fieldName(i).toUpper(), r.value(i));
        IEdtXMBH->setText(row.value(QStringLiteral("XMMC00")).toString().trimmed());
        showProjectFields(row);
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
        return false;
    }
    fillDiseaseKinds(project);
    return true;
}

bool TResearchChain::ChooseDisease(int disease)
{
    // The id is searched as decimal text in Values(), and the index found there also serves the
    // items. Id 0 therefore finds the blank item.
    const int i = int(EcbGCBZ->Values().indexOf(QString::number(disease)));
    if (i < 0)
        return false;
    EcbGCBZ->SetItemIndex(i);
    DiseaseChanged();
    return true;
}

bool TResearchChain::chooseByCaption(TExpandComboBox *box, const QString &caption)
{
    // findText by default wants the whole text in the same case. The items were trimmed when
    // added, so the caption is trimmed too; of several equal captions the first is taken.
    const int i = box->findText(caption.trimmed());
    if (i < 0)
        return false;
    box->SetItemIndex(i);
    return true;
}

bool TResearchChain::ChooseDiseaseByCaption(const QString &caption)
{
    if (!chooseByCaption(EcbGCBZ, caption))
        return false;
    DiseaseChanged();
    return true;
}

bool TResearchChain::ChooseDrugByCaption(const QString &caption)
{
    if (!chooseByCaption(EcmbYPMC, caption))
        return false;
    DrugChanged();
    return true;
}

// Takes a snapshot of the boxes without checking it: numbers and quantity are passed on as typed,
// and judging them is left to ConfirmRange.
RangeEntry TResearchChain::Entry() const
{
    RangeEntry e;
    e.project = Project;
    e.disease = Disease;
    e.diseaseText = DiseaseText();
    e.drugChosen = DrugChosen();
    e.trialDrug = TrialDrug();
    e.first = EdtBH01->text();
    e.last = EdtBH02->text();
    e.quantity = EdtSL00->text();
    return e;
}

bool TResearchChain::ConfirmRange(const RangeEntry &e, QWidget *batchBox)
{
    // Whether the drug needs numbers is asked only when an item is selected, since trialDrug is
    // otherwise an empty text.
    const bool required = e.drugChosen && TrialDrugNeedsNumbers(e.trialDrug);
    const RangeVerdict verdict = CheckRangeEntry(e, required);
    // Go, Nothing and Ask return from within the switch. Only Refuse goes on to the warning and
    // the focus change below, and it ends in false.
    switch (verdict.kind) {
    case RangeVerdict::Go:
        return true;
    case RangeVerdict::Nothing:
        return false;
    case RangeVerdict::Ask:
        return AskYesNo(verdict.text, QStringLiteral("信息提示"));
    case RangeVerdict::Refuse:
        break;
    }
    ShowWarning(verdict.text);
    QWidget *box = nullptr;
    switch (verdict.focus) {
    case RangeField::Disease:
        box = EcbGCBZ;
        break;
    case RangeField::TrialDrug:
        box = EcmbYPMC;
        break;
    case RangeField::FirstNumber:
        box = EdtBH01;
        break;
    case RangeField::Quantity:
        box = EdtSL00;
        break;
    case RangeField::Batch:
        // A screen that passes no batch box gets the focus on the quantity box instead.
        box = batchBox ? batchBox : EdtSL00;
        break;
    case RangeField::None:
        break;
    }
    if (box)
        box->setFocus();
    return false;
}

QString TResearchChain::DiseaseText() const
{
    return EcbGCBZ->ItemIndex() >= 0 ? EcbGCBZ->currentText() : QString();
}

bool TResearchChain::DrugChosen() const
{
    // The blank item counts as chosen here: after DiseaseChanged this is true with TrialDrug "0",
    // while after fillDiseaseKinds it is false with an empty TrialDrug.
    return EcmbYPMC->ItemIndex() >= 0;
}

QString TResearchChain::TrialDrug() const
{
    return EcmbYPMC->ItemIndex() >= 0 ? EcmbYPMC->CurrentValue() : QString();
}
