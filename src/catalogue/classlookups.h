#pragma once
// The look-up edits some sites use in place of the pharmacology and dosage-form
// lists: IEdtYL on the pharmacology classes (BM_YPYL00) and IEdtJX on the dosage
// forms (BM_YPJX00) of the chosen category. They stay empty and read-only while
// no category is chosen; Enter in the pharmacology look-up moves to the
// dosage-form one; a choice (or an emptied edit) is told so that the list reloads.
#include <QObject>
#include <QString>

class QWidget;
class TInputEditBDE;
class TQueryOption;

// A class look-up over the table: 30 rows, columns name, code, pinyin, wubi.
TQueryOption ClassLookupOption(bool pharmacology);

class TClassLookups : public QObject
{
    Q_OBJECT
public:
    explicit TClassLookups(QWidget *form);

    // The category the look-ups search in; empty ("<全部>") empties them and makes them read-only.
    void SetCategory(const QString &categoryCode);
    void SetEnabled(bool enabled);

    // The code of the row chosen; empty when none is.
    QString PharmacologyCode() const;
    QString DosageFormCode() const;

    TInputEditBDE *IEdtYL;
    TInputEditBDE *IEdtJX;

Q_SIGNALS:
    void Changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TInputEditBDE *make(QWidget *form, const char *name, bool pharmacology);
    void entered(TInputEditBDE *edit);

    QString m_pharmacology;
    QString m_dosageForm;
};
