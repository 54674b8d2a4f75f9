#pragma once
// A print template held in memory: page, texts, lines, grids, its SQL and its
// parameters, as the template tables store them under a system code and a
// template number. It answers the texts the drawing asks for.
#include "printing/templatedata.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

struct TxxFont {
    QString name;
    int size = 9;
    bool bold = false;
    bool italic = false;
    int color = 0; // RGB as the designer stores it (red in the low byte)
};

struct TxxLabel {
    QString name;
    QString caption;
    QString field;
    bool print = false;
    TxxFont font;
    int hAlign = 0; // 0 left, 1 right, 2 centre
    int vAlign = 0; // 0 top, 1 bottom, other centre
    bool disperse = false;
    bool mulLine = false;
    int left = 0, top = 0, height = 0, width = 0;
    bool visible = false;
};

struct TxxEdit {
    QString name;
    int sequence = 0;
    QString field;
    bool print = false;
    TxxFont font;
    int hAlign = 0;
    int vAlign = 0;
    bool disperse = false;
    int left = 0, top = 0, height = 0, width = 0;
    bool visible = false;
};

struct TxxDate {
    QString name;
    int sequence = 0;
    QString field;
    bool print = false;
    TxxFont font;
    int left = 0, top = 0, height = 0, width = 0;
    bool visible = false;
};

struct TxxLine {
    QString name;
    int color = 0;
    bool print = false;
    int left = 0, top = 0, length = 0;
    int direction = 0; // 1 horizontal, other vertical
    int thickness = 0;
    bool visible = false;
};

struct TGridHead {
    QString caption;
    bool merged = false;
};

// The running totals of a column: text, row count and sum.
struct TotalSet {
    QString text;
    int count = 0;
    double sum = 0;
};

struct TxxGridCol {
    QVector<TGridHead> heads;
    QString field;
    int align = 0;     // 0 left, 1 right, 2 centre
    int totalKind = 3; // 0 page, 1 report, 2 both, other none
    int valueKind = 0; // 0 text or expression, 1 row count, 2 sum
    TotalSet page;
    TotalSet report;
    int width = 0;
    bool visible = false;
    bool print = false;
    bool fixed = false;
};

struct TSqlParam {
    QString name;
    int editType = 0;
    int valueType = 0; // 0 and 2 texts, other bare values
    QString comboStr;
    QString displayValue;
    QString sqlValue; // the value itself; whether it is a text is valueType's matter
    int sequence = 0;
    int paramId = 0;
    bool Quoted() const { return valueType == 0 || valueType == 2; }
};

struct TxxGrid {
    QString name;
    QString sql;
    QList<TSqlParam> params;
    int pack = 0;
    QString masterField;
    int fixRows = 0;
    int rows = 0;
    int fixColor = 0xFFFFFF;
    int detailColor = 0xFFFFFF;
    int lineColor = 0;
    bool visible = false;
    int left = 0, top = 0, width = 0, height = 0;
    int fixHeight = 0;
    int detailHeight = 0;
    TxxFont headFont;
    TxxFont rowFont;
    bool printHeader = false;
    bool printDetail = false;
    bool printColor = false;
    bool printVLine = false;
    bool printHLine = false;
    int interval = 0;
    int borderWidth = 0; // F_BorderStyle x 3
    int borderColor = 0;
    bool fillAll = false;
    QVector<TxxGridCol> cols;
    int firstCol = 0, lastCol = 0, rowNo = 0, pageEndRowNo = 0;
    bool hasPageTotal = false;
    bool hasReportTotal = false;
    int reservedRows = 0;
};

struct TSqlListItem {
    QString caption;
    QString sql;
};

// A statement of a template with the user's values bound, ready to run.
struct BoundSql {
    QString sql; // "?" placeholders
    QVariantList values;
};

// Asks the user for the ordinary parameters: fills their display and SQL values and
// the chosen alternative grid SQL; false when the user cancels.
using TemplateParamAsker = std::function<bool(const QString &templateName, QList<TSqlParam> &params, int templateId,
                                              const QList<TSqlListItem> &sqlList, QString &chosenSql)>;

class TPrintTemplate
{
public:
    TPrintTemplate();
    ~TPrintTemplate();
    TPrintTemplate(const TPrintTemplate &) = delete;
    TPrintTemplate &operator=(const TPrintTemplate &) = delete;

    bool LoadTemplate(const QVariantList &values, const QString &systemCode, int templateId);
    bool ReloadTemplate(int templateId);
    bool OpenTemplateTables();
    bool ReadTemplate();

    QString GetLabelText(const TxxLabel &label);
    QString GetEditText(const TxxEdit &edit);
    QString GetCellText(const TxxGridCol &column);
    QString GetPrintValue(int n) const;
    QString GetMacroValue(const QString &name);

    // The data sets: the template's own, or a caller's put in before loading.
    TemplateDataSet *MainData() const { return m_main; }
    TemplateDataSet *GridData() const { return m_grid; }
    void SetMainData(TemplateDataSet *data) { m_main = data ? data : &m_ownMain; }
    void SetGridData(TemplateDataSet *data) { m_grid = data ? data : &m_ownGrid; }

    // Who asks for the parameters (the dialog in the program, a script in tests).
    static void SetParamAsker(TemplateParamAsker asker);

    double Zoom = 1;
    QString ProgramFolder;
    QString LastError;
    int RowsPerPage = 20;
    int Orientation = 0;
    int PageWidth = 0;
    int PageHeight = 0;
    int Color = 0;
    int BorderColor = 0;
    QString SystemCode;
    int TemplateId = 0;
    QString TemplateName;
    int Pack = 0;
    QString MainSql;
    int DataSource = 0;
    int Model = 0;
    int ModelDirect = 0;
    int ModelColCount = 1;
    int ModelRowCount = 1;
    bool Exportable = false;
    int PageCounter = 0;
    QVariantList Values;
    QStringList PrintValues;
    QList<TSqlParam> Params;
    QString ChosenSql;
    QList<TSqlListItem> SqlList;

    QVector<TxxLabel> Labels;
    QVector<TxxLine> Lines;
    QVector<TxxEdit> Edits;
    QVector<TxxDate> Dates;
    QVector<TxxGrid> Grids;

    // When the loaded template has no row in the template table.
    bool Found = false;

private:
    void ClearElements();
    void ReadHeader();
    void ReadParams();
    void ReadElements();
    void ReadGrids();
    void OpenSql(TemplateDataSet &data, const QString &sql, const QList<TSqlParam> &params);

    TemplateDataSet m_ownMain;
    TemplateDataSet m_ownGrid;
    TemplateDataSet *m_main = &m_ownMain;
    TemplateDataSet *m_grid = &m_ownGrid;
    // The rows of the template tables, read by OpenTemplateTables.
    struct Tables;
    Tables *m_tables = nullptr;
    int m_totalRows = -1; // rows of the grid statement, counted once per report
};

// Macro parameters get no control: XT_, CS_ or DY_ names of four characters or more.
bool IsMacroName(const QString &name);
// Substitutes the parameters into a template statement: a ":NAME" outside quotes becomes
// a bound value, one inside a quoted text its value as quoted text would hold it.
// Names not in the list stay as they are.
BoundSql SubstituteParams(const QString &sql, const QList<TSqlParam> &params);
// The one routine that puts a value into a quoted SQL text: doubled quotes.
QString SqlTextLiteralBody(const QString &value);

// The two small expression languages of the templates.
using FieldLookup = std::function<bool(const QString &token, QString &text)>;
QString EvaluateFieldExpr(const TemplateDataSet &data, const QString &expr, const QStringList &printValues);
enum class TotalSetKind { Page, Report };
QString EvaluateTotalExpr(const TxxGrid &grid, const QString &expr, TotalSetKind set);
// A total's value at the column's value kind: its text, row count or sum.
QString TotalValue(const TxxGridCol &column, TotalSetKind set);
// Number conversions of both languages.
double ExprNumber(const QString &text, double def, bool *ok = nullptr);
QString ExprNumberText(double v);
