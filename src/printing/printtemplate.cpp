/*
 * Loads a print template from its database tables into memory and works out the texts to be drawn
 * from it. Loading clears the old elements, reads the raw table rows, then turns them into header,
 * parameters, elements and grids, in that order, because the grids depend on the data source, the
 * parameters and the user's chosen SQL. Along the way a parameter asker may fill in values, and
 * the template's statements are opened on the main and grid data sets. The text getters then try a
 * macro first and fall back to the open data sets, partly through two small expression evaluators,
 * so they need a loaded template.
 */
#include "printing/printtemplate.h"

#include "foundation/clock.h"
#include "foundation/db.h"
#include "foundation/messages.h"
#include "foundation/money.h"
#include "foundation/session.h"

#include <QSqlRecord>
#include <cmath>
#include <stdexcept>

namespace {

// Shared by all templates in the process; while it is empty, templates load without asking anyone.
TemplateParamAsker g_asker;

const QString InvalidSql = QStringLiteral("无效的SQL语句：");
const QString ReportCaption = QStringLiteral("报表");

} // namespace

// One template table's rows, read in full: the tables are small. Outside the anonymous
// namespace, as the class's own Tables holds it.
struct TableRows {
    QStringList columns;
    QVector<QVariantList> rows;
    // Gives an invalid QVariant for a column the table lacks, which the helpers below turn into
    // empty text, 0 or false. The row is not checked, so callers must stay below count(). Names
    // are lowered on both sides, so the case used by the database does not matter.
    QVariant value(int row, const char *column) const
    {
        const int i = columns.indexOf(QString::fromLatin1(column).toLower());
        return i < 0 ? QVariant() : rows.at(row).value(i);
    }
    QString text(int row, const char *column) const { return value(row, column).toString(); }
    int integer(int row, const char *column) const { return value(row, column).toInt(); }
    // Only the text 1, with or without surrounding spaces, is true; null, a missing column and any
    // other text are false.
    bool flag(int row, const char *column) const { return value(row, column).toString().trimmed() == u"1"; }
    int count() const { return static_cast<int>(rows.size()); }
};

namespace {

// The statement must hold exactly two placeholders, system code first and template number second.
// A database failure leaves as an exception, which OpenTemplateTables turns into LastError.
TableRows ReadTable(const QString &sql, const QString &systemCode, int templateId)
{
    QSqlQuery q = His().exec(sql, {systemCode, templateId});
    TableRows t;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        t.columns << rec.fieldName(i).toLower();
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < rec.count(); ++i)
            row << q.value(i);
        t.rows << row;
    }
    return t;
}

// Empty or unreadable text counts as alignment 0.
int AlignOf(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// A missing name or a size of zero or less falls back to a usable font, 宋体 at size 9. The style is
// read by position: first character bold, second italic, so "10" is bold only, "01" italic only,
// and an empty text is plain.
TxxFont FontOf(const TableRows &t, int row, const char *name, const char *size, const char *style, const char *color)
{
    TxxFont f;
    f.name = t.text(row, name).trimmed();
    if (f.name.isEmpty())
        f.name = QStringLiteral("宋体");
    f.size = t.integer(row, size);
    if (f.size <= 0)
        f.size = 9;
    const QString s = t.text(row, style);
    f.bold = s.size() >= 1 && s.at(0) == u'1';
    f.italic = s.size() >= 2 && s.at(1) == u'1';
    f.color = t.integer(row, color);
    return f;
}

void ShowInvalidSql(const QString &sql)
{
    ShowMessageBox(ReportCaption, InvalidSql + sql, 0);
}

} // namespace

struct TPrintTemplate::Tables {
    TableRows temp, temp1, labels, edits, dates, lines, grids, gridCols, params, sqlList;
};

TPrintTemplate::TPrintTemplate() = default;

// Has to be defined here, after Tables is complete, as the header only declares that type and
// deleting an incomplete type would not run its destructor properly.
TPrintTemplate::~TPrintTemplate()
{
    delete m_tables;
}

void TPrintTemplate::SetParamAsker(TemplateParamAsker asker)
{
    g_asker = std::move(asker);
}

// Keeps the values and the system code in the object, so that ReloadTemplate can later read
// another template number under the same code. It must therefore come before any direct
// ReloadTemplate.
bool TPrintTemplate::LoadTemplate(const QVariantList &values, const QString &systemCode, int templateId)
{
    ProgramFolder = ::ProgramFolder();
    Values = values;
    SystemCode = systemCode;
    return ReloadTemplate(templateId);
}

// The short circuit matters: ReadTemplate works on the rows that OpenTemplateTables has just
// stored, and is skipped when those could not be read.
bool TPrintTemplate::ReloadTemplate(int templateId)
{
    TemplateId = templateId;
    ClearElements();
    return OpenTemplateTables() && ReadTemplate();
}

void TPrintTemplate::ClearElements()
{
    Labels.clear();
    Lines.clear();
    Edits.clear();
    Dates.clear();
    Grids.clear();
    Params.clear();
    SqlList.clear();
    ChosenSql.clear();
    // Marks the grid rows as not yet counted, so the next total page macro counts them again for
    // the new template.
    m_totalRows = -1;
}

// Reads all template tables at once and returns false with the database message in LastError as
// soon as one read fails. It only fills m_tables, apart from RowsPerPage, which is derived here
// from the first grid.
bool TPrintTemplate::OpenTemplateTables()
{
    const QString key = QStringLiteral(" WHERE F_SYSID=? AND F_TEMPID=?");
    const QString ordered = key + QStringLiteral(" ORDER BY F_SEQUENCE");
    try {
        auto *t = new Tables;
        delete m_tables;
        // The member takes ownership before the first query, so an exception halfway leaks
        // nothing; the tables not yet read are then just empty.
        m_tables = t;
        t->temp = ReadTable(QStringLiteral("SELECT * FROM T_CTLTEMP") + key, SystemCode, TemplateId);
        t->temp1 = ReadTable(QStringLiteral("SELECT * FROM T_CTLTEMP1") + ordered, SystemCode, TemplateId);
        t->labels = ReadTable(QStringLiteral("SELECT * FROM T_CTLLABEL") + ordered, SystemCode, TemplateId);
        t->edits = ReadTable(QStringLiteral("SELECT * FROM T_CTLEDIT") + ordered, SystemCode, TemplateId);
        t->dates = ReadTable(QStringLiteral("SELECT * FROM T_CTLDATE") + ordered, SystemCode, TemplateId);
        t->lines = ReadTable(QStringLiteral("SELECT * FROM T_CTLLINE") + ordered, SystemCode, TemplateId);
        t->gridCols = ReadTable(QStringLiteral("SELECT * FROM T_CTLGRIDCOL") + key +
                                    QStringLiteral(" ORDER BY F_SEQUENCE, F_COLID"),
                                SystemCode, TemplateId);
        // The default for a template without a grid or without a detail height; it is set anew so
        // the figure of a formerly loaded template does not linger.
        RowsPerPage = 20;
        t->grids = ReadTable(QStringLiteral("SELECT * FROM T_CTLGRID") + ordered, SystemCode, TemplateId);
        if (t->grids.count() > 0) {
            const int detail = t->grids.integer(0, "F_DETAILHEIGHT");
            if (detail > 0) {
                // What the fixed heading rows leave for details. A height of 500 with 2 fixed rows
                // of 30 leaves 440, and a detail height of 20 then gives 22 rows per page. A body
                // lower than one detail row gives 0 or less, which the total page macro allows
                // for.
                const int body = t->grids.integer(0, "F_HEIGHT") -
                                 t->grids.integer(0, "F_FIXROWS") * t->grids.integer(0, "F_FIXHEIGHT");
                RowsPerPage = static_cast<int>(std::floor(static_cast<double>(body) / detail));
            }
        }
        // One row per parameter name: the one whose sequence and id are both the smallest.
        t->params = ReadTable(
            QStringLiteral("SELECT P.* FROM T_SQLPARAMS P WHERE P.F_SYSID=? AND P.F_TEMPID=?"
                           " AND P.F_SEQUENCE = (SELECT min(Q.F_SEQUENCE) FROM T_SQLPARAMS Q"
                           "   WHERE Q.F_SYSID=P.F_SYSID AND Q.F_TEMPID=P.F_TEMPID AND Q.F_PARAMNAME=P.F_PARAMNAME)"
                           " AND P.F_PARAMID = (SELECT min(Q.F_PARAMID) FROM T_SQLPARAMS Q"
                           "   WHERE Q.F_SYSID=P.F_SYSID AND Q.F_TEMPID=P.F_TEMPID AND Q.F_PARAMNAME=P.F_PARAMNAME)"
                           " ORDER BY P.F_SEQUENCE, P.F_PARAMID"),
            SystemCode, TemplateId);
        t->sqlList = ReadTable(QStringLiteral("SELECT * FROM T_SQLLIST") + ordered, SystemCode, TemplateId);
    } catch (const DbError &e) {
        LastError = e.message();
        return false;
    }
    return true;
}

void TPrintTemplate::ReadHeader()
{
    const TableRows &t = m_tables->temp;
    // A template number without a row is not an error: loading goes on with Found false and
    // cleared main values, and callers have to look at Found.
    Found = t.count() > 0;
    if (!Found) {
        PageWidth = PageHeight = 0;
        TemplateName.clear();
        MainSql.clear();
        DataSource = 0;
        Model = 0;
        ModelColCount = ModelRowCount = 1;
        Exportable = false;
        return;
    }
    TemplateName = t.text(0, "F_NAMECN");
    PageWidth = t.integer(0, "F_WIDTH");
    PageHeight = t.integer(0, "F_HEIGHT");
    Orientation = t.integer(0, "F_ORIENTATION");
    MainSql = t.text(0, "F_SQL");
    DataSource = t.integer(0, "F_DATASRC");
    Model = t.integer(0, "F_MODEL");
    ModelColCount = t.integer(0, "F_MODELCOLCOUNT");
    ModelRowCount = t.integer(0, "F_MODELROWCOUNT");
    Exportable = t.integer(0, "F_MENUSHOW") == 1;
    // Kept to two decimals, so 1.256 becomes 1.26.
    Zoom = std::round(t.value(0, "F_ZOOM").toDouble() * 100) / 100;
    Pack = t.integer(0, "F_PACK");
    Color = t.integer(0, "F_COLOR");
    BorderColor = t.integer(0, "F_BORDERCOLOR");
    ModelDirect = t.integer(0, "F_MODELDIRECT");
}

void TPrintTemplate::ReadParams()
{
    Params.clear();
    const TableRows &t = m_tables->params;
    // Only data source 0 runs the template's own SQL. With any other source the parameter list and
    // the list of alternative statements stay empty, so nobody is asked.
    if (DataSource != 0)
        return;
    for (int r = 0; r < t.count(); ++r) {
        TSqlParam p;
        p.sequence = t.integer(r, "F_SEQUENCE");
        p.paramId = t.integer(r, "F_PARAMID");
        p.name = t.text(r, "F_PARAMNAME").trimmed();
        p.valueType = t.integer(r, "F_VALUETYPE");
        p.editType = t.integer(r, "F_EDITTYPE");
        p.comboStr = t.text(r, "F_COMBOSTR");
        Params << p;
    }
    for (int r = 0; r < m_tables->sqlList.count(); ++r)
        SqlList << TSqlListItem{m_tables->sqlList.text(r, "F_NAMECN"), m_tables->sqlList.text(r, "F_SQL")};
}

// Turns the stored rows into the template's members and opens the main statement. False means the
// asker gave up; LastError is not touched then, and the elements stay empty because they are read
// afterwards.
bool TPrintTemplate::ReadTemplate()
{
    ReadHeader();
    ReadParams();
    // One name that does not start with XT is enough to call the asker, which then receives the
    // whole list. With XT names alone, or no parameters, loading goes on silently.
    const bool ordinary =
        std::any_of(Params.cbegin(), Params.cend(), [](const TSqlParam &p) { return !p.name.startsWith(u"XT"); });
    if (ordinary && g_asker && !g_asker(TemplateName, Params, TemplateId, SqlList, ChosenSql))
        return false;
    // Has to follow the asker, since a CS_ macro returns the display value of another parameter,
    // which the asker fills in. It has to precede OpenSql, which puts these SQL values into the
    // statement.
    for (TSqlParam &p : Params) {
        if (IsMacroName(p.name))
            p.sqlValue = GetMacroValue(p.name);
    }
    // A data set that is already open, such as one the caller supplied, keeps its rows and the
    // template's statement is not run.
    if (DataSource == 0 && !MainSql.trimmed().isEmpty() && !m_main->Active())
        OpenSql(*m_main, MainSql, Params);
    ReadElements();
    ReadGrids();
    return true;
}

// A statement the database rejects does not stop the loading: the data set is closed, the user
// sees the statement as the template holds it, with its parameter names, and the getters later
// find the data set inactive.
void TPrintTemplate::OpenSql(TemplateDataSet &data, const QString &sql, const QList<TSqlParam> &params)
{
    const BoundSql bound = SubstituteParams(sql, params);
    try {
        data.Open(bound.sql, bound.values);
    } catch (const DbError &) {
        data.Close();
        ShowInvalidSql(sql);
    }
}

namespace {

// What every text element of a template row holds: its name, field, print flag, font,
// place and size, and whether it shows.
template <class T> T ReadTextElement(const TableRows &l, int r)
{
    T x;
    x.name = l.text(r, "F_NAMEEG") + QStringLiteral("Design");
    x.field = l.text(r, "F_FIELD");
    x.print = l.flag(r, "F_PRINT");
    x.font = FontOf(l, r, "F_FONTNAME", "F_FONTSIZE", "F_FONTSTYLE", "F_FONTCOLOR");
    x.left = l.integer(r, "F_LEFT");
    x.top = l.integer(r, "F_TOP");
    x.height = l.integer(r, "F_HEIGHT");
    x.width = l.integer(r, "F_WIDTH");
    x.visible = l.flag(r, "F_VISUAL");
    return x;
}

template <class T> void ReadAlignment(const TableRows &l, int r, T &x)
{
    x.hAlign = AlignOf(l.text(r, "F_HALIGN"));
    x.vAlign = AlignOf(l.text(r, "F_VALIGN"));
    x.disperse = l.flag(r, "F_DISPERSE");
}

} // namespace

void TPrintTemplate::ReadElements()
{
    const Tables &t = *m_tables;
    for (int r = 0; r < t.labels.count(); ++r) {
        auto x = ReadTextElement<TxxLabel>(t.labels, r);
        x.caption = t.labels.text(r, "F_CAPTION");
        ReadAlignment(t.labels, r, x);
        x.mulLine = t.labels.flag(r, "F_MULLINE");
        Labels << x;
    }
    for (int r = 0; r < t.lines.count(); ++r) {
        const TableRows &l = t.lines;
        TxxLine x;
        x.name = l.text(r, "F_NAMEEG") + QStringLiteral("Design");
        x.color = l.integer(r, "F_COLOR");
        x.print = l.flag(r, "F_PRINT");
        x.left = l.integer(r, "F_LEFT");
        x.top = l.integer(r, "F_TOP");
        x.length = l.integer(r, "F_LENGTH");
        x.direction = l.integer(r, "F_DIRECTION");
        x.thickness = l.integer(r, "F_THICKNESS");
        x.visible = l.flag(r, "F_VISUAL");
        Lines << x;
    }
    for (int r = 0; r < t.edits.count(); ++r) {
        auto x = ReadTextElement<TxxEdit>(t.edits, r);
        x.sequence = t.edits.integer(r, "F_SEQUENCE");
        ReadAlignment(t.edits, r, x);
        Edits << x;
    }
    for (int r = 0; r < t.dates.count(); ++r) {
        auto x = ReadTextElement<TxxDate>(t.dates, r);
        x.sequence = t.dates.integer(r, "F_SEQUENCE");
        Dates << x;
    }
}

// Builds each grid with its columns, decides which total rows it needs and opens the grid data
// set. Columns belong to a grid by an equal F_SEQUENCE, and F_COLID is their place in the grid,
// counted from 0.
void TPrintTemplate::ReadGrids()
{
    const TableRows &g = m_tables->grids;
    const TableRows &c = m_tables->gridCols;
    for (int r = 0; r < g.count(); ++r) {
        TxxGrid x;
        x.name = g.text(r, "F_NAMEEG");
        // The alternative statement chosen by the user replaces the stored one in every grid of
        // the template.
        x.sql = ChosenSql.isEmpty() ? g.text(r, "F_SQL") : ChosenSql;
        x.pack = g.integer(r, "F_PACK");
        x.masterField = g.text(r, "F_MASTERFIELD").trimmed();
        x.fixRows = g.integer(r, "F_FIXROWS");
        x.rows = g.integer(r, "F_ROWS");
        x.fixColor = g.integer(r, "F_FIXCOLOR");
        x.detailColor = g.integer(r, "F_DETAILCOLOR");
        x.lineColor = g.integer(r, "F_LINECOLOR");
        x.visible = g.flag(r, "F_VISUAL");
        x.left = g.integer(r, "F_LEFT");
        x.top = g.integer(r, "F_TOP");
        x.width = g.integer(r, "F_WIDTH");
        x.height = g.integer(r, "F_HEIGHT");
        x.fixHeight = g.integer(r, "F_FIXHEIGHT");
        x.detailHeight = g.integer(r, "F_DETAILHEIGHT");
        x.headFont = FontOf(g, r, "F_FONTNAME1", "F_FONTSIZE1", "F_FONTSTYLE1", "F_FONTCOLOR1");
        x.rowFont = FontOf(g, r, "F_FONTNAME2", "F_FONTSIZE2", "F_FONTSTYLE2", "F_FONTCOLOR2");
        x.printHeader = g.flag(r, "F_PRINTHEADER");
        x.printDetail = g.flag(r, "F_PRINTDETAIL");
        x.printColor = g.flag(r, "F_PRINTCOLOR");
        x.printVLine = g.flag(r, "F_PRINTVLINE");
        x.printHLine = g.flag(r, "F_PRINTHLINE");
        x.interval = g.integer(r, "F_INTERVAL");
        x.borderWidth = g.integer(r, "F_BORDERSTYLE") * 3;
        x.borderColor = g.integer(r, "F_BORDERCOLOR");
        x.fillAll = g.flag(r, "F_FILLALL");

        const int sequence = g.integer(r, "F_SEQUENCE");
        int count = 0;
        // The comparison adds 1 for each matching row. The count fixes the number of columns
        // before any is placed: three rows numbered 0, 1 and 5 give three places, the row numbered
        // 5 is dropped and place 2 keeps a default column.
        for (int k = 0; k < c.count(); ++k)
            count += c.integer(k, "F_SEQUENCE") == sequence;
        x.cols.resize(count);
        int depth = 1;
        for (int k = 0; k < c.count(); ++k) {
            if (c.integer(k, "F_SEQUENCE") != sequence)
                continue;
            const int id = c.integer(k, "F_COLID");
            // A column numbered outside the grid's range has no place to go.
            if (id < 0 || id >= count)
                continue;
            TxxGridCol col;
            // A caption holds its heading levels from top to bottom, parted by bars: "Cost|Net"
            // gives two heads. The deepest column sets the depth that the others are filled up to
            // below.
            for (const QString &caption : c.text(k, "F_COLCAPTION").split(u'|'))
                col.heads << TGridHead{caption, false};
            depth = std::max(depth, static_cast<int>(col.heads.size()));
            col.field = c.text(k, "F_COLFIELD");
            col.align = c.integer(k, "F_COLALIGN");
            col.totalKind = c.integer(k, "F_COLPAGETYPE");
            col.valueKind = c.integer(k, "F_COLDATATYPE");
            const QString dataName = c.text(k, "F_COLDATANAME");
            // Text without a bar serves both totals; with one, the first part is for the page and
            // the second for the report, so "A|B" gives A and B, and further parts are ignored.
            if (!dataName.contains(u'|')) {
                col.page.text = col.report.text = dataName;
            } else {
                const QStringList parts = dataName.split(u'|');
                col.page.text = parts.value(0);
                col.report.text = parts.value(1);
            }
            col.width = c.integer(k, "F_COLWIDTH");
            col.visible = c.flag(k, "F_COLVISUAL");
            col.print = c.flag(k, "F_COLPRINT");
            col.fixed = c.flag(k, "F_COLFIXED");
            // If two rows carry the same number, the later one replaces the earlier.
            x.cols[id] = col;
        }
        for (TxxGridCol &col : x.cols) {
            // Split gives at least one part even for an empty caption, so only a place that no row
            // filled comes here without heads.
            if (col.heads.isEmpty())
                col.heads << TGridHead{};
            // Levels out the heading by repeating the last caption: at depth 2, "Name" becomes
            // "Name" over "Name". Every column of a grid thus has the same number of heads.
            while (col.heads.size() < depth)
                col.heads << TGridHead{col.heads.last().caption, false};
            // Row counts and sums make a total row necessary even without a text, since their
            // value comes from the rows; the other kinds need a text to show. Default columns have
            // total kind 3 and never ask for a total row.
            const bool counted = col.valueKind == 1 || col.valueKind == 2;
            if ((col.totalKind == 0 || col.totalKind == 2) && (!col.page.text.isEmpty() || counted))
                x.hasPageTotal = true;
            if ((col.totalKind == 1 || col.totalKind == 2) && (!col.report.text.isEmpty() || counted))
                x.hasReportTotal = true;
        }
        // Only the page total reserves a row here; a report total is recorded in its flag alone.
        x.reservedRows = x.hasPageTotal ? 1 : 0;
        if (DataSource == 0) {
            x.params = Params;
            // All grids share one data set, so once a grid's statement has opened it, the
            // statements of later grids are kept in their sql but not run.
            if (!x.sql.trimmed().isEmpty() && !m_grid->Active())
                OpenSql(*m_grid, x.sql, x.params);
        }
        Grids << x;
    }
}

// Numbers start at 1, so 1 is the first value; a number out of range gives empty text. Only
// trailing spaces are removed.
QString TPrintTemplate::GetPrintValue(int n) const
{
    if (n < 1 || n > PrintValues.size())
        return {};
    QString v = PrintValues.at(n - 1);
    while (!v.isEmpty() && v.back().isSpace())
        v.chop(1);
    return v;
}

namespace {

// Strips zero characters as well as spaces from the end, as database texts may be padded with
// either.
QString RightTrimmed(QString v)
{
    while (!v.isEmpty() && (v.back().isSpace() || v.back() == QChar(0)))
        v.chop(1);
    return v;
}

QString ChineseDateText(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy年MM月dd日"));
}

} // namespace

// Resolves a name made of a three letter prefix and a rest, both regardless of case: XT_ for date,
// session and page values, CS_ for a parameter's display value, DY_ for a numbered print value.
// Anything else gives empty text, which the callers take as a sign to try the field itself, so a
// known macro with an empty value also falls through.
QString TPrintTemplate::GetMacroValue(const QString &name)
{
    if (name.size() <= 3)
        return {};
    const QString prefix = name.left(3).toUpper();
    QString rest = name.mid(3).toUpper();
    if (prefix == u"XT_") {
        int offset = 0;
        qsizetype at = rest.indexOf(u'+');
        if (at < 0)
            at = rest.indexOf(u'-');
        if (at >= 0) {
            bool ok = false;
            // The sign is parsed along with the digits: "DAY-3" gives offset -3 and leaves "DAY",
            // so the result is the date three days back. Only the date parts are shifted, not the
            // time.
            offset = rest.mid(at).toInt(&ok);
            if (!ok)
                offset = 0;
            if (offset != 0)
                rest = rest.left(at);
        }
        const QDateTime now = WorkstationNow();
        if (rest == u"DAY")
            return ChineseDateText(now.date().addDays(offset));
        if (rest == u"DATE")
            return now.date().addDays(offset).toString(QStringLiteral("yyyy.MM.dd"));
        if (rest == u"TIME")
            return now.time().toString(QStringLiteral("hh:mm:ss"));
        if (rest == u"NOW")
            return ChineseDateText(now.date().addDays(offset)) + u' ' + now.time().toString(QStringLiteral("hh:mm:ss"));
        if (rest == u"YGMC" || rest == u"YGXM")
            return SessionEmployeeName;
        if (rest == u"BMMC")
            return SessionDeptName;
        if (rest == u"BMBM")
            return QString::number(SessionDeptId);
        if (rest == u"HOSNAME")
            return HospitalShortName;
        if (rest == u"YGBM")
            return QString::number(SessionEmployeeId);
        // Each evaluation moves the counter on, so asking for this macro twice while drawing one
        // page advances the number by two.
        if (rest == u"PAGE")
            return QStringLiteral("第%1页").arg(++PageCounter);
        if (rest == u"TOTALPAGE") {
            // Counted once per report: the rows do not change while it is drawn.
            if (m_totalRows < 0) {
                // Stored before the query, so an inactive grid or one without SQL also counts as
                // settled, with 0 rows, until the elements are cleared.
                m_totalRows = 0;
                if (m_grid->Active() && !m_grid->SqlText().trimmed().isEmpty()) {
                    // The grid's statement is wrapped as a subquery, which is why it needs the
                    // alias, and its bound values go along to fill the placeholders inside it.
                    QSqlQuery q = His().exec(QStringLiteral("select Count(*) Result from (") + m_grid->SqlText() +
                                                 QStringLiteral(") AS counted"),
                                             m_grid->Params());
                    m_totalRows = q.next() ? q.value(0).toInt() : 0;
                }
            }
            // A grid body lower than one row holds no rows per page: count every row as a page.
            const int perPage = RowsPerPage > 0 ? RowsPerPage : 1;
            // Rounds up in whole numbers: 45 rows at 20 per page give 64 / 20 = 3 pages, 40 rows
            // give 2, and no rows give 0.
            return QStringLiteral("共%1页").arg((m_totalRows + perPage - 1) / perPage);
        }
        return {};
    }
    // The rest is already in upper case, so the parameter name is raised too before comparing. The
    // first match wins.
    if (prefix == u"CS_") {
        for (const TSqlParam &p : Params) {
            if (p.name.toUpper() == rest)
                return p.displayValue;
        }
        return {};
    }
    if (prefix == u"DY_") {
        bool ok = false;
        const int n = rest.toInt(&ok);
        // A rest that is no number becomes 0, which GetPrintValue answers with empty text.
        return GetPrintValue(ok ? n : 0);
    }
    return {};
}

// The order is macro, then field of the main data, then caption. A field that exists replaces the
// caption even when its value is empty; the caption stays when the data set is closed or has no
// such field.
QString TPrintTemplate::GetLabelText(const TxxLabel &label)
{
    QString text = GetMacroValue(label.field);
    if (!text.isEmpty())
        return text;
    text = label.caption;
    if (m_main->Active() && !label.field.isEmpty()) {
        const int f = m_main->FieldIndex(label.field);
        if (f >= 0)
            text = RightTrimmed(m_main->Text(f));
    }
    return text;
}

// Unlike a label, an edit has no caption to fall back on, so without a macro value or open main
// data it stays empty. Its field may be an expression.
QString TPrintTemplate::GetEditText(const TxxEdit &edit)
{
    if (edit.field.isEmpty())
        return {};
    const QString text = GetMacroValue(edit.field);
    if (!text.isEmpty() || !m_main->Active())
        return text;
    return EvaluateFieldExpr(*m_main, edit.field, PrintValues);
}

// Reads the grid data at its current row, so the caller moves the cursor; past the last row only
// macros still give a text.
QString TPrintTemplate::GetCellText(const TxxGridCol &column)
{
    const QString text = GetMacroValue(column.field);
    if (!text.isEmpty() || !m_grid->Active() || m_grid->Eof())
        return text;
    return EvaluateFieldExpr(*m_grid, column.field, PrintValues);
}

bool IsMacroName(const QString &name)
{
    if (name.size() < 4)
        return false;
    const QString prefix = name.left(3).toUpper();
    return prefix == u"XT_" || prefix == u"CS_" || prefix == u"DY_";
}

QString SqlTextLiteralBody(const QString &value)
{
    QString v = value;
    v.replace(u'\'', QStringLiteral("''"));
    return v;
}

// Walks the statement once and tracks whether it is inside quotes, because a placeholder there
// would be plain text to the database. With ID = 5 and NM = O'Neil, "A=:ID AND B=':NM'" becomes
// "A=? AND B='O''Neil'" with the single value 5. Values are appended in the order of their
// question marks, and a name used twice is bound twice.
BoundSql SubstituteParams(const QString &sql, const QList<TSqlParam> &params)
{
    BoundSql out;
    const auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; };
    const auto find = [&params](const QString &name) -> const TSqlParam * {
        for (const TSqlParam &p : params) {
            if (p.name == name)
                return &p;
        }
        return nullptr;
    };
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        // A doubled quote inside a text closes and at once reopens it, so the state is right again
        // after the pair.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        }
        // Both colons of a double colon are copied as they stand, so a cast such as x::date is not
        // taken for a parameter.
        if (c != u':' || (i + 1 < sql.size() && sql.at(i + 1) == u':') || (i > 0 && sql.at(i - 1) == u':')) {
            out.sql += c;
            continue;
        }
        qsizetype end = i + 1;
        // Takes the longest possible name, so a parameter A is not found inside :AB. The
        // comparison in find is exact, including case.
        while (end < sql.size() && isNameChar(sql.at(end)))
            ++end;
        const TSqlParam *p = find(sql.mid(i + 1, end - i - 1));
        if (!p) {
            out.sql += c;
            continue;
        }
        if (!quote.isNull()) {
            out.sql += SqlTextLiteralBody(p->sqlValue);
        } else {
            out.sql += u'?';
            out.values << p->sqlValue;
        }
        // The loop's own increment then lands on the first character after the name.
        i = end - 1;
    }
    return out;
}

double ExprNumber(const QString &text, double def, bool *ok)
{
    bool good = false;
    const double v = text.trimmed().toDouble(&good);
    if (ok)
        *ok = good && std::isfinite(v);
    return good && std::isfinite(v) ? v : def;
}

QString ExprNumberText(double v)
{
    // Also catches negative zero, which would otherwise print with a minus sign.
    if (v == 0)
        return QStringLiteral("0");
    // Fifteen digits hide the binary remainder of a double, so 0.1 + 0.2 prints as 0.3.
    return QString::number(v, 'g', 15);
}

namespace {

// Money as the database rounds it; a value beyond any amount stays as it is.
double Cents(double v)
{
    try {
        return RoundAmount(v);
    } catch (const std::domain_error &) {
        return v;
    }
}

struct Operator {
    QString op;
    QStringList tokens;
};

// The first operator in this order that occurs anywhere splits the whole expression, and no other
// is looked at. There is no precedence: "A+B*C" gives the tokens "A" and "B*C", the latter looked
// up as one name. Concatenation comes last, so a text with an arithmetic sign in it is never
// joined. No operator gives an empty result.
Operator SplitExpr(const QString &expr)
{
    for (const char *op : {"+", "-", "*", "/", "||"}) {
        const QString o = QString::fromLatin1(op);
        if (expr.contains(o))
            return {o, expr.split(o)};
    }
    return {};
}

// Evaluates over a look-up that gives a token's text when it names something.
QString Evaluate(const QString &expr, const std::function<bool(const QString &, QString &)> &lookup, bool totals)
{
    const Operator e = SplitExpr(expr);
    const auto round = [totals](double v) { return totals ? Cents(v) : v; };
    QString text;
    if (e.op == u"+" || e.op == u"-") {
        double r = 0;
        for (int i = 0; i < e.tokens.size(); ++i) {
            if (!lookup(e.tokens.at(i), text))
                continue;
            const double v = ExprNumber(text, 0);
            // The first token is added even in a subtraction, so 10, 3 and 2 give 10 - 3 - 2 = 5.
            r = (e.op == u"+" || i == 0) ? r + v : r - v;
        }
        return ExprNumberText(round(r));
    }
    if (e.op == u"*") {
        double r = 1;
        for (const QString &t : e.tokens) {
            // Unreadable text counts as 0 and makes the product 0, whereas an unknown token leaves
            // it unchanged. Totals are rounded after each factor, not just at the end.
            if (lookup(t, text))
                r = round(r * ExprNumber(text, 0));
        }
        return ExprNumberText(round(r));
    }
    if (e.op == u"/") {
        double r = 1;
        for (int i = 0; i < e.tokens.size(); ++i) {
            if (!lookup(e.tokens.at(i), text))
                continue;
            if (i == 0) {
                r = ExprNumber(text, 0);
                continue;
            }
            // An unreadable divisor counts as 1 and a zero divisor is skipped, so 10 / 0 stays 10.
            // Every quotient is rounded as money, whether or not totals is set.
            const double d = ExprNumber(text, 1);
            if (d != 0)
                r = Cents(r / d);
        }
        return ExprNumberText(round(r));
    }
    if (e.op == u"||") {
        QString r;
        for (const QString &t : e.tokens)
            r += lookup(t, text) ? text.trimmed() : t;
        return r;
    }
    return {};
}

} // namespace

// Tries an operator, then a field name, then a position in the print values counted from 1. A
// field whose name is a number therefore wins over the print value of that number, and a name
// containing an operator sign is always taken apart. Whatever matches none of these gives empty
// text.
QString EvaluateFieldExpr(const TemplateDataSet &data, const QString &expr, const QStringList &printValues)
{
    const auto lookup = [&data](const QString &token, QString &text) {
        const int f = data.FieldIndex(token);
        if (f < 0)
            return false;
        text = data.Text(f);
        return true;
    };
    if (!SplitExpr(expr).op.isEmpty())
        return Evaluate(expr, lookup, false);
    const int f = data.FieldIndex(expr);
    if (f >= 0)
        return RightTrimmed(data.Text(f));
    bool ok = false;
    const int n = expr.trimmed().toInt(&ok);
    if (!ok || n < 1 || n > printValues.size())
        return {};
    return RightTrimmed(printValues.at(n - 1));
}

// For kinds other than count and sum it returns the stored text as it is, without evaluating it as
// an expression.
QString TotalValue(const TxxGridCol &column, TotalSetKind set)
{
    const TotalSet &s = set == TotalSetKind::Page ? column.page : column.report;
    switch (column.valueKind) {
    case 1:
        return QString::number(s.count);
    case 2:
        return ExprNumberText(s.sum);
    default:
        return s.text;
    }
}

// Tokens name columns by their field, regardless of case, and stand for that column's total in the
// chosen set; the first column with the field wins. With page sums of 100 in A and 30 in B, "A-B"
// gives 70 for the page. A single name that matches no column gives empty text.
QString EvaluateTotalExpr(const TxxGrid &grid, const QString &expr, TotalSetKind set)
{
    const auto lookup = [&grid, set](const QString &token, QString &text) {
        for (const TxxGridCol &c : grid.cols) {
            if (c.field.toUpper() == token.toUpper()) {
                text = TotalValue(c, set);
                return true;
            }
        }
        return false;
    };
    if (!SplitExpr(expr).op.isEmpty())
        return Evaluate(expr, lookup, true);
    QString text;
    return lookup(expr, text) ? RightTrimmed(text) : QString();
}
