#pragma once
// The keys of Login.INI, one global each, filled by ReadLoginIni.
#include <QString>

// clang-format off
#define YK_LOGINI_STRINGS(X)                                                                                      \
    X(ZSKSERVERNAME) X(CXKSERVERNAME) X(SERVERNAME) X(USERNAME) X(LoginType) X(COM) X(ICKJ) X(YGKL) X(YGKL2)    \
    X(BRKL) X(YBKL) X(AUTOLOGIN) X(AUTOUSER) X(AUTOPASS) X(ICKCOMIN) X(AUTOC) X(CWXSFS) X(CWXSSJ) X(AUTOO)      \
    X(DLDK) X(YBJKDIR) X(YBJKDIRCopy) X(YBJKEXE) X(YBJKCOMIN) X(TLJKDIR) X(TLJKEXE) X(TLJKCOMIN) X(NHJKDIR)      \
    X(CallBoard) X(SFDXTYX) X(XZDLBM) X(MRCKBH) X(CKTCXG) X(FYRYSFYXPY) X(CSBB) X(KPKH) X(FPNY) X(YBJKLB)        \
    X(DeptOnly) X(YNDKWJML) X(HSZT) X(MZCFLJ) X(BQYZCFLJ) X(YYID00) X(JHERMJK) X(QMVEMR) X(DZQBJKDIR)          \
    X(GHDPrint) X(FPPrint) X(QTPrint)
// clang-format on

#define YK_DECLARE_LOGINI(name) inline QString LoginIni##name;
YK_LOGINI_STRINGS(YK_DECLARE_LOGINI)
#undef YK_DECLARE_LOGINI
inline int LoginIniYB96 = 0;

// The default of [MAIN] SERVERNAME: the database of a local installation.
inline const QString DefaultServerName = QStringLiteral("yk@localhost:5432");
inline const QString DefaultUserName = QStringLiteral("du_Zavudoze");

// Reads Login.INI from the program folder (GBK). A non-numeric [ICK] YB96 or
// CWXSSJ throws std::runtime_error, as the start-up expects.
void ReadLoginIni();
QString LoginIniPath();
