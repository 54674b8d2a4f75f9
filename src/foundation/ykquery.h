#pragma once
// The dataset behind the grids: a statement kept as a list of lines (list
// statements keep their last line for the ORDER BY that title sorting writes),
// run on the main connection and held in memory, with a current row, calculated
// fields, a record filter and cached edits that the screen writes back itself.
//
// A long result may come in pages (FirstPageRows): Open shows the first page as soon
// as it is read, and the rest follows step by step from the event loop, read from a
// cursor the server holds after the short transaction that declared it and read the
// first page (closed when the last row is read, by Close and when the query goes). Whatever needs every row
// (RecordCount, Sum, Value past the read rows, the filter, edits) reads the rest first; only the grid's view and its
// footers look at the rows read so far (LoadedCount, FetchPending).
#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class QSqlQuery;
class PgResultSet;
class RowStream;
class QSqlRecord;

enum class FieldKind {
    String,
    SmallInt,
    Integer,
    LargeInt,
    Float,
    Currency,
    Boolean,
    Date,
    Time,
    DateTime,
    Blob,
    Other
};

// Whether values of the kind are numbers (the grid aligns, formats and sums them).
inline bool IsNumberKind(FieldKind kind)
{
    switch (kind) {
    case FieldKind::SmallInt:
    case FieldKind::Integer:
    case FieldKind::LargeInt:
    case FieldKind::Float:
    case FieldKind::Currency:
        return true;
    default:
        return false;
    }
}

struct YkField {
    QString name;
    FieldKind kind = FieldKind::String;
    int size = 0;       // declared length of a text, precision of a number; 0 when unknown
    int precision = -1; // digits after the point of a number; -1 when unknown
    bool calculated = false;
    // Display text of a value (the screens' OnGetText, e.g. "YYYYMMDD" shown as a date).
    std::function<QString(const QVariant &)> getText;
};

class YkQuery : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum RowState { Unchanged, Modified, Inserted };
    using RecordFilter = std::function<bool(const YkQuery &, const QVariantList &values)>;
    using CalcFieldsHandler = std::function<void(YkQuery &, int row)>;

    // Where a failing calculated field is told (once an operation); the message routines
    // install theirs, so that this data unit shows nothing itself.
    static std::function<void(const QString &)> &CalcFailureReporter();

    explicit YkQuery(QObject *parent = nullptr);
    ~YkQuery() override;

    // The statement, line by line, and its positional "?" values.
    QStringList SQL;
    QVariantList Params;

    // Runs the statement and loads every row (DbError on failure; the query stays closed).
    void Open();
    // Loads the rows of the statement's answer, read already (with others in one round
    // trip), as Open would have loaded them; a later Open runs the statement again.
    void OpenWith(QSqlQuery &result);
    void Close();
    bool Active() const { return m_active; }

    // Rows of the first page; 0 reads every row in Open. Paging is left out inside a
    // transaction, where a held cursor would live and die with the caller's work.
    int FirstPageRows = 0;
    // Rows read in each later step.
    int FetchStepRows = 2000;
    // The pages come as the server makes the rows (SqlSession::stream) instead of from a
    // held cursor: for a statement that gives its first rows early and may want parallel
    // workers for the rest, which a cursor never gets. Later steps take what has arrived
    // and leave the event loop free while the server works. Outside a transaction only,
    // like paging; StreamSettings hold for that read alone.
    bool StreamRows = false;
    QList<QPair<QString, QString>> StreamSettings;
    // A streamed statement gives rows before its end (they are read one by one as they
    // come); when it gives none before its last (a sorted one), its result is read whole.
    bool StreamRowByRow = true;
    // Rows shown so far, without reading the rest.
    int LoadedCount() const { return int(m_visible.size()); }
    // Rows of the result are still to be read.
    bool FetchPending() const { return !m_cursor.isEmpty() || m_stream; }
    // Reads the next step, waiting for its rows; false when every row is read (DbError on failure).
    bool FetchMore();
    // Reads every row that is left (DbError on failure).
    void FetchAll();

    // Fields (data fields, then calculated fields added by the screen).
    int FieldCount() const { return int(m_fields.size()); }
    const YkField &Field(int i) const { return m_fields.at(i); }
    // Index of a field by name, ignoring case; -1 when there is none.
    int FieldIndex(const QString &name) const;
    // A calculated field, filled by OnCalcFields for every row; survives Close/Open.
    void AddCalcField(const QString &name, FieldKind kind);
    void SetFieldGetText(const QString &name, std::function<QString(const QVariant &)> getText);
    CalcFieldsHandler OnCalcFields;

    // Rows as the user sees them (filtered when a filter is on), from 0; every row of the result.
    int RecordCount() const
    {
        readRest();
        return int(m_visible.size());
    }
    bool IsEmpty() const { return m_visible.isEmpty(); }
    QVariant Value(int row, int field) const;
    QVariant Value(int row, const QString &field) const;
    // Writes a value; the row becomes modified and its calculated fields are recomputed.
    void SetValue(int row, int field, const QVariant &value);
    void SetValue(int row, const QString &field, const QVariant &value);
    // Writes one value into a field of the given rows as SetValue does row by row, with one
    // change of the rows told to the views: a grid over the dataset looks at its rows and
    // sums once, not once per row.
    void SetValues(const QList<int> &rows, int field, const QVariant &value);
    // Writes values[i] into field fields[i] of one row, as SetValue does each (the row
    // becomes modified, its calculated fields are recomputed, each field's change is told),
    // but looks no name up and calculates and tells the views of the row once: a fill of
    // many rows resolves its fields once. The fields' changes are told after the whole row
    // is written; a field out of range is passed over.
    void SetRowValues(int row, const QList<int> &fields, const QVariantList &values);
    // Writes a calculated field from OnCalcFields without marking the row.
    void SetCalcValue(int row, const QString &field, const QVariant &value);
    QString DisplayText(int row, int field) const;
    // The text the field shows for a value of it.
    QString DisplayTextOf(int field, const QVariant &value) const;
    QVariantList RowValues(int row) const;

    // The current row; -1 when there is none.
    int RecNo() const { return m_current; }
    void SetRecNo(int row);
    QVariant FieldValue(const QString &field) const { return m_current < 0 ? QVariant() : Value(m_current, field); }
    void SetFieldValue(const QString &field, const QVariant &v);

    // Cached edits: new rows carry empty values; deletions are kept for the save.
    int AppendRow();
    int InsertRow(int before);
    void DeleteRow(int row);
    RowState State(int row) const;
    const QList<QVariantList> &DeletedRows() const { return m_deleted; }
    bool HasUpdates() const;
    // Forgets the edit states after the screen has written them.
    void CommitUpdates();

    // Record filter: decides for each row whether it is shown while filtering is on.
    void SetRecordFilter(RecordFilter filter);
    bool HasRecordFilter() const { return bool(m_filter); }
    void SetFiltered(bool on);
    bool Filtered() const { return m_filtered; }

    // The sum of a field's values over the shown rows; empty values count as 0.
    // Throws std::runtime_error when the field is missing or holds a non-number.
    double Sum(const QString &field) const;

    // QAbstractItemModel: one column per field, display text and values.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void currentChanged(int row);
    // A value was written by the program or the user (the field's change event).
    void fieldChanged(int row, int field);
    void opened();
    // The last row of a paged result was read (also at once when it had one page).
    void fetchFinished();

private:
    // A row read from the server keeps its place in the result it came in (source) until it
    // is looked at, and is turned into values then: a grid looks at the rows it shows, and a
    // long result read whole is not turned into values it never needs.
    struct Row {
        QVariantList values;
        QVariantList original;
        RowState state = Unchanged;
        int source = -1; // index into m_sources; -1 once the values are there
        int sourceRow = 0;
    };
    // A result some rows still lie in, kept as long as they do.
    struct Source {
        std::shared_ptr<QSqlQuery> query;
        const PgResultSet *result = nullptr;
    };
    // The row of storage index `storageRow`, its values there.
    Row &rowAt(int storageRow) const;
    void materialize(Row &r) const;
    void materializeAll();
    // Runs OnCalcFields for a row (shown as `shownRow` when the caller knows it); a failure
    // is kept for the end of the operation (CalcScope).
    void calc(int storageRow, int shownRow = -1);
    struct CalcScope;
    void rebuildVisible();
    int storageRow(int row) const { return m_visible.at(row); }
    bool accepts(int storageRow) const;
    // Reads what is left of a paged result, for callers that need every row.
    void readRest() const;
    QList<YkField> fieldsOf(const QSqlRecord &rec) const;
    // Appends fetched rows (shown at once) and calculates them.
    void appendFetched(QSqlQuery &q);
    // The rows of a result appended to `rows`; a result whose rows can be read later is kept
    // in `sources`.
    void readRows(QSqlQuery &q, int fieldCount, QList<Row> &rows, QList<Source> &sources) const;
    bool fetchStep(bool wait);
    // Loads the rows of an answer (the first page of a paged one).
    void load(QSqlQuery &q, bool paged);
    void closeCursor();
    void scheduleStep(int delay = 0);

    // Keeps m_fieldByName to the fields' names.
    void indexFields();

    QList<YkField> m_fields;
    QHash<QString, int> m_fieldByName; // each field's name in upper case, to the first field of that name
    QList<YkField> m_calcFields;       // kept across Open
    QList<QPair<QString, std::function<QString(const QVariant &)>>> m_getTexts;
    mutable QList<Row> m_rows; // rows are turned into values when they are looked at
    QList<Source> m_sources;   // the results the rows not yet looked at lie in
    QList<int> m_visible;
    QList<QVariantList> m_deleted;
    RecordFilter m_filter;
    bool m_filtered = false;
    bool m_active = false;
    int m_current = -1;
    int m_calcDepth = 0;
    QString m_calcFailure;               // the first failure of the calculated fields in the running operation
    QString m_cursor;                    // the held cursor of a paged result still being read; empty when none
    QString m_cursorName;                // this query's cursor name (one per query, so its FETCH text repeats)
    std::unique_ptr<RowStream> m_stream; // a streamed result still being read
    int m_dataCount = 0;                 // data fields before the calculated ones
    quint64 m_generation = 0;            // counts opens and closes; a scheduled step of an earlier one does nothing
};

// The kind of a value type as the database driver reports it.
FieldKind FieldKindOf(int metaTypeId);
// A number written with a display pattern such as "0.00" or "#######.###".
QString FormatFloat(const QString &pattern, double value);
