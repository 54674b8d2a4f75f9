#pragma once
// Report files: the XML layout the sites keep beside the program (".fr3") or store in
// the database. What is read: pages, their bands, the memo, line and picture views on
// the bands, and the expressions in square brackets that the memos print. Scripts in a
// file are kept out on purpose: a site's file must not be able to run code here.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <stdexcept>

class ReportFileError : public std::runtime_error
{
public:
    explicit ReportFileError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString Text() const { return QString::fromStdString(what()); }
};

// Lengths in the file's unit: a pixel of a 96 dpi screen.
constexpr double ReportUnitsPerMm = 96.0 / 25.4;

struct ReportFont {
    QString name = QStringLiteral("宋体");
    double points = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    quint32 color = 0; // 0xBBGGRR as the file writes it
};

struct ReportObject {
    enum Kind { Memo, Line, Picture };
    enum HAlign { Left, Right, Center, Block };
    enum VAlign { Top, Bottom, Middle };
    Kind kind = Memo;
    QString name;
    double left = 0, top = 0, width = 0, height = 0;
    QString text;
    QString dataSet; // a memo bound to a field prints it when it has no text of its own
    QString dataField;
    ReportFont font;
    HAlign hAlign = Left;
    VAlign vAlign = Top;
    bool wordWrap = true;
    int frameSides = 0; // 1 left, 2 right, 4 top, 8 bottom
    double frameWidth = 1;
    bool diagonal = false; // a line drawn corner to corner instead of along one side
    qint64 fillColor = -1; // 0xBBGGRR; -1 none
    QString formatKind;    // "fkNumeric", "fkText"…
    QString formatStr;     // "%2.2f"
    bool hideZeros = false;
    QByteArray picture; // the image bytes of a picture view
};

struct ReportBand {
    enum Kind { ReportTitle, PageHeader, Header, MasterData, Footer, PageFooter, ReportSummary, Other };
    Kind kind = Other;
    QString name;
    double top = 0, height = 0;
    QString dataSet;  // the data set a master data band walks
    int rowCount = 0; // a master data band without a data set prints this many times
    bool reprintOnNewPage = false;
    bool printOnFirstPage = true;
    QList<ReportObject> objects;
};

struct ReportPage {
    QString name;
    double paperWidth = 210, paperHeight = 297; // mm
    double leftMargin = 10, rightMargin = 10, topMargin = 10, bottomMargin = 10;
    bool landscape = false;
    bool titleBeforeHeader = true;
    QList<ReportBand> bands; // in the order of their top on the page
};

class ReportFile
{
public:
    // Throws ReportFileError for a text that is not a report file.
    static ReportFile Parse(const QByteArray &xml);
    // Throws ReportFileError naming the file when it is missing or unreadable.
    static ReportFile Load(const QString &path);

    QList<ReportPage> pages;

    // The memo of that name, for texts the program sets before printing; nullptr when none.
    ReportObject *FindObject(const QString &name);
    // Sets a named memo's text; false when the file has no such memo.
    bool SetMemoText(const QString &name, const QString &text);
    bool IsEmpty() const { return pages.isEmpty(); }
};

// The rows a report prints: a name as the report's expressions spell it, the field
// names and the values.
struct ReportDataSet {
    QString name;
    QStringList fields;
    QList<QVariantList> rows;
    // Per field, the digits after the point of a number field (its scale); -1 when unknown.
    QList<int> decimals;
    int FieldIndex(const QString &field) const;
};

// Where expressions take their values from while a band is laid out.
struct ReportScope {
    const QList<ReportDataSet> *dataSets = nullptr;
    QHash<QString, int> currentRow; // lower-cased data set name -> row
    // Rows a total in this band adds up: for its data set, by lower-cased name.
    QHash<QString, QList<int>> totalRows;
    int page = 1;
    int totalPages = 1;
    int line = 0; // the master data row, from 1
    QString date; // "YYYY-MM-DD"
    QString time; // "HH:MM:SS"
};

// The text a memo prints: its text with every [expression] replaced by its value.
// Expressions of scripts and unknown names print as empty text.
QString ExpandMemoText(const ReportObject &memo, const ReportScope &scope);
// One value formatted as the memo's display format asks (also used for totals).
QString FormatReportValue(const QVariant &value, const QString &kind, const QString &formatStr);
