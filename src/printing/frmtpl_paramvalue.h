#pragma once
// The dialog that asks for a print template's parameters: one typed control per
// parameter (text, number, list from SQL, fixed list, date, date and time,
// look-up), and a choice among the template's alternative grid statements.
#include "printing/printtemplate.h"

#include <QDate>
#include <QDialog>

class QComboBox;
class QWidget;

class TFrm_Tpl_ParamValue : public QDialog
{
    Q_OBJECT
public:
    TFrm_Tpl_ParamValue(const QString &templateName, const QList<TSqlParam> &params, int templateId,
                        const QList<TSqlListItem> &sqlList, QWidget *parent = nullptr);

    // Reads every control into the parameters; false, with a message, when a number
    // parameter holds no number.
    bool ReadValues(QList<TSqlParam> &params, QString &chosenSql) const;
    void BtnOKClick();

    QWidget *PnlCtrl;
    QComboBox *EcmbOtherSQLs;

private:
    QWidget *BuildControl(const TSqlParam &p, int templateId);
    QList<TSqlParam> m_params;
    QList<QWidget *> m_controls; // one per parameter, nullptr for none
};

// The day the date parameters start at: yesterday for the templates the system parameter
// XT_ZDYBBMRRQWQYTDDBBID lists (system code and number run together), else today.
QDate DefaultParamDate(const QString &systemCode, int templateId);
// Fixed list of a combo parameter: codes, "||", captions.
void SplitFixedList(const QString &comboStr, QStringList &ids, QStringList &items);

bool AskTemplateParams(const QString &templateName, QList<TSqlParam> &params, int templateId,
                       const QList<TSqlListItem> &sqlList, QString &chosenSql);
