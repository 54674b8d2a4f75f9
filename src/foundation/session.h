#pragma once
// The session context: who is logged in, in which store, for which hospital and
// on which database session. Lives from start-up to exit; filled by the start-up,
// the login and the session start, read everywhere.
#include <QString>
#include <QtGlobal>

class TfrmDB;
class QWidget;
class Tparameter;

// Copy of the session handed to the integrated reports and the public modules.
struct Tallvar {
    QString EmployeeName;
    QString BadgeNo;
    qint32 EmployeeId = 0;
    QString HospitalFullName;
    QString DeptName;
    qint32 DeptId = 0;
};

inline QString SystemCode;
inline TfrmDB *frmDB = nullptr;
inline int SessionEmployeeId = 0;
inline QString SessionEmployeeName;
inline QString SessionBadgeNo;
inline QString SessionUserCodeUpper;
inline int SessionDeptId = 0;
inline QString SessionDeptName;
inline int StoreDeptId = 24;
inline QString HospitalId;
inline QString HospitalFullName;
inline QString HospitalShortName;
inline QString DeptHospitalId;
inline QString DeptHospitalFilter;
inline QString DeptHospitalFilterA;
inline QString SessionOracleSid;
inline qint64 SessionLogSerial = 0;
inline qint64 SessionLogSerialCopy = 0;
inline QString ComputerName;
inline QString WorkstationIp; // the workstation's address, as the session log recorded it
inline QString DbHostName;
inline QString DbInstanceName;
inline QString LoadedVersion;
inline QString WorkstationNo;
inline QString WindowNo;
inline QString WindowName;
inline QString WindowStatus;
inline Tparameter *ParamCache = nullptr;
inline bool LoginSucceeded = false;
inline Tallvar SessionRecord;
inline bool ReportAdoConnected = false;
inline int PrinterDpiX = 0;
inline int PrinterDpiY10 = 0;

// The program folder (with a trailing separator), where Login.INI and the other files live.
QString ProgramFolder();
// Tests and tools point the program folder elsewhere.
void SetProgramFolder(const QString &folder);

// Process-wide set-up that runs before anything else.
void InitGlobals();

// Date and time display formats set by the global set-up.
inline QString ShortDateFormat = QStringLiteral("yyyy.MM.dd");
inline QChar DateSeparator = QLatin1Char('.');
inline QChar TimeSeparator = QLatin1Char(':');
inline QString ShortTimeFormat = QStringLiteral("HH:mm:ss");
