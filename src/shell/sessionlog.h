#pragma once
// The session log (one row of XT_XTRZ00 per session), the workstation the session
// runs on (XT_SQIPDZ) and the dispensing window it takes (BM_CKBM00).
#include "platform/processes.h"

#include <QString>
#include <functional>

// "Y": the chosen window is marked working; "M" the same except for the systems "R" and "2".
inline QString ParamYF_CKJRZTXG = QStringLiteral("Y");

// Writes the session's row and the department's hospital values of the session.
// A failed insert reports "系统登陆失败！" and ends the program.
void WriteLoginLog();
// The logout time of the current row; failures roll back silently.
void WriteLogoutTime();
// Logout time, workstation free and, with [OTHER] CKTCXG "Y", the window left.
void ReleaseWorkstation();
// Finds the workstation by its address and takes a window of the store; false stops the login.
bool ChooseWorkstationWindow();

// The first IPv4 address of the host name; the previous value stays when it does not resolve.
QString GetLocalIP();
// Tests give the workstation an address of their choosing; an empty function restores the host's.
void SetLocalIpSource(std::function<QString()> source);
