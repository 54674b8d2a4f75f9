#pragma once
// What the login form and the logout dialog share: the stores a user may log
// into, the check of the user's rights to the system and the session's names.
#include <QList>
#include <QString>
#include <QStringList>

struct LoginDepartments {
    QStringList names;
    QList<int> numbers;
};

// The stores open to the login name (upper-cased) for the department kinds of the
// system (one character each), narrowed by Login.INI; without kinds, the user's own department.
LoginDepartments LoadLoginDepartments(const QString &loginUpper, const QString &deptKinds);
// Whether the user holds the system through a group or a module right. firstSelect is the
// caller's select of the "super" row ("Select '0' as XTDM00" or "Select '00' as XTDM00").
bool CheckSystemRightsFor(const QString &firstSelect, const QString &loginName);
// SessionEmployeeName and SessionBadgeNo of SessionEmployeeId.
void LoadEmployeeNames();
// The first field of the first row as text; empty without a row, "-1" when the query fails.
QString QueryFirstValue(const QString &sql, const QVariantList &params = {});
// The department kinds of the system as recorded for it.
QString LoadDepartmentKinds();

#include <exception>
// An unexpected failure inside a handler, shown the way the program shows any error box.
void ShowHandlerError(const std::exception &e);
