#pragma once
// Shared routines: statements on the main connection, single values, sequences,
// pinyin codes, the database clock, dates and small text helpers.
// None of them commits: callers end their writes through the transaction guard.
#include <QDate>
#include <QList>
#include <QPair>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

class QPainter;
class QFont;

// Runs a statement on the main connection; exceptions (DbError) pass to the caller.
void ExecSql(const QString &sql, const QVariantList &params = {});
bool RunSQL(const QString &sql, const QVariantList &params = {});
// The first field of the first row as text; empty without a row; "-1" when anything fails.
QString QueryValue(const QString &sql, const QVariantList &params = {});
qint64 GetSequenceValue(const QString &sequenceName);
void GetPyWbCode(const QString &text, QString &py, QString &wb);

QString GetServerDateTimeText(const QString &mask);
QString ServerDate();
QString ServerTime();
// Keeps the workstation clock offset to the database clock.
void SyncClockWithServer();

QString DateToYMD(const QDate &date);
QString YMDToDisplay(const QString &text);
// The display text of a stored "YYYYMMDD" field value.
QString YMDFieldText(const QString &fieldText);
bool IsValidDateStr(const QString &text);
QString DateToChineseText(const QString &text);

QString IncCode(const QString &code);
// The amount in Chinese capital figures; above 9999999999999.99 (or not a number) it says
// "金额溢出." and gives the empty text.
QString MoneyToChinese(double amount);
bool HasAtMost3Decimals(const QString &text);
QString PadRight(const QString &text, int len, QChar ch);
bool IsAllDigits(const QString &text);
void FindDuplicate(const QStringList &values, QString &dup, bool &allDifferent);
void ListItemByInstr(const QString &list, const QString &sep, int n, QString &item);

// One row of framed cells on a print job; widths in tenths of an inch. Y advances two tenths of an inch.
struct PrintCell {
    QString text;
    int widthTenths = 0;
};
void PrintRowCells(QPainter &painter, const QList<PrintCell> &cells, bool frame, const QFont &font, int height, int &y,
                   int left);
// Set while a print job is being cancelled: PrintRowCells then draws nothing.
inline bool PrintAborted = false;
