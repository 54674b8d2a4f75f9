/*
 * Loads the workstation's settings from Login.INI into the process-wide LoginIni variables, which
 * other code such as the insurance link then reads directly. ReadLoginIni reads them one after
 * another with a default for each, and the order matters because some defaults are values read
 * earlier. Two settings are checked as whole numbers, and a bad one throws, leaving the settings
 * after it as they were.
 */
#include "foundation/logini.h"

#include "foundation/decimaltext.h"
#include "foundation/session.h"
#include "platform/inifile.h"

#include <QFile>
#include <stdexcept>

// The name is joined on without a separator, so this relies on ProgramFolder ending in one.
QString LoginIniPath()
{
    return ProgramFolder() + QStringLiteral("Login.INI");
}

// Blanks around the number are accepted, but an empty text or any other character throws. The
// message quotes the text as it was read, untrimmed.
static int strictInt(const QString &v)
{
    bool ok = false;
    const int n = v.trimmed().toInt(&ok);
    if (!ok)
        throw std::runtime_error(NotAnIntegerMessage(v).toStdString());
    return n;
}

// Accepts either kind of slash as an ending. An empty dir comes back as "/", unlike folderOf in
// the insurance link, which keeps it empty.
static QString withSlash(QString dir)
{
    if (!dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\')))
        dir += QLatin1Char('/');
    return dir;
}

void ReadLoginIni()
{
    const TIniFile ini(LoginIniPath());
    auto rd = [&ini](const char *sec, const char *key, const QString &def) {
        return ini.ReadString(QLatin1String(sec), QLatin1String(key), def);
    };
    LoginIniZSKSERVERNAME = rd("MAIN", "ZSKSERVERNAME", QStringLiteral("N"));
    LoginIniCXKSERVERNAME = rd("MAIN", "CXKSERVERNAME", QStringLiteral("N"));
    LoginIniSERVERNAME = rd("MAIN", "SERVERNAME", DefaultServerName);
    LoginIniUSERNAME = rd("MAIN", "USERNAME", DefaultUserName);
    LoginIniLoginType = rd("MAIN", "LoginType", QStringLiteral("0"));
    // The semicolon becomes part of the stored value here and for ICKJ and BRKL, but not for YGKL
    // or YBKL; comparisons with these values have to allow for it.
    LoginIniCOM = rd("ICK", "COM", QStringLiteral("1")) + QLatin1Char(';');
    LoginIniICKJ = rd("ICK", "ICKJ", QStringLiteral("MW-RD-KW")) + QLatin1Char(';');
    LoginIniYGKL = rd("ICK", "YGKL", QStringLiteral("SLE4442"));
    LoginIniYGKL2 = rd("ICK", "YGKL2", QString());
    LoginIniBRKL = rd("ICK", "BRKL", QStringLiteral("SLE4442")) + QLatin1Char(';');
    LoginIniYBKL = rd("ICK", "YBKL", QStringLiteral("SLE4442"));
    LoginIniYB96 = strictInt(rd("ICK", "YB96", QStringLiteral("0")));
    LoginIniAUTOLOGIN = rd("LOGIN", "AUTOLOGIN", QStringLiteral("N")).trimmed();
    LoginIniAUTOUSER = rd("LOGIN", "AUTOUSER", QString()).trimmed();
    LoginIniAUTOPASS = rd("LOGIN", "AUTOPASS", QString()).trimmed();
    // Only a starting value: ReadInsuranceCard sets it to "0" or "1" as it works. It has to be
    // read before the YBJK and TLJK sections, which use it as their COMIN default and do not
    // follow later changes.
    LoginIniICKCOMIN = rd("ICK", "COMIN", QStringLiteral("0"));
    LoginIniAUTOC = rd("ICK", "AUTOC", QStringLiteral("0"));
    LoginIniCWXSFS = rd("ICK", "CWXSFS", QStringLiteral("0"));
    LoginIniCWXSSJ = rd("ICK", "CWXSSJ", QStringLiteral("2"));
    // Raises the setting to at least 2: "1" becomes "2", while "5" stays as written.
    if (strictInt(LoginIniCWXSSJ) < 2)
        LoginIniCWXSSJ = QStringLiteral("2");
    LoginIniAUTOO = rd("ICK", "AUTOO", QStringLiteral("0"));
    LoginIniDLDK = rd("ICK", "DLDK", QStringLiteral("0"));
    LoginIniYBJKDIR = rd("YBJK", "DIR", QString());
    LoginIniYBJKDIRCopy = LoginIniYBJKDIR;
    LoginIniYBJKEXE = rd("YBJK", "EXE", QStringLiteral("INSLINK1.EXE"));
    LoginIniYBJKCOMIN = rd("YBJK", "COMIN", LoginIniICKCOMIN);
    LoginIniTLJKDIR = rd("TLJK", "DIR", QString());
    LoginIniTLJKEXE = rd("TLJK", "EXE", QStringLiteral("INSLINK2.EXE"));
    LoginIniTLJKCOMIN = rd("TLJK", "COMIN", LoginIniICKCOMIN);
    LoginIniNHJKDIR = rd("NHJK", "DIR", QString());
    // Without a folder of its own, this falls back to the YBJK one, which therefore has to be read
    // first.
    if (LoginIniNHJKDIR.isEmpty())
        LoginIniNHJKDIR = LoginIniYBJKDIR;
    // The default "N" makes SendCallBoard return at once, so the display files are written only
    // where the setting is changed.
    LoginIniCallBoard = rd("CallBoard", "CallBoard", QStringLiteral("N"));
    LoginIniSFDXTYX = rd("OTHER", "SFDXTYX", QStringLiteral("N"));
    LoginIniXZDLBM = rd("OTHER", "XZDLBM", QString());
    LoginIniMRCKBH = rd("OTHER", "MRCKBH", QStringLiteral("0"));
    LoginIniCKTCXG = rd("OTHER", "CKTCXG", QStringLiteral("0"));
    LoginIniFYRYSFYXPY = rd("OTHER", "FYRYSFYXPY", QStringLiteral("N"));
    LoginIniCSBB = rd("OTHER", "CSBB", QStringLiteral("N"));
    LoginIniKPKH = rd("OTHER", "KPKH", QString());
    LoginIniFPNY = rd("OTHER", "FPNY", QString());
    LoginIniYBJKLB = rd("OTHER", "YBJKLB", QString()).toLower();
    LoginIniDeptOnly = rd("OTHER", "DeptOnly", QStringLiteral("0"));
    LoginIniYNDKWJML = rd("OTHER", "YNDKWJML", QString());
    LoginIniHSZT = rd("OTHER", "HSZT", QStringLiteral("N"));
    LoginIniMZCFLJ = rd("OTHER", "MZCFLJ", QStringLiteral("..\\MZCFFY"));
    LoginIniBQYZCFLJ = rd("OTHER", "BQYZCFLJ", QStringLiteral("..\\BQYZCFFY"));
    LoginIniYYID00 = rd("OTHER", "YYID00", QString());
    LoginIniJHERMJK = rd("OTHER", "JHERMJK", QStringLiteral("0"));
    LoginIniQMVEMR = rd("OTHER", "QMVEMR", QStringLiteral("0"));
    LoginIniDZQBJKDIR = withSlash(rd("DZQBJK", "DIR", ProgramFolder()));
    // The launch-parameter logins serve other system codes only; for this program they never apply.
    if (QFile::exists(QStringLiteral("./csbb.ini")))
        LoginIniCSBB = QStringLiteral("N");
    LoginIniGHDPrint = rd("Printer", "GHDPrint", QString());
    LoginIniFPPrint = rd("Printer", "FPPrint", QString());
    LoginIniQTPrint = rd("Printer", "QTPrint", QString());
}
