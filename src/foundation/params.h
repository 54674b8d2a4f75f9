#pragma once
// System parameters (XT_XTCS00) and per-user options (XT_YHCS00).
#include <QList>
#include <QString>
#include <QStringList>

#include "foundation/lookuptypes.h"

struct TCS {
    QString NAME00;
    QString VALUE0;
};

// The parameters of this system and the user's hospital, read once at login.
class Tparameter
{
public:
    explicit Tparameter(const QString &systemCode);
    bool LoadParameter(const QString &systemCode);
    QString GetCS(const QString &name, const QString &def) const;
    const QList<TCS> &rows() const { return m_rows; }

private:
    QList<TCS> m_rows;
};

// X(key, default) for the string keys copied by LoadSystemParams; U marks an untrimmed key.
// clang-format off
#define YK_PARAM_STRINGS(X, U)                                                                                  \
    X(YK_ZRJRCJ, "Y") X(YF_SFXSGJJ, "Y") X(YK_DJSFDYXM, "Y") X(YK_RCKTJDSFDYKH, "Y") X(YK_RCKTJDSFKZSRHS, "Y") \
    U(YK_DBRKSFXYQRSH, "Y") X(YK_SFXSKCPCHJ, "Y") X(YK_CRMXTJSFASCPHTJ, "Y") X(YK_RKCXGNKZ, "0")                \
    X(YK_YYGXH, "0") X(YK_RKHBDYFS, "0") X(YK_CRKDSHDJXZFS, "0") U(YK_CGJHDDYPLSX, "0") X(YK_SLDRYXSFS, "0")    \
    X(YK_SLDRYXSFSNEW, "0") X(YK_SFYZQXSZFS, "0") X(YK_CKDHZCXCXFS, "0") X(YK_KYYKBMBH, "0") X(YK_YKTHFS, "0") \
    X(YK_FKTZSDYFS, "0") X(YK_FKTZSDYZDYID, "0") X(YK_YKZJJTCGD, "0") X(YK_RKLSJSF, "1") X(YK_YWSCTP_BCLJ, "") \
    X(YK_DJSFSYZDYGS, "N;N;N;N;N;N;N;N") X(YK_GHDWSFXSCXLK, "N;N") X(YK_CJWZTZ, "N")                           \
    X(YK_CGJHSRHSHSFXSYFKC, "N") X(YK_RCKYKSFSH, "N") X(YK_SFXSPFJ, "N") X(YK_SFXSCJPH, "N")                    \
    X(YK_TKTHSFHBCRK, "N") X(YK_YF_LSJSFDLGL, "N") X(YK_QLDSFDYYZ, "N") X(YK_YFZDRKRQ, "N")                    \
    X(YK_CGJJHSFXSQYKC, "N") X(YK_SFYXJZDYJXC, "N") X(YK_QLDSFDYPH, "N") X(YK_CGJHSFXSCKSL, "N")               \
    X(YK_RKQRSFSCQLD, "N") X(YK_CKDSFFYDY, "N") X(YK_SFGWPFJ, "N") X(YK_RKZKJESFXSSWR, "N")                    \
    X(YK_RKDSFCJTHBZ, "N") X(YK_SFZJCXYFKC, "N") X(YK_RKDSFZJZBH, "N") X(YK_SFQYLSYP, "N")                     \
    X(YK_THDQRSFYXXGGJJ, "N") X(YF_SFDLSJGL, "N") X(YK_LYSFXYLYQR, "N") X(YK_SFQYHHCGGN, "N")                  \
    X(YK_QTSXSFWHDJ, "N") X(YK_SFYTYMLT, "N") X(YK_YDSFDDWH, "N") X(YK_RKSRLQYHWZ, "N") X(YK_CGSLSFMRWL, "N")  \
    X(YK_PDCXSFALBHJ, "N") X(YK_YLJXSFMRQB, "N") X(YK_RKSFYXSRBTLBYP, "N") X(YK_MJYPRKZDYDJ, "N")              \
    X(YK_SFZJYPZCZ, "N") X(YK_QYNBFJK, "N") U(YK_TKQRBCLYFKCDYF, "N") U(YK_SFYXXGJCCYBB, "N")                  \
    X(YK_YF_ZDCKRQ, "N") X(ZS_CFJBKSSJB, "N") X(YK_YPMCZDNR, "N") X(YK_SFSLWLSFTS, "N")                        \
    X(YK_KCCXSFADPCXS, "N") X(YK_CGJHSHDYNRSFZJHJ, "N") X(YK_RKDBZSFGCSHDH, "N") X(YK_YXQSFKYZLRDKYF, "N")     \
    X(YK_YSHDJSFYXCD, "N") X(YK_SFXSYFKC, "N") X(YK_RKMXZSFZXSGHDW, "N") X(YK_CKMXZZXSYFBM, "N")               \
    X(YK_KJFLMXZSFKCQYSJ, "N") X(YK_THCKSFXSRKPC, "N") X(YK_SFXSGYFKC, "N") X(YK_YDWHXSYBYBDY, "N")            \
    X(YK_YPZLPDSFYJLDW, "N") X(YK_YPCGJHTQSFBYXXG, "N") X(YK_CGKCXEXGJL, "N") X(YK_SFXSGYFSYL, "N")
// clang-format on

// clang-format off
#define YK_PARAM_INTS(X)                                                                                       \
    X(YK_RCKTJDDYHS, 10) X(YK_CGJHDSRHS, 10) X(YK_CKDFYJGHS, 5) X(YK_CRDJPMKD, 12) X(YK_DJQSGD, 100)           \
    X(YK_DJZTDXZJS, 0)
// clang-format on

#define YK_DECLARE_PARAM_S(key, def) inline QString Param##key = QStringLiteral(def);
#define YK_DECLARE_PARAM_I(key, def) inline int Param##key = def;
YK_PARAM_STRINGS(YK_DECLARE_PARAM_S, YK_DECLARE_PARAM_S)
YK_PARAM_INTS(YK_DECLARE_PARAM_I)
#undef YK_DECLARE_PARAM_S
#undef YK_DECLARE_PARAM_I

inline QString ParamYK_RKDSRSFXSSWSBZD = QStringLiteral("N");
inline QString ParamYK_RKDSRSFXSSWSBZD2 = QStringLiteral("N");

// Per-user options.
inline QString UserInputMethod = QStringLiteral("中文 (简体) - 智能 ABC");
inline bool UserRowColors = true;
inline int UserHintRows = 10;
inline TPPFXValue UserMatchMode = pvXHPP;
inline TSRMValue UserInputField = svPYM;
inline QString UserYK_SFDYRKD = QStringLiteral("N");
inline QString UserYK_SFDYCKD = QStringLiteral("N");
inline QString UserYK_RKTJ_XY = QStringLiteral("Y");
inline QString UserYK_RKTJ_ZCY = QStringLiteral("Y");
inline QString UserYK_RKTJ_CY = QStringLiteral("Y");
inline QString UserYK_CKTJ_XY = QStringLiteral("Y");
inline QString UserYK_CKTJ_ZCY = QStringLiteral("Y");
inline QString UserYK_CKTJ_CY = QStringLiteral("Y");
inline QString UserYK_RCKTJ_XY = QStringLiteral("Y");
inline QString UserYK_RCKTJ_ZCY = QStringLiteral("Y");
inline QString UserYK_RCKTJ_CY = QStringLiteral("Y");
inline QString UserYK_GXGHDW = QStringLiteral("N");
inline QString UserYK_SFPFJPD = QStringLiteral("N");
inline QString UserYK_SYLSRKD = QStringLiteral("N");

// Per document kind the id of the database print template, "N" for the built-in layout.
inline QStringList CustomPrintFlags;
inline QStringList SupplierDisplayFlags;

// Copies the system parameters and the user's options into the globals.
// A non-numeric integer key throws, leaving the rest unloaded, as the session start expects.
void LoadSystemParams();
// Restores every global above to its built-in default (tests and a fresh process only).
void ResetSystemParamsForTest();
