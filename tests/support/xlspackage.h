#pragma once
// Older binary workbooks (.xls: BIFF8 records in an OLE compound file) written record
// by record for the tests, as spreadsheet programs write them: texts in the shared
// string table, numbers, and formulas with the result they stored (a number, a
// boolean, an error, or a text in the STRING record that follows, which a long text
// continues in CONTINUE records).
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <cstring>

namespace xlspackage {

// Cell formats: the general one, the built-in date format, and a workbook's own
// "yyyy-mm-dd" format.
constexpr quint16 General = 16;
constexpr quint16 BuiltinDate = 17;
constexpr quint16 OwnDate = 18;

inline QByteArray U16(quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    return QByteArray(b, 2);
}
inline QByteArray U32(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}
inline QByteArray F64(double v)
{
    char b[8];
    qToLittleEndian(v, b);
    return QByteArray(b, 8);
}
inline QByteArray Record(quint16 id, const QByteArray &body)
{
    return U16(id) + U16(quint16(body.size())) + body;
}
// A text with its one-byte-or-two flag (always two here) and no length.
inline QByteArray Wide(const QString &text)
{
    return QByteArray("\x01", 1) + QByteArray(reinterpret_cast<const char *>(text.utf16()), qsizetype(text.size()) * 2);
}
inline QByteArray UnicodeString(const QString &text)
{
    return U16(quint16(text.size())) + Wide(text);
}

inline QByteArray Number(quint16 row, quint16 col, double v, quint16 xf = General)
{
    return Record(0x0203, U16(row) + U16(col) + U16(xf) + F64(v));
}

// A FORMULA record (the formula itself: the constant 5) with its stored result.
inline QByteArray Formula(quint16 row, quint16 col, const QByteArray &result, quint16 xf = General)
{
    const QByteArray tokens("\x1E\x05\x00", 3);
    return Record(0x0006,
                  U16(row) + U16(col) + U16(xf) + result + U16(0x0002) + U32(0) + U16(quint16(tokens.size())) + tokens);
}
inline QByteArray NumberResult(double v)
{
    return F64(v);
}
// A result of a kind other than a number: 0 a text (in the STRING record after it),
// 1 a boolean, 2 an error, 3 an empty text.
inline QByteArray SpecialResult(quint8 kind, quint8 value = 0)
{
    QByteArray r(8, '\0');
    r[0] = char(kind);
    r[2] = char(value);
    r[6] = r[7] = char(0xFF);
    return r;
}
// The STRING record of a text result; from splitAt on, the text goes on in a
// CONTINUE record, written one byte a character when it is plain ASCII.
inline QByteArray StringResult(const QString &text, int splitAt = -1)
{
    if (splitAt < 0)
        return Record(0x0207, UnicodeString(text));
    const QString rest = text.mid(splitAt);
    bool ascii = true;
    for (QChar c : rest)
        ascii = ascii && c.unicode() < 0x80;
    return Record(0x0207, U16(quint16(text.size())) + Wide(text.left(splitAt))) +
           Record(0x003C, ascii ? QByteArray("\x00", 1) + rest.toLatin1() : Wide(rest));
}

struct Sheet {
    QString name;
    quint16 rows = 0;
    quint16 cols = 0;
    QByteArray cells; // the cell records, in row order
};

class Book
{
public:
    // A text cell through the shared string table.
    QByteArray Text(quint16 row, quint16 col, const QString &text)
    {
        if (!m_strings.contains(text))
            m_strings << text;
        return Record(0x00FD, U16(row) + U16(col) + U16(General) + U32(quint32(m_strings.indexOf(text))));
    }

    QByteArray Stream(const QList<Sheet> &sheets) const
    {
        QByteArray head = Record(0x0809, U16(0x0600) + U16(0x0005) + U16(0x0DBB) + U16(0x07CC) + U32(0) + U32(6)) +
                          Record(0x0042, U16(1200)) + Record(0x0022, U16(0)) +
                          Record(0x041E, U16(164) + UnicodeString(QStringLiteral("yyyy-mm-dd")));
        for (int i = 0; i < 16; ++i)
            head += xf(0, true);
        head += xf(0, false) + xf(14, false) + xf(164, false);
        QByteArray table;
        for (const QString &s : m_strings)
            table += UnicodeString(s);
        const QByteArray tail =
            Record(0x00FC, U32(quint32(m_strings.size())) + U32(quint32(m_strings.size())) + table) +
            Record(0x000A, QByteArray());
        qsizetype boundsLength = 0;
        for (const Sheet &s : sheets)
            boundsLength += 4 + 8 + 2 * s.name.size();
        qsizetype offset = head.size() + boundsLength + tail.size();
        QByteArray bounds, bodies;
        for (const Sheet &s : sheets) {
            bounds += Record(0x0085, U32(quint32(offset + bodies.size())) + U16(0) +
                                         QByteArray(1, char(s.name.size())) + Wide(s.name));
            bodies += Record(0x0809, U16(0x0600) + U16(0x0010) + U16(0x0DBB) + U16(0x07CC) + U32(0) + U32(6)) +
                      Record(0x0200, U32(0) + U32(s.rows) + U16(0) + U16(s.cols) + U16(0)) + s.cells +
                      Record(0x000A, QByteArray());
        }
        QByteArray stream = head + bounds + tail + bodies;
        // A stream under 4096 bytes would live in the mini stream; padding keeps it whole.
        if (stream.size() < 4096)
            stream += QByteArray(4096 - stream.size(), '\0');
        return stream;
    }

    bool Write(const QString &path, const QList<Sheet> &sheets) const
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(compoundFile(Stream(sheets))) > 0;
    }

private:
    static QByteArray xf(quint16 format, bool style)
    {
        return Record(0x00E0, U16(0) + U16(format) + U16(style ? 0xFFF5 : 0x0001) + QByteArray("\x20\x00", 2) +
                                  QByteArray(12, '\0'));
    }
    static QByteArray dirEntry(const QString &name, quint8 kind, quint32 child, quint32 start, quint32 size)
    {
        QByteArray n;
        if (!name.isEmpty())
            n = QByteArray(reinterpret_cast<const char *>(name.utf16()), qsizetype(name.size()) * 2) +
                QByteArray(2, '\0');
        QByteArray e = n.leftJustified(64, '\0') + U16(quint16(n.size())) + QByteArray(1, char(kind)) +
                       QByteArray(1, 1) + U32(0xFFFFFFFF) + U32(0xFFFFFFFF) + U32(child) + QByteArray(36, '\0') +
                       U32(start) + U32(size) + QByteArray(4, '\0');
        return e;
    }
    static QByteArray compoundFile(const QByteArray &stream)
    {
        constexpr quint32 End = 0xFFFFFFFE, Free = 0xFFFFFFFF, FatSector = 0xFFFFFFFD;
        const quint32 sectors = quint32((stream.size() + 511) / 512);
        const QByteArray data = stream.leftJustified(qsizetype(sectors) * 512, '\0');
        const quint32 dirSector = 1 + sectors;
        QList<quint32> fat{FatSector};
        for (quint32 i = 0; i + 1 < sectors; ++i)
            fat << i + 2;
        fat << End << End;
        while (fat.size() < 128)
            fat << Free;
        QByteArray header = QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(16, '\0') + U16(0x3E) + U16(3) +
                            U16(0xFFFE) + U16(9) + U16(6) + QByteArray(6, '\0') + U32(0) + U32(1) + U32(dirSector) +
                            U32(0) + U32(4096) + U32(End) + U32(0) + U32(End) + U32(0) + U32(0);
        for (int i = 0; i < 108; ++i)
            header += U32(Free);
        QByteArray fatBytes;
        for (quint32 v : fat)
            fatBytes += U32(v);
        const QByteArray directory = dirEntry(QStringLiteral("Root Entry"), 5, 1, End, 0) +
                                     dirEntry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, 1, quint32(stream.size())) +
                                     dirEntry(QString(), 0, 0xFFFFFFFF, 0, 0) +
                                     dirEntry(QString(), 0, 0xFFFFFFFF, 0, 0);
        return header + fatBytes + data + directory;
    }

    QStringList m_strings;
};

} // namespace xlspackage
