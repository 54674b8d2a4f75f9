/*
 * Lets the user pick a report from a tree, fill in its parameters and either preview it or save
 * its rows as a workbook. A click loads the definition into m_report and builds one control per
 * typed parameter, tied to it by the "sequence" property. Both buttons go through CollectParams,
 * which checks required entries and returns a filled copy of the parameters, and then through
 * RunCustomReportData. The controls belong to the report last loaded, so they are removed before
 * another one is shown.
 */
#include "printing/frmbb_form.h"

#include "foundation/clock.h"
#include "foundation/dateedits.h"
#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/filedialogs.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "platform/sheet.h"
#include "printing/abortform.h"
#include "printing/exportcells.h"
#include "printing/reportprint.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Only report nodes carry this value. A type node has none, which reads as 0 and marks it as not
// runnable.
constexpr int ReportIdRole = Qt::UserRole + 1;

// The label text padded on the left to ten characters, as the parameter panel aligns them.
QString ParamLabel(const QString &text)
{
    // A label of 4 characters gets 6 blanks in front, and one of 12 loses its last 2.
    return text.size() >= 10 ? text.left(10) : QString(10 - text.size(), QLatin1Char(' ')) + text;
}
void ShowReportError(const CustomReportError &e)
{
    // Without a caption the message stands alone and any detail is not shown.
    if (e.Caption.isEmpty())
        ShowError(e.Message);
    else
        ShowErrorDetail(e.Caption, e.Message, e.Detail);
}
} // namespace

TFrmBB_FORM::TFrmBB_FORM(QWidget *parent) : TfrmRootModel(parent)
{
    setObjectName(QStringLiteral("FrmBB_FORM"));
    setWindowTitle(QStringLiteral("集成报表"));
    // Closing destroys the form, so it has to be created with new and not used after it has
    // closed.
    setAttribute(Qt::WA_DeleteOnClose);
    Treereport = new QTreeWidget(this);
    Treereport->setObjectName(QStringLiteral("Treereport"));
    Treereport->setHeaderHidden(true);
    Treereport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GroupBox1 = new QGroupBox(QStringLiteral("报表参数"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setMinimumSize(320, 300);
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setEnabled(false);
    BtnExport = new QPushButton(QStringLiteral("导出"), this);
    BtnExport->setObjectName(QStringLiteral("BtnExport"));
    BtnExport->setEnabled(false);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BtnExport);
    buttons->addWidget(BitBtn2);
    auto *right = new QVBoxLayout;
    right->addWidget(GroupBox1, 1);
    right->addLayout(buttons);
    auto *main = new QHBoxLayout(this);
    main->addWidget(Treereport, 1);
    main->addLayout(right, 2);

    ConnectHandler(BitBtn1, this, &TFrmBB_FORM::BitBtn1Click);
    ConnectHandler(BtnExport, this, &TFrmBB_FORM::BtnExportClick);
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
    // Activation covers choosing a node from the keyboard. If one action raises both signals the
    // report is loaded twice, which does no harm because the earlier controls are removed first.
    connect(Treereport, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { RunHandler([this, item] { TreereportClick(item); }); });
    connect(Treereport, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { RunHandler([this, item] { TreereportClick(item); }); });
}

void TFrmBB_FORM::FirstShown()
{
    LoadReportTree();
}

void TFrmBB_FORM::LoadReportTree()
{
    CurrentReport = 0;
    Treereport->clear();
    QTreeWidgetItem *typeNode = nullptr;
    int lastType = 0;
    // The leading :: selects the free function; without it the name would mean this method. A type
    // node is started wherever the type changes, so the rows have to arrive grouped by type: types
    // 0, 3, 3, 5 give one top-level report and two type nodes.
    for (const ReportTreeRow &row : ::LoadReportTree(SessionEmployeeId)) {
        // Reports of type 0 at the start stay at the top level, as the list always showed them.
        if (row.type != lastType) {
            typeNode = new QTreeWidgetItem(Treereport, {row.typeName});
            lastType = row.type;
        }
        auto *node = typeNode ? new QTreeWidgetItem(typeNode, {row.name}) : new QTreeWidgetItem(Treereport, {row.name});
        node->setData(0, ReportIdRole, row.id);
    }
}

void TFrmBB_FORM::TreereportClick(QTreeWidgetItem *item)
{
    RemoveParamControls();
    // A click on a type node clears the parameter panel and disables both buttons, since there is
    // no report to run.
    const int id = item ? item->data(0, ReportIdRole).toInt() : 0;
    BitBtn1->setEnabled(id != 0);
    BtnExport->setEnabled(id != 0);
    if (id != 0)
        LoadReport(id);
}

void TFrmBB_FORM::LoadReport(int reportId)
{
    RemoveParamControls();
    m_report = LoadCustomReport(reportId);
    // The buttons remain enabled here, but CollectParams returns nothing while m_report is empty.
    if (!m_report) {
        CurrentReport = 0;
        ShowError(QStringLiteral("自定义报表不存在!"));
        return;
    }
    CurrentReport = reportId;
    GroupBox1->setTitle(m_report->name);
    int top = 30;
    QWidget *first = nullptr;
    for (const TReportParam &p : m_report->params) {
        // System values and the preparation's output have no control; they are filled in when the
        // report runs.
        if (p.systemFlag != QLatin1String("0"))
            continue;
        QWidget *control = nullptr;
        if (p.controlKind == 1 || p.controlKind == 2) {
            control = new QLineEdit(GroupBox1);
        } else if (p.controlKind == 3) {
            // The date starts at the workstation's today, so a date parameter has a value from the
            // beginning.
            auto *date = new QDateEdit(WorkstationNow().date(), GroupBox1);
            FitDateEdit(date);
            date->setCalendarPopup(true);
            control = date;
        } else if (p.controlKind == 4 || p.controlKind == 5) {
            auto *combo = new TExpandComboBox(GroupBox1);
            // A combo box lists column 2 under the codes of column 1; a look-up offers
            // names (column 1) and keeps codes (column 2).
            try {
                // A list statement that fails is reported and the combo box stays with the entries
                // it has, so the other parameters can still be shown.
                QSqlQuery q = His().exec(p.listSql);
                while (q.next()) {
                    const bool lookup = p.controlKind == 5;
                    // Text and value are appended together because CurrentValue pairs them by
                    // index; adding only one of them would shift the codes that follow.
                    combo->addItem(q.value(lookup ? 0 : 1).toString());
                    combo->Values() << q.value(lookup ? 1 : 0).toString();
                }
            } catch (const DbError &) {
                ShowErrorBox(QStringLiteral("辅助框编辑"), QStringLiteral("无效的SQL语句：") + p.listSql);
            }
            // Nothing is preselected, so a required choice that the user has not made is noticed
            // by CheckRequired.
            combo->setCurrentIndex(-1);
            control = combo;
        }
        // A control kind outside 1 to 5 gets neither label nor control and takes no space in the
        // panel.
        if (!control)
            continue;
        auto *label = new QLabel(ParamLabel(p.label), GroupBox1);
        label->setGeometry(50, top, 75, 20);
        label->show();
        control->setObjectName(p.controlName);
        // ControlOf and the event filter find the control through this property. The label in the
        // same list has none and is passed over.
        control->setProperty("sequence", p.sequence);
        control->setGeometry(125, top - 5, 161, 24);
        control->installEventFilter(this);
        control->show();
        m_paramWidgets << label << control;
        if (!first)
            first = control;
        // Rows are 30 pixels apart, with the control 5 pixels above its label: the first label is
        // at 30 and its control at 25, the second pair at 60 and 55.
        top += 30;
    }
    if (first)
        first->setFocus();
}

bool TFrmBB_FORM::eventFilter(QObject *watched, QEvent *event)
{
    // Return or Enter in a parameter control moves on to the following parameter. The event is
    // then consumed, so the control itself does not see the key.
    if (event->type() == QEvent::KeyPress && m_report && watched->property("sequence").isValid()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const int sequence = watched->property("sequence").toInt();
            QWidget *next = BitBtn1;
            const QList<TReportParam> &params = m_report->params;
            // The loop stops one short of the end, so the last parameter leaves next at the
            // confirm button. So does a parameter whose successor has no control.
            for (int i = 0; i + 1 < params.size(); ++i)
                if (params.at(i).sequence == sequence) {
                    if (QWidget *control = ControlOf(params.at(i + 1).sequence))
                        next = control;
                    break;
                }
            next->setFocus();
            return true;
        }
    }
    return TfrmRootModel::eventFilter(watched, event);
}

void TFrmBB_FORM::RemoveParamControls()
{
    // The widgets are deleted at once, and the list must be emptied with them, or ControlOf would
    // read deleted widgets.
    qDeleteAll(m_paramWidgets);
    m_paramWidgets.clear();
}

QWidget *TFrmBB_FORM::ControlOf(int sequence) const
{
    for (QWidget *w : m_paramWidgets)
        if (w->property("sequence").isValid() && w->property("sequence").toInt() == sequence)
            return w;
    return nullptr;
}

QPair<QString, QString> TFrmBB_FORM::GetParamValue(int sequence) const
{
    // The first of the pair is the value to bind, the second the text to show. A sequence without
    // a control gives a null pointer, which passes through the casts to the empty pair at the end.
    QWidget *w = ControlOf(sequence);
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return {edit->text(), edit->text()};
    // March 5, 2024 is bound as "20240305" and shown as "2024.03.05".
    if (auto *date = qobject_cast<QDateEdit *>(w))
        return {date->date().toString(QStringLiteral("yyyyMMdd")), date->date().toString(QStringLiteral("yyyy.MM.dd"))};
    if (auto *combo = qobject_cast<TExpandComboBox *>(w)) {
        // Text that belongs to no list entry has no code to bind and counts as empty.
        if (combo->currentText().isEmpty() || combo->currentIndex() < 0)
            return {};
        return {combo->CurrentValue(), combo->currentText()};
    }
    return {};
}

bool TFrmBB_FORM::CheckRequired()
{
    if (!m_report)
        return false;
    for (const TReportParam &p : m_report->params) {
        if (p.required != QLatin1String("Y") || p.controlName.isEmpty())
            continue;
        QWidget *w = ControlOf(p.sequence);
        // A date edit holds a date at all times, so it needs no check.
        if (!w || qobject_cast<QDateEdit *>(w))
            continue;
        // The shown text is tested, not the bound value, and the first empty entry gets the focus.
        if (GetParamValue(p.sequence).second.trimmed().isEmpty()) {
            ShowError(QStringLiteral("请输入正确的值!"));
            w->setFocus();
            return false;
        }
    }
    return true;
}

std::optional<QList<TReportParam>> TFrmBB_FORM::CollectParams()
{
    if (!m_report || !CheckRequired())
        return std::nullopt;
    // The values go into a copy, so the loaded definition stays free of the entries of an earlier
    // run.
    QList<TReportParam> params = m_report->params;
    FillSystemValues(params);
    // Parameters with flag "2" keep an empty value here; BindReportSql gives them the output of
    // the preparation procedure.
    for (TReportParam &p : params)
        if (p.systemFlag == QLatin1String("0")) {
            const QPair<QString, QString> v = GetParamValue(p.sequence);
            p.value = v.first;
            p.display = v.second;
        }
    return params;
}

void TFrmBB_FORM::BitBtn1Click()
{
    const std::optional<QList<TReportParam>> params = CollectParams();
    if (!params)
        return;
    try {
        // The layout is parsed before the data is read, so a layout that cannot be read ends the
        // run without any report SQL.
        ReportFile layout = ReportFile::Parse(m_report->layout);
        ReportDataSet data = RunCustomReportData(*m_report, *params, true);
        TReportDocument document(std::move(layout), {std::move(data), CustomReportTitleData(*params)});
        PreviewReport(document, m_report->name);
    } catch (const CustomReportError &e) {
        ShowReportError(e);
    } catch (const ReportFileError &e) {
        ShowError(e.Text());
    } catch (const PrintCancelled &) {
    }
}

void TFrmBB_FORM::BtnExportClick()
{
    const std::optional<QList<TReportParam>> params = CollectParams();
    if (!params)
        return;
    QString path = FileDialogs().getSaveFileName(this, QStringLiteral("导出"), m_report->name + QStringLiteral(".xlsx"),
                                                 QStringLiteral("Excel 工作簿 (*.xlsx)"));
    // The path is asked for before the report runs, so cancelling the file dialog costs no query.
    if (path.isEmpty())
        return;
    path = SaveNameWithExtension(path, QStringLiteral(".xlsx"));
    try {
        const ReportDataSet data = RunCustomReportData(*m_report, *params, true);
        // Excel allows at most 31 characters in a sheet name.
        Sheet sheet(m_report->name.left(31));
        for (int c = 0; c < data.fields.size(); ++c)
            sheet.SetText(0, c, data.fields.at(c));
        QList<ExportColumn> kinds;
        // The columns are not marked as numbers, so a text such as "007" stays text, while number
        // variants are still written as numbers. A column without known decimals gets -1 and with
        // it the general format.
        for (int c = 0; c < data.fields.size(); ++c)
            kinds << ExportColumn{false, DecimalsFormat(data.decimals.value(c, -1)), data.fields.at(c)};
        for (int r = 0; r < data.rows.size(); ++r)
            for (int c = 0; c < data.fields.size(); ++c)
                WriteExportCell(sheet, r + 1, c, data.rows.at(r).value(c), kinds.at(c), SheetStyle());
        // The flag has to be cleared first, because one left set by an earlier cancel would stop
        // this save at the first progress call.
        PrintAborted = false;
        AbortDialog().Show();
        // The destructor hides the dialog on every way out of the block, including an exception
        // during the save.
        struct HideDialog {
            ~HideDialog() { AbortDialog().Hide(); }
        } hide;
        if (SaveSheetAsXlsx(sheet, path, [](int done, int total) {
                AbortDialog().Progress(done, total);
                // Handling messages between steps lets a click on cancel set PrintAborted;
                // returning false then tells the writer to stop, and the saved path is announced
                // only after a save that reports success.
                AbortDialog().ProcessMessages();
                return !PrintAborted;
            }))
            TellSavedAt(path);
    } catch (const CustomReportError &e) {
        ShowReportError(e);
    } catch (const PrintCancelled &) {
    }
}
