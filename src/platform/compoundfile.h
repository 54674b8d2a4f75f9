#pragma once
// The streams of an OLE compound file, the container of the older binary workbooks:
// a small reader of its sector tables and directory, enough to take one stream that
// stands at the top of the file (a .xls keeps its cells in the "Workbook" stream).
#include <QByteArray>
#include <QString>

// The bytes of the stream of that name (letter case ignored) directly under the
// file's root, or nothing with the reason in error when the file holds none or is
// damaged. A stream inside a nested storage (an object embedded in the workbook) is
// never taken for it.
QByteArray ReadCompoundStream(const QByteArray &file, const QString &name, QString &error);
