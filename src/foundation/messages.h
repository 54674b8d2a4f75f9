#pragma once
// Message boxes and error reporting shared by every screen.
#include <QDialog>
#include <QString>
#include <QTime>

#include <functional>

class DbError;

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class QTimer;
class QSplitter;

inline const QString AppCaption = QStringLiteral("药库管理系统");
// The caption of a question put to the user.
inline const QString AskCaption = QStringLiteral("询问");

// A Yes/No question; Enter answers Yes unless defaultYes is false (a question whose Yes
// would lose something).
bool AskYesNo(const QString &text, const QString &caption, bool defaultYes = true);
void ShowMsg(const QString &text, int kind);
void ShowWarning(const QString &text);
void ShowError(const QString &text);
void ShowInfo(const QString &text);
void ShowErrorDetail(const QString &caption, const QString &msg, const QString &detail = QString(),
                     bool showDetails = false);
// A save or delete that failed: in the screen's own words (its guess for the failures it
// knows) with the server's report beneath, or, when the connection was lost or the outcome
// of the commit is unknown, in those words with the server's text beneath; with no words of
// the screen's own, in the system's words.
void ShowSaveFailure(const QString &ownWords, const DbError &e, const QString &caption = QStringLiteral("错误"));
// Card-reading errors, reported the way Login.INI [ICK] CWXSFS asks.
void ShowErrorByMode(const QString &text, const QString &mode);
void ShowTimedMessage(QWidget *mainForm, const QString &text, const QString &position, int seconds);
// A message box with the caller's caption; kind as in ShowMsg.
void ShowMessageBox(const QString &caption, const QString &text, int kind);
void ShowErrorBox(const QString &caption, const QString &text);

QString TimeToText(const QTime &time);
bool IsNumericText(const QString &text);

// The summary line of a detailed error: the words between the first ":" and the first "*".
QString ErrorSummary(const QString &msg);
// Name of the error file written at the given moment.
QString ErrorFileName(const QDateTime &at);

// The detailed error dialog.
class TfrmMessage : public QDialog
{
    Q_OBJECT
public:
    TfrmMessage(const QString &caption, const QString &summary, const QString &details, bool showDetails,
                QWidget *parent = nullptr);

    void btnDetailsClick();
    void btnOKClick();
    void btnPrintClick();
    void Button1Click();

    QPlainTextEdit *MemoMsg;
    QPlainTextEdit *memoMsgDetails;
    QPlainTextEdit *mnoUser;
    QPushButton *Button1;
    QPushButton *btnPrint;
    QPushButton *btnDetails;
    QPushButton *btnOK;
    QWidget *Panel1;

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    bool m_showDetails;
};

// The self-closing box of card-reading errors.
class TFrmMsgBox : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmMsgBox(QWidget *parent = nullptr);
    void tmr1Timer();
    QPlainTextEdit *mmo1;
    QTimer *tmr1;

protected:
    void showEvent(QShowEvent *e) override;
};

// The notice shown while the program waits for something that holds the database (an
// upgrade): it asks again every PollInterval ms and closes by itself, accepted, once that
// no longer holds; its one button (and closing it) gives up, rejected.
class TfrmWaitNotice : public QDialog
{
    Q_OBJECT
public:
    static constexpr int PollInterval = 1000;
    TfrmWaitNotice(const QString &caption, const QString &text, const QString &button,
                   std::function<bool()> stillWaiting, QWidget *parent = nullptr);

    void tmrPollTimer();

    QLabel *lblText;
    QPushButton *btnExit;
    QTimer *tmrPoll;

private:
    std::function<bool()> m_stillWaiting;
};

inline int MsgBoxCountdown = 0;
inline TFrmMsgBox *CurrentMsgBox = nullptr;
