/*
 * Runs a modal dialog with two lists that decides which columns of a grid are visible. AgentShow
 * builds the dialog, sorts the column titles into the hidden and the shown list, and frees the
 * dialog once it has closed. The move buttons and double clicks only shift titles between the
 * lists; the grid itself is changed in BtnOKClick alone. A title is the only link from a list row
 * to a column, so that method looks it up in m_columns, which AgentCreate recorded in grid order.
 */
#include "foundation/dbgridehagent.h"

#include "foundation/modal.h"
#include "foundation/ykgrid.h"

#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

namespace {

// Moves the selected items (or the current one) to the other list, as ">" and "<" do.
void moveSelected(QListWidget *from, QListWidget *to)
{
    if (from->count() == 0)
        return;
    QList<int> rows;
    for (QListWidgetItem *i : from->selectedItems())
        rows.append(from->row(i));
    // Rows are taken from the highest down, because takeItem moves the later rows up by one. With
    // rows 2 and 4 selected, 4 goes first and 2 still points at the right item. The target
    // receives them in reverse order, which BtnOKClick does not look at.
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty()) {
        const int cur = from->currentRow();
        if (cur >= 0) {
            // takeItem ends the list's ownership and the target makes a new item from the text, so
            // the old item must be deleted here.
            QListWidgetItem *item = from->takeItem(cur);
            to->addItem(item->text());
            delete item;
        }
        if (from->count() > 0)
            from->setCurrentRow(0);
    } else {
        for (qsizetype i = rows.size() - 1; i >= 0; --i) {
            QListWidgetItem *item = from->takeItem(rows.at(i));
            to->addItem(item->text());
            delete item;
        }
        from->clearSelection();
        // Continues just above the first gap: after rows 2 and 4 are gone the current row is 1,
        // and after row 0 it is 0 again.
        if (from->count() > 0)
            from->setCurrentRow(qMax(0, rows.first() - 1));
    }
    if (to->count() > 0) {
        to->clearSelection();
        to->setCurrentRow(0);
    }
}

// Takes from the front each time, so the titles keep their order and follow those already in the
// target.
void moveAll(QListWidget *from, QListWidget *to)
{
    while (from->count() > 0) {
        QListWidgetItem *item = from->takeItem(0);
        to->addItem(item->text());
        delete item;
    }
}

} // namespace

TDBgridEhAgent::TDBgridEhAgent(QObject *parent) : QObject(parent) {}

TDBgridEhAgent::~TDBgridEhAgent()
{
    freeDialog();
}

// The dialog has no parent, so the agent owns it. Deleting it also deletes the lists and buttons,
// which are its children, hence their pointers are cleared as well. Repeated calls do no harm, as
// deleting null has no effect.
void TDBgridEhAgent::freeDialog()
{
    delete Dialog;
    Dialog = nullptr;
    LstHidden = LstShown = nullptr;
    BtnAdd = BtnAddAll = BtnRemove = BtnRemoveAll = BtnOK = BtnCancel = nullptr;
}

void TDBgridEhAgent::AgentCreate()
{
    freeDialog();
    Dialog = new QDialog;
    Dialog->setObjectName(QStringLiteral("DBgridEhAgentDialog"));
    Dialog->setWindowTitle(QStringLiteral("设置选项"));
    Dialog->setFixedSize(420, 320);
    Dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    const QFont listFont(QStringLiteral("宋体"), 12), labelFont(QStringLiteral("宋体"), 11);

    auto *l1 = new QLabel(QStringLiteral("待选字段："), Dialog);
    l1->setFont(labelFont);
    l1->move(24, 14);
    LstHidden = new QListWidget(Dialog);
    LstHidden->setObjectName(QStringLiteral("LstHidden"));
    LstHidden->setGeometry(24, 32, 130, 185);
    auto *l2 = new QLabel(QStringLiteral("选中字段："), Dialog);
    l2->setFont(labelFont);
    l2->move(256, 14);
    LstShown = new QListWidget(Dialog);
    LstShown->setObjectName(QStringLiteral("LstShown"));
    LstShown->setGeometry(256, 32, 130, 185);
    for (QListWidget *l : {LstHidden, LstShown}) {
        l->setFont(listFont);
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }

    auto button = [this](const QString &text, const char *name, int x, int y, int w, int h) {
        auto *b = new QPushButton(text, Dialog);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(x, y, w, h);
        // Otherwise Enter pressed in a list would click one of the dialog's buttons.
        b->setAutoDefault(false);
        return b;
    };
    // The moving buttons stand between the two lists, each as wide as its caption needs in
    // the font of this screen (a fixed width cut ">>(2)" short).
    auto moveButton = [&](const QString &text, const char *name, int y) {
        QPushButton *b = button(text, name, 0, y, 33, 25);
        const QSize size = b->sizeHint().expandedTo({33, 25});
        // Both lists must already have their geometry. Here the left one ends at 153 and the right
        // one starts at 256, so the middle is 204 and a button 33 wide starts at 188.
        const int middle = (LstHidden->geometry().right() + LstShown->geometry().left()) / 2;
        b->setGeometry(middle - size.width() / 2, y, size.width(), size.height());
        return b;
    };
    BtnAdd = moveButton(QStringLiteral(">(&1)"), "BtnAdd", 40);
    BtnAddAll = moveButton(QStringLiteral(">>(&2)"), "BtnAddAll", 88);
    BtnRemove = moveButton(QStringLiteral("<(&3)"), "BtnRemove", 136);
    BtnRemoveAll = moveButton(QStringLiteral("<<(&4)"), "BtnRemoveAll", 184);
    BtnOK = button(QStringLiteral("确定(&Q)"), "BtnOK", 170, 240, 80, 27);
    BtnCancel = button(QStringLiteral("取消(&C)"), "BtnCancel", 300, 240, 80, 27);
    connect(BtnAdd, &QPushButton::clicked, this, &TDBgridEhAgent::BtnAddClick);
    connect(BtnAddAll, &QPushButton::clicked, this, &TDBgridEhAgent::BtnAddAllClick);
    connect(BtnRemove, &QPushButton::clicked, this, &TDBgridEhAgent::BtnRemoveClick);
    connect(BtnRemoveAll, &QPushButton::clicked, this, &TDBgridEhAgent::BtnRemoveAllClick);
    connect(BtnOK, &QPushButton::clicked, this, &TDBgridEhAgent::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TDBgridEhAgent::BtnCancelClick);
    connect(LstHidden, &QListWidget::itemDoubleClicked, this, &TDBgridEhAgent::BtnAddClick);
    connect(LstShown, &QListWidget::itemDoubleClicked, this, &TDBgridEhAgent::BtnRemoveClick);

    // Entry i describes grid column i; BtnOKClick passes the index of a match straight to
    // setColumnVisible.
    m_columns.clear();
    if (Source)
        for (int i = 0; i < Source->columnCount(); ++i)
            m_columns.append({Source->column(i).Title, Source->column(i).FieldName, Source->columnWidthPx(i)});
    m_ready = true;
}

void TDBgridEhAgent::AgentShow()
{
    if (m_ready)
        freeDialog();
    AgentCreate();
    // Without a grid or columns nothing is shown; the dialog just built stays, and Ready() stays
    // true, until the next call or the destructor.
    if (!Source || Source->columnCount() == 0)
        return;
    LstHidden->clear();
    LstShown->clear();
    for (int i = 0; i < Source->columnCount(); ++i)
        (Source->isColumnVisible(i) ? LstShown : LstHidden)->addItem(Source->column(i).Title);
    if (LstHidden->count() > 0)
        LstHidden->setCurrentRow(0);
    // The button handlers run during this call and use the dialog, the lists and m_columns, so the
    // dialog may be freed only afterwards.
    ShowModal(Dialog);
    freeDialog();
    m_ready = false;
}

void TDBgridEhAgent::BtnAddClick()
{
    moveSelected(LstHidden, LstShown);
}

void TDBgridEhAgent::BtnAddAllClick()
{
    moveAll(LstHidden, LstShown);
}

void TDBgridEhAgent::BtnRemoveClick()
{
    moveSelected(LstShown, LstHidden);
}

void TDBgridEhAgent::BtnRemoveAllClick()
{
    moveAll(LstShown, LstHidden);
}

void TDBgridEhAgent::BtnOKClick()
{
    // An empty shown list leaves the grid as it was, so the user cannot hide every column. Source
    // turns null by itself if the grid is destroyed meanwhile.
    if (Source && LstShown->count() > 0) {
        // Everything is hidden first, so the second loop only has to switch on the columns listed
        // as shown.
        for (int i = 0; i < Source->columnCount(); ++i)
            Source->setColumnVisible(i, false);
        for (int r = 0; r < LstShown->count(); ++r) {
            const QString caption = LstShown->item(r)->text();
            // Two columns of one caption: the first of them is the one shown.
            for (int i = 0; i < m_columns.size(); ++i)
                if (m_columns.at(i).caption == caption) {
                    Source->setColumnVisible(i, true);
                    break;
                }
        }
        Source->columnsChanged();
    }
    Dialog->accept();
}

void TDBgridEhAgent::BtnCancelClick()
{
    Dialog->reject();
}
