#pragma once
// The preview of a print template: draws the report into pages, shows them with
// zoom and page navigation, prints all pages, the current one or a range, and
// exports the report to a spreadsheet file when the template allows it.
#include "foundation/printdevice.h"
#include "platform/sheet.h"
#include "printing/printtemplate.h"
#include "printing/templatepages.h"

#include <QDialog>

class QAction;
class QComboBox;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QScrollArea;
class QToolButton;
class TPageView;

class TFrm_Tpl_Preview : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Tpl_Preview(QWidget *parent = nullptr);
    ~TFrm_Tpl_Preview() override;

    TPrintTemplate &Template() { return m_template; }
    const TemplatePages &Pages() const { return m_pages; }
    const Sheet &Mirror() const { return m_mirror; }

    bool LoadTemplate(const QVariantList &values, const QString &systemCode, int templateId);
    int PaperWidth() const { return m_template.PageWidth; }
    int PaperHeight() const { return m_template.PageHeight; }
    void SetPaper(int width, int height);
    void BeginReport();
    void NewReportPage();
    void EndReport();
    void ShowPage(int page);
    int CurrentPage() const { return m_current; }
    void DrawReport();
    void DrawRecord(int &cellColumn, int &cellRow);
    // Forgets every page drawn so far (and the spreadsheet copy).
    void DiscardPages();
    // Asked while pages are drawn; true stops the drawing (TemplateCancelled).
    void SetCancelCheck(std::function<bool()> cancelled);
    // Told whenever a page of the report is finished (the number of pages so far).
    void SetPageDone(std::function<void(int pageCount)> done);
    // Shows or hides the export button and keeps the spreadsheet copy while drawing.
    void SetExportable(bool exportable);

    // The actions of the form.
    void actPrintExecute(int tag); // 1 current page, 2 all pages, 3 a range asked for
    void actPrinterExecute();
    void actFirstExecute();
    void actPriorExecute();
    void actNextExecute();
    void actLastExecute();
    void EdtPageExit();
    void cbbZoomComboBoxChange(int index);
    void TlBtnRefreshClick();
    void TlBtnExportClick();
    // Prints pages first..last where the user chose under actPrinter (the default printer
    // before); false when nothing was printed. A report with nothing drawn on any page,
    // or no printer to print on, prints nothing and says so.
    bool PrintPages(int first, int last);
    // The range the page box text asks for: empty all, "a-b", or one page; a part that
    // is no number counts as 1.
    static QPair<int, int> PageRange(const QString &text, int pageCount);

    QAction *actPrint;
    QAction *actPrintAll;
    QAction *actPrintNo;
    QAction *actPrinter;
    QAction *actClose;
    QAction *actFirst;
    QAction *actPrior;
    QAction *actNext;
    QAction *actLast;
    QAction *actOrg;
    QAction *actPageWidth;
    QAction *actFullPage;
    QToolButton *TlBtnRefresh;
    QToolButton *TlBtnExport;
    QComboBox *cbbZoomComboBox;
    QLineEdit *EdtPage;
    QListWidget *Thumbnails;
    // The page-range dialog.
    QDialog *pnlPrintPage;
    QRadioButton *rbAll;
    QRadioButton *rbCurrent;
    QRadioButton *rbRange;
    QLineEdit *edtPageRange;

    // Set when the refresh asked for the report again.
    bool RefreshRequested = false;

private:
    void BuildActions();
    void BuildRangeDialog();
    void UpdatePageControls();
    void ApplyZoom();
    bool DrawGuarded(const std::function<void()> &draw);

    TPrintTemplate m_template;
    TemplatePages m_pages;
    Sheet m_mirror;
    class TTemplateRenderer *m_renderer = nullptr;
    TPageView *m_view = nullptr;
    QAction *m_exportAction = nullptr;
    QScrollArea *m_scroll = nullptr;
    int m_current = 0;
    bool m_exportable = false;
    bool m_printing = false;
    PrintTarget m_target; // chosen through actPrinter; empty: the default printer
};

// Trimmed text as a whole number; 0 when it is not one.
int TemplateIdOf(const QString &text);

// The report menu's entry: asks the parameters, draws and shows the report; false
// (and nothing shown) when the template cannot be loaded or the user cancels.
bool ShowTemplateReport(int templateId);

// Prints a document through a template: one page group per master row, the detail
// statement reopened for each; mode "0" previews, anything else prints at once.
// "?" placeholders of both statements take params.
void PrintByTemplate(const QString &masterSql, const QString &detailSql, const QString &mode, const QString &templateId,
                     const QVariantList &params = {});
// The same with values of their own for each statement.
void PrintByTemplate(const QString &masterSql, const QVariantList &masterParams, const QString &detailSql,
                     const QVariantList &detailParams, const QString &mode, const QString &templateId);
// The same with one statement only.
void PrintByTemplateSingle(const QString &sql, const QString &mode, const QString &templateId,
                           const QVariantList &params = {});
// Routes the documents that a print slot sends to a template through this engine.
void InstallTemplateEngine();
