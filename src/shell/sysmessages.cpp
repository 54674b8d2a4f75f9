/*
 * Shows the messages addressed to the session's system and department in two places. The list
 * dialog, opened at login or on request, builds one query from its filter controls and prints the
 * rows as text. Separately, a timer refills the popup's list of messages the employee has not read
 * and blinks a tray icon while there are some; a click on the icon opens the popup, which steps
 * through the rows and records each as read. The recording is what keeps a row out of the next
 * refill.
 */
#include "shell/sysmessages.h"

#include "foundation/clock.h"
#include "foundation/dateedits.h"
#include "foundation/db.h"
#include "foundation/modal.h"
#include "foundation/params.h"
#include "foundation/screenhost.h"
#include "foundation/session.h"
#include "foundation/transaction.h"
#include "foundation/userlogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QSystemTrayIcon>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Before the parameter cache exists, the default is the answer.
QString param(const QString &name, const QString &def)
{
    return ParamCache ? ParamCache->GetCS(name, def) : def;
}

// With "Y" the list and the popup both carry kinds '0' and '1'. Otherwise they share them out: the
// list takes '1' and the popup '0'.
bool bothKinds()
{
    return param(QStringLiteral("XT_SFTPTSXXGN"), QStringLiteral("N")) == QLatin1String("Y");
}

// Eight digits with the year first, so that comparing as text gives the order of the dates:
// "20240131" sorts before "20240201".
QString today()
{
    return WorkstationNow().date().toString(QStringLiteral("yyyyMMdd"));
}

// A message reaches a department that its list names, or every department when it names none.
const char *const ForDepartment = " and (coalesce(JSKSBH,'')='' or position(','||?||',' in ','||JSKSBH||',')>0)";

// Guarded pointers turn null when their object is deleted elsewhere, for example the timer by the
// application that owns it. The tests and deletes below rely on that.
QPointer<TFrmUserMessage> g_popup;
QPointer<QTimer> g_timer;

// Unlit, the picture is fully transparent but keeps its size; alternating the two makes the icon
// blink without moving its neighbours.
QIcon trayPicture(bool lit)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    if (lit) {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x1f, 0x6f, 0xd0));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(1, 3, 14, 10, 2, 2);
        p.setPen(QPen(Qt::white, 1.2));
        p.drawLine(2, 4, 8, 9);
        p.drawLine(8, 9, 14, 4);
    }
    return QIcon(pixmap);
}

} // namespace

// Reads a description of the form "family,size,style" and starts from a default of 11 points,
// which remains wherever a part cannot be used. For "Arial,12pt,Bold, Italic" the family is
// "Arial", the rest "12pt,Bold, Italic", the size "12pt" and the style "Bold, Italic": only the
// first comma of the rest divides, so the style keeps its own.
QFont MessageFont(const QString &description)
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(11);
    if (description.isEmpty() || !description.contains(QLatin1Char(',')))
        return font;
    font.setFamily(description.section(QLatin1Char(','), 0, 0));
    const QString rest = description.section(QLatin1Char(','), 1).trimmed();
    QString size = rest;
    QString style;
    if (rest.contains(QLatin1Char(','))) {
        size = rest.section(QLatin1Char(','), 0, 0);
        style = rest.section(QLatin1Char(','), 1).trimmed();
    }
    // Drops the two letters of the unit, "12pt" becoming "12". A size without a unit loses its
    // digits instead: "12" becomes empty and the 11 points stay.
    size.chop(2);
    // Whole numbers only: "9.5" contains a character that is no digit and leaves the size at 11.
    bool digits = !size.isEmpty();
    for (QChar c : size)
        digits = digits && c.isDigit();
    if (digits)
        font.setPointSize(size.toInt());
    // The style is compared as a whole and with its case; any text not listed here leaves the font
    // plain.
    if (style == QLatin1String("Bold")) {
        font.setBold(true);
    } else if (style == QLatin1String("Italic")) {
        font.setItalic(true);
    } else if (style == QLatin1String("Underline")) {
        font.setUnderline(true);
    } else if (style == QLatin1String("Strikeout")) {
        font.setStrikeOut(true);
    } else if (style == QLatin1String("Bold, Italic")) {
        font.setBold(true);
        font.setItalic(true);
    }
    return font;
}

// Counts the unexpired messages and opens the list when there is at least one. The records of read
// messages are not consulted, so a message brings the list up at each login until it expires.
void ShowUnreadMessages(const QString &systemCode)
{
    try {
        QString sql =
            QStringLiteral("select count(*) from vw_ht_xttsxx where YXQ000>=?") + QString::fromLatin1(ForDepartment);
        sql += bothKinds() ? QStringLiteral(" and XXXZ00 in ('0','1') and (XTDM00='-1' or XTDM00=?)")
                           : QStringLiteral(" and XXXZ00='1' and (XTDM00='-1' or XTDM00=?)");
        // The values follow the question marks from left to right: expiry date, the department
        // inside ForDepartment, then the system code.
        QSqlQuery q = His().exec(sql, {today(), QString::number(SessionDeptId), systemCode});
        if (!q.next() || q.value(0).toInt() == 0)
            return;
        TFrmXT_Message list(HostWindow());
        ShowModal(&list);
    } catch (const std::exception &) {
        // The messages wait for the help menu; the login goes on.
    }
}

void OpenMessageQuery()
{
    TFrmXT_Message list(HostWindow());
    ShowModal(&list);
}

QTimer *MessagePromptTimer()
{
    return g_timer;
}

void StartMessagePromptTimer()
{
    QString on = QStringLiteral("N");
    int interval = 10000;
    try {
        QSqlQuery q = His().exec(QStringLiteral("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 IN('HT_SFQYXTXXTSGN')"));
        on = q.next() ? q.value(0).toString().trimmed() : QStringLiteral("N");
        QSqlQuery i = His().exec(QStringLiteral("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 IN('HT_XTXXTSSJJG')"));
        if (i.next()) {
            bool ok = false;
            interval = i.value(0).toString().trimmed().toInt(&ok);
            // A missing row keeps the 10000 milliseconds, and so does a value such as "abc", "0"
            // or "-5". A zero interval would fire on every pass of the event loop.
            if (!ok || interval <= 0)
                interval = 10000;
        }
    } catch (const std::exception &) {
        // The failure may come from the second query, when the switch has already been read as
        // "Y"; both values are reset so that no timer starts on half-read settings.
        on = QStringLiteral("N");
        interval = 10000;
    }
    // Comes before the test of the switch, so that calling again replaces the running timer, or
    // just removes it when the setting is no longer "Y".
    delete g_timer;
    if (on != QLatin1String("Y"))
        return;
    g_timer = new QTimer(qApp);
    g_timer->setObjectName(QStringLiteral("MessagePromptTimer"));
    g_timer->setInterval(interval);
    // With the timer as context the connection ends together with it. The first check comes after
    // one full interval, not at once.
    QObject::connect(g_timer, &QTimer::timeout, g_timer, &CheckUnreadMessages);
    g_timer->start();
}

TFrmUserMessage *UserMessageWindow()
{
    return g_popup;
}

void DestroyUserMessageWindow()
{
    // Takes the tray icon and the animation timer along, as they are children of the window. The
    // guarded pointer is null afterwards, and the next tick makes a new window.
    delete g_popup;
}

void CheckUnreadMessages()
{
    try {
        // Made on the first tick and kept, so that the tray icon and the reading position live on
        // between ticks.
        if (!g_popup)
            g_popup = new TFrmUserMessage;
        // When the query fails, the line below is skipped and the icon keeps its present state.
        g_popup->ReopenMessages();
        g_popup->SetTrayActive(!g_popup->qryMsg.isEmpty());
    } catch (const std::exception &) {
        // The next tick tries again.
    }
}

// ---------------------------------------------------------------------------

TFrmXT_Message::TFrmXT_Message(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmXT_Message"));
    setWindowTitle(QStringLiteral("系统消息提示"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    resize(640, 480);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("发布科室"), this), 0, 0);
    ComKS = new QComboBox(this);
    ComKS->setObjectName(QStringLiteral("ComKS"));
    grid->addWidget(ComKS, 0, 1);
    cdSfgq = new QCheckBox(QStringLiteral("过期消息"), this);
    cdSfgq->setObjectName(QStringLiteral("cdSfgq"));
    grid->addWidget(cdSfgq, 0, 2);
    cbbXXLX = new QComboBox(this);
    cbbXXLX->setObjectName(QStringLiteral("cbbXXLX"));
    // The data of each entry is the kind code that LoadMessageList turns into a condition; "-1"
    // stands for both kinds.
    cbbXXLX->addItem(QStringLiteral("全部"), QStringLiteral("-1"));
    cbbXXLX->addItem(QStringLiteral("通知"), QStringLiteral("1"));
    cbbXXLX->addItem(QStringLiteral("消息"), QStringLiteral("0"));
    grid->addWidget(cbbXXLX, 0, 3);
    ckbQYFBRQ = new QCheckBox(QStringLiteral("分布日期"), this);
    ckbQYFBRQ->setObjectName(QStringLiteral("ckbQYFBRQ"));
    grid->addWidget(ckbQYFBRQ, 1, 0);
    auto *dates = new QHBoxLayout;
    StartDate = new QDateEdit(this);
    StartDate->setObjectName(QStringLiteral("StartDate"));
    StartDate->setCalendarPopup(true);
    FitDateEdit(StartDate);
    EndDate = new QDateEdit(this);
    EndDate->setObjectName(QStringLiteral("EndDate"));
    EndDate->setCalendarPopup(true);
    FitDateEdit(EndDate);
    dates->addWidget(StartDate);
    dates->addWidget(new QLabel(QStringLiteral("--"), this));
    dates->addWidget(EndDate);
    grid->addLayout(dates, 1, 1, 1, 2);
    btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    grid->addWidget(btnClose, 1, 3);
    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(RichEdit1, 1);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    // On show.
    cdSfgq->setChecked(false);
    const QDate now = WorkstationNow().date();
    // The last week is only a proposal: the dates stay disabled and out of the query until
    // ckbQYFBRQ is checked.
    StartDate->setDate(now.addDays(-7));
    EndDate->setDate(now);
    const bool both = bothKinds();
    // When the kinds are shared out, the box is hidden but still read by LoadMessageList, so it
    // has to rest on index 1, the code "1".
    cbbXXLX->setCurrentIndex(both ? 0 : 1);
    cbbXXLX->setVisible(both);
    StartDate->setEnabled(false);
    EndDate->setEnabled(false);
    // LoadMessageList takes "0" as no restriction on the sending department.
    ComKS->addItem(QStringLiteral("--全部--"), QStringLiteral("0"));
    try {
        // Offers only departments that have sent a message reaching this one. Expiry is not
        // tested, so the senders of expired messages can be chosen too.
        QString sql = QStringLiteral("select distinct a.CZYKS0,b.BMMC00 from vw_bm_SystemMessage a,BM_BMBM00 b"
                                     " where a.CZYKS0=b.BMBH00") +
                      QString::fromLatin1(ForDepartment);
        QVariantList params{QString::number(SessionDeptId)};
        if (!both) {
            sql += QStringLiteral(" and XXXZ00='1' and (xtdm00='-1' or xtdm00=?)");
            params << SystemCode;
        }
        sql += QStringLiteral(" order by 1");
        QSqlQuery q = His().exec(sql, params);
        while (q.next())
            ComKS->addItem(q.value(1).toString(), q.value(0).toString());
        QSqlQuery font = His().exec(
            QStringLiteral("select BZ0000, MC0000 from BM_TYZD00 where ZDMC00='消息系统字体颜色配置' order by BH0000"));
        // Only the first row by BH0000 counts; its BZ0000 is the font description and its MC0000
        // the colour name.
        if (font.next()) {
            ApplyMessageFont(font.value(0).toString());
            const QString colour = font.value(1).toString().trimmed();
            // The stored colour names are those of the old colour constants: "clRed" is red.
            const QString name = colour.startsWith(QLatin1String("cl")) ? colour.mid(2) : colour;
            QColor c = QColor::fromString(name.isEmpty() ? QStringLiteral("black") : name.toLower());
            QPalette p = RichEdit1->palette();
            // A name that Qt does not know gives an invalid colour and falls back to black.
            // "clRed" arrives here as "red" and is found.
            p.setColor(QPalette::Text, c.isValid() ? c : QColor(Qt::black));
            RichEdit1->setPalette(p);
        } else {
            ApplyMessageFont(QString());
        }
        QSqlQuery order = His().exec(QStringLiteral("select VALUE0 from xt_xtcs00 where name00 = 'XTXXSFJXPX'"));
        // Has to be read before the first LoadMessageList below, which takes its sort order from
        // it.
        MessageListDescending = order.next() ? order.value(0).toString().trimmed() : QStringLiteral("N");
    } catch (const std::exception &) {
        // The list can do without these settings: departments already added stay, and the text
        // gets the default font.
        ApplyMessageFont(QString());
    }
    ComKS->setCurrentIndex(0);
    LoadMessageList(SystemCode, false);

    // Connected only after the controls are filled and the first list is loaded; earlier, each
    // value set above would have run the query again.
    connect(ComKS, &QComboBox::currentIndexChanged, this, [this] { reload(cdSfgq->isChecked()); });
    connect(StartDate, &QDateEdit::dateChanged, this, [this] { reload(cdSfgq->isChecked()); });
    connect(EndDate, &QDateEdit::dateChanged, this, [this] { reload(cdSfgq->isChecked()); });
    connect(cdSfgq, &QCheckBox::toggled, this, [this] { reload(cdSfgq->isChecked()); });
    connect(ckbQYFBRQ, &QCheckBox::toggled, this, [this](bool on) {
        StartDate->setEnabled(on);
        EndDate->setEnabled(on);
        reload(cdSfgq->isChecked());
    });
    connect(cbbXXLX, &QComboBox::currentIndexChanged, this, [this] { reload(false); });
}

void TFrmXT_Message::ApplyMessageFont(const QString &description)
{
    RichEdit1->setFont(MessageFont(description));
}

void TFrmXT_Message::reload(bool expired)
{
    // Runs from signal handlers, and an exception must not pass through Qt's event loop, so the
    // error text takes the place of the messages.
    try {
        LoadMessageList(SystemCode, expired);
    } catch (const std::exception &e) {
        RichEdit1->setPlainText(QString::fromUtf8(e.what()));
    }
}

void TFrmXT_Message::LoadMessageList(const QString &systemCode, bool expired)
{
    // The placeholders are positional: each condition added below has to append its values in the
    // same step. For kind "1" with no sender and no dates the values are system code, today,
    // system code, department.
    QString sql = QStringLiteral("select TITLE0, CZYBM0, XXNR00, XXNR01, FOOTER from vw_bm_SystemMessage"
                                 " where (XTDM00='-1' or XTDM00=?)");
    QVariantList params{systemCode};
    // A message whose expiry date is today still counts as current.
    sql += expired ? QStringLiteral(" and YXQ000<?") : QStringLiteral(" and YXQ000>=?");
    params << today();
    const QString kind = cbbXXLX->currentData().toString();
    if (kind == QLatin1String("-1")) {
        sql += QStringLiteral(" and ((XXXZ00='1' and (xtdm00='-1' or xtdm00=?)) or XXXZ00='0')");
        params << systemCode;
    } else if (kind == QLatin1String("1")) {
        sql += QStringLiteral(" and XXXZ00='1' and (xtdm00='-1' or xtdm00=?)");
        params << systemCode;
    } else {
        sql += QStringLiteral(" and XXXZ00='0'");
    }
    const QString dept = ComKS->currentData().toString();
    // The data is empty when no entry is selected, which is treated like "0", all departments.
    if (!dept.isEmpty() && dept != QLatin1String("0")) {
        sql += QStringLiteral(" and czyks0=?");
        params << dept;
    }
    if (ckbQYFBRQ->isChecked()) {
        // Both end days are included; a start later than the end finds nothing.
        sql += QStringLiteral(" and CZRQ00 between ? and ?");
        params << StartDate->date().toString(QStringLiteral("yyyyMMdd"))
               << EndDate->date().toString(QStringLiteral("yyyyMMdd"));
    }
    sql += QString::fromLatin1(ForDepartment);
    params << QString::number(SessionDeptId);
    sql += MessageListDescending == QLatin1String("Y") ? QStringLiteral(" order by XH0000 desc")
                                                       : QStringLiteral(" order by XH0000");
    QSqlQuery q = His().exec(sql, params);
    RichEdit1->setReadOnly(false);
    RichEdit1->clear();
    // With the default "0" the content of XXNR01 is reduced to plain lines; any other value
    // inserts it with its own formatting.
    const bool formatted = param(QStringLiteral("XT_XXNRXSFS"), QStringLiteral("0")) != QLatin1String("0");
    QTextCursor cursor(RichEdit1->document());
    QTextCharFormat plain;
    QTextCharFormat title;
    title.setForeground(Qt::blue);
    title.setFontPointSize(RichEdit1->font().pointSizeF() + 1);
    bool first = true;
    // Starts a new paragraph before every line but the first, so the text has no empty paragraph
    // at its beginning or end.
    auto line = [&](const QString &text, const QTextCharFormat &format) {
        if (!first)
            cursor.insertBlock();
        first = false;
        cursor.insertText(text, format);
    };
    while (q.next()) {
        line(q.value(0).toString(), title);
        line(QStringLiteral("发布科室:") + q.value(1).toString(), plain);
        line(q.value(2).toString(), plain);
        const QString content = q.value(3).toString();
        if (!content.isEmpty()) {
            if (formatted) {
                // insertHtml continues the current paragraph, so the content needs one of its own
                // to stay off the line before it.
                cursor.insertBlock();
                cursor.insertHtml(content);
            } else {
                // The formatted content shown as its plain lines.
                QTextDocument doc;
                doc.setHtml(content);
                for (const QString &l : doc.toPlainText().split(QLatin1Char('\n')))
                    line(l, plain);
            }
        }
        line(q.value(4).toString(), plain);
        line(QString(73, QLatin1Char('-')), plain);
    }
    // Writing went through a separate cursor; this puts the view on the first message.
    RichEdit1->moveCursor(QTextCursor::Start);
    RichEdit1->setReadOnly(true);
}

// ---------------------------------------------------------------------------

TFrmUserMessage::TFrmUserMessage(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmUserMessage"));
    setWindowTitle(QStringLiteral("系统消息"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(319, 262);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    ImgClose = new QToolButton(this);
    ImgClose->setObjectName(QStringLiteral("ImgClose"));
    ImgClose->setText(QStringLiteral("×"));
    ImgClose->setAutoRaise(true);
    top->addWidget(lblTitle, 1);
    top->addWidget(ImgClose);
    layout->addLayout(top);
    lblSender = new QLabel(this);
    lblSender->setObjectName(QStringLiteral("lblSender"));
    layout->addWidget(lblSender);
    reMessage = new QTextEdit(this);
    reMessage->setObjectName(QStringLiteral("reMessage"));
    reMessage->setReadOnly(true);
    layout->addWidget(reMessage, 1);
    auto *bottom = new QHBoxLayout;
    ImgNext = new QToolButton(this);
    ImgNext->setObjectName(QStringLiteral("ImgNext"));
    ImgNext->setText(QStringLiteral("下一条"));
    // Two buttons with the same caption: ReadMsgWriteLog shows the usable one while messages
    // remain and this disabled one in its place after the last.
    ImgNextDisable = new QToolButton(this);
    ImgNextDisable->setObjectName(QStringLiteral("ImgNextDisable"));
    ImgNextDisable->setText(QStringLiteral("下一条"));
    ImgNextDisable->setEnabled(false);
    ImgNextDisable->hide();
    bottom->addStretch();
    bottom->addWidget(ImgNext);
    bottom->addWidget(ImgNextDisable);
    layout->addLayout(bottom);
    connect(ImgNext, &QToolButton::clicked, this, &TFrmUserMessage::ReadMsgWriteLog);
    connect(ImgClose, &QToolButton::clicked, this, &TFrmUserMessage::CloseClick);

    // Created hidden; SetTrayActive shows it when a check has found messages.
    m_tray = new QSystemTrayIcon(trayPicture(true), this);
    m_tray->setToolTip(QStringLiteral("系统消息"));
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A single click, reported as Trigger, opens the messages just as a double click does.
        if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger)
            TrayDoubleClick();
    });
    m_animation = new QTimer(this);
    m_animation->setInterval(400);
    connect(m_animation, &QTimer::timeout, this, &TFrmUserMessage::animate);
}

TFrmUserMessage::~TFrmUserMessage() = default;

void TFrmUserMessage::showEvent(QShowEvent *event)
{
    if (const QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect avail = s->availableGeometry();
        // Places the window in the lower right corner of the area left free by the task bar.
        // QRect::right() is the last column inside, hence the 1: with a free width of 1920 it is
        // 1919, and 1919 + 1 - 319 puts the left edge at 1601.
        move(avail.right() + 1 - width(), avail.bottom() + 1 - height());
    }
    lblTitle->setText(SessionEmployeeName + QStringLiteral("（") + SessionBadgeNo + QStringLiteral("），您好"));
    QDialog::showEvent(event);
}

void TFrmUserMessage::SetTrayActive(bool on)
{
    m_trayActive = on;
    if (on) {
        m_tray->show();
        m_animation->start();
    } else {
        m_animation->stop();
        m_tray->hide();
    }
}

void TFrmUserMessage::animate()
{
    m_frame = !m_frame;
    m_tray->setIcon(trayPicture(m_frame));
}

void TFrmUserMessage::ReopenMessages()
{
    // Expiry is judged here by the database server's date, while the list dialog passes today().
    QString sql = QStringLiteral("SELECT XH0000,XTDM00,CZYKSM,CZRQ00,XXNR00,XXNR01 FROM vw_ht_xttsxx a"
                                 " where yxq000 >= to_char(localtimestamp,'YYYYMMDD')");
    QVariantList params;
    if (bothKinds())
        sql += QStringLiteral(" and XXXZ00 in ('0','1') and (xtdm00='-1' or xtdm00=?)");
    else
        sql += QStringLiteral(" and XXXZ00='0' and (xtdm00='-1' or xtdm00=?)");
    params << SystemCode;
    sql += QString::fromLatin1(ForDepartment);
    params << QString::number(SessionDeptId);
    // Read means read by this employee in this department; after a login to another department the
    // same message counts as unread.
    sql += QStringLiteral(" and not exists (select 1 from xt_yhxxrz b where b.xh0000=a.xh0000 and b.JSYGBH=?"
                          " and b.JSKSBH=?) order by a.XH0000");
    params << SessionEmployeeId << SessionDeptId;
    QSqlQuery q = His().exec(sql, params);
    // Cleared only after the query has succeeded, so a failure leaves the previous rows and
    // position usable.
    qryMsg.clear();
    while (q.next())
        qryMsg << Row{q.value(0),
                      q.value(1).toString(),
                      q.value(2).toString(),
                      q.value(3).toString(),
                      q.value(4).toString(),
                      q.value(5).toString()};
    qryMsgOpen = true;
    // Fits with left even while the popup is being read: after one of three messages is recorded,
    // left is 2 and the refilled list holds the other two, beginning at 0.
    current = 0;
}

void TFrmUserMessage::TrayDoubleClick()
{
    show();
    raise();
    // Between CloseClick and the next refill the list counts as closed, and a click then only
    // brings the window back with the message last shown.
    if (qryMsgOpen) {
        // Counts the rows still to be shown, the current one included. Three rows at position 0
        // give 3; the call below shows the first and leaves position 1 and 2 to go.
        left = int(qryMsg.size()) - current;
        ReadMsgWriteLog();
        // Opening the popup silences the icon even if messages remain; the next check lights it
        // again for those still unread.
        SetTrayActive(false);
    }
}

void TFrmUserMessage::ReadMsgWriteLog()
{
    // Both tests are needed, because a tick may replace the list while left still holds the count
    // from the opening of the popup.
    if (left <= 0 || current >= qryMsg.size()) {
        ImgNext->hide();
        ImgNextDisable->show();
        SetTrayActive(false);
        return;
    }
    // left still includes the message about to be shown, so a further one exists only from 2
    // upwards.
    const bool more = left > 1;
    ImgNext->setVisible(more);
    ImgNextDisable->setVisible(!more);
    if (!more)
        SetTrayActive(false);
    // A reference into qryMsg, so the list must not be refilled before the record below is
    // written.
    const Row &row = qryMsg.at(current);
    ReadMessage(row);
    try {
        DbTransaction tx;
        WriteMessageLog(row.xh, row.xtdm);
        tx.commit();
    } catch (const std::exception &) {
        // Not recorded: the message stays unread and comes again at the next tick.
    }
    // Moves on whether or not the record was written, so that a database error does not hold the
    // reader on one message.
    ++current;
    --left;
}

void TFrmUserMessage::ReadMessage(const Row &row)
{
    lblSender->setText(row.sender + QStringLiteral("    ") + row.date);
    reMessage->setReadOnly(false);
    reMessage->clear();
    QTextCursor cursor(reMessage->document());
    QTextCharFormat format;
    // A third of the brightness of the window colour, which keeps the text in its tone but
    // readable.
    format.setForeground(palette().color(QPalette::Window).darker(300));
    format.setFontPointSize(9);
    cursor.insertText(row.text, format);
    // The formatted part follows the plain text in its own paragraph and is left out when empty.
    if (!row.formatted.isEmpty()) {
        cursor.insertBlock();
        cursor.insertHtml(row.formatted);
    }
    reMessage->moveCursor(QTextCursor::Start);
    reMessage->setReadOnly(true);
}

void TFrmUserMessage::WriteMessageLog(const QVariant &xh, const QString &xtdm)
{
    // The employee and department must be the ones ReopenMessages asks for in its "not exists"
    // condition; with others the message would come back at every tick.
    LogMessageRead(xh, xtdm, SessionDeptId, SessionEmployeeId);
}

void TFrmUserMessage::CloseClick()
{
    // Hides the window without deleting it; the prompt timer goes on, and its next successful
    // check opens the list again.
    qryMsgOpen = false;
    hide();
}
