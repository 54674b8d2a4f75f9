#include "foundation/frmdisplayinputbde.h"

#include "foundation/db.h"
#include "foundation/inputeditbde.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSqlQuery>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <utility>

QPoint PopupPosition(QPoint editBottomLeft, int editHeight, QSize popupSize, QSize screenSize)
{
    const int x = editBottomLeft.x();
    const int y = editBottomLeft.y();
    int left;
    if (x + popupSize.width() < screenSize.width()) {
        left = x - 1;
    } else {
        left = screenSize.width() - popupSize.width();
        if (left < 0)
            left = 1;
    }
    const int top = y + popupSize.height() < screenSize.height() ? y - 2 : y - editHeight - popupSize.height() - 2;
    return {left, top};
}

// ---------------------------------------------------------------------------

void TLookupRowsModel::setColumns(const QStringList &names, const QStringList &titles, int colorColumn, bool boldFirst)
{
    beginResetModel();
    m_names = names;
    m_titles = titles;
    m_colorColumn = colorColumn;
    m_boldFirst = boldFirst;
    m_rows.clear();
    endResetModel();
}

void TLookupRowsModel::setRows(const QList<QVariantList> &rows)
{
    // Only the difference in length is removed or inserted: the view keeps its
    // column set-up, and refilling the list on every keystroke stays cheap.
    const int before = int(m_rows.size());
    const int after = int(rows.size());
    if (after < before) {
        beginRemoveRows(QModelIndex(), after, before - 1);
        m_rows.resize(after);
        endRemoveRows();
    }
    const int kept = qMin(before, after);
    for (int i = 0; i < kept; ++i)
        m_rows[i] = rows.at(i);
    if (kept > 0)
        Q_EMIT dataChanged(index(0, 0), index(kept - 1, columnCount() - 1));
    if (after > before) {
        beginInsertRows(QModelIndex(), before, after - 1);
        for (int i = before; i < after; ++i)
            m_rows << rows.at(i);
        endInsertRows();
    }
    Q_EMIT rowsReplaced();
}

int TLookupRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TLookupRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_names.size());
}

QVariant TLookupRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const QVariantList &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return LookupValueText(row.value(index.column()));
    case Qt::ForegroundRole: {
        if (m_colorColumn < 0)
            return {};
        const QString v = LookupValueText(row.value(m_colorColumn)).trimmed();
        if (v.isEmpty() || v == QLatin1String("0"))
            return {};
        bool ok = false;
        const int c = v.toInt(&ok);
        // The stored colour is 0x00BBGGRR; anything else keeps the default colour.
        if (!ok || c < 0 || c > 0xFFFFFF)
            return {};
        return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    }
    case Qt::FontRole:
        if (m_boldFirst && index.column() == 0) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    default:
        return {};
    }
}

QVariant TLookupRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Row labels count from 0: Ctrl with that digit chooses the row.
    if (orientation == Qt::Vertical)
        return QString::number(section);
    return m_titles.value(section);
}

// ---------------------------------------------------------------------------

namespace {

const char *const FieldCaptions[] = {"编码", "名称", "拼音", "五笔", "所有"};
const char *const PPFXCaptions[] = {"向后", "前后", "完全"};

// Read once per run, when a list is shown for the first time.
bool boldFirstColumnChecked = false;

} // namespace

TfrmdisplayinputBDE::TfrmdisplayinputBDE(TInputEditBDE *edit)
    : QWidget(edit, Qt::Popup | Qt::FramelessWindowHint), m_edit(edit), m_connectionName(TfrmDB::HisName)
{
    setObjectName(QStringLiteral("frmdisplayinputBDE"));
    setWindowTitle(QStringLiteral("辅助输入法提示"));
    resize(400, 289);

    EditInput = new QLineEdit(this);
    EditInput->setObjectName(QStringLiteral("EditInput"));
    EditInput->setFixedWidth(81);
    QPalette pal = EditInput->palette();
    pal.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xE1));
    EditInput->setPalette(pal);

    StTxtResult = new QLabel(this);
    StTxtResult->setObjectName(QStringLiteral("StTxtResult"));
    StTxtResult->setFixedWidth(197);
    StTxtResult->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    PopupInputField = new QMenu(this);
    m_fieldGroup = new QActionGroup(this);
    auto fieldItem = [this](const char *name, const char *caption, TSRMValue v) {
        QAction *a = PopupInputField->addAction(QString::fromUtf8(caption));
        a->setObjectName(QLatin1String(name));
        a->setCheckable(true);
        m_fieldGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, v] { SetInputField(v); });
        return a;
    };
    menubm = fieldItem("menubm", "编码", svBM);
    menumc = fieldItem("menumc", "名称", svMC);
    menupym = fieldItem("menupym", "拼音码", svPYM);
    menuwbm = fieldItem("menuwbm", "五笔码", svWBM);
    MenuAll = fieldItem("MenuAll", "所有", svALL);

    PopupPPFX = new QMenu(this);
    m_ppfxGroup = new QActionGroup(this);
    auto ppfxItem = [this](const char *name, const char *caption, TPPFXValue v) {
        QAction *a = PopupPPFX->addAction(QString::fromUtf8(caption));
        a->setObjectName(QLatin1String(name));
        a->setCheckable(true);
        m_ppfxGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, v] { SetMatchDirection(v); });
        return a;
    };
    menuxhpp = ppfxItem("menuxhpp", "向后模糊匹配", pvXHPP);
    menuqhpp = ppfxItem("menuqhpp", "前后模糊匹配", pvQHPP);
    MenuWqpp = ppfxItem("MenuWqpp", "完全模糊匹配", pvWQPP);

    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    TlBtnInputField = new QToolButton(toolBar);
    TlBtnInputField->setObjectName(QStringLiteral("TlBtnInputField"));
    TlBtnInputField->setToolTip(QStringLiteral("切换输入码(CTRL+M)"));
    TlBtnInputField->setMenu(PopupInputField);
    TlBtnInputField->setPopupMode(QToolButton::MenuButtonPopup);
    TlBtnInputField->setFocusPolicy(Qt::NoFocus);
    connect(TlBtnInputField, &QToolButton::clicked, this, &TfrmdisplayinputBDE::TlBtnInputFieldClick);
    TlBtnPPFX = new QToolButton(toolBar);
    TlBtnPPFX->setObjectName(QStringLiteral("TlBtnPPFX"));
    TlBtnPPFX->setToolTip(QStringLiteral("切换匹配方向(CTRL+P)"));
    TlBtnPPFX->setMenu(PopupPPFX);
    TlBtnPPFX->setPopupMode(QToolButton::MenuButtonPopup);
    TlBtnPPFX->setFocusPolicy(Qt::NoFocus);
    connect(TlBtnPPFX, &QToolButton::clicked, this, &TfrmdisplayinputBDE::TlBtnPPFXClick);
    toolBar->addWidget(TlBtnInputField);
    toolBar->addWidget(TlBtnPPFX);

    ActionInputField = new QAction(this);
    ActionInputField->setObjectName(QStringLiteral("ActionInputField"));
    ActionInputField->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    ActionInputField->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(ActionInputField, &QAction::triggered, this, &TfrmdisplayinputBDE::TlBtnInputFieldClick);
    addAction(ActionInputField);
    ActionPPFX = new QAction(this);
    ActionPPFX->setObjectName(QStringLiteral("ActionPPFX"));
    ActionPPFX->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    ActionPPFX->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(ActionPPFX, &QAction::triggered, this, &TfrmdisplayinputBDE::TlBtnPPFXClick);
    addAction(ActionPPFX);

    Rows = new TLookupRowsModel(this);
    DbGridEhInputHint = new QTableView(this);
    DbGridEhInputHint->setObjectName(QStringLiteral("DbGridEhInputHint"));
    DbGridEhInputHint->setModel(Rows);
    DbGridEhInputHint->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DbGridEhInputHint->setSelectionBehavior(QAbstractItemView::SelectRows);
    DbGridEhInputHint->setSelectionMode(QAbstractItemView::SingleSelection);
    DbGridEhInputHint->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DbGridEhInputHint->verticalHeader()->setDefaultSectionSize(18);
    DbGridEhInputHint->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DbGridEhInputHint->verticalHeader()->setFixedWidth(22);
    DbGridEhInputHint->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    QPalette gridPal = DbGridEhInputHint->palette();
    gridPal.setColor(QPalette::Base, palette().color(QPalette::Button));
    DbGridEhInputHint->setPalette(gridPal);
    connect(DbGridEhInputHint->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmdisplayinputBDE::currentRowChanged);
    connect(Rows, &TLookupRowsModel::rowsReplaced, this, &TfrmdisplayinputBDE::currentRowChanged);
    connect(DbGridEhInputHint, &QTableView::clicked, this,
            [this](const QModelIndex &index) { m_recordedRow = index.row(); });
    connect(DbGridEhInputHint, &QTableView::doubleClicked, this, &TfrmdisplayinputBDE::ChoosePopupRow);

    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setReadOnly(true);
    DBMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DBMemo1->setMaximumHeight(60);
    DBMemo1->hide();

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(2);
    top->addWidget(EditInput);
    top->addWidget(StTxtResult);
    top->addWidget(toolBar, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);
    layout->addLayout(top);
    layout->addWidget(DbGridEhInputHint, 1);
    layout->addWidget(DBMemo1);

    connect(EditInput, &QLineEdit::textChanged, this, &TfrmdisplayinputBDE::EditInputChange);
    EditInput->installEventFilter(this);
    DbGridEhInputHint->installEventFilter(this);
    setFocusProxy(EditInput);
}

void TfrmdisplayinputBDE::SetInputText(const QString &text)
{
    const QSignalBlocker block(EditInput);
    EditInput->setText(text);
}

void TfrmdisplayinputBDE::HoldKey(const QKeyEvent &e)
{
    m_heldKeys.emplace_back(e.clone());
}

bool TfrmdisplayinputBDE::event(QEvent *e)
{
    if (e->type() == LookupPopupMessage) {
        OpenPending = false;
        ShowOrClosePopup();
        // Keys typed while the list opened go to its search; to the edit when it did not open.
        QWidget *target = isVisible() ? static_cast<QWidget *>(EditInput) : m_edit;
        for (const std::unique_ptr<QKeyEvent> &held : std::exchange(m_heldKeys, {}))
            QCoreApplication::sendEvent(target, held.get());
        return true;
    }
    return QWidget::event(e);
}

void TfrmdisplayinputBDE::ShowOrClosePopup()
{
    if (Tag == 0) {
        hide();
        QCoreApplication::postEvent(
            m_edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
        return;
    }
    if (!qobject_cast<TInputEditBDE *>(QApplication::focusWidget()))
        return;
    QWidget *active = QApplication::activeWindow();
    LookupOwnerForm = active ? active : m_edit->window();
    if (active) {
        if (m_edit->DispWinWidth() > 0)
            resize(m_edit->DispWinWidth(), height());
        const QScreen *screen = m_edit->screen();
        const QSize screenSize = screen ? screen->geometry().size() : QSize(1024, 768);
        move(PopupPosition(m_edit->mapToGlobal(m_edit->rect().bottomLeft()), m_edit->height(), size(), screenSize));
    }
    show();
    Tag = 1;
    RefreshPopup();
    Tag = 1;
    EditInput->setFocus();
    EditInput->end(false);
}

void TfrmdisplayinputBDE::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    Rows->clearRows();
    if (!boldFirstColumnChecked) {
        boldFirstColumnChecked = true;
        try {
            QSqlQuery q = SqlSession(m_connectionName)
                              .exec(QStringLiteral("select substr(value0,1,1) from xt_xtcs00 where name00=?"),
                                    {QStringLiteral("XT_SRFSLXSCT")});
            if (q.next())
                BoldFirstLookupColumn = q.value(0).toString() == QLatin1String("Y");
        } catch (const DbError &) {
            // Without the parameter the first column stays in the normal font.
        }
    }
    SyncPopupSwitches();
}

void TfrmdisplayinputBDE::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    fitColumns();
}

void TfrmdisplayinputBDE::SyncPopupSwitches()
{
    const TSRMValue field = m_edit->InputFieldIndex();
    TlBtnInputField->setText(QString::fromUtf8(FieldCaptions[field]));
    QAction *const fieldItems[] = {menubm, menumc, menupym, menuwbm, MenuAll};
    fieldItems[field]->setChecked(true);
    const TPPFXValue ppfx = m_edit->PPFX();
    TlBtnPPFX->setText(QString::fromUtf8(PPFXCaptions[ppfx]));
    QAction *const ppfxItems[] = {menuxhpp, menuqhpp, MenuWqpp};
    ppfxItems[ppfx]->setChecked(true);
    BuildPopupColumns();
}

void TfrmdisplayinputBDE::BuildPopupColumns()
{
    if (!LookupOwnerForm)
        return;
    const TQueryOption &o = m_edit->QueryOption();
    QStringList names;
    QStringList titles;
    for (int i = 0; i < o.FieldNumber; ++i) {
        names << o.ResultFieldName(i);
        titles << o.FieldCaption(i);
    }
    if (o.HasMemoColumn()) {
        names << o.MemoFieldName;
        titles << QString();
    }
    int colorColumn = -1;
    if (o.HasColorColumn()) {
        colorColumn = int(names.size());
        names << o.ColorFieldName;
        titles << QString();
    }
    Rows->setColumns(names, titles, colorColumn, BoldFirstLookupColumn);
    for (int i = 0; i < names.size(); ++i) {
        const bool described = i < o.FieldNumber;
        DbGridEhInputHint->setColumnHidden(i, !described || !o.FieldVisible(i));
        if (described)
            DbGridEhInputHint->setColumnWidth(i, o.FieldWidth(i));
    }
    DBMemo1->setVisible(o.HasMemoColumn());
    fitColumns();
}

void TfrmdisplayinputBDE::fitColumns()
{
    if (!m_edit->DispWinAutoFitColWidth() || !LookupOwnerForm)
        return widenColumnsToRows();
    const TQueryOption &o = m_edit->QueryOption();
    int total = 0;
    for (int i = 0; i < o.FieldNumber && i < Rows->columnCount(); ++i)
        if (!DbGridEhInputHint->isColumnHidden(i))
            total += qMax(1, o.FieldWidth(i));
    const int avail = DbGridEhInputHint->viewport()->width();
    if (total <= 0 || avail <= 0)
        return;
    // Widths keep their proportions and fill the list's width.
    for (int i = 0; i < o.FieldNumber && i < Rows->columnCount(); ++i)
        if (!DbGridEhInputHint->isColumnHidden(i))
            DbGridEhInputHint->setColumnWidth(i, qMax(1, o.FieldWidth(i)) * avail / total);
    widenColumnsToRows();
}

// A name or a strength cut short is no help in choosing: a column too narrow for its title or for
// a listed text grows, and the list scrolls sideways when the columns no longer fit.
void TfrmdisplayinputBDE::widenColumnsToRows()
{
    QHeaderView *titles = DbGridEhInputHint->horizontalHeader();
    for (int i = 0; i < Rows->columnCount(); ++i) {
        if (DbGridEhInputHint->isColumnHidden(i))
            continue;
        int need = titles->sectionSizeHint(i);
        for (int r = 0; r < Rows->rowCount(); ++r) {
            const QModelIndex cell = Rows->index(r, i);
            const QVariant font = cell.data(Qt::FontRole);
            const QFontMetrics fm(font.isValid() ? font.value<QFont>() : DbGridEhInputHint->font());
            need = qMax(need, fm.horizontalAdvance(cell.data().toString()) + 10);
        }
        if (need > DbGridEhInputHint->columnWidth(i))
            DbGridEhInputHint->setColumnWidth(i, need);
    }
}

LookupStatement TfrmdisplayinputBDE::BuildPopupSql()
{
    if (!LookupOwnerForm)
        return {};
    LookupSettings s = m_edit->settings();
    s.OrderField = OrderField;
    s.OrderField1 = OrderField1;
    LookupStatement st = BuildLookupStatement(m_edit->QueryOption(), s, EditInput->text().trimmed(), LookupKind::Popup);
    m_pattern = st.pattern;
    LookupSqlText = st.sql;
    return st;
}

void TfrmdisplayinputBDE::RefreshPopup()
{
    // No input method is switched here: a program cannot choose the user's input method on this desktop.
    try {
        const LookupStatement st = BuildPopupSql();
        if (!st.sql.isEmpty()) {
            const LookupRows r = RunLookupStatement(m_connectionName, st);
            Rows->setRows(r.rows);
            widenColumnsToRows();
            m_recordedRow = 0;
            if (Rows->rowCount() > 0)
                DbGridEhInputHint->setCurrentIndex(Rows->index(0, 0));
        }
    } catch (...) {
        // A failed query leaves an empty list and says nothing: the user just types on.
        Rows->clearRows();
    }
    applyShowAllFields();
}

void TfrmdisplayinputBDE::applyShowAllFields()
{
    const TQueryOption &o = m_edit->QueryOption();
    if (!o.ShowAllFields)
        return;
    const QString bm = o.InputFieldBM.trimmed().toUpper();
    const QString py = o.InputFieldPYM.trimmed().toUpper();
    const QString wb = o.InputFieldWBM.trimmed().toUpper();
    const TSRMValue field = m_edit->InputFieldIndex();
    const QString shown = field == svALL ? QString() : o.SearchField(field).trimmed().toUpper();
    for (int i = 0; i < Rows->columnCount(); ++i) {
        const QString name = Rows->names().at(i).trimmed().toUpper();
        if (name == bm || name == py || name == wb)
            DbGridEhInputHint->setColumnHidden(i, true);
        if (!shown.isEmpty() && name == shown)
            DbGridEhInputHint->setColumnHidden(i, false);
    }
}

void TfrmdisplayinputBDE::currentRowChanged()
{
    const int row = DbGridEhInputHint->currentIndex().row();
    const bool valid = row >= 0 && row < Rows->rowCount();
    StTxtResult->setText(valid ? LookupValueText(Rows->rows().at(row).value(0)) : QString());
    const TQueryOption &o = m_edit->QueryOption();
    if (o.HasMemoColumn())
        DBMemo1->setPlainText(valid ? LookupValueText(Rows->rows().at(row).value(o.FieldNumber)) : QString());
}

void TfrmdisplayinputBDE::ChoosePopupRow()
{
    try {
        const int row = DbGridEhInputHint->currentIndex().row();
        m_closedOnEmptyList = row < 0 || row >= Rows->rowCount();
        // A list that shows no row offers nothing to choose: the edit keeps what it held,
        // as when the list is given up, rather than taking a row of empty values that
        // would blank what the screen fills from it.
        if (row < 0 || row >= Rows->rowCount()) {
            CancelPopup();
            return;
        }
        QStringList values;
        for (int c = 0; c < Rows->columnCount(); ++c)
            values << LookupValueText(Rows->rows().at(row).value(c));
        m_edit->SelectedValues = values;
        m_edit->setText(values.value(0));
        m_edit->end(false);
        Tag = 0;
        ShowOrClosePopup();
    } catch (...) {
        hide();
    }
    m_edit->setFocus();
}

void TfrmdisplayinputBDE::CancelPopup()
{
    if (!m_edit->SelectedValues.isEmpty())
        m_edit->setText(m_edit->SelectedValues.first());
    Tag = 0;
    ShowOrClosePopup();
    m_edit->setFocus();
}

void TfrmdisplayinputBDE::EditInputChange(const QString &text)
{
    // A space chooses the current row; the text with it is not a new search.
    if (text.contains(QLatin1Char(' ')))
        return;
    RefreshPopup();
}

void TfrmdisplayinputBDE::TlBtnInputFieldClick()
{
    SetInputField(TSRMValue((m_edit->InputFieldIndex() + 1) % 5));
}

void TfrmdisplayinputBDE::TlBtnPPFXClick()
{
    SetMatchDirection(TPPFXValue((m_edit->PPFX() + 1) % 3));
}

void TfrmdisplayinputBDE::SetInputField(TSRMValue field)
{
    m_edit->setInputFieldIndex(field);
    SyncPopupSwitches();
    RefreshPopup();
}

void TfrmdisplayinputBDE::SetMatchDirection(TPPFXValue direction)
{
    m_edit->setPPFX(direction);
    SyncPopupSwitches();
    RefreshPopup();
}

void TfrmdisplayinputBDE::keyPressEvent(QKeyEvent *e)
{
    // Esc is handled when it is released; the list must not close on the press.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TfrmdisplayinputBDE::handleKeyUp(QKeyEvent *e)
{
    const int k = e->key();
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    if ((IsEnterKey(k) || (k == Qt::Key_Space && !ctrl)) && isVisible()) {
        ChoosePopupRow();
    } else if (k == Qt::Key_Escape) {
        m_closedOnEmptyList = false;
        CancelPopup();
    } else if (ctrl && k >= Qt::Key_0 && k <= Qt::Key_9) {
        const int n = k - Qt::Key_0;
        if (n < Rows->rowCount()) {
            DbGridEhInputHint->setCurrentIndex(Rows->index(n, 0));
            ChoosePopupRow();
        }
    }
}

bool TfrmdisplayinputBDE::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
        return QWidget::eventFilter(watched, e);
    auto *k = static_cast<QKeyEvent *>(e);
    if (watched == EditInput) {
        if (e->type() == QEvent::KeyPress) {
            switch (k->key()) {
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_Up:
            case Qt::Key_Down: {
                QKeyEvent copy(QEvent::KeyPress, k->key(), k->modifiers());
                QCoreApplication::sendEvent(DbGridEhInputHint, &copy);
                m_recordedRow = DbGridEhInputHint->currentIndex().row();
                return true;
            }
            case Qt::Key_Escape:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                return true;
            default:
                return false;
            }
        }
        if (!k->isAutoRepeat())
            handleKeyUp(k);
        return false;
    }
    if (watched == DbGridEhInputHint && e->type() == QEvent::KeyRelease) {
        if (!k->isAutoRepeat())
            handleKeyUp(k);
        return true;
    }
    return QWidget::eventFilter(watched, e);
}
