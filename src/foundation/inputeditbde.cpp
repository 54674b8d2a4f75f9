/*
 * A line edit that turns a typed code into a chosen database record, with helpers that lay it over
 * a grid cell. Key-down filters the characters and may resolve the text on Enter through an exact
 * look-up; key release decides whether the pop-up list opens with the typed text. The two share
 * LastLookupChar, ExactLookupFound and LookupSuppressed, so a release depends on what its press
 * recorded. While the list is pending or visible, keys are passed to it. With m_actAsEdit set, the
 * look-up logic is skipped and keys act as in a plain line edit.
 */
#include "foundation/inputeditbde.h"

#include "foundation/db.h"
#include "foundation/frmdisplayinputbde.h"
#include "foundation/params.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QSqlQueryModel>
#include <QSqlRecord>

namespace {

bool isDigitOrLetterKey(int k)
{
    return (k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z);
}

// The keys whose key-down the screen gets to see; every other key-down stops here.
bool keyGoesOn(const QKeyEvent *e)
{
    const int k = e->key();
    if (isDigitOrLetterKey(k) || (k >= Qt::Key_F1 && k <= Qt::Key_F12))
        return true;
    switch (k) {
    case Qt::Key_Left:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Down:
        return true;
    case Qt::Key_Asterisk:
    case Qt::Key_Plus:
    case Qt::Key_Minus:
    case Qt::Key_Period:
    case Qt::Key_Comma:
    case Qt::Key_Slash:
        // On the main keyboard these keys stop here; their keypad twins go on.
        return e->modifiers() & Qt::KeypadModifier;
    default:
        // Up, Right, Escape and Backspace, among others, end here; keyPressEvent then accepts the
        // event, so the parent does not see it.
        return false;
    }
}

bool isLatinLetterOrDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// Characters the edit takes in: codes and initials are Latin letters and digits;
// "%" and "." occur in codes, Space opens the list.
bool admittedChar(QChar c)
{
    return isLatinLetterOrDigit(c) || c == QLatin1Char(' ') || c == QLatin1Char('%') || c == QLatin1Char('.');
}

// Space is missing compared with admittedChar because keyReleaseEvent tests for it by its key.
bool opensPopup(QChar c)
{
    return isLatinLetterOrDigit(c) || c == QLatin1Char('%') || c == QLatin1Char('.');
}

// The modifiers held, not counting the modifier key whose own release this is.
Qt::KeyboardModifiers heldModifiers(const QKeyEvent *e)
{
    Qt::KeyboardModifiers m = e->modifiers();
    switch (e->key()) {
    case Qt::Key_Shift:
        m &= ~Qt::ShiftModifier;
        break;
    case Qt::Key_Control:
        m &= ~Qt::ControlModifier;
        break;
    case Qt::Key_Alt:
        m &= ~Qt::AltModifier;
        break;
    default:
        break;
    }
    // Releasing Shift while Ctrl is down gives Ctrl alone. The keypad flag is masked out, so a
    // keypad digit does not count as a key with a modifier held.
    return m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

} // namespace

TInputEditBDE::TInputEditBDE(QWidget *parent) : QLineEdit(parent)
{
    QFont f;
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei")});
    f.setPixelSize(14);
    setFont(f);
    LookupOwnerForm = nullptr;
    m_popup = new TfrmdisplayinputBDE(this);
}

TInputEditBDE::~TInputEditBDE()
{
    delete m_popup;
}

// An empty name is ignored, so a name once set stays until another replaces it. The pop-up gets
// the same name, to search the same database as the exact look-up.
void TInputEditBDE::setDataBaseName(const QString &name)
{
    if (name.isEmpty())
        return;
    m_dataBaseName = name;
    m_popup->SetPopupDatabase(name);
}

QString TInputEditBDE::connectionName() const
{
    return m_dataBaseName.isEmpty() ? TfrmDB::HisName : m_dataBaseName;
}

// The value is held twice, in the edit's settings and in the pop-up; setting it here keeps both
// equal.
void TInputEditBDE::setOrderField(const QString &v)
{
    m_settings.OrderField = v;
    m_popup->OrderField = v;
}

void TInputEditBDE::setOrderField1(const QString &v)
{
    m_settings.OrderField1 = v;
    m_popup->OrderField1 = v;
}

// Builds the statement and keeps its text in LookupSqlText, but does not run it.
QString TInputEditBDE::BuildLookupSql(const QString &text)
{
    LookupSqlText = BuildLookupStatement(m_queryOption, m_settings, text, LookupKind::Exact).sql;
    return LookupSqlText;
}

// Accepts a result only when exactly one row comes back. If "A01" finds the single row (17,
// Aspirin), the edit shows 17 and SelectedValues holds both texts. No row empties SelectedValues,
// several rows leave it as it was, and both return false.
bool TInputEditBDE::LookupExact(const QString &text)
{
    if (!m_enterBh)
        return false;
    try {
        const LookupStatement st = BuildLookupStatement(m_queryOption, m_settings, text, LookupKind::Exact);
        LookupSqlText = st.sql;
        const LookupRows r = RunLookupStatement(connectionName(), st);
        if (r.rows.isEmpty()) {
            SelectedValues.clear();
            return false;
        }
        if (r.rows.size() > 1)
            return false;
        SelectedValues.clear();
        for (const QVariant &v : r.rows.first())
            SelectedValues << LookupValueText(v).trimmed();
        setText(LookupValueText(r.rows.first().value(0)));
        // Keeps Enter or leaving the edit from looking up the value just found, until a key
        // release lifts it.
        LookupSuppressed = true;
        return true;
    } catch (...) {
        // An exact look-up that fails counts as not found; the list is still there.
        return false;
    }
}

bool TInputEditBDE::passedToOpenList(QKeyEvent *e)
{
    if (m_actAsEdit || !m_popup)
        return false;
    // The list has been requested but is not open yet; keys typed meanwhile go to HoldKey and not
    // into the edit, which openPopup has just emptied.
    if (m_popup->OpenPending) {
        m_popup->HoldKey(*e);
        e->accept();
        return true;
    }
    if (!m_popup->isVisible())
        return false;
    // sendEvent delivers at once; accepting the event afterwards keeps it from travelling on to
    // the parent.
    QCoreApplication::sendEvent(m_popup->EditInput, e);
    e->accept();
    return true;
}

void TInputEditBDE::keyPressEvent(QKeyEvent *e)
{
    if (passedToOpenList(e))
        return;
    if (m_actAsEdit) {
        Q_EMIT KeyDown(e->key(), e->modifiers());
        QLineEdit::keyPressEvent(e);
        return;
    }
    // Reset at each press, so that the release of Enter sees the outcome of its own look-up.
    ExactLookupFound = false;
    const int k = e->key();
    // One key empties the edit: a look-up edit holds a chosen value, not text to mend.
    if (k == Qt::Key_Delete || k == Qt::Key_Backspace) {
        SelectedValues.clear();
        clear();
    }
    bool goesOn = keyGoesOn(e);
    // Enter on a typed code goes on to the screen only if the look-up found its one row. Otherwise
    // it stops here, and its release opens the list.
    if (goesOn && IsEnterKey(k) && m_enterBh && !text().trimmed().isEmpty() && !LookupSuppressed) {
        ExactLookupFound = LookupExact(text().trimmed());
        goesOn = ExactLookupFound;
    }
    // Emitted after the look-up, so a receiver already finds SelectedValues filled.
    if (goesOn)
        Q_EMIT KeyDown(k, e->modifiers());

    const QString t = e->text();
    // A single character is remembered for the release even when it is not taken in: Return brings
    // a control character, which is recorded but never reaches QLineEdit.
    if (t.size() == 1 && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        LastLookupChar = t.at(0);
        if (admittedChar(t.at(0)))
            QLineEdit::keyPressEvent(e);
    } else if (!t.isEmpty()) {
        LastLookupChar = t.at(0);
    } else if (goesOn && k == Qt::Key_Left) {
        // Of the keys that bring no text, only Left reaches the line edit.
        QLineEdit::keyPressEvent(e);
    }
    // A key let through travels on to the screen as well; a stopped one ends here.
    if (goesOn)
        e->ignore();
    else
        e->accept();
}

void TInputEditBDE::keyReleaseEvent(QKeyEvent *e)
{
    if (passedToOpenList(e))
        return;
    // Releases generated by auto-repeat do not end a key stroke and must not open the list.
    if (m_actAsEdit || e->isAutoRepeat()) {
        QLineEdit::keyReleaseEvent(e);
        return;
    }
    LookupSuppressed = false;
    // LastLookupChar survives this return. In an edit without m_enterBh, Shift+A with A released
    // first opens nothing yet; the release of Shift then finds the remembered "A" and opens the
    // list.
    if (heldModifiers(e)) {
        e->accept();
        return;
    }
    const int k = e->key();
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    const bool keypadDecimal = keypad && (k == Qt::Key_Period || k == Qt::Key_Comma);
    // An edit that resolves codes on Enter lets the user type the whole code first.
    if (m_enterBh && (isDigitOrLetterKey(k) || keypadDecimal)) {
        e->accept();
        return;
    }
    const bool open = (!LastLookupChar.isNull() && opensPopup(LastLookupChar)) || isDigitOrLetterKey(k) ||
                      k == Qt::Key_Space || (IsEnterKey(k) && !ExactLookupFound && m_enterBh);
    if (open)
        openPopup();
    // Forgotten after use, or a later key without text would open the list for an old character.
    LastLookupChar = QChar();
    QLineEdit::keyReleaseEvent(e);
}

void TInputEditBDE::openPopup()
{
    const QString typed = text().trimmed();
    if (typed.isEmpty())
        SelectedValues.clear();
    m_popup->SetInputText(typed);
    clear();
    update();
    m_popup->Tag = 1;
    m_popup->OpenPending = true;
    // Posted, so the current key release is finished before the list opens; OpenPending covers the
    // time between.
    QCoreApplication::postEvent(m_popup, new QEvent(TfrmdisplayinputBDE::LookupPopupMessage));
    // The focus moving to the list must not start an exact look-up on the emptied edit.
    LookupSuppressed = true;
}

void TInputEditBDE::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    // The pop-up taking the keyboard, or another window, is not leaving the edit.
    if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason)
        return;
    if (m_popup && m_popup->isVisible())
        return;
    // A code left by Tab or a mouse click is resolved before Exit is emitted, so receivers see the
    // result.
    if (!m_actAsEdit && !LookupSuppressed)
        LookupExact(text().trimmed());
    Q_EMIT Exit();
}

void TInputEditBDE::inputMethodEvent(QInputMethodEvent *e)
{
    // Composed text (Chinese characters) is not a code: only plain keys are taken.
    if (m_actAsEdit) {
        QLineEdit::inputMethodEvent(e);
        return;
    }
    e->accept();
}

// Lays the edit over the grid's current cell; the grid's own position is added, so both must have
// the same parent. With the grid at (10, 40), its viewport at (30, 25) and the cell at (100, 50),
// the edit lands at (140, 115); a cell 80 wide makes it 83 wide.
void PlaceLookupEdit(TInputEditBDE *edit, QAbstractItemView *grid, const QString &text)
{
    const QRect cell = grid->visualRect(grid->currentIndex());
    const QPoint topLeft = grid->viewport()->mapTo(grid, cell.topLeft());
    edit->setGeometry(grid->x() + topLeft.x(), grid->y() + topLeft.y(), cell.width() + 3, edit->height());
    edit->setVisible(true);
    edit->raise();
    edit->setText(text);
    edit->setFocus();
}

bool IsEnterKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Null, empty and blanks alone all count, including the single space StartDrugLookup writes.
bool IsBlankValue(const QVariant &v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

// Copied at every start of a look-up, so changed user settings take effect the next time.
void ApplyUserLookupOptions(TInputEditBDE *edit)
{
    edit->QueryOption().RecordNumber = UserHintRows;
    edit->setPPFX(UserMatchMode);
    edit->setInputFieldIndex(UserInputField);
}

void StartLookup(TInputEditBDE *edit, QAbstractItemView *grid, const QString &text)
{
    ApplyUserLookupOptions(edit);
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xE1)); // the tooltip yellow of hints
    edit->setPalette(pal);
    PlaceLookupEdit(edit, grid, text);
}

void StartDrugLookup(TInputEditBDE *edit, QAbstractItemView *grid, const QString &text)
{
    // The line shows a blank name while its drug is being looked up.
    QAbstractItemModel *model = grid->model();
    QModelIndex current = grid->currentIndex();
    // The grid may show the query through sorting or filtering proxies, so the row is mapped back
    // one proxy at a time: row 0 on screen may be row 7 of the query.
    while (auto *proxy = qobject_cast<QAbstractProxyModel *>(model)) {
        current = proxy->mapToSource(current);
        model = proxy->sourceModel();
    }
    if (auto *sql = qobject_cast<QSqlQueryModel *>(model); sql && current.isValid()) {
        const int col = sql->record().indexOf(QStringLiteral("YPMC00"));
        // indexOf gives -1 for a query without this column; the look-up then starts without
        // blanking anything.
        if (col >= 0)
            sql->setData(sql->index(current.row(), col), QStringLiteral(" "));
    }
    StartLookup(edit, grid, text);
}
