#pragma once
// The head boxes with which a research store's entry screens choose what a document is
// about: the trial project (look-up over VW_KY_XMBMZY with its details beside it), the
// observed disease kind of the project, the trial drug of the disease kind with its
// code and unit, and the range of medication numbers with the quantity per package.
// The receipt and the requisition of the research store lay these boxes out in their
// own heads and run the chain through the steps below; the current project and disease
// kind of the document are kept here.
#include "foundation/medicationrange.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class QGridLayout;
class QLabel;
class QLineEdit;
class QWidget;
class TExpandComboBox;
class TInputEditBDE;
class TUserMaskEdit;

class TResearchChain : public QObject
{
    Q_OBJECT
public:
    // The boxes are children of the form, named as the screens name them.
    explicit TResearchChain(QWidget *form);

    TInputEditBDE *IEdtXMBH;
    QLineEdit *EdtSYLB;
    QLineEdit *EdtPJH000;
    QLineEdit *EdtSBDW;
    QLineEdit *EdtKSRQ;
    QLineEdit *EdtJSRQ;
    TExpandComboBox *EcbGCBZ;
    TExpandComboBox *EcmbYPMC;
    QLineEdit *EdtYWBH;
    TUserMaskEdit *EdtBH01;
    TUserMaskEdit *EdtBH02;
    TUserMaskEdit *EdtSL00;
    QLabel *LblYPDW;

    // The document's current project and disease kind (0 for none).
    int Project = 0;
    int Disease = 0;

    // Lays the boxes out in two rows: project with its details, then disease kind, trial
    // drug, code, numbers, quantity and unit, followed by the screen's own boxes.
    QGridLayout *Layout(const QList<QPair<QString, QWidget *>> &more = {});
    // No project, no lists, no details; the number and quantity boxes are left alone.
    void Clear();
    void ClearRange();
    // Leaving the project box: the chosen project's details; with fillKinds, and when the
    // project is another than the current one, its disease kinds (blank item chosen).
    void ProjectLeft(bool fillKinds);
    // A disease kind chosen: its trial drugs (a blank item first and chosen), and the
    // current project and disease kind from the rows read.
    void DiseaseChanged();
    // A trial drug chosen: its code and unit.
    void DrugChanged();
    // Shows a stored project (name and details) and its disease kinds; false when unknown.
    bool ShowProject(int project);
    // Chooses the disease kind of that id, or of that caption, and reads its trial drugs.
    bool ChooseDisease(int disease);
    bool ChooseDiseaseByCaption(const QString &caption);
    // Chooses the trial drug of that caption and shows its code and unit.
    bool ChooseDrugByCaption(const QString &caption);
    // The range entry the boxes hold: current project and disease kind, the disease kind's
    // caption, the trial drug, the numbers and the quantity.
    RangeEntry Entry() const;
    // Runs the checks of a range entry and tells the user: a refusal is shown and its box
    // focused (batch: the given box), a range without numbers is asked about. True when
    // lines are to be built.
    bool ConfirmRange(const RangeEntry &e, QWidget *batchBox = nullptr);

    // The boxes the user types into while adding or editing.
    void SetEnabled(bool enabled);

    // The disease kind box's caption; empty for none or the blank item.
    QString DiseaseText() const;
    bool DrugChosen() const;
    // YPID00 of the chosen trial drug ("0" for the blank item, empty for none).
    QString TrialDrug() const;

private:
    bool chooseByCaption(TExpandComboBox *box, const QString &caption);
    void fillDiseaseKinds(int project);
    void showProjectFields(const QVariantMap &row);
    void configureProjectLookup();
    QWidget *m_form;
};
