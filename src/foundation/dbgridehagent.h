#pragma once
// The column chooser of a grid: a small dialog "设置选项" with the hidden and the
// shown columns, between which the user moves titles. Only visibility changes.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QDialog;
class QListWidget;
class QPushButton;
class YkGrid;

class TDBgridEhAgent : public QObject
{
    Q_OBJECT
public:
    explicit TDBgridEhAgent(QObject *parent = nullptr);
    ~TDBgridEhAgent() override;

    QPointer<YkGrid> Source;

    // Builds the hidden dialog and records the columns of Source.
    void AgentCreate();
    // Rebuilds from the grid's present columns and shows the dialog modally.
    void AgentShow();
    bool Ready() const { return m_ready; }

    // The dialog and its controls exist between AgentCreate and the end of AgentShow.
    QDialog *Dialog = nullptr;
    QListWidget *LstHidden = nullptr;
    QListWidget *LstShown = nullptr;
    QPushButton *BtnAdd = nullptr;
    QPushButton *BtnAddAll = nullptr;
    QPushButton *BtnRemove = nullptr;
    QPushButton *BtnRemoveAll = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnCancel = nullptr;

    void BtnAddClick();
    void BtnAddAllClick();
    void BtnRemoveClick();
    void BtnRemoveAllClick();
    void BtnOKClick();
    void BtnCancelClick();

private:
    struct Recorded {
        QString caption;
        QString fieldName;
        int width = 0;
    };
    void freeDialog();
    QList<Recorded> m_columns;
    bool m_ready = false;
};
