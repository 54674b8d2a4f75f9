/*
 * Draws print templates into a list of pages, shows them in a preview window with zoom, navigation
 * and thumbnails, and prints them or exports their rows to a workbook. A report is drawn in a
 * fixed order: load the template, set exportability and paper, BeginReport, DrawRecord, EndReport,
 * ShowPage. The renderer fills m_pages, which the page view, the thumbnails and the printing
 * share, while m_mirror holds the sheet for export. ShowTemplateReport runs a template with its
 * own data; the PrintByTemplate functions draw one record after another from the caller's master
 * statement. Long work runs under LongJob, whose cancel state is polled through callbacks.
 */
#include "printing/frmtpl_preview.h"

#include "foundation/db.h"
#include "foundation/filedialogs.h"
#include "foundation/messages.h"
#include "foundation/modal.h"
#include "foundation/printdevice.h"
#include "foundation/screenhost.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "printing/abortform.h"
#include "printing/frmtpl_paramvalue.h"
#include "printing/templaterender.h"
#include "printing/templateroute.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString PreviewCaption = QStringLiteral("打印预览");
const QString JobTitle = QStringLiteral("岚桥信息票据打印");
const QString MissingTemplate = QStringLiteral("打印模板不存在，请联系管理员!");
const QString NothingToPrint = QStringLiteral("没有您要的统计结果！");
const QString NoPrinter = QStringLiteral("没有可用的打印机");

// Keeps the cancel dialog up for the length of a long job; true once the user cancels.
class LongJob
{
public:
    LongJob()
    {
        // The abort flag is shared between jobs, so it is reset before the dialog appears;
        // otherwise an earlier cancel would stop this job at once.
        PrintAborted = false;
        AbortDialog().Show();
    }
    ~LongJob() { AbortDialog().Hide(); }
    bool Cancelled()
    {
        // Called from inner loops, so messages are handled on every 64th call only. Calls in
        // between just read the flag, and a click on cancel may therefore take a few steps to be
        // noticed.
        if (++m_calls % 64 == 0)
            AbortDialog().ProcessMessages();
        return PrintAborted;
    }

private:
    int m_calls = 0;
};

} // namespace

// Paints one page of the shared page list as a white sheet on a dark ground. It holds a reference
// to the pages, not a copy, so the list must outlive the view. Page numbers are 1-based here and
// become 0-based in the call that paints.
class TPageView : public QWidget
{
public:
    TPageView(const TemplatePages &pages, QWidget *parent) : QWidget(parent), m_pages(pages)
    {
        setObjectName(QStringLiteral("PrintPreview1"));
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Dark);
    }
    void SetPage(int page)
    {
        m_page = page;
        update();
    }
    void SetScale(double pixelsPerUnit)
    {
        m_scale = pixelsPerUnit;
        // The extra 20 pixels are the 10 pixel margin on both sides that paintEvent leaves around
        // the paper. A page 2100 units wide at scale 0.4 makes the widget 860 pixels wide.
        resize(static_cast<int>(m_pages.width * m_scale) + 20, static_cast<int>(m_pages.height * m_scale) + 20);
        update();
    }
    double Scale() const { return m_scale; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QRectF paper(10, 10, m_pages.width * m_scale, m_pages.height * m_scale);
        p.fillRect(paper, Qt::white);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        PaintTemplatePage(p, m_pages, m_page - 1, paper);
    }

private:
    const TemplatePages &m_pages;
    int m_page = 1;
    double m_scale = 0.4;
};

// The order matters: the renderer must exist before BuildActions, which ends by calling
// SetExportable on it, and the actions and tool widgets must exist before the menu and tool bar
// take them.
TFrm_Tpl_Preview::TFrm_Tpl_Preview(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_Tpl_Preview"));
    setWindowTitle(PreviewCaption);
    m_renderer = new TTemplateRenderer(m_template, m_pages);
    BuildActions();
    BuildRangeDialog();

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *menu = new QMenuBar(this);
    QMenu *file = menu->addMenu(QStringLiteral("文件(&F)"));
    file->addActions({actPrint, actPrintAll, actPrintNo, actPrinter});
    file->addSeparator();
    file->addAction(actClose);
    menu->addMenu(QStringLiteral("移动(&G)"))->addActions({actFirst, actPrior, actNext, actLast});
    menu->addMenu(QStringLiteral("缩放(&Z)"))->addActions({actOrg, actPageWidth, actFullPage});
    lay->setMenuBar(menu);

    auto *bar = new QToolBar(this);
    bar->addActions({actPrint, actPrintAll, actPrintNo, actPrinter});
    bar->addSeparator();
    bar->addWidget(cbbZoomComboBox);
    bar->addSeparator();
    bar->addActions({actFirst, actPrior});
    bar->addWidget(EdtPage);
    bar->addActions({actNext, actLast});
    bar->addSeparator();
    bar->addWidget(TlBtnRefresh);
    m_exportAction = bar->addWidget(TlBtnExport);
    // SetExportable already ran while there was no tool bar action, so its stored result is
    // applied to the action now.
    m_exportAction->setVisible(m_exportable);
    bar->addAction(actClose);
    lay->addWidget(bar);

    auto *split = new QSplitter(this);
    Thumbnails = new QListWidget(split);
    Thumbnails->setObjectName(QStringLiteral("ThumbnailPreview1"));
    Thumbnails->setMinimumWidth(110);
    m_scroll = new QScrollArea(split);
    m_view = new TPageView(m_pages, m_scroll);
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignCenter);
    split->addWidget(Thumbnails);
    split->addWidget(m_scroll);
    split->setStretchFactor(1, 1);
    lay->addWidget(split, 1);
    // Clearing the list can report row -1, which is ignored. The comparison with m_current avoids
    // showing the same page a second time.
    connect(Thumbnails, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row + 1 != m_current)
            ShowPage(row + 1);
    });
    resize(900, 700);
    cbbZoomComboBox->setCurrentIndex(5);
    ApplyZoom();
}

TFrm_Tpl_Preview::~TFrm_Tpl_Preview()
{
    // The renderer works on m_template and m_pages. Members are destroyed after this body, so both
    // still exist while the renderer is deleted.
    delete m_renderer;
}

void TFrm_Tpl_Preview::BuildActions()
{
    const auto make = [this](const char *name, const QString &caption, const QKeySequence &key = {}) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        // Adding the action to the dialog itself makes its shortcut work in the window, apart from
        // menu and tool bar.
        addAction(a);
        return a;
    };
    actPrint = make("actPrint", QStringLiteral("打印当前页"));
    actPrintAll = make("actPrintAll", QStringLiteral("打印所有"), QKeySequence(Qt::Key_P));
    actPrintNo = make("actPrintNo", QStringLiteral("打印指定页"), QKeySequence(Qt::CTRL | Qt::Key_P));
    actPrinter = make("actPrinter", QStringLiteral("打印机"));
    actClose = make("actClose", QStringLiteral("关  闭"));
    actFirst = make("actFirst", QStringLiteral("第一笔"));
    actPrior = make("actPrior", QStringLiteral("上一笔"));
    actNext = make("actNext", QStringLiteral("下一笔"));
    actLast = make("actLast", QStringLiteral("末一笔"));
    actOrg = make("actOrg", QStringLiteral("缩放至100%"));
    actPageWidth = make("actPageWidth", QStringLiteral("缩放至页宽"));
    actFullPage = make("actFullPage", QStringLiteral("整页"));
    // The numbers 1, 2 and 3 are the tags actPrintExecute switches on: current page, whole report,
    // asked range.
    connect(actPrint, &QAction::triggered, this, [this] { actPrintExecute(1); });
    connect(actPrintAll, &QAction::triggered, this, [this] { actPrintExecute(2); });
    connect(actPrintNo, &QAction::triggered, this, [this] { actPrintExecute(3); });
    connect(actPrinter, &QAction::triggered, this, &TFrm_Tpl_Preview::actPrinterExecute);
    connect(actClose, &QAction::triggered, this, &QDialog::reject);
    connect(actFirst, &QAction::triggered, this, &TFrm_Tpl_Preview::actFirstExecute);
    connect(actPrior, &QAction::triggered, this, &TFrm_Tpl_Preview::actPriorExecute);
    connect(actNext, &QAction::triggered, this, &TFrm_Tpl_Preview::actNextExecute);
    connect(actLast, &QAction::triggered, this, &TFrm_Tpl_Preview::actLastExecute);
    // The zoom actions only move the combo, whose change handler then applies the zoom, so combo
    // and view agree. The indexes refer to the item order below.
    connect(actOrg, &QAction::triggered, this, [this] { cbbZoomComboBox->setCurrentIndex(5); });
    connect(actPageWidth, &QAction::triggered, this, [this] { cbbZoomComboBox->setCurrentIndex(1); });
    connect(actFullPage, &QAction::triggered, this, [this] { cbbZoomComboBox->setCurrentIndex(0); });

    cbbZoomComboBox = new QComboBox(this);
    cbbZoomComboBox->setObjectName(QStringLiteral("cbbZoomComboBox"));
    // The first three entries fit the page to the window. From index 3 on, the entries must stay
    // in the order of the percents table in ApplyZoom.
    cbbZoomComboBox->addItems({QStringLiteral("整页"), QStringLiteral("适合宽度"), QStringLiteral("适合高度"),
                               QStringLiteral("200%"), QStringLiteral("150%"), QStringLiteral("100%"),
                               QStringLiteral("75%"), QStringLiteral("50%"), QStringLiteral("40%"),
                               QStringLiteral("30%"), QStringLiteral("25%"), QStringLiteral("20%"),
                               QStringLiteral("15%"), QStringLiteral("10%")});
    // Connected after the items are added, because the first item already changes the index, and
    // the handler uses m_view, which does not exist yet.
    connect(cbbZoomComboBox, &QComboBox::currentIndexChanged, this, &TFrm_Tpl_Preview::cbbZoomComboBoxChange);
    EdtPage = new QLineEdit(this);
    EdtPage->setObjectName(QStringLiteral("EdtPage"));
    EdtPage->setMaximumWidth(60);
    connect(EdtPage, &QLineEdit::editingFinished, this, &TFrm_Tpl_Preview::EdtPageExit);
    TlBtnRefresh = new QToolButton(this);
    TlBtnRefresh->setObjectName(QStringLiteral("TlBtnRefresh"));
    TlBtnRefresh->setText(QStringLiteral("重新查询统计"));
    connect(TlBtnRefresh, &QToolButton::clicked, this, &TFrm_Tpl_Preview::TlBtnRefreshClick);
    TlBtnExport = new QToolButton(this);
    TlBtnExport->setObjectName(QStringLiteral("TlBtnExport"));
    TlBtnExport->setText(QStringLiteral("结果导出"));
    connect(TlBtnExport, &QToolButton::clicked, this, &TFrm_Tpl_Preview::TlBtnExportClick);
    SetExportable(false);
}

// Builds the range dialog once. It is kept and shown again for later prints, so the previous
// choice and range text remain in it.
void TFrm_Tpl_Preview::BuildRangeDialog()
{
    pnlPrintPage = new QDialog(this);
    pnlPrintPage->setObjectName(QStringLiteral("pnlPrintPage"));
    pnlPrintPage->setWindowTitle(QStringLiteral("指定打印页码范围"));
    rbAll = new QRadioButton(QStringLiteral("全部(&A)"), pnlPrintPage);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    rbCurrent = new QRadioButton(QStringLiteral("当前页(&E)"), pnlPrintPage);
    rbCurrent->setObjectName(QStringLiteral("rbCurrent"));
    rbRange = new QRadioButton(QStringLiteral("页码范围(&G):"), pnlPrintPage);
    rbRange->setObjectName(QStringLiteral("rbRange"));
    edtPageRange = new QLineEdit(pnlPrintPage);
    edtPageRange->setObjectName(QStringLiteral("edtPageRange"));
    // Limits input to digits and dashes but not their arrangement; PageRange copes with texts such
    // as "-4" or "2-5-9".
    edtPageRange->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]*")), edtPageRange));
    rbAll->setChecked(true);
    auto *ok = new QPushButton(QStringLiteral("打印(&P)"), pnlPrintPage);
    ok->setObjectName(QStringLiteral("btnPrintRange"));
    auto *cancel = new QPushButton(QStringLiteral("取消(&C)"), pnlPrintPage);
    cancel->setObjectName(QStringLiteral("btnCancelRange"));
    connect(ok, &QPushButton::clicked, pnlPrintPage, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, pnlPrintPage, &QDialog::reject);
    auto *lay = new QVBoxLayout(pnlPrintPage);
    lay->addWidget(rbAll);
    lay->addWidget(rbCurrent);
    auto *row = new QHBoxLayout;
    row->addWidget(rbRange);
    row->addWidget(edtPageRange);
    lay->addLayout(row);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    lay->addLayout(buttons);
    pnlPrintPage->setFixedSize(pnlPrintPage->sizeHint());
}

bool TFrm_Tpl_Preview::LoadTemplate(const QVariantList &values, const QString &systemCode, int templateId)
{
    return m_template.LoadTemplate(values, systemCode, templateId);
}

void TFrm_Tpl_Preview::SetCancelCheck(std::function<bool()> cancelled)
{
    m_renderer->Cancelled = std::move(cancelled);
}

void TFrm_Tpl_Preview::SetPageDone(std::function<void(int)> done)
{
    m_renderer->PageDone = std::move(done);
}

// Must be called before drawing, as ShowTemplateReport and RunDocumentPrint do: the renderer gets
// the mirror sheet here, and that sheet is what the export saves. With nullptr no mirror is kept.
void TFrm_Tpl_Preview::SetExportable(bool exportable)
{
    m_exportable = exportable;
    // On the tool bar the button shows and hides through its action.
    if (m_exportAction)
        m_exportAction->setVisible(exportable);
    else
        TlBtnExport->setVisible(exportable);
    m_renderer->SetMirror(exportable ? &m_mirror : nullptr);
}

void TFrm_Tpl_Preview::SetPaper(int width, int height)
{
    m_renderer->SetPaper(width, height);
    // The scale depends on the page size, so a new paper needs the zoom worked out again.
    ApplyZoom();
}

// Starts a fresh report and blocks printing while pages are being made. EndReport must follow,
// also after an error, because it brings the title and the two actions back.
void TFrm_Tpl_Preview::BeginReport()
{
    setWindowTitle(PreviewCaption + QStringLiteral(" - 创建打印页..."));
    actPrint->setEnabled(false);
    actPrinter->setEnabled(false);
    m_mirror = Sheet();
    m_renderer->BeginReport();
}

void TFrm_Tpl_Preview::NewReportPage()
{
    m_renderer->NewReportPage();
}

// Closes the drawing, completes the mirror sheet and rebuilds the thumbnail list from the final
// page count. Discarding pages must therefore happen before this call.
void TFrm_Tpl_Preview::EndReport()
{
    m_renderer->EndReport();
    m_renderer->FinishMirror();
    setWindowTitle(PreviewCaption);
    actPrinter->setEnabled(true);
    Thumbnails->clear();
    for (int p = 1; p <= m_pages.Count(); ++p)
        Thumbnails->addItem(QStringLiteral("第%1页").arg(p));
    UpdatePageControls();
}

// The cell position is passed by reference and kept by the caller, so that it carries over from
// one record to the next.
void TFrm_Tpl_Preview::DrawRecord(int &cellColumn, int &cellRow)
{
    m_renderer->DrawRecord(cellColumn, cellRow);
}

// Draws a template that brings its own data, in a single DrawRecord call. After a cancel it goes
// on with an empty page list, so the preview still opens, with nothing to print.
void TFrm_Tpl_Preview::DrawReport()
{
    SetPaper(m_template.PageWidth, m_template.PageHeight);
    BeginReport();
    int column = 0;
    int row = 0;
    LongJob job;
    // The callback refers to the local job, so both the normal and the error path clear it before
    // the job goes out of scope.
    m_renderer->Cancelled = [&job] { return job.Cancelled(); };
    try {
        m_renderer->DrawRecord(column, row);
    } catch (const TemplateCancelled &) {
        // Nothing half drawn is kept.
        DiscardPages();
    } catch (...) {
        m_renderer->Cancelled = nullptr;
        // EndReport restores title and buttons before the error travels on to the caller.
        EndReport();
        throw;
    }
    m_renderer->Cancelled = nullptr;
    EndReport();
    ShowPage(1);
}

// Resets the renderer and the mirror, and empties the page list last, so that no page from the
// restart is left. PrintPages then reports that there is nothing to print.
void TFrm_Tpl_Preview::DiscardPages()
{
    m_mirror = Sheet();
    m_renderer->BeginReport();
    m_pages.pages.clear();
}

void TFrm_Tpl_Preview::ShowPage(int page)
{
    // The upper bound is at least 1, since clamp needs bounds in order even when there are no
    // pages. With 3 pages, a request for 7 shows page 3 and a request for 0 shows page 1, so the
    // navigation actions need no checks of their own.
    m_current = std::clamp(page, 1, std::max(1, m_pages.Count()));
    m_view->SetPage(m_current);
    UpdatePageControls();
}

void TFrm_Tpl_Preview::UpdatePageControls()
{
    if (m_current < 1)
        m_current = 1;
    EdtPage->setText(QString::number(m_current));
    // Selecting the row would otherwise signal a page change back into ShowPage while the controls
    // are being updated.
    const QSignalBlocker block(Thumbnails);
    Thumbnails->setCurrentRow(m_current - 1);
    // Printing the current page needs a finished report with paper size and pages, and no print
    // under way. PrintPages must clear m_printing before calling this, or the action would stay
    // disabled.
    actPrint->setEnabled(!m_printing && m_pages.Count() > 0 && m_pages.width > 0);
}

void TFrm_Tpl_Preview::actFirstExecute()
{
    ShowPage(1);
}

void TFrm_Tpl_Preview::actPriorExecute()
{
    ShowPage(m_current - 1);
}

void TFrm_Tpl_Preview::actNextExecute()
{
    ShowPage(m_current + 1);
}

void TFrm_Tpl_Preview::actLastExecute()
{
    ShowPage(m_pages.Count());
}

void TFrm_Tpl_Preview::EdtPageExit()
{
    bool ok = false;
    const int page = EdtPage->text().trimmed().toInt(&ok);
    // Text that is no number leads to page 1, and a number out of range is clamped. ShowPage
    // writes the page really shown back into the field.
    ShowPage(ok ? page : 1);
}

void TFrm_Tpl_Preview::cbbZoomComboBoxChange(int)
{
    ApplyZoom();
    // Takes the keyboard focus off the combo, which would otherwise go on using the arrow keys to
    // change the zoom.
    m_view->setFocus();
}

// Works out pixels per page unit from the combo index and hands it to the view. It does nothing
// until the view exists and the pages have a size, which also avoids dividing by zero.
void TFrm_Tpl_Preview::ApplyZoom()
{
    if (!m_view || m_pages.width <= 0 || m_pages.height <= 0)
        return;
    // An inch has 254 tenths of a millimetre, so at 96 dpi a unit is about 0.378 pixels and a page
    // 2100 units wide takes about 794.
    const double actual = logicalDpiX() / 254.0; // screen pixels per tenth of a millimetre at 100%
    // Leaves room for the 20 pixels of margin the view adds, plus a little slack, so that a fitted
    // page needs no scroll bars.
    const QSize room = m_scroll->viewport()->size() - QSize(24, 24);
    const double byWidth = room.width() / static_cast<double>(m_pages.width);
    const double byHeight = room.height() / static_cast<double>(m_pages.height);
    static const double percents[] = {200, 150, 100, 75, 50, 40, 30, 25, 20, 15, 10};
    const int index = cbbZoomComboBox->currentIndex();
    double scale = actual;
    if (index == 0)
        scale = std::min(byWidth, byHeight);
    else if (index == 1)
        scale = byWidth;
    else if (index == 2)
        scale = byHeight;
    else if (index >= 3)
        scale = actual * percents[index - 3] / 100.0;
    // A very small window can make the room zero or negative; the lower limit keeps the scale
    // positive.
    m_view->SetScale(std::max(scale, 0.01));
}

// Reads a range as first and last page: "" gives the whole report, "3" gives 3 to 3, "2-5" gives 2
// to 5. A part without a number counts as 1, so "-4" gives 1 to 4, and text after a second dash is
// ignored. The result is not clamped here; PrintPages does that.
QPair<int, int> TFrm_Tpl_Preview::PageRange(const QString &text, int pageCount)
{
    const auto number = [](const QString &part) {
        bool ok = false;
        const int v = part.trimmed().toInt(&ok);
        return ok ? v : 1;
    };
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {1, pageCount};
    const qsizetype dash = t.indexOf(u'-');
    if (dash < 0)
        return {number(t), number(t)};
    return {number(t.left(dash)), number(t.mid(dash + 1).section(u'-', 0, 0))};
}

void TFrm_Tpl_Preview::actPrintExecute(int tag)
{
    // Messages are handled during a print, so a menu entry or shortcut can arrive while one is
    // running. This keeps a second job from starting inside the first.
    if (m_printing)
        return;
    switch (tag) {
    case 1:
        PrintPages(m_current, m_current);
        break;
    case 2:
        PrintPages(1, m_pages.Count());
        break;
    case 3: {
        if (ShowModal(pnlPrintPage) != QDialog::Accepted)
            return;
        if (rbCurrent->isChecked()) {
            PrintPages(m_current, m_current);
        } else if (rbRange->isChecked()) {
            const QPair<int, int> range = PageRange(edtPageRange->text(), m_pages.Count());
            PrintPages(range.first, range.second);
        } else {
            PrintPages(1, m_pages.Count());
        }
        break;
    }
    default:
        break;
    }
}

// Prints the pages from first to last, both 1-based, to the chosen target. Returns false when
// there is nothing to print, the range is empty, no device opens or the job does not complete.
bool TFrm_Tpl_Preview::PrintPages(int first, int last)
{
    if (m_printing || m_pages.width <= 0)
        return false;
    // A report whose statement found no row draws a blank page (a document none at all);
    // paper with nothing on it is not what the user asked for.
    if (std::none_of(m_pages.pages.cbegin(), m_pages.pages.cend(),
                     [](const TemplatePage &page) { return !page.items.isEmpty(); })) {
        ShowError(NothingToPrint);
        return false;
    }
    // Both ends are clamped to the pages there are; a range that starts after it ends prints nothing.
    first = std::clamp(first, 1, m_pages.Count());
    last = std::clamp(last, 1, m_pages.Count());
    if (first > last)
        return false;
    std::unique_ptr<QPagedPaintDevice> device = OpenPrintDevice(JobTitle, m_target);
    if (!device) {
        ShowError(NoPrinter);
        return false;
    }
    // Set before the job starts handling messages, so that actions arriving meanwhile see it.
    m_printing = true;
    actPrint->setEnabled(false);
    actPrinter->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The abort code gets a plain pointer while this function owns the device, so the pointer is
    // withdrawn after the job, before the device is destroyed.
    SetAbortableDevice(device.get());
    bool done = false;
    {
        // The inner block ends the job as soon as printing returns, which hides the cancel dialog
        // before the window is restored.
        LongJob job;
        done = PrintTemplatePages(m_pages, *device, first, last, [this, &job](int page, int d, int total) {
            setWindowTitle(QStringLiteral("%1 - 打印共%2页，当前正在打印第%3页。（完成%%4）...")
                               .arg(QApplication::applicationDisplayName())
                               .arg(total)
                               .arg(page)
                               .arg(total > 0 ? d * 100 / total : 0));
            // Returning false tells the page printer to stop.
            return !job.Cancelled();
        });
    }
    SetAbortableDevice(nullptr);
    if (!done)
        AbortPrintJob();
    QApplication::restoreOverrideCursor();
    m_printing = false;
    setWindowTitle(PreviewCaption);
    actPrinter->setEnabled(true);
    UpdatePageControls();
    return done;
}

void TFrm_Tpl_Preview::actPrinterExecute()
{
    // The printer or file chosen here takes every later print of this preview.
    PrintTarget target = m_target;
    // The choice is made on a copy, so cancelling the dialog keeps the target used so far.
    if (ChoosePrintTarget(target, actPrinter->text()))
        m_target = target;
}

// Only sets the flag and closes the window. ShowTemplateReport sees the flag and starts over with
// a new form, which loads and draws the report again.
void TFrm_Tpl_Preview::TlBtnRefreshClick()
{
    RefreshRequested = true;
    reject();
}

void TFrm_Tpl_Preview::TlBtnExportClick()
{
    QString path = FileDialogs().getSaveFileName(this, QStringLiteral("结果导出"), QString(),
                                                 QStringLiteral("Excel 工作簿 (*.xlsx)"));
    if (path.isEmpty())
        return;
    path = SaveNameWithExtension(path, QStringLiteral(".xlsx"));
    // A failed export changes nothing and says nothing, as the report's own export did.
    try {
        LongJob job;
        // Saves the mirror sheet filled during drawing, not the painted pages. The saved message
        // appears only when the call reports success.
        if (SaveSheetAsXlsx(m_mirror, path, [&job](int, int) { return !job.Cancelled(); }))
            TellSavedAt(path);
    } catch (const std::exception &) {
    }
}

// Surrounding blanks are allowed, so " 12 " gives 12. Text that is no whole number gives 0.
int TemplateIdOf(const QString &text)
{
    bool ok = false;
    const int id = text.trimmed().toInt(&ok);
    return ok ? id : 0;
}

// Loads, draws and shows a template's report, and repeats this with a new form for as long as the
// user asks for a refresh. Returns false when the template does not load or is not found, true
// once the user closes the preview.
bool ShowTemplateReport(int templateId)
{
    TPrintTemplate::SetParamAsker(AskTemplateParams);
    for (;;) {
        TFrm_Tpl_Preview form(HostWindow());
        if (!form.LoadTemplate({}, SystemCode, templateId))
            return false;
        if (!form.Template().Found) {
            ShowWarning(MissingTemplate);
            return false;
        }
        // Comes before DrawReport because the mirror sheet is filled while drawing.
        form.SetExportable(form.Template().Exportable);
        form.DrawReport();
        form.setWindowState(form.windowState() | Qt::WindowMaximized);
        ShowModal(&form);
        if (!form.RefreshRequested)
            return true;
    }
}

namespace {

// The document print: the caller's master rows, one page group each, with the detail reopened per row.
void RunDocumentPrint(TemplateDataSet &master, TemplateDataSet *detail, const QString &detailSql,
                      const QVariantList &params, const QString &mode, const QString &templateId)
{
    TFrm_Tpl_Preview form(HostWindow());
    form.Template().SetMainData(&master);
    form.Template().SetGridData(detail);
    // The datasets belong to the caller. Detach is declared after the form, so on every way out,
    // including exceptions, the template lets go of them before the form is destroyed.
    struct Detach {
        TPrintTemplate &t;
        ~Detach()
        {
            t.SetMainData(nullptr);
            t.SetGridData(nullptr);
        }
    } detach{form.Template()};
    form.LoadTemplate({}, SystemCode, TemplateIdOf(templateId));
    if (!form.Template().Found) {
        ShowWarning(MissingTemplate);
        return;
    }
    form.SetExportable(true);
    form.SetPaper(form.PaperWidth(), form.PaperHeight());
    form.BeginReport();
    form.Template().PrintValues = QStringList(5, QString());
    // Declared outside the loop so that the drawing position is kept from one document to the
    // next.
    int column = 0;
    int row = 0;
    master.First();
    // The page opened for the report stays blank when there is no document to draw on it.
    const bool anyDocument = !master.Eof();
    {
        // The job ends with this block, before the preview opens or printing starts its own, so
        // two cancel dialogs do not overlap.
        LongJob job;
        form.SetCancelCheck([&job] { return job.Cancelled(); });
        try {
            while (!master.Eof()) {
                if (detail) {
                    // The caller's text, whatever the template's own grid statement was.
                    detail->Open(detailSql, params);
                    detail->First();
                }
                form.DrawRecord(column, row);
                master.Next();
            }
        } catch (const TemplateCancelled &) {
            // Nothing is shown or printed of a document the user stopped.
            return;
        } catch (...) {
            // Brings the form back to its finished state before the error goes on to the caller.
            form.EndReport();
            throw;
        }
    }
    // The callback refers to the job that has just ended, so it must not stay on the renderer.
    form.SetCancelCheck(nullptr);
    // Must come before EndReport, which counts the pages for the thumbnails. Printing then reports
    // that there is nothing to print instead of putting out a blank sheet.
    if (!anyDocument)
        form.DiscardPages();
    form.EndReport();
    form.ShowPage(1);
    // The pages are already drawn and hold what preview and printing need, so the datasets can be
    // closed first.
    master.Close();
    if (detail)
        detail->Close();
    // Mode "0" opens the preview; any other text prints the whole report directly, without showing
    // the window.
    if (mode == u"0")
        ShowModal(&form);
    else
        form.PrintPages(1, form.Pages().Count());
}

} // namespace

void PrintByTemplate(const QString &masterSql, const QString &detailSql, const QString &mode, const QString &templateId,
                     const QVariantList &params)
{
    // The same parameters serve the master and the detail statement.
    PrintByTemplate(masterSql, params, detailSql, params, mode, templateId);
}

void PrintByTemplate(const QString &masterSql, const QVariantList &masterParams, const QString &detailSql,
                     const QVariantList &detailParams, const QString &mode, const QString &templateId)
{
    TemplateDataSet master;
    TemplateDataSet detail;
    // The master is opened once here. The detail stays closed until RunDocumentPrint opens it anew
    // for each master row.
    master.Open(masterSql, masterParams);
    RunDocumentPrint(master, &detail, detailSql, detailParams, mode, templateId);
}

void PrintByTemplateSingle(const QString &sql, const QString &mode, const QString &templateId,
                           const QVariantList &params)
{
    TemplateDataSet master;
    master.Open(sql, params);
    // A null detail makes RunDocumentPrint skip the reopening, so the rows of the one statement
    // are drawn on their own.
    RunDocumentPrint(master, nullptr, QString(), {}, mode, templateId);
}

// Registers this engine and the parameter dialog with the template code, so it must run before a
// print is requested through that engine.
void InstallTemplateEngine()
{
    TPrintTemplate::SetParamAsker(AskTemplateParams);
    SetTemplateEngine([](const TemplatePrintRequest &r) {
        // An empty detail parameter list means the detail uses the master's parameters.
        PrintByTemplate(r.masterSql, r.params, r.detailSql, r.detailParams.isEmpty() ? r.params : r.detailParams,
                        r.mode, r.templateId);
    });
}
