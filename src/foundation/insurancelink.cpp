/*
 * Exchanges small GBK text files with the insurance and display programs that run beside this one.
 * ReadLoginIni has to fill the folders and program names first; FindInsuranceLink then sets the
 * two running flags, and ReadInsuranceCard reads those flags to decide whom to ask. A card request
 * removes old replies, writes Request.txt, waits, then loads reply.txt and checks it by line
 * position. SendCallBoard works the same way with its own pair of files in the program folder, but
 * returns without waiting for an answer.
 */
#include "foundation/insurancelink.h"

#include "foundation/logini.h"
#include "foundation/messages.h"
#include "foundation/session.h"
#include "platform/gbk.h"
#include "platform/inifile.h"
#include "platform/processes.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>

namespace {

// A blank setting stays empty rather than becoming "/", so callers can test the result with
// isEmpty to learn that no folder is configured.
QString folderOf(const QString &dir)
{
    if (dir.trimmed().isEmpty())
        return {};
    QString d = dir.trimmed();
    if (!d.endsWith(QLatin1Char('/')) && !d.endsWith(QLatin1Char('\\')))
        d += QLatin1Char('/');
    return d;
}

// Uses the copy of the directory setting that ReadLoginIni makes, so a later change to
// LoginIniYBJKDIR alone does not move the exchange.
QString firstFolder()
{
    return folderOf(LoginIniYBJKDIRCopy);
}

QString secondFolder()
{
    return folderOf(LoginIniTLJKDIR);
}

void pause(int ms)
{
    InsuranceLinkPause()(ms);
}

// Replaces the whole file and ends each line, the last included, with CR LF. False means that the
// file could not be opened or written.
bool writeLines(const QString &path, const QStringList &lines)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QString text;
    for (const QString &l : lines)
        text += l + QStringLiteral("\r\n");
    return f.write(gbk::encode(text)) >= 0;
}

// The lines of reply.txt; false when it cannot be read.
bool loadReply(const QString &folder, QStringList &lines)
{
    QFile f(folder + QStringLiteral("reply.txt"));
    // A reply over 64 KiB is refused before it is opened, which bounds what readAll loads. A
    // missing file has size 0 and fails at open instead.
    if (folder.isEmpty() || f.size() > 64 * 1024 || !f.open(QIODevice::ReadOnly))
        return false;
    lines = gbk::decode(f.readAll()).split(QLatin1Char('\n'));
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    return true;
}

// Loads again after each pause until it succeeds or the pauses are spent.
bool loadWithRetries(const QString &folder, QStringList &lines, std::initializer_list<int> pauses)
{
    if (loadReply(folder, lines))
        return true;
    // There is one more attempt than there are pauses: {400, 800} tries at once, after 400 ms and
    // after a further 800 ms.
    for (int ms : pauses) {
        pause(ms);
        if (loadReply(folder, lines))
            return true;
    }
    return false;
}

// Counts from 1, like the line positions of the reply. A line past the end reads as empty, so a
// short reply fails the comparisons instead of indexing out of range.
QString line(const QStringList &lines, int n)
{
    return n >= 1 && n <= lines.size() ? lines.at(n - 1) : QString();
}

QString keyOf(const QString &l)
{
    return l.section(QLatin1Char('='), 0, 0).trimmed();
}

// Takes what follows the first "=", cut to 30 characters before trimming, so leading blanks count
// towards the 30. "cardno= 123" gives "123"; a later "=" stays in the value.
QString valueOf(const QString &l)
{
    return l.section(QLatin1Char('='), 1).left(30).trimmed();
}

} // namespace

// Returns a reference to the one stored function, so assigning to the result replaces the pause
// for the whole process.
std::function<void(int)> &InsuranceLinkPause()
{
    static std::function<void(int)> p = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        // The nested loop keeps timers and repainting going while it waits, but holds back keys
        // and clicks so that the user cannot start a second request meanwhile.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    };
    return p;
}

bool FindInsuranceLink(const QString &)
{
    // Both flags are reset first, so a program that has ended since the last call does not stay
    // marked as running.
    InsLink1Running = QStringLiteral("N");
    InsLink2Running = QStringLiteral("N");
    bool found = false;
    if (IsProcessRunning(QFileInfo(LoginIniYBJKEXE).fileName())) {
        InsLink1Running = QStringLiteral("Y");
        found = true;
    }
    if (IsProcessRunning(QFileInfo(LoginIniTLJKEXE).fileName())) {
        InsLink2Running = QStringLiteral("Y");
        found = true;
    }
    return found;
}

// Waits 600 ms, then checks up to 100 times at 200 ms intervals, about 20.6 seconds in all. The
// result is true after a time-out too, so the caller learns of a missing reply only when loading
// it.
bool WaitForInsuranceReply()
{
    pause(600);
    for (int i = 0; i < 100; ++i) {
        for (const QString &folder : {firstFolder(), secondFolder()}) {
            // A reply counts only once Request.txt is gone as well. One folder in that state is
            // enough to end the wait.
            if (!folder.isEmpty() && QFileInfo::exists(folder + QStringLiteral("reply.txt")) &&
                !QFileInfo::exists(folder + QStringLiteral("Request.txt")))
                return true;
        }
        pause(200);
    }
    return true;
}

bool ReadInsuranceCard(const QString &request, QString &cardNumber, QString &secondValue)
{
    cardNumber.clear();
    secondValue.clear();
    const bool link1 = InsLink1Running == QLatin1String("Y");
    const bool link2 = InsLink2Running == QLatin1String("Y");
    // An old reply.txt has to go before the request is written, or the wait could end on the
    // previous answer.
    if (link1)
        QFile::remove(firstFolder() + QStringLiteral("reply.txt"));
    if (link2 && request == QLatin1String("0"))
        QFile::remove(secondFolder() + QStringLiteral("reply.txt"));

    QStringList lines;
    if (request == QLatin1String("0"))
        lines = {QStringLiteral("[control]"), QStringLiteral("Request=true")};
    else if (request == QLatin1String("1"))
        lines = {QStringLiteral("[reset]"), QStringLiteral("request=true")};
    else if (request == QLatin1String("2") || request == QLatin1String("3"))
        lines = {QStringLiteral("[mzghsk]"), QStringLiteral("request=true")};

    bool toFirst = false;
    bool toSecond = false;
    if (!lines.isEmpty()) {
        // The first program gets the control request only if its COMIN setting is "1"; the other
        // requests need just the running flag. The second program is sent nothing but the control
        // request.
        if (link1 && !(request == QLatin1String("0") && LoginIniYBJKCOMIN != QLatin1String("1")))
            toFirst = writeLines(firstFolder() + QStringLiteral("Request.txt"), lines);
        if (link2 && request == QLatin1String("0") && LoginIniTLJKCOMIN == QLatin1String("1"))
            toSecond = writeLines(secondFolder() + QStringLiteral("Request.txt"), lines);
    }
    // With no request written, because no program runs or the request is unknown, the result is
    // true with both output values empty. True alone therefore does not mean that a card was read.
    if (!toFirst && !toSecond) {
        LoginIniICKCOMIN = QStringLiteral("0");
        return true;
    }
    WaitForInsuranceReply();

    QStringList reply;
    if (request == QLatin1String("0")) {
        if (toFirst && LoginIniYBJKCOMIN == QLatin1String("1")) {
            if (!loadWithRetries(firstFolder(), reply, {200})) {
                LoginIniICKCOMIN = QStringLiteral("0");
                QFile::remove(firstFolder() + QStringLiteral("Request.txt"));
                return true;
            }
            if (line(reply, 3) != QLatin1String("success=TRUE"))
                return false;
        }
        if (link2 && LoginIniTLJKCOMIN == QLatin1String("1")) {
            if (!loadWithRetries(secondFolder(), reply, {200})) {
                LoginIniICKCOMIN = QStringLiteral("0");
                return true;
            }
            if (line(reply, 3) != QLatin1String("success=TRUE"))
                return false;
        }
        cardNumber.clear();
        LoginIniICKCOMIN = QStringLiteral("0");
        return true;
    }
    if (request == QLatin1String("1")) {
        if (!loadWithRetries(firstFolder(), reply, {300})) {
            ShowWarning(QStringLiteral("医保读卡失败,请重试"));
            return false;
        }
        if (line(reply, 3) != QLatin1String("success=TRUE")) {
            ShowWarning(QStringLiteral("医保读卡失败,") + line(reply, 4));
            return false;
        }
        // Short data is filled with zeros to 24 characters, so the reads at positions 2 and 3
        // below stay in range.
        QString data = line(reply, 4).section(QLatin1Char('='), 1);
        if (data.size() < 23)
            data = data.leftJustified(24, QLatin1Char('0'));
        const QChar kind = data.at(2);
        const QChar half = data.at(3);
        const bool halfOk = (half >= QLatin1Char('7') && half <= QLatin1Char('9')) || half.isLetter();
        if (kind < QLatin1Char('0') || kind > QLatin1Char('7') || !halfOk) {
            ShowWarning(QStringLiteral("医保读卡失败,非法卡类型！") + line(reply, 4));
            return false;
        }
        bool hexOk = false;
        // The character is a hex digit that counts pairs: "A" is 10 and gives 20 characters. A
        // letter past F passes the check above but fails here and throws.
        const int length = QString(half).toInt(&hexOk, 16) * 2;
        if (!hexOk)
            throw std::runtime_error("invalid card data");
        int start = 5;
        // The start moves on by two characters for each bit set in kind: 0 gives 5, 4 gives 7, 6
        // gives 9 and 7 gives 11. With kind "6" and half "A", 20 characters are taken from the
        // ninth on.
        switch (kind.unicode() - '0') {
        case 0:
            start = 5;
            break;
        case 1:
        case 2:
        case 4:
            start = 7;
            break;
        case 3:
        case 5:
        case 6:
            start = 9;
            break;
        default:
            start = 11;
        }
        LoginIniICKCOMIN = QStringLiteral("1");
        cardNumber = data.mid(start - 1, length);
        return true;
    }
    // "2" and "3": the card number, and for "3" the identity number.
    if (!loadWithRetries(firstFolder(), reply, {400, 800})) {
        ShowWarning(QStringLiteral("医保读卡失败,请重试"));
        return false;
    }
    // Set before the checks, so after a failed "3" request the caller finds the raw fourth line in
    // cardNumber.
    if (request == QLatin1String("3"))
        cardNumber = line(reply, 4);
    if (line(reply, 3) != QLatin1String("success=TRUE") || line(reply, 2) != QLatin1String("reply=TRUE") ||
        keyOf(line(reply, 4)) != QLatin1String("cardno")) {
        ShowWarning(QStringLiteral("医保读卡失败,") + line(reply, 4));
        return false;
    }
    if (request == QLatin1String("2")) {
        cardNumber = valueOf(line(reply, 4));
        return true;
    }
    // For "3" the outputs change roles: the card number goes to secondValue and the identity
    // number to cardNumber.
    secondValue = valueOf(line(reply, 4));
    QString id = valueOf(line(reply, 5));
    if (!id.isEmpty() && !id.at(0).isDigit())
        id.remove(0, 1);
    // Sizes 16, 17 and above 18 are cut to 15; exactly 18 is kept whole.
    if (id.size() > 15 && id.size() != 18)
        id.truncate(15);
    if (keyOf(line(reply, 5)) != QLatin1String("id0000")) {
        ShowWarning(QStringLiteral("医保读卡失败,") + line(reply, 5));
        secondValue.clear();
        return false;
    }
    cardNumber = id;
    return true;
}

bool SendCallBoard(const QString &act, const QString &outString)
{
    if (LoginIniCallBoard == QLatin1String("N"))
        return false;
    const QString f = ProgramFolder();
    // A request file still without its reply means that the last message is pending, so the new
    // one is refused. Once both exist, the pair is removed to make room.
    if (QFileInfo::exists(f + QStringLiteral("CallBoardRequest.ini"))) {
        if (!QFileInfo::exists(f + QStringLiteral("CallBoardReply.ini")))
            return false;
        QFile::remove(f + QStringLiteral("CallBoardRequest.ini"));
        QFile::remove(f + QStringLiteral("CallBoardReply.ini"));
    }
    if (act == QLatin1String("0") || act == QLatin1String("Z")) {
        QString comport;
        const QString board = f + QStringLiteral("CallBoard.ini");
        if (QFileInfo::exists(board)) {
            // The port is read before the file is removed, so it survives the rewrite. The default
            // "1" covers a file without the key; with no file at all the port is written empty.
            comport =
                TIniFile(board).ReadString(QStringLiteral("MAIN"), QStringLiteral("comport"), QStringLiteral("1"));
            QFile::remove(board);
        }
        QStringList lines{QStringLiteral("[MAIN]"), QStringLiteral("comport=") + comport.trimmed(),
                          QStringLiteral("HOSPITAL=") + HospitalShortName.trimmed()};
        if (act == QLatin1String("0"))
            lines << QStringLiteral("UserNo=") + SessionUserCodeUpper.trimmed();
        writeLines(board, lines);
    }
    // Written last, so the board settings are already in place when the request appears.
    return writeLines(f + QStringLiteral("CallBoardRequest.ini"),
                      {QStringLiteral("[Request]"), QStringLiteral("Act=") + act.trimmed(),
                       QStringLiteral("OutString=") + outString.trimmed()});
}

QString IdCardCheckDigit(const QString &number15)
{
    if (number15.size() != 15)
        return {};
    // isDigit also accepts digits of other scripts, which would break the arithmetic on '0' below;
    // the second test keeps to ASCII.
    for (QChar c : number15)
        if (!c.isDigit() || c.unicode() > '9')
            return {};
    // The century "19" goes in after the first six digits, making 17. For "1" followed by fourteen
    // zeros the weighted sum is 7 + 2 + 9 = 18, the remainder modulo 11 is 7, and the check
    // character is "5". Remainder 2 gives a lower-case "x".
    const QString digits = number15.left(6) + QStringLiteral("19") + number15.mid(6);
    static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += (digits.at(i).unicode() - '0') * weights[i];
    return digits + QLatin1Char("10x98765432"[sum % 11]);
}

void WriteCardDataFile(const QString &text, const QString &fileName)
{
    QFile::remove(fileName);
    writeLines(fileName, {text});
}
