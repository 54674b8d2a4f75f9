/*
 * Turns the program's questions, warnings, errors and timed notices into boxes by way of one
 * replaceable IPrompter. The Show and Ask functions settle caption, kind and wording, then call
 * Prompter(), which gives the installed prompter or, with none set, the widget one built here over
 * HostWindow(). Two initialisers hook calculated-field failures and the upgrade wait into the same
 * path. The timed box does not block its caller: its pointer and countdown are shared globals read
 * on every tick, so both are set before its timer starts.
 */
#include "foundation/messages.h"

#include "foundation/decimaltext.h"
#include "foundation/modal.h"
#include "foundation/screenhost.h"

#include "foundation/clock.h"
#include "foundation/db.h"
#include "foundation/logini.h"
#include "foundation/printdevice.h"
#include "foundation/prompter.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/transaction.h"
#include "foundation/userlogs.h"
#include "foundation/ykquery.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// A calculated field that fails is told through the same boxes as everything else.
const bool calcFailuresShown = [] {
    // Static initialisation only stores the callback; ShowError runs later, when a field fails, so
    // no widget is made before QApplication exists.
    YkQuery::CalcFailureReporter() = [](const QString &text) { ShowError(text); };
    return true;
}();

// A connection opened while an upgrade holds the database tells the user so and waits,
// rather than leave the window frozen behind the upgrade's locks; 退出 gives up.
const bool upgradeNoticeShown = [] {
    // With the widget prompter the result is true once the upgrade has ended and false when the
    // user gave up, by the button or by closing the notice.
    UpgradeWait() = [](const std::function<bool()> &running) {
        return Prompter().waitWhile(AppCaption, UpgradeRunningText, QStringLiteral("退出"), running);
    };
    return true;
}();

// Qt's own translation names the standard buttons in Chinese; where it is not installed the box
// says them itself rather than showing Yes/No/OK.
void nameButtonsInChinese(QMessageBox &box)
{
    static const struct {
        QMessageBox::StandardButton button;
        const char *text;
    } names[] = {
        {QMessageBox::Yes, "是"}, {QMessageBox::No, "否"}, {QMessageBox::Ok, "确定"}, {QMessageBox::Cancel, "取消"}};
    for (const auto &n : names) {
        // Null for a button this box was not built with, so one table serves both the OK boxes and
        // the Yes/No boxes.
        QAbstractButton *b = box.button(n.button);
        if (!b)
            continue;
        const QString text = b->text();
        // A caption made only of ASCII counts as untranslated: "&Yes" becomes 是, while a
        // translated "是(&Y)" holds a character above 127 and keeps its text and shortcut.
        const bool untranslated = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; });
        if (untranslated)
            b->setText(QString::fromUtf8(n.text));
    }
}

// A box as wide as its caption: a short text ("保存成功!") under a long caption gave a box
// whose title bar cut the caption off. Room is left for the title bar's buttons.
void fitCaption(QMessageBox &box)
{
    const int caption = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(box.windowTitle());
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    // An empty spacer in a new last row, spanning the columns that exist, forces the minimum width
    // without moving the icon, text or buttons. A caption 200 pixels wide makes the row at least
    // 340.
    grid->addItem(new QSpacerItem(caption + 140, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

class WidgetPrompter : public IPrompter
{
public:
    void message(const QString &caption, const QString &text, int kind) override
    {
        // A kind other than 0, 1 or 2 is still shown, just without an icon.
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        if (kind == 0)
            icon = QMessageBox::Warning;
        else if (kind == 1)
            icon = QMessageBox::Critical;
        else if (kind == 2)
            icon = QMessageBox::Information;
        QMessageBox box(icon, caption, text, QMessageBox::Ok, HostWindow());
        nameButtonsInChinese(box);
        fitCaption(box);
        ShowModal(&box);
    }
    bool askYesNo(const QString &caption, const QString &text, bool defaultYes) override
    {
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, HostWindow());
        box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
        nameButtonsInChinese(box);
        fitCaption(box);
        // Any result but Yes counts as No, so dismissing the box never confirms the question.
        return ShowModal(&box) == QMessageBox::Yes;
    }
    void errorDetail(const QString &caption, const QString &summary, const QString &details, bool showDetails) override
    {
        TfrmMessage dlg(caption, summary, details, showDetails, HostWindow());
        dlg.exec();
    }
    bool waitWhile(const QString &caption, const QString &text, const QString &button,
                   const std::function<bool()> &stillWaiting) override
    {
        // The notice borrows stillWaiting for the length of this call; Accepted means the wait
        // ended by itself, Rejected that the user gave up.
        TfrmWaitNotice notice(caption, text, button, stillWaiting, HostWindow());
        return ShowModal(&notice) == QDialog::Accepted;
    }
    void timedMessage(const QString &text, const QString &position, int seconds) override
    {
        // On the heap because the box is shown modelessly and outlives this call; WA_DeleteOnClose
        // frees it when the countdown closes it.
        auto *box = new TFrmMsgBox(HostWindow());
        box->setAttribute(Qt::WA_DeleteOnClose);
        CurrentMsgBox = box;
        if (HostWindow()) {
            const QRect m = HostWindow()->frameGeometry();
            // Position "1" puts the box in the lower right corner of the host window, any other
            // value in its centre. A host 1000 wide at left 0 with the box at 604 gives x = 500 -
            // 302 = 198.
            if (position == QLatin1String("1"))
                box->move(m.left() + m.width() - box->width(), m.top() + m.height() - box->height());
            else
                box->move(m.left() + qRound(m.width() / 2.0) - qRound(box->width() / 2.0),
                          m.top() + qRound(m.height() / 2.0) - qRound(box->height() / 2.0));
        }
        box->mmo1->setPlainText(text);
        box->tmr1->stop();
        box->show();
        box->activateWindow();
        // Set before the timer starts, because the first tick already shows and lowers this
        // number.
        MsgBoxCountdown = seconds;
        box->tmr1->start();
    }
};

// Holds no widgets of its own, so it can be built before QApplication; each box is created when
// its method is called.
WidgetPrompter g_widgetPrompter;
IPrompter *g_prompter = nullptr;

} // namespace

IPrompter &Prompter()
{
    // Looked up on each call, so a prompter set later takes effect for the very next message.
    return g_prompter ? *g_prompter : g_widgetPrompter;
}
void SetPrompter(IPrompter *p)
{
    // The pointer is kept but not owned: the caller keeps the object alive while it is set, and
    // passes null to go back to the widget boxes.
    g_prompter = p;
}

bool AskYesNo(const QString &text, const QString &caption, bool defaultYes)
{
    return Prompter().askYesNo(caption, text, defaultYes);
}
void ShowMsg(const QString &text, int kind)
{
    Prompter().message(AppCaption, text, kind);
}
void ShowWarning(const QString &text)
{
    ShowMsg(text, 0);
}
void ShowError(const QString &text)
{
    ShowMsg(text, 1);
}
void ShowInfo(const QString &text)
{
    ShowMsg(text, 2);
}
void ShowMessageBox(const QString &caption, const QString &text, int kind)
{
    Prompter().message(caption, text, kind);
}
void ShowErrorBox(const QString &caption, const QString &text)
{
    ShowMessageBox(caption, text, 1);
}

QString ErrorSummary(const QString &msg)
{
    const qsizetype star = msg.indexOf(QLatin1Char('*'));
    // Without a star there is nothing to cut, and the message is its own summary.
    if (star < 0)
        return msg;
    const qsizetype colon = msg.indexOf(QLatin1Char(':'));
    // 1-based positions as the dialog counts them; a colon after the star gives nothing.
    const qsizetype pColon = colon + 1, pStar = star + 1;
    // For "ab:cde*f" pColon is 3 and pStar 7, so 3 characters from index 3 give "cde". With no
    // colon pColon is 0, and everything before the star is taken.
    const qsizetype count = pStar - pColon - 1;
    if (count <= 0)
        return QString();
    return msg.mid(pColon, count);
}

void ShowSaveFailure(const QString &ownWords, const DbError &e, const QString &caption)
{
    // The screen's words guess at a cause in the data, which would mislead when the connection
    // failed, so the error's own message takes their place.
    if (ownWords.isEmpty() || IsConnectionLoss(e))
        ShowErrorDetail(caption, e.message(), e.detail());
    else
        ShowErrorDetail(caption, ownWords, e.report());
}

void ShowErrorDetail(const QString &caption, const QString &msg, const QString &detail, bool showDetails)
{
    // The details carry the whole message, so whatever ErrorSummary cuts from the heading can
    // still be read, printed and saved.
    const QString details = msg + QStringLiteral("\r\n") + detail;
    Prompter().errorDetail(caption.isEmpty() ? AppCaption : caption, ErrorSummary(msg), details, showDetails);
}

QString ErrorFileName(const QDateTime &at)
{
    // The name is precise to the second; two errors within the same second share one file name.
    return QStringLiteral("error_") + at.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".txt");
}

void ShowErrorByMode(const QString &text, const QString &mode)
{
    // The modes are exclusive: "0" a warning box, "1" a text file, "2" the timed box. Any other
    // mode reports nothing.
    if (mode == QLatin1String("0")) {
        ShowMsg(text, 0);
    } else if (mode == QLatin1String("1")) {
        // Goes to the process's current directory, and Truncate replaces a file of the same name.
        // Failing to open or write throws, so callers must expect std::runtime_error.
        QFile f(QDir::current().filePath(ErrorFileName(WorkstationNow())));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            f.write((text + QStringLiteral("\r\n")).toLocal8Bit()) < 0)
            throw std::runtime_error(("cannot write " + f.fileName()).toStdString());
    } else if (mode == QLatin1String("2")) {
        bool ok = false;
        // The seconds come from a text setting; one that is not a whole number throws instead of
        // falling back to a default.
        const int secs = LoginIniCWXSSJ.trimmed().toInt(&ok);
        if (!ok)
            throw std::runtime_error(NotAnIntegerMessage(LoginIniCWXSSJ).toStdString());
        ShowTimedMessage(HostWindow(), text, QStringLiteral("0"), secs);
    }
}

void ShowTimedMessage(QWidget *, const QString &text, const QString &position, int seconds)
{
    if (text.isEmpty())
        return;
    // At least one second, so zero or a negative setting still leaves a countdown that reaches 0;
    // a negative start would count away from it.
    Prompter().timedMessage(text, position, seconds < 1 ? 1 : seconds);
}

QString TimeToText(const QTime &t)
{
    // Parts are not padded: five minutes and three seconds past nine gives 9, 5 and 3, not 09, 05
    // and 03. Do not use it where texts must sort or have a fixed width.
    return QString::number(t.hour()) + TimeSeparator + QString::number(t.minute()) + TimeSeparator +
           QString::number(t.second());
}

bool IsNumericText(const QString &text)
{
    // Checks the characters, not the form: an empty text and "1-2.3" both pass, so the caller
    // still has to convert the text. The test below 128 keeps out full-width digits, which
    // isDigit() accepts.
    for (QChar c : text)
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.') && c != QLatin1Char('-'))
            return false;
    return true;
}

// ---------------------------------------------------------------------------

TfrmMessage::TfrmMessage(const QString &caption, const QString &summary, const QString &details, bool showDetails,
                         QWidget *parent)
    : QDialog(parent), m_showDetails(showDetails)
{
    setObjectName(QStringLiteral("frmMessage"));
    setWindowTitle(caption);
    setFont(QFont(QStringLiteral("宋体"), 9));
    MemoMsg = new QPlainTextEdit(summary, this);
    MemoMsg->setObjectName(QStringLiteral("MemoMsg"));
    MemoMsg->setReadOnly(true);
    MemoMsg->setFrameShape(QFrame::NoFrame);
    Button1 = new QPushButton(QStringLiteral("保存(&S)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    btnPrint = new QPushButton(QStringLiteral("打印(&P)"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnDetails = new QPushButton(QStringLiteral("详细情况>>>"), this);
    btnDetails->setObjectName(QStringLiteral("btnDetails"));
    btnOK = new QPushButton(QStringLiteral("确定(&Q)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Makes Enter press 确定 while no other button has the focus.
    btnOK->setDefault(true);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    memoMsgDetails = new QPlainTextEdit(details, Panel1);
    memoMsgDetails->setObjectName(QStringLiteral("memoMsgDetails"));
    memoMsgDetails->setReadOnly(true);
    mnoUser = new QPlainTextEdit(Panel1);
    mnoUser->setObjectName(QStringLiteral("mnoUser"));
    mnoUser->setStyleSheet(QStringLiteral("color: maroon;"));
    auto *split = new QSplitter(Qt::Vertical, Panel1);
    split->setObjectName(QStringLiteral("Splitter1"));
    split->addWidget(memoMsgDetails);
    split->addWidget(mnoUser);
    split->setSizes({100, 100});
    auto *pl = new QVBoxLayout(Panel1);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(split);
    // Hidden at first, with the dialog opened at the short height; btnDetailsClick switches both
    // together.
    Panel1->setVisible(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnDetails);
    buttons->addWidget(btnOK);
    auto *top = new QVBoxLayout(this);
    top->addWidget(MemoMsg);
    top->addLayout(buttons);
    top->addWidget(Panel1, 1);

    connect(btnDetails, &QPushButton::clicked, this, [this] { btnDetailsClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    resize(336, 143);
    // Comes last because the toggle uses the button, the panel and the suggestion box, and
    // replaces the size just set.
    if (m_showDetails)
        btnDetailsClick();
}

void TfrmMessage::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Without this the focus would start in the first text box, where Enter and Space do not press
    // 确定.
    btnOK->setFocus();
}

void TfrmMessage::keyPressEvent(QKeyEvent *e)
{
    // QDialog would reject on Escape; going through btnOKClick makes it end accepted, as the
    // button does.
    if (e->key() == Qt::Key_Escape) {
        btnOKClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TfrmMessage::btnDetailsClick()
{
    // The button's caption is the only record of whether the panel is open, so these literals must
    // match the one set in the constructor.
    if (btnDetails->text() == QStringLiteral("详细情况>>>")) {
        btnDetails->setText(QStringLiteral("<<<详细情况"));
        // The prompt is filled in only where nothing was typed, so closing and reopening the panel
        // keeps the user's suggestion.
        if (mnoUser->toPlainText().trimmed().isEmpty())
            mnoUser->setPlainText(QStringLiteral("建议："));
        Panel1->setVisible(true);
        resize(width(), 286);
    } else {
        btnDetails->setText(QStringLiteral("详细情况>>>"));
        Panel1->setVisible(false);
        resize(width(), 143);
    }
}

void TfrmMessage::btnOKClick()
{
    accept();
}

void TfrmMessage::btnPrintClick()
{
    // Runs from a button's signal, and exceptions must not pass through Qt's event loop, so they
    // end here as a box.
    try {
        auto dev = OpenPrintDevice(windowTitle());
        if (!dev) {
            ShowErrorDetail(QStringLiteral("打印设置"), QStringLiteral("获取打印设备时出错!"));
            return;
        }
        // Set before the painter begins, since that is when the first page starts.
        dev->setPageSize(QPageSize(QSizeF(15.0, 15.0), QPageSize::Millimeter));
        // Declared after the device, so on an early return the painter is destroyed first and
        // never outlives what it draws on.
        QPainter p;
        if (!p.begin(dev.get())) {
            ShowError(QStringLiteral("打印时出错！"));
            return;
        }
        QFont f(QStringLiteral("宋体"), 11);
        f.setBold(true);
        p.setFont(f);
        const QStringList lines = memoMsgDetails->toPlainText().split(QLatin1Char('\n'));
        // Positions are in device units: the third line, i = 2, has its baseline at y = 100 + 300
        // = 400. Long lines are not wrapped.
        for (int i = 0; i < lines.size(); ++i)
            p.drawText(50, 100 + 150 * i, lines[i].trimmed());
        p.end();
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("打印时出错！") + QString::fromUtf8(e.what()));
    }
}

void TfrmMessage::Button1Click()
{
    const QString suggestion = mnoUser->toPlainText();
    const QString details = memoMsgDetails->toPlainText();
    // Once the details have been opened the suggestion holds at least 建议：, so it goes in front of
    // the details even if the user typed nothing.
    const QString msg = suggestion.trimmed().isEmpty() ? details : suggestion + QStringLiteral("\n\r") + details;
    try {
        // The commit is reached only if the report was logged; an exception from either step is
        // shown to the user and the dialog stays open.
        DbTransaction tx;
        LogErrorReport(SessionEmployeeId, SessionEmployeeName, ComputerName, SystemCode, msg);
        tx.commit();
    } catch (const std::exception &e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

// ---------------------------------------------------------------------------

TFrmMsgBox::TFrmMsgBox(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmMsgBox"));
    setWindowTitle(QStringLiteral("友情提示"));
    resize(604, 220);
    mmo1 = new QPlainTextEdit(this);
    mmo1->setObjectName(QStringLiteral("mmo1"));
    mmo1->setReadOnly(true);
    QFont f(QStringLiteral("幼圆"));
    f.setPixelSize(29);
    mmo1->setFont(f);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(mmo1);
    tmr1 = new QTimer(this);
    // One tick a second, but not started here: timedMessage starts it once the countdown is set.
    tmr1->setInterval(1000);
    connect(tmr1, &QTimer::timeout, this, [this] { tmr1Timer(); });
}

void TFrmMsgBox::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    setWindowTitle(QStringLiteral("友情提示 "));
}

void TFrmMsgBox::tmr1Timer()
{
    // Shows the number before lowering it: a countdown of 2 gives 2, 1 and 0 on three ticks, and
    // the box closes on the third.
    if (CurrentMsgBox)
        CurrentMsgBox->setWindowTitle(QStringLiteral("友情提示 ") + QString::number(MsgBoxCountdown) +
                                      QStringLiteral(" 秒"));
    if (MsgBoxCountdown != 0) {
        --MsgBoxCountdown;
    } else {
        tmr1->stop();
        // A newer box may have taken over the global pointer; it is cleared only when it still
        // names this one.
        if (CurrentMsgBox == this)
            CurrentMsgBox = nullptr;
        close();
    }
}

TfrmWaitNotice::TfrmWaitNotice(const QString &caption, const QString &text, const QString &button,
                               std::function<bool()> stillWaiting, QWidget *parent)
    : QDialog(parent), m_stillWaiting(std::move(stillWaiting))
{
    setObjectName(QStringLiteral("frmWaitNotice"));
    setWindowTitle(caption);
    setModal(true);
    lblText = new QLabel(text, this);
    lblText->setObjectName(QStringLiteral("lblText"));
    lblText->setAlignment(Qt::AlignCenter);
    btnExit = new QPushButton(button, this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    // Keeps Enter from pressing the button, so a stray key does not give up the wait.
    btnExit->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnExit);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 24, 40, 16);
    layout->setSpacing(20);
    layout->addWidget(lblText);
    layout->addLayout(buttons);
    tmrPoll = new QTimer(this);
    tmrPoll->setObjectName(QStringLiteral("tmrPoll"));
    tmrPoll->setInterval(PollInterval);
    connect(tmrPoll, &QTimer::timeout, this, &TfrmWaitNotice::tmrPollTimer);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    // The first check comes one PollInterval after the event loop starts, so the notice shows for
    // about a second even if the wait is already over.
    tmrPoll->start();
}

void TfrmWaitNotice::tmrPollTimer()
{
    // Runs on the interface thread, so a slow check freezes the notice. The function must not be
    // empty, since calling an empty std::function throws.
    if (!m_stillWaiting()) {
        tmrPoll->stop();
        accept();
    }
}
