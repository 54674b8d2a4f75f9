/*
 * Builds the two class look-up edits, keeps both filtered by one category and remembers the code
 * last accepted in each. Enter in an edit runs entered(), which compares the chosen code with the
 * remembered one and emits Changed only when they differ. SetCategory() resets edits, filters and
 * remembered codes together, without emitting Changed.
 */
#include "catalogue/classlookups.h"

#include "foundation/handlerframe.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupsql.h"

#include <QEvent>

namespace {

QString chosenCode(const TInputEditBDE *edit)
{
    // Index 1 is the code, because ClassLookupOption() adds the name column first and the code
    // second. Reordering those columns means changing this index.
    return edit->SelectedValues.value(1).trimmed();
}

} // namespace

TQueryOption ClassLookupOption(bool pharmacology)
{
    QStringList f;
    AddLookupColumn(f, pharmacology ? "YLMC00" : "JXMC00", QStringLiteral("名称"), 160, true);
    AddLookupColumn(f, pharmacology ? "YLBH00" : "JXBH00", QStringLiteral("编号"), 60, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音首码"), 70, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔首码"), 70, true);
    TQueryOption option =
        pharmacology ? LookupOption(QStringLiteral("BM_YPYL00"), f, QStringLiteral("YLBH00"), QStringLiteral("YLMC00"))
                     : LookupOption(QStringLiteral("BM_YPJX00"), f, QStringLiteral("JXBH00"), QStringLiteral("JXMC00"));
    option.RecordNumber = 30;
    return option;
}

TClassLookups::TClassLookups(QWidget *form) : QObject(form)
{
    // Both edits must exist before SetCategory() runs, since it walks through the two of them. The
    // form is their parent and owns them.
    IEdtYL = make(form, "IEdtYL", true);
    IEdtJX = make(form, "IEdtJX", false);
    SetCategory(QString());
}

TInputEditBDE *TClassLookups::make(QWidget *form, const char *name, bool pharmacology)
{
    auto *edit = new TInputEditBDE(form);
    edit->setObjectName(QLatin1String(name));
    edit->setDataBaseName(QStringLiteral("HIS_DB"));
    edit->setQueryOption(ClassLookupOption(pharmacology));
    edit->installEventFilter(this);
    connect(edit, &TInputEditBDE::KeyDown, this, [this, edit](int key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            RunHandler([this, edit] { entered(edit); });
    });
    return edit;
}

bool TClassLookups::eventFilter(QObject *watched, QEvent *event)
{
    // The cast holds because make() installs this filter on TInputEditBDE objects only. The
    // options are applied anew at each focus, and the event still goes on to the edit.
    if (event->type() == QEvent::FocusIn)
        ApplyUserLookupOptions(static_cast<TInputEditBDE *>(watched));
    return QObject::eventFilter(watched, event);
}

void TClassLookups::entered(TInputEditBDE *edit)
{
    // Emptying the text alone would leave the former row in SelectedValues, and its code would
    // count as chosen again.
    if (edit->text().trimmed().isEmpty())
        edit->SelectedValues.clear();
    QString &code = edit == IEdtYL ? m_pharmacology : m_dosageForm;
    const QString chosen = chosenCode(edit);
    // The new code is stored before the signal, so a slot that asks PharmacologyCode() or
    // DosageFormCode() gets the new value. Enter on an unchanged choice causes no reload.
    if (chosen != code) {
        code = chosen;
        Q_EMIT Changed();
    }
    // After the reload, which may have moved the focus.
    if (edit == IEdtYL)
        IEdtJX->setFocus();
}

void TClassLookups::SetCategory(const QString &categoryCode)
{
    // No category: the look-ups search a category of their own, as they always have.
    const QVariantList filter{categoryCode.trimmed().isEmpty() ? QStringLiteral("5") : categoryCode.trimmed()};
    for (TInputEditBDE *edit : {IEdtYL, IEdtJX}) {
        edit->clear();
        edit->SelectedValues.clear();
        edit->setReadOnly(categoryCode.isEmpty());
        edit->QueryOption().FilterStr = QStringLiteral("LBBH00 = ?");
        edit->QueryOption().FilterParams = filter;
    }
    m_pharmacology.clear();
    m_dosageForm.clear();
}

// Enabling does not lift the read-only state, which SetCategory() alone controls.
void TClassLookups::SetEnabled(bool enabled)
{
    IEdtYL->setEnabled(enabled);
    IEdtJX->setEnabled(enabled);
}

QString TClassLookups::PharmacologyCode() const
{
    return m_pharmacology;
}

QString TClassLookups::DosageFormCode() const
{
    return m_dosageForm;
}
