/*
 * Builds the list of card readers from Login.INI values and reads a card by trying each reader
 * with each of its card types until one answers. PrepareCardReaders has to run first, because it
 * fills the shared CardSetup() that the reading walks; with no reader counted, every read is
 * refused. ReadCardLogin calls ReadCardRecord, which calls ReadCardByType: the innermost leaves
 * the numbers in the globals CardNo and CardInnerNo, the middle one looks up the row holding both,
 * and the outer one accepts only state 1. A read also changes some of the Login.INI globals, and
 * those changes last beyond the call.
 */
#include "foundation/cardread.h"

#include "foundation/db.h"
#include "foundation/insurancelink.h"
#include "foundation/logini.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "platform/cardreader.h"
#include "platform/inifile.h"

#include <QSqlQuery>

namespace {

// The WHERE clause is left open at its end so that ParseCardTypeLists can append further "and"
// conditions and the ordering.
const char *const CardTypeSql = "Select KLDH00,KLLB00,KHQZBH From IC_KLDM00 where SYBZ00 <> '0'"
                                " and KLDH00 not in ('ALL','YY-ALL','YB-ALL','CK','JMCK')";

void report(const QString &text)
{
    ShowErrorByMode(text, LoginIniCWXSFS);
}

CardReader &reader()
{
    if (!InstalledCardReader()) {
        // A workstation without a reader of its own reads the device file its driver
        // fills; Login.INI [ICK] DEVICE names it.
        QString device = ProgramFolder() + QStringLiteral("ICCard.txt");
        try {
            // The default path is passed in and also stays in place if reading the file throws, so
            // a reader is installed either way.
            device = TIniFile(LoginIniPath()).ReadString(QStringLiteral("ICK"), QStringLiteral("DEVICE"), device);
        } catch (const std::exception &) {
        }
        InstallCardReader(std::make_unique<FileCardReader>(device));
    }
    return *InstalledCardReader();
}

bool allOf(const QString &text, QChar c)
{
    // Without this, an empty slice of a short buffer would pass the loop and count as blank.
    if (text.isEmpty())
        return false;
    for (QChar x : text)
        if (x != c)
            return false;
    return true;
}

// A blank card reads as nothing but "F" or "0" where the number stands.
bool blankCard(const QString &buffer, bool insurance)
{
    if (!insurance && buffer.startsWith(QLatin1String("9D01")) && allOf(buffer.mid(14, 10), QLatin1Char('0')))
        return true;
    // Buffers under 31 characters are judged by their first 15, longer ones by the 15 that start
    // at index 14. All 15 must be the same filler, so a mixture of "F" and "0" is not blank.
    const QString part = (buffer.size() < 31 || insurance) ? buffer.left(15) : buffer.mid(14, 15);
    return allOf(part, QLatin1Char('F')) || allOf(part, QLatin1Char('0'));
}

// Accepts digits, capital letters and "@" only. On failure taken is the index of the first refused
// character: "12a4" gives 2. An empty text passes.
bool validCardCharacters(const QString &text, int &taken)
{
    taken = 0;
    for (QChar c : text) {
        const bool ok = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                        (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('@');
        if (!ok)
            return false;
        ++taken;
    }
    return true;
}

} // namespace

CardReaderSetup &CardSetup()
{
    static CardReaderSetup setup;
    return setup;
}

// "1;2;" splits into "1", "2" and an empty tail, giving two readers, while "1;2" gives only one.
// An entry that is no number still counts as a reader and gets port 1; entries after the fourth
// are dropped.
void ParsePortList(const QString &text)
{
    CardReaderSetup &s = CardSetup();
    const QStringList parts = text.split(QLatin1Char(';'));
    s.ReaderCount = 0;
    // Only the entries closed by ";" count (Login.INI values get one appended).
    for (int i = 0; i + 1 < parts.size() && i < 4; ++i) {
        bool ok = false;
        const int port = parts.at(i).trimmed().toInt(&ok);
        s.ReaderPorts[i] = ok ? port : 1;
        ++s.ReaderCount;
    }
}

// Follows the same rule of closing semicolons as ParsePortList, so index r means the same reader
// in both. Places without an entry are emptied; the texts are not trimmed, which is why callers
// trim the model names.
void SplitReaderList(const QString &text, QString (&out)[4])
{
    const QStringList parts = text.split(QLatin1Char(';'));
    for (int i = 0; i < 4; ++i)
        out[i] = i + 1 < parts.size() ? parts.at(i) : QString();
}

// Semicolons separate readers and commas separate types. "SLE4442,YB-ALL;SLE4442;" gives reader 0
// SLE4442 followed by the types in use whose KLLB00 is '1', and reader 1 SLE4442 alone. A name
// without a matching row adds nothing. A reader with a group always gets "END", one without a
// group keeps an entirely empty list.
void ParseCardTypeLists(const QString &text)
{
    CardReaderSetup &s = CardSetup();
    const QStringList groups = text.split(QLatin1Char(';'));
    for (int r = 0; r < 4; ++r) {
        s.ReaderCardTypes[r].clear();
        if (r + 1 >= groups.size())
            continue;
        for (const QString &raw : groups.at(r).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString type = raw.trimmed();
            QString sql = QString::fromLatin1(CardTypeSql);
            QVariantList params;
            if (type == QLatin1String("YY-ALL"))
                sql += QStringLiteral(" and KLLB00 = '0'");
            else if (type == QLatin1String("YB-ALL"))
                sql += QStringLiteral(" and KLLB00 = '1'");
            else if (type != QLatin1String("ALL")) {
                sql += QStringLiteral(" and KLDH00 = ?");
                params << type;
            }
            QSqlQuery q = His().exec(sql + QStringLiteral(" Order by SYBZ00"), params);
            while (q.next())
                s.ReaderCardTypes[r] << q.value(0).toString().trimmed();
        }
        s.ReaderCardTypes[r] << QStringLiteral("END");
    }
    // A size of 1 is the "END" mark alone, so the warning appears when neither of the first two
    // readers has a usable type.
    if (s.ReaderCardTypes[0].size() <= 1 && s.ReaderCardTypes[1].size() <= 1)
        ShowWarning(QStringLiteral("该ICKL卡类型在数据库中不存在"));
}

void PrepareCardReaders()
{
    CardReaderSetup &s = CardSetup();
    ParsePortList(LoginIniCOM);
    SplitReaderList(LoginIniICKJ, s.ReaderModels);
    ParseCardTypeLists(LoginIniBRKL);
    SplitReaderList(LoginIniBRKL, s.ReaderCardTypeTexts);
    s.CurrentPort = s.ReaderPorts[0];
    s.CurrentModel = s.ReaderModels[0];
    // This must come before the ORBE-750 loop below: once renamed, the first of several readers
    // keeps its full type list, whereas a single ORBE-750 is cut to one type. CurrentModel was
    // copied earlier and has to be set again, and LoginIniICKJ is rewritten to agree with the
    // setup.
    if (s.ReaderCount > 1 && s.ReaderModels[0].trimmed() == QLatin1String("ORBE-750")) {
        s.ReaderModels[0] = QStringLiteral("MW-CPU");
        s.CurrentModel = s.ReaderModels[0];
        LoginIniICKJ = QStringLiteral("MW-CPU;") + s.ReaderModels[1].trimmed() + QLatin1Char(';');
    }
    for (int r = 0; r < 2; ++r) {
        if (s.ReaderModels[r].trimmed() != QLatin1String("ORBE-750"))
            continue;
        QStringList &types = s.ReaderCardTypes[r];
        // An empty list is padded first so that the writes to types[0] and types[1] stay in range.
        while (types.size() < 2)
            types << QStringLiteral("END");
        // The list ends up as one type and "END": {"SLE4442", "YB-ALL types", "END"} becomes
        // {"YB-CPUK", "END"}, while a leading YB-FZYB is kept.
        if (types[0] != QLatin1String("YB-FZYB") && types[0] != QLatin1String("YB-CPUK"))
            types[0] = QStringLiteral("YB-CPUK");
        types[1] = QStringLiteral("END");
        types = types.mid(0, 2);
    }
    s.CardTypeList = s.ReaderCardTypes[0].mid(0, 10);
}

void ShowCardState(int state)
{
    switch (state) {
    case 0:
        ShowWarning(QStringLiteral("此卡为空白卡"));
        break;
    case 1:
        ShowWarning(QStringLiteral("此卡为有效卡"));
        break;
    case 2:
        ShowWarning(QStringLiteral("此卡为暂停使用卡"));
        break;
    case 3:
        ShowWarning(QStringLiteral("此卡为作废卡"));
        break;
    case 4:
        ShowWarning(QStringLiteral("此卡为无效卡"));
        break;
    default:
        ShowWarning(QStringLiteral("请找管理员求助"));
    }
}

// The variable code drives the whole walk: it starts at 24, 0 means a card was read, and any other
// value left at the end becomes the error shown. On success cardType holds the type that answered;
// after a failed walk it is the last one tried. The hospital check, the prefixes and the data file
// follow only after a successful read.
bool ReadCardByType(const QString &mode, QString &cardType)
{
    CardReaderSetup &s = CardSetup();
    LoginKind = QStringLiteral("ICK");
    bool insurance = false;
    int code = 24;
    QString kind;
    QString prefix;
    if (s.ReaderCount < 1) {
        report(QStringLiteral("login.ini中卡参数设置错误！"));
        return false;
    }
    if (LoginIniAUTOC == QLatin1String("1"))
        LoginIniICKCOMIN = QStringLiteral("0");
    if (LoginIniAUTOO == QLatin1String("1")) {
        LoginIniICKCOMIN = QStringLiteral("0");
        LoginIniYBJKCOMIN = QStringLiteral("1");
    }
    QString windowClass;
    if (LoginIniICKCOMIN == QLatin1String("1")) {
        QSqlQuery q = His().exec(QStringLiteral("Select VALUE0 From XT_XTCS00 Where NAME00 = 'IC_YBYYJKLM'"));
        windowClass = q.next() ? q.value(0).toString().trimmed() : QString();
    }
    // The class name stays empty unless LoginIniICKCOMIN was "1". After this line a "1" therefore
    // means that a link was found, until a KW-NH-YKT reader sets it again in the loop.
    if (!FindInsuranceLink(windowClass))
        LoginIniICKCOMIN = QStringLiteral("0");

    const bool twoEmployeeTypes = !LoginIniYGKL2.trimmed().isEmpty();
    QString buffer1;
    QString buffer2;
    for (s.CurrentReader = 0; s.CurrentReader < s.ReaderCount && code != 0; ++s.CurrentReader) {
        const int r = s.CurrentReader;
        const bool lastReader = r == s.ReaderCount - 1;
        s.CurrentPort = s.ReaderPorts[r];
        s.CurrentModel = s.ReaderModels[r].trimmed();
        if (s.CurrentModel == QLatin1String("KW-NH-YKT"))
            LoginIniICKCOMIN = QStringLiteral("1");
        // This path returns at once, past the character, hospital and prefix steps below, so it
        // adds "CPUK" itself and uses one number for both globals. The comparison is with the
        // reader's whole type text: "SLE4442" alone excludes it, "SLE4442,YB-ALL" does not.
        if (LoginIniICKCOMIN == QLatin1String("1") && s.CurrentModel == QLatin1String("KW-NH-YKT") &&
            s.ReaderCardTypeTexts[r] != QLatin1String("SLE4442")) {
            QString number;
            QString second;
            if (!ReadInsuranceCard(QStringLiteral("1"), number, second))
                return false;
            CardNo = QStringLiteral("CPUK") + number.trimmed();
            CardInnerNo = CardNo;
            cardType = QStringLiteral("YB-CPUK");
            return true;
        }
        if (mode == QLatin1String("0")) {
            s.CardTypeList = {LoginIniYGKL};
            if (twoEmployeeTypes)
                s.CardTypeList << LoginIniYGKL2;
            s.CardTypeList << QStringLiteral("END");
        } else {
            s.CardTypeList = s.ReaderCardTypes[r].mid(0, 10);
            // Taking ten entries can cut off the "END" mark, so it is put back; the loop below and
            // the test for the last type look for it.
            if (s.CardTypeList.isEmpty() || s.CardTypeList.last() != QLatin1String("END"))
                s.CardTypeList << QStringLiteral("END");
        }
        // With a single employee type there is nothing else to try, so a failure ends this
        // reader's turn.
        const bool tryNextType = mode != QLatin1String("0") || twoEmployeeTypes;
        for (int t = 0; t < s.CardTypeList.size() && s.CardTypeList.at(t) != QLatin1String("END"); ++t) {
            const QString type = s.CardTypeList.at(t).trimmed();
            // Reset for each type, so that a failed attempt leaves no number or insurance mark
            // behind for the next one.
            insurance = false;
            cardType = type;
            CardNo.clear();
            CardInnerNo.clear();
            buffer1 = QString(140, QLatin1Char('0'));
            buffer2 = QString(140, QLatin1Char('0'));
            QSqlQuery known = His().exec(QStringLiteral("Select KLDH00,KLLB00,KHQZBH from IC_KLDM00 where SYBZ00 <> '0'"
                                                        " and KLDH00 not in ('ALL','YY-ALL','YB-ALL') and KLDH00 = ?"
                                                        " and KLDH00 not in ('CK','JMCK')"),
                                         {type});
            if (!known.next()) {
                // An unknown type is reported only when no further type or reader is left that
                // could still match.
                const bool lastType =
                    t + 1 >= s.CardTypeList.size() || s.CardTypeList.at(t + 1) == QLatin1String("END");
                if (lastType && lastReader)
                    report(QStringLiteral("卡类型不正确,不是此类病人的卡类型!"));
                if (mode == QLatin1String("0") && !twoEmployeeTypes)
                    break;
                continue;
            }
            kind = known.value(1).toString().trimmed();
            prefix = known.value(2).toString().trimmed();
            try {
                const bool ykt = s.CurrentModel == QLatin1String("YKT-1B1") || s.CurrentModel == QLatin1String("YKT-1");
                const bool interfaceCard =
                    (ykt && (type == QLatin1String("YB-FZYB") || type == QLatin1String("YB-FJYB") ||
                             type == QLatin1String("YB-MTYB"))) ||
                    (type == QLatin1String("YB-LYYB") && InsLink1Running == QLatin1String("Y") &&
                     LoginIniAUTOO == QLatin1String("0"));
                // Identity cards wait for the last reader, so the readers before it get their turn
                // with the ordinary types first.
                const bool idCard = (type == QLatin1String("YB-SFZH") || type == QLatin1String("YB-NPYB")) &&
                                    InsLink1Running == QLatin1String("Y") && LoginIniAUTOO == QLatin1String("1") &&
                                    lastReader;
                if (interfaceCard) {
                    insurance = true;
                    if (ReadInsuranceCard(QStringLiteral("2"), CardNo, CardInnerNo)) {
                        code = 0;
                        CardInnerNo = CardNo;
                    } else {
                        // On failure CardNo carries the interface's answer. "valid0=FALSE" gives
                        // 21, which stops this reader's types; anything else gives 24, which lets
                        // the next type be tried.
                        code = CardNo == QLatin1String("valid0=FALSE") ? 21 : 24;
                    }
                } else if (idCard) {
                    insurance = true;
                    if (!ReadInsuranceCard(QStringLiteral("3"), CardNo, CardInnerNo)) {
                        code = CardNo == QLatin1String("valid0=FALSE") ? 21 : 24;
                    } else {
                        const QString identity = CardNo;
                        const QString card = CardInnerNo;
                        auto inner = [](const QString &number) {
                            QSqlQuery q =
                                His().exec(QStringLiteral("Select ICKNBH From IC_YHXX00 where ICKH00=?"), {number});
                            return q.next() ? q.value(0).toString().trimmed() : QString();
                        };
                        // The card may be registered under different numbers, so the prefix is
                        // tried with the card number, then with the identity number, and for a
                        // 15-character identity also with the number IdCardCheckDigit returns. The
                        // first hit supplies the inner number, used for both globals.
                        QString found = inner(prefix + card);
                        if (found.isEmpty())
                            found = inner(prefix + identity);
                        QString converted;
                        if (found.isEmpty() && identity.size() == 15) {
                            converted = IdCardCheckDigit(identity);
                            if (!converted.isEmpty())
                                found = inner(prefix + converted);
                        }
                        if (!found.isEmpty()) {
                            CardNo = found;
                            CardInnerNo = found;
                            code = 0;
                        } else {
                            QSqlQuery q = His().exec(
                                QStringLiteral("Select ICKH00 from IC_YHXX00 where BRID00 in (select BRID00 from"
                                               " BM_BRXXB0 where YBID00=?) and ZT0000 in ('0','1') limit 1"),
                                {identity});
                            if (q.next()) {
                                // Drops the first four characters of the stored number and takes
                                // up to 18 after them; for a type of kind "1" the prefix is put in
                                // front again further down.
                                CardNo = q.value(0).toString().mid(4, 18);
                                CardInnerNo = CardNo;
                                code = 0;
                            } else {
                                code = 5;
                                report(
                                    converted.isEmpty()
                                        ? QStringLiteral("请先在院内卡具上将该医保卡入库！")
                                        : QStringLiteral(
                                              "请先在院内卡具上将该医保卡入库！如果入库不成功，那该卡可能是作废卡！"));
                            }
                        }
                    }
                } else {
                    if (LoginIniICKCOMIN == QLatin1String("1")) {
                        QString a;
                        QString b;
                        ReadInsuranceCard(QStringLiteral("0"), a, b);
                    }
                    // The 140 zeros set above must be gone before the read, or they could be taken
                    // for card content.
                    buffer1.clear();
                    buffer2.clear();
                    code =
                        reader().ReadCard(QStringLiteral("1"), s.CurrentPort, s.CurrentModel, type, buffer1, buffer2);
                }
            } catch (const std::exception &) {
                if (lastReader)
                    report(QStringLiteral("读卡号失败"));
                return false;
            }
            if (code == 0) {
                // A blank card turns the success into code 24 and leaves the type loop: other
                // types on this reader are skipped, but the next reader is still tried.
                if (!insurance && blankCard(buffer1, insurance))
                    code = 24;
                break;
            }
            // Codes from 23 up move on to the next type, lower ones such as 21 end this reader's
            // turn. The bound on t stops after the tenth type.
            if (code >= 23 && tryNextType && t < 9)
                continue;
            break;
        }
        // Leaving by break skips the loop's increment, so CurrentReader still names the reader
        // that gave the card.
        if (code == 0)
            break;
    }
    if (code != 0) {
        const QString type = cardType;
        report(reader().ErrorString(code, s.CurrentModel, type) + QLatin1Char(':') + s.CurrentModel + QLatin1Char(':') +
               type + QLatin1Char(':') + QString::number(code));
        return false;
    }
    // Insurance reads have already filled CardNo and CardInnerNo; here the reader's two buffers
    // are checked and copied, and the globals are set only when both pass.
    if (LoginIniICKCOMIN == QLatin1String("0") && !insurance) {
        int taken = 0;
        if (!validCardCharacters(buffer1, taken)) {
            report(QStringLiteral("读卡号失败，该卡不是合法卡片！:") + QString::number(taken));
            return false;
        }
        if (!validCardCharacters(buffer2, taken)) {
            report(QStringLiteral("读卡号失败，该卡不是合法卡片！:") + QString::number(taken));
            return false;
        }
        CardNo = buffer1;
        CardInnerNo = buffer2;
    }
    // Characters 2 to 7 of such a card are compared as the hospital number: "1123456789" gives
    // "123456". The outer and inner numbers must agree on it, and a hospital other than this one
    // must be listed in IC_YYID00.
    if (cardType == QLatin1String("SLE4442") && !CardNo.isEmpty() && CardNo.at(0).isDigit()) {
        const QString hospital = CardNo.mid(1, 6);
        if (hospital != CardInnerNo.trimmed().mid(1, 6)) {
            // The text is put together before the clearing below, since it shows the numbers being
            // cleared.
            const QString shown = QStringLiteral("该卡不是合法卡片！:") + CardNo + QLatin1Char(':') + CardInnerNo;
            cardType.clear();
            CardNo.clear();
            CardInnerNo.clear();
            report(shown);
            return false;
        }
        if (hospital != HospitalId.trimmed() && !CardNo.startsWith(QLatin1String("OLD"))) {
            QSqlQuery q = His().exec(QStringLiteral("Select YYID00 from IC_YYID00 where YYID00 = ?"), {hospital});
            if (!q.next()) {
                cardType.clear();
                CardNo.clear();
                CardInnerNo.clear();
                // The parameter only chooses how the refusal is shown; the card is refused either
                // way. Without a parameter cache the value counts as "N".
                const QString warn = ParamCache
                                         ? ParamCache->GetCS(QStringLiteral("SF_BRWJKSFQYXTS"), QStringLiteral("N"))
                                         : QStringLiteral("N");
                if (warn != QLatin1String("N"))
                    ShowWarning(QStringLiteral("此卡为外院卡或在本院未登记,请到收费处建卡登记！"));
                else
                    report(QStringLiteral("该卡不是本院合法使用卡片！"));
                return false;
            }
        }
    }
    // Must follow the hospital check, which relies on the position of the digits in the bare
    // number. "MT123" becomes "MTYB123"; other numbers get the type's KHQZBH in front, and
    // ReadCardRecord then searches with the result.
    if (kind == QLatin1String("1")) {
        auto prefixed = [&prefix](const QString &n) {
            return n.startsWith(QLatin1String("MT")) ? QStringLiteral("MTYB") + n.mid(2) : prefix + n;
        };
        CardNo = prefixed(CardNo);
        CardInnerNo = prefixed(CardInnerNo);
    }
    if (cardType == QLatin1String("SLE4442") && !LoginIniYNDKWJML.trimmed().isEmpty()) {
        // The sites that keep the card-data file are listed in Login.INI [OTHER] DKWJYYID.
        QString sites;
        try {
            sites = TIniFile(LoginIniPath()).ReadString(QStringLiteral("OTHER"), QStringLiteral("DKWJYYID"), QString());
        } catch (const std::exception &) {
        }
        // If the entry cannot be read the list stays empty and no file is written. Entries are not
        // trimmed, so "A, B" does not match hospital "B".
        if (sites.split(QLatin1Char(','), Qt::SkipEmptyParts).contains(HospitalId.trimmed()))
            WriteCardDataFile(CardNo, LoginIniYNDKWJML.trimmed() + QStringLiteral("/dk.txt"));
    }
    return true;
}

// Both numbers must match the same row. The output parameters are written only when a row is
// found, and a database error ends in the same message as a missing card. The state is handed back
// without being judged.
bool ReadCardRecord(const QString &mode, QString &cardNumber, int &employeeNo, int &state, QString &kmh,
                    QString &patientId)
{
    QString type;
    if (!ReadCardByType(mode, type))
        return false;
    try {
        QSqlQuery q = His().exec(QStringLiteral("select ICKH00,YGBH00,BRID00,KMH000,ZT0000 from IC_YHXX00"
                                                " where ICKH00 = ? and ICKNBH = ?"),
                                 {CardNo, CardInnerNo});
        if (q.next()) {
            cardNumber = q.value(0).toString().trimmed();
            employeeNo = q.value(1).toInt();
            patientId = q.value(2).toString().trimmed();
            kmh = q.value(3).toString().trimmed();
            state = q.value(4).toInt();
            return true;
        }
    } catch (const std::exception &) {
    }
    report(QStringLiteral("在数据库中不存在此IC卡,请入库登记！"));
    return false;
}

// For a card in any other state the output parameters are already filled although the result is
// false, so callers must go by the result.
bool ReadCardLogin(const QString &mode, QString &cardNumber, int &employeeNo, QString &kmh, QString &patientId)
{
    int state = -1;
    if (!ReadCardRecord(mode, cardNumber, employeeNo, state, kmh, patientId))
        return false;
    if (state == 1) {
        LoginKind = QStringLiteral("ICK");
        return true;
    }
    ShowCardState(state);
    return false;
}
