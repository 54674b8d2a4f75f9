/*
 * Shows a YkQuery's rows in a table with stacked titles, sort marks, footer rows and optional
 * frozen columns. m_columns holds the column settings; YkGridModel maps them onto dataset fields
 * by name, and the delegate's editors write back through its setData. The current row is kept
 * equal to the dataset's record in both directions, with m_syncing stopping the echo, while
 * m_applying tells the grid's own header changes from the user's. Column widths grow to fit loaded
 * rows, and updateGeometries reserves the footer's band below the viewport.
 */
#include "foundation/ykgrid.h"

#include "foundation/editlimits.h"

#include "foundation/decimaltext.h"
#include "foundation/gridfrozen.h"
#include "foundation/messages.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimerEvent>
#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Decides which cells stand at the right by default and which take the column's DisplayFormat; a
// kind left out here is shown as plain text.
bool isNumericKind(FieldKind k)
{
    return k == FieldKind::SmallInt || k == FieldKind::Integer || k == FieldKind::LargeInt || k == FieldKind::Float ||
           k == FieldKind::Currency;
}

// The characters of a masked text that the mask itself put there (its literals) are dropped.
QString stripMaskLiterals(const QString &mask, const QString &text)
{
    // Only the part before the first semicolon describes the text. In "0000-00-00;1;_" the hyphens
    // are the literals, so "2024-03-05" becomes "20240305". A backslash makes the next character a
    // literal even when it is a mask character, which is why the loop steps over two places there.
    const QString m = mask.section(QLatin1Char(';'), 0, 0);
    static const QString maskChars = QStringLiteral("AaNnXx90Dd#HhBb<>!");
    QString literals;
    for (qsizetype i = 0; i < m.size(); ++i) {
        if (m.at(i) == QLatin1Char('\\') && i + 1 < m.size())
            literals.append(m.at(++i));
        else if (!maskChars.contains(m.at(i)))
            literals.append(m.at(i));
    }
    QString out;
    for (QChar c : text)
        if (!literals.contains(c))
            out.append(c);
    return out.trimmed();
}

QVariant toFieldValue(FieldKind kind, const QString &text, bool *ok)
{
    *ok = true;
    // Blank text is a valid null for every kind, so clearing a cell is not refused.
    if (text.trimmed().isEmpty())
        return QVariant();
    switch (kind) {
    case FieldKind::SmallInt:
    case FieldKind::Integer: {
        // Parsed in 64 bits and then checked, so 2147483648 is refused instead of wrapping to a
        // negative int. The value returned beside a false ok has no meaning.
        qint64 v = 0;
        *ok = ParseWholeNumber(text, v) && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
        return int(v);
    }
    case FieldKind::LargeInt: {
        qint64 v = 0;
        *ok = ParseWholeNumber(text, v);
        return v;
    }
    case FieldKind::Float:
    case FieldKind::Currency: {
        double v = 0;
        *ok = ParseDecimal(text, v);
        return v;
    }
    case FieldKind::Date: {
        // Separators are dropped before parsing, so "2024-03-05" and "20240305" give the same
        // date; the eight digits must still name a real day, and "20240230" is refused.
        QString digits = text;
        digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
        const QDate d = QDate::fromString(digits, QStringLiteral("yyyyMMdd"));
        *ok = d.isValid();
        return d;
    }
    default:
        return text;
    }
}

// What the user is told about a text the field cannot take.
QString refusalText(FieldKind kind, const QString &text)
{
    // Must cover the kinds that toFieldValue can refuse. The default branch speaks of a decimal
    // number because, besides whole numbers and dates, only Float and Currency can fail there.
    switch (kind) {
    case FieldKind::SmallInt:
    case FieldKind::Integer:
    case FieldKind::LargeInt:
        return NotAnIntegerMessage(text);
    case FieldKind::Date:
        return QStringLiteral("\"%1\"不是有效日期!").arg(text);
    default:
        return NotAFloatMessage(text);
    }
}

// Room around a cell's text and a title's text, inside the column.
const int CellTextMargin = 10;
const int TitleTextMargin = 8;
// Rows measured when columns are fitted: enough to see the data's widths without reading a huge list.
const int FittedRows = 1000;

// The width a cell's text needs, as the sum of its characters' advances, each character
// measured once. Shaping every text (QFontMetrics::horizontalAdvance) took about 4 us a
// cell, most of the time the program spent on a page of a few thousand rows; the sum takes
// a few nanoseconds a character. It is never narrower than the shaped text but where a
// font kerns a pair apart, and at most a pixel or two wider; a text with combining marks or
// characters outside the basic plane is shaped whole.
class CellTextWidths
{
public:
    explicit CellTextWidths(const QFontMetrics &metrics) : m_metrics(metrics) {}

    int operator()(const QString &text)
    {
        int width = 0;
        for (const QChar c : text) {
            // The sum so far is thrown away here: a mark takes no width of its own and half a
            // surrogate pair is no character, so adding single advances would mislead.
            if (c.isSurrogate() || c.isMark())
                return m_metrics.horizontalAdvance(text);
            // For "1000" the font is asked about '1' and '0' once each; the other two zeros come
            // from the table, as do those of later cells measured with this object.
            auto it = m_advances.constFind(c);
            if (it == m_advances.cend())
                it = m_advances.insert(c, m_metrics.horizontalAdvance(c));
            width += *it;
        }
        return width;
    }

private:
    // Held by reference, so the metrics must outlive this object; fitColumnsToContent declares
    // them just before it.
    const QFontMetrics &m_metrics;
    QHash<QChar, int> m_advances;
};

} // namespace

// ---------------------------------------------------------------------------
// The grid's own model: one column per grid column, over the dataset's rows.

class YkGridModel : public QAbstractTableModel
{
public:
    explicit YkGridModel(YkGrid *grid) : QAbstractTableModel(grid), g(grid) {}

    void attach(YkQuery *ds)
    {
        // The switch to another dataset is wrapped in one reset, so views drop their indexes and
        // read the row count afresh. The old links are cut first; otherwise signals of the former
        // dataset would go on announcing rows that this model no longer shows.
        beginResetModel();
        for (const QMetaObject::Connection &c : std::as_const(m_links))
            disconnect(c);
        m_links.clear();
        if (ds) {
            // The dataset's begin and end signals are passed on in pairs. The model must announce
            // a change before the dataset carries it out and finish it afterwards, because
            // rowCount reads the dataset directly.
            m_links << connect(ds, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
            m_links << connect(ds, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
            m_links << connect(ds, &QAbstractItemModel::dataChanged, this,
                               [this](const QModelIndex &tl, const QModelIndex &br) {
                                   // Grid columns follow their own order, not the dataset's, and
                                   // cell colours may depend on other fields, so the whole width
                                   // of the changed rows is reported. Without columns there is no
                                   // last index to name, hence the test.
                                   if (columnCount() > 0)
                                       Q_EMIT dataChanged(index(tl.row(), 0), index(br.row(), columnCount() - 1));
                               });
            m_links << connect(ds, &QAbstractItemModel::rowsAboutToBeInserted, this,
                               [this](const QModelIndex &, int f, int l) { beginInsertRows(QModelIndex(), f, l); });
            m_links << connect(ds, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
            m_links << connect(ds, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                               [this](const QModelIndex &, int f, int l) { beginRemoveRows(QModelIndex(), f, l); });
            m_links << connect(ds, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
        }
        endResetModel();
    }
    void columnsReset()
    {
        beginResetModel();
        endResetModel();
    }
    void refresh()
    {
        // Unlike columnsReset this repaints without a reset, so the current cell and the selection
        // survive. The range is sent only when at least one cell exists.
        if (rowCount() > 0 && columnCount() > 0)
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, qMax(0, columnCount() - 1));
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // The rows read so far: a paged result grows while the user looks at its first page.
        return parent.isValid() || !g->m_ds ? 0 : g->m_ds->LoadedCount();
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(g->m_columns.size());
    }

    QVariant data(const QModelIndex &idx, int role) const override
    {
        if (!idx.isValid() || !g->m_ds)
            return QVariant();
        const YkGridColumn &c = g->m_columns.at(idx.column());
        const int f = g->fieldIndexOf(idx.column());
        switch (role) {
        case Qt::DisplayRole:
            return c.Checkboxes ? QVariant() : QVariant(g->cellText(idx.row(), idx.column()));
        // The text an editor starts with, which setData must be able to read back. It therefore
        // shows the stored value without DisplayFormat: a price displayed with two decimals opens
        // with its further digits.
        case Qt::EditRole: {
            if (f < 0)
                return QString();
            const QVariant v = g->m_ds->Value(idx.row(), f);
            if (!c.PickList.isEmpty() && !c.KeyList.isEmpty()) {
                // Keys and shown texts are matched by position: with keys 0 and 1 and texts No and
                // Yes, a stored 1 has index 1 and reads Yes. A key outside the list, or without a
                // partner, shows as stored.
                const qsizetype k = c.KeyList.indexOf(v.toString().trimmed());
                return k >= 0 && k < c.PickList.size() ? c.PickList.at(k) : v.toString();
            }
            if (v.isNull())
                return QString();
            // Fifteen significant digits hide binary noise: a stored 0.1 + 0.2 opens as 0.3, not
            // 0.30000000000000004.
            if (v.typeId() == QMetaType::Double)
                return QString::number(v.toDouble(), 'g', 15);
            if (v.typeId() == QMetaType::QDate)
                return v.toDate().toString(QStringLiteral("yyyyMMdd"));
            return v.toString();
        }
        case Qt::CheckStateRole: {
            if (!c.Checkboxes || f < 0)
                return QVariant();
            // The first key means checked, "Y" when the column has no keys; any other value, null
            // included, shows unchecked. setData writes the same pair.
            const QString on = c.KeyList.value(0, QStringLiteral("Y"));
            return g->m_ds->Value(idx.row(), f).toString().trimmed() == on ? Qt::Checked : Qt::Unchecked;
        }
        case Qt::BackgroundRole: {
            const QColor bg = g->cellParams(idx.row(), idx.column()).background;
            // An invalid colour is answered with an empty variant, which lets the view paint its
            // usual background.
            return bg.isValid() ? QVariant(bg) : QVariant();
        }
        case Qt::ForegroundRole: {
            const QColor fg = g->cellParams(idx.row(), idx.column()).foreground;
            return fg.isValid() ? QVariant(fg) : QVariant();
        }
        case Qt::FontRole:
            return g->cellParams(idx.row(), idx.column()).font;
        case Qt::TextAlignmentRole: {
            if (c.Alignment)
                return int(c.Alignment);
            const bool num = f >= 0 && isNumericKind(g->m_ds->Field(f).kind);
            return int((num ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        }
        default:
            return QVariant();
        }
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < g->m_columns.size())
            return g->m_columns.at(section).Title;
        return QAbstractTableModel::headerData(section, o, role);
    }

    Qt::ItemFlags flags(const QModelIndex &idx) const override
    {
        if (!idx.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        const YkGridColumn &c = g->m_columns.at(idx.column());
        const int f = g->fieldIndexOf(idx.column());
        // Every condition here also guards writing, because setData asks flags() before it touches
        // the dataset. A check column is made checkable but not editable, so no text editor opens
        // over the box.
        const bool editable = !g->m_readOnly && !c.ReadOnly && f >= 0 && g->m_ds && g->m_ds->Active();
        if (editable)
            fl |= c.Checkboxes ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
        return fl;
    }

    bool setData(const QModelIndex &idx, const QVariant &value, int role) override
    {
        if (!idx.isValid() || !(flags(idx) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
            return false;
        const YkGridColumn &c = g->m_columns.at(idx.column());
        const int f = g->fieldIndexOf(idx.column());
        if (role == Qt::CheckStateRole && c.Checkboxes) {
            const bool on = value.toInt() == Qt::Checked;
            // Unchecking stores the second key, "N" when there is none, so the field gets a
            // definite value instead of null.
            g->m_ds->SetValue(idx.row(), f,
                              on ? c.KeyList.value(0, QStringLiteral("Y")) : c.KeyList.value(1, QStringLiteral("N")));
            return true;
        }
        if (role != Qt::EditRole)
            return false;
        // Back from shown text to stored text: a pick text is exchanged for the key at its
        // position, and a mask's literals are removed unless the column saves them. Both must
        // happen before toFieldValue, which checks the text against the field's kind.
        QString text = value.toString();
        if (!c.PickList.isEmpty() && !c.KeyList.isEmpty()) {
            const qsizetype k = c.PickList.indexOf(text);
            if (k >= 0 && k < c.KeyList.size())
                text = c.KeyList.at(k);
        } else if (!c.EditMask.isEmpty() && !c.MaskSaveLiterals) {
            text = stripMaskLiterals(c.EditMask, text);
        }
        bool ok = false;
        const FieldKind kind = g->m_ds->Field(f).kind;
        const QVariant v = toFieldValue(kind, text, &ok);
        if (!ok) {
            // Said at once: a text that silently vanished would only come back as an empty field at saving.
            g->m_editRefused = true;
            // A title of several levels ("购进价|金额") reads as one name.
            ShowError(
                AtRowAndColumn(idx.row() + 1, QString(c.Title).remove(QLatin1Char('|')), refusalText(kind, text)));
            return false;
        }
        g->m_ds->SetValue(idx.row(), f, v);
        return true;
    }

private:
    YkGrid *g;
    QList<QMetaObject::Connection> m_links;
};

// ---------------------------------------------------------------------------
// Cell editors: a list for pick-list columns, a (masked) line otherwise.

class YkGridDelegate : public QStyledItemDelegate
{
public:
    explicit YkGridDelegate(YkGrid *grid) : QStyledItemDelegate(grid), g(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &idx) const override
    {
        // The editor made here is remembered in m_openEditor, which is how commitOpenEditor
        // reaches it when a screen wants to save while a cell is still being typed in.
        const YkGridColumn &c = g->column(idx.column());
        if (!c.PickList.isEmpty()) {
            auto *cb = new QComboBox(parent);
            cb->setObjectName(QStringLiteral("PickList"));
            cb->addItems(c.PickList);
            g->m_openEditor = cb;
            return cb;
        }
        auto *e = new QLineEdit(parent);
        e->setObjectName(QStringLiteral("InplaceEdit"));
        e->setFrame(false);
        if (!c.EditMask.isEmpty())
            e->setInputMask(c.EditMask);
        // The cell takes no more than its field's column holds.
        if (const YkQuery *ds = g->dataSet(); ds && ds->FieldIndex(c.FieldName) >= 0) {
            const YkField &f = ds->Field(ds->FieldIndex(c.FieldName));
            ApplyColumnLimit(e, FieldColumnLimit(f.kind, f.size, f.precision));
        }
        g->m_openEditor = e;
        return e;
    }
    void setEditorData(QWidget *editor, const QModelIndex &idx) const override
    {
        const QString text = idx.data(Qt::EditRole).toString();
        if (auto *cb = qobject_cast<QComboBox *>(editor)) {
            // Set once, when the list opens: afterwards the choice is the user's.
            if (cb->property("ykLoaded").toBool())
                return;
            cb->setCurrentIndex(int(cb->findText(text)));
            cb->setProperty("ykLoaded", true);
        } else if (auto *e = qobject_cast<QLineEdit *>(editor)) {
            // The grid is repainted (and its open editor offered the stored value again) while the
            // user types, e.g. when a screen's key handler changes a column: what the user typed,
            // and the selection that a typed key replaces, stay as they are.
            if (e->isModified() || e->text() == text)
                return;
            // A masked editor returns its text with literals, so it can differ from an equal
            // stored value: "20240305" reads "2024-03-05" under a date mask. A scratch edit with
            // the same mask gives the comparable form; without it the cursor and selection would
            // be reset on a repaint.
            if (!e->inputMask().isEmpty()) {
                QLineEdit masked;
                masked.setInputMask(e->inputMask());
                masked.setText(text);
                if (masked.text() == e->text())
                    return;
            }
            e->setText(text);
        }
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &idx) const override
    {
        if (auto *cb = qobject_cast<QComboBox *>(editor)) {
            // A stored value missing from the list leaves the box without a choice, and then
            // nothing is written, so opening and closing the list does not erase it.
            if (cb->currentIndex() >= 0)
                model->setData(idx, cb->currentText(), Qt::EditRole);
        } else if (auto *e = qobject_cast<QLineEdit *>(editor)) {
            model->setData(idx, e->text(), Qt::EditRole);
        }
    }

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        auto *editor = qobject_cast<QWidget *>(obj);
        if (editor && ev->type() == QEvent::KeyPress) {
            auto *ke = static_cast<QKeyEvent *>(ev);
            const int k = ke->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Tab || k == Qt::Key_Backtab) {
                // The typed value is posted before the screen's key handler looks at the line.
                g->m_editRefused = false;
                // The signal runs through the view, setModelData and the model's setData before it
                // returns, so a refusal is already in m_editRefused on the next line. That is why
                // the flag is cleared immediately before.
                Q_EMIT commitData(editor);
                if (g->m_editRefused) {
                    // The refused text stays in the cell for the user to put right.
                    if (auto *e = qobject_cast<QLineEdit *>(editor))
                        e->selectAll();
                    return true;
                }
                // NoHint keeps the view from moving to a neighbouring cell by itself: the screen's
                // handler decides where to go. A Tab it does not take is sent to the grid for the
                // usual Tab movement, while an Enter it does not take ends here.
                Q_EMIT closeEditor(editor, NoHint);
                if (!g->dispatchEditorKey(ke) && (k == Qt::Key_Tab || k == Qt::Key_Backtab))
                    QApplication::sendEvent(g, ke);
                return true;
            }
            // Other keys are offered to the screen before the editor, so a handler can use F-keys
            // or swallow a character while a cell is open.
            if (g->dispatchEditorKey(ke))
                return true;
        }
        return QStyledItemDelegate::eventFilter(obj, ev);
    }

private:
    YkGrid *g;
};

// ---------------------------------------------------------------------------
// Stacked titles with sort marks.

class YkGridHeader : public QHeaderView
{
public:
    explicit YkGridHeader(YkGrid *grid) : QHeaderView(Qt::Horizontal, grid), g(grid)
    {
        setSectionsClickable(true);
        setHighlightSections(false);
        setSectionsMovable(true);
        setDefaultAlignment(Qt::AlignCenter);
    }
    // sectionClicked carries no modifiers, so the mouse events leave them here for clickTitle to
    // tell a Ctrl+click from a plain one. They are stored before the base class runs, since it
    // emits the signal from within the release.
    Qt::KeyboardModifiers lastModifiers = Qt::NoModifier;

    int levelHeight() const { return fontMetrics().height() + 6; }
    QSize sizeHint() const override
    {
        QSize s = QHeaderView::sizeHint();
        // The deepest title sets the height for the whole header: one title such as "A|B" among
        // plain ones makes it two levels high.
        s.setHeight(levelHeight() * g->titleLevels());
        return s;
    }

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        lastModifiers = e->modifiers();
        QHeaderView::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        lastModifiers = e->modifiers();
        QHeaderView::mouseReleaseEvent(e);
    }

    void paintSection(QPainter *p, const QRect &rect, int logical) const override
    {
        // Draws one box per title part from top to bottom. The last part belongs to this column
        // alone and runs down to the header's lower edge, so a plain title fills the full height
        // beside stacked ones and a rounding rest of the division leaves no gap.
        if (!rect.isValid() || logical < 0 || logical >= g->columnCount())
            return;
        const QStringList parts = g->titleParts(logical);
        const int levels = g->titleLevels();
        const int lh = rect.height() / levels;
        const YkGridColumn &c = g->column(logical);
        for (int k = 0; k < parts.size(); ++k) {
            const int top = rect.top() + k * lh;
            const bool last = k == parts.size() - 1;
            const int bottom = last ? rect.bottom() : top + lh - 1;
            int left = rect.left(), right = rect.right();
            if (!last) {
                // A group title spans the neighbouring columns whose titles begin alike.
                int v = visualIndex(logical);
                // Walks outwards in both directions until a title differs; hidden columns are
                // stepped over and do not break the group. For members at x 100, 60 wide, and x
                // 160, 80 wide, either one finds the span 100 to 239. The caption is thus centred
                // over the group no matter which section is being repainted.
                for (int i = v - 1; i >= 0; --i) {
                    const int li = logicalIndex(i);
                    if (isSectionHidden(li))
                        continue;
                    if (!sameGroup(li, parts, k))
                        break;
                    left = sectionViewportPosition(li);
                }
                for (int i = v + 1; i < count(); ++i) {
                    const int li = logicalIndex(i);
                    if (isSectionHidden(li))
                        continue;
                    if (!sameGroup(li, parts, k))
                        break;
                    const int at = sectionViewportPosition(li);
                    right = at + sectionSize(li) - 1;
                }
            }
            const QRect cell(QPoint(left, top), QPoint(right, bottom));
            p->fillRect(cell, c.TitleColor.isValid() ? c.TitleColor : palette().button().color());
            p->setPen(palette().mid().color());
            p->drawLine(cell.topRight(), cell.bottomRight());
            p->drawLine(cell.bottomLeft(), cell.bottomRight());
            p->setPen(palette().buttonText().color());
            QRect textRect = cell.adjusted(2, 0, -2, 0);
            // Keeps the caption clear of the sort triangle. fitColumnsToContent adds the same 10
            // pixels for a marked title, so change both together.
            if (last && c.Marker != SortMarker::None)
                textRect.adjust(0, 0, -10, 0);
            p->drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, parts.at(k));
            if (last && c.Marker != SortMarker::None)
                drawMark(p, cell, c.Marker);
        }
    }

private:
    bool sameGroup(int other, const QStringList &parts, int level) const
    {
        // The other title must have a further part below this level and agree in every part down
        // to it. "A|x" and "A|y" share A, a plain "A" does not join them, and "A|B|x" and "C|B|y"
        // do not share B because their first parts differ.
        const QStringList op = g->titleParts(other);
        if (op.size() <= level + 1)
            return false;
        for (int i = 0; i <= level; ++i)
            if (op.at(i) != parts.at(i))
                return false;
        return true;
    }
    void drawMark(QPainter *p, const QRect &cell, SortMarker m) const
    {
        // The triangle spans 11 to 3 pixels from the right edge, about the strip paintSection kept
        // free. Down, the mark a first click sets, points downwards; Up is the reverse.
        const int cx = cell.right() - 7, cy = cell.center().y();
        QPolygon tri;
        if (m == SortMarker::Down)
            tri << QPoint(cx - 4, cy - 2) << QPoint(cx + 4, cy - 2) << QPoint(cx, cy + 3);
        else
            tri << QPoint(cx - 4, cy + 3) << QPoint(cx + 4, cy + 3) << QPoint(cx, cy - 2);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setBrush(palette().buttonText());
        p->setPen(Qt::NoPen);
        p->drawPolygon(tri);
        p->restore();
    }

    YkGrid *g;
};

// ---------------------------------------------------------------------------
// Footer rows under the cells, scrolled with them.

class YkGridFooterBar : public QWidget
{
public:
    explicit YkGridFooterBar(YkGrid *grid) : QWidget(grid), g(grid) { setObjectName(QStringLiteral("Footer")); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const int rh = g->footerRowHeight();
        p.fillRect(rect(), palette().button());
        for (int r = 0; r < g->footerRowCount(); ++r) {
            // Positions are taken from the grid's own columns, so the boxes stay under their cells
            // when it is scrolled sideways; columns wholly outside the bar are skipped. Hidden
            // columns are left out beforehand by visibleColumns.
            for (int c : g->visibleColumns()) {
                const int x = g->columnViewportPosition(c);
                const int w = g->columnWidth(c);
                if (x + w < 0 || x > width())
                    continue;
                const QRect cell(x, r * rh, w, rh);
                const YkGridColumn &col = g->column(c);
                // value() gives a default footer when a column has fewer entries than the grid has
                // footer rows, as a column added after setFooterRowCount has.
                const YkGridFooter ft = col.Footers.value(r);
                const QColor bg = ft.color.isValid() ? ft.color : col.Color;
                if (bg.isValid())
                    p.fillRect(cell, bg);
                p.setPen(palette().mid().color());
                p.drawRect(cell.adjusted(0, 0, -1, -1));
                p.setPen(palette().windowText().color());
                const bool right = ft.kind == YkGridFooter::Sum || ft.kind == YkGridFooter::Count;
                p.drawText(cell.adjusted(3, 0, -3, 0), (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                           g->footerText(r, c));
            }
        }
    }

private:
    YkGrid *g;
};

// ---------------------------------------------------------------------------

YkGrid::YkGrid(QWidget *parent) : QTableView(parent)
{
    // The footer comes first because placeFooter uses it without a test, and setting up headers
    // and model below may already lead to updateGeometries.
    m_footer = new YkGridFooterBar(this);
    m_footer->hide();
    m_model = new YkGridModel(this);
    m_header = new YkGridHeader(this);
    setHorizontalHeader(m_header);
    setModel(m_model);
    setItemDelegate(new YkGridDelegate(this));
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setTabKeyNavigation(true);
    // Connected after setModel, so this runs after the view's own handling of a reset, which
    // rebuilds the header sections. Widths and hidden columns are then applied again from
    // m_columns, where they outlive the reset.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnGeometry();
        m_footer->update();
    });
    for (auto sig : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_model, sig, m_footer, qOverload<>(&QWidget::update));
    connect(m_model, &QAbstractItemModel::dataChanged, m_footer, qOverload<>(&QWidget::update));
    // Rows that arrive or change are measured alone, not the whole list, which keeps a paged
    // result cheap to extend. This is enough because fitting only widens a column.
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { fitColumnsToContent(first, last); });
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &tl, const QModelIndex &br) { fitColumnsToContent(tl.row(), br.row()); });
    connect(m_header, &QHeaderView::sectionResized, this, &YkGrid::headerSectionResized);
    connect(m_header, &QHeaderView::sectionMoved, this, &YkGrid::headerSectionMoved);
    connect(m_header, &QHeaderView::sectionClicked, this,
            [this](int logical) { clickTitle(logical, m_header->lastModifiers); });
    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &i) { Q_EMIT cellClick(i.row(), i.column()); });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &i) { Q_EMIT cellDblClick(i.row(), i.column()); });
}

YkGrid::~YkGrid() = default;

void YkGrid::setDataSet(YkQuery *query)
{
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    // Must be set before attach: the model reads rows and fields through this member, and the
    // reset at the end of attach already measures the new rows.
    m_ds = query;
    m_model->attach(query);
    if (query) {
        connect(query, &YkQuery::currentChanged, this, &YkGrid::datasetCurrentChanged);
        connect(query, &YkQuery::fetchFinished, m_footer, qOverload<>(&QWidget::update));
        connect(query, &QObject::destroyed, this, [this] { m_model->attach(nullptr); });
        // The reset left the view without a current cell, so the record the dataset already stands
        // on is taken over at once.
        datasetCurrentChanged(query->RecNo());
    }
}

int YkGrid::addColumn(const QString &fieldName, const QString &title, int width)
{
    YkGridColumn c;
    c.FieldName = fieldName;
    c.Title = title.isEmpty() ? fieldName : title;
    // Without a width the title decides, by its last part only since the upper parts spread over
    // their group, and with at least 64 pixels. The width has to be stored before columnsReset,
    // because the reset applies the stored widths to the view.
    if (width <= 0) {
        const QStringList parts = c.Title.split(QLatin1Char('|'));
        width = qMax(64, fontMetrics().horizontalAdvance(parts.last()) + 16);
    }
    c.Width = width;
    m_columns.append(c);
    m_model->columnsReset();
    updateGeometries();
    return int(m_columns.size()) - 1;
}

void YkGrid::columnsChanged()
{
    m_model->refresh();
    m_header->viewport()->update();
    // A column hidden, shown or resized through column() changes on the screen now, as the
    // next reading of the rows would change it, not only then.
    bool differs = false;
    // Hidden equal to Visible means that view and settings disagree. A hidden column's width is
    // not compared, since the view reports 0 for it and the test would then succeed each time.
    for (int i = 0; i < m_columns.size() && !differs; ++i)
        differs = isColumnHidden(i) == m_columns.at(i).Visible ||
                  (m_columns.at(i).Visible && columnWidth(i) != m_columns.at(i).Width);
    // Applying the geometry measures the rows again, so it is done only for a real difference; a
    // changed title or colour needs no more than a new layout.
    if (differs)
        applyColumnGeometry();
    else
        updateGeometries();
    m_footer->update();
}

// Moves a column within m_columns and lets the selected column follow it. With column 2 selected,
// moving 1 to 3 makes the selection 1, and moving 3 to 1 makes it 3; the same column stays chosen.
// The reset clears the current cell, so it is set again at the end. A target out of range is
// clamped, a source out of range is ignored.
void YkGrid::moveColumn(int from, int to)
{
    if (from < 0 || from >= m_columns.size())
        return;
    to = qBound(0, to, int(m_columns.size()) - 1);
    if (from == to)
        return;
    const int current = m_selectedIndex;
    m_columns.move(from, to);
    m_model->columnsReset();
    if (current == from)
        m_selectedIndex = to;
    else if (from < current && current <= to)
        m_selectedIndex = current - 1;
    else if (to <= current && current < from)
        m_selectedIndex = current + 1;
    datasetCurrentChanged(m_ds ? m_ds->RecNo() : -1);
}

void YkGrid::clearColumns()
{
    m_columns.clear();
    m_selectedIndex = 0;
    m_model->columnsReset();
}

void YkGrid::setColumnVisible(int i, bool visible)
{
    if (i < 0 || i >= m_columns.size())
        return;
    m_columns[i].Visible = visible;
    // Hiding or sizing a section emits sectionResized; while m_applying is set,
    // headerSectionResized ignores it instead of recording it as the user's doing.
    m_applying = true;
    setColumnHidden(i, !visible);
    if (visible)
        setColumnWidth(i, m_columns.at(i).Width);
    m_applying = false;
    // While hidden the column was skipped by fitting, so it is measured now; a last row of -1
    // means to the end.
    if (visible)
        fitColumnsToContent(0, -1);
    m_header->viewport()->update();
    m_footer->update();
}

void YkGrid::setColumnWidthPx(int i, int width)
{
    if (i < 0 || i >= m_columns.size())
        return;
    // For a hidden column the width is just stored and takes effect when setColumnVisible shows
    // it. Later fitting may widen it again if the content needs more.
    m_columns[i].Width = width;
    if (m_columns.at(i).Visible) {
        m_applying = true;
        setColumnWidth(i, width);
        m_applying = false;
    }
}

// Looks the field up by name at each call, so a dataset opened with its fields in another order
// still feeds the right columns. Callers treat a negative result as a column without a field:
// empty, and not editable.
int YkGrid::fieldIndexOf(int column) const
{
    if (!m_ds || column < 0 || column >= m_columns.size())
        return -1;
    return m_ds->FieldIndex(m_columns.at(column).FieldName);
}

QList<int> YkGrid::visibleColumns() const
{
    QList<int> r;
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).Visible)
            r.append(i);
    return r;
}

// With a current row the cell is moved through the selection model, and currentChanged then emits
// colExit and colEnter. Without a row there is no cell to move, so the signals are emitted here
// and the column is kept for the next record. In multi-selection NoUpdate leaves the marked rows
// alone.
void YkGrid::setSelectedIndex(int column)
{
    if (column < 0 || column >= m_columns.size())
        return;
    const int row = currentRow();
    if (row >= 0) {
        const QItemSelectionModel::SelectionFlags how =
            m_multiSelect ? QItemSelectionModel::NoUpdate : QItemSelectionModel::ClearAndSelect;
        selectionModel()->setCurrentIndex(m_model->index(row, column), how);
    } else if (column != m_selectedIndex) {
        const int old = m_selectedIndex;
        m_selectedIndex = column;
        Q_EMIT colExit(old);
        Q_EMIT colEnter(column);
    }
}

int YkGrid::currentRow() const
{
    return m_ds ? m_ds->RecNo() : -1;
}

QStringList YkGrid::titleParts(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    return m_columns.at(column).Title.split(QLatin1Char('|'));
}

// Counts the separators of the deepest title. The result is at least 1, also without columns,
// which the header relies on when it divides its height by it.
int YkGrid::titleLevels() const
{
    int n = 1;
    for (const YkGridColumn &c : m_columns)
        n = qMax(n, int(c.Title.count(QLatin1Char('|'))) + 1);
    return n;
}

void YkGrid::setFooterRowCount(int n)
{
    m_footerRows = qMax(0, n);
    // The lists are filled up but not shortened, so footers beyond a lowered count are merely not
    // shown and return with their text when the count rises.
    for (YkGridColumn &c : m_columns)
        while (c.Footers.size() < m_footerRows)
            c.Footers.append(YkGridFooter());
    updateGeometries();
}

QString YkGrid::footerText(int footerRow, int column) const
{
    if (column < 0 || column >= m_columns.size() || footerRow < 0 || footerRow >= m_footerRows)
        return QString();
    const YkGridColumn &c = m_columns.at(column);
    const YkGridFooter f = c.Footers.value(footerRow);
    // A footer without a format of its own uses the column's, so a sum reads like the cells above
    // it.
    const QString fmt = f.displayFormat.isEmpty() ? c.DisplayFormat : f.displayFormat;
    // Counts and sums cover every row: they stay empty until a paged result is read whole.
    if ((f.kind == YkGridFooter::Count || f.kind == YkGridFooter::Sum) && m_ds && m_ds->FetchPending())
        return QString();
    switch (f.kind) {
    case YkGridFooter::Text:
    case YkGridFooter::Value:
        return f.text;
    case YkGridFooter::Count:
        return QString::number(countedRows());
    case YkGridFooter::Sum: {
        if (!m_ds || !m_ds->Active())
            return QString();
        // A field that cannot be summed leaves the footer empty; an exception must not escape,
        // because this is called while painting.
        try {
            return FormatFloat(fmt, m_ds->Sum(f.fieldName.isEmpty() ? c.FieldName : f.fieldName));
        } catch (...) {
            return QString();
        }
    }
    default:
        return QString();
    }
}

int YkGrid::countedRows() const
{
    const int rows = m_ds ? m_ds->RecordCount() : 0;
    // A screen can set CountsRow to leave rows such as subtotals out of the count. It is then
    // asked about every row each time the footer is drawn or measured, so it has to be quick.
    if (!CountsRow)
        return rows;
    int counted = 0;
    for (int row = 0; row < rows; ++row)
        counted += CountsRow(row) ? 1 : 0;
    return counted;
}

void YkGrid::setFooterValue(int footerRow, int column, const QString &text)
{
    if (column < 0 || column >= m_columns.size() || footerRow < 0)
        return;
    // A value for a row beyond the present ones adds the missing rows first; setting row 2 of a
    // grid without footers creates rows 0 to 2.
    if (footerRow >= m_footerRows)
        setFooterRowCount(footerRow + 1);
    YkGridFooter &f = m_columns[column].Footers[footerRow];
    f.kind = YkGridFooter::Value;
    f.text = text;
    m_footer->update();
}

void YkGrid::setSortMarking(bool on, bool multiSort)
{
    m_sortMarking = on;
    m_multiSort = multiSort;
}

// Emits titleClick whether or not marking is on, then changes the marks and emits
// sortMarkingChanged. The rows are not sorted here: a listener has to read sortMarkedColumns and
// do that.
void YkGrid::clickTitle(int column, Qt::KeyboardModifiers modifiers)
{
    if (column < 0 || column >= m_columns.size())
        return;
    Q_EMIT titleClick(column);
    if (!m_sortMarking)
        return;
    YkGridColumn &c = m_columns[column];
    const bool adding = m_multiSort && (modifiers & Qt::ControlModifier);
    if (adding) {
        // Ctrl+click walks a column through ascending, descending and unmarked, keeping the others.
        if (c.Marker == SortMarker::None)
            setSortMarker(column, SortMarker::Down);
        else if (c.Marker == SortMarker::Down)
            c.Marker = SortMarker::Up;
        else
            setSortMarker(column, SortMarker::None);
    } else {
        // A plain click reverses the mark only when this column is the sole marked one. With A and
        // B marked, clicking B clears both and starts B at Down, which also gives it a fresh order
        // number.
        const QList<int> marked = sortMarkedColumns();
        const bool onlyThis = marked.size() == 1 && marked.first() == column;
        if (onlyThis) {
            c.Marker = c.Marker == SortMarker::Down ? SortMarker::Up : SortMarker::Down;
        } else {
            for (YkGridColumn &o : m_columns) {
                o.Marker = SortMarker::None;
                o.MarkOrder = 0;
            }
            setSortMarker(column, SortMarker::Down);
        }
    }
    m_header->viewport()->update();
    Q_EMIT sortMarkingChanged();
}

void YkGrid::setSortMarker(int column, SortMarker marker)
{
    if (column < 0 || column >= m_columns.size())
        return;
    YkGridColumn &c = m_columns[column];
    if (marker == SortMarker::None) {
        c.Marker = SortMarker::None;
        c.MarkOrder = 0;
    } else {
        // The number is drawn only on the way from unmarked to marked, so reversing a direction
        // keeps the column's rank. With A as 1 and B as 2, unmarking A and marking it again gives
        // A 3, and the order becomes B, A. Gaps do no harm, as the numbers are only compared.
        if (c.Marker == SortMarker::None)
            c.MarkOrder = ++m_markCounter;
        c.Marker = marker;
    }
    m_header->viewport()->update();
}

void YkGrid::clearSortMarks()
{
    for (YkGridColumn &c : m_columns) {
        c.Marker = SortMarker::None;
        c.MarkOrder = 0;
    }
    m_header->viewport()->update();
}

QList<int> YkGrid::sortMarkedColumns() const
{
    QList<int> r;
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).Marker != SortMarker::None)
            r.append(i);
    // Orders the columns by the sequence in which they were marked. Stable, so columns with equal
    // numbers, such as marks set directly on a column, stay in grid order.
    std::stable_sort(r.begin(), r.end(),
                     [this](int a, int b) { return m_columns.at(a).MarkOrder < m_columns.at(b).MarkOrder; });
    return r;
}

void YkGrid::setReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    m_model->refresh();
}

// Changes between choosing cells and choosing whole rows. The old selection is dropped, because a
// single selected cell would otherwise count as a selected row in selectedRowNumbers.
void YkGrid::setMultiSelect(bool on)
{
    m_multiSelect = on;
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    setSelectionMode(on ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
    clearSelection();
}

// The selection model lists cells, so a selected row of five columns comes up five times; it is
// taken once, and the rows are returned in ascending order, not in the order they were picked.
QList<int> YkGrid::selectedRowNumbers() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex &i : selectionModel()->selectedIndexes())
        if (!rows.contains(i.row()))
            rows.append(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void YkGrid::selectRowNumber(int row, bool selected)
{
    if (row < 0 || row >= m_model->rowCount() || m_columns.isEmpty())
        return;
    // Selects from first to last column without moving the current cell, so the dataset stays on
    // its record.
    const QItemSelection sel(m_model->index(row, 0), m_model->index(row, m_model->columnCount() - 1));
    selectionModel()->select(sel, selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

QString YkGrid::cellText(int row, int column) const
{
    const int f = fieldIndexOf(column);
    return f < 0 ? QString() : cellTextOf(row, column, f);
}

// Expects a dataset and a valid field index, which cellText checks first. It is separate so that
// fitting can look the field up once per column. A null skips DisplayFormat, which would otherwise
// turn it into a formatted zero.
QString YkGrid::cellTextOf(int row, int column, int f) const
{
    const YkGridColumn &c = m_columns.at(column);
    const QVariant v = m_ds->Value(row, f);
    if (!c.PickList.isEmpty() && !c.KeyList.isEmpty() && !c.Checkboxes) {
        const qsizetype k = c.KeyList.indexOf(v.toString().trimmed());
        return k >= 0 && k < c.PickList.size() ? c.PickList.at(k) : v.toString();
    }
    if (!c.DisplayFormat.isEmpty() && !v.isNull() && isNumericKind(m_ds->Field(f).kind))
        return FormatFloat(c.DisplayFormat, v.toDouble());
    return m_ds->DisplayTextOf(f, v);
}

YkCellParams YkGrid::cellParams(int row, int column) const
{
    YkCellParams p;
    p.font = font();
    if (column >= 0 && column < m_columns.size())
        p.background = m_columns.at(column).Color;
    // The handler gets a real background to compare or blend with, so the palette's base colour is
    // filled in first. The model asks for background, foreground and font separately, so the
    // handler runs several times for one painted cell and must not be slow.
    if (OnGetCellParams) {
        if (!p.background.isValid())
            p.background = palette().base().color();
        OnGetCellParams(const_cast<YkGrid &>(*this), row, column, p);
    }
    return p;
}

// A key is offered as key-down first, and as key-press only when it carries a character. True
// means it was used up, and the caller must not pass it on.
bool YkGrid::dispatchEditorKey(QKeyEvent *e)
{
    if (OnKeyDown && OnKeyDown(e))
        return true;
    if (!e->text().isEmpty() && OnKeyPress && OnKeyPress(e))
        return true;
    return false;
}

bool YkGrid::commitOpenEditor()
{
    // The remembered editor alone does not prove that a cell is open, so the editing state is
    // asked as well; with nothing open there is nothing to refuse, and the answer is true.
    QWidget *editor = m_openEditor;
    if (!editor || state() != QAbstractItemView::EditingState)
        return true;
    m_editRefused = false;
    commitData(editor);
    // A refused text keeps its editor open and selected, and false tells the caller not to save:
    // the dataset still holds the old value.
    if (m_editRefused) {
        if (auto *e = qobject_cast<QLineEdit *>(editor))
            e->selectAll();
        return false;
    }
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

bool CommitCellEditors(QWidget *screen)
{
    if (!screen)
        return true;
    bool all = true;
    // The call stands before && so that it is made for every grid, even after another has refused;
    // the other way round the remaining editors would stay uncommitted.
    for (YkGrid *grid : screen->findChildren<YkGrid *>())
        all = grid->commitOpenEditor() && all;
    return all;
}

bool YkGrid::event(QEvent *e)
{
    // Tab normally moves the focus before any key handler sees it; the screens' handlers get it first.
    if (e->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(e);
        if ((ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) && OnKeyDown && OnKeyDown(ke))
            return true;
    }
    return QTableView::event(e);
}

// The screen's handlers come first, then the grid's insert, delete and append keys, and the
// table's own navigation last. A handler that returns true thereby switches off everything after
// it.
void YkGrid::keyPressEvent(QKeyEvent *e)
{
    if (OnKeyDown && OnKeyDown(e))
        return;
    if (!e->text().isEmpty() && OnKeyPress && OnKeyPress(e))
        return;
    if (grid_own_key(e))
        return;
    // Backspace on a cell starts typing there as any other key does: the editor opens with
    // the value selected and the key clears it (the item view itself ignores Backspace).
    if (e->key() == Qt::Key_Backspace && e->modifiers() == Qt::NoModifier && state() != EditingState &&
        edit(currentIndex(), AnyKeyPressed, e))
        return;
    QTableView::keyPressEvent(e);
}

// The item view holds the editing of a click on the current cell until a double click
// can no longer come, and refuses every key meanwhile: a digit typed at once after the
// click was lost. The grid keeps that pause itself, so that a key ends it and edits.
bool YkGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Only a cell that can be edited starts the wait. Returning true without opening an editor
    // keeps the item view from starting its own delayed edit.
    if (trigger == SelectedClicked && state() != EditingState && (editTriggers() & SelectedClicked) &&
        index.isValid() && (model()->flags(index) & Qt::ItemIsEditable)) {
        m_clickEditIndex = index;
        m_clickEdit.start(QApplication::doubleClickInterval(), this);
        return true;
    }
    // Any other trigger, such as a key or a double click, ends the wait, so the timer cannot fire
    // into an editor that is already open.
    m_clickEdit.stop();
    return QTableView::edit(index, trigger, event);
}

void YkGrid::timerEvent(QTimerEvent *e)
{
    // The item view runs timers of its own through the same handler, so foreign ones must be
    // passed on.
    if (e->timerId() != m_clickEdit.timerId()) {
        QTableView::timerEvent(e);
        return;
    }
    m_clickEdit.stop();
    // In the meantime the user may have moved on or begun to type; the editor opens only if the
    // clicked cell is still current and idle.
    if (m_clickEditIndex.isValid() && m_clickEditIndex == currentIndex() && state() != EditingState)
        edit(m_clickEditIndex);
}

// Row changes by key, for a writable grid over an open dataset and where the matching Allow switch
// is on. Insert without a current row inserts at 0. Down appends when the last row is current;
// with no rows and record -1 the test -1 == 0 - 1 holds too, so it also creates the first row.
bool YkGrid::grid_own_key(QKeyEvent *e)
{
    if (m_readOnly || !m_ds || !m_ds->Active())
        return false;
    const int row = currentRow();
    if (e->key() == Qt::Key_Insert && e->modifiers() == Qt::NoModifier && AllowInsert) {
        m_ds->InsertRow(row < 0 ? 0 : row);
        return true;
    }
    if (e->key() == Qt::Key_Delete && (e->modifiers() & Qt::ControlModifier) && AllowDelete && row >= 0) {
        m_ds->DeleteRow(row);
        return true;
    }
    if (e->key() == Qt::Key_Down && e->modifiers() == Qt::NoModifier && AllowAppend && row == m_ds->RecordCount() - 1) {
        m_ds->AppendRow();
        return true;
    }
    return false;
}

void YkGrid::keyReleaseEvent(QKeyEvent *e)
{
    if (OnKeyUp && OnKeyUp(e))
        return;
    QTableView::keyReleaseEvent(e);
}

void YkGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // An invalid current index, as after a reset, returns early and keeps m_selectedIndex, so
    // datasetCurrentChanged can go back to the same column.
    QTableView::currentChanged(current, previous);
    if (!current.isValid())
        return;
    const int oldCol = m_selectedIndex;
    const bool colChanged = current.column() != oldCol;
    // The order matters to the screens: colExit comes while the selected column and the dataset's
    // record are still the old ones, colEnter when both are new.
    if (colChanged)
        Q_EMIT colExit(oldCol);
    m_selectedIndex = current.column();
    // The flag keeps SetRecNo's own signal from coming back through datasetCurrentChanged. It is
    // already set when the dataset started the move, and then the record is not set a second time.
    if (m_ds && !m_syncing) {
        m_syncing = true;
        m_ds->SetRecNo(current.row());
        m_syncing = false;
    }
    if (colChanged)
        Q_EMIT colEnter(current.column());
}

void YkGrid::datasetCurrentChanged(int row)
{
    if (m_syncing)
        return;
    m_syncing = true;
    if (row >= 0 && row < m_model->rowCount() && !m_columns.isEmpty()) {
        // The column stays while the record changes, but it may be gone or hidden: a selected 4
        // among three columns becomes 2, and a hidden column gives way to the first visible one.
        int col = qBound(0, m_selectedIndex, int(m_columns.size()) - 1);
        if (!m_columns.at(col).Visible) {
            const QList<int> vis = visibleColumns();
            if (!vis.isEmpty())
                col = vis.first();
        }
        const QItemSelectionModel::SelectionFlags how =
            m_multiSelect ? QItemSelectionModel::NoUpdate : QItemSelectionModel::ClearAndSelect;
        selectionModel()->setCurrentIndex(m_model->index(row, col), how);
    }
    m_syncing = false;
    m_footer->update();
}

QItemSelectionModel::SelectionFlags YkGrid::selectionCommand(const QModelIndex &index, const QEvent *event) const
{
    if (!m_multiSelect)
        return QTableView::selectionCommand(index, event);
    // Rows are picked deliberately: Ctrl toggles a row, Shift adds a range.
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    if (event && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
                  event->type() == QEvent::MouseMove))
        mods = static_cast<const QMouseEvent *>(event)->modifiers();
    else if (event && (event->type() == QEvent::KeyPress))
        mods = static_cast<const QKeyEvent *>(event)->modifiers();
    else
        return QItemSelectionModel::NoUpdate;
    // The press has already chosen. Answering the release as well would toggle a Ctrl-clicked row
    // straight back, and a slight movement of the mouse would change the selection.
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseMove)
        return QItemSelectionModel::NoUpdate;
    if (mods & Qt::ControlModifier)
        return QItemSelectionModel::Toggle | QItemSelectionModel::Rows;
    if (mods & Qt::ShiftModifier)
        return QItemSelectionModel::SelectCurrent | QItemSelectionModel::Rows;
    // A plain click chooses the row it highlights; a plain move only clears.
    if (event->type() == QEvent::MouseButtonPress)
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    return QItemSelectionModel::Clear;
}

// Brings the view in line with m_columns. The header's signals are ignored meanwhile, or hiding a
// section would be written back as a user's change. Fitting comes after the stored widths because
// it starts from them, and the layout last because the total width decides about the horizontal
// scroll bar.
void YkGrid::applyColumnGeometry()
{
    m_applying = true;
    for (int i = 0; i < m_columns.size(); ++i) {
        setColumnHidden(i, !m_columns.at(i).Visible);
        if (m_columns.at(i).Visible)
            setColumnWidth(i, m_columns.at(i).Width);
    }
    m_applying = false;
    fitColumnsToContent(0, -1);
    updateGeometries();
}

// Holds are counted, so they can nest; requests made meanwhile are merged into one row range, and
// the release that ends the last hold measures it once. A bulk change wrapped this way avoids
// measuring after each row.
void YkGrid::holdFitting()
{
    ++m_fitHolds;
}

void YkGrid::releaseFitting()
{
    // Returns for a release without a hold, while another hold remains, and when no fitting was
    // asked for. The range is cleared before the call so the next hold starts empty.
    if (m_fitHolds == 0 || --m_fitHolds > 0 || m_heldFirst < 0)
        return;
    const int first = std::exchange(m_heldFirst, -1);
    const int last = std::exchange(m_heldLast, -1);
    fitColumnsToContent(first, last);
}

void YkGrid::fitColumnsToContent(int firstRow, int lastRow)
{
    if (m_fitHolds > 0) {
        // An end of -1 means up to the last row and must win over any number: (10, 20) and (5, 12)
        // merge to 5 to 20, and a further (0, -1) makes it 0 to the end, which later requests
        // keep.
        const bool toEnd = lastRow < 0 || (m_heldFirst >= 0 && m_heldLast < 0);
        m_heldFirst = m_heldFirst < 0 ? qMax(0, firstRow) : qMin(m_heldFirst, qMax(0, firstRow));
        m_heldLast = toEnd ? -1 : qMax(m_heldLast, lastRow);
        return;
    }
    const bool everyRow = lastRow < 0;
    const int rows = m_model->rowCount();
    if (lastRow < 0 || lastRow >= rows)
        lastRow = rows - 1;
    firstRow = qMax(0, firstRow);
    // At most FittedRows rows from the first are read: a full fit of 5000 rows measures 0 to 999,
    // and a page from 2000 to 3499 measures 2000 to 2999.
    lastRow = qMin(lastRow, firstRow + FittedRows - 1);
    const QFontMetrics cells(font());
    CellTextWidths cellWidth(cells);
    const QFontMetrics titles(m_header->font());
    for (int c = 0; c < m_columns.size(); ++c) {
        const YkGridColumn &col = m_columns.at(c);
        if (!col.Visible)
            continue;
        // A group title ("A|B") spans its neighbours; the column itself must hold its own last line.
        int need = titles.horizontalAdvance(titleParts(c).constLast()) + TitleTextMargin;
        if (col.Marker != SortMarker::None)
            need += 10;
        // (the column's field looked up once, not for each of up to a thousand rows)
        if (const int field = fieldIndexOf(c); !col.Checkboxes && field >= 0) {
            for (int r = firstRow; r <= lastRow; ++r)
                need = qMax(need, cellWidth(cellTextOf(r, c, field)) + CellTextMargin);
        }
        for (int f = 0; f < m_footerRows; ++f) {
            const YkGridFooter::Kind kind = col.Footers.value(f).kind;
            // Counts and sums cover all rows, so working them out for each arriving page or
            // changed cell would cost far more than the rows measured here. They are put off to
            // one later pass; a full fit measures them at once.
            if (!everyRow && (kind == YkGridFooter::Count || kind == YkGridFooter::Sum))
                fitFootersLater();
            else
                need = qMax(need, cells.horizontalAdvance(footerText(f, c)) + CellTextMargin);
        }
        widenColumn(c, need);
    }
}

void YkGrid::fitFootersLater()
{
    // The flag lets many changes in one turn of the event loop share a single queued call. It is
    // cleared before fitFooters runs, so a change after that can queue another. With the grid as
    // context, the call is dropped if the grid is destroyed first.
    if (std::exchange(m_footersToFit, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_footersToFit = false;
            fitFooters();
        },
        Qt::QueuedConnection);
}

// Measures all footers, including those put off. While a paged result is unfinished its counts and
// sums are empty and ask for no more than the margin, so the columns stay as they are.
void YkGrid::fitFooters()
{
    const QFontMetrics cells(font());
    for (int c = 0; c < m_columns.size(); ++c) {
        const YkGridColumn &col = m_columns.at(c);
        if (!col.Visible)
            continue;
        int need = 0;
        for (int f = 0; f < m_footerRows; ++f)
            need = qMax(need, cells.horizontalAdvance(footerText(f, c)) + CellTextMargin);
        widenColumn(c, need);
    }
}

void YkGrid::widenColumn(int c, int need)
{
    YkGridColumn &col = m_columns[c];
    // Columns grow and do not shrink here, so widths stay steady while the user pages through
    // rows. The new width is stored as well as shown, or the next reset would bring back the
    // narrow one.
    if (need <= col.Width)
        return;
    col.Width = need;
    m_applying = true;
    setColumnWidth(c, need);
    m_applying = false;
}

void YkGrid::headerSectionResized(int logical, int, int newSize)
{
    // Reached with m_applying clear when the header was changed from outside the grid's own code,
    // as when the user drags an edge; the result is kept in m_columns. A size of 0 is not stored,
    // so a column shown again still has a usable width.
    if (m_applying || logical < 0 || logical >= m_columns.size())
        return;
    if (m_header->isSectionHidden(logical)) {
        m_columns[logical].Visible = false;
    } else {
        m_columns[logical].Visible = true;
        if (newSize > 0)
            m_columns[logical].Width = newSize;
    }
    m_footer->update();
}

void YkGrid::headerSectionMoved(int logical, int oldVisual, int newVisual)
{
    if (m_applying)
        return;
    Q_UNUSED(logical);
    // Columns live in the grid's own order; a dragged title moves the column itself.
    m_applying = true;
    // The header's own move is undone and the column moved in m_columns instead, so that position
    // and index remain the same number everywhere. Dragging title 0 to place 2 moves the section
    // back from 2 to 0, then column 0 to 2. The undo emits sectionMoved again, which m_applying
    // stops.
    m_header->moveSection(newVisual, oldVisual);
    m_applying = false;
    moveColumn(oldVisual, newVisual);
    Q_EMIT columnMoved(oldVisual, newVisual);
}

int YkGrid::footerRowHeight() const
{
    return fontMetrics().height() + 6;
}

int YkGrid::footerHeight() const
{
    return m_footerRows * footerRowHeight();
}

void YkGrid::updateGeometries()
{
    // Setting the viewport's margins resizes it and can lead back into this method, so the inner
    // call returns at once.
    if (m_inGeometry)
        return;
    m_inGeometry = true;
    QTableView::updateGeometries();
    const int fh = footerHeight();
    if (fh > 0) {
        // The item view has just laid the rows over the whole viewport, without the
        // footer's band, and ranged the scroll bar for that. The rows' range above the
        // band is set before the band is taken, so that taking it keeps the scroll bar as
        // the rows need it: taken first, rows that fit only without the band hid the
        // scroll bar here and showed it again afterwards, on every pass, and the event
        // queue never came to rest (a message box over the grid was never painted).
        // The rows scroll by pixels; the footer's band is taken from the room they have.
        auto rangeRows = [this](int page) {
            verticalScrollBar()->setPageStep(page);
            verticalScrollBar()->setRange(0, qMax(0, verticalHeader()->length() - page));
        };
        const QMargins m = viewportMargins();
        // The part of the band not yet taken is subtracted in advance. With a viewport of 300, a
        // band of 40 and no bottom margin the page is 260: rows totalling 264 pixels need a range
        // of 4, although they would fit into 300. Once the margin is set the viewport itself has
        // the right height, and the range is set from that.
        rangeRows(viewport()->height() - (fh - m.bottom()));
        setViewportMargins(m.left(), m.top(), m.right(), fh);
        rangeRows(viewport()->height());
    }
    placeFooter();
    m_inGeometry = false;
}

void YkGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // The footer lies outside the viewport, so a sideways scroll does not move it and it must be
    // repainted; scrolling up and down leaves it unchanged.
    if (dx)
        m_footer->update();
}

void YkGrid::placeFooter()
{
    const int fh = footerHeight();
    if (fh <= 0) {
        m_footer->hide();
        return;
    }
    const QRect vp = viewport()->geometry();
    // The bar is a child of the grid, not of the viewport, and takes the margin directly below it;
    // that margin has to be set before this runs.
    m_footer->setGeometry(vp.left(), vp.bottom() + 1, vp.width(), fh);
    m_footer->show();
    m_footer->update();
}

// ---------------------------------------------------------------------------
// Frozen columns: a second view over the grid's model, selection and rows, laid over
// the left of the grid. It takes no focus, so keys and edits stay with the grid.

namespace {

// The wanted number is stored as a property of the grid, where GridFrozenColumns reads it whether
// or not the overlay exists.
const char FrozenColsProperty[] = "FrozenCols";
const QString FrozenViewName = QStringLiteral("FrozenColumns");

class YkGridFrozenView : public QTableView
{
public:
    explicit YkGridFrozenView(YkGrid *grid) : QTableView(grid), g(grid)
    {
        setObjectName(FrozenViewName);
        // Built on the real grid, so the overlay paints the same titles and marks. Its titles
        // cannot be dragged, because column order is changed through the grid's header alone.
        auto *header = new YkGridHeader(grid);
        header->setSectionsMovable(false);
        setHorizontalHeader(header);
        setModel(grid->model());
        // setModel gave this view a selection model of its own. The grid's takes its place so both
        // show one selection and one current cell; the unused one is deleted by hand, since
        // setSelectionModel does not do it.
        QItemSelectionModel *own = selectionModel();
        setSelectionModel(grid->selectionModel());
        delete own;
        setItemDelegate(new YkGridDelegate(grid));
        verticalHeader()->hide();
        verticalHeader()->setDefaultSectionSize(grid->verticalHeader()->defaultSectionSize());
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFocusPolicy(Qt::NoFocus);
        setFrameShape(QFrame::NoFrame);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        // The current cell is shared, and autoscroll would let this view scroll to it by itself
        // and drift away from the rows beside it.
        setAutoScroll(false);
        connect(header, &QHeaderView::sectionClicked, grid,
                [grid, header](int logical) { grid->clickTitle(logical, header->lastModifiers); });
        // Scrolling goes one way, from the grid to the overlay; the overlay's wheel events are
        // sent to the grid and come back through this link.
        connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
        connect(grid->verticalHeader(), &QHeaderView::sectionResized, this,
                [this](int row, int, int size) { setRowHeight(row, size); });
        connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { sync(); });
        connect(grid->horizontalHeader(), &QHeaderView::geometriesChanged, this, [this] { sync(); });
        // after this view's own reset handling, which shows every column again
        connect(grid->model(), &QAbstractItemModel::modelReset, this, [this] { sync(); });
        connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex &current) { uncover(current); });
        // Watches both the grid and its viewport, because either can be resized alone, for example
        // when a scroll bar or the footer takes room.
        grid->installEventFilter(this);
        grid->viewport()->installEventFilter(this);
    }

    int frozenWidth() const
    {
        int width = 0;
        for (int c : GridFrozenColumns(g))
            width += g->columnWidth(c);
        return width;
    }

    // Copies selection mode, shown columns, widths, header height and scroll position from the
    // grid. It can be called at any time and writes column states only where they differ, which
    // keeps the many signals leading here cheap.
    void sync()
    {
        const QList<int> frozen = GridFrozenColumns(g);
        setSelectionBehavior(g->selectionBehavior());
        setSelectionMode(g->selectionMode());
        for (int i = 0; i < g->columnCount(); ++i) {
            const bool shown = frozen.contains(i);
            if (isColumnHidden(i) == shown)
                setColumnHidden(i, !shown);
            if (shown && columnWidth(i) != g->columnWidth(i))
                setColumnWidth(i, g->columnWidth(i));
        }
        const int headerHeight = g->horizontalHeader()->isHidden() ? 0 : g->horizontalHeader()->height();
        horizontalHeader()->setVisible(headerHeight > 0);
        horizontalHeader()->setFixedHeight(headerHeight);
        const QRect vp = g->viewport()->geometry();
        // Covers the header and the cells down to the viewport's lower edge. With the viewport at
        // (0, 44), 800 by 500, a header of 44 and frozen columns of 60 and 120, the overlay lies
        // at (0, 0) and is 180 by 544. It is never wider than the viewport.
        setGeometry(vp.left(), vp.top() - headerHeight, qMin(frozenWidth(), vp.width()), vp.height() + headerHeight);
        setVisible(!frozen.isEmpty());
        verticalScrollBar()->setValue(g->verticalScrollBar()->value());
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Resize || e->type() == QEvent::Show || e->type() == QEvent::LayoutRequest)
            sync();
        // False lets the grid handle the event as usual; this only looks on.
        return false;
    }
    // A click chooses the cell as a click on the grid would.
    void mousePressEvent(QMouseEvent *e) override
    {
        g->setFocus(Qt::MouseFocusReason);
        m_pressed = indexAt(e->position().toPoint());
        if (!m_pressed.isValid())
            return;
        const Qt::KeyboardModifiers mods = e->modifiers();
        // The flags are worked out by hand because the choice is made on the grid's selection
        // model directly: Ctrl toggles and Shift extends, but only in multi-selection, and whole
        // rows are taken where the grid works by rows.
        QItemSelectionModel::SelectionFlags how = QItemSelectionModel::ClearAndSelect;
        if (g->isMultiSelect() && (mods & Qt::ControlModifier))
            how = QItemSelectionModel::Toggle;
        else if (g->isMultiSelect() && (mods & Qt::ShiftModifier))
            how = QItemSelectionModel::SelectCurrent;
        if (g->isMultiSelect() || g->selectionBehavior() == QAbstractItemView::SelectRows)
            how |= QItemSelectionModel::Rows;
        g->selectionModel()->setCurrentIndex(m_pressed, how);
    }
    void mouseMoveEvent(QMouseEvent *) override {}
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // A click counts when press and release hit the same cell; a press on empty space leaves
        // an invalid index and emits nothing.
        if (m_pressed.isValid() && indexAt(e->position().toPoint()) == m_pressed)
            Q_EMIT g->cellClick(m_pressed.row(), m_pressed.column());
    }
    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        const QModelIndex index = indexAt(e->position().toPoint());
        if (index.isValid())
            Q_EMIT g->cellDblClick(index.row(), index.column());
    }
    void wheelEvent(QWheelEvent *e) override { QCoreApplication::sendEvent(g->viewport(), e); }

private:
    // A cell of a scrolling column is brought out from under the frozen ones.
    void uncover(const QModelIndex &current)
    {
        const QList<int> frozen = GridFrozenColumns(g);
        if (!g->isVisible() || !current.isValid() || frozen.isEmpty() || frozen.contains(current.column()))
            return;
        // The pixels of the cell hidden under the overlay: frozen columns 180 wide and a cell at x
        // 150 give 30, and the grid scrolls back by 30. Zero or less means the cell is already
        // clear. This relies on scrolling by pixels, which SetGridFrozenCols turns on.
        const int covered = frozenWidth() - g->columnViewportPosition(current.column());
        if (covered > 0)
            g->horizontalScrollBar()->setValue(g->horizontalScrollBar()->value() - covered);
    }

    YkGrid *g;
    QPersistentModelIndex m_pressed;
};

} // namespace

// Creates the overlay the first time a positive number is asked for and finds it by name
// afterwards. Zero or a negative number does not delete it: sync sees no frozen columns and hides
// it. The property must be written before sync, which reads it back through GridFrozenColumns.
void SetGridFrozenCols(YkGrid *grid, int n)
{
    grid->setProperty(FrozenColsProperty, qMax(0, n));
    auto *view = grid->findChild<YkGridFrozenView *>(FrozenViewName, Qt::FindDirectChildrenOnly);
    if (!view && n > 0) {
        view = new YkGridFrozenView(grid);
        grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    }
    if (view)
        view->sync();
}

QList<int> GridFrozenColumns(const YkGrid *grid)
{
    const int n = grid->property(FrozenColsProperty).toInt();
    // Counts visible columns only: with 0, 2 and 3 visible, freezing two gives 0 and 2. A number
    // beyond the visible columns gives them all, and a grid without the property reads 0 and has
    // none.
    return n > 0 ? grid->visibleColumns().mid(0, n) : QList<int>{};
}
