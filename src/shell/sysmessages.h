#pragma once
// Messages and notices other systems of the hospital publish in the database: the
// list window at login and from the help menu, and the pop-up of unread messages
// behind a tray icon that a timer lights.
#include <QDialog>
#include <QFont>
#include <QList>
#include <QString>
#include <QVariant>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QSystemTrayIcon;
class QTextEdit;
class QTimer;
class QToolButton;

// The list window at login (and after a re-login) when anything is to be shown.
void ShowUnreadMessages(const QString &systemCode);
// The help menu's "消息查询".
void OpenMessageQuery();
// Starts (or restarts) the prompt timer when HT_SFQYXTXXTSGN says so.
void StartMessagePromptTimer();
// The prompt timer's tick: lights the tray icon while unread messages wait.
void CheckUnreadMessages();
QTimer *MessagePromptTimer();

// The font of the list's text from a description "name,12pt,Bold" ("宋体" 11 when empty).
QFont MessageFont(const QString &description);

class TFrmXT_Message : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmXT_Message(QWidget *parent = nullptr);
    QComboBox *ComKS;
    QCheckBox *cdSfgq;
    QCheckBox *ckbQYFBRQ;
    QDateEdit *StartDate;
    QDateEdit *EndDate;
    QComboBox *cbbXXLX;
    QPushButton *btnClose;
    QTextEdit *RichEdit1;
    QString MessageListDescending = QStringLiteral("N");

    void LoadMessageList(const QString &systemCode, bool expired);

private:
    void reload(bool expired);
    void ApplyMessageFont(const QString &description);
};

class TFrmUserMessage : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmUserMessage(QWidget *parent = nullptr);
    ~TFrmUserMessage() override;

    QLabel *lblTitle;
    QLabel *lblSender;
    QTextEdit *reMessage;
    QToolButton *ImgNext;
    QToolButton *ImgNextDisable;
    QToolButton *ImgClose;

    struct Row {
        QVariant xh;
        QString xtdm;
        QString sender;
        QString date;
        QString text;
        QString formatted;
    };
    // qryMsg: the unread messages of the last tick, and the one to show next.
    QList<Row> qryMsg;
    bool qryMsgOpen = false;
    int current = 0;
    int left = 0;

    void ReopenMessages();
    bool TrayActive() const { return m_trayActive; }
    void SetTrayActive(bool on);
    // A double-click on the tray icon.
    void TrayDoubleClick();
    void ReadMsgWriteLog();
    void ReadMessage(const Row &row);
    void WriteMessageLog(const QVariant &xh, const QString &xtdm);
    void CloseClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void animate();
    QSystemTrayIcon *m_tray = nullptr;
    QTimer *m_animation = nullptr;
    bool m_trayActive = false;
    bool m_frame = false;
};

// The pop-up, created at the first tick and kept; nullptr before.
TFrmUserMessage *UserMessageWindow();
void DestroyUserMessageWindow();
